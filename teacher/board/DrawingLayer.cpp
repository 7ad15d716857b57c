/*
 * Keeps the strokes in two bitmaps of the window's size: a colour layer, and a one-bit mask whose
 * white pixels mark what shows. Create must succeed before anything can be drawn. Mouse messages
 * then begin, extend and end a stroke; each step paints both bitmaps and invalidates the touched
 * part, and BlitTo later shows the result. Erasing is a stroke too, white on the layer and black
 * on the mask. The patch around a stroke's first dot is saved beforehand so that a double click
 * can take it back.
 */
#include "teacher/board/DrawingLayer.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "teacher/app/appTavLumora.h"

namespace {

const wchar_t kShareOptionsTitle[] = L"テキストマーキング共有設定";

int ClampNib(int value) { return std::clamp(value, 1, static_cast<int>(DrawingLayer::kMaxNib)); }

void WriteSetting(const char* key, int value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  theApp.WriteProfileString("system", key, text);
}

// The size of the bitmap selected into dc; false when it cannot be read.
bool SelectedBitmapSize(HDC dc, int* width, int* height) {
  BITMAP info = {};
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  if (!bitmap || !GetObject(bitmap, sizeof info, &info)) return false;
  *width = info.bmWidth;
  *height = info.bmHeight;
  return true;
}

// Drops the bitmap selected into dc (putting `old` back); the DC stays.
void DropBitmap(HDC dc, HGDIOBJ& old) {
  if (!dc || !old) return;
  // A bitmap cannot be deleted while it is selected, so the DC's original goes back first. A
  // non-null `old` also serves as the sign that the DC holds one of the layer's bitmaps, which is
  // why it is cleared here.
  HGDIOBJ bitmap = SelectObject(dc, old);
  if (bitmap) DeleteObject(bitmap);
  old = nullptr;
}

void FillWith(HDC dc, int width, int height, int stockBrush) {
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(stockBrush));
  PatBlt(dc, 0, 0, width, height, PATCOPY);
  // The layer's DC has to keep its default white brush, because DrawLabelGlyph clears with
  // whatever brush is selected.
  SelectObject(dc, oldBrush);
}

// A monochrome 32 x 32 cursor: AND mask over XOR mask, one bit per pixel. draw paints
// into both: black pixels (AND 0, XOR 0) and white ones (AND 0, XOR 1); the rest shows
// the screen through.
template <class Draw>
HCURSOR MakeCursor(int hotX, int hotY, Draw draw) {
  constexpr int kSide = 32;
  // 32 rows of 4 bytes for the AND mask, then as many for the XOR mask: 256 bytes.
  BYTE bits[kSide * 2 * (kSide / 8)];
  std::fill(bits, bits + sizeof bits, 0);
  std::fill(bits, bits + kSide * (kSide / 8), 0xFF);  // AND: transparent everywhere
  // For x 10, y 2 the bit is 0x80 >> 2 = 0x20, in AND byte 2 * 4 + 1 = 9 and XOR byte 34 * 4 + 1 =
  // 137. Points outside the square are dropped, and a later put on the same pixel replaces the
  // earlier one.
  auto put = [&](int x, int y, bool white) {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return;
    BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
    bits[y * 4 + x / 8] &= static_cast<BYTE>(~bit);
    BYTE& xorByte = bits[(kSide + y) * 4 + x / 8];
    xorByte = white ? (xorByte | bit) : (xorByte & static_cast<BYTE>(~bit));
  };
  draw(put);
  HBITMAP mask = CreateBitmap(kSide, kSide * 2, 1, 1, bits);
  if (!mask) return nullptr;
  // FALSE makes it a cursor, so the hot spot counts. Without a colour bitmap the mask must hold
  // both halves, one above the other.
  ICONINFO info = {FALSE, static_cast<DWORD>(hotX), static_cast<DWORD>(hotY), mask, nullptr};
  HCURSOR cursor = CreateIconIndirect(&info);
  // CreateIconIndirect makes its own copy of the mask.
  DeleteObject(mask);
  return cursor;
}

// The pen: a cross of white-edged black lines round the nib's centre, the hot spot.
HCURSOR MakePenCursor() {
  return MakeCursor(15, 15, [](auto put) {
    for (int d = -7; d <= 7; ++d) {
      // Leaves a gap next to the centre: the arms cover offsets 2 to 7 on each side, and the
      // centre gets a single black dot.
      if (d >= -1 && d <= 1) continue;
      for (int side : {-1, 1}) {
        put(15 + d, 15 + side, true);
        put(15 + side, 15 + d, true);
      }
      put(15 + d, 15, false);
      put(15, 15 + d, false);
    }
    put(15, 15, false);
  });
}

