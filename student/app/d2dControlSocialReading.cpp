#include "student/app/d2dControlSocialReading.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "student/ui/d2dResourceFactory.h"

namespace {

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

D2D1_COLOR_F Rgb(uint32_t rgb) {
  return D2D1::ColorF(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f);
}

bool IsDirectWriteFamily(const std::wstring& family) {
  ComPtr<IDWriteFactory> factory;
  ComPtr<IDWriteFontCollection> fonts;
  if (!theResourceFactory.GetDWriteFactory(&factory) || FAILED(factory->GetSystemFontCollection(&fonts, FALSE)))
    return false;
  UINT32 index = 0;
  BOOL exists = FALSE;
  return SUCCEEDED(fonts->FindFamilyName(family.c_str(), &index, &exists)) && exists;
}

int CALLBACK NoteTrueType(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM found) {
  if (!(type & TRUETYPE_FONTTYPE)) return 1;
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool IsTrueTypeFace(const std::wstring& face) {
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTW wanted = {};
  wanted.lfCharSet = DEFAULT_CHARSET;
  face.copy(wanted.lfFaceName, face.size());
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, NoteTrueType, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

HRESULT SystemHitTestPoint(IDWriteTextLayout* layout, FLOAT x, FLOAT y, BOOL* trailing, BOOL* inside,
                           DWRITE_HIT_TEST_METRICS* metrics) {
  return layout->HitTestPoint(x, y, trailing, inside, metrics);
}
HRESULT SystemHitTestPosition(IDWriteTextLayout* layout, UINT32 position, BOOL trailing, FLOAT* x, FLOAT* y,
                              DWRITE_HIT_TEST_METRICS* metrics) {
  return layout->HitTestTextPosition(position, trailing, x, y, metrics);
}
HRESULT SystemHitTestRange(IDWriteTextLayout* layout, UINT32 position, UINT32 length, FLOAT x, FLOAT y,
                           DWRITE_HIT_TEST_METRICS* metrics, UINT32 capacity, UINT32* count) {
  return layout->HitTestTextRange(position, length, x, y, metrics, capacity, count);
}
const TextLayoutHitTests kSystemHitTests = {SystemHitTestPoint, SystemHitTestPosition, SystemHitTestRange};
const TextLayoutHitTests* g_hitTests = &kSystemHitTests;

// A scroll bar's own part of a mouse message: only a shown bar takes anything.
bool OfferToBar(d2dControlScrollBar* bar, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return bar && bar->IsVisible() && bar->OnMessage(window, message, wParam, lParam);
}

}  // namespace

void SetTextLayoutHitTestsForTest(const TextLayoutHitTests* tests) { g_hitTests = tests ? tests : &kSystemHitTests; }

d2dControlSocialReading::d2dControlSocialReading() {
  d2dControlScrollBar::CreateInstance(&m_hbar, this, 0);
  d2dControlScrollBar::CreateInstance(&m_vbar, this, 1);
  m_hbar->SetOrientation(0, false, false);
  m_vbar->SetOrientation(1, false, false);
  m_hbar->SetPageRelativeSteps(false);
  m_vbar->SetPageRelativeSteps(false);
  m_hbar->SetVisible(false);
  m_vbar->SetVisible(false);
}

d2dControlSocialReading::~d2dControlSocialReading() {
  m_hbar.Reset();
  m_vbar.Reset();
  m_usp.Clear();
  if (m_font) DeleteObject(m_font);
}

// ---- fonts and layout ----

void d2dControlSocialReading::SetFonts(const std::wstring& horizontalFamily, const std::wstring& verticalFace,
                                       bool relayout) {
  if (!horizontalFamily.empty() && IsDirectWriteFamily(horizontalFamily)) m_horizontalFamily = horizontalFamily;
  if (!verticalFace.empty() && IsTrueTypeFace(verticalFace)) m_verticalFace = verticalFace;
  DropLayouts();
  m_format.Reset();
  if (m_font) DeleteObject(m_font);
  m_font = nullptr;
  if (relayout) {
    MakeFonts(m_baseFontSize * m_zoom);
    Layout();
  }
}

void d2dControlSocialReading::SetVertical(bool vertical, bool relayout) {
  m_vertical = vertical;
  MakeFonts(m_baseFontSize);
  SetRect(m_rect);  // the text area depends on the direction; lays out and updates the bars
  if (!relayout) return;
  Layout();
  UpdateScrollBars(nullptr);
}

void d2dControlSocialReading::SetText(const std::wstring& text, bool relayout) {
  m_text = text;
  DropLayouts();
  if (relayout) {
    if (m_vertical ? !m_font : !m_format) MakeFonts(m_baseFontSize * m_zoom);
    Layout();
    UpdateScrollBars(nullptr);
  }
}

void d2dControlSocialReading::MakeFonts(float size) {
  m_fontSize = size;
  DropLayouts();
  m_format.Reset();
  if (m_font) DeleteObject(m_font);
  m_font = nullptr;
  if (!m_vertical) {
    ComPtr<IDWriteFactory> factory;
    if (!theResourceFactory.GetDWriteFactory(&factory)) return;
    ComPtr<IDWriteTextFormat> format;
    if (FAILED(factory->CreateTextFormat(m_horizontalFamily.c_str(), nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                         DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size, L"", &format)))
      return;
    format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_WRAP);
    format->SetLineSpacing(DWRITE_LINE_SPACING_METHOD_UNIFORM, 1.5f * size, 0.8f * 1.5f * size);
    m_format = format;
  } else {
    m_font = CreateFontW(-static_cast<int>(size), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_STRING_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY, DEFAULT_PITCH, m_verticalFace.c_str());
  }
  Layout();
}

void d2dControlSocialReading::DropLayouts() {
  m_layout.Reset();
  m_typography.Reset();
  m_lineMetrics.clear();
  m_usp.Clear();
}

void d2dControlSocialReading::Layout() {
  DropLayouts();
  if (m_text.empty()) return;
  const float width = m_textArea.right - m_textArea.left, height = m_textArea.bottom - m_textArea.top;
  if (!m_vertical) {
    ComPtr<IDWriteFactory> factory;
    if (!m_format || !theResourceFactory.GetDWriteFactory(&factory)) return;
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(m_text.c_str(), static_cast<UINT32>(m_text.size()), m_format.Get(),
                                         std::max(0.0f, width), FLT_MAX, &layout)))
      return;
    ComPtr<IDWriteTypography> typography;
    if (SUCCEEDED(factory->CreateTypography(&typography))) {
      typography->AddFontFeature({DWRITE_FONT_FEATURE_TAG_STYLISTIC_SET_7, 1});
      layout->SetTypography(typography.Get(), {0, static_cast<UINT32>(m_text.size())});
    }
    UINT32 count = 0;
    layout->GetLineMetrics(nullptr, 0, &count);
    m_lineMetrics.resize(count);
    if (count && FAILED(layout->GetLineMetrics(m_lineMetrics.data(), count, &count))) {
      m_lineMetrics.clear();
      return;
    }
    m_layout = layout;
    m_typography = typography;
    return;
  }
  if (!m_font) return;
  ComPtr<ID2D1HwndRenderTarget> target;
  ID2D1HwndRenderTarget* raw = nullptr;
  if (!RequestParent(BridgeRequestRenderTarget, reinterpret_cast<LONG_PTR>(&raw)) || !raw) return;
  target = raw;
  raw->Release();  // the request handed over a reference of its own
  ComPtr<ID2D1GdiInteropRenderTarget> gdi;
  if (FAILED(target.As(&gdi))) return;
  target->BeginDraw();
  HDC dc = nullptr;
  if (SUCCEEDED(gdi->GetDC(D2D1_DC_INITIALIZE_MODE_COPY, &dc))) {
    HGDIOBJ old = SelectObject(dc, m_font);
    m_usp.SetLineHeight(static_cast<int>(1.5f * m_fontSize));
    if (!m_usp.Layout(dc, m_text, static_cast<int>(std::lround(height)))) m_usp.Clear();
    SelectObject(dc, old);
    gdi->ReleaseDC(nullptr);
  }
  target->EndDraw();
}

