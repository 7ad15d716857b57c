/*
 * Shows how many logged-in users have finished a worksheet distribution, and ends it. Opening the
 * dialog sets the title and starts a five-second timer; while a homework id is set, each tick
 * fetches fresh counts from the server. Once the done count reaches the logged-in count, the tick
 * takes the same path as OK: timer stopped, end request sent, dialog closed.
 */
#include "teacher/tools/CSendWorkSheet.h"

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/tools/LocalClock.h"

namespace {

bool HomeworkRuns() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return !theApp.m_homeworkId.IsEmpty();
}

}  // namespace

BEGIN_MESSAGE_MAP(CSendWorkSheet, CVariableDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSendWorkSheet::CSendWorkSheet() : CVariableDialog(IDD) {}

void CSendWorkSheet::DoDataExchange(CDataExchange* pDX) {
  CVariableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WORKSHEET_NAME, m_nameLabel);
  DDX_Control(pDX, IDC_WORKSHEET_LOGGED_IN, m_loggedInLabel);
  DDX_Control(pDX, IDC_WORKSHEET_DONE, m_doneLabel);
}

BOOL CSendWorkSheet::OnInitDialog() {
  theApp.PushWindow(this, WindowKindSendWorkSheet);
  CVariableDialog::OnInitDialog();

  SYSTEMTIME now = LocalNow();
  CString name = theApp.m_comment;
  if (name.IsEmpty()) {
    int userId;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      userId = theApp.m_userId;
    }
    // User id 255 on 5 March 2024 at 09:07:03 gives "ff_20240305_090703", and the title then
    // starts with "[ワ0305]".
    name.Format("%x_%4d%02d%02d_%02d%02d%02d", userId, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
  }
  CString title;
  title.Format("[ワ%02d%02d]%s", now.wMonth, now.wDay, name.GetString());
  m_nameLabel.SetWindowText(title);

  // Fills the counts at once, as the first tick comes only after five seconds.
  if (HomeworkRuns()) ShowProgress();

  CRect window;
  GetWindowRect(window);
  CPoint at = PlaceAtCursor(window.Width(), window.Height());
  SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  SetTimer(kProgressTimer, 5000);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  // Cleared only while it still names this dialog, so a pending request for another window kind
  // survives.
  if (theApp.m_pendingWindowKind == WindowKindSendWorkSheet) theApp.m_pendingWindowKind = 0;
  return TRUE;
}

void CSendWorkSheet::ShowProgress() {
  // Both counts arrive in one number: 12030 means 12 done and 30 logged in. The logged-in part can
  // therefore not exceed 999.
  int packed = theApp.ServerRequest(22);
  m_doneCount = packed / 1000;
  m_loggedInCount = packed % 1000;
  CString text;
  text.Format("%d", m_loggedInCount);
  m_loggedInLabel.SetWindowText(text);
  text.Format("%d", m_doneCount);
  m_doneLabel.SetWindowText(text);
}

void CSendWorkSheet::OnTimer(UINT_PTR id) {
  if (id != kProgressTimer) {
    CVariableDialog::OnTimer(id);
    return;
  }
  if (!HomeworkRuns()) return;
  ShowProgress();
  // With nobody logged in (or a failed request) the distribution is never complete.
  if (m_loggedInCount > 0 && m_doneCount >= m_loggedInCount) {
    BoardSleep(1000);
    OnBnClickedEnd();
    return;
  }
  UpdateData(TRUE);
}

void CSendWorkSheet::OnOK() { OnBnClickedEnd(); }

void CSendWorkSheet::OnBnClickedEnd() {
  // A failed request shows a box; no tick may end the distribution again under it.
  KillTimer(kProgressTimer);
  // The reply is not examined, so the dialog closes whether or not the request succeeded.
  theApp.ServerRequest(29);
  EndDialog(IDOK);
}

void CSendWorkSheet::OnDestroy() {
  StopPollingOnDestroy(this);
  CVariableDialog::OnDestroy();
}
