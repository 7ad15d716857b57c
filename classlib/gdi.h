// Device contexts, drawing objects and the geometry types the screens use.
// Each object owns its handle and frees it; FromHandle gives a borrowed wrapper that
// lives until its thread ends and never frees the handle.
#pragma once
#include <windows.h>
#include "classlib/cstring.h"

class CWnd;

class CSize : public tagSIZE {
 public:
  CSize() { cx = cy = 0; }
  CSize(int x, int y) { cx = x; cy = y; }
  CSize(SIZE s) { cx = s.cx; cy = s.cy; }
  bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
  bool operator!=(SIZE s) const { return !(*this == s); }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
};

// Adds no data and no virtual functions, so it has the layout of POINT. CRect hands out its
// corners as CPoint by reinterpret_cast and depends on that.
class CPoint : public tagPOINT {
 public:
  CPoint() { x = y = 0; }
  CPoint(int px, int py) { x = px; y = py; }
  CPoint(POINT p) { x = p.x; y = p.y; }
  // The packed coordinates of a mouse message's lParam.
  explicit CPoint(LPARAM packed) {
    // The cast to short restores the sign, needed for positions left of or above the origin. A
    // packed 0x0005FFF6 has the low word 0xFFF6, which gives x = -10, and the high word 5, which
    // gives y = 5.
    x = static_cast<short>(LOWORD(packed));
    y = static_cast<short>(HIWORD(packed));
  }
  void Offset(int dx, int dy) { x += dx; y += dy; }
  bool operator==(POINT p) const { return x == p.x && y == p.y; }
  bool operator!=(POINT p) const { return !(*this == p); }
  CPoint& operator+=(SIZE s) { x += s.cx; y += s.cy; return *this; }
  CPoint& operator-=(SIZE s) { x -= s.cx; y -= s.cy; return *this; }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  // Subtracting a point gives a distance as CSize, while subtracting a size gives a moved point.
  CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
};

// Right and bottom lie just outside the area, as is usual for a Windows RECT. The methods enforce
// no order between the edges, so width and height can be negative until NormalizeRect is called.
class CRect : public tagRECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  CRect(const RECT* r) { *this = *r; }
  CRect(POINT p, SIZE s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
  CRect(POINT tl, POINT br) { left = tl.x; top = tl.y; right = br.x; bottom = br.y; }
  CRect& operator=(const RECT& r) {
    left = r.left; top = r.top; right = r.right; bottom = r.bottom;
    return *this;
  }

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // RECT is two POINTs in a row, so the corners can be handed out by reference.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  // Writing through the reference moves the corner of this rectangle, and the reference is valid
  // only as long as the rectangle lives.
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division rounds towards zero: edges 10 and 15 give 12, and edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // True when the width or height is zero or negative. A rectangle of 5, 5, 5, 5 is empty here but
  // isn't null for IsRectNull, which wants four zeros.
  bool IsRectEmpty() const { return ::IsRectEmpty(this) != FALSE; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // For 0, 0, 10, 10 the point (9, 9) is inside and (10, 10) is not. A rectangle with swapped
  // edges contains no point, so normalize it first.
  bool PtInRect(POINT p) const { return ::PtInRect(this, p) != FALSE; }
  bool EqualRect(const RECT* r) const { return ::EqualRect(this, r) != FALSE; }

  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void CopyRect(const RECT* r) { *this = *r; }
  // Both sides move, so the width grows by twice dx: 10 to 20 with dx = 2 becomes 8 to 22.
  void InflateRect(int dx, int dy) { left -= dx; top -= dy; right += dx; bottom += dy; }
  void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  // Nothing stops the edges from crossing: deflating a width of 10 by 6 leaves -2.
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
  // Shifts by the distance from the present corner, so the size stays. From 10, 10, 30, 20 a move
  // to (0, 5) offsets by -10 and -5 and gives 0, 5, 20, 15.
  void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
  void MoveToX(int x) { OffsetRect(x - left, 0); }
  void MoveToY(int y) { OffsetRect(0, y - top); }
  void NormalizeRect();
  // Both return false and leave an empty rectangle when nothing remains.
  bool IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b) != FALSE; }
  // An empty source rectangle is ignored, so a union can be built up from an empty start.
  bool UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b) != FALSE; }

  // Lets a CRect stand where Windows wants a RECT pointer. The pointer leads to this object, and a
  // const rectangle gives only the read-only form.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
  bool operator==(const RECT& r) const { return EqualRect(&r); }
  bool operator!=(const RECT& r) const { return !EqualRect(&r); }
};

