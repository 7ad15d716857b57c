// The login dialog driven through its controls against the stand-in school server: the
// list mode, the input mode and the trial account, the automatic login, a failed list,
// and its place inside the work area. Screenshots of both modes.
#include <windows.h>
#include <gtest/gtest.h>

#include "SchoolServerFixture.h"
#include "WindowShot.h"
#include "classlib/sync.h"
#include "teacher/app/BoxDriver.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/resource.h"
#include "teacher/connect/CLogin.h"

namespace {

// Each case puts its settings in the "Config" profile section, then blocks in DoModal while steps
// queued on a BoxDriver act on the open dialog. Where no step is queued, the dialog has to end by
// itself. The outcome is read afterwards from the login id and password in theApp and from the
// requests logged by the fixture's server. Both strings are shared state, so these readers copy
// them under m_stateLock.
CString LoginId() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_loginId;
}

CString Password() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_password;
}

class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs against a
    // server that did not start.
    ASSERT_TRUE(fixture.Started());
    SelectDisplayMonitor(0);  // the work area the dialog places itself in
    // A null value deletes the key, so a setting left from an earlier run cannot pick the mode or
    // log in automatically.
    for (const char* key : {"LoginMode", "AutoLoginID", "AutoLoginPWD", "ListModePassword"})
      theApp.WriteProfileString("Config", key, nullptr);
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // The list mode case counts the stack entries after its dialog, so entries of earlier windows
    // must not be in there.
    theApp.m_windowStack.clear();
  }
  void TearDown() override {
    for (const char* key : {"LoginMode", "AutoLoginID", "AutoLoginPWD"}) theApp.WriteProfileString("Config", key, nullptr);
  }
  SchoolServerFixture fixture;
};

}  // namespace

TEST_F(LoginTest, ListModeOffersTheServersTeachersAndSendsTheListPassword) {
  BoxDriver driver;
  // The flags start out false, so the expectations fail if the queued step never runs.
  bool listOnly = false;
  int count = 0;
  CString second;
  bool shot = false;
  driver.Then([&](CWnd* box) {
    listOnly = BoxDriver::Visible(box, IDC_LOGIN_TEACHER) && !BoxDriver::Visible(box, IDC_LOGIN_NAME) &&
               !BoxDriver::Visible(box, IDC_LOGIN_PASSWORD) && !BoxDriver::Visible(box, IDC_LOGIN_PASSWORD_LABEL);
    // The driver hands over a plain CWnd; the cast holds because the only box opened in this case
    // is the CLogin below.
    CComboBox* combo = &static_cast<CLogin*>(box)->m_teacherCombo;
    count = combo->GetCount();
    // Index 1 is the second of the two teachers. The row shows a name, yet "t02" must end up in
    // theApp, so this also checks that the row is mapped to its login id.
    combo->GetLBText(1, second);
    combo->SetCurSel(1);
    shot = SaveWindowShot(box->GetSafeHwnd(), "login_list_mode.png");
    BoxDriver::Click(box, IDOK);
  });
  CLogin login;
  EXPECT_EQ(IDOK, login.DoModal());
  EXPECT_TRUE(listOnly);
  EXPECT_EQ(2, count);
  EXPECT_STREQ("山田 太郎", second.GetString());
  EXPECT_STREQ("t02", LoginId().GetString());
  // SetUp removed ListModePassword, and without that setting a list login uses "1".
  EXPECT_STREQ("1", Password().GetString());
  EXPECT_TRUE(shot);
  EXPECT_EQ(1u, theApp.CopyWindowStack().size());  // its own entry is gone again
  // The list teacher's session opens with that password.
  EXPECT_EQ(1, theApp.ServerRequest(0));
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_GE(theApp.m_sessionId.GetLength(), 2);
  EXPECT_EQ(256, theApp.m_userId);
}

TEST_F(LoginTest, ListModeWithoutSelectionKeepsThePreviousLogin) {
  {
    // The enclosing block releases the lock before DoModal, so it is not held through the modal
    // loop.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_loginId = "before";
    theApp.m_password = "pw";
  }
  BoxDriver driver;
  // OK without a chosen row still closes with IDOK; only the seeded strings show that nothing was
  // written.
  driver.Then([&](CWnd* box) { BoxDriver::Click(box, IDOK); });
  CLogin login;
  EXPECT_EQ(IDOK, login.DoModal());
  EXPECT_STREQ("before", LoginId().GetString());
  EXPECT_STREQ("pw", Password().GetString());
}

