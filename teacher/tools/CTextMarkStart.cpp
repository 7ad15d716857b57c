#include "teacher/tools/CTextMarkStart.h"

#include <cstdio>

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/tools/ServerPolling.h"

BEGIN_MESSAGE_MAP(CTextMarkStart, CDialog)
  ON_BN_CLICKED(IDC_LIST, OnBnClickedList)
  ON_BN_CLICKED(IDC_SETTINGS, OnBnClickedSettings)
  ON_BN_CLICKED(IDC_RECORD_INFO, OnBnClickedRecordInfo)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTextMarkStart::CTextMarkStart() : CDialog(IDD) {}

void CTextMarkStart::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SUBMITTED, m_submittedLabel);
  DDX_Check(pDX, IDC_AUTO_LIST, m_autoList);
  ExchangeShareOptions(pDX);
}

BOOL CTextMarkStart::OnInitDialog() {
  theApp.PushWindow(this, WindowKindTextMarkStart);
  CDialog::OnInitDialog();

  CRect window;
  GetWindowRect(window);
  CPoint at = PlaceAtCursorInPrimaryWorkArea(window.Width(), window.Height());
  SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  SetTimer(kPollTimer, 5000);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  // A mirror of the peer's screen is noted before its pending kind is cleared.
  m_mirror = theApp.m_pendingWindowKind > 0;
  if (theApp.m_pendingWindowKind == WindowKindTextMarkStart) theApp.m_pendingWindowKind = 0;
  return TRUE;
}

void CTextMarkStart::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    CDialog::OnTimer(id);
    return;
  }
  int session;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_socialReadingId.IsEmpty()) return;
    session = theApp.m_activityNumber;
  }
  if (m_requesting) return;
  char buffer[1024] = {};
  std::snprintf(buffer, sizeof buffer, "%d", session);
  m_requesting = true;
  const int packed = theApp.ServerRequest(32, buffer);
  m_requesting = false;
  if (packed < 0 || !m_hWnd) return;
  const int submitted = packed / 1000;
  const int loggedIn = packed % 1000;
  CString text;
  text.Format("%d/%d", submitted, loggedIn);
  m_submittedLabel.SetWindowText(text);
  if (loggedIn == 0) return;
  UpdateData(TRUE);
  if (m_autoList && submitted == loggedIn) {
    m_automatic = 1;
    OnBnClickedList();
  }
}

void CTextMarkStart::OnOK() { CollectTextMarking(); }

void CTextMarkStart::OnBnClickedList() {
  // No poll may run a second list while this one waits for the server or the teacher.
  KillTimer(kPollTimer);
  theApp.ServerRequest(0);
  if (theApp.Activity() == ActTextMarking) {
    bool share = m_automatic != 0;
    if (!share) {
      CMessageBox box(this);
      share = box.ShowMessage(0, "テキスト配信を締切り、共有モードにしますか?", "いいえ") == IDOK;
    }
    if (share) theApp.ServerRequest(35);
  }
  EndDialog(kResultList);
}

void CTextMarkStart::OnCancel() { OnBnClickedStop(); }

void CTextMarkStart::OnBnClickedStop() {
  int pending;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    pending = theApp.m_pendingWindowKind;
  }
  if (m_mirror || pending > 0) {
    EndDialog(kResultStop);
    return;
  }
  theApp.ServerRequest(0);
  const int activity = theApp.Activity();
  if (activity == ActTextMarking || activity == ActTextSharing) {
    CMessageBox box(this);
    if (box.ShowMessage(0, "テキスト配信を中止しますか?") != IDOK) return;
    theApp.ServerRequest(39);
  }
  EndDialog(kResultStop);
}

void CTextMarkStart::OnBnClickedSettings() {
  UpdateData(TRUE);
  if (SendShareOptions(Options())) SaveShareOptions();
}

void CTextMarkStart::SaveShareOptions() {
  UpdateData(TRUE);
  WriteShareOptions(Options());
}

void CTextMarkStart::OnBnClickedRecordInfo() { RunLessonComment(this); }

void CTextMarkStart::OnDestroy() {
  StopPollingOnDestroy(this);
  CDialog::OnDestroy();
}
