// Geometry types, device contexts and drawing objects of the class library.
#include <windows.h>
#include <gtest/gtest.h>

#include "classlib/gdi.h"
#include "support/gdi_surface.h"

namespace {

// A 32-bit memory surface to draw on and read pixels back from.

bool HandleIsAlive(HGDIOBJ object) { return GetObjectType(object) != 0; }

}  // namespace

TEST(GdiRect, GeometryOperations) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(100, r.Width());
  EXPECT_EQ(50, r.Height());
  EXPECT_EQ(CPoint(60, 45), r.CenterPoint());
  r.TopLeft() = CPoint(0, 0);  // the corners are the rectangle's own fields
  EXPECT_EQ(CRect(0, 0, 110, 70), r);
  r.BottomRight().Offset(-10, -20);
  EXPECT_EQ(CRect(0, 0, 100, 50), r);

  struct Case {
    const char* name;
    void (*edit)(CRect&);
    CRect expected;
  } cases[] = {
      {"offset", [](CRect& x) { x.OffsetRect(5, -5); }, CRect(5, -5, 105, 45)},
      {"offset by point", [](CRect& x) { x.OffsetRect(CPoint(1, 2)); }, CRect(1, 2, 101, 52)},
      {"inflate", [](CRect& x) { x.InflateRect(2, 3); }, CRect(-2, -3, 102, 53)},
      {"inflate each side", [](CRect& x) { x.InflateRect(1, 2, 3, 4); }, CRect(-1, -2, 103, 54)},
      {"deflate", [](CRect& x) { x.DeflateRect(10, 5); }, CRect(10, 5, 90, 45)},
      {"deflate each side", [](CRect& x) { x.DeflateRect(1, 2, 3, 4); }, CRect(1, 2, 97, 46)},
      {"move", [](CRect& x) { x.MoveToXY(7, 8); }, CRect(7, 8, 107, 58)},
      {"normalize", [](CRect& x) { x.SetRect(9, 8, 1, 2); x.NormalizeRect(); }, CRect(1, 2, 9, 8)},
  };
  for (const Case& c : cases) {
    CRect x(0, 0, 100, 50);
    c.edit(x);
    EXPECT_EQ(c.expected, x) << c.name;
  }
}

TEST(GdiRect, PointsOnTheRightAndBottomEdgeAreOutside) {
  CRect r(0, 0, 10, 10);
  EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
  EXPECT_TRUE(r.PtInRect(CPoint(9, 9)));
  EXPECT_FALSE(r.PtInRect(CPoint(10, 5)));
  EXPECT_FALSE(r.PtInRect(CPoint(5, 10)));
}

TEST(GdiRect, IntersectionOfDisjointRectanglesIsEmpty) {
  CRect a(0, 0, 10, 10), b(5, 5, 20, 20), c(30, 30, 40, 40), out(1, 1, 2, 2);
  EXPECT_TRUE(out.IntersectRect(&a, &b));
  EXPECT_EQ(CRect(5, 5, 10, 10), out);
  EXPECT_FALSE(out.IntersectRect(&a, &c));
  EXPECT_TRUE(out.IsRectEmpty());
  EXPECT_TRUE(out.UnionRect(&a, &c));
  EXPECT_EQ(CRect(0, 0, 40, 40), out);
}

TEST(GdiRect, PassesAsRectPointerToWindowsCalls) {
  CRect r(0, 0, 4, 4);
  ::InflateRect(r, 1, 1);  // operator LPRECT
  EXPECT_EQ(CRect(-1, -1, 5, 5), r);
}

TEST(GdiDc, FillsAndDrawsWhereAsked) {
  Surface s(40, 40);
  s.dc.FillSolidRect(CRect(10, 10, 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(RGB(255, 0, 0), s.dc.GetPixel(10, 10));
  EXPECT_EQ(RGB(255, 0, 0), s.dc.GetPixel(19, 19));
  EXPECT_EQ(RGB(255, 255, 255), s.dc.GetPixel(20, 20));
  // FillSolidRect leaves the background colour as it was.
  s.dc.SetBkColor(RGB(1, 2, 3));
  s.dc.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 255));
  EXPECT_EQ(RGB(1, 2, 3), s.dc.GetBkColor());

  CPen pen(PS_SOLID, 1, RGB(0, 128, 0));
  CPen* oldPen = s.dc.SelectObject(&pen);
  s.dc.MoveTo(0, 30);
  s.dc.LineTo(40, 30);
  EXPECT_EQ(RGB(0, 128, 0), s.dc.GetPixel(25, 30));
  CBrush brush(RGB(0, 0, 200));
  CBrush* oldBrush = s.dc.SelectObject(&brush);
  s.dc.Rectangle(30, 0, 40, 10);
  EXPECT_EQ(RGB(0, 0, 200), s.dc.GetPixel(35, 5));
  EXPECT_EQ(RGB(0, 128, 0), s.dc.GetPixel(30, 5));  // the outline is the pen's
  // Selecting back returns the wrappers of the objects now being replaced.
  EXPECT_EQ(pen.m_hObject, s.dc.SelectObject(oldPen)->m_hObject);
  EXPECT_EQ(brush.m_hObject, s.dc.SelectObject(oldBrush)->m_hObject);
}

