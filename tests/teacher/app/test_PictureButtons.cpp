// The program's button pictures, the bitmap resource wrapper, the stretching toggle
// picture button, the colour swatch button and the screen scale.
#include <windows.h>
#include <gtest/gtest.h>

#include <set>

#include "classlib/controls.h"
#include "teacher/app/ButtonArt.h"
#include "teacher/app/CBitmapResource.h"
#include "teacher/app/ColorButtonC.h"
#include "teacher/app/DpiScale.h"
#include "teacher/app/ctrlBitmapButtonEx.h"
#include "teacher/app/resource.h"
#include "support/gdi_surface.h"

namespace {

// These pictures exist in four sets, reached by adding 0, 1500, 2000 or 3000 to the id. An id
// added here must have a picture in each of them.
const UINT kSetIds[] = {IDB_BAR_MINIMIZE, IDB_BAR_FLIP_LEFT, IDB_BAR_FLIP_RIGHT, IDB_BAR_CONNECT,
                        IDB_BAR_AREA, IDB_BAR_SEND, IDB_BAR_ANALYZER, IDB_BAR_LIST, IDB_BAR_END,
                        IDB_BAR_ALARM, IDB_BAR_AREA_COMMENT, IDB_BAR_SEND_END, IDB_MINI_RESET};
// These exist at their base id only; adding an offset gives no picture.
const UINT kRemoteIds[] = {IDB_PPT_FIRST, IDB_PPT_PREVIOUS, IDB_PPT_CLICK,
                           IDB_PPT_NEXT, IDB_PPT_LAST, IDB_PPT_CLOSE};

// Number of distinct colours in a bitmap: a blank picture has one.
size_t ColourCount(HBITMAP bitmap) {
  BITMAP info = {};
  GetObject(bitmap, sizeof info, &info);
  BITMAPINFO header = {};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = info.bmHeight;
  header.bmiHeader.biPlanes = 1;
  // At 32 bits a row needs no padding, so width times height DWORDs hold exactly what GetDIBits
  // writes.
  header.bmiHeader.biBitCount = 32;
  std::vector<DWORD> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, info.bmHeight, pixels.data(), &header, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  std::set<DWORD> colours;
  // The top byte of a 32-bit pixel carries no colour and may hold anything, so it is masked off
  // before counting.
  for (DWORD p : pixels) colours.insert(p & 0xFFFFFF);
  return colours.size();
}

// A surface of the given size to let a button draw into; returns the colour at a point.

void MakePicture(CBitmap& bitmap, int width, int height, COLORREF left, COLORREF right) {
  CClientDC screen(nullptr);
  // Made compatible with the screen and not with the memory DC: a new memory DC holds a monochrome
  // bitmap, and a bitmap matched to it would lose the colours.
  bitmap.CreateCompatibleBitmap(&screen, width, height);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, width / 2, height, left);
  // The right half takes the remaining width, so an odd width leaves no unpainted column.
  dc.FillSolidRect(width / 2, 0, width - width / 2, height, right);
  // A bitmap can be selected into only one DC at a time, so it is released here for the button to
  // select later.
  dc.SelectObject(old);
}

// Fills in by hand what Windows would send with WM_DRAWITEM, so DrawItem can be called on a button
// that has no window.
DRAWITEMSTRUCT Item(HDC dc, UINT state, RECT r) {
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_BUTTON;
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = state;
  item.hDC = dc;
  item.rcItem = r;
  return item;
}

// A real but never shown parent for buttons that need a window. Declare it before the button, so
// that the button object is destroyed first.
class OwnerWindow : public CWnd {
 public:
  OwnerWindow() {
    CreateEx(0, AfxRegisterWndClass(0), TEXT("owner"), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
             nullptr, nullptr);
  }
  ~OwnerWindow() override { DestroyWindow(); }
};

}  // namespace

