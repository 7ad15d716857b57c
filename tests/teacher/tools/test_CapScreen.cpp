// The quiz result monitor against the stand-in school server: the pages it gives its view,
// its sizes on small and large work areas, the history, the closes and what each sends,
// the board buttons and their payloads, and its place on the window stack.
// Not exercised under Wine (its browser control has no engine): page display, document
// complete, "pageClose" on a page, ready state 4 and the optical zoom. The view's part is
// replaced here by a recording one; the page wait's clock is injected.
#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/DpiScale.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/tools/CCapScreen.h"
#include "teacher/tools/CHtmlMonitor.h"
#include "teacher/tools/CWebBrowserMyEvent.h"
#include "teacher/tools/MonitorGeometry.h"
#include "tests/standin/http_client.h"
#include "tests/support/BoardFixture.h"
#include "tests/support/locked_member.h"
#include "tests/teacher/app/BoxDriver.h"
#include "tests/teacher/connect/SchoolServerFixture.h"
#include "tests/teacher/tools/tools_test_support.h"

namespace {

using M = CCapScreen;

// The monitor with its view's part recorded: each address it navigates to, each zoom, and
// a page that ends at once unless the test says otherwise.
class RecordingMonitor : public CCapScreen {
 public:
  using CCapScreen::CCapScreen;
  // Grows by one entry per NavigateView call, before the base view or the hook runs, so tests can
  // compare the order of pages and read the latest with back().
  std::vector<std::string> addresses;
  int zooms = 0;
  bool pageEnds = true;
  bool realView = false;  // the browser view navigates too
  // A plain function pointer, so a test's hook cannot capture locals and has to reach its monitor
  // through the argument or through statics.
  void (*onNavigate)(RecordingMonitor*) = nullptr;
  // As a button's click arrives: with the button's window.
  void Click(int id) {
    // SendMessage returns after the command has been handled, so callers can check the monitor's
    // state on the next line. A missing control gives a null button, and the command is then sent
    // with a null window instead of failing here.
    CWnd* button = GetDlgItem(id);
    SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
  }

 protected:
  void NavigateView(const CString& address) override {
    addresses.push_back(address.GetString());
    if (realView) CCapScreen::NavigateView(address);
    // The hook comes last, when the address is already recorded; nothing of the monitor is used
    // after it.
    if (onNavigate) onNavigate(this);
  }
  // Stands in for the page's ready state. True lets a page wait finish at its first look; false
  // keeps it waiting until the tick limit or the monitor's deletion ends it.
  bool PageEnded() override { return pageEnds; }
  void ApplyZoom() override { ++zooms; }
};

// The monitor's parent: counts the closing messages it receives.
class ParentWindow : public RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;
  int closed = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Counts and then passes the message on, so the base window still handles it as usual.
    if (message == kToolClosedMessage) ++closed;
    return RecordingWindow::WindowProc(message, wParam, lParam);
  }
};

// Dispatches what is already in this thread's queue and returns when it is empty, without waiting
// for more. Tests call it after a close so that a message still queued for the parent is counted
// before the check.
void PumpPosted() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// A clock that moves on a second at every look, so a page wait reaches its limit at once.
unsigned long long g_fakeTick = 0;
// The counter is not reset between tests, so only the difference between two looks has a meaning,
// never the value itself.
unsigned long long RushingTick() { return g_fakeTick += 1000; }
// A constant time makes whole addresses comparable: it is the istime=1700000000 in the expected
// pages.
long long FixedSeconds() { return 1700000000; }
std::vector<unsigned> g_sleeps;
// Notes the requested pause and returns at once, so tests can check that a pause was asked for
// without spending the time.
void RecordSleep(unsigned ms) { g_sleeps.push_back(ms); }

std::vector<AnalyzerHistoryEntry> g_history;
int HistoryCount() { return static_cast<int>(g_history.size()); }
// Entries are numbered from 1, as the monitor numbers them: n = 1 gives g_history[0], and with
// three entries n = 0 and n = 4 return false and leave out unchanged.
bool HistoryEntry(int n, AnalyzerHistoryEntry& out) {
  if (n < 1 || n > HistoryCount()) return false;
  out = g_history[n - 1];
  return true;
}

// The path below the server's root and the query of an address, without the session.
std::string PageOf(const std::string& address) {
  // The 12 used below is the length of "/slatehouse/". An address ending in
  // /slatehouse/a.action;jsessionid=X?practiceId=5 becomes a.action?practiceId=5. An address that
  // lacks one of the three marks comes back whole, so a failed comparison shows all of it.
  size_t root = address.find("/slatehouse/");
  size_t session = address.find(";jsessionid=");
  size_t query = address.find('?');
  if (root == std::string::npos || session == std::string::npos || query == std::string::npos) return address;
  return address.substr(root + 12, session - root - 12) + address.substr(query);
}

