// The worksheet progress against the stand-in school server: the counts it polls, the
// automatic end when everybody has the worksheet, and what keeps it open.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/tools/CSendWorkSheet.h"
#include "teacher/tools/LocalClock.h"
#include "tests/teacher/app/BoxDriver.h"
#include "tests/teacher/connect/SchoolServerFixture.h"
#include "tests/teacher/connect/WindowShot.h"
#include "tests/teacher/tools/tools_test_support.h"

namespace {

using W = CSendWorkSheet;

// Fixes the date parts of the worksheet titles: "0309" in the prefix, and "20260309_093005" in the
// title used when there is no comment.
void FixedClock(SYSTEMTIME& now) {
  now = {};
  now.wYear = 2026;
  now.wMonth = 3;
  now.wDay = 9;
  now.wHour = 9;
  now.wMinute = 30;
  now.wSecond = 5;
}

// The replacement sleep is a plain function and cannot carry state, so its record lives in this
// static list. It outlasts a single test, which is why SetUp and the first test's loop clear it.
std::vector<unsigned>& Sleeps() {
  static std::vector<unsigned> sleeps;
  return sleeps;
}
// Returns at once, so the pause before an automatic end is recorded without being waited for.
void RecordSleep(unsigned ms) { Sleeps().push_back(ms); }

// SendMessage returns only after the handler has run, so each call is one completed timer step and
// no test has to wait for the real interval.
void Tick(CWnd* box) { box->SendMessage(WM_TIMER, W::kProgressTimer); }

// Returns a copy made under the lock, which callers can inspect after the lock is released.
CString HomeworkId() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_homeworkId;
}

// Replaces the process-wide clock and sleep for the length of a test and puts the previous sleep
// back afterwards. The window stack is emptied on both sides, so the screens of one test do not
// count in the next.
class WorksheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture.Started());
    g_localClock = &FixedClock;
    Sleeps().clear();
    m_sleep = g_boardSleep;
    g_boardSleep = &RecordSleep;
    theApp.m_windowStack.clear();
  }
  void TearDown() override {
    g_localClock = nullptr;
    g_boardSleep = m_sleep;
    theApp.m_windowStack.clear();
  }

  // A worksheet distribution running at the server, its requests forgotten.
  void StartDistribution() {
    // The order matters: the login comes first, then the request that leaves a homework id in
    // theApp, and last the clearing, so that the recorded requests are only those the dialog
    // causes.
    ASSERT_TRUE(fixture.LogIn());
    theApp.m_distributionRoot = "C:\\nonexistent-folder";  // no marker file
    char sheet[] = "w.png";
    ASSERT_EQ(1, theApp.ServerRequest(21, sheet));
    ASSERT_FALSE(HomeworkId().IsEmpty());
    fixture.server.ClearRequests();
  }

  // The "at" of each worksheet request the server received, in order.
  std::vector<std::string> WorksheetRequests() {
    // Filtering by path keeps other traffic, such as the session check, out of the exact
    // comparisons.
    std::vector<std::string> seen;
    for (const auto& request : fixture.server.Requests())
      if (request.path.find("homework-distribution-async.action") != std::string::npos)
        seen.push_back(request.Field("at"));
    return seen;
  }

  SchoolServerFixture fixture;
  BoardSleepFn m_sleep = nullptr;
};