// An eraser of side n: the square it rubs out, outlined black inside a white edge, its
// top-left corner the hot spot (where the eraser's square starts).
HCURSOR MakeEraserCursor(int n) {
  return MakeCursor(0, 0, [n](auto put) {
    // For n = 5 the black outline runs from 0 to 4 and the white edge lies at 5, on the right and
    // bottom only, since the hot spot at 0,0 leaves no room on the other sides.
    int last = std::max(0, n - 1);
    for (int i = 0; i <= last; ++i) {
      for (int edge : {0, last}) {
        put(i, edge, false);
        put(edge, i, false);
      }
    }
    for (int i = 0; i <= last + 1; ++i) {
      put(i, last + 1, true);
      put(last + 1, i, true);
    }
  });
}

// The glyphs of the six choice kinds of a quiz ("123", "ABC", "いろは", "あいう", "アイウ",
// "○×△"), ten each.
const wchar_t* const kGlyphs[6][10] = {
    {L"１", L"２", L"３", L"４", L"５", L"６", L"７", L"８", L"９", L"０"},
    {L"Ａ", L"Ｂ", L"Ｃ", L"Ｄ", L"Ｅ", L"Ｆ", L"Ｇ", L"Ｈ", L"Ｉ", L"Ｊ"},
    {L"い", L"ろ", L"は", L"に", L"ほ", L"へ", L"と", L"ち", L"り", L"ぬ"},
    {L"あ", L"い", L"う", L"え", L"お", L"か", L"き", L"く", L"け", L"こ"},
    {L"ア", L"イ", L"ウ", L"エ", L"オ", L"カ", L"キ", L"ク", L"ケ", L"コ"},
    {L"○", L"×", L"△", L"□", L"☆", L"●", L"◎", L"▽", L"■", L"★"},
};

}  // namespace

HCURSOR DrawingCursor(UINT id) {
  // Each cursor is made on first use and shared from then on, so callers must not destroy it. One
  // that could not be made stays null and is tried again at the next call.
  static HCURSOR cursors[6] = {};
  static const int kEraserSides[5] = {1, 5, 9, 18, 27};
  if (id < 361 || id > 366) return nullptr;
  HCURSOR& cursor = cursors[id - 361];
  // Number 364, for instance, takes side kEraserSides[2], which is 9.
  if (!cursor) cursor = id == 361 ? MakePenCursor() : MakeEraserCursor(kEraserSides[id - 362]);
  return cursor;
}

DrawingLayer::DrawingLayer() { LoadPenSettings(); }

DrawingLayer::~DrawingLayer() { SavePenSettings(); }

void DrawingLayer::LoadPenSettings() {
  // A larger nib would overflow the saved copies around a stroke's first dot.
  m_penWidth = ClampNib(static_cast<int>(theApp.GetProfileInt("system", "PenLarge", 3)));
  // The default 255 is pure red, as red is the low byte of a COLORREF.
  m_penColour = static_cast<COLORREF>(theApp.GetProfileInt("system", "PenColor", 255));
  m_eraserSize = ClampNib(static_cast<int>(theApp.GetProfileInt("system", "eraser", 18)));
}

void DrawingLayer::SavePenSettings() {
  // Ending the stroke first frees the mouse pointer, which would otherwise stay confined to the
  // window.
  EndStroke();
  WriteSetting("PenLarge", m_penWidth);
  WriteSetting("PenColor", static_cast<int>(m_penColour));
  WriteSetting("eraser", m_eraserSize);
  // The bitmaps leave their DCs before the DCs are deleted; afterwards nothing can be drawn until
  // Create runs again.
  ReleaseBitmaps();
  for (HDC* dc : {&m_layerDC, &m_maskDC, &m_savedLayerDC, &m_savedMaskDC}) {
    if (*dc) DeleteDC(*dc);
    *dc = nullptr;
  }
  if (m_pen) DeleteObject(m_pen);
  if (m_brush) DeleteObject(m_brush);
  m_pen = nullptr;
  m_brush = nullptr;
}

