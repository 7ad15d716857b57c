/*
 * Shows the result page of a quiz in an embedded browser, inside a dialog with a row of buttons
 * under the page. OnInitDialog measures the template, sizes the window, creates the view and loads
 * the first page; chart switches and history steps then go through NavigateTo. Waiting for a page
 * pumps messages, so the window may be gone afterwards, and callers must stop when told so. The
 * closing handlers end in CloseNow, and OnDestroy settles with the server what no handler has
 * settled before. The chart kind and the open history entry are also kept in theApp under
 * m_stateLock, where other code can read them.
 */
#include "teacher/tools/CCapScreen.h"

#include <ctime>

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/DpiScale.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/connect/ServerForm.h"
#include "teacher/tools/AnalyzerHistory.h"
#include "teacher/tools/AnalyzerHistoryText.h"
#include "teacher/tools/CHtmlMonitor.h"
#include "teacher/tools/CommentChoices.h"
#include "teacher/tools/MonitorAddress.h"

namespace {
bool ReadHistoryEntry(int n, AnalyzerHistoryEntry& out) {
  int id = 0;
  CString date;
  if (!ReadAnalyzerHistory(n, id, date)) return false;
  out.id = id;
  out.date = date.GetString();
  return true;
}
}  // namespace

// The monitor reads the history through this table and tells time through the pointers below it. A
// null clock or sleep pointer means the system's own function.
AnalyzerHistorySource g_analyzerHistory = {GetAnalyzerHistoryCount, ReadHistoryEntry};
unsigned long long (*g_monitorTickMs)() = nullptr;
long long (*g_monitorSeconds)() = nullptr;
void (*g_monitorSleep)(unsigned ms) = nullptr;

namespace {

const char kSource[] = "CCapScreen.cpp";
// The same number is the activity of a running quiz and the code of the request that stops it.
const int kQuestionnaire = 19;

unsigned long long TickMs() { return g_monitorTickMs ? g_monitorTickMs() : GetTickCount64(); }
long long NowSeconds() { return g_monitorSeconds ? g_monitorSeconds() : static_cast<long long>(time(nullptr)); }
void Pause(unsigned ms) {
  if (g_monitorSleep)
    g_monitorSleep(ms);
  else
    Sleep(ms);
}

bool SessionValid() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  // An id of a single character counts as no session, just like an empty one.
  return theApp.m_sessionId.GetLength() > 1;
}
bool PracticeRuns() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return !theApp.m_practiceId.IsEmpty();
}
// After a stop (19): the view and the activity are forgotten only when the stop was done.
void ForgetQuiz(int stopResult) {
  if (stopResult <= 0) return;
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_analyzerView = 0;
  theApp.m_activity = 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCapScreen, CVariableDialog)
  ON_BN_CLICKED(IDC_DEADLINE, OnBnClickedDeadline)
  ON_BN_CLICKED(IDC_SWITCH, OnBnClickedSwitchChart)
  ON_BN_CLICKED(IDC_SHOW_ON_BOARD, OnBnClickedShowOnBoard)
  ON_BN_CLICKED(IDC_MINIMIZE_BOARD, OnBnClickedMinimizeBoard)
  ON_BN_CLICKED(IDC_CLOSE_QUIET, OnBnClickedCloseQuiet)
  ON_BN_CLICKED(IDC_MOVE_RIGHT, OnBnClickedMove)
  ON_BN_CLICKED(IDC_MOVE_LEFT, OnBnClickedMove)
  ON_BN_CLICKED(IDC_HISTORY_BACK, OnBnClickedHistoryBack)
  ON_BN_CLICKED(IDC_HISTORY_NEXT, OnBnClickedHistoryNext)
  ON_WM_SIZE()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(kMonitorPageCompleteMessage, OnPageComplete)
END_MESSAGE_MAP()

CCapScreen::CCapScreen(CWnd* parent, LPCTSTR practiceId, int chartKind) : CVariableDialog(IDD, parent), m_parent(parent) {
  CString size = theApp.GetProfileString("Analyzer", "WindowSize", "0");
  // At most eight characters are converted, so the number stays well inside int; a missing setting
  // gives 0.
  m_windowSize = atoi(size.Left(8));
  m_defaultChart = NormalizeDefaultChart(theApp.GetProfileString("Analyzer", "DefaultChart", "pie").GetString()).c_str();
  // A negative chartKind means the caller has no wish, and the configured default decides;
  // anything but "bar" gives the pie.
  m_chartKind = chartKind >= 0 ? chartKind : (m_defaultChart == "bar" ? ChartBar : ChartPie);
  StoreChartKind(m_chartKind);
  m_practiceText = practiceId ? practiceId : "";
  m_zoomPercent = GetDpiScalePercent();
}