int d2dControlSocialReading::GetLineCount() const {
  return m_vertical ? m_usp.GetLineCount() : static_cast<int>(m_lineMetrics.size());
}

float d2dControlSocialReading::LineHeight() const {
  if (m_vertical) return static_cast<float>(m_usp.GetLineHeight());
  return m_lineMetrics.empty() ? 0.0f : m_lineMetrics[0].height;
}

void d2dControlSocialReading::SetRect(const D2D1_RECT_F& rect) {
  d2dControlSuper::SetRect(rect);
  const D2D1_RECT_F& r = m_rect;
  const float hh = std::min(36.0f, (r.bottom - r.top) / 2), vw = std::min(36.0f, (r.right - r.left) / 2);
  const float hbarRight = r.right - std::max(vw, static_cast<float>(GetSystemMetrics(SM_CXVSCROLL)));
  const float vbarBottom = r.bottom - std::max(hh, static_cast<float>(GetSystemMetrics(SM_CYHSCROLL)));
  m_hbar->SetRect(D2D1::RectF(r.left, r.bottom - hh, hbarRight, r.bottom));
  m_vbar->SetRect(D2D1::RectF(r.right - vw, r.top, r.right, vbarBottom));
  m_textArea = r;
  if (!m_vertical)
    m_textArea.right = (r.right - vw) + 0.2f * vw;
  else
    m_textArea.bottom = (r.bottom - hh) + 0.2f * hh;
  Layout();
  UpdateScrollBars(nullptr);
}

