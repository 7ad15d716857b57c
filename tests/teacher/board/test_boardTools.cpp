// The board's tool commands: the drawing tools of the selection display and where they
// stand, print or minimise, the quiz's decisions, and the lesson timer on this PC or on
// the blackboard PC (commands 330 and 340 at a peer).
#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../app/BoxDriver.h"
#include "board_window.h"
#include "picture/pngcodec.h"
#include "support/BoardFixture.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/board/BoardLayout.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/connect/WindowShot.h"
#include "teacher/tools/AnalyzerHistory.h"
#include "teacher/tools/CCapScreen.h"
#include "teacher/tools/CSetAnaraizer.h"
#include "teacher/tools/CSetAnaraizerStart.h"
#include "teacher/tools/CTimerDlg.h"
#include "teacher/tools/QuizRules.h"
#include "teacher/tools/TimerScreen.h"
#include "teacher/tools/dlgSetAlarm.h"
#include "support/printer_seam.h"
#include "support/shot_path.h"

namespace {

// The window as the screen shows it, as a PNG under the build tree.
void SaveShot(HWND window, const char* name) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump(20);
  if (SaveWindowShot(window, ShotPath(name).c_str())) printf("screenshot: %s/%s\n", SCREENSHOT_DIR, name);
}

int g_menusClosed = 0;

struct FoundWindow {
  const char* className;
  const char* title;
  HWND window;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
  FoundWindow* found = reinterpret_cast<FoundWindow*>(data);
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  if (lstrcmpA(className, found->className) == 0 && IsWindowVisible(window) &&
      (!found->title || lstrcmpA(title, found->title) == 0)) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

// A visible window of this thread: tests run side by side on one desktop, and the first
// box or menu of the whole desktop may be another test's, leaving ours open for ever.
HWND OwnWindow(const char* className, const char* title) {
  FoundWindow found = {className, title, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), MatchWindow, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

// Cancels the print dialog of "印刷".
bool g_printDialogSeen = false;
void CALLBACK CancelPrintDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND print = OwnWindow("#32770", "画面の印刷")) {
    g_printDialogSeen = true;
    PostMessageA(print, WM_COMMAND, IDCANCEL, 0);
  }
}

BOOL CALLBACK FindShownMenu(HWND window, LPARAM found) {
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpA(className, "#32768") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Closes (and counts) a pop-up menu of this thread that a command opened. It keeps firing
// until the command returns, so a menu that shows late, or ignores one EndMenu, still goes.
void CALLBACK CloseShownMenu(HWND, UINT, UINT_PTR, DWORD) {
  static HWND lastClosed = nullptr;
  HWND menu = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindShownMenu, reinterpret_cast<LPARAM>(&menu));
  if (!menu) {
    lastClosed = nullptr;
    return;
  }
  if (menu != lastClosed) ++g_menusClosed;
  lastClosed = menu;
  EndMenu();
}

// Cancels a pen picker once it is on top of the window stack; notes whether it was the
// one of kind g_pickerKind.
int g_pickerKind = 0;
bool g_pickerSeen = false;
void CALLBACK CancelPicker(HWND, UINT, UINT_PTR, DWORD) {
  std::vector<WindowStackEntry> stack = theApp.CopyWindowStack();
  if (stack.empty() || !stack.back().hwnd) return;
  const int kind = stack.back().kind;
  if (kind != WindowKindLineWidth && kind != WindowKindSelectColor && kind != WindowKindEraserSize) return;
  g_pickerSeen = kind == g_pickerKind;
  PostMessage(stack.back().hwnd, WM_COMMAND, IDCANCEL, 0);
}

// Answers the program's own boxes with a button and keeps their texts; other screens on
// top of the stack are handed to `other`.
struct Screens {
  explicit Screens(int answer = 1) : m_answer(answer) {
    auto wanted = [this](CWnd* top) {
      return dynamic_cast<CMessageBox*>(top) || (m_other && !dynamic_cast<dlgPresentBoard*>(top));
    };
    m_driver.Whenever(wanted, [this](CWnd* top) {
      if (CMessageBox* message = dynamic_cast<CMessageBox*>(top)) {
        m_texts.push_back(message->m_message.GetString());
        message->EndDialog(m_answer);
      } else {
        m_other(top);
      }
    });
  }
  BoxDriver m_driver;
  int m_answer;
  std::vector<std::string> m_texts;
  std::function<void(CWnd*)> m_other;
};