void DrawingLayer::ReleaseBitmaps() {
  DropBitmap(m_layerDC, m_layerOldBitmap);
  DropBitmap(m_maskDC, m_maskOldBitmap);
  DropBitmap(m_savedLayerDC, m_savedLayerOldBitmap);
  DropBitmap(m_savedMaskDC, m_savedMaskOldBitmap);
  // With no rectangle left, RestoreSaved cannot copy back a patch whose bitmap is gone.
  SetRectEmpty(&m_savedRect);
}

// Can be called again at any time, for example after a resize: bitmaps that still fit are kept
// with their drawing, and others are replaced by blank ones. The existing size is read from the
// selected bitmap itself.
bool DrawingLayer::Create(HWND window) {
  if (!window) return false;
  RECT client = {0, 0, 0, 0};
  GetClientRect(window, &client);
  // A window without a client area still gets a one-pixel bitmap; asking for a zero size would
  // yield a monochrome one instead of a colour layer.
  int width = std::max(1L, client.right), height = std::max(1L, client.bottom);
  bool changedWindow = window != m_window;
  int w = 0, h = 0;
  if (m_layerOldBitmap &&
      (changedWindow || !SelectedBitmapSize(m_layerDC, &w, &h) || w != width || h != height))
    DropBitmap(m_layerDC, m_layerOldBitmap);
  if (m_maskOldBitmap && (!SelectedBitmapSize(m_maskDC, &w, &h) || w != width || h != height))
    DropBitmap(m_maskDC, m_maskOldBitmap);
  // A rebuilt layer ends the stroke drawn into the old one.
  if (!m_layerOldBitmap || !m_maskOldBitmap) EndStroke();
  HDC screen = GetDC(window);
  if (!m_layerOldBitmap) {
    if (changedWindow && m_layerDC) {
      DeleteDC(m_layerDC);
      m_layerDC = nullptr;
    }
    if (!m_layerDC) {
      m_layerDC = CreateCompatibleDC(screen);
      if (m_layerDC) {
        SetBkMode(m_layerDC, TRANSPARENT);
        SetStretchBltMode(m_layerDC, HALFTONE);
      }
    }
    HBITMAP bitmap = m_layerDC ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    if (bitmap) {
      m_layerOldBitmap = SelectObject(m_layerDC, bitmap);
      FillWith(m_layerDC, width, height, WHITE_BRUSH);
    }
  }
  if (!m_maskOldBitmap) {
    if (!m_maskDC) {
      m_maskDC = CreateCompatibleDC(screen);
      if (m_maskDC) SetStretchBltMode(m_maskDC, HALFTONE);
    }
    // MaskBlt accepts only a one-bit mask. It starts black, so a new layer shows nothing.
    HBITMAP bitmap = m_maskDC ? CreateBitmap(width, height, 1, 1, nullptr) : nullptr;
    if (bitmap) {
      m_maskOldBitmap = SelectObject(m_maskDC, bitmap);
      FillWith(m_maskDC, width, height, BLACK_BRUSH);
    }
  }
  m_window = window;
  m_width = width;
  m_height = height;
  // The patch bitmaps have a fixed side, so a change of window size does not touch them.
  if (!m_savedLayerOldBitmap) {
    if (!m_savedLayerDC) m_savedLayerDC = CreateCompatibleDC(screen);
    HBITMAP bitmap = m_savedLayerDC ? CreateCompatibleBitmap(screen, kSavedSide, kSavedSide) : nullptr;
    if (bitmap) m_savedLayerOldBitmap = SelectObject(m_savedLayerDC, bitmap);
  }
  if (!m_savedMaskOldBitmap) {
    if (!m_savedMaskDC) m_savedMaskDC = CreateCompatibleDC(screen);
    HBITMAP bitmap = m_savedMaskDC ? CreateBitmap(kSavedSide, kSavedSide, 1, 1, nullptr) : nullptr;
    if (bitmap) m_savedMaskOldBitmap = SelectObject(m_savedMaskDC, bitmap);
  }
  ReleaseDC(window, screen);
  return IsCreated();
}

void DrawingLayer::BlitTo(HDC dc) {
  if (!IsCreated() || !dc) return;
  // The mask goes to MaskBlt as a bitmap, which must not stay selected into a DC meanwhile.
  HGDIOBJ mask = SelectObject(m_maskDC, m_maskOldBitmap);
  // Only the marked pixels are copied; the rest of dc keeps what it had, which is why
  // CTextMkDraw::OnPaint fills it with white first.
  MaskBlt(dc, 0, 0, m_width, m_height, m_layerDC, 0, 0, static_cast<HBITMAP>(mask), 0, 0, 0xAACC0020);
  // Selected again at once, since strokes draw into the mask through this DC.
  SelectObject(m_maskDC, mask);
}

