// The connect handshake end to end: the test process is the blackboard PC (its server
// thread) with the stand-in school server; teachers connect from 127.0.0.1 and 127.0.0.2.
// A teacher is registered only after its login was checked; a refusal stores nothing; a
// server that never answers the check holds the thread only up to the check's limit.
// Also: the teacher PC's own functions against the thread, and 403 after an activity
// change.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/BoardFixture.h"
#include "support/files.h"
#include "SchoolServerFixture.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/connect/BoardServer.h"

namespace {

struct Registered {
  std::string peerHost, peerPort, loginId, sessionId;
  int userId;
};

Registered Now() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return {theApp.m_peerHost.GetString(), theApp.m_peerPort.GetString(), theApp.m_loginId.GetString(),
          theApp.m_sessionId.GetString(), theApp.m_userId};
}

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string ConnectFrom(const char* address, int port, const std::string& payload) {
  return FirstReplyText(RawExchange(address, port, {FormatBoardRequest(300, payload)}));
}

class BoardHandshake : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(school.Started()); }
  SchoolServerFixture school;
  RecordingWindow main;
  BoardServerRun board{&main};
};

}  // namespace

TEST_F(BoardHandshake, RefusalsStoreNothing) {
  struct Case {
    const char* payload;
    const char* reply;
    size_t boxes;
  } cases[] = {
      {"255 t01 pass&1", "bad", 0},                 // no tab
      {"255\tt01\tpass&1\t9100\t3", "bad4", 0},     // an older link version
      {"255\tt01\tpass&1\t9100", "bad4", 1},        // no version at all: the box
      {"255\tt01\twrong\t9100\t4", "bad", 0},       // the login fails
      {"255\tnobody\tx\t9100\t4", "bad", 0},
      {"255\tt01\trefused-pw\t9100\t4", "bad", 0},
  };
  const size_t logBefore = ReadFileText(g_logFile).size();
  for (const Case& c : cases) {
    SchoolServerFixture::Boxes().clear();
    EXPECT_EQ(c.reply, ConnectFrom("127.0.0.1", board.m_port, c.payload)) << c.payload;
    size_t versionBoxes = 0;
    for (const std::string& box : SchoolServerFixture::Boxes())
      if (box.find("バージョンが古い様です") != std::string::npos) ++versionBoxes;
    EXPECT_EQ(c.boxes, versionBoxes) << c.payload;
    Registered now = Now();
    EXPECT_EQ("", now.peerHost) << c.payload;
    EXPECT_EQ("", now.loginId) << c.payload;
    EXPECT_EQ("", now.sessionId) << c.payload;
  }
  // A refused sender's password never joins the log's masking list.
  LogTrace("RRESV", "probe refused-pw", "ok");
  EXPECT_NE(std::string::npos, ReadFileText(g_logFile).substr(logBefore).find("probe refused-pw"));
}

TEST_F(BoardHandshake, RegistersAfterLoginAndASecondTeacherMustProveItself) {
  EXPECT_EQ("127.0.0.1", ConnectFrom("127.0.0.1", board.m_port, "255\tt01\tpass&1\t9100\t4"));
  Registered first = Now();
  EXPECT_EQ("127.0.0.1", first.peerHost);
  EXPECT_EQ("9100", first.peerPort);
  EXPECT_EQ("t01", first.loginId);
  EXPECT_EQ(255, first.userId);
  EXPECT_GE(first.sessionId.size(), 2u);  // the blackboard PC's own session
  EXPECT_TRUE(PumpUntil([&] { return main.Got(WM_COMMAND, 822); }));
  EXPECT_EQ("END", board.Send(999));

  // Another teacher PC whose login fails changes nothing.
  EXPECT_EQ("bad", ConnectFrom("127.0.0.2", board.m_port, "256\tt02\twrong\t\t4"));
  Registered kept = Now();
  EXPECT_EQ("127.0.0.1", kept.peerHost);
  EXPECT_EQ("t01", kept.loginId);
  EXPECT_EQ(first.sessionId, kept.sessionId);
  // One whose login works takes over; without a port text it gets this PC's port.
  EXPECT_EQ("127.0.0.2", ConnectFrom("127.0.0.2", board.m_port, "256\tt02\tpw2\t\t4"));
  Registered second = Now();
  EXPECT_EQ("127.0.0.2", second.peerHost);
  EXPECT_EQ(std::to_string(board.m_port), second.peerPort);
  EXPECT_EQ("t02", second.loginId);
  EXPECT_EQ(256, second.userId);
  // The first teacher PC is a stranger now.
  EXPECT_EQ("NONE", board.Send(999));
}