class Tools : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_windowStack.clear();
      theApp.m_peerHost.Empty();
      theApp.m_peerPort.Empty();
    }
    theApp.m_mediaBoard = 0;
    theApp.PushWindow(nullptr, WindowKindToolBar);
  }
  void TearDown() override {
    Board::TearDown();
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_windowStack.clear();
    theApp.m_peerHost.Empty();
    theApp.m_peerPort.Empty();
    theApp.m_pendingWindowKind = 0;
    theApp.m_mediaBoard = 0;
  }
  void Command(int id) { SendMessage(board_->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // A command whose pop-up menu, if it opens one, is closed; the log it wrote. (The boxes
  // of pending features go to the recording hook of the fixture.)
  std::string PendingCommand(int id) {
    MarkLog();
    UINT_PTR timer = SetTimer(nullptr, 0, 20, CloseShownMenu);
    Command(id);
    KillTimer(nullptr, timer);
    return LogSinceStart();
  }
  bool Visible(int id) { return IsWindowVisible(GetDlgItem(board_->m_hWnd, id)) != FALSE; }
  bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(board_->m_hWnd, id)) != FALSE; }
  void SetPeer(int port) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost = "127.0.0.1";
    theApp.m_peerPort = std::to_string(port).c_str();
  }
};

// In the row positions the drawing tools stand in the row, at their design lefts (left in
// the caption line they lay over "黒板表示" and "黒板最小").
TEST(BoardToolsLayout, DrawingToolsGoWithTheRow) {
  BoardLayoutInput in;
  in.width = 800;
  in.height = 600;
  in.units = {8, 16};  // one dialog unit = 2 pixels both ways: the caption line is 20 high
  struct Expect {
    int position, id, x, y;
  } expects[] = {
      {0, 1042, 36, 24}, {0, 1043, 68, 24}, {0, 1044, 100, 24}, {0, 1045, 164, 24},
      {2, 1042, 36, 564}, {2, 1043, 68, 564}, {2, 1044, 100, 564}, {2, 1045, 164, 564},
  };
  for (const Expect& e : expects) {
    in.btnPosition = e.position;
    std::map<int, ControlPlace> places;
    for (const ControlPlace& p : ComputeBoardLayout(in)) places[p.id] = p;
    ASSERT_TRUE(places.count(e.id)) << e.position << " " << e.id;
    EXPECT_EQ(places[e.id].x, e.x) << e.position << " " << e.id;
    EXPECT_EQ(places[e.id].y, e.y) << e.position << " " << e.id;
  }
}

TEST_F(Tools, DrawingToolsActInTheSelectionDisplayAndTheSecondPressOpensTheMenu) {
  Open();
  DrawingLayer& layer = board_->m_grid.m_drawingLayer;
  // Outside the selection display the tools do nothing.
  Command(1042);
  EXPECT_EQ(layer.m_tool, DrawingLayer::kPen);
  for (int i : {2, 3, 4, 5}) board_->m_grid.m_cells[i]->m_picked = 1;
  board_->SetSelectionMode(true);
  ASSERT_TRUE(Visible(1043));
  // The drawing tools in the row (the grid's picture under Wine may lag: its frames are
  // drawn through Direct2D).
  SaveShot(board_->m_hWnd, "board_selection_tools_row.png");
  struct Step {
    int id;
    int tool;
    bool pointerEnabled;
    UINT cursor;  // the layer's cursor: 0 the arrow
    bool menu;    // the tool's menu opened
  } steps[] = {
      {1042, DrawingLayer::kPointer, false, 0, false},
      {1044, DrawingLayer::kEraser, true, 365, false},
      {1044, DrawingLayer::kEraser, true, 365, true},  // the second press: the menu
      {1043, DrawingLayer::kPen, true, 361, false},
      {1043, DrawingLayer::kPen, true, 361, true},
      {1045, DrawingLayer::kPen, true, 361, false},
      {1042, DrawingLayer::kPointer, false, 0, false},
  };
  for (const Step& s : steps) {
    int menus = g_menusClosed;
    std::string log = PendingCommand(s.id);
    EXPECT_EQ(layer.m_tool, s.tool) << s.id;
    EXPECT_EQ(layer.m_cursor, s.cursor ? DrawingCursor(s.cursor) : LoadCursor(nullptr, IDC_ARROW)) << s.id;
    EXPECT_EQ(Enabled(1042), s.pointerEnabled) << s.id;
    EXPECT_EQ(g_menusClosed - menus, s.menu ? 1 : 0) << s.id;
    EXPECT_EQ(log.find("not available"), std::string::npos) << s.id;
  }
  // Clear empties what the pen drew.
  Command(1043);
  ASSERT_EQ(layer.m_tool, DrawingLayer::kPen);
  ASSERT_TRUE(layer.BeginStroke(1, 30, 30));
  layer.EndStroke();
  ASSERT_NE(GetPixel(layer.m_maskDC, 30, 30), RGB(0, 0, 0));
  Command(1045);
  EXPECT_EQ(GetPixel(layer.m_maskDC, 30, 30), RGB(0, 0, 0));
  // The menu's commands open their pickers (cancelled here; the pickers' own tests choose).
  const struct {
    UINT id;
    int kind;
  } pickers[] = {{32772u, WindowKindLineWidth}, {32773u, WindowKindSelectColor}, {32774u, WindowKindEraserSize}};
  for (const auto& p : pickers) {
    g_pickerKind = p.kind;
    g_pickerSeen = false;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, CancelPicker);
    board_->m_grid.SendMessage(WM_COMMAND, p.id, 0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_pickerSeen) << p.id;
  }
}