TEST_F(LoginTest, InputModeTakesNameAndPasswordAndTheTrialName) {
  // With no LoginMode the dialog opens in list mode, as the first case shows; this value swaps the
  // visible controls.
  theApp.WriteProfileString("Config", "LoginMode", "INPUT");
  // The first two fields are typed in, and loginId and sent are what theApp must hold afterwards.
  // "t01" and "pass&1" pass through unchanged, while "TryQ" is replaced by the trial account with
  // password "1" and the typed "ignored" is dropped.
  struct Case {
    const char* name;
    const char* password;
    const char* loginId;
    const char* sent;
    const char* shot;  // screenshot file, or null
  } cases[] = {{"t01", "pass&1", "t01", "pass&1", "login_input_mode.png"},
               {"TryQ", "ignored", "trialuserMentors7342", "1", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One server serves both rounds, so the first round's requests must go before the second can
    // expect exactly one.
    fixture.server.ClearRequests();
    BoxDriver driver;
    bool inputOnly = false;
    bool shot = false;
    driver.Then([&](CWnd* box) {
      inputOnly = !BoxDriver::Visible(box, IDC_LOGIN_TEACHER) && BoxDriver::Visible(box, IDC_LOGIN_NAME) &&
                  BoxDriver::Visible(box, IDC_LOGIN_PASSWORD) && BoxDriver::Visible(box, IDC_LOGIN_PASSWORD_LABEL);
      box->SetDlgItemText(IDC_LOGIN_NAME, c.name);
      box->SetDlgItemText(IDC_LOGIN_PASSWORD, c.password);
    });
    // A step of its own, queued after the one that fills the fields, so the screenshot is taken
    // with the text entered.
    driver.Then([&](CWnd* box) {
      // A round without a screenshot file counts as saved, which lets both rounds share the check
      // below.
      shot = !c.shot || SaveWindowShot(box->GetSafeHwnd(), c.shot);
      BoxDriver::Click(box, IDOK);
    });
    CLogin login;
    EXPECT_EQ(IDOK, login.DoModal());
    EXPECT_TRUE(inputOnly);
    EXPECT_TRUE(shot);
    EXPECT_STREQ(c.loginId, LoginId().GetString());
    EXPECT_STREQ(c.sent, Password().GetString());
    // The list is fetched in input mode too.
    ASSERT_EQ(1u, fixture.server.Requests().size());
    EXPECT_EQ("getTeacherList", fixture.server.Requests()[0].Field("at"));
    // This comes after the log check, because the count of one is meant for the dialog's own
    // request.
    EXPECT_EQ(1, theApp.ServerRequest(0));
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_GE(theApp.m_sessionId.GetLength(), 2);
  }
}

TEST_F(LoginTest, AutomaticLoginConfirmsAtOnceWithoutTheServer) {
  theApp.WriteProfileString("Config", "AutoLoginID", "t02");
  theApp.WriteProfileString("Config", "AutoLoginPWD", "pw2");
  // No driver is queued: with both id and password stored, the dialog must confirm itself, as
  // nothing here would click OK.
  CLogin login;
  EXPECT_EQ(IDOK, login.DoModal());
  EXPECT_STREQ("t02", LoginId().GetString());
  EXPECT_STREQ("pw2", Password().GetString());
  EXPECT_TRUE(fixture.server.Requests().empty());
}

TEST_F(LoginTest, AutomaticNameAloneFillsTheNameAndWaits) {
  theApp.WriteProfileString("Config", "AutoLoginID", "t02");
  theApp.WriteProfileString("Config", "LoginMode", "input");
  BoxDriver driver;
  CString name;
  driver.Then([&](CWnd* box) {
    // The text is read before the click, while the dialog and its controls still exist.
    name = BoxDriver::Text(box, IDC_LOGIN_NAME);
    BoxDriver::Click(box, IDCANCEL);
  });
  CLogin login;
  EXPECT_EQ(IDCANCEL, login.DoModal());
  EXPECT_STREQ("t02", name.GetString());
  EXPECT_EQ(1u, fixture.server.Requests().size());  // the list was fetched
}

TEST_F(LoginTest, ListThatCannotBeFetchedCancelsTheDialog) {
  theApp.WriteProfileString("Config", "LoginMode", "input");
  fixture.server.Stop();
  CLogin login;
  EXPECT_EQ(IDCANCEL, login.DoModal());
  ASSERT_EQ(1u, SchoolServerFixture::Boxes().size());
  // Position 0 means the message starts with this text; whatever follows it is left open.
  EXPECT_EQ(0u, SchoolServerFixture::Boxes()[0].find("サーバへの接続に失敗しました。"));
}

TEST_F(LoginTest, OpenedNearTheCornerItLiesInsideTheWorkArea) {
  RECT work = GetWorkArea();
  ASSERT_GT(work.right - work.left, 200);
  POINT before;
  GetCursorPos(&before);
  // With a work area ending at 1920 the cursor sits at 1917, so a dialog opened there would reach
  // past the edge unless it is moved back.
  SetCursorPos(work.right - 3, work.bottom - 3);
  BoxDriver driver;
  CRect placed;
  driver.Then([&](CWnd* box) {
    box->GetWindowRect(placed);
    BoxDriver::Click(box, IDCANCEL);
  });
  CLogin login;
  login.DoModal();
  SetCursorPos(before.x, before.y);  // other tests on the display place their windows by it
  EXPECT_EQ(work.right, placed.right);  // moved back onto the work area's edges
  EXPECT_EQ(work.bottom, placed.bottom);
  // Rules out a collapsed window whose edges would match the corner anyway.
  EXPECT_GT(placed.Width(), 100);
}