void d2dControlSocialReading::UpdateScrollBars(const int* anchor) {
  if (!HasLayout()) return;
  const int lines = GetLineCount();
  if (!m_vertical) {
    const float lineHeight = LineHeight();
    int page = lineHeight > 0 ? static_cast<int>((m_rect.bottom - m_rect.top) / lineHeight) : 1;
    page = std::max(1, page);
    const bool needed = page < lines;
    if (needed) {
      m_vbar->SetRange(0, lines - 1, page, false);
      if (anchor) {
        int line = 0, sum = 0;
        for (; line < lines; ++line) {
          sum += static_cast<int>(m_lineMetrics[line].length);
          if (sum > *anchor) break;
        }
        m_vbar->SetPos(std::min(line, lines - 1) - page / 2, false);
      }
    }
    m_vbar->SetVisible(needed);
    m_hbar->SetVisible(false);
  } else {
    const int lineHeight = m_usp.GetLineHeight();
    int page = lineHeight > 0 ? static_cast<int>(m_rect.right - m_rect.left) / lineHeight : 1;
    page = std::max(1, page);
    const bool needed = page < lines;
    if (needed) {
      m_hbar->SetRange(0, lines - 1, page, false);
      if (anchor) {
        int line = 0, found = 0;
        for (const UspTextLayout::Paragraph& p : m_usp.GetParagraphs())
          for (const UspTextLayout::Line& l : p.lines) {
            const int first = p.first + l.first;
            if (*anchor >= first && *anchor < first + std::max(1, l.count)) found = line;
            ++line;
          }
        m_hbar->SetPos(found - page / 2, false);
      }
    }
    m_hbar->SetVisible(needed);
    m_vbar->SetVisible(false);
  }
  Invalidate();
}

float d2dControlSocialReading::ScrollOffset() const {
  const int lines = GetLineCount();
  if (!m_vertical) return static_cast<float>(std::min(m_vbar->GetPos(), lines)) * LineHeight();
  return static_cast<float>(std::min(m_hbar->GetPos(), lines)) * LineHeight();
}

D2D1_POINT_2F d2dControlSocialReading::ToLayoutPoint(float x, float y) const {
  if (!m_vertical) return D2D1::Point2F(x - m_textArea.left, y - m_textArea.top + ScrollOffset());
  return D2D1::Point2F(y - m_textArea.top, std::max(0.0f, m_textArea.right - 1 - x) + ScrollOffset());
}

// ---- hit tests ----

