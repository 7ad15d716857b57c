// The countdown windows as real windows: ticks sent as the timer's WM_TIMER, the bells
// counted by a sink in place of the wave player, the colours read from the brush the
// window paints with, the state the board link asks for, and the closing step.
#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/BoardFixture.h"
#include "tests/support/real_clock.h"
#include "tests/support/shot_path.h"
#include "tests/teacher/app/BoxDriver.h"
#include "tests/teacher/connect/SchoolServerFixture.h"
#include "tests/teacher/connect/WindowShot.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/tools/CTimerDlg.h"
#include "teacher/tools/CountdownIds.h"
#include "teacher/tools/CountdownSound.h"
#include "teacher/tools/TimerScreen.h"

namespace {

class CountingSink : public ISoundSink {
 public:
  void Play(const std::string& path, int times) override {
    plays += times;
    lastPath = path;
  }
  int plays = 0;
  std::string lastPath;
};

void NoSleep(unsigned) {}

std::string Shot(HWND window, const char* name) {
  std::string path = ShotPath(name);
  EXPECT_TRUE(SaveWindowShot(window, path.c_str())) << name;
  printf("screenshot: %s/%s\n", SCREENSHOT_DIR, name);
  return path;
}

void Tick(CWnd* window) { window->SendMessage(WM_TIMER, ID_COUNTDOWN_TIMER, 0); }

std::string Text(CWnd* window, int id) {
  CString text;
  window->GetDlgItemText(id, text);
  return text.GetString();
}

// The colour the dialog paints its background with.
COLORREF BackgroundOf(CWnd* window) {
  HDC dc = ::GetDC(window->m_hWnd);
  HBRUSH brush = reinterpret_cast<HBRUSH>(window->SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(window->m_hWnd)));
  ::ReleaseDC(window->m_hWnd, dc);
  LOGBRUSH info = {};
  GetObject(brush, sizeof info, &info);
  return info.lbColor;
}

class CountdownWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCountdownSound(&sink);
    g_boardSleep = &NoSleep;
    theApp.SetPendingWindowKind(0);
    theApp.WriteProfileString("Alarm", "color1", "0,0,255");
    theApp.WriteProfileString("Alarm", "color2", nullptr);
    theApp.WriteProfileString("Alarm", "colorE", nullptr);
    if (theApp.CopyWindowStack().empty()) theApp.PushWindow(nullptr, WindowKindToolBar);
  }
  void TearDown() override {
    SetCountdownSound(nullptr);
    theApp.SetPendingWindowKind(0);
  }
  CountingSink sink;
};

}  // namespace

TEST_F(CountdownWindows, TimerDlgCountsDownRingsOnceAndRepaintsSilently) {
  const COLORREF white = 0xFFFFFF, bell1 = 0x00FFFF;
  CTimerDlg dlg(2, 1, 0, 1, 0, &white, &bell1, nullptr);
  ASSERT_TRUE(dlg.Create(IDD_TIMER_DLG));
  dlg.ShowWindow(SW_SHOWNOACTIVATE);
  EXPECT_TRUE(dlg.GetExStyle() & WS_EX_LAYERED);
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(dlg.m_hWnd, nullptr, &alpha, &flags));
  EXPECT_EQ(DWORD(LWA_ALPHA), flags);
  EXPECT_EQ(255, alpha);
  ASSERT_NE(nullptr, dlg.GetDlgItem(AFX_IDW_STATUS_BAR));
  EXPECT_EQ(RGB(255, 255, 255), BackgroundOf(&dlg));

  // The seconds the window shows and what each sets off (colour 1 set to blue).
  const struct {
    int second;
    const char* text;
    int plays;
    COLORREF background;
  } steps[] = {
      {120, "あと 2 分", 0, RGB(255, 255, 255)},
      {61, "あと 2 分", 0, RGB(255, 255, 255)},
      {60, "あと 2 分", 1, RGB(0, 0, 255)},  // the first bell, colour 1
      {59, "あと 59秒", 1, RGB(0, 0, 255)},
      {1, "あと 01秒", 1, RGB(0, 0, 255)},
      {0, "おわり", 4, RGB(255, 0, 0)},      // three plays of the end bell, the end colour
  };
  int second = 120;
  for (const auto& step : steps) {
    while (second >= step.second) {
      Tick(&dlg);
      --second;
    }
    EXPECT_EQ(step.text, Text(&dlg, IDC_TIMER_BIGTEXT)) << step.second;
    EXPECT_EQ(step.plays, sink.plays) << step.second;
    EXPECT_EQ(step.background, BackgroundOf(&dlg)) << step.second;
    if (step.second == 60) Shot(dlg.m_hWnd, "CTimerDlg_opaque.png");
  }
  EXPECT_EQ(-1, dlg.m_countdown.m_remaining);
  // Repaints, resizes and stray ticks after the end play nothing more.
  dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
  dlg.SetWindowPos(nullptr, 0, 0, 700, 300, SWP_NOMOVE | SWP_NOZORDER);
  Tick(&dlg);
  dlg.UpdateWindow();
  EXPECT_EQ(4, sink.plays);
  EXPECT_EQ("おわり", Text(&dlg, IDC_TIMER_BIGTEXT));
  EXPECT_NE(std::string::npos, sink.lastPath.find("\\timer.wav"));
  dlg.DestroyWindow();
}

