#include "student/ui/d2dControlButton.h"

#include "student/ui/d2dResourceFactory.h"

void d2dControlButton::SetImages(int normalId, int pressedId) {
  m_style = StylePicture;
  SetImage(normalId, false);
  m_pressedPicture.Reset();
  m_pressedId = pressedId;
}

void d2dControlButton::SetMode(int mode) {
  if (mode == m_mode) return;
  m_mode = mode;
  SetSelected(false, true);
}

void d2dControlButton::SetSelected(bool selected, bool redraw) {
  if (m_mode != ModeToggle && m_mode != ModeSelect) return;
  m_selected = selected;
  if (redraw) Invalidate();
}

void d2dControlButton::ApplyClick() {
  if (m_mode == ModeToggle) m_selected = !m_selected;
  if (m_mode == ModeSelect) m_selected = true;
}

void d2dControlButton::SetPressedLook(bool on) {
  if (on == m_pressedLook) return;
  m_pressedLook = on;
  Invalidate();
}

bool d2dControlButton::CreateDeviceResources(ID2D1RenderTarget* given) {
  if (!d2dControlLabel::CreateDeviceResources(given)) return false;
  if (m_pressedId == 0 || m_pressedPicture) return true;
  ComPtr<ID2D1RenderTarget> target;
  if (!ResolveTarget(given, &target)) return false;
  return theResourceFactory.LoadBitmapFromResource(target.Get(), m_pressedId, &m_pressedPicture, L"PNG");
}

void d2dControlButton::DiscardDeviceResources() {
  d2dControlLabel::DiscardDeviceResources();
  m_pressedPicture.Reset();
}

bool d2dControlButton::CustomDraw(ID2D1RenderTarget* target, bool) {
  if (!(m_style & StylePicture) || !CreateDeviceResources(target)) return false;
  bool pressed = m_pressedId != 0 && (m_mode == ModePush ? m_pressedLook : m_selected);
  ID2D1Bitmap* picture = pressed ? m_pressedPicture.Get() : m_picture.Get();
  if (picture)
    target->DrawBitmap(picture, m_rect, PictureOpacity(), D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  return true;
}

bool d2dControlButton::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const float x = static_cast<float>(PointX(lParam)), y = static_cast<float>(PointY(lParam));
  switch (message) {
    case WM_KEYDOWN:
      // Only a press transition (bit 31 clear) counts.
      if (!IsVisibleAndEnabled() || (lParam & 0x80000000)) return false;
      if (wParam == VK_RETURN) {
        ApplyClick();
        ReportToParent(EventClicked, 0, nullptr);
        return true;
      }
      if (wParam == VK_SPACE) {
        m_pressedLook = true;
        Invalidate();
        return true;
      }
      return false;
    case WM_KEYUP:
      if (!IsVisibleAndEnabled() || wParam != VK_SPACE) return false;
      ApplyClick();
      m_pressedLook = false;
      Invalidate();
      ReportToParent(EventClicked, 0, nullptr);
      return true;
    case WM_LBUTTONDOWN: {
      if (!m_visible) return false;
      bool hit = HitTest(x, y);
      if (!m_enabled) return hit;
      m_tracking = hit;
      SetPressedLook(hit);
      if (hit) {
        SetCapture(window);
        RequestFocus();
      }
      return hit;
    }
    case WM_MOUSEMOVE: {
      if (!m_visible) return false;
      bool hit = HitTest(x, y);
      if (m_enabled && m_tracking) SetPressedLook(hit);
      return hit;
    }
    case WM_LBUTTONUP: {
      if (!m_visible) return false;
      bool hit = HitTest(x, y);
      if (m_tracking) {
        if (GetCapture() == window) ReleaseCapture();
        m_pressedLook = false;
        m_tracking = false;
        if (hit) ApplyClick();
        Invalidate();
        if (hit && m_enabled) ReportToParent(EventClicked, 0, nullptr);
      }
      return hit;
    }
    default:
      return d2dControlStatic::OnMessage(window, message, wParam, lParam);
  }
}
