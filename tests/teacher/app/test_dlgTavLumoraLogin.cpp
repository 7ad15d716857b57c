// The tool bar's login (1004), reconnection (1002), end of the lesson (816), the login
// first step and the capture hand-off, against the stand-in school server. Screenshot
// of the bar once a teacher is logged in.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "BoxDriver.h"
#include "bar_test_support.h"
#include "classlib/sync.h"
#include "support/temp_folder.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/resource.h"
#include "teacher/connect/CLogin.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/connect/WindowShot.h"
#include "teacher/tools/CCapScreen.h"

namespace {

// The bar, with the browser start recorded instead of run.
class TestBar : public dlgTavLumora {
 public:
  // Command line of the last browser start; empty means none since it was last cleared.
  std::string started;

 protected:
  void StartBrowser(const std::string& commandLine) override { started = commandLine; }
};

// Looks at the button's own style bit, so the answer does not depend on whether the bar is shown.
bool Visible(CWnd* bar, int id) { return (bar->GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }

// Picks a teacher in the login dialog by its place in the list, or cancels it.
void PickTeacher(BoxDriver& driver, int index) {
  // The index is captured by value, as the callback runs after PickTeacher has returned. It has to
  // be set up before the command that opens the dialog, because that command does not return while
  // the dialog is open.
  driver.Then([index](CWnd* box) {
    if (index < 0) {
      BoxDriver::Click(box, IDCANCEL);
      return;
    }
    static_cast<CLogin*>(box)->m_teacherCombo.SetCurSel(index);
    BoxDriver::Click(box, IDOK);
  });
}

class BarLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture.Started());
    SelectDisplayMonitor(0);
    RegisterBarClass();
    // Login settings in either section would change which dialog appears, or whether one does, so
    // they are removed before the bar is created.
    for (const char* key : {"LoginMode", "AutoLoginID", "AutoLoginPWD", "TeacherLogin", "LoginReset"}) {
      theApp.WriteProfileString("Config", key, nullptr);
      theApp.WriteProfileString("system", key, nullptr);
    }
    ResetBarState();
    theApp.m_autoSend = 1;
    theApp.m_mediaBoard = 0;
    bar = new TestBar;
    ASSERT_TRUE(bar->Create(IDD_TAVLUMORA_DIALOG, nullptr));
  }
  void TearDown() override {
    if (bar->IsWindow()) bar->DestroyWindow();
    delete bar;
    // The hand-off test sets these two, and theApp would carry them into the next test.
    theApp.m_loginRequest = 0;
    theApp.m_dataFolder.Empty();
  }
  void Command(int id) { bar->SendMessage(WM_COMMAND, id, 0); }

  SchoolServerFixture fixture;
  TestBar* bar = nullptr;
};

}  // namespace

TEST_F(BarLoginTest, ConnectFromTheListLogsInAndShowsTheSendButtons) {
  BoxDriver driver;
  PickTeacher(driver, 0);
  Command(IDC_BAR_CONNECT);
  EXPECT_STREQ("t01", Locked(&appTavLumora::m_loginId).GetString());
  // A session counts from two characters on, as the one-letter sessions in the tests below are
  // refused.
  EXPECT_GE(Locked(&appTavLumora::m_sessionId).GetLength(), 2);
  EXPECT_EQ(255, theApp.m_userId);
  EXPECT_TRUE(bar->IsWindowVisible());
  EXPECT_TRUE(Visible(bar, IDOK));
  EXPECT_TRUE(Visible(bar, IDC_BAR_RECONNECT));
  EXPECT_FALSE(Visible(bar, IDC_BAR_CONNECT));
  EXPECT_TRUE(SaveWindowShot(bar->GetSafeHwnd(), "toolbar_logged_in.png"));
  EXPECT_TRUE(SchoolServerFixture::Boxes().empty());
}

// Cancelling is not a refused login, so no notice may appear.
TEST_F(BarLoginTest, ConnectCancelledLeavesTheBarAsItWas) {
  BoxDriver driver;
  PickTeacher(driver, -1);
  Command(IDC_BAR_CONNECT);
  EXPECT_TRUE(Locked(&appTavLumora::m_loginId).IsEmpty());
  EXPECT_TRUE(bar->IsWindowVisible());
  EXPECT_TRUE(Visible(bar, IDC_BAR_CONNECT));
  EXPECT_TRUE(SchoolServerFixture::Boxes().empty());
}