TEST_F(CountdownWindows, TimerDlgKeyedLayoutAndBar) {
  CTimerDlg dlg(10, 5, 3, 1, 0, nullptr, nullptr, nullptr);
  ASSERT_TRUE(dlg.Create(IDD_TIMER_DLG));
  dlg.SetWindowPos(nullptr, 40, 40, 640, 300, SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  COLORREF key = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(dlg.m_hWnd, &key, nullptr, &flags));
  EXPECT_EQ(DWORD(LWA_COLORKEY), flags);
  EXPECT_EQ(RGB(255, 255, 255), key);
  for (int i = 0; i < 23; ++i) Tick(&dlg);  // 600 .. 578: the bar of 578 s shows 38 marks
  EXPECT_EQ("あと 10 分", Text(&dlg, IDC_TIMER_BIGTEXT));
  std::string bar = Text(&dlg, IDC_TIMER_BARTEXT);
  ASSERT_EQ(120u, bar.size());
  EXPECT_EQ(0, bar.compare(0, 2 * 38, [] {
              std::string marks;
              for (int i = 0; i < 38; ++i) marks += "■";
              return marks;
            }()));

  // The layout: big text, bar text and button stacked above the status bar.
  CRect client, big, barRect, button, status;
  dlg.GetClientRect(client);
  big = BoxDriver::Rect(&dlg, IDC_TIMER_BIGTEXT);
  barRect = BoxDriver::Rect(&dlg, IDC_TIMER_BARTEXT);
  button = BoxDriver::Rect(&dlg, IDOK);
  status = BoxDriver::Rect(&dlg, AFX_IDW_STATUS_BAR);
  const int hc = client.Height() - button.Height() - status.Height();
  EXPECT_EQ(client.Width(), big.Width());
  EXPECT_EQ(hc / 6, big.top);
  EXPECT_EQ(hc - hc / 3, big.Height());
  EXPECT_EQ(hc + hc / 6 - hc / 3, barRect.top);
  EXPECT_EQ(client.bottom, status.bottom);
  EXPECT_EQ(status.top, button.bottom);
  EXPECT_EQ((client.Width() - button.Width()) / 2, button.left);
  Shot(dlg.m_hWnd, "CTimerDlg_keyed.png");

  // The state the board link reports, and no colour at all without a background.
  int values[4];
  unsigned colors[3];
  dlg.GetCountdownState(values, colors);
  EXPECT_EQ(577, values[0]);
  EXPECT_EQ(300, values[1]);
  EXPECT_EQ(180, values[2]);
  EXPECT_EQ(0u, colors[0]);
  dlg.DestroyWindow();
}

TEST_F(CountdownWindows, MirrorOnlyForTheWindowsOwnPendingKind) {
  TimerStateValues reply;
  ASSERT_TRUE(ParseTimerState("125,300,180,1,FFFFFFFF,0000FFFF,00FF00FF", reply));
  const COLORREF bg = reply.background, c1 = reply.firstColor, c2 = reply.secondColor;
  const struct {
    int pending;
    bool mirrored;
    int start;
    int pendingAfter;
  } cases[] = {
      {WindowKindTimerDlg, true, 124, 0},
      {WindowKindTimerScreen, false, 125 * 60, WindowKindTimerScreen},  // another window's kind
      {1, false, 125 * 60, 1},                                          // the closing of screens
  };
  for (const auto& c : cases) {
    theApp.SetPendingWindowKind(c.pending);
    CTimerDlg dlg(reply.remaining, reply.firstBell, reply.secondBell, reply.endBell, 0, &bg, &c1, &c2);
    EXPECT_EQ(c.mirrored, dlg.m_countdown.Mirrored()) << c.pending;
    EXPECT_EQ(c.start, dlg.m_countdown.m_remaining) << c.pending;
    ASSERT_TRUE(dlg.Create(IDD_TIMER_DLG));
    EXPECT_EQ(c.pendingAfter, theApp.PendingWindowKind()) << c.pending;
    if (c.mirrored) {
      // Both bells passed on the other PC: colour 2 from the start, without a sound.
      EXPECT_EQ(RGB(255, 0, 255), BackgroundOf(&dlg));
      Tick(&dlg);
      EXPECT_EQ("あと 02:04", Text(&dlg, IDC_TIMER_BIGTEXT));
      EXPECT_EQ(0, sink.plays);
    }
    dlg.DestroyWindow();
  }
}

