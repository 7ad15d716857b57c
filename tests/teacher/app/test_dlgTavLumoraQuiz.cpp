// The tool bar's quiz (1006), alarm (3), the quiz result monitor's close (WM_APP + 0x200)
// and the blackboard PC's countdown (WM_APP + 13), through the real bar against the
// stand-in school server and a recording blackboard PC.
#include "RecordingPeer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BoxDriver.h"
#include "bar_test_support.h"
#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/resource.h"
#include "teacher/connect/BoardScreens.h"
#include "support/temp_folder.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/tools/CCapScreen.h"
#include "teacher/tools/CSetAnaraizer.h"
#include "teacher/tools/CSetAnaraizerStart.h"
#include "teacher/tools/dlgSetAlarm.h"

namespace {

// Hands every screen that comes on top to `answer`, until the test ends.
struct Screens {
  // The registration lasts as long as this object. The callbacks capture test locals by reference,
  // so those locals are declared before the Screens and outlive it.
  explicit Screens(std::function<void(CWnd*)> answer) { m_driver.Whenever(nullptr, std::move(answer)); }
  BoxDriver m_driver;
};

class QuizTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture.Started());
    SelectDisplayMonitor(0);
    RegisterBarClass();
    ResetBarState();
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_pendingWindowKind = 0;
      theApp.m_analyzerHistory.Empty();
      theApp.m_analyzerView = 0;
      theApp.m_choiceId = 1;
      theApp.m_lessonFolder.Empty();
    }
    theApp.m_autoSend = 1;
    theApp.m_mediaBoard = 0;
    // A null value deletes the entry, so the default countdown applies unless a test writes its
    // own setting.
    theApp.WriteProfileString("Alarm", "screen", nullptr);
    // A hook in global state: TearDown has to set it back to null, or later tests would run with
    // the fast tick too.
    g_monitorTickMs = FastMonitorTick;
    bar = new dlgTavLumora;
    ASSERT_TRUE(bar->Create(IDD_TAVLUMORA_DIALOG, nullptr));
    theApp.PushWindow(bar, WindowKindToolBar);
  }
  void TearDown() override {
    // Comes first, while the bar's window still exists, because a test may end with a modeless
    // monitor open in m_childTool.
    bar->OnToolClosed();
    if (bar->IsWindow()) bar->DestroyWindow();
    delete bar;
    g_monitorTickMs = nullptr;
    theApp.SetPendingWindowKind(0);
  }
  void Command(int id) { bar->SendMessage(WM_COMMAND, id, 0); }
  void SetPeer(int port, int mediaBoard) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost = "127.0.0.1";
    theApp.m_peerPort = std::to_string(port).c_str();
    theApp.m_mediaBoard = mediaBoard;
  }
  // The starts and stops of activities (session checks left out).
  std::vector<std::string> Actions() {
    std::vector<std::string> at;
    // Keeps the order of arrival and skips requests without an "at" field, so an expected
    // {"start", "stop"} also proves the sequence. Tests call ClearRequests() beforehand to drop
    // earlier requests.
    for (const auto& request : fixture.server.Requests())
      if (!request.Field("at").empty() && request.Field("at") != "getTeacherInfo") at.push_back(request.Field("at"));
    return at;
  }

  SchoolServerFixture fixture;
  dlgTavLumora* bar = nullptr;
};

// Gives the position counted from 1, or 0 when no radio is checked: with the third radio set, id -
// IDC_KIND_FIRST is 2 and the result 3. This needs the radio ids to be consecutive.
int CheckedKind(CWnd* setup) {
  for (int id = CSetAnaraizer::IDC_KIND_FIRST; id <= CSetAnaraizer::IDC_KIND_MARKS; ++id)
    if (setup->IsDlgButtonChecked(id)) return id - CSetAnaraizer::IDC_KIND_FIRST + 1;
  return 0;
}

}  // namespace

