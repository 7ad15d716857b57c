#include "student/app/d2dScenePaintboardConfirm.h"

#include <algorithm>

bool d2dScenePaintboardConfirm::Initialize() {
  ReleaseControls();
  try {
    d2dControlStatic::CreateInstance(&m_picture, this, 0);
    m_picture->SetStyle(d2dControlStatic::StylePicture, false);
    d2dControlButton::CreateInstance(&m_close, this, 1);
    m_close->SetStyle(d2dControlStatic::StyleFill, false);
    const D2D1_GRADIENT_STOP stops[] = {{0.0f, D2D1::ColorF(0xF5F5F5, 0.9f)}, {1.0f, D2D1::ColorF(0xB0C4DE, 0.9f)}};
    m_close->SetGradient(0, stops, 2, false);
    const D2D1_COLOR_F border = D2D1::ColorF(0, 0.8f);
    m_close->SetBorder(true, 2.0f, &border);
    m_close->SetFontScale(0.45f, false);
    m_close->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER, DWRITE_PARAGRAPH_ALIGNMENT_CENTER,
                              DWRITE_WORD_WRAPPING_NO_WRAP, DWRITE_TRIMMING_GRANULARITY_NONE, false);
    m_close->SetMargins(0, 0.05f, 0, 0, false);
    m_close->SetText(L"閉じる");
    m_close->SetTabStop(true);  // the only control keys can reach
    m_controls.push_back(m_picture);
    m_controls.push_back(m_close);
  } catch (...) {
    ReleaseControls();
    return false;
  }
  return true;
}

void d2dScenePaintboardConfirm::ReleaseControls() {
  m_picture.Reset();
  m_close.Reset();
  d2dBackgroundScene::ReleaseControls();
  m_layoutSize = D2D1::SizeF(0, 0);
}

void d2dScenePaintboardConfirm::SetPicture(const std::wstring& path) {
  if (m_picture) m_picture->SetImageFile(path, true);
}

LONG_PTR d2dScenePaintboardConfirm::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source == 1 && code == 0) {
    ForwardClick();
    return 0;
  }
  return d2dBackgroundScene::Notify(source, code, param, data);
}

bool d2dScenePaintboardConfirm::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The picture covers the whole scene and would take every press and release over it:
  // the mouse goes to the close button on top of it first.
  if (message == WM_SETCURSOR || (message >= WM_MOUSEFIRST && message <= 0x020E)) {
    for (size_t i = m_controls.size(); i-- > 0;) {
      ComPtr<d2dControlSuper> control = m_controls[i];  // a handler may change the list
      if (control->OnMessage(window, message, wParam, lParam)) break;
    }
    return false;
  }
  return d2dBackgroundScene::OnMessage(window, message, wParam, lParam);
}

bool d2dScenePaintboardConfirm::OnGesture(HWND window, int kind, void* data, bool toAllControls) {
  if (kind == 1 && m_picture) return m_picture->OnGesture(window, kind, data);
  return d2dBackgroundScene::OnGesture(window, kind, data, toAllControls);
}

void d2dScenePaintboardConfirm::Activate(bool active) {
  if (!active) {
    DiscardDeviceResources();
    return;
  }
  m_focusId = 1;
  MoveFocus(true);
}

void d2dScenePaintboardConfirm::Layout(const D2D1_RECT_F& rect) {
  const D2D1_SIZE_F size = D2D1::SizeF(rect.right - rect.left, rect.bottom - rect.top);
  if (!m_picture || (size.width == m_layoutSize.width && size.height == m_layoutSize.height)) return;
  m_layoutSize = size;
  const float s = std::min(size.height / 600.0f, size.width / 1024.0f);
  m_picture->SetRect(rect);
  m_close->SetRect(D2D1::RectF(rect.right - 6 * s - 80 * s, rect.top + 6 * s, rect.right - 6 * s, rect.top + 6 * s + 36 * s));
}
