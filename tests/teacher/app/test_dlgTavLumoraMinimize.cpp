// The minimize command (1001) with the minimized bar, and the slide-show remote with its
// board commands, through the real tool bar. Screenshots of the minimized bar with one and
// with two buttons and of the remote.
#include "RecordingPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxDriver.h"
#include "bar_test_support.h"
#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/CMiniBtn.h"
#include "teacher/app/CPptControl.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/resource.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/connect/WindowShot.h"

namespace {

// Counts on a copy of the window stack, adding the comparison's 0 or 1 per entry, so a caller can
// tell a closed minimized bar (0) from a second one opened by mistake (2).
int MiniBarsOnTheStack() {
  int count = 0;
  for (const auto& entry : theApp.CopyWindowStack()) count += entry.kind == WindowKindMiniBar;
  return count;
}

using Strings = std::vector<std::string>;

// The bar is made anew for a test, but theApp is global and outlasts it, so SetUp puts back the
// fields of theApp that an earlier test may have changed.
class MinimizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture.Started());
    SelectDisplayMonitor(0);
    RegisterBarClass();
    ResetBarState();
    theApp.SetPendingWindowKind(0);
    theApp.m_autoSend = 0;
    theApp.m_mediaBoard = 0;
    bar = new dlgTavLumora;
    ASSERT_TRUE(bar->Create(IDD_TAVLUMORA_DIALOG, nullptr));
  }
  void TearDown() override {
    // The remote goes before the bar, and the pump lets the message loop free its object;
    // otherwise LiveCount() in the next test could still include it.
    CPptControl::CloseRemote();
    PumpFor(50);
    if (bar->IsWindow()) bar->DestroyWindow();
    delete bar;
  }
  void SetPeer(int port) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost = "127.0.0.1";
    theApp.m_peerPort = std::to_string(port).c_str();
  }
  // SendMessage returns after the handler has finished, including the message loop of a modal
  // screen, so a test must register its BoxDriver answers before it calls this.
  void Command(int id) { bar->SendMessage(WM_COMMAND, id, 0); }

  SchoolServerFixture fixture;
  dlgTavLumora* bar = nullptr;
};

}  // namespace

TEST_F(MinimizeTest, BarReturnsAtTheEdgeOfTheHalfWhereTheMinimizedBarWasPressed) {
  const RECT work = GetWorkArea();
  // With a work area from 0 to 1920 the middle is 960: a drop at 1000 docks the bar right (1), a
  // drop at 0 or 10 docks it left (0).
  const int middle = (work.left + work.right) / 2;
  struct Case {
    const char* name;
    bool startRight;
    int dropLeft;  // where the teacher drags the minimized bar
    int dockRight;
  } cases[] = {
      {"left, pressed where it opened", false, work.left, 0},
      {"left, dragged to the right half", false, middle + 40, 1},
      {"right, dragged to the left half", true, work.left + 10, 0},
      {"right, pressed where it opened", true, work.right - 60, 1},
  };
  bool shot = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same bar serves all rows, so a row starts where the last one left it and flips on a
    // mismatch. Row 2 ends right and row 3 starts right: no flip. Row 3 ends left and row 4 starts
    // right: one flip.
    if ((theApp.m_dockRight == 1) != c.startRight) Command(IDC_BAR_FLIP);
    BoxDriver driver;
    bool barHidden = false, listHidden = false, resetShown = false, registered = false;
    int secondMiniBars = -1;
    CRect miniRect;
    // Runs inside the minimized bar's own message loop while the Command below is still waiting,
    // so it stores what it sees and the checks follow once the bar is back.
    driver.When(BoxDriver::Is<CMiniBtn>(), [&](CWnd* top) {
      CMiniBtn* mini = static_cast<CMiniBtn*>(top);
      barHidden = !bar->IsWindowVisible();
      listHidden = !BoxDriver::Visible(mini, IDOK);
      resetShown = BoxDriver::Visible(mini, IDCANCEL);
      {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        registered = theApp.m_miniBar == mini;
      }
      mini->GetWindowRect(miniRect);
      if (!shot) shot = SaveWindowShot(mini->GetSafeHwnd(), "minibar_one_button.png");
      // The link posts 1001 on several commands: a second one opens nothing.
      Command(IDC_BAR_MINIMIZE);
      secondMiniBars = MiniBarsOnTheStack();
      // SWP_NOSIZE has the two zeros for width and height ignored, so the window moves without
      // being resized. The press that follows is then made at the dropped place.
      mini->SetWindowPos(nullptr, c.dropLeft, work.top + 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      BoxDriver::Click(mini, IDCANCEL);
    });
    Command(IDC_BAR_MINIMIZE);
    EXPECT_TRUE(barHidden);
    EXPECT_TRUE(listHidden);
    EXPECT_TRUE(resetShown);
    EXPECT_TRUE(registered);
    EXPECT_EQ(1, secondMiniBars);
    // The minimized bar opened at the edge the bar was docked at.
    EXPECT_EQ(c.startRight ? work.right : work.left, c.startRight ? miniRect.right : miniRect.left);
    EXPECT_EQ(nullptr, theApp.m_miniBar);
    EXPECT_EQ(0, MiniBarsOnTheStack());
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(c.dockRight, theApp.m_dockRight);
    CRect barRect;
    bar->GetWindowRect(barRect);
    EXPECT_EQ(c.dockRight ? work.right : work.left, c.dockRight ? barRect.right : barRect.left);
    EXPECT_EQ(work.top, barRect.top);
  }
  EXPECT_TRUE(shot);
}