// In this mode the name and password are typed in, which lets the test send a wrong password.
// Agreeing to the question must start the browser, and the failed attempt must leave neither login
// id nor password behind.
TEST_F(BarLoginTest, RefusedLoginOffersTheBrowserLoginPage) {
  theApp.WriteProfileString("Config", "LoginMode", "input");
  struct Case {
    const char* teacherLogin;  // null: the default page below the server address
    std::string expected;
  } cases[] = {
      {nullptr, "\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" \"" +
                    std::string(theApp.m_serverUrl.GetString()) + "../apk/help/start.html\""},
      {"https://login.example/start.html",
       "\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" \"https://login.example/start.html\""},
  };
  for (const Case& c : cases) {
    // Null removes the setting, so the first row gets the default page.
    theApp.WriteProfileString("system", "TeacherLogin", c.teacherLogin);
    SchoolServerFixture::Boxes().clear();
    // The answer that the question box will be given; set before the command, which waits for it.
    SchoolServerFixture::Answer() = IDYES;
    bar->started.clear();
    BoxDriver driver;
    driver.Then([](CWnd* box) {
      box->SetDlgItemText(IDC_LOGIN_NAME, "t01");
      box->SetDlgItemText(IDC_LOGIN_PASSWORD, "wrong");
      BoxDriver::Click(box, IDOK);
    });
    Command(IDC_BAR_CONNECT);
    // Exactly one box, checked with ASSERT because its text is read next.
    ASSERT_EQ(1u, SchoolServerFixture::Boxes().size());
    EXPECT_EQ("この先生はログインしていません。\nログインのためブラウザーを開きますか？", SchoolServerFixture::Boxes()[0]);
    EXPECT_EQ(c.expected, bar->started);
    EXPECT_TRUE(Locked(&appTavLumora::m_loginId).IsEmpty());
    EXPECT_TRUE(Locked(&appTavLumora::m_password).IsEmpty());
    EXPECT_TRUE(bar->IsWindowVisible());
  }
}