// Shared ground for the monitor tests: it injects the clock, seconds, sleep and history hooks,
// puts the global program state at known values, and gives it back afterwards. Tests that change
// the work area or the profile entries rely on this reset, because both outlive a single monitor.
class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture.Started());
    OleInitialize(nullptr);  // as the program does at start
    g_monitorTickMs = &RushingTick;
    g_monitorSeconds = &FixedSeconds;
    g_monitorSleep = &RecordSleep;
    g_sleeps.clear();
    g_history.clear();
    g_analyzerHistory = {&HistoryCount, &HistoryEntry};
    theApp.m_windowStack.clear();
    theApp.m_autoSend = 1;
    theApp.m_mediaBoard = 0;
    theApp.m_pendingWindowKind = 0;
    theApp.m_analyzerView = 4;
    // A null value removes the entry, so a chart or window size set by an earlier test cannot
    // decide what this one opens.
    theApp.WriteProfileString("Analyzer", "DefaultChart", nullptr);
    theApp.WriteProfileString("Analyzer", "WindowSize", nullptr);
    EnterCriticalSection(&MonitorLayoutLock);
    // Kept so that TearDown can restore the real work area; the layout is shared, hence the lock
    // around every read and write of it here.
    m_work = g_monitorLayout->workArea;
    LeaveCriticalSection(&MonitorLayoutLock);
  }
  void TearDown() override {
    g_monitorTickMs = nullptr;
    g_monitorSeconds = nullptr;
    g_monitorSleep = nullptr;
    g_analyzerHistory = {};
    SetWorkArea(m_work);
    theApp.m_windowStack.clear();
    theApp.m_autoSend = 0;
    theApp.m_pendingWindowKind = 0;
    OleUninitialize();
  }
  static void SetWorkArea(RECT area) {
    EnterCriticalSection(&MonitorLayoutLock);
    g_monitorLayout->workArea = area;
    LeaveCriticalSection(&MonitorLayoutLock);
  }

  // A quiz running at the server (the activity is the questionnaire), its requests forgotten.
  void StartQuiz() {
    ASSERT_TRUE(fixture.LogIn());
    char choices[] = "4";
    ASSERT_EQ(1, theApp.ServerRequest(11, choices));
    theApp.SetActivity(19);
    // Logging in and starting the quiz send requests of their own. Forgetting them here lets a
    // test compare Requests() with just what the monitor caused.
    fixture.server.ClearRequests();
  }
  // The "at" (or the page) of each request the server received since, in order; the
  // session checks that go before every request are left out.
  std::vector<std::string> Requests() {
    std::vector<std::string> seen;
    for (const auto& r : fixture.server.Requests()) {
      std::string at = r.Field("at");
      if (at == "getTeacherInfo") continue;
      // Requests without an "at" field are named by the last part of their path, for example
      // "check-summary-json.action" when the deadline button is pressed.
      seen.push_back(at.empty() ? r.path.substr(r.path.rfind('/') + 1) : at);
    }
    return seen;
  }

  // Runs the monitor modally; steps run while it is open, then it closes quietly.
  void RunModal(RecordingMonitor& monitor, std::function<void(RecordingMonitor&)> steps) {
    // DoModal does not return until the window closes, so the steps are queued beforehand and run
    // inside its message loop. Window sizes, texts and visibility must be read in the steps, since
    // the window is gone afterwards; plain members of the monitor can still be read then.
    BoxDriver driver;
    driver.Then([&](CWnd*) {
      steps(monitor);
      // Steps may already have closed the window, so the quiet close is sent only while it exists.
      // It asks no question and sends no stop, which leaves a running quiz to the test.
      if (::IsWindow(monitor.m_hWnd)) monitor.Click(M::IDC_CLOSE_QUIET);
    });
    Failsafe(driver);
    EXPECT_EQ(1, monitor.DoModal());
  }

  SchoolServerFixture fixture;
  RECT m_work = {};
};