TEST_F(QuizTest, SetUpOpensOnTheStoredChoiceAndCancelStartsNothing) {
  ASSERT_TRUE(fixture.LogIn());
  // Stored kind -> radio position: "いろは" (3) has no radio and shares "アイウ"'s.
  const struct {
    int choiceId;
    int position;
  } cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 3}, {5, 4}, {6, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choiceId);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_choiceId = c.choiceId;
    }
    fixture.server.ClearRequests();
    BoxDriver driver;
    int position = -1;
    driver.Then([&](CWnd* top) {
      position = CheckedKind(top);
      BoxDriver::Click(top, IDCANCEL);
    });
    Command(IDC_BAR_ANALYZER);
    EXPECT_EQ(c.position, position);
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(nullptr, bar->m_childTool);
  }
}

TEST_F(QuizTest, GraphOfARunningQuestionnaireStaysOpenUntilItsMonitorCloses) {
  ASSERT_TRUE(fixture.LogIn());
  char choices[] = "4";
  // The questionnaire is started at the server and then marked as the running activity by hand,
  // without the bar. Its practice id is read after that, for the monitor to match.
  ASSERT_EQ(1, theApp.ServerRequest(11, choices));
  theApp.SetActivity(19);
  const CString practice = Locked(&appTavLumora::m_practiceId);
  // Drops the start just made, so that Actions() below holds what the bar's command sent.
  fixture.server.ClearRequests();
  CString question, third;
  {
    BoxDriver driver;
    driver.Then([&](CWnd* top) {
      question = BoxDriver::Text(top, IDC_MESSAGE_TEXT);
      third = BoxDriver::Text(top, IDC_MESSAGE_THIRD);
      BoxDriver::Click(top, IDC_MESSAGE_THIRD);
    });
    Command(IDC_BAR_ANALYZER);
  }
  EXPECT_NE(-1, question.Find("*** アンケート中です。***"));
  EXPECT_STREQ("グラフ表示", third.GetString());
  ASSERT_NE(nullptr, bar->m_childTool);
  EXPECT_STREQ(practice.GetString(), bar->m_childTool->m_practiceText.GetString());
  EXPECT_TRUE(Actions().empty());  // nothing stopped

  // Pressed again: no question, no second monitor; the open one comes to the front.
  bar->SetActiveWindow();
  bool asked = false;
  {
    BoxDriver driver;
    // The open monitor may be on top itself and is no question, so the filter leaves it alone.
    // Another screen counts as asked and is cancelled, to keep Command from waiting on it.
    auto notTheMonitor = [](CWnd* top) { return dynamic_cast<CCapScreen*>(top) == nullptr; };
    driver.When(notTheMonitor, [&](CWnd* top) {
      asked = true;
      BoxDriver::Click(top, IDCANCEL);
    });
    Command(IDC_BAR_ANALYZER);
    // The check is for something that does not happen, so a late question gets a second to show
    // up.
    PumpFor(1000);
  }
  EXPECT_FALSE(asked);
  EXPECT_EQ(bar->m_childTool->GetSafeHwnd(), ::GetActiveWindow());

  const HWND monitor = bar->m_childTool->GetSafeHwnd();
  EXPECT_EQ(1, bar->SendMessage(WM_APP + 0x200, 0, 0));
  EXPECT_EQ(nullptr, bar->m_childTool);
  EXPECT_FALSE(::IsWindow(monitor));
  EXPECT_EQ(1, bar->SendMessage(WM_APP + 0x200, 0, 0));  // nothing left to close
}