bool d2dControlSocialReading::CaretAt(float x, float y, bool mustBeInside, int* caret) {
  const D2D1_POINT_2F p = ToLayoutPoint(x, y);
  if (!m_vertical) {
    if (!m_layout) return false;
    BOOL trailing = FALSE, inside = FALSE;
    DWRITE_HIT_TEST_METRICS metrics = {};
    if (FAILED(g_hitTests->point(m_layout.Get(), p.x, p.y, &trailing, &inside, &metrics))) return false;
    if (mustBeInside && !inside) return false;
    *caret = static_cast<int>(metrics.textPosition) + (trailing ? 1 : 0);
    return true;
  }
  if (!m_usp.IsLaidOut()) return false;
  bool inside = false;
  return m_usp.HitTest(static_cast<int>(p.x), static_cast<int>(p.y), caret, true, &inside);
}

int d2dControlSocialReading::CharacterAt(float x, float y, bool* found) {
  *found = false;
  const D2D1_POINT_2F p = ToLayoutPoint(x, y);
  int position = 0;
  if (!m_vertical) {
    if (!m_layout) return 0;
    BOOL trailing = FALSE, inside = FALSE;
    DWRITE_HIT_TEST_METRICS metrics = {};
    if (FAILED(g_hitTests->point(m_layout.Get(), p.x, p.y, &trailing, &inside, &metrics))) return 0;
    position = static_cast<int>(metrics.textPosition);
    *found = inside || !trailing;
    return position;
  }
  bool inside = false;
  if (m_usp.IsLaidOut() && m_usp.HitTest(static_cast<int>(p.x), static_cast<int>(p.y), &position, false, &inside))
    *found = inside;
  return position;
}

int d2dControlSocialReading::MarkAt(float x, float y) {
  bool found = false;
  const int position = CharacterAt(x, y, &found);
  if (!found || position >= TextLength()) return -1;  // marks past the text end there
  for (size_t i = 0; i < m_marks.size(); ++i)
    if (m_marks[i].start < position + 1 && m_marks[i].start + m_marks[i].length > position)
      return static_cast<int>(i);
  return -1;
}

bool d2dControlSocialReading::CharacterCentre(int position, POINT* out) {
  if (position < 0 || position >= TextLength()) return false;
  if (!m_vertical) {
    if (!m_layout) return false;
    FLOAT x = 0, y = 0;
    DWRITE_HIT_TEST_METRICS metrics = {};
    if (FAILED(g_hitTests->position(m_layout.Get(), static_cast<UINT32>(position), FALSE, &x, &y, &metrics))) return false;
    out->x = static_cast<LONG>(m_textArea.left + metrics.left + metrics.width / 2);
    out->y = static_cast<LONG>(m_textArea.top - ScrollOffset() + metrics.top + metrics.height / 2);
    return true;
  }
  std::vector<RECT> rects;
  if (!m_usp.IsLaidOut() || !m_usp.GetRangeRects(position, 1, &rects) || rects.empty()) return false;
  const RECT& r = rects.front();
  // Layout x runs down the column, layout y leftwards from the text area's right edge.
  out->y = static_cast<LONG>(m_textArea.top + (r.left + r.right) / 2.0f);
  out->x = static_cast<LONG>(m_textArea.right + ScrollOffset() - (r.top + r.bottom) / 2.0f);
  return true;
}

// ---- marks ----

void d2dControlSocialReading::ClearMarks() {
  m_marks.clear();
  m_modified = false;
  Layout();
  UpdateScrollBars(nullptr);
  Invalidate();
}

void d2dControlSocialReading::AddMark(int start, int length, uint32_t colour, const std::wstring* comment) {
  if (textmarks::AddMark(&m_marks, start, length, colour, comment ? U16(*comment) : std::u16string()))
    m_modified = true;
}

void d2dControlSocialReading::LoadMarkStrings(const std::vector<std::wstring>& marks) {
  for (const std::wstring& text : marks) {
    TextMarkRange mark;
    if (!textmarks::ParseMarkText(U16(text), &mark)) continue;
    const std::wstring comment = Wide(mark.comment);
    AddMark(mark.start, mark.length, mark.colour, &comment);
  }
  Invalidate();
}

