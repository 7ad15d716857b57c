/*
 * Ties the lifetime of Windows GDI handles to C++ objects. Creation methods pass the result of the
 * matching GDI call to Attach, which turns a null handle into failure and refuses an object that
 * already holds one. Selecting into a device context returns the previous object through
 * FromHandle, as a wrapper cached per thread, so that the caller can select it back. The base
 * class deletes contexts that were created or attached, while the derived destructors release
 * those bound to a window and clear the handle before the base destructor runs.
 */
#include "classlib/gdi.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "classlib/wnd.h"

namespace {

// Borrowed wrappers handed out by FromHandle: one per handle and thread, kept until the
// thread ends, detached before they go so the handle is never freed by them.
template <class Wrapper, class Handle>
Wrapper* BorrowedWrapper(Handle handle) {
  // A failed selection arrives here as null, so null passes through and gets no map entry.
  if (handle == nullptr) return nullptr;
  struct DetachFirst {
    void operator()(Wrapper* w) const {
      w->Detach();
      delete w;
    }
  };
  // Each pair of template arguments has a map of its own, so one handle can have both a CPen and a
  // CGdiObject wrapper. The map owns the wrappers, and callers must not delete the pointer they
  // get.
  thread_local std::map<Handle, std::unique_ptr<Wrapper, DetachFirst>> wrappers;
  auto& slot = wrappers[handle];
  if (!slot) {
    slot.reset(new Wrapper);
    slot->Attach(handle);
  }
  return slot.get();
}

}  // namespace

// Each axis is swapped on its own. A drag from (50, 20) to (10, 40) gives left 50 and right 10,
// which become 10 and 50, while top and bottom stay 20 and 40.
void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

// ---- CGdiObject and the drawing objects ----

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
  return BorrowedWrapper<CGdiObject, HGDIOBJ>(object);
}

// An object in use is refused rather than replaced, so call DeleteObject or Detach before creating
// a second time.
bool CGdiObject::Attach(HGDIOBJ object) {
  if (object == nullptr || m_hObject != nullptr) return false;
  m_hObject = object;
  return true;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  // Detach runs first, as the argument, so the object is empty even when Windows refuses the
  // deletion, and the destructor won't try again.
  return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, void* buffer) const {
  return m_hObject ? ::GetObject(m_hObject, size, buffer) : 0;
}

BOOL CGdiObject::CreateStockObject(int index) {
  return Attach(::GetStockObject(index));
}

CPen* CPen::FromHandle(HPEN pen) { return BorrowedWrapper<CPen, HGDIOBJ>(pen); }

BOOL CPen::CreatePen(int style, int width, COLORREF colour) {
  return Attach(::CreatePen(style, width, colour));
}

BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount,
                     const DWORD* styles) {
  return Attach(::ExtCreatePen(style, width, brush, styleCount, styles));
}

CBrush* CBrush::FromHandle(HBRUSH brush) { return BorrowedWrapper<CBrush, HGDIOBJ>(brush); }

BOOL CBrush::CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
BOOL CBrush::CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
BOOL CBrush::CreateHatchBrush(int index, COLORREF colour) {
  return Attach(::CreateHatchBrush(index, colour));
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) {
  return Attach(::CreateBrushIndirect(brush));
}

CFont* CFont::FromHandle(HFONT font) { return BorrowedWrapper<CFont, HGDIOBJ>(font); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                       BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCTSTR face) {
  return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline,
                             strikeOut, charSet, outPrecision, clipPrecision, quality,
                             pitchAndFamily, face));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font) {
  return Attach(::CreateFontIndirect(font));
}

BOOL CFont::CreatePointFont(int pointSize10, LPCTSTR face, CDC* dc) {
  LOGFONT font = {};
  // Zero would mean ANSI_CHARSET, so the default character set has to be named.
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfHeight = pointSize10;
  if (face != nullptr) lstrcpyn(font.lfFaceName, face, LF_FACESIZE);
  return CreatePointFontIndirect(&font, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* font, CDC* dc) {
  // lfHeight arrives in tenths of a point; turn it into the context's logical units.
  HDC context = dc ? dc->m_hDC : ::GetDC(nullptr);
  LOGFONT scaled = *font;
  // A point is 1/72 inch, so tenths divide by 720. At 96 pixels per inch, 120 (12 points) gives 96
  // * 120 / 720 = 16 pixels.
  POINT size = {0, ::MulDiv(::GetDeviceCaps(context, LOGPIXELSY), font->lfHeight, 720)};
  // DPtoLP also applies the origins, so zero is converted too and subtracted. With a window origin
  // of y = 100 in MM_TEXT, 16 becomes 116 and 0 becomes 100, and the difference is 16 again.
  POINT origin = {0, 0};
  ::DPtoLP(context, &size, 1);
  ::DPtoLP(context, &origin, 1);
  // A negative height asks for the character height without internal leading, which is what a
  // point size measures. The absolute value is needed because y can run upwards in the mapping
  // mode.
  scaled.lfHeight = -std::abs(size.y - origin.y);
  if (dc == nullptr) ::ReleaseDC(nullptr, context);
  return CreateFontIndirect(&scaled);
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return BorrowedWrapper<CBitmap, HGDIOBJ>(bitmap); }

BOOL CBitmap::LoadBitmap(UINT resourceId) { return LoadBitmap(MAKEINTRESOURCE(resourceId)); }

BOOL CBitmap::LoadBitmap(LPCTSTR resourceName) {
  return Attach(::LoadBitmap(::GetModuleHandle(nullptr), resourceName));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                           const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  // Pass a context that has the wanted colours: a new memory context holds a 1 by 1 monochrome
  // bitmap, and a bitmap compatible with it is monochrome too.
  return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

CRgn* CRgn::FromHandle(HRGN region) { return BorrowedWrapper<CRgn, HGDIOBJ>(region); }

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) {
  return Attach(::CreateEllipticRgn(l, t, r, b));
}
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  // The result goes into this object's region, which must exist already. b may be null for
  // RGN_COPY, which reads only a.
  return ::CombineRgn(*this, *a, b ? HRGN(*b) : nullptr, mode);
}
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }

// ---- CDC ----

CDC::~CDC() {
  // The window contexts fill m_hDC without setting m_owned, so DeleteDC isn't called for a handle
  // that needs ReleaseDC or EndPaint.
  if (m_owned && m_hDC != nullptr) ::DeleteDC(m_hDC);
}

CDC* CDC::FromHandle(HDC dc) { return BorrowedWrapper<CDC, HDC>(dc); }

bool CDC::Attach(HDC dc) {
  if (dc == nullptr || m_hDC != nullptr) return false;
  m_hDC = dc;
  m_owned = true;
  return true;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  m_owned = false;
  return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const DEVMODE* init) {
  return Attach(::CreateDC(driver, device, output, init));
}

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  return ::DeleteDC(Detach());
}

CPen* CDC::SelectObject(CPen* pen) {
  // Select the returned pen back before the new one is destroyed, as GDI can't delete a pen that
  // is still selected. The result is null when the selection fails.
  return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject)));
}
CBrush* CDC::SelectObject(CBrush* brush) {
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)));
}
CFont* CDC::SelectObject(CFont* font) {
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject)));
}
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}
CGdiObject* CDC::SelectStockObject(int index) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sx, sy, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw,
                     int sh, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sx, sy, sw,
                      sh, rop);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour) {
  // ExtTextOut with an opaque rectangle fills without a brush; the old colour stays.
  COLORREF old = ::SetBkColor(m_hDC, colour);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour) {
  RECT rect = {x, y, x + width, y + height};
  FillSolidRect(&rect, colour);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
  int w = r->right - r->left, h = r->bottom - r->top;
  // The top and left edges stop one pixel short, so the corners they share with the other edges go
  // to bottomRight. For a 10 by 10 rectangle at 0, topLeft covers x 0 to 8 in row 0, while column
  // 9 and row 9 are bottomRight throughout.
  FillSolidRect(r->left, r->top, w - 1, 1, topLeft);
  FillSolidRect(r->left, r->top, 1, h - 1, topLeft);
  FillSolidRect(r->right - 1, r->top, 1, h, bottomRight);
  FillSolidRect(r->left, r->bottom - 1, w, 1, bottomRight);
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old = {};
  ::MoveToEx(m_hDC, x, y, &old);
  return CPoint(old);
}

CPoint CDC::SetViewportOrg(int x, int y) {
  POINT old = {};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return CPoint(old);
}

CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old = {};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return CPoint(old);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int length) {
  return ::TextOut(m_hDC, x, y, text, length);
}

BOOL CDC::TextOut(int x, int y, const CString& text) {
  return ::TextOut(m_hDC, x, y, static_cast<LPCTSTR>(text), text.GetLength());
}

int CDC::DrawText(LPCTSTR text, int length, LPRECT rect, UINT format) {
  return ::DrawText(m_hDC, text, length, rect, format);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
  return ::DrawText(m_hDC, static_cast<LPCTSTR>(text), text.GetLength(), rect, format);
}

CSize CDC::GetTextExtent(LPCTSTR text, int length) const {
  // Stays zero when the measuring call fails.
  SIZE size = {};
  ::GetTextExtentPoint32(m_hDC, text, length, &size);
  return CSize(size);
}

CSize CDC::GetTextExtent(const CString& text) const {
  return GetTextExtent(static_cast<LPCTSTR>(text), text.GetLength());
}

// ---- contexts bound to a window ----

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) {
  // BeginPaint also clears the update region; without it Windows would keep sending WM_PAINT.
  m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  m_hDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC() {
  ::ReleaseDC(m_hWnd, m_hDC);
  // Cleared so that the base destructor finds no handle.
  m_hDC = nullptr;
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  m_hDC = ::GetWindowDC(m_hWnd);
}

CWindowDC::~CWindowDC() {
  ::ReleaseDC(m_hWnd, m_hDC);
  m_hDC = nullptr;
}