TEST(GdiDc, StretchBltScalesTheWholeSource) {
  Surface source(2, 2);
  source.dc.FillSolidRect(0, 0, 1, 2, RGB(255, 0, 0));
  Surface target(20, 20);
  target.dc.StretchBlt(0, 0, 20, 20, &source.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(RGB(255, 0, 0), target.dc.GetPixel(2, 15));
  EXPECT_EQ(RGB(255, 255, 255), target.dc.GetPixel(17, 15));
  target.dc.BitBlt(0, 0, 2, 2, &source.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(RGB(255, 0, 0), target.dc.GetPixel(0, 1));
}

TEST(GdiDc, TextExtentGrowsWithTheText) {
  Surface s(200, 40);
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(120, TEXT("MS UI Gothic"), &s.dc));
  CFont* old = s.dc.SelectObject(&font);
  CSize one = s.dc.GetTextExtent(CString("電子"));
  CString longer("電子黒板");
  CSize two = s.dc.GetTextExtent(longer.GetString(), longer.GetLength());
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(two.cx, one.cx);
  CRect box(0, 0, 200, 40);
  EXPECT_GT(s.dc.DrawText(longer, box, DT_SINGLELINE | DT_CALCRECT), 0);
  EXPECT_EQ(two.cx, box.Width());
  s.dc.SelectObject(old);
}

TEST(GdiFont, PointFontHeightFollowsTheContextResolution) {
  CClientDC screen(nullptr);
  int dpi = screen.GetDeviceCaps(LOGPIXELSY);
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(90, TEXT("MS UI Gothic")));
  LOGFONT lf = {};
  ASSERT_EQ(static_cast<int>(sizeof(LOGFONT)), font.GetLogFont(&lf));
  // 9 points: a character height (negative) of 9/72 of an inch.
  EXPECT_EQ(-MulDiv(90, dpi, 720), lf.lfHeight);
  EXPECT_STREQ(TEXT("MS UI Gothic"), lf.lfFaceName);
}

TEST(GdiObject, OwnersFreeTheirHandlesBorrowersDoNot) {
  HGDIOBJ handle;
  {
    CBrush brush(RGB(1, 2, 3));
    handle = brush.m_hObject;
    ASSERT_TRUE(HandleIsAlive(handle));
  }
  EXPECT_FALSE(HandleIsAlive(handle));

  HBRUSH raw = CreateSolidBrush(RGB(4, 5, 6));
  CBrush* borrowed = CBrush::FromHandle(raw);
  EXPECT_EQ(borrowed, CBrush::FromHandle(raw));  // one wrapper per handle
  EXPECT_EQ(raw, static_cast<HBRUSH>(*borrowed));
  CBrush owner;
  owner.Attach(raw);
  EXPECT_EQ(raw, owner.Detach());  // a detached object forgets the handle
  EXPECT_TRUE(HandleIsAlive(raw));
  DeleteObject(raw);

  CDC memory;
  ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
  HDC dc = memory.m_hDC;
  EXPECT_TRUE(memory.DeleteDC());
  EXPECT_EQ(nullptr, memory.m_hDC);
  EXPECT_EQ(0u, GetObjectType(dc));
}

TEST(GdiBitmap, CompatibleBitmapReportsItsSize) {
  CClientDC screen(nullptr);
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 33, 17));
  BITMAP info = {};
  EXPECT_EQ(static_cast<int>(sizeof(BITMAP)), bitmap.GetBitmap(&info));
  EXPECT_EQ(33, info.bmWidth);
  EXPECT_EQ(17, info.bmHeight);
  CBitmap missing;
  EXPECT_FALSE(missing.LoadBitmap(64001));  // no such resource in this program
  EXPECT_EQ(nullptr, missing.m_hObject);
}

TEST(GdiRgn, RegionHitTest) {
  CRgn a, b, both;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(20, 0, 30, 10);
  both.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(COMPLEXREGION, both.CombineRgn(&a, &b, RGN_OR));
  EXPECT_TRUE(both.PtInRegion(25, 5));
  EXPECT_FALSE(both.PtInRegion(15, 5));
}