CCapScreen::~CCapScreen() {
  // Catches a view that OnDestroy did not free. OnDestroy sets the pointer to null, so the view is
  // never deleted twice.
  if (m_view) {
    if (m_view->m_hWnd) m_view->DestroyWindow();
    delete m_view;
    m_view = nullptr;
  }
}

void CCapScreen::DoDataExchange(CDataExchange* pDX) {
  CVariableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_HISTORY_BACK, m_historyBack);
  DDX_Control(pDX, IDC_HISTORY_NEXT, m_historyNext);
  DDX_Control(pDX, IDC_CHART_AREA, m_chartArea);
}

void CCapScreen::StoreChartKind(int kind) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  // The hundreds hold the chart kind and the two lower digits belong to others, so they are kept:
  // kind 2 over an old 103 gives 203.
  theApp.m_analyzerView = kind * 100 + theApp.m_analyzerView % 100;
}

void CCapScreen::StoreHistoryText(int practiceId, const CString& caption, int index) {
  AnalyzerHistoryEntry entry;
  entry.id = practiceId;
  entry.date = caption.GetString();
  entry.index = index;
  SetOpenAnalyzerHistory(entry);
}

int CCapScreen::HistoryCount() const { return g_analyzerHistory.count ? g_analyzerHistory.count() : 0; }

bool CCapScreen::BoardButtonsShown() const {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_mediaBoard == 0 && !theApp.m_peerHost.IsEmpty();
}

// Each test takes and releases the lock by itself, so the answer is a snapshot. Handlers that act
// on it ask the server first and test again.
bool CCapScreen::DeadlineShown() const { return theApp.m_autoSend > 0 && SessionValid() && PracticeRuns(); }

void CCapScreen::SetSwitchCaption() {
  // The caption names the view a click leads to, not the one on screen.
  SetDlgItemText(IDC_SWITCH, m_chartKind == ChartSummary ? "グラフ表示" : "状況表示");
}

void CCapScreen::ShowButtons() {
  int newest = HistoryCount();
  if (newest < 1) {
    m_historyBack.ShowWindow(SW_HIDE);
    m_historyNext.ShowWindow(SW_HIDE);
  } else {
    // Index 0 means no entry has been chosen yet, and the newest is assumed. With five entries
    // that gives 5: back is shown and next is hidden.
    if (m_historyIndex == 0) m_historyIndex = newest;
    m_historyBack.ShowWindow(m_historyIndex > 1 ? SW_SHOW : SW_HIDE);
    m_historyNext.ShowWindow(m_historyIndex < newest ? SW_SHOW : SW_HIDE);
  }
  // The board buttons and the two move buttons exclude each other; OnBnClickedMove repeats this
  // test before it acts.
  bool board = BoardButtonsShown();
  GetDlgItem(IDC_SHOW_ON_BOARD)->ShowWindow(board ? SW_SHOW : SW_HIDE);
  GetDlgItem(IDC_MINIMIZE_BOARD)->ShowWindow(board ? SW_SHOW : SW_HIDE);
  GetDlgItem(IDC_MOVE_RIGHT)->ShowWindow(board ? SW_HIDE : SW_SHOW);
  GetDlgItem(IDC_MOVE_LEFT)->ShowWindow(board ? SW_HIDE : SW_SHOW);
  GetDlgItem(IDC_DEADLINE)->ShowWindow(DeadlineShown() ? SW_SHOW : SW_HIDE);
}