TEST_F(BarLoginTest, HandOffLoginNeedsNoDialog) {
  TempFolder data;
  // The temporary path ends in a separator, which is cut off here.
  theApp.m_dataFolder = data.Path().substr(0, data.Path().size() - 1).c_str();
  struct Case {
    const char* password;
    bool loggedIn;
  } cases[] = {{"pass&1", true}, {"wrong", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    SchoolServerFixture::ResetState();
    // The hand-off file has the login id on the first line and the password on the second.
    data.Write("id.txt", std::string("t01\r\n") + c.password + "\r\n");
    theApp.m_loginRequest = 1;
    BoxDriver driver;
    bool dialogShown = false;
    // Acts only if a dialog appears after all. It is then cancelled, so the test fails on
    // dialogShown and does not hang.
    driver.Then([&](CWnd* box) {
      dialogShown = true;
      BoxDriver::Click(box, IDCANCEL);
    });
    Command(IDC_BAR_CONNECT);
    EXPECT_FALSE(dialogShown);
    // The request is used up by success and failure alike, which is why each row sets it again.
    EXPECT_EQ(0, theApp.m_loginRequest);
    EXPECT_EQ(c.loggedIn, Locked(&appTavLumora::m_sessionId).GetLength() >= 2);
    EXPECT_EQ(c.loggedIn, !Locked(&appTavLumora::m_loginId).IsEmpty());
    EXPECT_TRUE(SchoolServerFixture::Boxes().empty());
  }
}

TEST_F(BarLoginTest, ReconnectEndsTheRunningActivityAndLogsInTheNextTeacher) {
  ASSERT_TRUE(fixture.LogIn());
  char name[] = "a.png";
  ASSERT_EQ(1, theApp.ServerRequest(1, name));
  // Read before the command, because reconnecting clears the id and the end request has to be
  // compared with the old one.
  const CString paintboard = Locked(&appTavLumora::m_paintboardId);
  // From here on the indexes count only what the reconnection sends: the end of the activity is
  // its third request.
  fixture.server.ClearRequests();
  BoxDriver driver;
  PickTeacher(driver, 1);
  Command(IDC_BAR_RECONNECT);
  auto requests = fixture.server.Requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ("end", requests[2].Field("at"));
  EXPECT_EQ(paintboard.GetString(), requests[2].Field("paintboardId"));
  EXPECT_EQ(0, theApp.Activity());
  EXPECT_STREQ("t02", Locked(&appTavLumora::m_loginId).GetString());
  // The second teacher in the list has the next user id after the 255 of the first.
  EXPECT_EQ(256, theApp.m_userId);
  EXPECT_TRUE(Locked(&appTavLumora::m_paintboardId).IsEmpty());
  EXPECT_STREQ("送信", [&] { CString t; bar->GetDlgItemText(IDOK, t); return t; }().GetString());
  EXPECT_TRUE(bar->IsWindowVisible());
}

// Any check that answered without a valid session tells the teacher: a session too short
// (result 1), a reply without one or a bad status (-1).
TEST_F(BarLoginTest, ReconnectWithoutAValidSessionTellsTheTeacher) {
  standin::Fault shortId;
  shortId.kind = standin::Fault::Kind::Body;
  shortId.body = R"({"sessionId":"A","userId":"5","groupId":"1"})";
  standin::Fault refused;
  refused.kind = standin::Fault::Kind::RefuseSession;
  standin::Fault badStatus;
  badStatus.kind = standin::Fault::Kind::Status;
  badStatus.status = 500;
  // Each fault hits the same login check in another way: a one-letter session, a reply without a
  // session and status 500. The notice and the empty login id must be the same for all three.
  for (const standin::Fault& fault : {shortId, refused, badStatus}) {
    SCOPED_TRACE(static_cast<int>(fault.kind));
    SchoolServerFixture::ResetState();
    SchoolServerFixture::Boxes().clear();
    fixture.server.SetFault("slatehouse/demologin-async.action", fault);
    BoxDriver driver;
    PickTeacher(driver, 0);
    Command(IDC_BAR_RECONNECT);
    fixture.server.ClearFaults();
    ASSERT_FALSE(SchoolServerFixture::Boxes().empty());
    // The last box is the one that counts, since others may come before it.
    EXPECT_EQ("この先生はログインしていません。", SchoolServerFixture::Boxes().back());
    EXPECT_TRUE(Locked(&appTavLumora::m_loginId).IsEmpty());
  }
}

// LoginRunAgain tells the caller to carry on with the quiz, LoginStop to give up. One driver is
// used throughout and gets a new pick before each call, as each pick serves one dialog.
TEST_F(BarLoginTest, LoginFirstRunsTheQuizAgainOrExplainsAShortSession) {
  BoxDriver driver;
  PickTeacher(driver, 0);
  EXPECT_EQ(dlgTavLumora::LoginRunAgain, bar->LoginFirst(dlgTavLumora::LoginForQuiz));
  EXPECT_TRUE(Visible(bar, IDC_BAR_RECONNECT));

  SchoolServerFixture::ResetState();
  standin::Fault shortId;
  shortId.kind = standin::Fault::Kind::Body;
  shortId.body = R"({"sessionId":"A"})";
  fixture.server.SetFault("slatehouse/demologin-async.action", shortId);
  PickTeacher(driver, 0);
  EXPECT_EQ(dlgTavLumora::LoginStop, bar->LoginFirst(dlgTavLumora::LoginForQuiz));
  ASSERT_EQ(1u, SchoolServerFixture::Boxes().size());
  EXPECT_EQ("この先生はログインしていません。", SchoolServerFixture::Boxes()[0]);
  EXPECT_TRUE(Locked(&appTavLumora::m_loginId).IsEmpty());

  // A check that failed (-1: a reply without a session) says so too.
  SchoolServerFixture::ResetState();
  // The box from the short session is still in the list; without clearing it the comparison with
  // exactly one notice would fail.
  SchoolServerFixture::Boxes().clear();
  standin::Fault refused;
  refused.kind = standin::Fault::Kind::RefuseSession;
  fixture.server.SetFault("slatehouse/demologin-async.action", refused);
  PickTeacher(driver, 0);
  EXPECT_EQ(dlgTavLumora::LoginStop, bar->LoginFirst(dlgTavLumora::LoginForQuiz));
  fixture.server.ClearFaults();
  EXPECT_EQ(std::vector<std::string>{"この先生はログインしていません。"}, SchoolServerFixture::Boxes());

  // A cancelled login changes nothing.
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // A refused login empties the id, a cancelled one must leave it. The made-up id shows the
    // difference.
    theApp.m_loginId = "kept";
  }
  PickTeacher(driver, -1);
  EXPECT_EQ(dlgTavLumora::LoginStop, bar->LoginFirst(dlgTavLumora::LoginForScreen));
  EXPECT_STREQ("kept", Locked(&appTavLumora::m_loginId).GetString());
}