// The teacher's running activity, as the school server tells it at the handshake's
// check, replaces whatever this PC had running. A text delivery's reply names no state:
// request 32 asks whether it is being marked (35) or shared (39).
TEST_F(BoardHandshake, TakesOverTheTeachersRunningActivity) {
  struct Case {
    const char* app;
    const char* restart;  // "TM": the text delivery the teacher restarted, marked or shared
    int activity;
    CString appTavLumora::*id;
  } cases[] = {{"EB", nullptr, 9, &appTavLumora::m_paintboardId},
               {"WS", nullptr, 29, &appTavLumora::m_homeworkId},
               {"EX", nullptr, 0, nullptr},
               {"TM", "restartStart", 35, &appTavLumora::m_socialReadingId},
               {"TM", "restartShare", 39, &appTavLumora::m_socialReadingId}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.restart ? c.restart : c.app);
    std::string id = "4711";
    if (c.restart) {
      // The server keeps the delivery's state, so the teacher really restarts one.
      ASSERT_TRUE(school.LogIn());
      char restart[32] = {};
      strcpy(restart, c.restart);
      ASSERT_EQ(1, theApp.ServerRequest(30, restart));
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      id = theApp.m_socialReadingId.GetString();
      ASSERT_FALSE(id.empty());
    } else {
      school.server.SetRunningActivity("t01", {c.app, id});
    }
    school.server.ClearRequests();
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_activity = 19;  // an old questionnaire of this PC
      theApp.m_practiceId = "12";
      theApp.m_socialReadingId.Empty();
    }
    EXPECT_EQ("127.0.0.1", ConnectFrom("127.0.0.1", board.m_port, "255\tt01\tpass&1\t9100\t4"));
    std::vector<std::string> looks;
    for (const standin::RecordedRequest& r : school.server.Requests())
      if (r.Field("at") == "findLessonInfo") looks.push_back(r.Field("socialReadingId"));
    EXPECT_EQ(c.restart ? std::vector<std::string>{id} : std::vector<std::string>{}, looks);
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_EQ(c.activity, theApp.m_activity);
    if (c.id) {
      EXPECT_STREQ(id.c_str(), (theApp.*c.id).GetString());
    } else {
      EXPECT_TRUE(theApp.m_practiceId.IsEmpty());  // nothing runs: the old ids go
    }
  }
}

TEST_F(BoardHandshake, TeacherFunctionsAgainstTheThread) {
  // One process plays both PCs: the teacher's values are the ones the thread checks.
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_mediaBoard = 0;
    theApp.m_userId = 255;
    theApp.m_loginId = "t01";
    theApp.m_password = "pass&1";
    theApp.m_boardPath.Empty();
  }
  g_appBoxHook = nullptr;
  std::vector<std::string> boxes;
  static std::vector<std::string>* seen = &boxes;
  g_appBoxHook = [](const char* text, unsigned) {
    seen->push_back(text);
    return IDOK;
  };
  void (*noSleep)(unsigned) = [](unsigned) {};
  g_boardSleep = noSleep;
  theApp.m_boardIp.Format("127.0.0.1:%d", board.m_port);
  EXPECT_EQ(0, theApp.ConnectBoard(255));
  Registered now = Now();
  EXPECT_EQ("127.0.0.1", now.peerHost);
  EXPECT_EQ(std::to_string(board.m_port), now.peerPort);
  EXPECT_TRUE(boxes.empty());
  // A wrong password: the thread answers "bad", the teacher PC shows the first text.
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_password = "wrong";
  }
  theApp.m_boardIp.Format("127.0.0.1:%d", board.m_port);
  theApp.ConnectBoardHost(255);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ("起動している電子黒板用ツールとバージョンが違うため接続できませんでした。", boxes.back());
  theApp.m_boardIp.Empty();
  g_boardSleep = nullptr;
  g_appBoxHook = nullptr;
  theApp.m_mediaBoard = 1;
}