// The order matters: the template's places are read before the first resize, and the view is
// created only once the opening size is known. A FALSE return means the window was destroyed while
// a page loaded.
BOOL CCapScreen::OnInitDialog() {
  theApp.PushWindow(this, WindowKindCapScreen);
  CVariableDialog::OnInitDialog();
  if (!m_captionText.IsEmpty()) SetWindowText(m_captionText);
  SetSwitchCaption();

  // The template's places of the button row, relative to the chart area's bottom.
  CRect chart;
  m_chartArea.GetWindowRect(chart);
  ScreenToClient(chart);
  m_templateChartBottom = chart.bottom;
  const int row[] = {IDC_MOVE_LEFT, IDOK, IDC_SWITCH, IDC_HISTORY_BACK, IDC_HISTORY_NEXT,
                     IDC_SHOW_ON_BOARD, IDC_MINIMIZE_BOARD, IDC_DEADLINE, IDC_MOVE_RIGHT};
  m_placeCount = 0;
  for (int id : row) {
    CRect r;
    GetDlgItem(id)->GetWindowRect(r);
    ScreenToClient(r);
    // The height is kept relative to the chart's bottom, so LayOut can put the row under a chart
    // of another height: a button 6 pixels below the chart stays 6 pixels below it.
    m_places[m_placeCount++] = {id, r.left, r.top - chart.bottom, r.Width(), r.Height()};
  }

  ShowButtons();

  RECT work = GetWorkArea();
  m_workWidth = work.right - work.left;
  m_workHeight = work.bottom - work.top;
  CRect window, client;
  GetWindowRect(window);
  GetClientRect(client);
  // The frame is what the window has beyond its client area. A width of 0 also tells OnSize that
  // nothing has been measured yet.
  m_frameWidth = window.Width() - client.Width();
  m_frameHeight = window.Height() - client.Height();
  // What the client area has beyond the chart belongs to the button row: a client height of 460
  // with a chart of 400 leaves 60. Later resizes subtract this to get the chart height.
  m_buttonRowHeight = client.Height() - chart.Height();
  MonitorOpening opening = ComputeMonitorOpening(m_workWidth, m_workHeight, Frame(), m_windowSize);
  m_maxWidth = opening.maxWindow.width;
  m_maxHeight = opening.maxWindow.height;
  m_zoomPercent = opening.shrunk ? MonitorZoomPercent(GetDpiScalePercent(), opening.chartHeight, opening.clientWidth)
                                 : GetDpiScalePercent();
  int x = window.left, y = window.top;
  if (opening.shrunk) {
    x = PlaceOnAxis(x, opening.window.width, work.left, m_workWidth);
    y = PlaceOnAxis(y, opening.window.height, work.top, m_workHeight);
  } else {
    x = KeepEndInside(x, opening.window.width, work.left, m_workWidth);
    y = KeepEndInside(y, opening.window.height, work.top, m_workHeight);
  }
  // The view does not exist yet, so the WM_SIZE of this move lays nothing out.
  SetWindowPos(nullptr, x, y, opening.window.width, opening.window.height, SWP_NOZORDER | SWP_NOACTIVATE);
  // The first layout keeps the template's horizontal places; layouts after a resize pack the
  // buttons side by side.
  LayOut(opening.clientWidth, opening.chartHeight, true);

  m_view = static_cast<CHtmlMonitor*>(RUNTIME_CLASS(CHtmlMonitor)->CreateObject());
  if (m_view && !m_view->Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, opening.clientWidth, opening.chartHeight),
                                this, IDC_CHART_AREA + 100)) {
    LogWarn("ブラウザーを作成できません", kSource, "OnInitDialog()");
    delete m_view;
    // The dialog goes on without a browser: navigation and zoom do nothing on a null view, and
    // PageEnded reports true, so no wait hangs.
    m_view = nullptr;
  }

  if (!m_practiceText.IsEmpty()) {
    CString caption;
    GetWindowText(caption);
    StoreHistoryText(atoi(m_practiceText), caption, HistoryCount());
    if (m_chartKind == ChartSummary && !m_chartShown) {
      // A monitor that opens on the summary with no chart shown before passes through the pie page
      // first. The null trace keeps this step out of the trace log.
      if (!NavigateTo(ChartPie, false, 0, true, nullptr)) return FALSE;
    } else if (m_chartKind != ChartSummary) {
      m_chartShown = 1;
    }
  }
  if (!NavigateTo(m_chartKind, false, 0, true, "1")) return FALSE;

  if (theApp.PendingWindowKind() == WindowKindCapScreen) {
    // Takes the pending request, so the next window does not act on it, and OnCancel does not
    // mistake a later close for one from the board link.
    theApp.SetPendingWindowKind(0);
    GetWindowRect(window);
    MonitorSize fit = FitAspect(window.Width(), window.Height(), m_workWidth, m_workHeight);
    SetWindowPos(nullptr, work.left, work.top, fit.width, fit.height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Remembered for OnBnClickedSwitchChart, which then fits the window to the work area's corner
    // again.
    m_mirrored = 1;
  }
  SetTimer(kFrontTimer, 1000);
  return TRUE;
}