TEST_F(MinimizeTest, BoardsMinimizedBarShowsBothButtonsAndClearsItsPendingKind) {
  theApp.SetPendingWindowKind(WindowKindMiniBar);
  BoxDriver driver;
  bool both = false;
  int kind = -1;
  CString caption;
  driver.Then([&](CWnd* top) {
    kind = theApp.CopyWindowStack().back().kind;
    both = BoxDriver::Visible(top, IDOK) && BoxDriver::Visible(top, IDCANCEL);
    caption = BoxDriver::Text(top, IDOK);
    SaveWindowShot(top->GetSafeHwnd(), "minibar_two_buttons.png");
    BoxDriver::Click(top, IDOK);
  });
  CMiniBtn mini(bar);
  // Has to be set before DoModal(): with 0 both buttons show, whereas the minimized bar opened by
  // the bar's own command shows IDCANCEL alone.
  mini.m_oneButton = 0;
  EXPECT_EQ(CMiniBtn::kResultList, mini.DoModal());
  EXPECT_EQ(WindowKindMiniBar, kind);
  EXPECT_TRUE(both);
  EXPECT_STREQ("一覧", caption.GetString());
  EXPECT_EQ(0, theApp.PendingWindowKind());
}

TEST_F(MinimizeTest, WithABlackboardPcTheTeacherChoosesWhatToMinimize) {
  struct Case {
    const char* name;
    int answer;
    std::vector<int> sent;
    bool miniBar;
    const char* reply;
  } cases[] = {
      {"黒板表示: the blackboard PC closes its screens", IDOK, {402}, false, "OK"},
      // A restarted blackboard PC no longer knows this PC: the teacher is told to reconnect.
      {"黒板表示 answered NONE", IDOK, {402}, false, "NONE"},
      {"やめる", IDCANCEL, {}, false, "OK"},
      {"このダイアログ", IDC_MESSAGE_THIRD, {}, true, "OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPeer peer([&c](int) { return std::string(c.reply); });
    // The peer is what brings up the question: with none set, as in the test of the docking edge,
    // the same command opens the minimized bar at once.
    SetPeer(peer.Port());
    SchoolServerFixture::Boxes().clear();
    BoxDriver driver;
    CString text, ok, cancel, third;
    bool miniBar = false;
    // A std::function and not auto, because the callback registers itself again for the minimized
    // bar, and a lambda cannot name the auto variable it initializes.
    std::function<void(CWnd*)> answer = [&](CWnd* top) {
      if (dynamic_cast<CMiniBtn*>(top)) {
        miniBar = true;
        BoxDriver::Click(top, IDCANCEL);
        return;
      }
      text = BoxDriver::Text(top, IDC_MESSAGE_TEXT);
      ok = BoxDriver::Text(top, IDOK);
      cancel = BoxDriver::Text(top, IDCANCEL);
      third = BoxDriver::Text(top, IDC_MESSAGE_THIRD);
      BoxDriver::Click(top, c.answer);
      // The third button leads to one more screen. The second call takes the CMiniBtn branch,
      // which presses IDCANCEL so that Command can return.
      if (c.miniBar) driver.ThenNew(answer);
    };
    driver.Then(answer);
    Command(IDC_BAR_MINIMIZE);
    EXPECT_STREQ("電子黒板表示とこのダイアログ、どちらを最小化しますか?", text.GetString());
    EXPECT_STREQ("黒板表示", ok.GetString());
    EXPECT_STREQ("やめる", cancel.GetString());
    EXPECT_STREQ("このダイアログ", third.GetString());
    EXPECT_EQ(c.sent, peer.Codes());
    EXPECT_EQ(c.miniBar, miniBar);
    // The whole list is compared, so a box too many fails as well. With "NONE" the 402 is still
    // sent once; the box comes from its answer.
    EXPECT_EQ(std::string(c.reply) == "NONE" ? Strings{"接続が切れました。"} : Strings{}, SchoolServerFixture::Boxes());
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(nullptr, theApp.m_miniBar);
  }
}

TEST_F(MinimizeTest, RemoteButtonsSendTheirSlideCommandsAndCloseFreesTheRemote) {
  RecordingPeer peer;
  SetPeer(peer.Port());
  theApp.OnOpenPptControl();
  CPptControl* remote = theApp.m_pptControl;
  ASSERT_NE(nullptr, remote);
  // The handle is kept because the object is freed later: ::IsWindow() can still be asked about a
  // handle when the pointer may no longer be used.
  const HWND window = remote->GetSafeHwnd();
  ASSERT_TRUE(::IsWindowVisible(window));
  // A second start brings the open remote forward instead of making another.
  theApp.OnOpenPptControl();
  EXPECT_EQ(remote, theApp.m_pptControl);
  EXPECT_EQ(1, CPptControl::LiveCount());
  for (int id : {IDC_PPT_FIRST, IDC_PPT_PREVIOUS, IDC_PPT_CLICK, IDC_PPT_NEXT, IDC_PPT_LAST, IDC_PPT_CLOSE})
    EXPECT_NE(0, remote->SendDlgItemMessage(id, BM_GETIMAGE, IMAGE_BITMAP)) << id;
  PumpFor(100);
  EXPECT_TRUE(SaveWindowShot(window, "ppt_control.png"));
  // The order of the ids fixes the order of the codes: first 810, previous 812, click 825, next
  // 811, last 819. The close button is left out, as it would end the remote.
  for (int id : {IDC_PPT_FIRST, IDC_PPT_PREVIOUS, IDC_PPT_CLICK, IDC_PPT_NEXT, IDC_PPT_LAST})
    remote->SendDlgItemMessage(id, BM_CLICK);
  EXPECT_EQ((std::vector<int>{810, 812, 825, 811, 819}), peer.Codes());
  EXPECT_EQ(1, CPptControl::LiveCount());

  // "閉じる" from the remote's own handler: the member is clear at once, the object goes
  // once the message loop runs again; a second close does nothing.
  ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_PPT_CLOSE, BN_CLICKED), 0);
  EXPECT_EQ(nullptr, theApp.m_pptControl);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(890, peer.Codes().back());
  EXPECT_TRUE(PumpUntil([] { return CPptControl::LiveCount() == 0; }));
  theApp.OnClosePptControl();
  EXPECT_EQ(6u, peer.Codes().size());

  // The application's close sends nothing and frees the remote alike.
  theApp.OnOpenPptControl();
  const HWND second = theApp.m_pptControl->GetSafeHwnd();
  theApp.OnClosePptControl();
  EXPECT_EQ(nullptr, theApp.m_pptControl);
  EXPECT_FALSE(::IsWindow(second));
  EXPECT_TRUE(PumpUntil([] { return CPptControl::LiveCount() == 0; }));
  EXPECT_EQ(6u, peer.Codes().size());
}

