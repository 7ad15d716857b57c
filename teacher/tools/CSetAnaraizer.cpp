#include "teacher/tools/CSetAnaraizer.h"

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/tools/AnalyzerHistory.h"
#include "teacher/tools/QuizRules.h"

BEGIN_MESSAGE_MAP(CSetAnaraizer, CVariableDialog)
  ON_BN_CLICKED(IDC_KIND_MARKS, OnBnClickedMarks)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_KIND_FIRST, IDC_KIND_MARKS - 1, OnBnClickedKind)
  ON_BN_CLICKED(IDC_HISTORY, OnBnClickedHistory)
  ON_KEEP_FOREGROUND_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSetAnaraizer::CSetAnaraizer(CWnd* parent, int kindPosition, int count) : CVariableDialog(IDD, parent) {
  int position = kindPosition;
  if (position < 1 || position > kMarksPosition) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    position = ChoiceRadioPosition(theApp.m_choiceId);
  }
  m_kindIndex = position - 1;
  m_countIndex = ClampChoiceCount(position, count) - 2;
}

void CSetAnaraizer::DoDataExchange(CDataExchange* pDX) {
  CVariableDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_KIND_FIRST, m_kindIndex);
  DDX_Radio(pDX, IDC_COUNT_FIRST, m_countIndex);
  DDX_Control(pDX, IDC_HISTORY, m_historyButton);
}

BOOL CSetAnaraizer::OnInitDialog() {
  theApp.PushWindow(this, WindowKindSetAnalyzer);
  CVariableDialog::OnInitDialog();
  m_historyButton.ShowWindow(GetAnalyzerHistoryCount() > 0 ? SW_SHOW : SW_HIDE);

  CRect window;
  GetWindowRect(window);
  CPoint at = PlaceAtCursor(window.Width(), window.Height());
  SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  if (m_kindIndex + 1 == kMarksPosition) EnableLargeCounts(false);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_pendingWindowKind == WindowKindSetAnalyzer) theApp.m_pendingWindowKind = 0;
  }
  SetTimer(kForegroundTimer, 1000);
  return TRUE;
}

void CSetAnaraizer::EnableLargeCounts(bool enable) {
  for (int id = IDC_COUNT_SIX; id <= IDC_COUNT_LAST; ++id)
    if (CWnd* radio = GetDlgItem(id)) radio->EnableWindow(enable);
}

void CSetAnaraizer::OnBnClickedMarks() {
  UpdateData(TRUE);
  if (m_countIndex > kMarksMaxCount - 2) m_countIndex = kMarksMaxCount - 2;
  UpdateData(FALSE);
  EnableLargeCounts(false);
}

void CSetAnaraizer::OnBnClickedKind(UINT) { EnableLargeCounts(true); }

void CSetAnaraizer::OnOK() {
  UpdateData(TRUE);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_choiceId = ChoiceIdFromPosition(m_kindIndex + 1);
  lock.Unlock();
  EndDialog(kResultStart);
}

void CSetAnaraizer::OnBnClickedHistory() { EndDialog(kResultHistory); }

void CSetAnaraizer::OnDestroy() {
  KillTimer(kForegroundTimer);
  PopWindowStackOnDestroy();
}
