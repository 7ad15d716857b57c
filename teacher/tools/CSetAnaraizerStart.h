#pragma once
// The running quiz: how many students have not answered yet, polled every 5 s; opens the
// chart by itself when few remain, and can close the quiz on the server when the teacher
// asks for the chart or the status.
#include "classlib/controls.h"
#include "teacher/app/CVariableDialog.h"

class CSetAnaraizerStart : public CVariableDialog {
 public:
  enum {
    IDD = 211,
    IDC_START_TEXT = 1201,
    IDC_AUTO_GRAPH = 1202,
    IDC_UNANSWERED = 1203,
    IDC_CLOSE_ON_SHOW = 1204,
    IDC_STATUS = 6,  // "状況表示"
    kPollTimer = 2001,
    kResultGraph = 1,
    kResultStatus = 6,
    kResultStop = 2,
  };

  // startText: the label's text (QuizStartText); the running quiz's id is copied now.
  CSetAnaraizerStart(const char* startText, CWnd* parent);

  int m_autoPercent = 10;
  CButton m_autoGraphButton;
  CStatic m_unansweredLabel;
  CString m_startText;
  int m_autoGraph = 1;
  CButton m_closeOnShowButton;
  // The quiz's id as it was when the dialog was made; the result monitor shows it after a
  // close has emptied appTavLumora::m_practiceId. Empty: no quiz was started.
  CString m_practiceIdCopy;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // "グラフ表示".
  void OnOK() override;
  // "中止", and the board link's closing of the screens: either way the caller stops the
  // quiz this PC started.
  void OnCancel() override;
  void OnBnClickedGraph();
  void OnBnClickedStatus();
  void OnBnClickedAutoGraph();
  void OnTimer(UINT_PTR id);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  // The summary request with its count shown; false when it failed (below 0) or a poll is
  // already waiting for the server.
  bool RequestSummary(int& packed);
  // Closes the quiz when box 1204 asks for it and somebody has answered.
  void CloseQuizIfAsked();
  bool m_requesting = false;   // a summary request is under way (its box pumps the timer)
  bool m_pollStopped = false;  // box 1202 was cleared: no poll and no chart for good
};
