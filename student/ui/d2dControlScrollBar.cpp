#include "student/ui/d2dControlScrollBar.h"

#include <algorithm>
#include <cmath>

#include "student/ui/d2dResourceFactory.h"

namespace {

constexpr float kMinThumb = 24.0f;

bool Inside(const D2D1_RECT_F& r, float x, float y) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

ComPtr<ID2D1PathGeometry> MakeTriangle(const D2D1_POINT_2F (&points)[3]) {
  ComPtr<ID2D1Factory> factory;
  ComPtr<ID2D1PathGeometry> geometry;
  if (!theResourceFactory.GetD2DFactory(&factory) || FAILED(factory->CreatePathGeometry(&geometry)))
    return nullptr;
  ComPtr<ID2D1GeometrySink> sink;
  if (FAILED(geometry->Open(&sink))) return nullptr;
  sink->BeginFigure(points[0], D2D1_FIGURE_BEGIN_FILLED);
  sink->AddLine(points[1]);
  sink->AddLine(points[2]);
  sink->EndFigure(D2D1_FIGURE_END_CLOSED);
  if (FAILED(sink->Close())) return nullptr;
  return geometry;
}

}  // namespace

void d2dControlScrollBar::GetPreferredSize(D2D1_SIZE_F* out) {
  if (out) *out = D2D1::SizeF(0, 0);
}

void d2dControlScrollBar::SetOrientation(int orientation, bool reversed, bool relayout) {
  m_orientation = orientation == 1 ? 1 : 0;
  m_reversed = reversed;
  if (relayout) LayoutParts();
}

void d2dControlScrollBar::SetRect(const D2D1_RECT_F& rect) {
  d2dControlSuper::SetRect(rect);
  LayoutParts();
}

void d2dControlScrollBar::LayoutParts() {
  D2D1_RECT_F inner = D2D1::RectF(m_rect.left + 1, m_rect.top + 1, m_rect.right - 1, m_rect.bottom - 1);
  D2D1_RECT_F& first = m_parts[PartFirstArrow];
  D2D1_RECT_F& second = m_parts[PartSecondArrow];
  if (IsVertical()) {
    float side = inner.right - inner.left;
    first = D2D1::RectF(inner.left, inner.top, inner.right, inner.top + side);
    second = D2D1::RectF(inner.left, inner.bottom - side, inner.right, inner.bottom);
    if (second.top < first.bottom) first.bottom = second.top = (first.bottom + second.top) / 2;
    m_parts[PartTrack] = D2D1::RectF(inner.left, first.bottom, inner.right, second.top);
  } else {
    float side = inner.bottom - inner.top;
    first = D2D1::RectF(inner.left, inner.top, inner.left + side, inner.bottom);
    second = D2D1::RectF(inner.right - side, inner.top, inner.right, inner.bottom);
    if (second.left < first.right) first.right = second.left = (first.right + second.left) / 2;
    m_parts[PartTrack] = D2D1::RectF(first.right, inner.top, second.left, inner.bottom);
  }
  BuildGlyphs();
  PlaceThumb();
  UpdateTrackBrushPoints();
}

void d2dControlScrollBar::BuildGlyphs() {
  for (int i = 0; i < 2; ++i) {
    const D2D1_RECT_F& arrow = m_parts[i];
    float w = arrow.right - arrow.left, h = arrow.bottom - arrow.top;
    float r = IsVertical() ? 0.2f * w : 0.25f * w;
    float s = IsVertical() ? 0.25f * h : 0.2f * h;
    float R = w - r, B = h - s;
    D2D1_POINT_2F points[3];
    if (IsVertical() && i == 0) {
      points[0] = D2D1::Point2F(w / 2, s), points[1] = D2D1::Point2F(R, B - 2), points[2] = D2D1::Point2F(r, B - 2);
    } else if (IsVertical()) {
      points[0] = D2D1::Point2F(w / 2, B), points[1] = D2D1::Point2F(r, s + 2), points[2] = D2D1::Point2F(R, s + 2);
    } else if (i == 0) {
      points[0] = D2D1::Point2F(r, h / 2), points[1] = D2D1::Point2F(R - 2, s), points[2] = D2D1::Point2F(R - 2, B);
    } else {
      points[0] = D2D1::Point2F(R, h / 2), points[1] = D2D1::Point2F(r + 2, B), points[2] = D2D1::Point2F(r + 2, s);
    }
    m_glyphs[i] = MakeTriangle(points);
  }
}

