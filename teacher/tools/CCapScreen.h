#pragma once
// The quiz result monitor: the school server's chart and summary pages of a quiz (the
// running one or an entry of the lesson's quiz history) in a browser view that keeps the
// page's design aspect and scales it with the browser's zoom. It switches between chart
// and summary, browses the history, closes the quiz, and shows itself on the blackboard
// PC. Modal, or modeless for the tool bar, which deletes it on message 0x8200.
#include <string>

#include "classlib/controls.h"
#include "teacher/app/CVariableDialog.h"
#include "teacher/tools/AnalyzerHistoryText.h"
#include "teacher/tools/MonitorGeometry.h"

class CHtmlMonitor;

// Posted (no parameters) to the parent, or the tool bar, when the monitor closes.
constexpr UINT kToolClosedMessage = WM_APP + 0x200;

// Where the monitor reads the quiz history: the newest entry's number, and entry n (false
// when it cannot be read): the lesson's Analyzer.ini; tests put their own. Unset functions
// mean no history.
struct AnalyzerHistorySource {
  int (*count)();
  bool (*entry)(int n, AnalyzerHistoryEntry& out);
};
extern AnalyzerHistorySource g_analyzerHistory;

// The monitor's clocks and pause, replaceable by tests: milliseconds for the page wait's
// limit, seconds since 1970 for the page address, and the pause after a quiz is stopped.
// Null: the system's.
extern unsigned long long (*g_monitorTickMs)();
extern long long (*g_monitorSeconds)();
extern void (*g_monitorSleep)(unsigned ms);

class CCapScreen : public CVariableDialog {
 public:
  enum {
    IDD = 206,
    IDC_DEADLINE = 8,
    IDC_SHOW_ON_BOARD = 813,
    IDC_MINIMIZE_BOARD = 814,
    IDC_CLOSE_QUIET = 815,
    IDC_CHART_AREA = 1141,
    IDC_MOVE_RIGHT = 1142,
    IDC_MOVE_LEFT = 1143,
    IDC_SWITCH = 1144,
    IDC_HISTORY_BACK = 1145,
    IDC_HISTORY_NEXT = 1146,
    kFrontTimer = 2001,
  };
  // The page wait ends at the latest after this long.
  static constexpr unsigned kPageWaitMs = 10000;

  // practiceId: the quiz's (or history entry's) id as text, or null; chartKind: 0 pie,
  // 1 summary, 2 bar, -1 the configured default chart.
  CCapScreen(CWnd* parent, LPCTSTR practiceId, int chartKind);
  ~CCapScreen() override;

  int m_chartShown = 0;
  int m_chartKind = 0;
  int m_dragging = 0;
  CString m_practiceText;
  CString m_captionText;
  int m_historyIndex = 0;
  int m_zoomPercent = 100;
  CHtmlMonitor* m_view = nullptr;
  int m_frameWidth = 0, m_frameHeight = 0;
  int m_workWidth = 0, m_workHeight = 0;
  int m_maxWidth = 0, m_maxHeight = 0;
  int m_buttonRowHeight = 0;
  int m_windowSize = 0;
  CPoint m_dragOrigin;
  CString m_defaultChart;
  int m_mirrored = 0;
  int m_settled = 0;
  CButton m_historyBack;
  CButton m_historyNext;
  CStatic m_chartArea;

  // Shows history entry n (1 to the newest); other numbers are ignored.
  void ShowHistory(int n);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  void OnBnClickedDeadline();
  void OnBnClickedSwitchChart();
  void OnBnClickedShowOnBoard();
  void OnBnClickedMinimizeBoard();
  void OnBnClickedCloseQuiet();
  void OnBnClickedMove();
  void OnBnClickedHistoryBack();
  void OnBnClickedHistoryNext();
  void OnSize(UINT type, int cx, int cy);
  void OnWindowPosChanging(WINDOWPOS* pos);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  LRESULT OnPageComplete(WPARAM, LPARAM);
  // Button 8 is "締切り": the closing of screens reaches the monitor by 815 and cancel, so
  // a command 8 from the program does nothing here.
  bool EndsOnCloseCommand() const override { return false; }

  // The view's part of a navigation, replaceable by tests (no page loads under Wine):
  // starting it, and whether it has ended (completed, failed, or ready state 4).
  virtual void NavigateView(const CString& address);
  virtual bool PageEnded();
  // Applies m_zoomPercent to the page.
  virtual void ApplyZoom();

  DECLARE_MESSAGE_MAP()

 private:
  // Navigates to the page of the chart kind (history: the entry's id), optionally waits
  // for it and zooms, and traces the result. False when the window went away meanwhile
  // (the object may be gone: the caller must return at once).
  bool NavigateTo(int chartKind, bool history, int historyId, bool wait, const char* trace);
  // Pumps messages until the page ended, the window is gone (false) or the limit passed.
  bool WaitForPage();
  void StoreChartKind(int kind);
  void StoreHistoryText(int practiceId, const CString& caption, int index);
  int HistoryCount() const;
  bool BoardButtonsShown() const;
  bool DeadlineShown() const;
  void ShowButtons();
  void LayOut(int clientWidth, int chartHeight, bool templateOrder);
  MonitorFrame Frame() const { return {m_frameWidth, m_frameHeight, m_buttonRowHeight}; }
  void Settle();
  void CloseNow();
  void SetSwitchCaption();

  struct ButtonPlace {
    int id;
    int x, y, width, height;
  };
  ButtonPlace m_places[10] = {};
  int m_placeCount = 0;
  int m_templateChartBottom = 0;
  bool m_waiting = false;
  bool m_closeOnRight = false;  // ">"/"<" moved "閉じる" to the right end
  CWnd* m_parent = nullptr;
};
