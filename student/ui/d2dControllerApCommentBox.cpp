#include "student/ui/d2dControllerApCommentBox.h"

#include <stdexcept>

#include "classlib/app.h"
#include "student/app/resource.h"

void d2dControllerApCommentBox::SetContent(int icon, const std::wstring& title, const std::wstring& caption,
                                           const std::wstring& text, int large) {
  m_icon = icon;
  m_title = title;
  m_caption = caption;
  m_text = text;
  m_large = large;
}

LONG_PTR d2dControllerApCommentBox::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source != 0) return d2dSingleSceneController::Notify(source, code, param, data);
  switch (code) {
    case 0:
    case 1:
      if (m_hwnd) PostMessageW(m_hwnd, m_notifyMessage, code == 0 ? 1 : 2, 0);
      return 1;
    case 2: {
      // The main browser window toggles the on-screen keyboard; without one nothing happens.
      CWnd* main = AfxGetMainWnd();
      if (main && main->GetSafeHwnd()) PostMessageW(main->GetSafeHwnd(), WM_COMMAND, ID_KEYBOARD, 0);
      return 0;
    }
    default:
      return 0;
  }
}

void d2dControllerApCommentBox::Initialize() {
  if (!m_scene) {
    // The scene builds its field by the form, so the flag comes before its Initialize.
    m_scene.Reset();
    CreateScene(&m_scene);
    if (m_scene) GetTypedScene()->m_large = m_large;
    if (!m_scene || !m_scene->Initialize()) {
      m_scene.Reset();
      m_activeScene = nullptr;
      throw std::runtime_error("");
    }
  }
  GetTypedScene()->SetContent(m_icon, m_title, m_caption, m_text, m_large);
  DiscardDeviceResources();
}