void d2dControlSocialReading::LoadMarkRecords(const BYTE* bytes, size_t size) {
  m_modified = false;
  m_marks.clear();
  std::vector<TextMarkRange> read;
  textmarks::ReadMarkRecords(bytes, size, &read);
  for (const TextMarkRange& mark : read) {
    const std::wstring comment = Wide(mark.comment);
    AddMark(mark.start, mark.length, mark.colour, &comment);
  }
  Invalidate();
}

bool d2dControlSocialReading::LoadTextRecord(const BYTE* bytes, size_t size) {
  m_modified = false;
  m_marks.clear();
  std::u16string text;
  if (!textmarks::ReadTextRecord(bytes, size, &text)) return false;
  SetText(Wide(text), true);
  return true;
}

void d2dControlSocialReading::OpenMarkMenu(int index) {
  TextMarkRange& mark = m_marks[static_cast<size_t>(index)];
  const int start = std::min(mark.start, TextLength());
  const int end = std::min(mark.start + mark.length, TextLength());
  std::wstring characters = m_text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  TextMarkRange copy = mark;
  const LONG_PTR answer = ReportToParent(0, reinterpret_cast<LONG_PTR>(&copy), &characters);
  // The boxes run modal loops: the marks may have changed under them.
  if (static_cast<size_t>(index) >= m_marks.size()) return;
  if (answer == 0) {
    m_marks[static_cast<size_t>(index)].comment = copy.comment;
    m_modified = true;
  } else if (answer == 1) {
    m_marks.erase(m_marks.begin() + index);
    m_modified = true;
    Invalidate();
  }
}

// ---- zoom ----

void d2dControlSocialReading::SetZoomAnchor(const POINT* clientPoint) {
  const float x = clientPoint ? static_cast<float>(clientPoint->x) : (m_textArea.left + m_textArea.right) / 2;
  const float y = clientPoint ? static_cast<float>(clientPoint->y) : (m_textArea.top + m_textArea.bottom) / 2;
  const D2D1_POINT_2F p = ToLayoutPoint(x, y);
  int position = 0;
  if (!m_vertical && m_layout) {
    BOOL trailing = FALSE, inside = FALSE;
    DWRITE_HIT_TEST_METRICS metrics = {};
    if (SUCCEEDED(g_hitTests->point(m_layout.Get(), p.x, p.y, &trailing, &inside, &metrics)))
      position = static_cast<int>(metrics.textPosition);
  } else if (m_vertical && m_usp.IsLaidOut()) {
    bool inside = false;
    if (!m_usp.HitTest(static_cast<int>(p.x), static_cast<int>(p.y), &position, false, &inside)) position = 0;
  }
  m_zoomAnchor = position;
}

void d2dControlSocialReading::SetZoom(float value, bool relative) {
  float z = relative ? m_zoom * value : value;
  if (!(z >= 0.5f)) z = 0.5f;  // NaN as well
  if (z > 8.0f) z = 8.0f;
  m_zoom = z;
  if (!IsVisible()) return;
  MakeFonts(m_baseFontSize * m_zoom);
  Layout();
  UpdateScrollBars(&m_zoomAnchor);
  Invalidate();
}

bool d2dControlSocialReading::OnGesture(HWND window, int kind, void* data) {
  if (kind != 1 || !data) return d2dControlSuper::OnGesture(window, kind, data);
  const GESTUREINFO& info = *static_cast<const GESTUREINFO*>(data);
  POINT at = {info.ptsLocation.x, info.ptsLocation.y};
  if (window) ScreenToClient(window, &at);
  if (info.dwID == GID_ZOOM) {
    const float distance = static_cast<float>(static_cast<DWORD>(info.ullArguments & 0xFFFFFFFF));
    if (info.dwFlags & GF_BEGIN) {
      m_pinchZoom = m_zoom;
      m_pinchDistance = distance;
      SetZoomAnchor(&at);
    } else if (m_pinchDistance > 0) {
      SetZoom(distance * m_pinchZoom / m_pinchDistance, false);
    }
    return true;
  }
  if (info.dwID == GID_TWOFINGERTAP) {
    if (info.dwFlags & GF_END) {
      SetZoomAnchor(&at);
      SetZoom(1.0f, true);
    }
    return true;
  }
  return d2dControlSuper::OnGesture(window, kind, data);
}