TEST(ButtonArt, EveryPictureExistsInEverySetAtItsScale) {
  for (UINT id : kSetIds) {
    SIZE base = ButtonArtSize(id);
    ASSERT_GT(base.cx, 0) << id;
    for (UINT offset : {0u, 1500u, 2000u, 3000u}) {
      SCOPED_TRACE(id + offset);
      // The offset is ten times the percentage, so 1500 means 150 %; offset 0 is the exception and
      // means 100 %. Sizes are cut to whole pixels, so a base width of 25 would become 37 at 150
      // %.
      int percent = offset == 0 ? 100 : static_cast<int>(offset / 10);
      EXPECT_EQ(percent, ButtonArtScalePercent(id + offset));
      EXPECT_EQ(id, ButtonArtBaseId(id + offset));
      HBITMAP picture = CreateButtonArt(id + offset);
      ASSERT_NE(nullptr, picture);
      BITMAP info = {};
      GetObject(picture, sizeof info, &info);
      EXPECT_EQ(base.cx * percent / 100, info.bmWidth);
      EXPECT_EQ(base.cy * percent / 100, info.bmHeight);
      EXPECT_GE(ColourCount(picture), 2u);  // a drawing, not a blank
      // The caller owns each bitmap that CreateButtonArt returns.
      DeleteObject(picture);
    }
  }
  for (UINT id : kRemoteIds) {
    HBITMAP picture = CreateButtonArt(id);
    ASSERT_NE(nullptr, picture) << id;
    EXPECT_GE(ColourCount(picture), 2u) << id;
    DeleteObject(picture);
    EXPECT_EQ(nullptr, CreateButtonArt(id + 1500)) << "the remote has one set only";
  }
  EXPECT_EQ(nullptr, CreateButtonArt(999));
}

TEST(ButtonArt, AppIconIsMade) {
  HICON icon = CreateAppIcon(32);
  ASSERT_NE(nullptr, icon);
  ICONINFO info = {};
  EXPECT_TRUE(GetIconInfo(icon, &info));
  // GetIconInfo hands out new copies of both bitmaps, which have to be freed separately from the
  // icon.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
}

TEST(CBitmapResource, LoadKeepsADisplayCopyAndReplacesAnEarlierOne) {
  CBitmapResource resource;
  // Before any load the handle is null and GetInfo reports 0 bytes.
  EXPECT_EQ(nullptr, resource.GetHandle());
  BITMAP info = {};
  EXPECT_EQ(0, resource.GetInfo(&info));

  resource.Load(IDB_BAR_SEND + 1500);
  HBITMAP first = resource.GetHandle();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(static_cast<int>(sizeof(BITMAP)), resource.GetInfo(&info));
  SIZE expected = ButtonArtSize(IDB_BAR_SEND + 1500);
  EXPECT_EQ(expected.cx, info.bmWidth);
  EXPECT_EQ(expected.cy, info.bmHeight);
  EXPECT_EQ(nullptr, info.bmBits);  // a device bitmap, not a DIB section

  resource.Load(IDB_BAR_END);
  EXPECT_EQ(0u, GetObjectType(first));  // the first one was freed
  // A failed load still drops the picture held before, so the wrapper ends up empty instead of
  // keeping the old one.
  resource.Load(999);  // no such picture
  EXPECT_EQ(nullptr, resource.GetHandle());
}

TEST(CBitmapResource, ScaleBitmapStretchesTheWholeSource) {
  CBitmap source;
  MakePicture(source, 4, 2, RGB(255, 0, 0), RGB(0, 0, 255));
  HDC screen = GetDC(nullptr);
  // 4 x 2 grows to 40 x 30, ten times across and fifteen times down, so the colours meet at x =
  // 20. The points read below lie near opposite corners and show that the whole target was filled.
  HBITMAP scaled = ScaleBitmap(source, 40, 30, screen);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(nullptr, scaled);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = dc.SelectObject(scaled);
  EXPECT_EQ(RGB(255, 0, 0), dc.GetPixel(2, 28));
  EXPECT_EQ(RGB(0, 0, 255), dc.GetPixel(37, 1));
  // Deselected first, because DeleteObject fails on a bitmap that is still selected into a DC.
  dc.SelectObject(old);
  DeleteObject(scaled);
}