TEST_F(MonitorTest, EachPageGivenToTheViewIsServedByTheStandIn) {
  StartQuiz();
  // Copied into a string of its own, so the pointer given to the monitors stays valid for the
  // whole test, whatever happens to the shared value.
  const std::string practice = Locked(&appTavLumora::m_practiceId).GetString();
  struct Case {
    const char* name;
    bool withPractice;
    int kind;
    const char* defaultChart;  // null: not configured
    // In navigation order, with the quiz's own id written as P. Kind 1 with a quiz loads the pie
    // first and the summary second; without a quiz it loads just the configured default chart.
    // Kind -1 takes the default chart, and the comparison with "bar" is case-sensitive.
    std::vector<std::string> pages;
  } cases[] = {
      {"pie", true, 0, nullptr, {"touch-analyzer-pie-chart.action?practiceId=P&polling=true&istime=1700000000"}},
      {"bar", true, 2, nullptr, {"touch-analyzer-bar-chart.action?practiceId=P&polling=true&istime=1700000000"}},
      {"summary after the pie", true, 1, nullptr,
       {"touch-analyzer-pie-chart.action?practiceId=P&polling=true&istime=1700000000",
        "classworkteacher/touchanalyzer/summary.action?at=init&practiceId=P&gbtn=off&istime=1700000000"}},
      {"default bar", true, -1, "bar", {"touch-analyzer-bar-chart.action?practiceId=P&polling=true&istime=1700000000"}},
      {"\"Bar\" is the pie", true, -1, "Bar", {"touch-analyzer-pie-chart.action?practiceId=P&polling=true&istime=1700000000"}},
      {"no quiz, default bar", false, 1, "bar", {"touch-analyzer-bar-chart.action?polling=true&istime=1700000000"}},
  };
  standin_test::WinsockUser winsock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    theApp.WriteProfileString("Analyzer", "DefaultChart", c.defaultChart);
    RecordingMonitor monitor(nullptr, c.withPractice ? practice.c_str() : nullptr, c.kind);
    RunModal(monitor, [](RecordingMonitor&) {});
    std::vector<std::string> pages;
    for (const std::string& a : monitor.addresses) {
      std::string page = PageOf(a);
      size_t at = page.find(practice);
      // The id differs from run to run, so it is replaced by the fixed P of the table. Each
      // expected page holds it at most once, so one replacement is enough; an empty id is skipped
      // because find would match it at position 0.
      if (!practice.empty() && at != std::string::npos) page.replace(at, practice.size(), "P");
      pages.push_back(page);
      // Served by the stand-in with the close element the monitor hooks.
      size_t root = a.find("/slatehouse/");
      standin_test::RawReply r = standin_test::Exchange(
          fixture.server.Port(), "GET " + a.substr(root) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
      EXPECT_EQ(200, r.status) << a;
      EXPECT_NE(std::string::npos, r.body.find("pageClose")) << a;
    }
    EXPECT_EQ(c.pages, pages);
    EXPECT_EQ(std::string::npos, monitor.addresses.front().find("jsessionid=;")) << "the session is in the address";
  }

  // The browser view's own request, when its engine makes one (Wine's makes none).
  fixture.server.ClearRequests();
  RecordingMonitor monitor(nullptr, practice.c_str(), 0);
  monitor.realView = true;
  RunModal(monitor, [](RecordingMonitor&) {});
  for (const auto& r : fixture.server.Requests()) {
    if (r.path.find("touch-analyzer-pie-chart.action") == std::string::npos) continue;
    EXPECT_EQ("GET", r.method);
    EXPECT_NE(std::string::npos, r.target.find("practiceId=" + practice + "&polling=true&istime=1700000000"));
  }
}