// Base of the drawing objects: owns one GDI object handle and deletes it.
class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject();
  // A copy would hold the same handle and delete it a second time.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  static CGdiObject* FromHandle(HGDIOBJ object);
  bool Attach(HGDIOBJ object);
  // The caller becomes the owner and has to free the handle.
  HGDIOBJ Detach();
  BOOL DeleteObject();
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // Gives the byte count that Windows reports, or 0 when no handle is held.
  int GetObject(int size, void* buffer) const;
  BOOL CreateStockObject(int index);
  operator HGDIOBJ() const { return m_hObject; }

  HGDIOBJ m_hObject = nullptr;
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // A constructor can't return the result, so a failed creation shows only as a null m_hObject.
  CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
  static CPen* FromHandle(HPEN pen);
  // Dashed and dotted styles need a width of 1 or less; Windows draws a wider pen as solid.
  BOOL CreatePen(int style, int width, COLORREF colour);
  // Geometric pens (end caps, joins, dotted styles of any width).
  BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0,
                 const DWORD* styles = nullptr);
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
  static CBrush* FromHandle(HBRUSH brush);
  BOOL CreateSolidBrush(COLORREF colour);
  BOOL CreateSysColorBrush(int index);
  BOOL CreateHatchBrush(int index, COLORREF colour);
  BOOL CreateBrushIndirect(const LOGBRUSH* brush);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CDC;

