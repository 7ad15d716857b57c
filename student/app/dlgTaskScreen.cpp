#include "student/app/dlgTaskScreen.h"

#include <stdexcept>

#include "student/app/appTablet.h"
#include "student/app/dlgMainBrowser.h"
#include "student/app/resource.h"
#include "student/ui/d2dSingleSceneController.h"

namespace {

// Height of the window's own caption, 0 without one: the screens' templates have none, so
// nothing of the drawing may be pushed above the screen in its place.
int OwnCaptionHeight(HWND window) {
  const LONG_PTR style = ::GetWindowLongPtr(window, GWL_STYLE);
  return (style & WS_CAPTION) == WS_CAPTION ? ::GetSystemMetrics(SM_CYCAPTION) : 0;
}

}  // namespace

BOOL dlgTaskScreen::OnInitDialog() {
  CDialog::OnInitDialog();
  m_sent = false;
  try {
    m_controller.Reset();
    CreateController(&m_controller);
    if (!m_controller) throw std::runtime_error("");
    m_controller->AttachWindow(m_hWnd, WM_APP_SCENE_RESULT);
    SetParameters();
    SetUpController(m_controller.Get());
    m_controller->Initialize();
    ReadRecoveryFile();
    m_controller->SetActiveScene(0, false);
    SetTabletPenServiceProperty(m_hWnd, kTabletFlagsPressAndHold, true);
    Place(true);
    AfterPlacement();
    AfterBuild();
  } catch (const std::exception& error) {
    m_controller.Reset();
    ShowFailure(FailureText(error));
    EndDialog(3);
  }
  return TRUE;
}

std::wstring dlgTaskScreen::FailureText(const std::exception& error) const { return SceneFailureText(error); }

void dlgTaskScreen::Place(bool firstPlacement) {
  if (firstPlacement && theTabletApp.m_maximize) {
    ShowWindow(SW_MAXIMIZE);
    return;
  }
  RECT work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  if (firstPlacement && CaptionAboveScreen() && !theTabletApp.m_titleBar) work.top -= OwnCaptionHeight(m_hWnd);
  SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void dlgTaskScreen::SaveRecoveryFile() {
  if (m_controller && !m_sent) WriteRecoveryFile();
}

void dlgTaskScreen::NavigateMainBrowser(const CString& address) {
  if (theTabletApp.m_mainBrowser && theTabletApp.m_mainBrowser->GetSafeHwnd())
    theTabletApp.m_mainBrowser->Navigate(address);
}

void dlgTaskScreen::GetGestureConfigs(std::vector<GESTURECONFIG>* out) {
  out->clear();
  out->push_back({GID_ZOOM, GC_ZOOM, 0});
  out->push_back({GID_TWOFINGERTAP, GC_TWOFINGERTAP, 0});
}

bool dlgTaskScreen::OnGesture(const GESTUREINFO& info) {
  return m_controller && m_controller->OnGesture(m_hWnd, 1, const_cast<GESTUREINFO*>(&info), false);
}

LRESULT dlgTaskScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DISPLAYCHANGE) {
    // A handler below may be waiting on a box over the scene it runs in: rebuilding or
    // laying out now would pull the scene from under it.
    m_displayChanged = true;
    m_displayW = wParam;
    m_displayL = lParam;
    if (m_handlerDepth == 0) RunDisplayChange();
    return 0;
  }
  ++m_handlerDepth;
  const LRESULT result = HandleMessage(message, wParam, lParam);
  if (--m_handlerDepth == 0) RunDisplayChange();
  return result;
}

void dlgTaskScreen::RunDisplayChange() {
  while (m_displayChanged && m_hWnd && ::IsWindow(m_hWnd)) {
    m_displayChanged = false;
    ++m_handlerDepth;  // a box of the change (a broken recovery file) holds off the next one
    OnDisplayChange(m_displayW, m_displayL);
    --m_handlerDepth;
  }
  m_displayChanged = false;
}

LRESULT dlgTaskScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT own = 0;
  if (HandleOwnMessage(message, wParam, lParam, &own)) return own;
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_FORCE_SEND) {
        OnForceSend();
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      if (m_controller && m_controller->OnMessage(message, wParam, lParam)) return m_controller->GetMessageResult();
      {
        POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        theTabletApp.ShowMainContextMenu(point);
      }
      return 0;
    case WM_ENDSESSION:
      // A shutdown does not destroy the window: the work is kept now.
      if (wParam) SaveRecoveryFile();
      return 0;
    case WM_DESTROY:
      SaveRecoveryFile();
      break;
    default:
      break;
  }
  return dlgSceneHost::WindowProc(message, wParam, lParam);
}
