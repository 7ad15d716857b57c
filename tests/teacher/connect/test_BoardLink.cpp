// The board link over loopback: the test process is the blackboard PC (its server
// thread on a free port), senders are SendBoardCommand and raw clients on 127.0.0.1 and
// 127.0.0.2. Replies, effects on the application, framing, strangers and the stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/BoardFixture.h"
#include "teacher/app/log.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardScreens.h"

namespace {

std::string LogText() {
  std::ifstream in(g_logFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class BoardLink : public ::testing::Test {
 protected:
  RecordingWindow main;
  BoardServerRun server{&main};
};

}  // namespace

TEST_F(BoardLink, StrangersGetNoneAndChangeNothing) {
  // Nobody registered yet: every command but the handshake is refused.
  EXPECT_EQ("NONE", server.Send(999));
  EXPECT_EQ("NONE", server.Send(403, "9,55,0,0,0,3"));
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_NE("55", std::string(theApp.m_paintboardId));
  }
  // Registered 127.0.0.1: a sender on 127.0.0.2 is still a stranger, 499 and 990 too.
  server.Register("127.0.0.1");
  EXPECT_EQ("NONE", FirstReplyText(RawExchange("127.0.0.2", server.m_port, {FormatBoardRequest(999, "")})));
  EXPECT_EQ("NONE", FirstReplyText(RawExchange("127.0.0.2", server.m_port, {FormatBoardRequest(990, "7")})));
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_EQ("t01", std::string(theApp.m_loginId));
  EXPECT_EQ("127.0.0.1", std::string(theApp.m_peerHost));
}

TEST_F(BoardLink, CommandTableRepliesAndEffects) {
  server.Register("127.0.0.1");
  struct Case {
    int code;
    const char* payload;
    const char* reply;
  } cases[] = {
      {999, "", "END"},
      {5, "", "NONE"},
      {150, "", "NONE"},
      {111, "", "CLOSE"},      // no collection board open
      {101, "", "OPEN"},       // asks the tool bar to open it
      {330, "", "330 "},       // no countdown: the request itself
      {400, "9,1,0,0,0,0,12_abc\\", "ok"},
      {403, "9,55,0,0,0,3", "ok"},
      {403, "19,1,2,3", "ok"},  // too few values: taken as nothing
      {340, "300,60,30,1,FF000000,FF0000FF,FF00FF00", "ok"},
      {810, "", "bad"},        // no slide show window
      {825, "", "ok"},
      {890, "", "ok"},
      {800, "p\"pt", "bad"},   // not an extension
      {801, "../x", "bad"},
      {499, "8", "499 8"},     // another user id: the echo
      {990, "8", "990 8"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.reply, server.Send(c.code, c.payload)) << c.code << " " << c.payload;
  PumpUntil([&] { return main.Got(WM_SYSCOMMAND, SC_RESTORE) && main.Got(WM_COMMAND, 1007) && main.Got(WM_COMMAND, 822); });
  EXPECT_TRUE(main.Got(WM_SYSCOMMAND, SC_RESTORE));
  EXPECT_TRUE(main.Got(WM_COMMAND, 1007));
  EXPECT_TRUE(main.Got(WM_COMMAND, 822));
  ASSERT_FALSE(main.m_blocks.empty());
  EXPECT_STREQ("300,60,30,1,FF000000,FF0000FF,FF00FF00", main.m_blocks.back());
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_EQ(9, theApp.m_activity);
  EXPECT_EQ("55", std::string(theApp.m_paintboardId));
  EXPECT_EQ(3, theApp.m_activityNumber);
  EXPECT_EQ(0, theApp.m_textMode);
  EXPECT_EQ("t01", std::string(theApp.m_loginId));  // 990 for another user changed nothing
}

TEST_F(BoardLink, CaptureCommandsSetTheirSendParameters) {
  server.Register("127.0.0.1");
  theApp.m_autoSend = 0;  // captured and kept, nothing distributed
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_activity = 0;
    theApp.m_paintboardId.Empty();
    theApp.m_homeworkId.Empty();
    theApp.m_practiceId.Empty();
    theApp.m_socialReadingId.Empty();
    theApp.m_lessonFolder.Empty();
  }
  EXPECT_EQ("CAPTURE", server.Send(900));
  EXPECT_EQ("0,0,0,0,0,0", server.Send(504));
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_EQ(3, theApp.m_paintMode);
  }
  EXPECT_EQ("0,0,0,0,0,0", server.Send(503));
  EXPECT_EQ("0,0,0,0,0,0", server.Send(502));
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_EQ(1, theApp.m_paintMode);  // 503 set it; 502 leaves it
  EXPECT_FALSE(theApp.m_strokeFlag);
  EXPECT_FALSE(theApp.m_worksheetFlag);
}

