#include "student/ui/dlgSceneHost.h"

#include <stdexcept>

#include "classlib/app.h"
#include "student/ui/d2dSingleSceneController.h"

#ifndef TABLET_DISABLE_PRESSANDHOLD
#define TABLET_DISABLE_PRESSANDHOLD 0x00000001
#endif

BOOL dlgSceneHost::OnInitDialog() {
  CDialog::OnInitDialog();
  try {
    CheckBeforeBuild();
    m_controller.Reset();
    CreateController(&m_controller);
    if (!m_controller) throw std::runtime_error("");
    m_controller->AttachWindow(m_hWnd, WM_APP_SCENE_RESULT);
    SetUpController(m_controller.Get());
    m_controller->Initialize();
    m_controller->SetActiveScene(0, false);
    SetTabletPenServiceProperty(m_hWnd, PenServiceFlags(), true);
    AfterBuild();
  } catch (const std::exception& error) {
    m_controller.Reset();
    ShowFailure(SceneFailureText(error));
    EndDialog(FailureResult());
  }
  return TRUE;
}

void dlgSceneHost::ShowFailure(const std::wstring& text) {
  AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
}

BOOL dlgSceneHost::PreTranslateMessage(MSG* pMsg) {
  // The host's own keys belong to its scene (see the header), not to the dialog manager.
  if (pMsg->hwnd == m_hWnd && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT dlgSceneHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (GestureSuper* gestures = GetGestureMixin()) {
    if (message == WM_TABLET_QUERYSYSTEMGESTURESTATUS) {
      // Press-and-hold stays on where the scene wants it (a right click by pen).
      DWORD flags = gestures->GetTabletFlags();
      POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ::ScreenToClient(m_hWnd, &point);
      if (m_controller && m_controller->AllowsPressAndHold(point)) flags &= ~TABLET_DISABLE_PRESSANDHOLD;
      return flags;
    }
    LRESULT result = 0;
    if (gestures->FilterMessage(m_hWnd, message, wParam, lParam, &result)) return result;
  }
  if (m_controller && m_controller->OnMessage(message, wParam, lParam)) return m_controller->GetMessageResult();
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(m_hWnd, &paint);
      if (m_controller) m_controller->Render();
      EndPaint(m_hWnd, &paint);
      return 0;
    }
    case WM_DESTROY: {
      LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      m_controller.Reset();  // frees the whole object tree
      return result;
    }
    case WM_APP_SCENE_RESULT:
      return OnSceneResult(wParam, lParam);
    default:
      return CDialog::WindowProc(message, wParam, lParam);
  }
}