TEST_F(Tools, PrintWithoutPicksOffersToMinimiseAndComesBack) {
  Open();
  {
    Screens screens(2);  // cancel: nothing
    Command(1052);
    ASSERT_EQ(screens.m_texts.size(), 1u);
    EXPECT_EQ(screens.m_texts[0].rfind("未選択では印刷できません。", 0), 0u);
    EXPECT_TRUE(IsWindowVisible(board_->m_hWnd));
  }
  {
    // Yes: the board hides behind the minimised bar with both buttons; "一覧" brings it
    // back.
    Screens screens(1);
    bool bothButtons = false;
    screens.m_other = [&](CWnd* top) {
      if (CMiniBtn* mini = dynamic_cast<CMiniBtn*>(top)) {
        bothButtons = BoxDriver::Visible(mini, IDOK) && BoxDriver::Visible(mini, IDCANCEL);
        BoxDriver::Click(mini, IDOK);
      }
    };
    Command(1052);
    EXPECT_TRUE(bothButtons);
    EXPECT_TRUE(IsWindowVisible(board_->m_hWnd));
    EXPECT_EQ(theApp.m_miniBar, nullptr);
  }
  // With a pick the print dialog opens (cancelled here).
  board_->m_grid.m_cells[0]->m_picked = 1;
  TestPrinter printer(800, 550, 100);
  g_printDialogSeen = false;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, CancelPrintDialog);
  Command(1052);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(g_printDialogSeen);
  EXPECT_TRUE(IsWindowVisible(board_->m_hWnd));
}

// The requests other than session checks and lesson look-ups since the last call.
size_t ActingRequests(standin::SchoolServer& server) {
  size_t n = 0;
  for (const standin::RecordedRequest& r : server.Requests())
    if (r.path.find("demologin") == std::string::npos && r.Field("at") != "findLessonInfo") ++n;
  server.ClearRequests();
  return n;
}

// The quiz during a picture distribution: a cancel leaves it running and sends nothing; yes
// ends it first, then the set-up opens on the stored choice kind's radio position (never the
// kind's id) and its cancel sends nothing more.
TEST_F(Tools, QuizEndsTheRunningDistributionOnlyWhenTheTeacherAgrees) {
  SchoolServerFixture server;
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(server.LogIn());
  theApp.m_autoSend = 1;
  Open();
  char none[1] = "";
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_paintMode = 2;
    theApp.m_choiceId = 3;  // "いろは", shown on the radio of "アイウ"
  }
  ASSERT_EQ(theApp.ServerRequest(2, none), 1);
  server.server.ClearRequests();
  {
    Screens screens(2);
    screens.m_other = [](CWnd* top) { ADD_FAILURE() << "a screen opened after a cancel"; top->PostMessage(WM_COMMAND, IDCANCEL); };
    Command(1038);
    EXPECT_EQ(screens.m_texts, std::vector<std::string>{"画像配信、\n\nアナライザーを起動しますか?"});
  }
  EXPECT_EQ(ActingRequests(server.server), 0u);
  EXPECT_EQ(theApp.Activity(), 9);
  int kindIndex = -1;
  {
    Screens screens(1);
    screens.m_other = [&kindIndex](CWnd* top) {
      if (CSetAnaraizer* setup = dynamic_cast<CSetAnaraizer*>(top)) {
        kindIndex = setup->m_kindIndex;
        setup->EndDialog(IDCANCEL);
      }
    };
    Command(1038);
  }
  EXPECT_EQ(kindIndex, ChoiceRadioPosition(3) - 1);
  EXPECT_EQ(ActingRequests(server.server), 1u);  // the distribution's end, nothing after the cancel
  EXPECT_EQ(theApp.Activity(), 0);
  theApp.m_autoSend = 0;
}