void d2dControlScrollBar::PlaceThumb() {
  const D2D1_RECT_F& track = m_parts[PartTrack];
  D2D1_RECT_F& thumb = m_parts[PartThumb];
  thumb = track;
  float start = IsVertical() ? track.top : track.left;
  float end = IsVertical() ? track.bottom : track.right;
  float length = end - start;
  float n = static_cast<float>(m_maximum - m_minimum + 1);
  float t = m_page * length / n;
  float usable = length;
  if (t < kMinThumb) {
    usable = length - (kMinThumb - t);
    t = kMinThumb;
  }
  float offset = (m_position - m_minimum) * usable / n;
  float lead = m_reversed ? end - offset - t : start + offset;
  if (IsVertical()) {
    thumb.top = lead;
    thumb.bottom = lead + t;
  } else {
    thumb.left = lead;
    thumb.right = lead + t;
  }
}

void d2dControlScrollBar::SetRange(int a, int b, int page, bool redraw) {
  m_minimum = std::min(a, b);
  m_maximum = std::max(a, b);
  m_page = page < 2 ? 1 : page;
  SetPos(m_position, redraw);
}

void d2dControlScrollBar::SetPos(int position, bool redraw) {
  int highest = m_maximum - m_page + 1;
  if (position > highest) position = highest;
  if (position < m_minimum) position = m_minimum;
  m_position = position;
  PlaceThumb();
  if (redraw) Invalidate();
}

int d2dControlScrollBar::GetPos() const { return IsVisibleAndEnabled() ? m_position : 0; }

int d2dControlScrollBar::GetLineStep() const {
  int step = m_page / 8;
  return m_pageRelativeSteps && step >= 1 ? step : 1;
}

int d2dControlScrollBar::GetPageStep() const {
  int step = m_pageRelativeSteps ? m_page * 7 / 8 : m_page;
  return step <= 0 ? 1 : step;
}