// ---- input ----

bool d2dControlSocialReading::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (OfferToBar(m_hbar.Get(), window, message, wParam, lParam)) return true;
  if (OfferToBar(m_vbar.Get(), window, message, wParam, lParam)) return true;
  if (!IsVisible()) return false;
  const float x = static_cast<float>(PointX(lParam)), y = static_cast<float>(PointY(lParam));
  switch (message) {
    case WM_LBUTTONDOWN: {
      const bool inside = HitTest(x, y);
      if (!IsEnabled() || !HasLayout() || !inside) return inside;
      m_dragging = false;
      const int mark = MarkAt(x, y);
      if (mark >= 0) {
        OpenMarkMenu(mark);
        return true;
      }
      int caret = 0;
      if (CaretAt(x, y, true, &caret)) {
        m_dragAnchor = caret;
        m_dragging = true;
        m_pendingLength = 0;
        if (window) SetCapture(window);
      }
      return true;
    }
    case WM_MOUSEMOVE: {
      if (!m_dragging || !IsEnabled()) return HitTest(x, y);
      int caret = 0;
      if (CaretAt(x, y, false, &caret) && caret != m_dragAnchor) {
        m_pendingStart = std::min(caret, m_dragAnchor);
        m_pendingLength = std::abs(caret - m_dragAnchor);
        Invalidate();
      }
      return true;
    }
    case WM_LBUTTONUP: {
      if (!m_dragging) return HitTest(x, y);
      if (GetCapture() == window) ReleaseCapture();
      m_dragging = false;
      if (m_pendingLength == 1 && m_pendingStart < TextLength() && m_text[static_cast<size_t>(m_pendingStart)] == L'\n')
        m_pendingLength = 0;
      if (m_pendingLength > 0) AddMark(m_pendingStart, m_pendingLength, m_markColour, nullptr);
      m_pendingLength = 0;
      Invalidate();
      return true;
    }
    case WM_MOUSEWHEEL: {
      if (!IsEnabled()) return false;
      RequestFocus();
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      if (!(GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL)) {
        d2dControlScrollBar* bar = m_vertical ? m_hbar.Get() : m_vbar.Get();
        if (bar->IsVisible()) {
          bar->Scroll(delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0, std::max(1, std::abs(delta / 120)));
          Invalidate();
        }
      } else {
        SetZoomAnchor(nullptr);
        SetZoom(m_zoom - delta * 0.2f / 120.0f, false);
      }
      return true;
    }
    default:
      return d2dControlSuper::OnMessage(window, message, wParam, lParam);
  }
}

// ---- drawing ----

bool d2dControlSocialReading::CreateDeviceResources(ID2D1RenderTarget* target) {
  ComPtr<ID2D1RenderTarget> resolved;
  if (!ResolveTarget(target, &resolved)) return false;
  if (!m_black && FAILED(resolved->CreateSolidColorBrush(D2D1::ColorF(0x000000, 1.0f), &m_black))) return false;
  for (const auto& entry : m_markBrushes)
    if (!entry.second) {
      m_markBrushes.clear();
      break;
    }
  m_hbar->CreateDeviceResources(resolved.Get());
  m_vbar->CreateDeviceResources(resolved.Get());
  return true;
}

void d2dControlSocialReading::DiscardDeviceResources() {
  m_black.Reset();
  m_markBrushes.clear();
  m_hbar->DiscardDeviceResources();
  m_vbar->DiscardDeviceResources();
}

ID2D1SolidColorBrush* d2dControlSocialReading::MarkBrush(ID2D1RenderTarget* target, uint32_t colour) {
  ComPtr<ID2D1SolidColorBrush>& brush = m_markBrushes[colour];
  if (!brush && FAILED(target->CreateSolidColorBrush(Rgb(colour), &brush))) brush.Reset();
  return brush.Get();
}