void CCapScreen::LayOut(int clientWidth, int chartHeight, bool templateOrder) {
  m_chartArea.MoveWindow(0, 0, clientWidth, chartHeight);
  if (m_view && m_view->m_hWnd) m_view->MoveWindow(0, 0, clientWidth, chartHeight);
  auto place = [&](int id) -> ButtonPlace* {
    for (int i = 0; i < m_placeCount; ++i)
      if (m_places[i].id == id) return &m_places[i];
    return nullptr;
  };
  auto put = [&](int id, int x) {
    ButtonPlace* p = place(id);
    if (p) GetDlgItem(id)->MoveWindow(x, chartHeight + p->y, p->width, p->height);
  };
  ButtonPlace* right = place(IDC_MOVE_RIGHT);
  ButtonPlace* deadline = place(IDC_DEADLINE);
  ButtonPlace* left = place(IDC_MOVE_LEFT);
  // The row hangs on these three buttons; without their places only the chart and the view are
  // moved.
  if (!right || !deadline || !left) return;
  int rightX = clientWidth - right->width;
  put(IDC_MOVE_RIGHT, rightX);
  put(IDC_DEADLINE, rightX - deadline->width);
  put(IDC_MOVE_LEFT, 0);
  const int group[] = {IDOK, IDC_SWITCH, IDC_HISTORY_BACK, IDC_HISTORY_NEXT, IDC_SHOW_ON_BOARD, IDC_MINIMIZE_BOARD};
  int x = left->width;
  for (int id : group) {
    ButtonPlace* p = place(id);
    if (!p) continue;
    put(id, templateOrder ? p->x : x);
    // Hidden buttons keep their room too. With a left button of 40 and two buttons of 80, the
    // group starts at 40, 120 and 200.
    x += p->width;
  }
  // The row now stands in its normal order, so a swap made by OnBnClickedMove is forgotten.
  m_closeOnRight = false;
}

void CCapScreen::NavigateView(const CString& address) {
  if (m_view) m_view->NavigatePage(address);
}

bool CCapScreen::PageEnded() {
  // Either sign is enough: the view's own flag or the browser's ready state. No view counts as
  // ended.
  return !m_view || m_view->PageEnded() || m_view->GetReadyState() == READYSTATE_COMPLETE;
}

void CCapScreen::ApplyZoom() {
  if (!m_view) return;
  VARIANT zoom;
  VariantInit(&zoom);
  // The optical zoom command takes its percentage as a 32-bit integer variant.
  V_VT(&zoom) = VT_I4;
  V_I4(&zoom) = m_zoomPercent;
  m_view->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &zoom, nullptr);
}

// Keeps the window alive to input while the page loads, until it ends or kPageWaitMs has passed.
// False means only that the window is gone; a timeout returns true, and the caller carries on with
// what is shown.
bool CCapScreen::WaitForPage() {
  // The bar may destroy and delete a modeless monitor while this pumps: only the copy of
  // the handle is looked at until the window is known to be alive.
  HWND self = m_hWnd;
  // While this is set, OnPageComplete leaves the zoom to the caller, which applies it after the
  // wait.
  m_waiting = true;
  const unsigned long long start = TickMs();
  for (;;) {
    if (PageEnded()) break;
    if (TickMs() - start >= kPageWaitMs) {
      LogWarn("ページの表示を待ちきれませんでした", kSource, "WaitForPage()");
      break;
    }
    const unsigned long long slice = TickMs();
    do {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          // The quit message was taken out of the queue here, so it is posted again for the outer
          // message loop to end on.
          PostQuitMessage(static_cast<int>(msg.wParam));
          if (::IsWindow(self)) m_waiting = false;
          return ::IsWindow(self) != FALSE;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        // Tested after each dispatched message, as any of them may have deleted this object; no
        // member may be read before the test.
        if (!::IsWindow(self)) return false;
      }
      if (!::IsWindow(self)) return false;
      // Sleeps for up to 1 ms or until input arrives, so the loop does not spin while the page is
      // polled.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    } while (TickMs() - slice < 100 && !PageEnded());
  }
  m_waiting = false;
  return true;
}