// Opens the monitor on three work areas and compares the real window with ComputeMonitorOpening.
// The second area starts at (100, 50) and is 640 x 480, so a placement that ignored the area's
// origin would fail the edge checks.
TEST_F(MonitorTest, SizeOnSmallAndLargeWorkAreas) {
  struct Case {
    const char* name;
    RECT work;
    const char* windowSize;
    bool shrunk;
  } cases[] = {
      {"large area, size 4 keeps the base", {0, 0, 3000, 2000}, "4", false},
      {"small area shrinks and zooms out", {100, 50, 740, 530}, "0", true},
      {"size 1 on a large area", {0, 0, 3000, 1000}, "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWorkArea(c.work);
    theApp.WriteProfileString("Analyzer", "WindowSize", c.windowSize);
    RecordingMonitor monitor(nullptr, nullptr, 0);
    CRect window, client, chart;
    RunModal(monitor, [&](RecordingMonitor& m) {
      m.GetWindowRect(window);
      m.GetClientRect(client);
      m.GetDlgItem(M::IDC_CHART_AREA)->GetWindowRect(chart);
    });
    const int workWidth = c.work.right - c.work.left, workHeight = c.work.bottom - c.work.top;
    // The frame comes from the monitor's own measurements, because it depends on the display
    // settings. As an example, with a 16 x 39 frame and a 40-pixel button row, size 1 on a height
    // of 1000 gives a window 500 high and a chart of 500 - 39 - 40 = 421.
    MonitorOpening expected = ComputeMonitorOpening(
        workWidth, workHeight, {monitor.m_frameWidth, monitor.m_frameHeight, monitor.m_buttonRowHeight}, atoi(c.windowSize));
    EXPECT_EQ(c.shrunk, expected.shrunk);
    EXPECT_EQ(expected.window.width, window.Width());
    EXPECT_EQ(expected.window.height, window.Height());
    EXPECT_EQ(expected.clientWidth, chart.Width());
    EXPECT_EQ(expected.chartHeight, chart.Height());
    EXPECT_LE(window.right, c.work.right);
    EXPECT_LE(window.bottom, c.work.bottom);
    EXPECT_GE(window.left, c.work.left);
    EXPECT_GE(window.top, c.work.top);
    if (c.shrunk) {
      // A shrunk window shows the same page in less room, so its zoom has to fall below the
      // display's scale; an unshrunk one uses that scale unchanged.
      EXPECT_LT(monitor.m_zoomPercent, GetDpiScalePercent());
    } else {
      EXPECT_EQ(GetDpiScalePercent(), monitor.m_zoomPercent);
    }
  }
}

TEST_F(MonitorTest, AResizeIsCutToTheWorkAreaAndRescalesTheZoom) {
  SetWorkArea({0, 0, 1200, 900});
  RecordingMonitor monitor(nullptr, nullptr, 0);
  CRect window, chart;
  int zoomAfter = 0, zoomsBefore = 0, zoomsAfter = 0;
  RunModal(monitor, [&](RecordingMonitor& m) {
    zoomsBefore = m.zooms;
    // Twice the width of the work area, with a height that would fit. SWP_NOMOVE makes the zero
    // position ignored, and the size messages are handled before the call returns, so the
    // corrected size can be read at once.
    m.SetWindowPos(nullptr, 0, 0, 2400, 700, SWP_NOZORDER | SWP_NOMOVE);
    m.GetWindowRect(window);
    m.GetDlgItem(M::IDC_CHART_AREA)->GetWindowRect(chart);
    zoomAfter = m.m_zoomPercent;
    zoomsAfter = m.zooms;
  });
  EXPECT_LE(window.Width(), 1200);
  EXPECT_LE(window.Height(), 900);
  // The zoom has to follow the chart as it ended up after the cut, not the requested size. The
  // smaller ratio decides: at a scale of 100, a chart 826 wide but only 270 high gives 50.
  EXPECT_EQ(MonitorZoomPercent(GetDpiScalePercent(), chart.Height(), chart.Width()), zoomAfter);
  EXPECT_GT(zoomsAfter, zoomsBefore);
}

TEST_F(MonitorTest, ThreeHistoryEntriesAreBrowsedToEachEnd) {
  ASSERT_TRUE(fixture.LogIn());
  g_history = {{101, "2026/03/09 09:00:00"}, {102, "2026/03/09 10:00:00"}, {103, "2026/03/09 11:00:00"}};
  RecordingMonitor monitor(nullptr, "103", 0);
  monitor.m_captionText = "2026/03/09 11:00:00";
  struct Step {
    int button;  // 0: as opened
    int index;
    bool back, next;
    // The shared text holds the shown entry's id, its time and the number of entries, so the last
    // field stays 3 while browsing.
    const char* history;
  } steps[] = {
      {0, 3, true, false, "103,2026/03/09 11:00:00,3"},
      {M::IDC_HISTORY_BACK, 2, true, true, "102,2026/03/09 10:00:00,3"},
      {M::IDC_HISTORY_BACK, 1, false, true, "101,2026/03/09 09:00:00,3"},
      {M::IDC_HISTORY_BACK, 1, false, true, "101,2026/03/09 09:00:00,3"},  // nothing before 1
      {M::IDC_HISTORY_NEXT, 2, true, true, "102,2026/03/09 10:00:00,3"},
      {M::IDC_HISTORY_NEXT, 3, true, false, "103,2026/03/09 11:00:00,3"},
  };
  std::vector<CString> captions;
  bool shot = false;
  RunModal(monitor, [&](RecordingMonitor& m) {
    // One step back and one forward for the picture, which ends at entry 3 again, where the table
    // starts. Both page loads appear in the list of ids checked at the end.
    m.Click(M::IDC_HISTORY_BACK);
    shot = Shot(&m, "CCapScreen.png");  // on the display's own work area, chart blank
    m.Click(M::IDC_HISTORY_NEXT);
    for (const Step& s : steps) {
      SCOPED_TRACE(s.index);
      if (s.button) m.Click(s.button);
      EXPECT_EQ(s.index, m.m_historyIndex);
      EXPECT_EQ(s.back, BoxDriver::Visible(&m, M::IDC_HISTORY_BACK));
      EXPECT_EQ(s.next, BoxDriver::Visible(&m, M::IDC_HISTORY_NEXT));
      EXPECT_STREQ(s.history, Locked(&appTavLumora::m_analyzerHistory));
      CString caption;
      m.GetWindowText(caption);
      captions.push_back(caption);
    }
    // Numbers outside 1 to 3 are ignored: the index stays at 3 and no page is loaded, which the
    // list of ids below confirms.
    m.ShowHistory(0);
    m.ShowHistory(4);
    EXPECT_EQ(3, m.m_historyIndex);
  });
  EXPECT_TRUE(shot);
  EXPECT_STREQ("2026/03/09 09:00:00", captions[2]);
  std::vector<std::string> ids;
  for (const std::string& a : monitor.addresses) ids.push_back(a.substr(a.find("practiceId=") + 11, 3));
  // The first three ids are the opening and the two clicks around the picture, the other four the
  // table's moves. The third press of back, at entry 1, adds nothing, so there are seven.
  EXPECT_EQ((std::vector<std::string>{"103", "102", "103", "102", "101", "102", "103"}), ids);
  EXPECT_TRUE(Locked(&appTavLumora::m_analyzerHistory).IsEmpty()) << "emptied with the window";
}

// Each case closes the monitor one way and checks the question, the requests, the pause, the quiz
// state and the message to the parent. The answer decides about the quiz, not the window: "締切らない"
// leaves the quiz running, yet the monitor still closes.
TEST_F(MonitorTest, ClosesAskOnlyDuringAQuizAndSendOnlyWhatTheyMust) {
  struct Case {
    const char* name;
    bool quiz;
    int close;       // IDOK "閉じる", IDCANCEL, 815, or 0: a click on the page's close element
    int pending;     // the board link's pending window kind while it closes
    int answer;      // to the question, when one comes
    bool asked;
    std::vector<std::string> requests;
    bool quizRunsAfter;
  } cases[] = {
      {"no quiz: nothing asked", false, IDOK, 0, IDOK, false, {}, false},
      {"quiz, answer yes: stopped", true, IDOK, 0, IDOK, true, {"stop"}, false},
      {"quiz, \"締切らない\": stays, destruction sends nothing", true, IDOK, 0, IDCANCEL, true, {}, true},
      {"page close element is the close button", true, 0, 0, IDOK, true, {"stop"}, false},
      {"cancel asks like close", true, IDCANCEL, 0, IDCANCEL, true, {}, true},
      {"quiet close 815", true, M::IDC_CLOSE_QUIET, 0, IDOK, false, {}, true},
      {"closing of screens (cancel, pending kind)", true, IDCANCEL, 4, IDOK, false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.quiz) {
      StartQuiz();
    } else {
      ASSERT_TRUE(fixture.LogIn());
    }
    ParentWindow parent("monitor parent");
    RecordingMonitor monitor(&parent, c.quiz ? Locked(&appTavLumora::m_practiceId).GetString() : nullptr, 0);
    bool asked = false;
    g_sleeps.clear();
    BoxDriver driver;
    driver.Then([&](CWnd* box) {
      // Set once the monitor is open, because a pending WindowKindCapScreen is taken up at opening
      // and turns the window into a mirror. Here the value has to be seen by the close instead.
      theApp.SetPendingWindowKind(c.pending);
      if (c.close == 0) {
        CWebBrowserMyEvent sink;
        sink.m_target = box->m_hWnd;
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        // -600 is the standard dispatch id of a click. Calling the sink directly takes the path of
        // a click on the page's close element without needing a browser engine.
        sink.Invoke(-600, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
      } else {
        // Posted, not sent: the close may open a modal question, and a sent message would hold
        // this step until that question was answered, which is the next step's work.
        box->PostMessage(WM_COMMAND, c.close, 0);
      }
    });
    driver.ThenNew([&](CWnd* box) {  // a question over the monitor, where one is asked
      asked = true;
      BoxDriver::Click(box, c.answer);
    });
    Failsafe(driver);
    EXPECT_EQ(1, monitor.DoModal());
    theApp.SetPendingWindowKind(0);
    EXPECT_EQ(c.asked, asked);
    EXPECT_EQ(c.requests, Requests());
    EXPECT_EQ(c.quizRunsAfter, !Locked(&appTavLumora::m_practiceId).IsEmpty());
    // A close that sends the stop pauses once for 500 ms, and a close that sends nothing does not
    // pause.
    EXPECT_EQ(c.requests.empty() ? std::vector<unsigned>{} : std::vector<unsigned>{500}, g_sleeps);
    PumpPosted();
    EXPECT_EQ(1, parent.closed) << "one 0x8200 to the parent";
    if (c.quiz && !c.quizRunsAfter) {
      EXPECT_EQ(0, theApp.Activity());
    }
    // Ends the quiz that this close left running, so the next case starts its own from a clean
    // state.
    if (c.quizRunsAfter) theApp.ServerRequest(19);
  }
}

// The monitor's front timer leaves the foreground to its own question, which keeps the keys.
TEST_F(MonitorTest, OwnQuestionKeepsTheForegroundThroughTheFrontTimer) {
  StartQuiz();
  ParentWindow parent("monitor parent");
  RecordingMonitor monitor(&parent, Locked(&appTavLumora::m_practiceId).GetString(), 0);
  bool asked = false, boxKeptFront = false;
  BoxDriver driver;
  driver.Then([&](CWnd* box) { box->PostMessage(WM_COMMAND, IDOK, 0); });  // "閉じる" asks
  driver.ThenNew([&](CWnd* box) {  // the question "閉じる" opened
    // If no question opened, the step may meet the monitor itself; returning leaves asked false,
    // and the test fails on that instead of clicking in the wrong window.
    if (box == &monitor) return;
    asked = true;
    ::SetForegroundWindow(box->m_hWnd);
    // The timer message is sent by hand, so the handler has finished before the next line looks at
    // the foreground and no real timer period has to pass.
    monitor.SendMessage(WM_TIMER, 2001, 0);
    boxKeptFront = ::GetForegroundWindow() == box->m_hWnd && ::GetActiveWindow() == box->m_hWnd;
    BoxDriver::Click(box, IDCANCEL);  // "締切らない"
  });
  Failsafe(driver);
  monitor.DoModal();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(boxKeptFront);
  PumpPosted();
  theApp.ServerRequest(19);
}

// Here no close button was used, so nobody has decided about the quiz before the window goes.
// Destruction then sends the stop, but only if the quiz is still the current activity; otherwise
// it would end a distribution that has taken its place.
TEST_F(MonitorTest, DestroyingAnUnsettledModelessMonitorEndsOnlyAQuiz) {
  struct Case {
    const char* name;
    bool distributionInstead;
    std::vector<std::string> requests;
  } cases[] = {
      {"quiz running: stopped", false, {"stop"}},
      {"a distribution started meanwhile survives", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartQuiz();
    BoxDriver driver;  // the tool bar's stack entry
    auto* monitor = new RecordingMonitor(nullptr, Locked(&appTavLumora::m_practiceId), 0);
    ASSERT_TRUE(monitor->Create(M::IDD, nullptr));
    monitor->ShowWindow(SW_SHOWNORMAL);
    if (c.distributionInstead) {
      // The quiz is ended behind the open monitor's back and a distribution started. The requests
      // for both are forgotten, so what is left in the list comes from the destruction alone.
      ASSERT_EQ(1, theApp.ServerRequest(19));
      char picture[] = "p.png";
      theApp.m_distributionRoot = "C:\\nonexistent-folder";
      ASSERT_EQ(1, theApp.ServerRequest(1, picture));
      fixture.server.ClearRequests();
    }
    const int activity = theApp.Activity();
    monitor->DestroyWindow();
    delete monitor;
    EXPECT_EQ(c.requests, Requests());
    if (c.distributionInstead) {
      EXPECT_EQ(activity, theApp.Activity());
      EXPECT_FALSE(Locked(&appTavLumora::m_paintboardId).IsEmpty());
    } else {
      EXPECT_TRUE(Locked(&appTavLumora::m_practiceId).IsEmpty());
    }
    theApp.SetActivity(0);
  }
}

// The stack holds the tool bar, the monitor and the message box when the monitor goes. It has to
// remove its own entry from the middle; removing the top one would drop the message box, which is
// still open.
TEST_F(MonitorTest, AModelessMonitorClosingUnderAModalScreenDropsItsOwnEntry) {
  ASSERT_TRUE(fixture.LogIn());
  BoxDriver driver;
  auto* monitor = new RecordingMonitor(nullptr, nullptr, 0);
  ASSERT_TRUE(monitor->Create(M::IDD, nullptr));
  std::vector<int> kinds;
  CWnd* top = nullptr;
  CMessageBox box;
  driver.When(BoxDriver::Is<CMessageBox>(), [&](CWnd* modal) {
    monitor->DestroyWindow();
    // The monitor was created on the heap and is deleted by the test itself, after its window is
    // destroyed and while the modal loop still runs.
    delete monitor;
    monitor = nullptr;
    for (const auto& e : theApp.CopyWindowStack()) kinds.push_back(e.kind);
    top = BoxDriver::TopBox();
    static_cast<CDialog*>(modal)->EndDialog(IDOK);
  });
  Failsafe(driver);
  box.ShowMessage(0, "モーダル");
  EXPECT_EQ((std::vector<int>{WindowKindToolBar, WindowKindMessageBox}), kinds);
  EXPECT_EQ(&box, top);
}

// The board buttons and the two arrows exclude each other: with mediaBoard 0 and a peer host the
// board pair shows, and in the other two cases the arrows do.
TEST_F(MonitorTest, BoardButtonsOnlyOnATeacherPcWithAPeer) {
  struct Case {
    int mediaBoard;
    const char* peer;
    bool board;
  } cases[] = {{0, "127.0.0.1", true}, {0, "", false}, {1, "127.0.0.1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mediaBoard);
    theApp.m_mediaBoard = c.mediaBoard;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_peerHost = c.peer;
    }
    RecordingMonitor monitor(nullptr, nullptr, 0);
    bool shown[4] = {};
    RunModal(monitor, [&](RecordingMonitor& m) {
      const int ids[] = {M::IDC_SHOW_ON_BOARD, M::IDC_MINIMIZE_BOARD, M::IDC_MOVE_RIGHT, M::IDC_MOVE_LEFT};
      for (int i = 0; i < 4; ++i) shown[i] = BoxDriver::Visible(&m, ids[i]);
    });
    EXPECT_EQ(c.board, shown[0]);
    EXPECT_EQ(c.board, shown[1]);
    EXPECT_EQ(!c.board, shown[2]);
    EXPECT_EQ(!c.board, shown[3]);
  }
  theApp.m_mediaBoard = 0;
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_peerHost.Empty();
}

// A blackboard PC that answers "NONE" (restarted, it no longer knows this PC) shows
// nothing: the teacher is told the link is dead.
TEST_F(MonitorTest, BoardButtonsSendTheScreenStateAs401And402) {
  ASSERT_TRUE(fixture.LogIn());
  struct Case {
    int button;
    const char* command;
    std::string reply;
    std::vector<std::string> boxes;
  } cases[] = {{M::IDC_SHOW_ON_BOARD, "401 ", "OK", {}},
               {M::IDC_MINIMIZE_BOARD, "402 ", "OK", {}},
               {M::IDC_SHOW_ON_BOARD, "401 ", FormatBoardReply("NONE"), {"接続が切れました。"}},
               {M::IDC_MINIMIZE_BOARD, "402 ", FormatBoardReply("NONE"), {"接続が切れました。"}}};
  for (const Case& c : cases) {
    // Replies may carry a zero byte, so the trace text stops there. "OK" has none; find then
    // returns npos and substr keeps the whole text.
    SCOPED_TRACE(c.command + c.reply.substr(0, c.reply.find('\0')));
    SchoolServerFixture::Boxes().clear();
    OneShotPeer peer(c.reply);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_peerHost = "127.0.0.1";
      theApp.m_peerPort.Format("%d", peer.m_port);
    }
    RecordingMonitor monitor(nullptr, nullptr, 1);
    std::string expectedState;
    RunModal(monitor, [&](RecordingMonitor& m) {
      char state[2048] = {};
      m.Click(c.button);
      // Built while the monitor is still open and right after the click, so it describes the same
      // screens that the button's request did. After the close the state would differ.
      theApp.BuildScreenState(state, sizeof state, 0);
      expectedState = state;
    });
    std::string request = peer.m_request.substr(0, peer.m_request.find('\0'));
    EXPECT_EQ(c.command + expectedState, request);
    EXPECT_EQ(c.boxes, SchoolServerFixture::Boxes());
    // The hundreds tell the kind of page and the rest the number of choices: 104 / 100 * 100 is
    // 100, the summary, while a chart with four choices is plain 4 and would give 0.
    EXPECT_EQ(100, theApp.m_analyzerView / 100 * 100) << "shown page kind: the summary (no page under test)";
  }
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_peerHost.Empty();
  theApp.m_peerPort.Empty();
}

TEST_F(MonitorTest, ThePageWaitEndsAtItsLimitAndALateCompletionStillZooms) {
  ASSERT_TRUE(fixture.LogIn());
  RecordingMonitor monitor(nullptr, nullptr, 0);
  monitor.pageEnds = false;
  int zoomsOpen = -1, zoomsLate = -1;
  RunModal(monitor, [&](RecordingMonitor& m) {
    zoomsOpen = m.zooms;
    // Plays a page that completes after the wait has given up. The zoom must be applied again,
    // since the first one was done before the page was there.
    m.SendMessage(kMonitorPageCompleteMessage, 0, 0);
    zoomsLate = m.zooms;
  });
  EXPECT_EQ(1, zoomsOpen) << "the opening wait gave up and zoomed";
  EXPECT_EQ(2, zoomsLate);
}

TEST_F(MonitorTest, ADeletedMonitorEndsItsOwnPageWaitUntouched) {
  ASSERT_TRUE(fixture.LogIn());
  BoxDriver driver;
  // Static because the two lambdas below are passed as plain function pointers and cannot capture.
  // The flag is set back by hand, as a static would keep its value if the test ran again in the
  // same process.
  static RecordingMonitor* monitor = nullptr;
  static bool deleted = false;
  deleted = false;
  monitor = new RecordingMonitor(nullptr, nullptr, 0);
  ASSERT_TRUE(monitor->Create(M::IDD, nullptr));
  // Changed after Create, so the opening wait ends at once and the wait under test is the one that
  // the switch button starts.
  monitor->pageEnds = false;
  g_monitorTickMs = nullptr;  // the real clock: the wait must end by the deletion, not the limit
  // The tool bar deletes the monitor while its switch waits for the page.
  monitor->onNavigate = [](RecordingMonitor*) {
    // A timer without a window is run by whichever loop dispatches this thread's messages, here
    // the page wait itself. The monitor is therefore deleted while its own command handler is
    // still on the call stack, and the wait must notice this without reading a member.
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      if (!monitor) return;
      monitor->DestroyWindow();
      delete monitor;
      monitor = nullptr;
      deleted = true;
    });
  };
  const unsigned long long start = GetTickCount64();
  // Taken beforehand, because the object no longer exists when SendMessage returns; from then on
  // only the handle may be used.
  HWND window = monitor->m_hWnd;
  ::SendMessage(window, WM_COMMAND, M::IDC_SWITCH, 0);
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_LT(GetTickCount64() - start, 5000u);
}

