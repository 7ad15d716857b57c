// The tool bar's shared command steps that need no school server: the activity texts,
// the end question and its notice, the capture-source question without a blackboard
// PC, and the pen software's windows hidden around a capture and shown again.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxDriver.h"
#include "bar_test_support.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/resource.h"

namespace {

// A top-level window of a class of its own name, as the pen software would show one.
class FakeWindow {
 public:
  FakeWindow(const char* className, const char* title, DWORD style = WS_POPUP | WS_VISIBLE, HWND owner = nullptr) {
    WNDCLASSA wc = {};
    // A class can be registered only once for a module, so a second window of the same class, such
    // as the two tool bars in one test below, uses the one already there.
    if (!GetClassInfoA(GetModuleHandleA(nullptr), className, &wc)) {
      wc.lpfnWndProc = DefWindowProcA;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = className;
      RegisterClassA(&wc);
    }
    m_window = CreateWindowExA(WS_EX_TOOLWINDOW, className, title, style, 10, 10, 60, 40, owner, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  }
  ~FakeWindow() { DestroyWindow(m_window); }
  // A copy would hold the same handle, and both destructors would destroy it.
  FakeWindow(const FakeWindow&) = delete;
  FakeWindow& operator=(const FakeWindow&) = delete;
  HWND Handle() const { return m_window; }
  // Reads the window's own style bit, which is what hiding and showing change; IsWindowVisible
  // would take parent windows into account as well.
  bool Visible() const { return (GetWindowLongA(m_window, GWL_STYLE) & WS_VISIBLE) != 0; }

 private:
  HWND m_window;
};

// Works on the plain bar with its state emptied. Tests that need a running distribution make a
// SchoolServerFixture of their own and log in.
class StepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBarClass();
    ResetBarState();
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_activity = 0;
      theApp.m_peerHost.Empty();
      theApp.m_loginId.Empty();
      theApp.m_sessionId.Empty();
    }
    theApp.m_mediaBoard = 0;
    bar = new dlgTavLumora;
    ASSERT_TRUE(bar->Create(IDD_TAVLUMORA_DIALOG, nullptr));
    // Null removes each entry, so the bar falls back to its built-in behaviour. This happens in
    // SetUp, so entries that one test writes are gone before the next one starts.
    for (const char* key : {"KELTO_PEN_SOFT", "Inkrest", "Max"}) theApp.WriteProfileString("Cap", key, nullptr);
    // A null key removes the whole section with all entries of that capture rule.
    theApp.WriteProfileString("Cap_1", nullptr, nullptr);
    theApp.WriteProfileString("Cap_2", nullptr, nullptr);
  }
  void TearDown() override {
    if (bar->IsWindow()) bar->DestroyWindow();
    delete bar;
    g_appBoxHook = nullptr;
  }
  dlgTavLumora* bar = nullptr;
};

}  // namespace

TEST(ActivityTexts, NamesEndWordsAndEndCodes) {
  struct Case {
    int activity;
    const char* name;
    const char* words;
    // Mostly the activity's own number. 35 is the exception: it ends with 39, the same as text
    // sharing. A number without a name, such as 7, comes back unchanged with empty texts.
    int endCode;
  } cases[] = {{9, "画像配信", "を締め切り", 9},          {19, "アンケート", "を締め切り", 19},
               {29, "ワークシート配信", "を締め切り", 29}, {35, "テキスト配信", "を中止して終了し", 39},
               {39, "テキスト共有", "を終了し", 39},       {0, "", "", 0},
               {7, "", "", 7}};
  for (const Case& c : cases) {
    EXPECT_STREQ(c.name, dlgTavLumora::ActivityName(c.activity).GetString());
    EXPECT_STREQ(c.words, dlgTavLumora::ActivityEndWords(c.activity).GetString());
    EXPECT_EQ(c.endCode, dlgTavLumora::EndCode(c.activity));
  }
}

// The question puts the activity's name and its end words in place of %s: for 35 these are
// "テキスト配信" and "を中止して終了し". The null second text means that no notice follows the end.
TEST_F(StepsTest, EndQuestionNeedsARunningActivityAndStopsOnCancel) {
  // Nothing runs: no question, the command goes on.
  EXPECT_TRUE(bar->ConfirmEndActivity("%s、\n\n今の画面を配信しますか?", nullptr));

  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_activity = 35;
  }
  BoxDriver driver;
  CString asked;
  driver.Then([&](CWnd* box) {
    asked = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
    BoxDriver::Click(box, IDCANCEL);
  });
  EXPECT_FALSE(bar->ConfirmEndActivity("%s、\n\n今の画面を配信しますか?", nullptr));
  EXPECT_STREQ("テキスト配信を中止して終了し、\n\n今の画面を配信しますか?", asked.GetString());
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  // Cancelling must leave the activity as it was, as the caller takes false as the sign to stop
  // its command.
  EXPECT_EQ(35, theApp.m_activity);
}