TEST_F(WorksheetTest, EndsByItselfOnlyWhenEveryLoggedInStudentHasTheWorksheet) {
  // The worksheet is complete when at least one student is logged in and the distributed count has
  // reached the logged-in count. So 31 of 30 ends it, while 24 of 25 and 0 of 0 stay open through
  // three ticks.
  struct Case {
    int loggedIn, distributed;
    int ticks;  // polls after the one on opening
    bool endsByItself;
    const char* shot;
  } cases[] = {
      {25, 25, 1, true, "CSendWorkSheet.png"},
      {30, 31, 1, true, nullptr},   // a student logged out after receiving it
      {25, 24, 3, false, nullptr},
      {0, 0, 3, false, nullptr},    // nobody logged in: never complete
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distributed << " of " << c.loggedIn);
    StartDistribution();
    theApp.m_comment = "理科のワークシート";
    fixture.server.SetClassProgress({c.loggedIn, c.distributed, {}});
    Sleeps().clear();

    BoxDriver driver;
    CString loggedIn, done, name;
    // Starts as true so that the cases without a picture pass the check below.
    bool shot = true;
    // Runs while DoModal is showing the box. The texts are read before the first tick, so they
    // come from the poll made on opening; that poll shows the counts but does not end the dialog,
    // even at 25 of 25.
    driver.Then([&](CWnd* box) {
      loggedIn = BoxDriver::Text(box, W::IDC_WORKSHEET_LOGGED_IN);
      done = BoxDriver::Text(box, W::IDC_WORKSHEET_DONE);
      name = BoxDriver::Text(box, W::IDC_WORKSHEET_NAME);
      if (c.shot) shot = Shot(box, c.shot);
      for (int i = 0; i < c.ticks; ++i) Tick(box);
      // An incomplete distribution needs the button to finish; in the other cases the tick has
      // already ended the dialog.
      if (!c.endsByItself) BoxDriver::Click(box, IDOK);
    });
    Failsafe(driver);
    CSendWorkSheet dialog;
    EXPECT_EQ(IDOK, dialog.DoModal());

    EXPECT_EQ(CString(std::to_string(c.loggedIn).c_str()), loggedIn);
    EXPECT_EQ(CString(std::to_string(c.distributed).c_str()), done);
    EXPECT_STREQ("[ワ0309]理科のワークシート", name);
    EXPECT_TRUE(shot);
    // One poll on opening plus one for each tick, then a single endHomework whichever way it ends.
    // For 24 of 25 that makes four polls before the end request.
    std::vector<std::string> expected(1 + c.ticks, "findProgressNumber");
    expected.push_back("endHomework");
    EXPECT_EQ(expected, WorksheetRequests());
    // Only the automatic end pauses, once for 1000 ms; a click on OK ends without a pause.
    EXPECT_EQ(c.endsByItself ? std::vector<unsigned>{1000} : std::vector<unsigned>{}, Sleeps());
    EXPECT_TRUE(HomeworkId().IsEmpty());
    EXPECT_EQ(c.loggedIn, dialog.m_loggedInCount);
  }
}

TEST_F(WorksheetTest, WithoutAHomeworkItKeepsTheTemplateTextsAndNeverPolls) {
  ASSERT_TRUE(fixture.LogIn());
  // A comment, if there is one, becomes the title after the prefix. Otherwise the title is built
  // from the user id in hexadecimal (0x2f gives "2f") and the date and time.
  struct Case {
    const char* comment;
    int userId;
    const char* title;
  } cases[] = {
      {"", 0x2f, "[ワ0309]2f_20260309_093005"},
      {"漢字プリント", 0x2f, "[ワ0309]漢字プリント"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    theApp.m_comment = c.comment;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_userId = c.userId;
      theApp.m_homeworkId.Empty();
    }
    // The server would report a complete class, so a poll made by mistake would change the texts
    // or end the dialog.
    fixture.server.SetClassProgress({25, 25, {}});
    fixture.server.ClearRequests();
    BoxDriver driver;
    CString loggedIn, done, name;
    driver.Then([&](CWnd* box) {
      for (int i = 0; i < 3; ++i) Tick(box);
      loggedIn = BoxDriver::Text(box, W::IDC_WORKSHEET_LOGGED_IN);
      done = BoxDriver::Text(box, W::IDC_WORKSHEET_DONE);
      name = BoxDriver::Text(box, W::IDC_WORKSHEET_NAME);
      // Posted rather than sent, so this step returns before the dialog handles the cancel.
      box->PostMessage(WM_COMMAND, IDCANCEL);  // Esc or the caption's close
    });
    Failsafe(driver);
    CSendWorkSheet dialog;
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // The template texts carry the counter 人, while polled counts are bare numbers, so this also
    // shows that nothing was overwritten.
    EXPECT_STREQ("-人", loggedIn);
    EXPECT_STREQ("0人", done);
    EXPECT_STREQ(c.title, name);
    EXPECT_TRUE(WorksheetRequests().empty());
    EXPECT_TRUE(Sleeps().empty());
  }
}