// Builds the address from the members and the server settings, starts the navigation and, if
// asked, waits and zooms. False means the window died during the wait, and the caller must return
// without touching a member. An address that does not fit is logged and returns true, with the old
// page left in place.
bool CCapScreen::NavigateTo(int chartKind, bool history, int historyId, bool wait, const char* trace) {
  if (m_view && m_view->GetOffline()) m_view->SetOffline(FALSE);
  MonitorAddressInput input;
  input.chartKind = chartKind;
  input.practiceText = m_practiceText.GetString();
  input.history = history;
  input.historyId = historyId;
  input.defaultChart = m_defaultChart.GetString();
  input.seconds = NowSeconds();
  {
    // The three values are copied under one lock, so the address never mixes an old session with a
    // new server.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    input.serverUrl = theApp.m_serverUrl.GetString();
    input.serverBaseUrl = theApp.m_serverBaseUrl.GetString();
    input.sessionId = theApp.m_sessionId.GetString();
  }
  std::string address;
  if (!BuildMonitorAddress(input, address)) {
    // The session id is masked before the address goes to a log, here and in the trace below.
    LogWarn("アドレスが長すぎるため表示しません: " + MaskSessionInUrl(address), kSource, "NavigateTo()");
    return true;
  }
  NavigateView(address.c_str());
  if (wait) {
    if (!WaitForPage()) return false;
    ApplyZoom();
  }
  if (trace) LogTrace("NAVI ", MaskSessionInUrl(address), trace);
  return true;
}

LRESULT CCapScreen::OnPageComplete(WPARAM, LPARAM) {
  // A page that completes after the wait gave up still gets its zoom.
  if (!m_waiting) ApplyZoom();
  return 0;
}

void CCapScreen::ShowHistory(int n) {
  int newest = HistoryCount();
  if (n < 1 || n > newest) return;
  AnalyzerHistoryEntry entry;
  // An entry that cannot be read is still shown, as id 0 with an empty date.
  if (g_analyzerHistory.entry && !g_analyzerHistory.entry(n, entry)) entry = AnalyzerHistoryEntry();
  m_historyIndex = n;
  CString date = CutDoubleByteSafe(entry.date, 127).c_str();
  StoreHistoryText(static_cast<int>(entry.id), date, newest);
  // Later page changes take the quiz from this text, so they stay on the entry chosen here.
  m_practiceText.Format("%ld", entry.id);
  m_historyBack.ShowWindow(n > 1 ? SW_SHOW : SW_HIDE);
  m_historyNext.ShowWindow(n < newest ? SW_SHOW : SW_HIDE);
  SetWindowText(date);
  // Does not wait, so the click returns at once; OnPageComplete sets the zoom when the page is
  // there.
  NavigateTo(m_chartKind, true, static_cast<int>(entry.id), false, "3");
}

void CCapScreen::OnBnClickedHistoryBack() {
  if (m_historyIndex > 1) ShowHistory(m_historyIndex - 1);
}

void CCapScreen::OnBnClickedHistoryNext() {
  if (m_historyIndex < HistoryCount()) ShowHistory(m_historyIndex + 1);
}