TEST_F(CountdownWindows, TimerScreenCoversTheMonitorAndAClickCloses) {
  SchoolServerFixture school;
  ASSERT_TRUE(school.Started());
  ASSERT_TRUE(school.LogIn());
  const COLORREF bell2 = 0xFF00FF;
  TimerScreen screen(nullptr, 2, 0, 1, 1, nullptr, nullptr, &bell2);
  BoxDriver driver;
  RECT covered = {};
  std::string bar;
  int plays = -1;
  COLORREF bellPixel = 0;
  driver.Then([&](CWnd* top) {
    ASSERT_EQ(&screen, top);
    top->GetWindowRect(&covered);
    EXPECT_TRUE(top->GetExStyle() & WS_EX_TOPMOST);
    for (int i = 0; i < 2; ++i) Tick(top);  // 120, 119
    bar = screen.m_barString;
    Shot(top->m_hWnd, "TimerScreen.png");  // over the frozen monitor
    for (int i = 0; i < 60; ++i) Tick(top);  // down to 60: the bell, the lone colour value
    plays = sink.plays;
    top->UpdateWindow();
    HDC dc = ::GetDC(top->m_hWnd);
    bellPixel = GetPixel(dc, 5, 5);
    ::ReleaseDC(top->m_hWnd, dc);
    Shot(top->m_hWnd, "TimerScreen_bell.png");
    top->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  });
  EXPECT_EQ(1, screen.DoModal());
  POINT cursor;
  GetCursorPos(&cursor);
  MONITORINFO monitor = {sizeof monitor};
  GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor);
  EXPECT_TRUE(EqualRect(&monitor.rcMonitor, &covered));
  // The bar string of 119 s: 59 marks and one space, whole double-byte characters.
  std::string expected;
  for (int i = 0; i < 59; ++i) expected += "■";
  expected += "　";
  EXPECT_EQ(expected, bar);
  EXPECT_EQ(1, plays);
  EXPECT_EQ(RGB(0, 0, 255), bellPixel);  // colour 1 of the settings
  EXPECT_EQ(1u, theApp.CopyWindowStack().size());  // its entry went with it
  // Closing: the session check, nothing more outside a collection.
  auto requests = school.server.Requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("getTeacherInfo", requests[0].Field("at"));
}

