#include "student/app/d2dControllerWLanAp.h"

#include <stdexcept>

void d2dControllerWLanAp::Initialize() {
  if (!m_scene) {
    CreateScene(&m_scene);
    if (!m_scene || !m_scene->Initialize()) {
      m_scene.Reset();
      throw std::runtime_error("");
    }
  }
  DiscardDeviceResources();
}

LONG_PTR d2dControllerWLanAp::PostCancel() {
  if (m_hwnd) ::PostMessageW(m_hwnd, m_notifyMessage, 1, 0);
  return 1;
}

LONG_PTR d2dControllerWLanAp::Notify(int source, int code, LONG_PTR param, void* data) {
  if (m_scene && source == m_scene->GetId()) {
    if (code == 0) {
      if (m_hwnd) ::SendMessageW(m_hwnd, m_notifyMessage, 0, reinterpret_cast<LPARAM>(data));
      return 1;
    }
    if (code == 1) return PostCancel();
    return 0;
  }
  return d2dSingleSceneControllerT<d2dSceneWLanAp>::Notify(source, code, param, data);
}