class CFont : public CGdiObject {
 public:
  static CFont* FromHandle(HFONT font);
  // A positive height means the cell height, a negative one the character height, and zero a
  // default.
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight,
                  BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                  BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCTSTR face);
  BOOL CreateFontIndirect(const LOGFONT* font);
  // Size in tenths of a point, converted with the given context (the screen when null).
  BOOL CreatePointFont(int pointSize10, LPCTSTR face, CDC* dc = nullptr);
  BOOL CreatePointFontIndirect(const LOGFONT* font, CDC* dc = nullptr);
  // Returns 0 when no font is held, and font is then left unwritten.
  int GetLogFont(LOGFONT* font) const { return GetObject(sizeof(LOGFONT), font); }
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CBitmap : public CGdiObject {
 public:
  static CBitmap* FromHandle(HBITMAP bitmap);
  BOOL LoadBitmap(UINT resourceId);
  BOOL LoadBitmap(LPCTSTR resourceName);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  int GetBitmap(BITMAP* info) const { return GetObject(sizeof(BITMAP), info); }
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CRgn : public CGdiObject {
 public:
  static CRgn* FromHandle(HRGN region);
  BOOL CreateRectRgn(int l, int t, int r, int b);
  BOOL CreateRectRgnIndirect(LPCRECT rect);
  BOOL CreateEllipticRgn(int l, int t, int r, int b);
  // Returns the kind of region that results, such as NULLREGION or ERROR, and not a BOOL.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  BOOL PtInRegion(int x, int y) const;
  operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};

// A device context. The object deletes a context it created (CreateCompatibleDC,
// CreateDC) or was attached to; the derived classes release theirs as Windows asks.
class CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  static CDC* FromHandle(HDC dc);
  bool Attach(HDC dc);
  HDC Detach();
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }

  BOOL CreateCompatibleDC(CDC* dc);
  BOOL CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const DEVMODE* init);
  BOOL DeleteDC();
  int SaveDC() { return ::SaveDC(m_hDC); }
  // Takes the number from SaveDC, or -1 for the latest state; states saved after the chosen one
  // are dropped as well.
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  // Asked through the printer seam, so a stand-in printer can tell its own size.
  int GetDeviceCaps(int index) const;

  // Selecting returns the object that was selected before, as a borrowed wrapper.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  CGdiObject* SelectObject(CGdiObject* object);
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  CGdiObject* SelectStockObject(int index);
  // Null removes the clip region. Windows uses a copy of the region, so the caller may delete its
  // own afterwards.
  int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? HRGN(*region) : nullptr); }
  // Can only shrink the clip area; bracket it with SaveDC and RestoreDC to get the old one back.
  int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }

  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw,
                  int sh, DWORD rop);
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }

  void FillSolidRect(LPCRECT rect, COLORREF colour);
  void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
  void FillRect(LPCRECT rect, CBrush* brush) { ::FillRect(m_hDC, rect, brush ? HBRUSH(*brush) : nullptr); }
  void FrameRect(LPCRECT rect, CBrush* brush) { ::FrameRect(m_hDC, rect, brush ? HBRUSH(*brush) : nullptr); }
  void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
  // Drawn by XOR, so a second call with the same rectangle removes it.
  void DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  // corner holds the width and height of the ellipse that rounds the corners, and not a position.
  BOOL RoundRect(LPCRECT r, POINT corner) { return ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, corner.x, corner.y); }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
  BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
  // Leaves the figure open and unfilled, while Polygon joins the last point to the first and fills
  // the inside.
  BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // Draws from the current position up to but not including the end point, then makes that the
  // current position, so calls can be chained after one MoveTo.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  COLORREF SetPixel(int x, int y, COLORREF colour) { return ::SetPixel(m_hDC, x, y, colour); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
  int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
  CPoint SetViewportOrg(int x, int y);
  CPoint SetWindowOrg(int x, int y);

  BOOL TextOut(int x, int y, LPCTSTR text, int length);
  BOOL TextOut(int x, int y, const CString& text);
  int DrawText(LPCTSTR text, int length, LPRECT rect, UINT format);
  int DrawText(const CString& text, LPRECT rect, UINT format);
  CSize GetTextExtent(LPCTSTR text, int length) const;
  CSize GetTextExtent(const CString& text) const;
  BOOL GetTextMetrics(TEXTMETRIC* metrics) const { return ::GetTextMetrics(m_hDC, metrics); }
  COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  // Decides whether text fills its background. FillSolidRect doesn't depend on it, as ETO_OPAQUE
  // fills in either mode.
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  UINT SetTextAlign(UINT flags) { return ::SetTextAlign(m_hDC, flags); }

  // Null while no context is held. The window contexts below set it directly, which leaves m_owned
  // false.
  HDC m_hDC = nullptr;

  // Printing (classlib/printing.cpp): the document calls go through the printer seam.
  int StartDoc(LPCTSTR documentName);
  int StartDoc(const DOCINFO* info);
  // GDI wants each page between StartPage and EndPage, and the pages between StartDoc and EndDoc.
  int StartPage();
  int EndPage();
  int EndDoc();
  int AbortDoc();
  // Set by the caller while the context is a printer's.
  BOOL m_bPrinting = FALSE;

 protected:
  // Whether the destructor deletes the context (created or attached here).
  bool m_owned = false;
};

// The context of one WM_PAINT; ends the paint when it goes.
class CPaintDC : public CDC {
 public:
  // wnd must not be null. Make one only while handling WM_PAINT, and once per message, since
  // BeginPaint clears the update region.
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  // Filled by BeginPaint and handed back to EndPaint; rcPaint tells which part needs drawing.
  PAINTSTRUCT m_ps = {};

 protected:
  HWND m_hWnd = nullptr;
};

// The client area of a window (the whole screen for a null window).
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 protected:
  // Kept because ReleaseDC needs the same window that GetDC was given.
  HWND m_hWnd = nullptr;
};

// The whole window, frame included.
class CWindowDC : public CDC {
 public:
  // Coordinates start at the window's upper left corner, not at that of the client area.
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd = nullptr;
};