TEST_F(MonitorTest, TheMirrorTakesTheLargestSizeAtTheWorkAreaCorner) {
  SetWorkArea({20, 10, 1620, 1210});
  theApp.SetPendingWindowKind(WindowKindCapScreen);
  RecordingMonitor monitor(nullptr, nullptr, 0);
  CRect window;
  RunModal(monitor, [&](RecordingMonitor& m) { m.GetWindowRect(window); });
  EXPECT_EQ(1, monitor.m_mirrored);
  EXPECT_EQ(0, theApp.PendingWindowKind());
  EXPECT_EQ(20, window.left);
  EXPECT_EQ(10, window.top);
  // The mirror keeps the monitor's proportions, so one side fills the 1600 x 1200 area and the
  // other may fall short. A base of 842 x 619, for example, becomes 1600 x 1176.
  EXPECT_TRUE(window.Width() == 1600 || window.Height() == 1200) << window.Width() << "x" << window.Height();
}

// Switches to the summary and back, then presses the deadline button. The caption names the page
// the next press leads to: "グラフ表示" while the summary is shown, "状況表示" while the chart is.
TEST_F(MonitorTest, SwitchAndDeadline) {
  StartQuiz();
  theApp.m_analyzerView = 4;  // four choices
  const std::string practice = Locked(&appTavLumora::m_practiceId).GetString();
  RecordingMonitor monitor(nullptr, practice.c_str(), 0);
  struct Seen {
    CString caption;
    int view;
    std::string page;
  };
  std::vector<Seen> seen;
  bool deadlineShown = false, deadlineEnabled = true;
  RunModal(monitor, [&](RecordingMonitor& m) {
    for (int i = 0; i < 2; ++i) {
      m.Click(M::IDC_SWITCH);
      seen.push_back({BoxDriver::Text(&m, M::IDC_SWITCH), theApp.m_analyzerView, PageOf(m.addresses.back())});
    }
    deadlineShown = BoxDriver::Visible(&m, M::IDC_DEADLINE);
    // The switches are over, so the list compared below holds just the deadline's requests: the
    // summary check first, then the stop.
    fixture.server.ClearRequests();
    m.Click(M::IDC_DEADLINE);
    deadlineEnabled = m.GetDlgItem(M::IDC_DEADLINE)->IsWindowEnabled() != FALSE;
  });
  ASSERT_EQ(2u, seen.size());
  EXPECT_STREQ("グラフ表示", seen[0].caption);
  EXPECT_EQ(104, seen[0].view);
  EXPECT_EQ(0u, seen[0].page.find("classworkteacher/touchanalyzer/summary.action?at=init&practiceId=" + practice));
  EXPECT_STREQ("状況表示", seen[1].caption);
  EXPECT_EQ(4, seen[1].view);
  EXPECT_EQ(0u, seen[1].page.find("touch-analyzer-pie-chart.action?practiceId=" + practice));
  EXPECT_TRUE(deadlineShown);
  EXPECT_EQ((std::vector<std::string>{"check-summary-json.action", "stop"}), Requests());
  EXPECT_FALSE(deadlineEnabled);
  EXPECT_EQ(0, theApp.m_analyzerView);
  EXPECT_EQ(0, theApp.Activity());
}