// Without the server there is no session to check and no activity to end, so no request may go
// out.
TEST_F(BarLoginTest, EndWithoutAutoSendClosesAtOnce) {
  theApp.m_autoSend = 0;
  Command(IDC_BAR_END);
  EXPECT_FALSE(bar->IsWindowVisible());
  EXPECT_TRUE(fixture.server.Requests().empty());
}

TEST_F(BarLoginTest, EndAsksAboutATextDeliveryAndEndsItWithItsOwnCode) {
  ASSERT_TRUE(fixture.LogIn());
  char argument[] = "1&distributionTextPath=t.txt";
  theApp.ServerRequest(31, argument);
  // Makes sure that the delivery really runs, as the question and the stop request below depend on
  // it.
  ASSERT_EQ(35, theApp.Activity());
  fixture.server.ClearRequests();
  BoxDriver driver;
  CString asked, cancelCaption;
  driver.Then([&](CWnd* box) {
    asked = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
    cancelCaption = BoxDriver::Text(box, IDCANCEL);
    BoxDriver::Click(box, IDOK);
  });
  Command(IDC_BAR_END);
  EXPECT_STREQ("コルベルは授業中です。授業を終了しますか?", asked.GetString());
  EXPECT_STREQ("いいえ", cancelCaption.GetString());
  auto requests = fixture.server.Requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ("stop", requests.back().Field("at"));  // request 35, not 39
  EXPECT_EQ(0, theApp.Activity());
  EXPECT_FALSE(bar->IsWindowVisible());
}

// With a board connected the question offers two ways out. The OK button, clicked here, closes
// only the tool, so the activity must still be 9; the third button would end the lesson.
TEST_F(BarLoginTest, EndWithBlackboardCanLeaveTheActivityRunning) {
  ASSERT_TRUE(fixture.LogIn());
  char name[] = "a.png";
  theApp.ServerRequest(1, name);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost = "127.0.0.1";
    theApp.m_peerPort = "9";
  }
  fixture.server.ClearRequests();
  BoxDriver driver;
  CString ok, third;
  driver.Then([&](CWnd* box) {
    ok = BoxDriver::Text(box, IDOK);
    third = BoxDriver::Text(box, IDC_MESSAGE_THIRD);
    BoxDriver::Click(box, IDOK);
  });
  Command(IDC_BAR_END);
  EXPECT_STREQ("ツールだけ終わる", ok.GetString());
  EXPECT_STREQ("授業を終わる", third.GetString());
  EXPECT_EQ(9, theApp.Activity());
  EXPECT_EQ(1u, fixture.server.Requests().size());  // the session check only
  EXPECT_FALSE(bar->IsWindowVisible());
}

// The activity is set by hand and the session check fails with status 500. The bar must then close
// without a question; if one comes, it is cancelled so that the test fails instead of hanging.
TEST_F(BarLoginTest, EndWithALostSessionEndsWithoutAsking) {
  ASSERT_TRUE(fixture.LogIn());
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_activity = 9;
  }
  standin::Fault down;
  down.kind = standin::Fault::Kind::Status;
  down.status = 500;
  fixture.server.SetFault("slatehouse/demologin-async.action", down);
  BoxDriver driver;
  bool asked = false;
  driver.Then([&](CWnd* box) {
    asked = true;
    BoxDriver::Click(box, IDCANCEL);
  });
  Command(IDC_BAR_END);
  EXPECT_FALSE(asked);
  EXPECT_FALSE(bar->IsWindowVisible());
}