TEST_F(StepsTest, NoticeAfterTheEndShowsOkLateAndEscStopsTheCommand) {
  SchoolServerFixture fixture;
  ASSERT_TRUE(fixture.Started());
  ASSERT_TRUE(fixture.LogIn());
  char picture[] = "a.png";
  ASSERT_EQ(1, theApp.ServerRequest(1, picture));  // a picture distribution runs (9)
  // Long enough for the notice to be read while its OK button is still hidden; the test cancels it
  // well before the seconds are over.
  theApp.WriteProfileString("Config", "AutoOkBtn", "7");
  BoxDriver driver;
  bool okHiddenAtFirst = false;
  CString notice;
  driver.Then([&](CWnd* box) { BoxDriver::Click(box, IDOK); });  // "はい" to the question
  // Visibility is read before the click, because the box may be gone afterwards. Cancelling here
  // makes ConfirmEndActivity return false although the question was accepted.
  driver.ThenNew([&](CWnd* box) {
    notice = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
    okHiddenAtFirst = !BoxDriver::Visible(box, IDOK);
    BoxDriver::Click(box, IDCANCEL);
  });
  EXPECT_FALSE(bar->ConfirmEndActivity("%s、\n\n今の画面を配信しますか?",
                                       "%sました。\n\nしばらくすると[OK]ボタンが表示されます。\n\n[OK]ボタンを押すと今の画面を配信します。"));
  EXPECT_TRUE(okHiddenAtFirst);
  EXPECT_STREQ("画像配信を締め切りました。\n\nしばらくすると[OK]ボタンが表示されます。\n\n[OK]ボタンを押すと今の画面を配信します。",
               notice.GetString());
  // The activity ended although the command stopped.
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_EQ(0, theApp.m_activity);
  theApp.WriteProfileString("Config", "AutoOkBtn", nullptr);
}

TEST_F(StepsTest, NoticePressesItsOwnOkAfterTheSetSeconds) {
  SchoolServerFixture fixture;
  ASSERT_TRUE(fixture.Started());
  ASSERT_TRUE(fixture.LogIn());
  theApp.m_distributionRoot = "C:\\nonexistent-folder";  // the worksheet marker is not written
  char sheet[] = "w.png";
  ASSERT_EQ(1, theApp.ServerRequest(21, sheet));  // a worksheet distribution runs (29)
  // One second keeps the test short, since this time the notice has to run its full course.
  theApp.WriteProfileString("Config", "AutoOkBtn", "1");
  BoxDriver driver;
  // The driver has no step for the notice, so a true result can only come from the notice pressing
  // its own button.
  driver.Then([&](CWnd* box) { BoxDriver::Click(box, IDOK); });  // only the question is answered
  // Nobody answers the notice: its OK shows after a second and presses itself.
  EXPECT_TRUE(bar->ConfirmEndActivity("%s?", "%sました。\n\nしばらくすると[OK]ボタンが表示されます。"));
  theApp.WriteProfileString("Config", "AutoOkBtn", nullptr);
}

// Goes through the three outcomes in order: nothing runs, the teacher cancels, the teacher agrees.
// The cancelled round must leave the questionnaire open, or the last one would have nothing to
// close.
TEST_F(StepsTest, RunningQuestionnaireIsClosedOnlyAfterAsking) {
  EXPECT_TRUE(bar->CloseQuestionnaire("アナライザーを終了して\n\n今の画面を配信しますか?", false));  // none runs
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_practiceId = "55";
    theApp.m_analyzerView = 204;
  }
  BoxDriver driver;
  driver.Then([](CWnd* box) { BoxDriver::Click(box, IDCANCEL); });
  EXPECT_FALSE(bar->CloseQuestionnaire("アナライザーを終了して\n\n白紙を配信しますか?", true));
  {
    // The inner block gives the lock back before CloseQuestionnaire is called again and has to
    // change the same members.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_EQ(204, theApp.m_analyzerView);
  }
  driver.Then([](CWnd* box) { BoxDriver::Click(box, IDOK); });
  EXPECT_TRUE(bar->CloseQuestionnaire("アナライザーを終了して\n\n白紙を配信しますか?", true));
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_EQ(0, theApp.m_analyzerView);
  theApp.m_practiceId.Empty();
}