TEST_F(BoardHandshake, ActivityChangeIsToldToTheBlackboard) {
  ASSERT_TRUE(school.LogIn());
  OneShotPeer blackboard("ok");
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_mediaBoard = 0;
    theApp.m_peerHost = "127.0.0.1";
    theApp.m_peerPort.Format("%d", blackboard.m_port);
  }
  char name[] = "ff_20261217_101010.png";
  // A start the server refused runs nothing, so the blackboard PC hears nothing of it.
  standin::Fault refused;
  refused.kind = standin::Fault::Kind::Status;
  refused.status = 500;
  school.server.SetFault("paintboard-start-async.action", refused);
  EXPECT_EQ(0, theApp.ServerRequest(1, name));
  EXPECT_EQ(0, theApp.Activity());
  EXPECT_EQ("", blackboard.m_request);
  school.server.ClearFaults();
  EXPECT_EQ(1, theApp.ServerRequest(1, name));
  std::string expected;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // Activity 9 with its paintboard id; the other ids absent ("0").
    expected = FormatBoardRequest(403, "9," + std::string(theApp.m_paintboardId.GetString()) + ",0,0,0," +
                                           std::to_string(theApp.m_activityNumber));
    theApp.m_mediaBoard = 1;
  }
  // The reply came back, so the peer holds the whole request already.
  EXPECT_EQ(expected, blackboard.m_request);
}

TEST_F(BoardHandshake, ServerThatNeverAnswersTimesOutAndTheLinkGoesOn) {
  EXPECT_EQ(15000ul, g_sessionCheckLimitMs);  // the product's limit; the test waits less
  const unsigned long productLimit = g_sessionCheckLimitMs;
  g_sessionCheckLimitMs = 1000;
  standin::Fault silent;
  silent.kind = standin::Fault::Kind::Silent;
  school.server.SetFault("demologin-async.action", silent);
  SchoolServerFixture::Boxes().clear();
  const DWORD start = GetTickCount();
  // The sender waits 5 s for its reply: within that the check gave up and the reply is "bad".
  EXPECT_EQ("bad", ConnectFrom("127.0.0.1", board.m_port, "255\tt01\tpass&1\t9100\t4"));
  EXPECT_LT(GetTickCount() - start, 4000u);
  // The thread serves the next command at once (a stranger's, answered "NONE").
  EXPECT_EQ("NONE", board.Send(999));
  EXPECT_EQ("", Now().peerHost);
  std::ifstream in(g_logFile, std::ios::binary);
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(std::string::npos, log.str().find("のログインを確認できないため登録しません")) << g_logFile;
  if (UnderWine()) {
    // Wine ends the wait as an aborted connection, not as a time-out: the check reports it as
    // any failed connection, with its box.
    ASSERT_EQ(1u, SchoolServerFixture::Boxes().size());
    EXPECT_EQ(0u, SchoolServerFixture::Boxes()[0].find("サーバへの接続に失敗しました。"));
  } else {
    // A time-out is a warning in the log, no box: a box would hold the thread again.
    EXPECT_TRUE(SchoolServerFixture::Boxes().empty());
    EXPECT_NE(std::string::npos, log.str().find("session check: no answer within 1000 ms"));
  }
  // Without a limit the check would still be waiting: stopping the server ends it.
  school.server.Stop();
  g_sessionCheckLimitMs = productLimit;
}
