#include "student/app/dlgSocialReading.h"

#include <map>
#include <stdexcept>

#include "student/app/ServerReplies.h"
#include "student/app/appTablet.h"
#include "student/app/d2dControllerSocialReading.h"
#include "student/app/dlgMainBrowser.h"
#include "student/app/resource.h"
#include "student/ui/d2dSingleSceneController.h"

dlgSocialReading::dlgSocialReading(CWnd* parent)
    : dlgSceneHost(IDD_SOCIAL_READING, parent), m_vertical(false), m_marksIncluded(0), m_editMode(0), m_sent(false) {}

bool dlgSocialReading::ParseQuery(const CString& query) {
  m_vertical = false;
  m_encId.Empty();
  std::map<std::wstring, std::wstring> values;
  replies::ParseQueryString(std::wstring(query.GetString()), &values);
  auto value = [&](const wchar_t* key) {
    auto it = values.find(key);
    return it == values.end() ? std::wstring() : it->second;
  };
  m_vertical = value(L"mode") == L"V";
  m_encId = value(L"encid").c_str();
  m_editMode = _wtoi(value(L"dmode").c_str());
  m_marksIncluded = _wtoi(value(L"ex").c_str());
  return !m_encId.IsEmpty();
}

void dlgSocialReading::SetConfirmUrl(const CString& url) {
  m_confirmUrl = url;
  if (m_hWnd && ::IsWindow(m_hWnd)) PostMessage(WM_APP_CONFIRM_URL, 0, 0);
}

d2dControllerSocialReading* dlgSocialReading::GetSocialReadingController() const {
  return static_cast<d2dControllerSocialReading*>(m_controller.Get());
}

void dlgSocialReading::CreateController(ComPtr<d2dControllerSuper>* out) {
  ComPtr<d2dControllerSocialReading> controller;
  d2dControllerSocialReading::CreateInstance(&controller, nullptr, -1);
  *out = controller;
}

BOOL dlgSocialReading::OnInitDialog() {
  CDialog::OnInitDialog();
  m_sent = false;
  try {
    m_controller.Reset();
    CreateController(&m_controller);
    if (!m_controller) throw std::runtime_error("");
    m_controller->AttachWindow(m_hWnd, WM_APP_SCENE_RESULT);
    d2dControllerSocialReading* controller = GetSocialReadingController();
    controller->SetParameters(m_vertical, std::wstring(m_encId.GetString()), m_marksIncluded, m_editMode);
    SetUpController(controller);
    controller->Initialize();
    controller->LoadRecoveryFile(std::wstring(m_encId.GetString()));
    controller->SetActiveScene(0, false);
    SetTabletPenServiceProperty(m_hWnd, kTabletFlagsPressAndHold, true);
    if (theTabletApp.m_maximize) {
      ShowWindow(SW_MAXIMIZE);
    } else {
      RECT work;
      ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
      SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!m_confirmUrl.IsEmpty()) {
      m_sent = true;
      controller->ShowConfirmUrl(std::wstring(m_confirmUrl.GetString()));
    }
    AfterBuild();
  } catch (const std::exception& error) {
    m_controller.Reset();
    ShowFailure(SceneFailureText(error));
    EndDialog(3);
  }
  return TRUE;
}

BOOL dlgSocialReading::ContinueModal() {
  return (theTabletApp.IsScreenMode(2) || theTabletApp.IsScreenMode(3)) && dlgSceneHost::ContinueModal();
}

void dlgSocialReading::OnOK() { EndDialog(IDOK); }

void dlgSocialReading::SaveRecoveryFile() {
  if (m_controller && !m_sent) GetSocialReadingController()->SaveRecoveryFile(std::wstring(m_encId.GetString()));
}