// Esc, Alt+F4 and a plain close leave the remote up and in the application's hands: it
// goes only by its "閉じる".
TEST_F(MinimizeTest, RemoteOutlivesEscapeAndClose) {
  RecordingPeer peer;
  SetPeer(peer.Port());
  theApp.OnOpenPptControl();
  CPptControl* remote = theApp.m_pptControl;
  ASSERT_NE(nullptr, remote);
  const HWND window = remote->GetSafeHwnd();
  struct Row {
    const char* name;
    UINT message;
    WPARAM wParam;
  } rows[] = {{"Esc", WM_COMMAND, IDCANCEL}, {"Alt+F4", WM_SYSCOMMAND, SC_CLOSE}, {"WM_CLOSE", WM_CLOSE, 0}};
  // One remote faces all three messages in turn. The pump gives a close that was merely posted
  // time to take effect before the window and the member are checked.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ::SendMessageA(window, row.message, row.wParam, 0);
    PumpFor(50);
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(remote, theApp.m_pptControl);
  }
  EXPECT_TRUE(peer.Codes().empty());
  ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_PPT_CLOSE, BN_CLICKED), 0);
  EXPECT_EQ(nullptr, theApp.m_pptControl);
  PumpFor(100);
  EXPECT_EQ(0, CPptControl::LiveCount());
}

TEST_F(MinimizeTest, EndWithTheRemoteOpenEndsTheShow) {
  RecordingPeer peer;
  SetPeer(peer.Port());
  theApp.OnOpenPptControl();
  ASSERT_NE(nullptr, theApp.m_pptControl);
  Command(IDC_BAR_END);
  // The exact list shows that 890 goes out once and with nothing else, although the bar is hidden
  // by the same command.
  EXPECT_EQ((std::vector<int>{890}), peer.Codes());
  EXPECT_EQ(nullptr, theApp.m_pptControl);
  EXPECT_FALSE(bar->IsWindowVisible());
  EXPECT_TRUE(PumpUntil([] { return CPptControl::LiveCount() == 0; }));
}