TEST_F(WorksheetTest, FailedProgressRequestsShowTheirResultAndNeverEndIt) {
  // The failed result itself lands in the logged-in field, as 0 or -1, and the distributed count
  // shows 0. Neither counts as complete, although the server is set to 25 of 25.
  struct Case {
    const char* name;
    const char* route;
    standin::Fault::Kind fault;
    const char* loggedIn;  // the failed result, as counts
    const char* done;
  } cases[] = {
      {"request answered 500: 0", "classworkteacher/homework-distribution-async.action", standin::Fault::Kind::Status,
       "0", "0"},
      {"session check unanswered: -1", "demologin-async.action", standin::Fault::Kind::CloseNoReply, "-1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDistribution();
    fixture.server.SetClassProgress({25, 25, {}});
    standin::Fault fault;
    fault.kind = c.fault;
    fixture.server.SetFault(c.route, fault);
    BoxDriver driver;
    CString loggedIn, done;
    bool open = false;
    driver.Then([&](CWnd* box) {
      loggedIn = BoxDriver::Text(box, W::IDC_WORKSHEET_LOGGED_IN);
      done = BoxDriver::Text(box, W::IDC_WORKSHEET_DONE);
      for (int i = 0; i < 2; ++i) Tick(box);
      open = box->IsWindowVisible() != FALSE;
      box->PostMessage(WM_COMMAND, IDCANCEL);  // Esc or the caption's close
    });
    Failsafe(driver);
    CSendWorkSheet dialog;
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // The next case logs in and starts a distribution again, which needs the routes working.
    fixture.server.ClearFaults();
    EXPECT_STREQ(c.loggedIn, loggedIn);
    EXPECT_STREQ(c.done, done);
    EXPECT_TRUE(open);
    EXPECT_TRUE(Sleeps().empty());
    // Checks only that no end request was sent: a failed session check may keep polls from
    // reaching the server, so their number is not compared.
    for (const std::string& at : WorksheetRequests()) EXPECT_NE("endHomework", at);
  }
}

TEST_F(WorksheetTest, TheClosingOfScreensCommandLeavesItOpen) {
  StartDistribution();
  // With 3 of 25 the dialog cannot complete by itself, so if it closes early, the command caused
  // it.
  fixture.server.SetClassProgress({25, 3, {}});
  BoxDriver driver;
  driver.Then([](CWnd* box) { box->SendMessage(WM_COMMAND, IDCLOSE, 0); });
  bool open = false;
  int kindOnTop = -1;
  // A separate step, run after the IDCLOSE message has been handled, so it sees whether the box
  // survived.
  driver.Then([&](CWnd* box) {
    open = box->IsWindowVisible() != FALSE;
    kindOnTop = theApp.CopyWindowStack().back().kind;
    BoxDriver::Click(box, IDOK);
  });
  Failsafe(driver);
  CSendWorkSheet dialog;
  // IDOK shows that the button ended the dialog, not the earlier command.
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_TRUE(open);
  EXPECT_EQ(WindowKindSendWorkSheet, kindOnTop);
  // SetUp emptied the stack, so the single entry is this dialog's own.
  EXPECT_EQ(1u, theApp.CopyWindowStack().size());
  EXPECT_TRUE(HomeworkId().IsEmpty());
}

}  // namespace