TEST(ctrlBitmapButtonEx, PictureIsStretchedOverTheWholeButton) {
  ctrlBitmapButtonEx button;
  MakePicture(button.m_bitmap, 20, 10, RGB(255, 0, 0), RGB(0, 0, 255));
  Surface s(60, 20, RGB(1, 1, 1));
  // Differs from a new DC's default mode, so the check at the end can tell a restored mode from
  // one that was reset.
  s.dc.SetStretchBltMode(COLORONCOLOR);
  DRAWITEMSTRUCT item = Item(s.dc.m_hDC, 0, {0, 0, 60, 20});
  button.DrawItem(&item);
  // No aspect ratio kept: each half of the picture covers half of the wide button.
  EXPECT_EQ(RGB(255, 0, 0), s.dc.GetPixel(2, 18));
  EXPECT_EQ(RGB(0, 0, 255), s.dc.GetPixel(57, 1));
  EXPECT_EQ(COLORONCOLOR, s.dc.GetStretchBltMode());  // the caller's mode comes back
}

TEST(ctrlBitmapButtonEx, PictureByStateAndToggle) {
  ctrlBitmapButtonEx button;
  MakePicture(button.m_bitmap, 4, 4, RGB(0, 0, 255), RGB(0, 0, 255));
  MakePicture(button.m_bitmapFocus, 4, 4, RGB(0, 255, 0), RGB(0, 255, 0));
  // Each call draws on a fresh surface and reads its centre. The near-black background matches
  // none of the pictures, so a button that drew nothing would be noticed.
  auto drawn = [&](UINT state) {
    Surface s(8, 8, RGB(1, 1, 1));
    DRAWITEMSTRUCT item = Item(s.dc.m_hDC, state, {0, 0, 8, 8});
    button.DrawItem(&item);
    return s.dc.GetPixel(4, 4);
  };
  // Without a selected picture a pressed button shows its focus or normal picture.
  EXPECT_EQ(RGB(0, 255, 0), drawn(ODS_SELECTED | ODS_FOCUS));
  EXPECT_EQ(RGB(0, 0, 255), drawn(ODS_SELECTED));

  // Once a selected picture exists, it takes the place of the normal one for a pressed button.
  MakePicture(button.m_bitmapSel, 4, 4, RGB(255, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(RGB(255, 0, 0), drawn(ODS_SELECTED));
  // From here the item state is 0, so m_down alone decides between the selected and the normal
  // picture.
  button.m_toggleMode = true;
  button.m_down = true;
  EXPECT_EQ(RGB(255, 0, 0), drawn(0));  // a toggle that is down looks pressed
  button.m_down = false;
  EXPECT_EQ(RGB(0, 0, 255), drawn(0));
}

TEST(ctrlBitmapButtonEx, ClicksFlipTheToggleOnlyWhenEnabled) {
  OwnerWindow parent;
  ctrlBitmapButtonEx button;
  ASSERT_TRUE(button.Create(TEXT(""), WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 40), &parent, 1021));
  // Create was not given BS_OWNERDRAW, so the button class has to add it; without it Windows would
  // not ask the button to draw itself.
  EXPECT_TRUE(button.GetStyle() & BS_OWNERDRAW);
  EXPECT_TRUE(button.LoadBitmaps(IDB_BAR_LIST, IDB_BAR_END));
  button.m_toggleMode = true;
  button.m_toggleEnabled = true;
  // BM_CLICK runs a whole press and release inside the call, so m_down can be checked right after
  // it.
  button.SendMessage(BM_CLICK);
  EXPECT_TRUE(button.m_down);
  button.SendMessage(BM_CLICK);
  EXPECT_FALSE(button.m_down);
  // Both flags are needed for a flip: first the mode is on with flipping disabled, then flipping
  // is enabled with the mode off, and neither click changes m_down.
  button.m_toggleEnabled = false;
  button.SendMessage(BM_CLICK);
  EXPECT_FALSE(button.m_down);
  button.m_toggleMode = false;
  button.m_toggleEnabled = true;
  button.SendMessage(BM_CLICK);
  EXPECT_FALSE(button.m_down);

  // Shrinks the 40 x 40 button to the size of its first picture, the one given for the normal
  // state.
  button.SizeToContent();
  CRect r;
  button.GetWindowRect(r);
  SIZE picture = ButtonArtSize(IDB_BAR_LIST);
  EXPECT_EQ(picture.cx, r.Width());
  EXPECT_EQ(picture.cy, r.Height());
}

TEST(ColorButtonC, SwatchIsTheColourInABlackFrame) {
  ColorButtonC button;
  button.m_colour = RGB(250, 200, 0);
  Surface s(20, 20, RGB(1, 1, 1));
  // Selected and focus are both set to show that neither changes the swatch or its frame.
  DRAWITEMSTRUCT item = Item(s.dc.m_hDC, ODS_SELECTED | ODS_FOCUS, {0, 0, 20, 20});
  button.DrawItem(&item);
  EXPECT_EQ(RGB(250, 200, 0), s.dc.GetPixel(10, 10));
  EXPECT_EQ(RGB(0, 0, 0), s.dc.GetPixel(0, 10));
  // Only a request for the whole item draws.
  Surface t(20, 20, RGB(1, 1, 1));
  item = Item(t.dc.m_hDC, 0, {0, 0, 20, 20});
  // Only the action differs from a full draw, so the untouched background proves that a focus
  // change paints nothing.
  item.itemAction = ODA_FOCUS;
  button.DrawItem(&item);
  EXPECT_EQ(RGB(1, 1, 1), t.dc.GetPixel(10, 10));
}

TEST(ColorButtonC, RightClickIsPostedToTheOwnerOnlyWhenSet) {
  OwnerWindow owner;
  ColorButtonC button;
  ASSERT_TRUE(button.Create(TEXT(""), WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &owner, 1410));
  const UINT notify = WM_APP + 7;
  auto posted = [&]() {
    MSG msg;
    bool any = false;
    // The filter takes only this message from the queue, and the loop empties it, so one check
    // leaves nothing behind for the next. The message carries the button's control id and a zero
    // lParam.
    while (PeekMessage(&msg, owner.m_hWnd, notify, notify, PM_REMOVE)) {
      any = true;
      EXPECT_EQ(1410u, msg.wParam);
      EXPECT_EQ(0, msg.lParam);
    }
    return any;
  };
  button.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_FALSE(posted());
  // The window alone is not enough: the button posts only when both the owner and a nonzero
  // message number are set.
  button.m_ownerWindow = owner.m_hWnd;
  button.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_FALSE(posted()) << "no message number set";
  button.m_notifyMessage = notify;
  button.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(posted());
}

TEST(DpiScale, PercentOfTheStandardResolution) {
  struct Case {
    // Rounded to the nearest percent, not cut: 110 * 100 / 96 is 114.58 and gives 115.
    int dpi, percent;
  } cases[] = {{96, 100}, {120, 125}, {144, 150}, {192, 200}, {110, 115}};
  for (const Case& c : cases) EXPECT_EQ(c.percent, DpiScalePercentFor(c.dpi)) << c.dpi;
  HDC screen = GetDC(nullptr);
  // The program's scale follows the horizontal resolution, so LOGPIXELSX is what it is compared
  // with.
  int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(DpiScalePercentFor(dpi), GetDpiScalePercent());
}
