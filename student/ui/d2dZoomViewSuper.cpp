#include "student/ui/d2dZoomViewSuper.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMinZoom = 1.0f;
constexpr float kMaxZoom = 32.0f;
constexpr float kBarThickness = 36.0f;

float Width(const D2D1_RECT_F& r) { return r.right - r.left; }
float Height(const D2D1_RECT_F& r) { return r.bottom - r.top; }

}  // namespace

d2dZoomViewSuper::d2dZoomViewSuper(BarRounding rounding) : m_rounding(rounding) {
  d2dControlScrollBar::CreateInstance(&m_hbar, this, 0);
  m_hbar->SetOrientation(0, false, false);
  m_hbar->SetVisible(false);
  d2dControlScrollBar::CreateInstance(&m_vbar, this, 1);
  m_vbar->SetOrientation(1, false, false);
  m_vbar->SetVisible(false);
}

void d2dZoomViewSuper::DiscardDeviceResources() {
  m_hbar->DiscardDeviceResources();
  m_vbar->DiscardDeviceResources();
}

void d2dZoomViewSuper::PlaceScrollBars(const D2D1_RECT_F& rect) {
  const float W = Width(rect), H = Height(rect);
  const float th = std::min(H / 2, kBarThickness), tv = std::min(W / 2, kBarThickness);
  const float sysV = static_cast<float>(GetSystemMetrics(SM_CXVSCROLL));
  const float sysH = static_cast<float>(GetSystemMetrics(SM_CYHSCROLL));
  m_hbar->SetRect(D2D1::RectF(rect.left, rect.bottom - th, rect.right - std::max(tv, sysV), rect.bottom));
  m_vbar->SetRect(D2D1::RectF(rect.right - tv, rect.top, rect.right, rect.bottom - std::max(th, sysH)));
}

bool d2dZoomViewSuper::PassToScrollBars(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return m_hbar->OnMessage(window, message, wParam, lParam) || m_vbar->OnMessage(window, message, wParam, lParam);
}

void d2dZoomViewSuper::DrawScrollBars(ID2D1RenderTarget* target) {
  m_hbar->Draw(target, false);
  m_vbar->Draw(target, false);
}

void d2dZoomViewSuper::GetContentRect(D2D1_RECT_F* out) const {
  *out = m_rect;
  if (m_hbar->IsVisible()) out->bottom = m_hbar->GetRect().top;
  if (m_vbar->IsVisible()) out->right = m_vbar->GetRect().left;
}

int d2dZoomViewSuper::BarUnits(float length, float zoom) const {
  if (m_rounding == BarRoundAddHalf) return static_cast<int>(length / zoom + 0.5f);
  return static_cast<int>(std::lround(length / zoom));
}

void d2dZoomViewSuper::UpdateScrollBars(const D2D1_POINT_2F* centre) {
  const float W = Width(m_rect), H = Height(m_rect);
  const float hbarHeight = Height(m_hbar->GetRect()), vbarWidth = Width(m_vbar->GetRect());
  bool needH = false, needV = false;
  if (m_zoom > 1) {
    const D2D1_SIZE_F content = GetZoomedContentSize();
    needH = W < content.width;
    needV = H < content.height;
    // One bar takes room from the other axis, which may then overflow too.
    if (needH && !needV) needV = content.height > H - hbarHeight;
    else if (needV && !needH) needH = content.width > W - vbarWidth;
  }
  const float usableW = W - (needV ? vbarWidth : 0), usableH = H - (needH ? hbarHeight : 0);
  const D2D1_SIZE_F extent = GetScrollExtent();
  if (needH) {
    int page = BarUnits(usableW, m_zoom);
    m_hbar->SetRange(0, BarUnits(extent.width, 1.0f) - 1, page, false);
    if (centre) m_hbar->SetPos(static_cast<int>(centre->x - page / 2.0f), true);
  }
  if (needV) {
    int page = BarUnits(usableH, m_zoom);
    m_vbar->SetRange(0, BarUnits(extent.height, 1.0f) - 1, page, false);
    if (centre) m_vbar->SetPos(static_cast<int>(centre->y - page / 2.0f), true);
  }
  m_hbar->SetVisible(needH);
  m_vbar->SetVisible(needV);
  OnScrollBarsUpdated();
  Invalidate();
}

void d2dZoomViewSuper::SetZoomAnchor(const POINT* clientPoint) {
  const D2D1_SIZE_F extent = GetScrollExtent();
  m_viewCentre.x = m_hbar->IsVisible() ? m_hbar->GetPos() + m_hbar->GetPage() * 0.5f : extent.width / 2;
  m_viewCentre.y = m_vbar->IsVisible() ? m_vbar->GetPos() + m_vbar->GetPage() * 0.5f : extent.height / 2;
  if (clientPoint) {
    const D2D1_POINT_2F origin = GetViewOrigin();
    m_anchor.x = HPos() + (clientPoint->x - origin.x) / m_zoom;
    m_anchor.y = VPos() + (clientPoint->y - origin.y) / m_zoom;
  } else {
    m_anchor = m_viewCentre;
  }
}

void d2dZoomViewSuper::SetZoom(float value, bool relative, bool smooth) {
  float zoom = relative ? value * m_zoom : value;
  if (!(zoom >= kMinZoom)) zoom = kMinZoom;  // also catches a NaN
  if (zoom > kMaxZoom) zoom = kMaxZoom;
  m_zoom = zoom;
  if (!m_visible) return;
  if (smooth) {
    m_viewCentre.x = m_anchor.x + (m_viewCentre.x - m_anchor.x) * 0.9f;
    m_viewCentre.y = m_anchor.y + (m_viewCentre.y - m_anchor.y) * 0.9f;
  } else {
    m_viewCentre = m_anchor;
  }
  UpdateScrollBars(&m_viewCentre);
  Invalidate();
}

void d2dZoomViewSuper::ZoomByWheel(WPARAM wParam, const POINT* clientPoint) {
  RequestFocus();
  SetZoomAnchor(clientPoint);
  SetZoom(m_zoom - GET_WHEEL_DELTA_WPARAM(wParam) * 0.2f / 120.0f, false, false);
}

bool d2dZoomViewSuper::OnGesture(HWND window, int kind, void* data) {
  if (kind != 1 || !data) return d2dControlSuper::OnGesture(window, kind, data);
  const GESTUREINFO* info = static_cast<const GESTUREINFO*>(data);
  POINT location = {info->ptsLocation.x, info->ptsLocation.y};
  if (window) ScreenToClient(window, &location);
  switch (info->dwID) {
    case GID_ZOOM:
      if (info->dwFlags & GF_BEGIN) {
        m_zoomAtGestureStart = m_zoom;
        m_distanceAtGestureStart = static_cast<float>(static_cast<DWORD>(info->ullArguments));
        SetZoomAnchor(&location);
      } else if (m_distanceAtGestureStart > 0) {
        const float distance = static_cast<float>(static_cast<DWORD>(info->ullArguments));
        SetZoom(m_zoomAtGestureStart * distance / m_distanceAtGestureStart, false, true);
      }
      return true;
    case GID_TWOFINGERTAP:
      if (info->dwFlags & GF_END) {
        SetZoomAnchor(&location);
        SetZoom(1, true, false);
      }
      return true;
    default:
      return d2dControlSuper::OnGesture(window, kind, data);
  }
}