void CCapScreen::OnBnClickedSwitchChart() {
  // Brings the session and the activity up to date before ShowButtons decides on the deadline
  // button.
  if (theApp.m_autoSend > 0) theApp.ServerRequest(0);
  // The summary leads to the default chart, and either chart leads to the summary.
  m_chartKind = m_chartKind == ChartSummary ? (m_defaultChart == "bar" ? ChartBar : ChartPie) : ChartSummary;
  SetSwitchCaption();
  StoreChartKind(m_chartKind);

  bool maximized = IsZoomed() != FALSE;
  // The sizes below are for a restored window; the maximized state comes back at the end.
  if (maximized) SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  RECT work = GetWorkArea();
  MonitorOpening size = ComputeMonitorOpening(m_workWidth, m_workHeight, Frame(), m_windowSize);
  MonitorSize base = MonitorBaseWindow(Frame());
  CRect window;
  GetWindowRect(window);
  int x = KeepEndInside(window.left, base.width, work.left, m_workWidth);
  int y = KeepEndInside(window.top, base.height, work.top, m_workHeight);
  SetWindowPos(nullptr, x, y, size.window.width, size.window.height, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowButtons();

  HWND self = m_hWnd;
  if (!m_practiceText.IsEmpty()) {
    CString caption;
    GetWindowText(caption);
    StoreHistoryText(atoi(m_practiceText), caption, HistoryCount());
  }
  // The wait may have destroyed the monitor, so the saved handle is tested before any member is
  // used again.
  if (!NavigateTo(m_chartKind, false, 0, true, "2") || !::IsWindow(self)) return;

  GetWindowRect(window);
  if (m_mirrored) {
    MonitorSize fit = FitAspect(window.Width(), window.Height(), m_workWidth, m_workHeight);
    SetWindowPos(nullptr, work.left, work.top, fit.width, fit.height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    CRect client;
    GetClientRect(client);
    // The zoom follows the chart's height without the button row, as in OnSize.
    m_zoomPercent = MonitorZoomPercent(GetDpiScalePercent(), client.Height() - m_buttonRowHeight, client.Width());
    x = PlaceOnAxis(window.left, window.Width(), work.left, m_workWidth);
    y = PlaceOnAxis(window.top, window.Height(), work.top, m_workHeight);
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyZoom();
  }
  // Posted, not sent, so the window is maximized after this handler has returned.
  if (maximized) PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

void CCapScreen::OnBnClickedDeadline() {
  if (theApp.m_autoSend <= 0) return;
  theApp.ServerRequest(0);
  // Tested after the request above, whose reply may have changed the session or the running quiz
  // since the button was drawn.
  if (!SessionValid() || !PracticeRuns()) return;
  theApp.ServerRequest(12);
  // The order is 12, then 19; the local view and activity are cleared only when the server took
  // the stop.
  ForgetQuiz(theApp.ServerRequest(19));
  GetDlgItem(IDC_DEADLINE)->EnableWindow(FALSE);
}

void CCapScreen::OnBnClickedShowOnBoard() {
  int page = m_view ? m_view->m_pageChartKind : 0;
  // Taken from the page now in the view, not from the last button pressed: 1 is the pie, 2 the
  // bar, and anything else, or no view, the summary.
  m_chartKind = page == 1 ? ChartPie : page == 2 ? ChartBar : ChartSummary;
  StoreChartKind(m_chartKind);
  char state[2048] = {};
  // Built after StoreChartKind, so that theApp already holds the kind on screen.
  theApp.BuildScreenState(state, sizeof state, 0);
  CString host, port;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // Host and port are copied out, so the lock is not held while the command waits for the other
    // PC.
    host = theApp.m_peerHost;
    port = theApp.m_peerPort;
  }
  char reply[1024] = {};
  if (theApp.SendBoardCommand(host, static_cast<UINT>(atol(port)), 401, state, reply) <= 0)
    theApp.ShowBox("接続が切れました。", MB_OK);
}

void CCapScreen::OnBnClickedMinimizeBoard() {
  if (SendCloseScreens(theApp) <= 0) theApp.ShowBox("接続が切れました。", MB_OK);
}

void CCapScreen::OnBnClickedMove() {
  // The move buttons are hidden in this case, and the board buttons take part in no swap.
  if (BoardButtonsShown()) return;
  // "閉じる" and "締切り" change places; "切換", "←" and "→" stay beside "閉じる".
  CRect closeRect, deadlineRect, left;
  GetDlgItem(IDOK)->GetWindowRect(closeRect);
  ScreenToClient(closeRect);
  GetDlgItem(IDC_DEADLINE)->GetWindowRect(deadlineRect);
  ScreenToClient(deadlineRect);
  auto width = [&](int id) {
    CRect r;
    GetDlgItem(id)->GetWindowRect(r);
    return r.Width();
  };
  auto height = [&](int id) {
    CRect r;
    GetDlgItem(id)->GetWindowRect(r);
    return r.Height();
  };
  auto moveTo = [&](int id, int x, int y) { GetDlgItem(id)->MoveWindow(x, y, width(id), height(id)); };
  const int arrow = width(IDC_HISTORY_BACK);  // "←" and "→" share a width
  m_closeOnRight = !m_closeOnRight;
  if (m_closeOnRight) {
    // "締切り" takes the left place of "閉じる"; the group ends where "締切り" ended.
    moveTo(IDC_DEADLINE, closeRect.left, deadlineRect.top);
    int end = deadlineRect.right;
    // The group is laid from right to left. With "締切り" ending at 600, "閉じる" and "切換" 80 wide and
    // arrows of 40, the places are 520, 440, 400 and 360.
    int x = end - closeRect.Width();
    moveTo(IDOK, x, closeRect.top);
    x -= width(IDC_SWITCH);
    moveTo(IDC_SWITCH, x, closeRect.top);
    x -= arrow;
    moveTo(IDC_HISTORY_NEXT, x, closeRect.top);
    x -= arrow;
    moveTo(IDC_HISTORY_BACK, x, closeRect.top);
  } else {
    int closeRight = closeRect.right;
    CRect back;
    GetDlgItem(IDC_HISTORY_BACK)->GetWindowRect(back);
    ScreenToClient(back);
    int start = back.left;
    moveTo(IDC_DEADLINE, closeRight - deadlineRect.Width(), deadlineRect.top);
    int x = start;
    moveTo(IDOK, x, closeRect.top);
    x += closeRect.Width();
    moveTo(IDC_SWITCH, x, closeRect.top);
    x += width(IDC_SWITCH);
    moveTo(IDC_HISTORY_BACK, x, closeRect.top);
    x += arrow;
    moveTo(IDC_HISTORY_NEXT, x, closeRect.top);
  }
  Invalidate();
}

void CCapScreen::OnSize(UINT type, int cx, int cy) {
  CVariableDialog::OnSize(type, cx, cy);
  // Sizes that arrive before the opening is finished have no view or no measured frame, and a
  // minimized window has no area to lay out.
  if (type == SIZE_MINIMIZED || !m_view || m_frameWidth == 0) return;
  MonitorClientCut cut = CutClientToWork(cx, cy, m_workWidth, m_workHeight, Frame());
  if (cut.resize) {
    // The layout follows with the WM_SIZE of this resize.
    SetWindowPos(nullptr, 0, 0, cut.width + m_frameWidth, cut.height + m_frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Going on would lay out a size that is already replaced.
    return;
  }
  int chartHeight = cy - m_buttonRowHeight;
  LayOut(cx, chartHeight, false);
  m_zoomPercent = MonitorZoomPercent(GetDpiScalePercent(), chartHeight, cx);
  RECT work = GetWorkArea();
  CRect window;
  GetWindowRect(window);
  int x = PlaceOnAxis(window.left, window.Width(), work.left, m_workWidth);
  int y = PlaceOnAxis(window.top, window.Height(), work.top, m_workHeight);
  // Moves only when the place changes, and without a size, so it causes no further WM_SIZE.
  if (x != window.left || y != window.top) SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowButtons();
  // No nested wait here: a page still loading gets its zoom when it completes.
  if (PageEnded()) ApplyZoom();
}

void CCapScreen::OnWindowPosChanging(WINDOWPOS* pos) {
  CVariableDialog::OnWindowPosChanging(pos);
  // The limit is 0 until OnInitDialog has computed it, so the first sizes pass unchanged.
  if (!pos || (pos->flags & SWP_NOSIZE) || m_maxWidth <= 0) return;
  RECT largest = {0, 0, m_maxWidth, m_maxHeight};
  AdjustWindowRectEx(&largest, WS_OVERLAPPEDWINDOW, FALSE, 0);
  MonitorSize size = ClampWindowSize(pos->cx, pos->cy, {largest.right - largest.left, largest.bottom - largest.top});
  // Changing the structure corrects the size before the system applies it, so the window never
  // appears too large.
  pos->cx = size.width;
  pos->cy = size.height;
}

void CCapScreen::OnLButtonDown(UINT flags, CPoint point) {
  CVariableDialog::OnLButtonDown(flags, point);
  // With the capture the moves still arrive when the pointer runs ahead of the window.
  SetCapture();
  m_dragging = 1;
  CRect window;
  GetWindowRect(window);
  CPoint cursor = point;
  ClientToScreen(&cursor);
  // The grip is the pointer's distance from the window's corner. With the window at 100 and the
  // pointer at 130 it is 30; a pointer at 180 then puts the window at 150.
  m_dragOrigin = CPoint(cursor.x - window.left, cursor.y - window.top);
}

void CCapScreen::OnMouseMove(UINT flags, CPoint point) {
  CVariableDialog::OnMouseMove(flags, point);
  if (!m_dragging) return;
  CPoint cursor = point;
  ClientToScreen(&cursor);
  SetWindowPos(nullptr, cursor.x - m_dragOrigin.x, cursor.y - m_dragOrigin.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCapScreen::OnLButtonUp(UINT flags, CPoint point) {
  CVariableDialog::OnLButtonUp(flags, point);
  if (!m_dragging) return;
  // The last move must come before the flag is cleared, as OnMouseMove does nothing without it.
  OnMouseMove(flags, point);
  m_dragging = 0;
  ReleaseCapture();
}

void CCapScreen::OnTimer(UINT_PTR id) {
  // The shared rule: a box of the monitor keeps the foreground (and the keys).
  KeepForegroundTimer(id);
}

// Tells the owner, or the main window when there is no parent, that the tool has closed. The
// message is posted, so it is handled after the present handler returns.
void CCapScreen::CloseNow() {
  HWND target = m_parent ? m_parent->GetSafeHwnd() : nullptr;
  if (!target) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    target = theApp.m_pMainWnd ? theApp.m_pMainWnd->GetSafeHwnd() : nullptr;
  }
  if (target) ::PostMessage(target, kToolClosedMessage, 0, 0);
  EndDialog(1);
}

// Records that the fate of the quiz is decided, so OnDestroy sends the server nothing more.
void CCapScreen::Settle() { m_settled = 1; }

void CCapScreen::OnOK() {
  if (theApp.m_autoSend > 0) {
    // The activity tested next is the server's present one, not what was known when the monitor
    // opened.
    theApp.ServerRequest(0);
    if (theApp.Activity() == kQuestionnaire) {
      CMessageBox box(this);
      box.m_cancelText = "締切らない";
      CString question;
      question.Format("%s中です。　締切って閉じますか?", "アンケート");
      int answer = box.ShowMessage(0, question, "締切らない");
      // Set for either answer: a teacher who chose to leave the quiz open must not have it stopped
      // by OnDestroy.
      Settle();
      if (answer != IDCANCEL) {
        int result = theApp.ServerRequest(19);
        Pause(500);
        // Uses the result from before the pause, so a refused stop leaves the view and activity as
        // they were.
        ForgetQuiz(result);
      }
    }
  }
  CloseNow();
}

void CCapScreen::OnCancel() {
  // The board link's closing of screens: nothing is asked and nothing is sent.
  if (theApp.PendingWindowKind() > 0) {
    Settle();
    CloseNow();
    return;
  }
  // Without a pending close, the cancel key or the title bar's close behaves like "閉じる", with its
  // question.
  OnOK();
}

void CCapScreen::OnBnClickedCloseQuiet() {
  // Closes the monitor and leaves a running quiz running.
  Settle();
  CloseNow();
}

void CCapScreen::OnDestroy() {
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // No entry is open from here on, so GetOpenAnalyzerHistory returns false.
    theApp.m_analyzerHistory.Empty();
  }
  // Undoes the PushWindow of OnInitDialog, before any request is sent.
  theApp.PopWindow(this);
  // Reached unsettled when the window was destroyed from outside, or when OnOK found no running
  // quiz; the server is asked once more.
  if (!m_settled && theApp.m_autoSend > 0) {
    theApp.ServerRequest(0);
    if (SessionValid()) {
      // Only the quiz ends with the monitor: a distribution started since then survives it.
      if (theApp.Activity() == kQuestionnaire) ForgetQuiz(theApp.ServerRequest(kQuestionnaire));
      // A practice id that is still set gets a stop too. Only the view is cleared then, and the
      // activity stays.
      if (PracticeRuns() && theApp.ServerRequest(19) > 0) {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        theApp.m_analyzerView = 0;
      }
    }
  }
  // Reset after its last use, so a settled close does not carry over to another window of this
  // object.
  m_settled = 0;
  if (m_view) {
    // Freed while the dialog still exists, and set to null so the destructor finds nothing left to
    // do.
    m_view->DestroyWindow();
    delete m_view;
    m_view = nullptr;
  }
  KillTimer(kFrontTimer);
  CVariableDialog::OnDestroy();
}