void DrawingLayer::Clear() {
  EndStroke();
  if (!IsCreated()) return;
  FillWith(m_layerDC, m_width, m_height, WHITE_BRUSH);
  // The black pen and brush stay selected here; BeginStroke chooses its own pair for every stroke.
  SelectObject(m_maskDC, GetStockObject(BLACK_PEN));
  SelectObject(m_maskDC, GetStockObject(BLACK_BRUSH));
  PatBlt(m_maskDC, 0, 0, m_width, m_height, PATCOPY);
}

void DrawingLayer::EndStroke() {
  // The pointer is released only if a stroke confined it, so this can be called at any time
  // without lifting a clip set elsewhere.
  if (m_drawing) ClipCursor(nullptr);
  m_drawing = false;
}

// Returns false on every path, so the result does not tell whether a stroke was drawn.
bool DrawingLayer::HandleMouseMessage(MSG* msg) {
  if (!msg || !m_window || msg->hwnd != m_window || !IsCreated()) return false;
  // The coordinates are signed: a low word of 0xFFFB is -5, a point left of the client area, and
  // not 65531.
  int x = static_cast<short>(LOWORD(msg->lParam)), y = static_cast<short>(HIWORD(msg->lParam));
  switch (msg->message) {
    case WM_MOUSEMOVE:
      ContinueStroke(x, y, msg->wParam);
      break;
    case WM_LBUTTONDOWN:
      BeginStroke(1, x, y);
      break;
    case WM_LBUTTONUP: {
      if (m_drawing && m_strokeButton == 1) EndStroke();
      // The text-marking share options stay above the drawing.
      HWND root = GetAncestor(m_window, GA_ROOT);
      // Walks down the Z order from the overlay's top-level window, so only a dialog lying beneath
      // it is found and raised; the first match ends the search.
      for (HWND w = root ? GetWindow(root, GW_HWNDNEXT) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT)) {
        wchar_t className[16] = {}, title[32] = {};
        GetClassNameW(w, className, 16);
        if (wcscmp(className, L"#32770") != 0) continue;
        GetWindowTextW(w, title, 32);
        if (wcscmp(title, kShareOptionsTitle) == 0) {
          SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
          break;
        }
      }
      break;
    }
    case WM_LBUTTONDBLCLK:
      // The first press of the double click has already drawn a dot, and this puts back what was
      // under it.
      if (theApp.m_pickupFullScreenMode > 0 && m_savedLayerOldBitmap && m_savedMaskOldBitmap) RestoreSaved();
      break;
    default:
      break;
  }
  return false;
}

bool DrawingLayer::BeginStroke(BYTE button, int x, int y) {
  // A second press during a stroke is refused, so the running stroke keeps its colour and its
  // saved patch.
  if (m_drawing || m_tool == kPointer || !IsCreated()) return false;
  RECT clip;
  GetClientRect(m_window, &clip);
  MapWindowPoints(m_window, nullptr, reinterpret_cast<POINT*>(&clip), 2);
  // Confining the pointer to the client area keeps the release from happening elsewhere. Every way
  // out of a stroke has to pass through EndStroke to lift this.
  ClipCursor(&clip);
  COLORREF colour = m_tool == kEraser ? RGB(255, 255, 255) : button ? m_penColour : m_otherColour;
  if (m_pen) DeleteObject(m_pen);
  if (m_brush) DeleteObject(m_brush);
  m_pen = CreatePen(PS_INSIDEFRAME, 1, colour);
  m_brush = CreateSolidBrush(colour);
  int w = m_tool == kEraser ? m_eraserSize : m_penWidth;
  // The pen is centred on the mouse, while the eraser starts at it, matching the two cursors' hot
  // spots.
  if (m_tool != kEraser) {
    x -= w / 2;
    y -= w / 2;
  }
  // Four pixels of margin on each side. Pen width 5 at (100, 50) puts the dot at 98,48 to 103,53
  // and the patch at 94,44 to 107,57, which is 13 pixels square. A patch must fit into kSavedSide,
  // so the nib may be at most kSavedSide - 8.
  m_savedRect = {x - 4, y - 4, x + w + 4, y + w + 4};
  if (m_savedLayerOldBitmap && m_savedMaskOldBitmap) {
    BitBlt(m_savedLayerDC, 0, 0, kSavedSide, kSavedSide, m_layerDC, x - 4, y - 4, SRCCOPY);
    BitBlt(m_savedMaskDC, 0, 0, kSavedSide, kSavedSide, m_maskDC, x - 4, y - 4, SRCCOPY);
  }
  RECT dot = {x, y, x + w, y + w};
  FillRect(m_layerDC, &dot, m_brush);
  bool ink = m_tool != kEraser;
  // This pen and brush stay selected in the mask's DC, and ContinueStroke draws its mask polygon
  // with them.
  SelectObject(m_maskDC, GetStockObject(ink ? WHITE_PEN : BLACK_PEN));
  SelectObject(m_maskDC, GetStockObject(ink ? WHITE_BRUSH : BLACK_BRUSH));
  FillRect(m_maskDC, &dot, static_cast<HBRUSH>(GetStockObject(ink ? WHITE_BRUSH : BLACK_BRUSH)));
  InvalidateRect(m_window, &dot, FALSE);
  // The last position is the nib's top-left corner after centring, not the mouse point.
  m_lastX = x;
  m_lastY = y;
  m_strokeButton = button;
  m_drawing = true;
  return true;
}