namespace {

// A countdown screen: gives its state when its window is asked, and notes on which thread.
class CountdownWindow : public RecordingWindow, public ICountdownState {
 public:
  void GetCountdownState(int values[4], unsigned colors[3]) override {
    answeredOn = GetCurrentThreadId();
    const int v[4] = {300, 60, 30, 1};
    const unsigned c[3] = {0xFF000000, 0xFF0000FF, 0xFF00FF00};
    std::copy(v, v + 4, values);
    std::copy(c, c + 3, colors);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kCountdownStateMessage) return AnswerCountdownState(*this, lParam);
    return RecordingWindow::WindowProc(message, wParam, lParam);
  }
  DWORD answeredOn = 0;
};

struct TimerQuery {
  BoardServerRun* server;
  std::string reply;
};

}  // namespace

TEST_F(BoardLink, TimerStateComesFromTheCountdownsOwnThread) {
  server.Register("127.0.0.1");
  CountdownWindow countdown;
  theApp.PushWindow(&main, WindowKindToolBar);
  theApp.PushWindow(&countdown, WindowKindTimerDlg);
  // Asked from another thread while this one, the countdown's, keeps its messages going.
  TimerQuery query{&server, ""};
  HANDLE sender = CreateThread(
      nullptr, 0,
      [](void* q) -> DWORD {
        TimerQuery& query = *static_cast<TimerQuery*>(q);
        query.reply = query.server->Send(330);
        return 0;
      },
      &query, 0, nullptr);
  for (DWORD start = GetTickCount(); GetTickCount() - start < 15000;) {
    if (MsgWaitForMultipleObjects(1, &sender, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0) break;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(sender, 0));
  CloseHandle(sender);
  EXPECT_EQ("300,60,30,1,FF000000,FF0000FF,FF00FF00", query.reply);
  EXPECT_EQ(GetCurrentThreadId(), countdown.answeredOn);
  // Its window gone (the entry left behind): no countdown, the request comes back.
  countdown.DestroyWindow();
  EXPECT_EQ("330 ", server.Send(330));
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_windowStack.clear();
}

TEST_F(BoardLink, StateReplyNamesLessonBelowRoot) {
  server.Register("127.0.0.1");
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_activity = 9;
    theApp.m_paintboardId = "41";
    theApp.m_homeworkId.Empty();
    theApp.m_practiceId.Empty();
    theApp.m_socialReadingId.Empty();
    theApp.m_textMode = 0;
    theApp.m_subjectScreenPath = "C:\\share\\image\\pb_img\\{<}\\";
    theApp.m_lessonFolder = "C:\\share\\image\\pb_img\\12_math\\";
    theApp.m_windowStack = {{nullptr, 0}, {nullptr, 1}};
  }
  EXPECT_EQ("9,41,0,0,0,0,12_math\\,0.1", server.Send(301));
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_lessonFolder.Empty();
  theApp.m_windowStack.clear();
}

TEST_F(BoardLink, ReleaseAndLogoutOnlyForTheRegisteredTeacher) {
  server.Register("127.0.0.1", 7);
  EXPECT_EQ("ok", server.Send(499, "7"));
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_TRUE(theApp.m_peerHost.IsEmpty());
    EXPECT_EQ("t01", std::string(theApp.m_loginId));  // released, still logged in
  }
  server.Register("127.0.0.1", 7);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_sessionId = "S1";
    theApp.m_lastBoardImage = "7_20240101_101010.png";
  }
  EXPECT_EQ("logout", server.Send(990, "7"));
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_TRUE(theApp.m_loginId.IsEmpty());
  EXPECT_TRUE(theApp.m_sessionId.IsEmpty());
  EXPECT_TRUE(theApp.m_peerHost.IsEmpty());
  EXPECT_TRUE(theApp.m_lastBoardImage.IsEmpty());
  EXPECT_EQ(7, theApp.m_userId);
}