// A result of 0 means that the caller captures this screen itself, 1 that the command is finished
// and nothing more is to be done.
TEST_F(StepsTest, CaptureSourceWithoutBlackboardIsThisScreen) {
  EXPECT_EQ(0, bar->AskCaptureSource());
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost = "10.0.0.5";
  }
  theApp.m_mediaBoard = 1;  // the blackboard PC itself never asks
  // A peer is set by now, so only the blackboard setting keeps the question away. No driver exists
  // yet to answer one.
  EXPECT_EQ(0, bar->AskCaptureSource());
  theApp.m_mediaBoard = 0;

  // "やめる": nothing is sent and the command is finished; "この画面": capture here.
  BoxDriver driver;
  CString asked;
  driver.Then([&](CWnd* box) {
    asked = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
    BoxDriver::Click(box, IDCANCEL);
  });
  EXPECT_EQ(1, bar->AskCaptureSource());
  EXPECT_STREQ("この画面を送信しますか？　電子黒板の画面を送信しますか?", asked.GetString());
  // The third button is the one for this screen; IDOK stands for the blackboard and IDCANCEL for
  // giving up.
  driver.Then([&](CWnd* box) { BoxDriver::Click(box, IDC_MESSAGE_THIRD); });
  EXPECT_EQ(0, bar->AskCaptureSource());

  // "電子黒板" with a blackboard PC that does not answer: members stay, command finished.
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // Values that can be recognised afterwards: had the attempt to reach the blackboard
    // overwritten them, the checks below would show it.
    theApp.m_activity = 19;
    theApp.m_practiceId = "5";
  }
  driver.Then([&](CWnd* box) { BoxDriver::Click(box, IDOK); });
  EXPECT_EQ(1, bar->AskCaptureSource());
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_EQ(19, theApp.m_activity);
  EXPECT_STREQ("5", theApp.m_practiceId.GetString());
  theApp.m_peerHost.Empty();
  theApp.m_practiceId.Empty();
}

TEST_F(StepsTest, PenToolWindowsAreHiddenForTheCaptureAndShownAgain) {
  FakeWindow main("PenSoftMain", "ペンソフト");
  FakeWindow toolbar("KELTO_PenSoftware_ToolBarWnd", "ペンソフト");
  FakeWindow support("KELTO_PresentationSupportCtrlDlg", "x");
  FakeWindow shadow("SysShadow", "");
  // Has the tool bar's class but another title, so it shows that the class alone is not enough for
  // a window to be hidden.
  FakeWindow other("KELTO_PenSoftware_ToolBarWnd", "other title");
  PenWindowList list;
  int mode = -1;
  HWND capture = bar->HidePenWindows(list, mode);
  // The main window is what gets captured, so it is returned and stays visible while its tools are
  // hidden.
  EXPECT_EQ(main.Handle(), capture);
  EXPECT_EQ(1, mode);
  // Three windows are hidden but two are listed: the shadow is not kept for showing again, which
  // is why its return is not checked at the end.
  EXPECT_EQ(2, list.count);
  EXPECT_FALSE(toolbar.Visible());
  EXPECT_FALSE(support.Visible());
  EXPECT_FALSE(shadow.Visible());
  EXPECT_TRUE(other.Visible());
  EXPECT_TRUE(main.Visible());
  dlgTavLumora::RestorePenWindows(list);
  EXPECT_TRUE(toolbar.Visible());
  EXPECT_TRUE(support.Visible());
}

TEST_F(StepsTest, MinimizedPenWindowLetsTheInkrestStepRun) {
  // A minimised main window has nothing to capture, so it is passed over and the next step gets
  // its turn.
  FakeWindow main("PenSoftMain", "Scribvane", WS_POPUP | WS_VISIBLE | WS_MINIMIZE);
  FakeWindow inkrest("InkrestFrame", "Inkrest ");
  // Owned by the frame, which is how it is found; its own class and title are not expected by
  // anyone. Being declared last, it is destroyed before its owner.
  FakeWindow palette("InkrestPalette", "palette", WS_POPUP | WS_VISIBLE, inkrest.Handle());
  PenWindowList list;
  int mode = -1;
  EXPECT_EQ(nullptr, bar->HidePenWindows(list, mode));
  EXPECT_EQ(0, mode);
  // Only the palette is listed. The frame is not returned as the window to capture either: the
  // result is null and the mode 0.
  EXPECT_EQ(1, list.count);
  EXPECT_FALSE(palette.Visible());
  dlgTavLumora::RestorePenWindows(list);
  EXPECT_TRUE(palette.Visible());
}

TEST_F(StepsTest, CaptureRulesStopAtTheFirstEmptyRule) {
  // Written in lower case, while the other tests write "OFF". Both steps have to be out of the
  // way, so that only the numbered rules decide.
  theApp.WriteProfileString("Cap", "KELTO_PEN_SOFT", "off");
  theApp.WriteProfileString("Cap", "Inkrest", "off");
  // Allows rules 1 and 2 to be read. The second is complete from the start, so the empty first one
  // alone decides whether it is reached.
  theApp.WriteProfileString("Cap", "Max", "2");
  FakeWindow target("CaptureRuleTarget", "rule");
  theApp.WriteProfileString("Cap_2", "Class", "CaptureRuleTarget");
  theApp.WriteProfileString("Cap_2", "mode", "1");
  PenWindowList list;
  int mode = -1;
  EXPECT_EQ(nullptr, bar->HidePenWindows(list, mode));  // [Cap_1] is empty
  // A rule that is filled in but matches no window does not end the search, unlike an empty one,
  // so the second rule now finds its window.
  theApp.WriteProfileString("Cap_1", "Class", "NoSuchClassHere");
  EXPECT_EQ(target.Handle(), bar->HidePenWindows(list, mode));
  EXPECT_EQ(1, mode);
  // A rule only picks the window and its mode; it hides nothing, so there is nothing to show
  // again.
  EXPECT_EQ(0, list.count);
}
