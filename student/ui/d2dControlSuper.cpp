#include "student/ui/d2dControlSuper.h"

bool d2dControlSuper::OnMessage(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (!m_visible || !IsMouseMessage(message)) return false;
  return HitTest(static_cast<float>(PointX(lParam)), static_cast<float>(PointY(lParam)));
}

bool d2dControlSuper::OnGesture(HWND, int, void*) { return false; }
void d2dControlSuper::Draw(ID2D1RenderTarget*, bool) {}
bool d2dControlSuper::CreateDeviceResources(ID2D1RenderTarget*) { return true; }
void d2dControlSuper::DiscardDeviceResources() {}
void d2dControlSuper::SetRect(const D2D1_RECT_F& rect) { m_rect = rect; }
D2D1_RECT_F d2dControlSuper::GetRect() const { return m_rect; }
void d2dControlSuper::SetVisible(bool visible) { m_visible = visible; }
bool d2dControlSuper::IsVisible() const { return m_visible; }
void d2dControlSuper::SetEnabled(bool enabled) { m_enabled = enabled; }
bool d2dControlSuper::IsEnabled() const { return m_enabled; }
void d2dControlSuper::SetTabStop(bool tabStop) { m_tabStop = tabStop; }
bool d2dControlSuper::CanFocus() const { return m_visible && m_enabled && m_tabStop; }

bool d2dControlSuper::HitTest(float x, float y) const {
  if (x < 0 || y < 0) return false;
  return m_rect.left <= x && x < m_rect.right && m_rect.top <= y && y < m_rect.bottom;
}

bool d2dControlSuper::ResolveTarget(ID2D1RenderTarget* given, ComPtr<ID2D1RenderTarget>* out) {
  if (given) {
    *out = given;
    return true;
  }
  ID2D1HwndRenderTarget* hwndTarget = nullptr;
  if (!RequestParent(BridgeRequestRenderTarget, reinterpret_cast<LONG_PTR>(&hwndTarget), nullptr) ||
      !hwndTarget)
    return false;
  AdoptReference(out, hwndTarget);  // the request added the reference we now own
  return true;
}
