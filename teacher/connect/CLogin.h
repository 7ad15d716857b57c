#pragma once
// The teacher login dialog (208): the teachers the server lists (list mode) or a login
// name and password (input mode); settings can fill and confirm it at once. It only
// fills the application's login id and password; the caller opens the session.
#include <map>

#include "classlib/controls.h"
#include "teacher/app/CVariableDialog.h"

class CLogin : public CVariableDialog {
 public:
  explicit CLogin(CWnd* parent = nullptr);

  std::map<int, CString> m_teacherCodes;  // combo item data -> the teacher's login code
  CComboBox m_teacherCombo;
  CEdit m_nameEdit;
  CEdit m_passwordEdit;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnShowWindow(BOOL show, UINT status);

  DECLARE_MESSAGE_MAP()

 private:
  // Fills both edits from [Config] AutoLoginID / AutoLoginPWD and confirms the dialog
  // when both are set; true when it confirmed.
  bool AutoLogin();
};

// [Config] settings of the login, never written back: the password sent for a teacher
// chosen from the list and for the trial account, and the trial account's name and id.
CString ListModePassword();
CString TrialLoginName();
CString TrialLoginId();
