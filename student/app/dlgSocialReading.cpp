#include "student/app/dlgSocialReading.h"

#include <map>

#include "student/app/ServerReplies.h"
#include "student/app/appTablet.h"
#include "student/app/d2dControllerSocialReading.h"
#include "student/app/resource.h"
#include "student/ui/d2dSingleSceneController.h"

dlgSocialReading::dlgSocialReading(CWnd* parent)
    : dlgTaskScreen(IDD_SOCIAL_READING, parent), m_vertical(false), m_marksIncluded(0), m_editMode(0) {}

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

void dlgSocialReading::SetParameters() {
  GetSocialReadingController()->SetParameters(m_vertical, std::wstring(m_encId.GetString()), m_marksIncluded,
                                              m_editMode);
}

void dlgSocialReading::ReadRecoveryFile() {
  GetSocialReadingController()->LoadRecoveryFile(std::wstring(m_encId.GetString()));
}

void dlgSocialReading::WriteRecoveryFile() {
  GetSocialReadingController()->SaveRecoveryFile(std::wstring(m_encId.GetString()));
}

void dlgSocialReading::AfterPlacement() {
  if (m_confirmUrl.IsEmpty()) return;
  m_sent = true;
  GetSocialReadingController()->ShowConfirmUrl(std::wstring(m_confirmUrl.GetString()));
}

BOOL dlgSocialReading::ContinueModal() {
  return (theTabletApp.IsScreenMode(2) || theTabletApp.IsScreenMode(3)) && dlgTaskScreen::ContinueModal();
}

LRESULT dlgSocialReading::OnSceneResult(WPARAM status, LPARAM payload) {
  if (status == 0) {
    SaveRecoveryFile();
    m_sent = true;
    return 0;
  }
  if (status == 1) {
    NavigateMainBrowser(payload ? reinterpret_cast<LPCTSTR>(payload) : _T(""));
    OnOK();
  }
  return 0;
}

void dlgSocialReading::OnForceSend() {
  if (m_controller) m_controller->Notify(0, 0, 0, nullptr);
}

void dlgSocialReading::OnDisplayChange(WPARAM, LPARAM) {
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

bool dlgSocialReading::HandleOwnMessage(UINT message, WPARAM, LPARAM, LRESULT* result) {
  if (message != WM_APP_CONFIRM_URL) return false;
  if (m_controller) GetSocialReadingController()->ShowConfirmUrl(std::wstring(m_confirmUrl.GetString()));
  *result = 0;
  return true;
}