// The monitor's page never completes under Wine: its wait gives up at once.
unsigned long long FastTick() {
  static unsigned long long tick = 0;
  return tick += 1000;
}

// What the board does with the running-quiz control's result: the chart and the status open
// the monitor on the quiz (modal, after the quiz went into the lesson's history); "中止",
// and the board link's closing of the screens alike, stop the quiz.
TEST_F(Tools, RunningQuizResultOpensTheMonitorOrStopsTheQuiz) {
  SchoolServerFixture server;
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(server.LogIn());
  theApp.m_autoSend = 1;
  g_monitorTickMs = FastTick;
  Open();
  enum How { Graph, Status, Stop, LinkCloses };
  const struct Case {
    const char* name;
    How how;
    int chartKind;  // of the monitor; -1: none opens
  } cases[] = {
      {"グラフ表示", Graph, 0},
      {"状況表示", Status, 1},
      {"中止", Stop, -1},
      {"closed by the board link", LinkCloses, -1},
  };
  int entries = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.server.ClearRequests();
    CString started, shown;
    int chartKind = -1, entriesWhenShown = -1;
    bool closing = false;
    {
      Screens screens;
      screens.m_other = [&](CWnd* top) {
        if (dynamic_cast<CSetAnaraizer*>(top)) {
          BoxDriver::Click(top, IDOK);
        } else if (CSetAnaraizerStart* running = dynamic_cast<CSetAnaraizerStart*>(top)) {
          started = running->m_practiceIdCopy;
          if (c.how == Graph) BoxDriver::Click(top, IDOK);
          if (c.how == Status) BoxDriver::Click(top, CSetAnaraizerStart::IDC_STATUS);
          if (c.how == Stop) BoxDriver::Click(top, IDCANCEL);
          if (c.how == LinkCloses && !closing) {
            // What the closing of the screens does to it: a pending kind, IDCANCEL, then 8.
            closing = true;
            theApp.SetPendingWindowKind(1);
            top->PostMessage(WM_COMMAND, IDCANCEL);
            top->PostMessage(WM_COMMAND, IDCLOSE);
          }
        } else if (CCapScreen* monitor = dynamic_cast<CCapScreen*>(top)) {
          shown = monitor->m_practiceText;
          chartKind = monitor->m_chartKind;
          entriesWhenShown = GetAnalyzerHistoryCount();
          BoxDriver::Click(top, CCapScreen::IDC_CLOSE_QUIET);
        }
      };
      Command(1038);
      EXPECT_TRUE(screens.m_texts.empty());
    }
    theApp.SetPendingWindowKind(0);
    ASSERT_FALSE(started.IsEmpty());
    size_t stops = 0;
    for (const standin::RecordedRequest& r : server.server.Requests()) stops += r.Field("at") == "stop";
    if (c.chartKind >= 0) {
      EXPECT_STREQ(started.GetString(), shown.GetString());
      EXPECT_EQ(c.chartKind, chartKind);
      EXPECT_EQ(++entries, entriesWhenShown);
      int id = 0;
      CString date;
      ASSERT_TRUE(ReadAnalyzerHistory(entries, id, date));
      EXPECT_EQ(atoi(started), id);
      EXPECT_EQ(0u, stops);
      EXPECT_EQ(int(ActPractice), theApp.Activity());
      theApp.ServerRequest(ActPractice);
      theApp.SetActivity(0);
    } else {
      EXPECT_TRUE(shown.IsEmpty());
      EXPECT_EQ(1u, stops);
      EXPECT_EQ(0, theApp.Activity());
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      EXPECT_EQ(0, theApp.m_analyzerView);
    }
  }
  EXPECT_EQ(2, GetAnalyzerHistoryCount());  // a stopped quiz is not kept
  g_monitorTickMs = nullptr;
  theApp.m_autoSend = 0;
}