TEST_F(BarLoginTest, CaptureIsKeptOrDistributedByItsTarget) {
  TempFolder work, pictures;
  theApp.m_workFolder = work.Path().c_str();
  // This path is set without its closing separator, while the work folder above keeps its own.
  theApp.m_selectImagePath = pictures.Path().substr(0, pictures.Path().size() - 1).c_str();
  theApp.m_sendImageFormat = ".png";
  // The log folder is made beforehand, as the first capture is looked for in it.
  CreateDirectoryA((work.Path() + "log").c_str(), nullptr);

  // Target 2: into the log folder only.
  theApp.m_captureTarget = 2;
  theApp.CaptureScreen(nullptr, 0);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((work.Path() + "log\\*.png").c_str(), &found);
  EXPECT_NE(INVALID_HANDLE_VALUE, search);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  // Target 2 must stay local, so the server has heard nothing so far.
  EXPECT_TRUE(fixture.server.Requests().empty());

  // Not logged in: the picture stays, the teacher is told.
  theApp.m_captureTarget = 0;
  theApp.CaptureScreen(nullptr, 0);
  ASSERT_EQ(1u, SchoolServerFixture::Boxes().size());
  EXPECT_EQ("この先生はログインしていません。\nログインしてください。", SchoolServerFixture::Boxes()[0]);

  // Logged in: a picture distribution of the saved file.
  ASSERT_TRUE(fixture.LogIn());
  theApp.CaptureScreen(nullptr, 0);
  auto requests = fixture.server.Requests();
  // An exact count: two requests go ahead of the start of the distribution, and nothing follows
  // it.
  ASSERT_EQ(3u, requests.size());
  const std::string file = requests[2].Field("distributionImgPath");
  EXPECT_EQ("start", requests[2].Field("at"));
  // The request carries the bare file name, which is joined to the pictures folder to prove that
  // the file was saved.
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((pictures.Path() + file).c_str()));
  // A position of 0 means that the name begins with ff_.
  EXPECT_EQ(0u, file.find("ff_"));
  EXPECT_EQ(9, theApp.Activity());
  theApp.m_captureTarget = 0;
}

TEST_F(BarLoginTest, ReconnectClosesTheModelessQuizMonitorAndStopsTheQuizOnce) {
  ASSERT_TRUE(fixture.LogIn());
  char choices[] = "4";
  ASSERT_EQ(1, theApp.ServerRequest(11, choices));
  theApp.SetActivity(19);
  BoxDriver driver;
  // No page completes under Wine: the monitor's page wait gives up at once.
  static unsigned long long tick = 0;
  // A made-up clock that moves on by 1000 at each call, so a wait measured with it runs out after
  // a few calls. tick is static because the lambda may not capture.
  g_monitorTickMs = [] { return tick += 1000; };
  auto* monitor = new CCapScreen(nullptr, Locked(&appTavLumora::m_practiceId), 0);
  ASSERT_TRUE(monitor->Create(CCapScreen::IDD, nullptr));
  monitor->ShowWindow(SW_SHOWNORMAL);
  // Taken now, since the monitor object must not be touched once the command has closed it.
  const HWND window = monitor->m_hWnd;
  bar->m_childTool = monitor;
  fixture.server.ClearRequests();
  // The login is cancelled, so the closed monitor and the stop request must come from the
  // reconnection itself and not from a new login.
  PickTeacher(driver, -1);
  Command(IDC_BAR_RECONNECT);
  EXPECT_EQ(nullptr, bar->m_childTool);
  EXPECT_FALSE(::IsWindow(window));
  int stops = 0;
  for (const auto& request : fixture.server.Requests()) stops += request.Field("at") == "stop";
  // Closing the monitor and ending the activity could each send a stop; the quiz must get one, not
  // two.
  EXPECT_EQ(1, stops);
  for (const auto& entry : theApp.CopyWindowStack()) EXPECT_NE(WindowKindCapScreen, entry.kind);
  // The hook is global, so later tests would otherwise run on the made-up clock.
  g_monitorTickMs = nullptr;
}
