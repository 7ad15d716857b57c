#include "teacher/connect/CLogin.h"

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/app/resource.h"

CString ListModePassword() { return theApp.GetProfileString("Config", "ListModePassword", "1"); }
CString TrialLoginName() { return theApp.GetProfileString("Config", "TrialLoginName", "tryq"); }
CString TrialLoginId() { return theApp.GetProfileString("Config", "TrialLoginId", "trialuserMentors7342"); }

BEGIN_MESSAGE_MAP(CLogin, CVariableDialog)
  ON_WM_SHOWWINDOW()
  CLASSLIB_ON_VOID(WM_DESTROY, PopWindowStackOnDestroy)
END_MESSAGE_MAP()

CLogin::CLogin(CWnd* parent) : CVariableDialog(IDD_LOGIN, parent) {}

void CLogin::DoDataExchange(CDataExchange* pDX) {
  CVariableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LOGIN_NAME, m_nameEdit);
  DDX_Control(pDX, IDC_LOGIN_TEACHER, m_teacherCombo);
  DDX_Control(pDX, IDC_LOGIN_PASSWORD, m_passwordEdit);
}

bool CLogin::AutoLogin() {
  CString name = theApp.GetProfileString("Config", "AutoLoginID", "");
  if (name.IsEmpty()) return false;
  SetDlgItemText(IDC_LOGIN_NAME, name);
  CString password = theApp.GetProfileString("Config", "AutoLoginPWD", "");
  if (password.IsEmpty()) return false;
  SetDlgItemText(IDC_LOGIN_PASSWORD, password);
  PostMessage(WM_COMMAND, IDOK, 0);
  return true;
}

BOOL CLogin::OnInitDialog() {
  CVariableDialog::OnInitDialog();
  theApp.PushWindow(this, WindowKindLogin);
  m_teacherCodes.clear();
  if (AutoLogin()) return TRUE;

  TeacherList teachers;
  if (theApp.PostServerRequest(100, nullptr, &teachers) <= 0) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  int count = 0;
  for (const CString& entry : teachers) {
    int tab = entry.Find('\t');
    if (tab < 1) continue;
    int index = m_teacherCombo.AddString(entry.Mid(tab + 1));
    if (index < 0) continue;
    ++count;
    m_teacherCombo.SetItemData(index, static_cast<DWORD_PTR>(count));
    m_teacherCodes[count] = entry.Left(tab);
  }

  const bool inputMode = theApp.GetProfileString("Config", "LoginMode", "").CompareNoCase("input") == 0;
  if (inputMode) m_teacherCodes.clear();
  for (int id : {IDC_LOGIN_NAME, IDC_LOGIN_PASSWORD, IDC_LOGIN_PASSWORD_LABEL})
    GetDlgItem(id)->ShowWindow(inputMode ? SW_SHOW : SW_HIDE);
  GetDlgItem(IDC_LOGIN_TEACHER)->ShowWindow(inputMode ? SW_HIDE : SW_SHOW);

  // At the mouse cursor, moved back into the work area; size and z-order stay.
  CRect window;
  GetWindowRect(window);
  CPoint at = PlaceAtCursor(window.Width(), window.Height());
  SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  CSingleLock lock(&theApp.m_stateLock, TRUE);
  if (theApp.m_pendingWindowKind == WindowKindLogin) theApp.m_pendingWindowKind = 0;
  return TRUE;
}

void CLogin::OnShowWindow(BOOL show, UINT status) {
  CVariableDialog::OnShowWindow(show, status);
  if (!show) return;
  AutoLogin();
  // The name edit takes the keys; in list mode, where it is hidden, the list does.
  if (m_nameEdit.GetStyle() & WS_VISIBLE)
    m_nameEdit.SetFocus();
  else
    m_teacherCombo.SetFocus();
}

void CLogin::OnOK() {
  CString loginId, password;
  bool fromList = !m_teacherCodes.empty();
  if (fromList) {
    int selected = m_teacherCombo.GetCurSel();
    if (selected != CB_ERR) {
      auto code = m_teacherCodes.find(static_cast<int>(m_teacherCombo.GetItemData(selected)));
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_loginId = code == m_teacherCodes.end() ? CString() : code->second;
      theApp.m_password = ListModePassword();
    }
  } else {
    GetDlgItemText(IDC_LOGIN_NAME, loginId);
    GetDlgItemText(IDC_LOGIN_PASSWORD, password);
    if (loginId.CompareNoCase(TrialLoginName()) == 0) {
      loginId = TrialLoginId();
      password = ListModePassword();
    } else {
      AddLogSecret(password.GetString());  // a typed password never reaches the log
    }
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_loginId = loginId;
    theApp.m_password = password;
  }
  EndDialog(IDOK);
}