void d2dControlScrollBar::Scroll(int action, int position, int count) {
  int target = m_position;
  switch (action) {
    case SB_LINEUP: target -= count * GetLineStep(); break;
    case SB_LINEDOWN: target += count * GetLineStep(); break;
    case SB_PAGEUP: target -= count * GetPageStep(); break;
    case SB_PAGEDOWN: target += count * GetPageStep(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = position; break;
    case SB_TOP: target = m_minimum; break;
    case SB_BOTTOM: target = m_maximum; break;
    default: break;
  }
  SetPos(target, true);
}

// Arrows, track and keys run the other way on a reversed bar.
void d2dControlScrollBar::ScrollStep(bool forward, bool page) {
  if (m_reversed) forward = !forward;
  int action = page ? (forward ? SB_PAGEDOWN : SB_PAGEUP) : (forward ? SB_LINEDOWN : SB_LINEUP);
  Scroll(action, 0, 1);
}

int d2dControlScrollBar::PartFromPoint(float x, float y) const {
  if (!HitTest(x, y)) return PartNone;
  for (int part = 0; part < 4; ++part)
    if (Inside(m_parts[part], x, y)) return part;
  return PartNone;
}

void d2dControlScrollBar::TrackThumb(float pointer) {
  const D2D1_RECT_F& track = m_parts[PartTrack];
  const D2D1_RECT_F& thumb = m_parts[PartThumb];
  float start = IsVertical() ? track.top : track.left;
  float end = IsVertical() ? track.bottom : track.right;
  float t = IsVertical() ? thumb.bottom - thumb.top : thumb.right - thumb.left;
  float free = (end - start) - t;
  float lead = pointer - m_grabOffset;
  float fraction = 0;
  if (free > 0) fraction = m_reversed ? (end - lead) / free : (lead - start) / free;
  float span = static_cast<float>(m_maximum - m_minimum - m_page + 1);
  int position = m_minimum + static_cast<int>(std::lround(span * fraction));
  Scroll(SB_THUMBPOSITION, position, 0);
}

bool d2dControlScrollBar::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const float x = static_cast<float>(PointX(lParam)), y = static_cast<float>(PointY(lParam));
  const float along = IsVertical() ? y : x;
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (!m_visible) return false;
      bool hit = HitTest(x, y);
      if (!m_enabled) return hit;
      int part = PartFromPoint(x, y);
      m_trackedPart = part;
      if (part != m_hotPart) {
        m_hotPart = part;
        Invalidate();
      }
      if (part == PartNone) return hit;
      const D2D1_RECT_F& thumb = m_parts[PartThumb];
      if (part == PartTrack) {
        float centre = IsVertical() ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
        ScrollStep(!(along < centre), true);
      } else if (part == PartThumb) {
        float lead = IsVertical() ? (m_reversed ? thumb.bottom : thumb.top) : (m_reversed ? thumb.right : thumb.left);
        m_grabOffset = static_cast<int>(along - lead);
        SetCapture(window);
      } else {
        SetCapture(window);  // an arrow scrolls when it is released
      }
      RequestFocus();
      return hit;
    }
    case WM_MOUSEMOVE: {
      if (!m_visible) return false;
      bool hit = HitTest(x, y);
      if (!m_enabled || m_trackedPart == PartNone) return hit;
      if (m_hotPart == PartThumb) {
        TrackThumb(along);
      } else {
        int hot = PartFromPoint(x, y) == m_trackedPart ? m_trackedPart : PartNone;
        if (hot != m_hotPart) {
          m_hotPart = hot;
          Invalidate();
        }
      }
      return hit;
    }
    case WM_LBUTTONUP: {
      if (!m_visible) return false;
      bool hit = HitTest(x, y);
      if (m_trackedPart == PartNone) return hit;
      if (m_enabled) {
        int part = PartFromPoint(x, y);
        if (part == m_trackedPart && part == PartFirstArrow) ScrollStep(false, false);
        if (part == m_trackedPart && part == PartSecondArrow) ScrollStep(true, false);
      }
      if (GetCapture() == window) ReleaseCapture();
      m_trackedPart = m_hotPart = PartNone;
      Invalidate();
      return hit;
    }
    case WM_LBUTTONDBLCLK: {
      if (!m_visible) return false;
      bool hit = HitTest(x, y);
      if (!hit || !m_enabled) return hit;
      int part = PartFromPoint(x, y);
      if (part == PartFirstArrow) ScrollStep(false, false);
      if (part == PartSecondArrow) ScrollStep(true, false);
      if (part == PartTrack) {
        const D2D1_RECT_F& thumb = m_parts[PartThumb];
        float centre = IsVertical() ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
        ScrollStep(!(along < centre), true);
      }
      if (GetCapture() == window) ReleaseCapture();
      m_trackedPart = m_hotPart = PartNone;
      Invalidate();
      return true;
    }
    case WM_KEYDOWN: {
      if (!IsVisibleAndEnabled() || m_trackedPart != PartNone) return false;
      UINT back = IsVertical() ? VK_UP : VK_LEFT, fore = IsVertical() ? VK_DOWN : VK_RIGHT;
      UINT pageBack = IsVertical() ? VK_PRIOR : VK_HOME, pageFore = IsVertical() ? VK_NEXT : VK_END;
      if (wParam == back || wParam == fore) {
        ScrollStep(wParam == fore, false);
        return true;
      }
      if (wParam == pageBack || wParam == pageFore) {
        ScrollStep(wParam == pageFore, true);
        return true;
      }
      return false;
    }
    default:
      return d2dControlSuper::OnMessage(window, message, wParam, lParam);
  }
}

void d2dControlScrollBar::UpdateTrackBrushPoints() {
  if (!m_trackBrush) return;
  m_trackBrush->SetStartPoint(D2D1::Point2F(m_rect.left, m_rect.top));
  m_trackBrush->SetEndPoint(IsVertical() ? D2D1::Point2F(m_rect.right, m_rect.top)
                                         : D2D1::Point2F(m_rect.left, m_rect.bottom));
}