bool DrawingLayer::ContinueStroke(int x, int y, WPARAM keys) {
  if (m_tool == kPointer || !IsCreated()) return false;
  if (!m_drawing) {
    // A move can start a stroke when the press was not seen, but only with the left button as the
    // sole key state: with Ctrl held as well it does not start. Continuing needs just the button's
    // bit.
    if (keys != MK_LBUTTON || !BeginStroke(1, x, y)) return false;
  } else if (!(keys & MK_LBUTTON)) {
    // The release happened where the layer did not see it: the stroke, and the clip, end.
    EndStroke();
    return false;
  }
  int w = m_tool == kEraser ? m_eraserSize : m_penWidth;
  int a = x, b = y;
  if (m_tool != kEraser) {
    a -= w / 2;
    b -= w / 2;
  }
  // The stroke between two nib squares is the six-cornered outline around both. Polygon draws its
  // edge pixels too, so a nib of w pixels spans w - 1 from corner to corner.
  int f = m_lastX, o = m_lastY, e = w - 1;
  POINT v[6];
  // Right and down. With w = 3, a move from (10,10) to (20,15) gives (10,10), (10,12), (20,17),
  // (22,17), (22,15), (12,10).
  if (f < a && o < b) {
    POINT p[6] = {{f, o}, {f, o + e}, {a, b + e}, {a + e, b + e}, {a + e, b}, {f + e, o}};
    std::copy(p, p + 6, v);
  } else if (f < a) {
    // Right and up, or level; a level move makes a plain rectangle with two of the points lying on
    // its sides.
    POINT p[6] = {{f, o}, {f, o + e}, {f + e, o + e}, {a + e, b + e}, {a + e, b}, {a, b}};
    std::copy(p, p + 6, v);
  } else if (o < b) {
    POINT p[6] = {{a, b}, {a, b + e}, {a + e, b + e}, {f + e, o + e}, {f + e, o}, {f, o}};
    std::copy(p, p + 6, v);
  } else {
    // Left and up, straight up or level, and also no movement at all, where the outline shrinks to
    // the nib's own square.
    POINT p[6] = {{a, b}, {a, b + e}, {f, o + e}, {f + e, o + e}, {f + e, o}, {a + e, b}};
    std::copy(p, p + 6, v);
  }
  HGDIOBJ oldPen = SelectObject(m_layerDC, m_pen);
  HGDIOBJ oldBrush = SelectObject(m_layerDC, m_brush);
  Polygon(m_layerDC, v, 6);
  // The stroke's pen and brush must not stay selected, because the next BeginStroke deletes them.
  SelectObject(m_layerDC, oldPen);
  SelectObject(m_layerDC, oldBrush);
  Polygon(m_maskDC, v, 6);
  // The right and bottom edges are exclusive, hence + w: the move from (10,10) to (20,15) with w =
  // 3 invalidates 10,10 to 23,18.
  RECT touched = {std::min(f, a), std::min(o, b), std::max(f, a) + w, std::max(o, b) + w};
  InvalidateRect(m_window, &touched, FALSE);
  m_lastX = a;
  m_lastY = b;
  return true;
}