// A teacher PC with a blackboard PC runs the countdown there: 340 with the set-up's
// values; nothing shows here. A blackboard PC that answers "NONE" (restarted, it no longer
// knows this PC) runs nothing: the teacher is told the link is dead.
TEST_F(Tools, TimerOnATeacherPcRunsOnTheBlackboardPc) {
  // 5 minutes, bells at 3 and 1, end bell, opaque, a colour for bell 1 only.
  theApp.WriteProfileString("Alarm", "<nologin>", "5,3,1,1,0,1,0");
  struct Case {
    const char* reply;
    std::vector<std::string> boxes;
  } cases[] = {{"ok", {}}, {"NONE", {"接続が切れました。"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Boxes().clear();
    OneShotPeer peer(FormatBoardReply(c.reply));
    SetPeer(peer.m_port);
    Open(false);
    Screens screens;
    screens.m_other = [](CWnd* top) {
      if (dynamic_cast<dlgSetAlarm*>(top)) top->PostMessage(WM_COMMAND, IDOK, 0);
    };
    Command(1053);
    EXPECT_EQ(FirstReplyText(peer.m_request), "340 5,3,1,1,00FFFFFF,0000FFFF,00000000");
    EXPECT_EQ(c.boxes, Boxes());
    for (const WindowStackEntry& e : theApp.CopyWindowStack())
      EXPECT_TRUE(e.kind != WindowKindTimerDlg && e.kind != WindowKindTimerScreen);
    Close();
  }
  theApp.WriteProfileString("Alarm", "<nologin>", nullptr);
}

// The blackboard PC mirroring a countdown asks the teacher PC for its state (330): only a
// whole state counts, and it chooses the window by the pending kind; the echo of a PC
// without a countdown leaves the set-up's values and [Alarm] screen.
TEST_F(Tools, TimerMirrorTakesOnlyAWholeStateFromThePeer) {
  struct Case {
    const char* reply;
    const char* screen;
    int pending;
    int kind;       // the countdown that opens
    bool mirrored;  // it counts on from the other PC's seconds
  } cases[] = {
      {"330 ", "dlg", 10, WindowKindTimerDlg, false},
      {"125,300,180,1,FFFFFFFF,0000FFFF,00FF00FF", "full", 10, WindowKindTimerDlg, true},
      {"125,300,180,1,FFFFFFFF,0000FFFF,00FF00FF", "dlg", 3, WindowKindTimerScreen, true},
      {"125,300,180,1,FFFFFFFF,0000FFFF", "dlgfull", 3, WindowKindTimerDlg, false},  // six fields
  };
  theApp.m_mediaBoard = 1;
  for (const Case& c : cases) {
    OneShotPeer peer(FormatBoardReply(c.reply));
    SetPeer(peer.m_port);
    theApp.WriteProfileString("Alarm", "screen", c.screen);
    Open(false);
    theApp.SetPendingWindowKind(c.pending);
    int kind = -1;
    bool mirrored = false;
    Screens screens;
    screens.m_other = [&](CWnd* top) {
      if (CTimerDlg* dlg = dynamic_cast<CTimerDlg*>(top)) {
        kind = WindowKindTimerDlg;
        mirrored = dlg->m_countdown.Mirrored();
      } else if (TimerScreen* full = dynamic_cast<TimerScreen*>(top)) {
        kind = WindowKindTimerScreen;
        mirrored = full->m_countdown.Mirrored();
      } else {
        return;
      }
      top->PostMessage(WM_COMMAND, IDCANCEL, 0);
    };
    Command(1053);
    EXPECT_EQ(FirstReplyText(peer.m_request), "330 ") << c.reply;
    EXPECT_EQ(kind, c.kind) << c.reply;
    EXPECT_EQ(mirrored, c.mirrored) << c.reply;
    EXPECT_EQ(theApp.PendingWindowKind(), 0) << c.reply;
    Close();
  }
  theApp.WriteProfileString("Alarm", "screen", nullptr);
}

}  // namespace