bool d2dControlScrollBar::CreateDeviceResources(ID2D1RenderTarget* given) {
  if (m_trackBrush && m_grooveBrush && m_thumbBrush && m_innerOutlineBrush && m_outerOutlineBrush &&
      m_faceBrush && m_facePressedBrush && m_glyphBrush)
    return true;
  ComPtr<ID2D1RenderTarget> target;
  if (!ResolveTarget(given, &target)) return false;
  if (!m_trackBrush) {
    const D2D1_GRADIENT_STOP stops[] = {
        {0.05f, D2D1::ColorF(0xFFFFFF, 0.0f)}, {0.3f, D2D1::ColorF(0xFFFFFF, 0.7f)},
        {0.5f, D2D1::ColorF(0xFFFFFF, 1.0f)},  {0.7f, D2D1::ColorF(0xFFFFFF, 0.7f)},
        {0.95f, D2D1::ColorF(0xFFFFFF, 0.0f)},
    };
    ComPtr<ID2D1GradientStopCollection> collection;
    if (FAILED(target->CreateGradientStopCollection(stops, 5, &collection))) return false;
    D2D1_POINT_2F end = IsVertical() ? D2D1::Point2F(m_rect.right, m_rect.top) : D2D1::Point2F(m_rect.left, m_rect.bottom);
    if (FAILED(target->CreateLinearGradientBrush(
            D2D1::LinearGradientBrushProperties(D2D1::Point2F(m_rect.left, m_rect.top), end),
            D2D1::BrushProperties(1.0f), collection.Get(), &m_trackBrush)))
      return false;
  }
  struct Solid {
    ComPtr<ID2D1SolidColorBrush>* brush;
    UINT32 rgb;
    float alpha;
  } solids[] = {
      {&m_grooveBrush, 0x808080, 1.0f},       {&m_thumbBrush, 0x008000, 0.9f},
      {&m_innerOutlineBrush, 0x606060, 1.0f}, {&m_outerOutlineBrush, 0xA0A0A0, 0.5f},
      {&m_faceBrush, 0xFFFFFF, 1.0f},         {&m_facePressedBrush, 0xE0FFFF, 1.0f},
      {&m_glyphBrush, 0xFF901F, 1.0f},
  };
  for (auto& solid : solids) {
    if (*solid.brush) continue;
    if (FAILED(target->CreateSolidColorBrush(D2D1::ColorF(solid.rgb, solid.alpha), solid.brush->GetAddressOf())))
      return false;
  }
  return true;
}

void d2dControlScrollBar::DiscardDeviceResources() {
  m_trackBrush.Reset();
  m_grooveBrush.Reset();
  m_thumbBrush.Reset();
  m_innerOutlineBrush.Reset();
  m_outerOutlineBrush.Reset();
  m_faceBrush.Reset();
  m_facePressedBrush.Reset();
  m_glyphBrush.Reset();
}

void d2dControlScrollBar::Draw(ID2D1RenderTarget* target, bool) {
  if (!m_visible || !CreateDeviceResources(target)) return;
  target->FillRectangle(m_rect, m_trackBrush.Get());
  const D2D1_RECT_F& first = m_parts[PartFirstArrow];
  const D2D1_RECT_F& second = m_parts[PartSecondArrow];
  const D2D1_RECT_F& thumb = m_parts[PartThumb];
  D2D1_POINT_2F a = D2D1::Point2F((first.left + first.right) / 2, (first.top + first.bottom) / 2);
  D2D1_POINT_2F b = D2D1::Point2F((second.left + second.right) / 2, (second.top + second.bottom) / 2);
  target->DrawLine(a, b, m_grooveBrush.Get(), 1.0f);
  float thumbWidth = m_hotPart == PartThumb ? 7.0f : 5.0f;
  if (IsVertical())
    target->DrawLine(D2D1::Point2F(a.x, thumb.top), D2D1::Point2F(a.x, thumb.bottom), m_thumbBrush.Get(), thumbWidth);
  else
    target->DrawLine(D2D1::Point2F(thumb.left, a.y), D2D1::Point2F(thumb.right, a.y), m_thumbBrush.Get(), thumbWidth);
  for (int i = 0; i < 2; ++i) {
    const D2D1_RECT_F& arrow = m_parts[i];
    float w = arrow.right - arrow.left;
    float inset = 0.0375f * w;
    D2D1_ROUNDED_RECT face = D2D1::RoundedRect(
        D2D1::RectF(arrow.left + inset, arrow.top + inset, arrow.right - inset, arrow.bottom - inset), 8.0f, 8.0f);
    target->FillRoundedRectangle(face, m_hotPart == i ? m_facePressedBrush.Get() : m_faceBrush.Get());
    target->DrawRoundedRectangle(face, m_outerOutlineBrush.Get(), w / 8);
    target->DrawRoundedRectangle(face, m_innerOutlineBrush.Get(), w / 8 * 0.4f);
    if (m_glyphs[i]) {
      D2D1_MATRIX_3X2_F saved;
      target->GetTransform(&saved);
      target->SetTransform(D2D1::Matrix3x2F::Translation(arrow.left, arrow.top) * saved);
      target->FillGeometry(m_glyphs[i].Get(), m_glyphBrush.Get());
      target->SetTransform(saved);
    }
  }
}