// "dlgfull" runs maximised; a plain countdown opens centred at the mouse but wholly inside
// the work area of the mouse's monitor, at its edges too.
TEST_F(CountdownWindows, TimerDlgRunsMaximisedOrInsideTheWorkArea) {
  MONITORINFO monitor = {sizeof monitor};
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
  const RECT work = monitor.rcWork;
  struct Case {
    const char* name;
    int maximize;
    POINT cursor;
  } cases[] = {
      {"dlgfull", 1, {(work.left + work.right) / 2, (work.top + work.bottom) / 2}},
      {"bottom right corner", 0, {work.right - 2, work.bottom - 2}},
      {"top left corner", 0, {work.left + 1, work.top + 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetCursorPos(c.cursor.x, c.cursor.y));
    CTimerDlg dlg(5, 0, 0, 0, c.maximize, nullptr, nullptr, nullptr);
    BoxDriver driver;
    bool zoomed = false;
    CRect at;
    driver.Then([&](CWnd* top) {
      zoomed = ::IsZoomed(top->m_hWnd) != FALSE;
      top->GetWindowRect(at);
      static_cast<CDialog*>(top)->EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(c.maximize > 0, zoomed);
    if (c.maximize > 0) continue;
    EXPECT_GE(at.left, work.left);
    EXPECT_GE(at.top, work.top);
    EXPECT_LE(at.right, work.right);
    EXPECT_LE(at.bottom, work.bottom);
  }
}

TEST_F(CountdownWindows, ClosingAnEndedCountdownAsksToCollectOnlyInACollection) {
  SchoolServerFixture school;
  ASSERT_TRUE(school.Started());
  theApp.WriteProfileString("Config", "CollectsMode", "on");
  const struct {
    int activity;
    bool asked;
  } cases[] = {{9, true}, {29, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(school.LogIn());
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_activity = c.activity;
      theApp.m_paintboardId = "77";
    }
    CTimerDlg dlg(0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    BoxDriver driver;
    bool askedSeen = false;
    CString cancelCaption;
    driver.Then([&](CWnd* top) {
      Tick(top);  // "おわり"
      BoxDriver::Click(top, IDOK);
    });
    driver.ThenNew([&](CWnd* top) {  // the question, where one is asked
      askedSeen = true;
      cancelCaption = BoxDriver::Text(top, IDCANCEL);
      BoxDriver::Click(top, IDOK);  // yes
    });
    EXPECT_EQ(1, dlg.DoModal()) << c.activity;
    EXPECT_EQ(c.asked, askedSeen) << c.activity;
    if (c.asked) {
      EXPECT_STREQ("やめる", cancelCaption.GetString());  // the box's own default
    }
    std::vector<std::string> ats;
    for (const auto& r : school.server.Requests()) ats.push_back(r.Field("at"));
    std::vector<std::string> expected = {"getTeacherInfo"};
    if (c.asked) {  // the collect request comes with its own session check
      expected.push_back("getTeacherInfo");
      expected.push_back("collectUserData");
    }
    EXPECT_EQ(expected, ats) << c.activity;
  }
  theApp.WriteProfileString("Config", "CollectsMode", nullptr);
}

namespace {
struct Asker {
  BoardServerRun* server;
  std::vector<std::string> replies;
  std::atomic<int> count{0};  // replies so far, read by the test's thread
  std::atomic<bool> stop{false};
};
}  // namespace

TEST_F(CountdownWindows, BoardLinkGetsAWholeStateWhileTheWindowTicksAndCloses) {
  RecordingWindow main;
  BoardServerRun server(&main);
  server.Register("127.0.0.1");
  theApp.PushWindow(&main, WindowKindToolBar);
  const COLORREF white = 0xFFFFFF, bell1 = 0x00FFFF, bell2 = 0xFF00FF;
  CTimerDlg dlg(3, 2, 1, 1, 0, &white, &bell1, &bell2);
  Asker asker{&server, {}};
  HANDLE thread = nullptr;
  BoxDriver driver;
  driver.Then([&](CWnd*) {
    thread = CreateThread(
        nullptr, 0,
        [](void* a) -> DWORD {
          Asker& asker = *static_cast<Asker*>(a);
          while (!asker.stop) {
            asker.replies.push_back(asker.server->Send(330));
            ++asker.count;
          }
          return 0;
        },
        &asker, 0, nullptr);
  });
  // Each tick once the link has answered since the one before: states and questions interleave.
  auto answered = std::make_shared<int>(0);
  for (int i = 0; i < 70; ++i)
    driver.When([&asker, answered](CWnd*) { return asker.count > *answered; },
                [&asker, answered](CWnd* top) {
                  *answered = asker.count;
                  Tick(top);
                });
  driver.Then([](CWnd* top) { top->PostMessage(WM_COMMAND, IDCANCEL, 0); });
  const unsigned long long opened = RealMs();
  dlg.DoModal();
  const int ownTicks = static_cast<int>((RealMs() - opened) / 1000) + 1;  // the window's own timer's
  asker.stop = true;
  ASSERT_NE(nullptr, thread);
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  // Every reply while the window was there is a whole state; after it, the echo.
  int whole = 0;
  int last = 181;
  for (const std::string& reply : asker.replies) {
    TimerStateValues v;
    if (!ParseTimerState(reply, v)) {
      EXPECT_EQ("330 ", reply);
      continue;
    }
    ++whole;
    EXPECT_LE(v.remaining, last);
    EXPECT_GE(v.remaining, 180 - 70 - ownTicks);  // 70 ticks sent, and the window's own timer's
    last = v.remaining;
    EXPECT_EQ(120, v.firstBell);
    EXPECT_EQ(60, v.secondBell);
    EXPECT_EQ(1, v.endBell);
    EXPECT_EQ(0xFFFFFFFFu, v.background);
    EXPECT_EQ(0x0000FFFFu, v.firstColor);
    EXPECT_EQ(0x00FF00FFu, v.secondColor);
  }
  EXPECT_GT(whole, 1);
  EXPECT_LT(last, 180);
  EXPECT_EQ("330 ", server.Send(330));
}