TEST_F(QuizTest, MirroredQuizFollowsThePendingKindWithoutTheSetUp) {
  ASSERT_TRUE(fixture.LogIn());
  struct Case {
    const char* name;
    int pending;
    // How an entry is taken apart: "12,2026/12/17 10:00, 3時間目,3" gives id 12, index 3 and, as the
    // caption, all that stands between the first and the last comma, its own comma included. A
    // bare "," gives id "0", an empty caption and index 0.
    const char* history;
    const char* practice;
    int view;
    // expected: the screen that opens (its window kind), the monitor's id, caption and
    // history index; a modeless monitor; the requests
    int kind;
    const char* id;
    const char* caption;
    int index;
    bool modeless;
    std::vector<std::string> actions;
  } cases[] = {
      {"peer shows a history entry", 4, "12,2026/12/17 10:00, 3時間目,3", "", 100, WindowKindCapScreen, "12",
       "2026/12/17 10:00, 3時間目", 3, false, {}},
      {"peer shows a history entry without its fields", 4, ",", "", 0, WindowKindCapScreen, "0", "", 0, false, {}},
      {"peer shows the running quiz", 4, "", "77", 100, -1, "77", "", 0, true, {}},
      {"peer runs a quiz: started here, cancelled in its control", 8, "", "", 4, WindowKindAnalyzerStart, nullptr,
       nullptr, 0, false, {"start", "stop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_analyzerHistory = c.history;
      theApp.m_practiceId = c.practice;
      theApp.m_analyzerView = c.view;
      theApp.m_activity = 0;
    }
    theApp.SetPendingWindowKind(c.pending);
    fixture.server.ClearRequests();
    int kind = -1;
    CString id, caption;
    int index = -1;
    Screens screens([&](CWnd* top) {
      // The first screen fixes the kind and later ones do not overwrite it. It stays -1 when the
      // callback saw none, as with the running quiz, whose modeless monitor is checked through
      // m_childTool instead.
      if (kind == -1) kind = theApp.CopyWindowStack().back().kind;
      if (CCapScreen* monitor = dynamic_cast<CCapScreen*>(top)) {
        id = monitor->m_practiceText;
        caption = monitor->m_captionText;
        index = monitor->m_historyIndex;
        BoxDriver::Click(top, CCapScreen::IDC_CLOSE_QUIET);
      } else {
        BoxDriver::Click(top, IDCANCEL);
      }
    });
    Command(IDC_BAR_ANALYZER);
    EXPECT_EQ(c.kind, kind);
    if (c.id && !c.modeless) {
      EXPECT_STREQ(c.id, id.GetString());
      EXPECT_STREQ(c.caption, caption.GetString());
      EXPECT_EQ(c.index, index);
    }
    EXPECT_EQ(c.modeless, bar->m_childTool != nullptr);
    if (c.modeless) { EXPECT_STREQ(c.id, bar->m_childTool->m_practiceText.GetString()); }
    EXPECT_EQ(c.actions, Actions());
    // Closes the modeless monitor of the running-quiz row, so that the next row starts with
    // m_childTool null.
    bar->OnToolClosed();
    EXPECT_EQ(0, theApp.PendingWindowKind() == WindowKindAnalyzerStart);
    if (c.pending == 8) { EXPECT_EQ(0, theApp.Activity()); }
  }
}

// What the bar does with the running-quiz control's result: the chart and the status open a
// modeless monitor on the quiz; "中止", and the board link's closing of the screens alike,
// stop the quiz this PC started.
TEST_F(QuizTest, RunningQuizResultOpensTheMonitorOrStopsTheQuiz) {
  ASSERT_TRUE(fixture.LogIn());
  {
    // The bar stands on the window stack once, as in the program: the closing of the screens
    // waits until nothing but it is left.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // The size is asserted before the pop: SetUp's PushWindow() adds to the entry already there,
    // and one of the two has to go.
    ASSERT_EQ(2u, theApp.m_windowStack.size());
    theApp.m_windowStack.pop_back();
  }
  enum How { Graph, Status, Stop, LinkCloses };
  const struct Case {
    const char* name;
    How how;
    int chartKind;  // of the monitor; -1: none opens
    std::vector<std::string> actions;
  } cases[] = {
      {"グラフ表示", Graph, 0, {"start"}},
      {"状況表示", Status, 1, {"start"}},
      {"中止", Stop, -1, {"start", "stop"}},
      {"closed by the board link", LinkCloses, -1, {"start", "stop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture.server.ClearRequests();
    CString started;
    // Declared outside the block below, so that it outlives the callback that starts it and can be
    // joined once Command has returned. Joining in the callback would block this thread while
    // CloseAllDialogs() waits for the screens that this thread has to close.
    std::thread link;
    {
      Screens screens([&](CWnd* top) {
        if (dynamic_cast<CSetAnaraizer*>(top)) {
          BoxDriver::Click(top, IDOK);
        } else if (CSetAnaraizerStart* running = dynamic_cast<CSetAnaraizerStart*>(top)) {
          started = running->m_practiceIdCopy;
          if (c.how == Graph) BoxDriver::Click(top, IDOK);
          if (c.how == Status) BoxDriver::Click(top, CSetAnaraizerStart::IDC_STATUS);
          if (c.how == Stop) BoxDriver::Click(top, IDCANCEL);
          // The blackboard PC's board server thread closes the screens when the teacher PC
          // moves on.
          if (c.how == LinkCloses && !link.joinable()) link = std::thread([] { theApp.CloseAllDialogs(); });
        }
      });
      Command(IDC_BAR_ANALYZER);
    }
    if (link.joinable()) link.join();
    // An empty id means that the running control did not come up; stopping here keeps the
    // monitor's id from being compared with an empty string.
    ASSERT_FALSE(started.IsEmpty());
    EXPECT_EQ(c.actions, Actions());
    if (c.chartKind >= 0) {
      ASSERT_NE(nullptr, bar->m_childTool);
      EXPECT_STREQ(started.GetString(), bar->m_childTool->m_practiceText.GetString());
      EXPECT_EQ(c.chartKind, bar->m_childTool->m_chartKind);
      EXPECT_EQ(int(ActPractice), theApp.Activity());
      // Graph and status leave the quiz running (the requests show "start" alone), so the row
      // clears up after itself: the monitor, the activity at the server, then the local activity.
      // Otherwise the next row would meet a running quiz instead of the set-up.
      bar->OnToolClosed();
      theApp.ServerRequest(ActPractice);
      theApp.SetActivity(0);
    } else {
      EXPECT_EQ(nullptr, bar->m_childTool);
      EXPECT_EQ(0, theApp.Activity());
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      EXPECT_EQ(0, theApp.m_analyzerView);
    }
  }
}

// "履歴": the newest entry of the lesson's quiz history, with its date as the caption and
// its number; the entry is the open one while the monitor shows it.
TEST_F(QuizTest, HistoryOpensTheNewestEntryWithItsDateAndNumber) {
  ASSERT_TRUE(fixture.LogIn());
  TempFolder lesson;
  // The expected values come from [l_0003], the number that max=3 gives as well: id 13, its date
  // and number 3, joined as "13,2026/03/09 09:00:00,3". The other ids and dates differ, so a wrong
  // pick shows.
  lesson.Write("Analyzer.ini",
               "[lesson]\r\nmax=3\r\n[l_0001]\r\nid=11\r\ndate=d1\r\n[l_0002]\r\nid=12\r\ndate=d2\r\n"
               "[l_0003]\r\nid=13\r\ndate=2026/03/09 09:00:00\r\n");
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_lessonFolder = lesson.Path().c_str();
  }
  CString id, caption, open;
  int index = -1;
  Screens screens([&](CWnd* top) {
    if (dynamic_cast<CSetAnaraizer*>(top)) {
      BoxDriver::Click(top, CSetAnaraizer::IDC_HISTORY);
    } else if (CCapScreen* monitor = dynamic_cast<CCapScreen*>(top)) {
      id = monitor->m_practiceText;
      caption = monitor->m_captionText;
      index = monitor->m_historyIndex;
      open = Locked(&appTavLumora::m_analyzerHistory);
      BoxDriver::Click(top, CCapScreen::IDC_CLOSE_QUIET);
    }
  });
  Command(IDC_BAR_ANALYZER);
  EXPECT_STREQ("13", id.GetString());
  EXPECT_STREQ("2026/03/09 09:00:00", caption.GetString());
  EXPECT_EQ(3, index);
  EXPECT_STREQ("13,2026/03/09 09:00:00,3", open.GetString());
  EXPECT_TRUE(Locked(&appTavLumora::m_analyzerHistory).IsEmpty());
  EXPECT_EQ(nullptr, bar->m_childTool);
  EXPECT_TRUE(Actions().empty());
  // theApp outlives the temporary folder, so the path is taken out again. The lock is declared
  // last and so is released first, before the driver and the folder go.
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_lessonFolder.Empty();
}

TEST_F(QuizTest, HistoryWithoutEntriesOpensEntryZero) {
  ASSERT_TRUE(fixture.LogIn());
  CString id;
  int index = -1;
  Screens screens([&](CWnd* top) {
    if (dynamic_cast<CSetAnaraizer*>(top)) {
      // Ends the set-up with the history result directly, without the button. SetUp left the
      // lesson folder empty, so there is no lesson history to take an entry from.
      static_cast<CDialog*>(top)->EndDialog(CSetAnaraizer::kResultHistory);
    } else if (CCapScreen* monitor = dynamic_cast<CCapScreen*>(top)) {
      id = monitor->m_practiceText;
      index = monitor->m_historyIndex;
      BoxDriver::Click(top, CCapScreen::IDC_CLOSE_QUIET);
    }
  });
  Command(IDC_BAR_ANALYZER);
  EXPECT_STREQ("0", id.GetString());
  EXPECT_EQ(0, index);
  EXPECT_TRUE(Locked(&appTavLumora::m_analyzerHistory).IsEmpty());
  EXPECT_TRUE(Actions().empty());
}

TEST_F(QuizTest, AlarmWithABlackboardPcIsShownThereOnlyWithItsColoursOrNone) {
  const struct {
    const char* name;
    bool transparent;
    const char* payload;
    const char* reply;  // the blackboard PC's answer
    bool deadLink;      // the teacher is told the link is gone
  } cases[] = {
      {"opaque with both bell colours", false, "10,2,3,1,00FFFFFF,0000FFFF,00FF00FF", "OK", false},
      {"transparent: no colour at all", true, "10,2,3,1,00000000,00000000,00000000", "OK", false},
      // A restarted blackboard PC no longer knows this PC and shows nothing.
      {"the blackboard PC answers NONE", false, "10,2,3,1,00FFFFFF,0000FFFF,00FF00FF", "NONE", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is "<nologin>" because this test does not log in. The stored values fill the set-up;
    // the payload keeps the first four, 10,2,3,1, and adds three colours, which the transparent
    // row turns into zeros.
    theApp.WriteProfileString("Alarm", "<nologin>", "10,2,3,1,0,1,1");
    SchoolServerFixture::Boxes().clear();
    const std::string reply = c.reply;
    RecordingPeer peer([reply](int) { return reply; });
    SetPeer(peer.Port(), 0);
    // Collects the kinds of all screens rather than the last one, so a countdown opening on this
    // PC after the set-up would be noticed.
    std::vector<int> kinds;
    Screens screens([&](CWnd* top) {
      kinds.push_back(theApp.CopyWindowStack().back().kind);
      if (dynamic_cast<dlgSetAlarm*>(top)) {
        // Sent, not posted, so the box is ticked before the press of IDOK is handled.
        if (c.transparent) top->GetDlgItem(dlgSetAlarm::IDC_ALARM_TRANSPARENT)->SendMessage(BM_CLICK);
        BoxDriver::Click(top, IDOK);
      } else {
        BoxDriver::Click(top, IDCANCEL);
      }
    });
    Command(IDC_BAR_ALARM);
    ASSERT_EQ(1u, peer.Requests().size());
    EXPECT_EQ(340, peer.Requests()[0].code);
    EXPECT_STREQ(c.payload, peer.Requests()[0].payload.c_str());
    for (int kind : kinds) EXPECT_EQ(WindowKindSetAlarm, kind);  // nothing else on this PC
    EXPECT_EQ(c.deadLink ? std::vector<std::string>{"接続が切れました。"} : std::vector<std::string>{},
              SchoolServerFixture::Boxes());
  }
}

TEST_F(QuizTest, MirroredAlarmTakesTheTeachersCountdownOrShowsNone) {
  struct Case {
    const char* name;
    int pending;
    const char* reply;
    int kind;  // the countdown that opens, -1 none
  } cases[] = {
      {"full screen", WindowKindTimerScreen, "125,300,180,1,00FFFFFF,0000FFFF,00FF00FF", WindowKindTimerScreen},
      {"window", WindowKindTimerDlg, "125,300,180,1,00FFFFFF,0000FFFF,00FF00FF", WindowKindTimerDlg},
      {"the echo is no state", WindowKindTimerScreen, "330 ", -1},
      {"six fields are no state", WindowKindTimerScreen, "125,300,180,1,00FFFFFF,0000FFFF", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reply = c.reply;
    RecordingPeer peer([reply](int) { return reply; });
    // With m_mediaBoard at 1 and a kind pending, the command asks the peer for the state of its
    // countdown (330).
    SetPeer(peer.Port(), 1);
    theApp.SetPendingWindowKind(c.pending);
    int kind = -1;
    CountdownSnapshot state = {};
    Screens screens([&](CWnd* top) {
      kind = theApp.CopyWindowStack().back().kind;
      // The address of a local can go into the message because SendMessage returns after the
      // countdown has handled it. IDCANCEL is posted, so the callback returns before the countdown
      // starts to close.
      top->SendMessage(kCountdownStateMessage, 0, reinterpret_cast<LPARAM>(&state));
      top->PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Command(IDC_BAR_ALARM);
    EXPECT_EQ((std::vector<int>{330}), peer.Codes());
    EXPECT_EQ(c.kind, kind);
    if (c.kind != -1) {
      EXPECT_EQ(0x00FFFFFFu, state.colors[0]);
      EXPECT_EQ(0x0000FFFFu, state.colors[1]);
      EXPECT_EQ(0x00FF00FFu, state.colors[2]);
    }
    EXPECT_EQ(0, theApp.PendingWindowKind());
  }
}

TEST_F(QuizTest, AlarmScreenSettingChoosesTheCountdownIgnoringCase) {
  theApp.WriteProfileString("Alarm", "<nologin>", "1,0,0,0,1,0,0");
  // "dlgfull" shows that the setting need not equal "dlg" as a whole to choose the window. With
  // nullptr the entry is deleted and the full screen is the default.
  const struct {
    const char* screen;
    int kind;
  } cases[] = {{"DLG", WindowKindTimerDlg}, {"dlgfull", WindowKindTimerDlg}, {nullptr, WindowKindTimerScreen}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen ? c.screen : "default");
    theApp.WriteProfileString("Alarm", "screen", c.screen);
    int kind = -1;
    Screens screens([&](CWnd* top) {
      // The set-up comes first and must be confirmed; returning early keeps its kind out of the
      // variable meant for the countdown's.
      if (dynamic_cast<dlgSetAlarm*>(top)) {
        BoxDriver::Click(top, IDOK);
        return;
      }
      kind = theApp.CopyWindowStack().back().kind;
      top->PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Command(IDC_BAR_ALARM);
    EXPECT_EQ(c.kind, kind);
  }
}

TEST_F(QuizTest, BoardTimerBlockIsReadWithinItsSizeAndNeedsSevenFields) {
  struct Case {
    const char* name;
    std::string text;  // copied into the block; a 1024-byte text leaves no terminator
    bool shown;
    unsigned background;
  } cases[] = {
      {"valid", "300,60,30,1,FFFFFF,FFFF,0", true, 0xFFFFFF},
      {"short: six fields", "300,60,30,1,FFFFFF,FFFF", false, 0},
      {"empty", "", false, 0},
      {"unterminated", "300,60,30,1,ABCDEF,0,0" + std::string(1024, '0'), true, 0xABCDEF},
      {"the seventh field only in the last byte", "1,2,3,4,5," + std::string(1013, '0') + ",", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero-filled, so a text shorter than the block is terminated. The test does not touch the
    // block again after the send.
    char* block = new char[1024]();
    // Cuts the text at the block's size: the 22 + 1024 characters of the unterminated row become
    // 1024, with no zero byte left. In the last row 10 + 1013 + 1 characters fill the block
    // exactly, so the seventh field would start past its end and counts as missing.
    memcpy(block, c.text.data(), std::min<size_t>(c.text.size(), 1024));
    bool shown = false;
    CountdownSnapshot state = {};
    Screens screens([&](CWnd* top) {
      shown = theApp.CopyWindowStack().back().kind == WindowKindTimerScreen;
      top->SendMessage(kCountdownStateMessage, 0, reinterpret_cast<LPARAM>(&state));
      top->PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // The send returns once the countdown has closed, so the recorded values are final. A refused
    // block opens nothing and leaves shown false.
    EXPECT_EQ(0, bar->SendMessage(WM_APP + 13, 0, reinterpret_cast<LPARAM>(block)));
    EXPECT_EQ(c.shown, shown);
    // The top byte is masked off before the comparison; the text "ABCDEF" is read as hexadecimal
    // and has to arrive as 0xABCDEF.
    if (c.shown) { EXPECT_EQ(c.background, state.colors[0] & 0xFFFFFFu); }
  }
}