void d2dControlSocialReading::FillRange(ID2D1RenderTarget* target, int start, int length, uint32_t colour,
                                        D2D1_POINT_2F origin) {
  // Marks may reach one past the text; only the text's part shows.
  const int end = std::min(start + length, TextLength());
  if (start >= end) return;
  ID2D1SolidColorBrush* brush = MarkBrush(target, colour);
  if (!brush) return;
  UINT32 count = 0;
  g_hitTests->range(m_layout.Get(), static_cast<UINT32>(start), static_cast<UINT32>(end - start), 0, 0, nullptr, 0, &count);
  if (!count) return;
  std::vector<DWRITE_HIT_TEST_METRICS> metrics(count);
  if (FAILED(g_hitTests->range(m_layout.Get(), static_cast<UINT32>(start), static_cast<UINT32>(end - start), 0, 0,
                                metrics.data(), count, &count)))
    return;
  for (UINT32 i = 0; i < count; ++i) {
    const DWRITE_HIT_TEST_METRICS& m = metrics[i];
    target->FillRectangle(D2D1::RectF(origin.x + m.left, origin.y + m.top, origin.x + m.left + m.width,
                                      origin.y + m.top + m.height),
                          brush);
  }
}

void d2dControlSocialReading::DrawVertical(ID2D1RenderTarget* target) {
  ComPtr<ID2D1GdiInteropRenderTarget> gdi;
  HDC dc = nullptr;
  if (FAILED(target->QueryInterface(__uuidof(ID2D1GdiInteropRenderTarget), reinterpret_cast<void**>(gdi.GetAddressOf()))) ||
      FAILED(gdi->GetDC(D2D1_DC_INITIALIZE_MODE_COPY, &dc)))
    return;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, static_cast<int>(m_rect.left), static_cast<int>(m_rect.top), static_cast<int>(m_rect.right),
                    static_cast<int>(m_rect.bottom));
  HGDIOBJ oldFont = SelectObject(dc, m_font);
  SetBkMode(dc, TRANSPARENT);
  SetGraphicsMode(dc, GM_ADVANCED);
  const float angle = 1.5707964f;
  XFORM turn = {};
  turn.eM11 = turn.eM22 = std::cos(angle);
  turn.eM12 = std::sin(angle);
  turn.eM21 = -std::sin(angle);
  turn.eDx = m_textArea.right + ScrollOffset();
  turn.eDy = m_textArea.top;
  SetWorldTransform(dc, &turn);
  auto fill = [&](int start, int length, uint32_t colour) {
    const int end = std::min(start + length, TextLength());
    std::vector<RECT> rects;
    if (start >= end || !m_usp.GetRangeRects(start, end - start, &rects)) return;
    const COLORREF old = SetBkColor(dc, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    for (const RECT& r : rects) ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
  };
  for (const TextMarkRange& mark : m_marks) fill(mark.start, mark.length, mark.colour);
  if (m_pendingLength > 0) fill(m_pendingStart, m_pendingLength, m_markColour);
  m_usp.Draw(dc, 0, 0);
  SelectObject(dc, oldFont);
  RestoreDC(dc, saved);
  gdi->ReleaseDC(nullptr);
}

void d2dControlSocialReading::Draw(ID2D1RenderTarget* target, bool focused) {
  if (!IsVisible() || !target || !CreateDeviceResources(target)) return;
  // The device context of the GDI interop is asked for without a pushed clip; the GDI
  // drawing clips itself to the same rectangle.
  if (m_vertical && m_usp.IsLaidOut()) DrawVertical(target);
  target->PushAxisAlignedClip(m_rect, D2D1_ANTIALIAS_MODE_ALIASED);
  if (!m_vertical && m_layout) {
    const D2D1_POINT_2F origin = D2D1::Point2F(m_textArea.left, m_textArea.top - ScrollOffset());
    for (const TextMarkRange& mark : m_marks) FillRange(target, mark.start, mark.length, mark.colour, origin);
    if (m_pendingLength > 0) FillRange(target, m_pendingStart, m_pendingLength, m_markColour, origin);
    target->DrawTextLayout(origin, m_layout.Get(), m_black.Get());
  }
  m_hbar->Draw(target, focused);
  m_vbar->Draw(target, focused);
  target->PopAxisAlignedClip();
}