TEST_F(MonitorTest, ArrowsSwapCloseAndDeadlineAndTheClientAreaDragsTheWindow) {
  theApp.m_mediaBoard = 1;  // no board buttons: the arrows act
  RecordingMonitor monitor(nullptr, nullptr, 0);
  auto left = [](CWnd* m, int id) { return BoxDriver::Rect(m, id).left; };
  auto right = [](CWnd* m, int id) { return BoxDriver::Rect(m, id).right; };
  bool closeRight = false, closeBack = false, groupRight = false, groupBack = false;
  CRect before, after;
  RunModal(monitor, [&](RecordingMonitor& m) {
    m.Click(M::IDC_MOVE_RIGHT);
    closeRight = left(&m, IDOK) > left(&m, M::IDC_DEADLINE);
    // Touching edges prove both the order and the absence of gaps: back, next, switch, close on
    // the right side, and close, switch, back, next on the left. Deadline takes the opposite side
    // each time.
    groupRight = right(&m, M::IDC_HISTORY_BACK) == left(&m, M::IDC_HISTORY_NEXT) &&
                 right(&m, M::IDC_HISTORY_NEXT) == left(&m, M::IDC_SWITCH) && right(&m, M::IDC_SWITCH) == left(&m, IDOK);
    m.Click(M::IDC_MOVE_LEFT);
    closeBack = left(&m, IDOK) < left(&m, M::IDC_DEADLINE);
    groupBack = right(&m, IDOK) == left(&m, M::IDC_SWITCH) && right(&m, M::IDC_SWITCH) == left(&m, M::IDC_HISTORY_BACK) &&
                right(&m, M::IDC_HISTORY_BACK) == left(&m, M::IDC_HISTORY_NEXT);

    m.GetWindowRect(before);
    m.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    m.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 30));
    // Client points follow the moved window: the cursor stays at the grab point plus its way.
    m.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 20));
    m.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(90, 90));  // released: no more moves
    m.GetWindowRect(after);
  });
  EXPECT_TRUE(closeRight);
  EXPECT_TRUE(groupRight);
  EXPECT_TRUE(closeBack);
  EXPECT_TRUE(groupBack);
  // The grab at (10, 10) and the move to (40, 30) shift the window by 30 and 20. The release at
  // (30, 20) is measured in the moved window and adds another 20 and 10, which makes 50 and 30;
  // the later move to (90, 90) adds nothing.
  EXPECT_EQ(before.left + 50, after.left);
  EXPECT_EQ(before.top + 30, after.top);
  EXPECT_EQ(before.Size(), after.Size());
  EXPECT_EQ(0, monitor.m_dragging);
  theApp.m_mediaBoard = 0;
}

}  // namespace