LRESULT dlgSocialReading::OnSceneResult(WPARAM status, LPARAM payload) {
  if (status == 0) {
    SaveRecoveryFile();
    m_sent = true;
    return 0;
  }
  if (status == 1) {
    const CString address = payload ? reinterpret_cast<LPCTSTR>(payload) : _T("");
    if (theTabletApp.m_mainBrowser && theTabletApp.m_mainBrowser->GetSafeHwnd())
      theTabletApp.m_mainBrowser->Navigate(address);
    OnOK();
  }
  return 0;
}

void dlgSocialReading::OnForceSend() {
  // The server asked: the marks go at once, nobody is asked.
  if (m_controller) m_controller->Notify(0, 0, 0, nullptr);
}

void dlgSocialReading::OnConfirmUrl() {
  if (m_controller) GetSocialReadingController()->ShowConfirmUrl(std::wstring(m_confirmUrl.GetString()));
}

void dlgSocialReading::OnDestroy() { SaveRecoveryFile(); }

void dlgSocialReading::OnDisplayChange() {
  // The screen is built again for the new display; the marks travel through the recovery
  // file, a sent screen keeps its page.
  if (!m_sent) {
    SaveRecoveryFile();
    m_controller.Reset();
    OnInitDialog();
    if (m_controller) m_controller->SetActiveScene(0, true);
    return;
  }
  std::wstring address = m_confirmUrl.GetString();
  if (address.empty() && m_controller && GetSocialReadingController()->GetConfirmScene())
    address = GetSocialReadingController()->GetConfirmScene()->GetUrl();
  m_controller.Reset();
  OnInitDialog();
  m_sent = true;
  d2dControllerSocialReading* controller = GetSocialReadingController();
  if (!controller) return;
  if (!m_confirmUrl.IsEmpty()) {
    controller->ShowConfirmUrl(std::wstring(m_confirmUrl.GetString()));
  } else if (d2dSceneSocialReadingConfirm* confirm = controller->GetConfirmScene()) {
    confirm->SetUrl(address);
    theTabletApp.ScreenMode = 3;
    controller->SetActiveScene(1, false);
  }
}

void dlgSocialReading::GetGestureConfigs(std::vector<GESTURECONFIG>* out) {
  out->clear();
  out->push_back({GID_ZOOM, GC_ZOOM, 0});
  out->push_back({GID_TWOFINGERTAP, GC_TWOFINGERTAP, 0});
}

bool dlgSocialReading::OnGesture(const GESTUREINFO& info) {
  return m_controller && m_controller->OnGesture(m_hWnd, 1, const_cast<GESTUREINFO*>(&info), false);
}

LRESULT dlgSocialReading::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DISPLAYCHANGE) {
    // A handler below may be waiting on a box over the scene it runs in: the rebuild
    // would free that scene under it, so it waits until the outermost handler returns.
    m_displayChanged = true;
    if (m_handlerDepth == 0) RebuildForDisplay();
    return 0;
  }
  ++m_handlerDepth;
  const LRESULT result = HandleMessage(message, wParam, lParam);
  if (--m_handlerDepth == 0) RebuildForDisplay();
  return result;
}

void dlgSocialReading::RebuildForDisplay() {
  while (m_displayChanged && m_hWnd && ::IsWindow(m_hWnd)) {
    m_displayChanged = false;
    ++m_handlerDepth;  // a box of the rebuild (a broken recovery file) holds off the next one
    OnDisplayChange();
    --m_handlerDepth;
  }
  m_displayChanged = false;
}

LRESULT dlgSocialReading::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_APP_CONFIRM_URL:
      OnConfirmUrl();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_FORCE_SEND) {
        OnForceSend();
        return 0;
      }
      break;
    case WM_CONTEXTMENU: {
      POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      theTabletApp.ShowMainContextMenu(point);
      return 0;
    }
    case WM_ENDSESSION:
      // A shutdown does not destroy the window: the marks are kept now.
      if (wParam) SaveRecoveryFile();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      break;
    default:
      break;
  }
  return dlgSceneHost::WindowProc(message, wParam, lParam);
}
