// The hand-on of a saved area or camera picture: the session is renewed first, and a quiz
// that the renewed session shows running is stopped before the picture goes out.
#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/screenCapture.h"
#include "teacher/tools/PictureSend.h"
#include "tests/teacher/app/BoxDriver.h"
#include "tests/teacher/connect/SchoolServerFixture.h"

TEST(PictureSend, QuizIsLookedForInTheRenewedSession) {
  struct Case {
    const char* name;
    const char* serverRuns;  // startApp of the teacher's running activity ("EX": none)
    const char* knownPractice;  // this PC's questionnaire id before the send
    std::vector<std::string> requests;
  } cases[] = {
      {"the server runs a quiz this PC did not know of", "TA", "", {"stop", "start"}},
      {"a quiz this PC remembers has ended", "EX", "12", {"start"}},
  };
  SchoolServerFixture fixture;
  ASSERT_TRUE(fixture.Started());
  theApp.m_autoSend = 1;
  theApp.WriteProfileString("Config", "AutoOkBtn", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchoolServerFixture::ResetState();
    ASSERT_TRUE(fixture.LogIn());
    fixture.server.SetRunningActivity("t01", {c.serverRuns, "4711"});
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_activity = 0;
      theApp.m_practiceId = c.knownPractice;
    }
    fixture.server.ClearRequests();
    BoxDriver driver;  // the notice of a stopped quiz presses its own OK
    SavedCapture saved;
    saved.fileName = "a.png";
    EXPECT_TRUE(SendSavedPicture(theApp, nullptr, saved, 1));
    std::vector<std::string> seen;
    for (const auto& r : fixture.server.Requests())
      if (r.Field("at") != "getTeacherInfo") seen.push_back(r.Field("at"));
    EXPECT_EQ(c.requests, seen);
    EXPECT_EQ(ActPaintboard, theApp.Activity());
  }
  theApp.WriteProfileString("Config", "AutoOkBtn", nullptr);
  theApp.m_autoSend = 0;
}
