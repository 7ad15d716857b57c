#include "student/ui/d2dControllerApBookmark.h"

LONG_PTR d2dControllerApBookmark::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source != 0) return d2dSingleSceneController::Notify(source, code, param, data);
  switch (code) {
    case 0:
    case 1:
      if (m_hwnd) PostMessageW(m_hwnd, m_notifyMessage, static_cast<WPARAM>(code), 0);
      return 1;
    case 2:
      // The rectangle lives on the scene's stack: sent, not posted.
      if (m_hwnd) SendMessageW(m_hwnd, m_notifyMessage, 2, reinterpret_cast<LPARAM>(data));
      return 1;
    default:
      return 0;
  }
}

void d2dControllerApBookmark::Initialize() {
  if (!m_scene) d2dSingleSceneController::Initialize();
  DiscardDeviceResources();
}
