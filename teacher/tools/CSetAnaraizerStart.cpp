#include "teacher/tools/CSetAnaraizerStart.h"

#include <cstdlib>

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/tools/QuizRules.h"

namespace {

CString PracticeId() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_practiceId;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSetAnaraizerStart, CVariableDialog)
  ON_BN_CLICKED(IDC_STATUS, OnBnClickedStatus)
  ON_BN_CLICKED(IDC_AUTO_GRAPH, OnBnClickedAutoGraph)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CSetAnaraizerStart::CSetAnaraizerStart(const char* startText, CWnd* parent)
    : CVariableDialog(IDD, parent), m_startText(startText ? startText : "") {
  m_practiceIdCopy = PracticeId();
}

void CSetAnaraizerStart::DoDataExchange(CDataExchange* pDX) {
  CVariableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_AUTO_GRAPH, m_autoGraphButton);
  DDX_Control(pDX, IDC_UNANSWERED, m_unansweredLabel);
  DDX_Control(pDX, IDC_CLOSE_ON_SHOW, m_closeOnShowButton);
  DDX_Check(pDX, IDC_AUTO_GRAPH, m_autoGraph);
}

BOOL CSetAnaraizerStart::OnInitDialog() {
  theApp.PushWindow(this, WindowKindAnalyzerStart);
  CVariableDialog::OnInitDialog();
  SetDlgItemText(IDC_START_TEXT, m_startText);

  m_autoPercent = std::atoi(theApp.GetProfileString("Analyzer", "AUTO", "10"));
  CString caption;
  caption.Format("未回答が%d%c未満でグラフ表示する　　　未回答：", m_autoPercent, '%');
  m_autoGraphButton.SetWindowText(caption);

  int packed = 0;
  if (!PracticeId().IsEmpty() && RequestSummary(packed)) {
    CString count;
    count.Format("%d", SplitQuizSummary(packed).unanswered);
    m_unansweredLabel.SetWindowText(count);
  }

  CRect window;
  GetWindowRect(window);
  CPoint at = PlaceAtCursor(window.Width(), window.Height());
  SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  SetTimer(kPollTimer, 5000);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  if (theApp.m_pendingWindowKind == WindowKindAnalyzerStart) theApp.m_pendingWindowKind = 0;
  return TRUE;
}

bool CSetAnaraizerStart::RequestSummary(int& packed) {
  if (m_requesting) return false;
  m_requesting = true;
  packed = theApp.ServerRequest(12);
  m_requesting = false;
  return packed >= 0;
}

void CSetAnaraizerStart::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    CVariableDialog::OnTimer(id);
    return;
  }
  KeepForegroundTimer(kForegroundTimer);
  if (m_pollStopped || m_requesting || PracticeId().IsEmpty()) return;
  int packed = 0;
  if (!RequestSummary(packed)) return;
  // The box was cleared while the request waited.
  if (m_pollStopped) return;
  const QuizSummary summary = SplitQuizSummary(packed);
  CString count;
  count.Format("%d", summary.unanswered);
  m_unansweredLabel.SetWindowText(count);
  if (AutoChartDue(summary, m_autoPercent)) {
    CVariableDialog::OnOK();  // the quiz stays open on the server
    return;
  }
  UpdateData(TRUE);
}

void CSetAnaraizerStart::CloseQuizIfAsked() {
  if (m_closeOnShowButton.GetCheck() != BST_CHECKED || PracticeId().IsEmpty()) return;
  int packed = 0;
  if (!RequestSummary(packed)) return;  // no summary: nothing to decide on
  const QuizSummary summary = SplitQuizSummary(packed);
  if (summary.unanswered == summary.total) {
    CMessageBox box(this);
    box.ShowMessage(0, "回答がありませんので締切れません。");
    return;
  }
  if (theApp.ServerRequest(19) > 0) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_analyzerView = 0;
    theApp.m_activity = ActNone;
  }
}

void CSetAnaraizerStart::OnOK() { OnBnClickedGraph(); }

void CSetAnaraizerStart::OnBnClickedGraph() {
  CloseQuizIfAsked();
  EndDialog(kResultGraph);
}

void CSetAnaraizerStart::OnBnClickedStatus() {
  CloseQuizIfAsked();
  EndDialog(kResultStatus);
}

void CSetAnaraizerStart::OnCancel() {
  EndDialog(kResultStop);
}

void CSetAnaraizerStart::OnBnClickedAutoGraph() {
  UpdateData(TRUE);
  if (m_autoGraph) return;
  // Ticking the box again does not bring the poll back.
  KillTimer(kPollTimer);
  m_pollStopped = true;
}

void CSetAnaraizerStart::OnDestroy() {
  UpdateData(TRUE);
  KillTimer(kPollTimer);
  PopWindowStackOnDestroy();
}