TEST_F(BoardLink, FramingSegmentsLongRequestsAndStrangeStops) {
  server.Register("127.0.0.1");
  // One request in three pieces with pauses: served whole, once.
  std::string request = FormatBoardRequest(403, "9,77,0,0,0,4");
  std::string got = RawExchange("127.0.0.1", server.m_port,
                                {request.substr(0, 5), request.substr(5, 6), request.substr(11)}, 150);
  EXPECT_EQ(std::string("ok\0\0\0\0\0", 7), got);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_EQ("77", std::string(theApp.m_paintboardId));
  }
  // Two requests on one connection: both answered in order.
  got = RawExchange("127.0.0.1", server.m_port, {FormatBoardRequest(999, "") + FormatBoardRequest(111, "")});
  EXPECT_EQ(FormatBoardReply("END") + FormatBoardReply("CLOSE"), got);
  // Longer than the request buffer: "NONE" and the connection closes.
  got = RawExchange("127.0.0.1", server.m_port, {FormatBoardRequest(401, std::string(3000, 'x'))});
  EXPECT_EQ(FormatBoardReply("NONE"), got);
  // A stop request from another address is refused; "9999 x" reads as 999.
  EXPECT_EQ("NONE", FirstReplyText(RawExchange("127.0.0.2", server.m_port, {FormatBoardRequest(9999, "")})));
  EXPECT_EQ("END", server.Send(9999, "x"));
  DWORD code = 0;
  GetExitCodeThread(server.m_thread->m_hThread, &code);
  EXPECT_EQ(STILL_ACTIVE, code);
  // The real stop ends the thread with 0, well within the exit's wait.
  DWORD start = GetTickCount();
  HANDLE thread = server.m_thread->m_hThread;
  DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &thread, 0, FALSE, DUPLICATE_SAME_ACCESS);
  server.Stop();
  EXPECT_LT(GetTickCount() - start, 3000u);
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  EXPECT_EQ(0u, code);
}

TEST_F(BoardLink, PasswordNeverInTrace) {
  std::string before = LogText();
  // Version 3 is answered at once (no server login), with the password in both traces' requests.
  EXPECT_EQ("bad4", server.Send(300, FormatConnectPayload(7, "t01", "pw-Secret-77", 9000, 3).c_str()));
  std::string after = LogText().substr(before.size());
  EXPECT_NE(std::string::npos, after.find("[RSEND]"));
  EXPECT_NE(std::string::npos, after.find("[RRESV]"));
  EXPECT_EQ(std::string::npos, after.find("pw-Secret-77"));
}

// Sender against peers of the test's own: replies longer than the buffer, a peer that
// closes without a word or refuses with "NONE", and a peer that is not there.
TEST(BoardSender, ReplyBoundsAndFailures) {
  {
    OneShotPeer peer(std::string(1500, 'r'));
    char reply[1024] = {};
    EXPECT_EQ(1024, theApp.SendBoardCommand("127.0.0.1", peer.m_port, 999, "", reply));
    EXPECT_EQ(1023u, strlen(reply));
  }
  {
    OneShotPeer peer("");
    char reply[1024] = {};
    EXPECT_EQ(0, theApp.SendBoardCommand("127.0.0.1", peer.m_port, 999, "", reply));
    EXPECT_EQ(0, reply[0]);
  }
  {
    // "NONE": the peer served nothing (a restarted blackboard PC that forgot this PC).
    OneShotPeer peer(FormatBoardReply("NONE"));
    char reply[1024] = {};
    EXPECT_EQ(0, theApp.SendBoardCommand("127.0.0.1", peer.m_port, 401, "", reply));
    EXPECT_STREQ("NONE", reply);
  }
  char reply[1024] = {};
  EXPECT_EQ(0, theApp.SendBoardCommand("127.0.0.1", FreeLoopbackPort(), 999, "", reply));
  EXPECT_EQ(0, theApp.SendBoardCommand("no-such-host.invalid", 9000, 999, "", reply));
  EXPECT_EQ(0, reply[0]);
}