// Takes back only the patch around the first dot; the rest of a longer stroke stays. The rectangle
// is emptied at the end, so a second call does nothing until another stroke saves a patch.
void DrawingLayer::RestoreSaved() {
  if (!m_savedLayerOldBitmap || !m_savedMaskOldBitmap || IsRectEmpty(&m_savedRect) || !IsCreated()) return;
  int w = m_savedRect.right - m_savedRect.left, h = m_savedRect.bottom - m_savedRect.top;
  BitBlt(m_layerDC, m_savedRect.left, m_savedRect.top, w, h, m_savedLayerDC, 0, 0, SRCCOPY);
  BitBlt(m_maskDC, m_savedRect.left, m_savedRect.top, w, h, m_savedMaskDC, 0, 0, SRCCOPY);
  InvalidateRect(m_window, &m_savedRect, FALSE);
  SetRectEmpty(&m_savedRect);
}

// To be called after a change of m_tool or the eraser size. It ends the running stroke first, so
// no stroke changes its tool halfway.
void DrawingLayer::UpdateCursor() {
  EndStroke();
  switch (m_tool) {
    case kPen:
      m_cursor = DrawingCursor(361);
      break;
    case kEraser:
      switch (m_eraserSize) {
        case 1: m_cursor = DrawingCursor(362); break;
        case 5: m_cursor = DrawingCursor(363); break;
        case 9: m_cursor = DrawingCursor(364); break;
        case 27: m_cursor = DrawingCursor(366); break;
        // A size without a cursor of its own becomes 18, so the square shown matches what is
        // rubbed out: 12, for example, turns into 18.
        default:
          m_cursor = DrawingCursor(365);
          m_eraserSize = 18;
          break;
      }
      break;
    case kPointer:
      m_cursor = LoadCursor(nullptr, IDC_ARROW);
      break;
    default:
      m_cursor = nullptr;
      break;
  }
}

// Kinds count from 1 and indexes from 0, so kind 1 with index 9 is "０". Anything outside gives an
// empty string, which DrawLabelGlyph takes as nothing to draw.
const wchar_t* LabelGlyph(int kind, int index) {
  if (kind < 1 || kind > 6 || index < 0 || index > 9) return L"";
  return kGlyphs[kind - 1][index];
}

bool DrawLabelGlyph(DrawingLayer* layer, const RECT& rect, int kind, int index) {
  // Kinds also come from the other PC: nothing outside the table is drawn.
  if (!layer || !layer->IsCreated() || !*LabelGlyph(kind, index)) return false;
  HDC dc = layer->m_layerDC, mask = layer->m_maskDC;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Only the top-left quarter, where the glyph starts, is cleared; strokes in the rest of the
  // rectangle stay on the layer.
  PatBlt(dc, rect.left, rect.top, width / 2, height / 2, PATCOPY);  // the layer's own (white) brush
  SelectObject(mask, GetStockObject(BLACK_PEN));
  SelectObject(mask, GetStockObject(BLACK_BRUSH));
  PatBlt(mask, rect.left, rect.top, width / 2, height / 2, PATCOPY);
  // The glyph takes four tenths of the height, in points: a height of 100 gives 40 points, or 53
  // pixels at 96 dots per inch.
  int points = height * 4 / 10;
  HFONT font = CreateFontW(-MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                           FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           FIXED_PITCH | FF_MODERN, L"MS ゴシック");
  HGDIOBJ oldLayerFont = SelectObject(dc, font);
  HGDIOBJ oldMaskFont = SelectObject(mask, font);
  SetTextColor(dc, layer->m_penColour);
  SetBkMode(dc, TRANSPARENT);
  const wchar_t* glyph = LabelGlyph(kind, index);
  TextOutW(dc, rect.left, rect.top, glyph, static_cast<int>(wcslen(glyph)));
  // Everything in the rectangle that is not the layer's white shows.
  COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
  // Copying colour to one bit turns pixels of the background colour into 1 and others into 0. The
  // inverted copy therefore marks the ink, and the background must be white for this call.
  BitBlt(mask, rect.left, rect.top, width, height, dc, rect.left, rect.top, NOTSRCCOPY);
  SetBkColor(dc, oldBack);
  RECT r = rect;
  InvalidateRect(layer->m_window, &r, FALSE);
  // Both DCs let go of the font before it is deleted.
  SelectObject(dc, oldLayerFont);
  SelectObject(mask, oldMaskFont);
  DeleteObject(font);
  return true;
}
