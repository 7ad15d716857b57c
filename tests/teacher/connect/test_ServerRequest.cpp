// The teacher program's requests over real HTTP to the stand-in school server: what
// each code sends, what it refuses to send, the replies it reads (also in small
// segments), the session restore, and the boxes and results of a server that is down,
// answers 404/500 or sends garbage.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SchoolServerFixture.h"
#include "classlib/sync.h"
#include "support/locked_member.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/connect/ServerForm.h"

namespace {

// Recorded paths begin with a slash, so they are compared with kRoot in front. Route builds the
// same path without that slash, the form in which faults are set.
const char* const kRoot = "/slatehouse/";
const char* const kPaint = "classworkteacher/paintboard-start-async.action";
const char* const kPractice = "classworkteacher/touchanalyzer/ajax/update-practice-json.action";
const char* const kSummary = "classworkteacher/touchanalyzer/ajax/check-summary-json.action";
const char* const kHomework = "classworkteacher/homework-distribution-async.action";
const char* const kSocial = "classworkteacher/social-reading-start-async.action";

std::string Route(const char* path) { return std::string("slatehouse/") + path; }

// The names in the order in which they arrived, so a comparison covers the sequence of the fields
// as well as their presence.
std::vector<std::string> FieldNames(const standin::RecordedRequest& r) {
  std::vector<std::string> names;
  for (const auto& field : r.fields) names.push_back(field.first);
  return names;
}

// Reads the whole log as it stands at the moment of the call, so it belongs behind the requests
// whose lines are looked for.
std::string LogText() {
  std::ifstream in(g_logFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets a fixture with a server of its own. If that does not start, the assertion in
// SetUp keeps the test body from running.
class ServerRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fixture.Started()); }
  SchoolServerFixture fixture;
  // Bound to a part of fixture, so it has to be declared after it: members are initialised in the
  // order of their declaration.
  standin::SchoolServer& server = fixture.server;
};

}  // namespace

TEST_F(ServerRequestTest, EachCodeSendsItsPathSessionAndFieldsInOrder) {
  ASSERT_TRUE(fixture.LogIn());
  // The id given at login; each request in the table must carry exactly this one in its address.
  const std::string session = Locked(&appTavLumora::m_sessionId).GetString();
  struct Case {
    int code;
    int activity;  // running before the request
    const char* arg;
    const char* path;
    std::vector<std::string> fields;
  } cases[] = {
      {1, 0, "ff_1.png", kPaint,
       {"at", "paintMode", "distributionImgType", "distributionImgPath", "distributionImgAlign", "istime"}},
      {2, 0, nullptr, kPaint, {"at", "paintMode", "distributionImgAlign", "istime"}},
      {3, 9, "u5", kPaint, {"at", "paintboardId", "studentUserId", "istime"}},
      {8, 9, "1,2", kPaint, {"at", "paintboardId", "studentUserIds", "istime"}},
      {9, 9, nullptr, kPaint, {"at", "paintboardId", "istime"}},
      {11, 0, "4", kPractice, {"at", "groupId", "choiceId", "choiceSize", "questionBody", "istime"}},
      {12, 19, nullptr, kSummary, {"practiceId", "istime"}},
      {19, 19, nullptr, kPractice, {"at", "groupId", "practiceId", "istime"}},
      {21, 0, "w.png", kHomework, {"at", "distributionMode", "distributionFileName", "clientDirPath", "istime"}},
      {22, 29, nullptr, kHomework, {"at", "homeworkId", "istime"}},
      {29, 29, nullptr, kHomework, {"at", "homeworkId", "istime"}},
      {30, 0, "restartStart", kSocial, {"at", "restartReclogType", "resultTypeJson", "istime"}},
      {31, 0, "1&distributionTextPath=t.txt", kSocial,
       {"at", "distributionMode", "distributionTextPath", "distributionTextDirection", "istime"}},
      {32, 35, nullptr, kSocial, {"at", "socialReadingId", "istime"}},
      {33, 35, "s1", kSocial, {"at", "socialReadingId", "studentId", "istime"}},
      {34, 35, nullptr, kSocial, {"at", "socialReadingId", "istime"}},
      {37, 35, "2", kSocial, {"at", "socialReadingId", "shareOption", "istime"}},
      {35, 35, nullptr, kSocial, {"at", "socialReadingId", "istime"}},
      {39, 39, nullptr, kSocial, {"at", "socialReadingId", "istime"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    {
      // The starts and ends in the table change the activity and the ids, so each row sets them
      // again. The block ends before the request, which then runs with the lock free.
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_activity = c.activity;
      theApp.m_paintboardId = "77";
      theApp.m_practiceId = "55";
      theApp.m_homeworkId = "66";
      theApp.m_socialReadingId = "88";
    }
    // Drops what the row before sent, so that the two entries counted below belong to this row.
    server.ClearRequests();
    // ServerRequest takes writable text, so the constant argument is copied first.
    char buffer[1024] = {};
    if (c.arg) strcpy(buffer, c.arg);
    // Request 32 gets the buffer even without an argument. It is empty then, and the held id "88"
    // is used for the request.
    theApp.ServerRequest(c.code, c.code == 32 ? buffer : (c.arg ? buffer : nullptr));
    auto requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(std::string(kRoot) + "demologin-async.action", requests[0].path);  // the session check first
    const standin::RecordedRequest& r = requests[1];
    EXPECT_EQ("POST", r.method);
    EXPECT_EQ(std::string(kRoot) + c.path, r.path);
    EXPECT_EQ(session, r.sessionPart);
    // A field that is missing, extra or out of place fails here. The time stamp comes last for
    // each code.
    EXPECT_EQ(c.fields, FieldNames(r));
    EXPECT_EQ("application/x-www-form-urlencoded", r.Header("Content-type"));
    EXPECT_EQ("HTTP Post SLATE_HOUSE", r.Header("User-Agent"));
    EXPECT_EQ("", r.Header("Cookie"));  // the login's cookie never comes back
    EXPECT_NE(0, atoll(r.Field("istime").c_str()));
  }
}

TEST_F(ServerRequestTest, LoginRequestsCarryNoSessionAndDecodeToTheValuesHeld) {
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_loginId = "t01";
    theApp.m_password = "pass&1";
  }
  // Request 0 is the session check itself, so it goes out alone and without a session in its
  // address.
  ASSERT_EQ(1, theApp.ServerRequest(0));
  auto requests = server.Requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("", requests[0].sessionPart);
  // Sent without encoding, the "&" would end the password at "pass" and begin a new field.
  EXPECT_EQ("pass&1", requests[0].Field("password"));
  EXPECT_EQ("getTeacherInfo", requests[0].Field("at"));

  ASSERT_TRUE(fixture.LogIn());
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_activity = 9;
    theApp.m_paintboardId = "77";
  }
  // "&", "+", "%", blanks and Japanese arrive as they were held (Japanese as UTF-8).
  char argument[] = "a&b+c%d e 日本";
  theApp.ServerRequest(3, argument);
  requests = server.Requests();
  // The check and the request. LogIn leaves no requests of its own in the record, nor the one sent
  // before it.
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ("a&b+c%d e \xE6\x97\xA5\xE6\x9C\xAC", requests[1].Field("studentUserId"));
  EXPECT_EQ("resendStudentImg", requests[1].Field("at"));
  // The fields at, paintboardId, studentUserId and istime. A fifth would mean that the "&" in the
  // argument had split it.
  EXPECT_EQ(4u, requests[1].fields.size());
}

TEST_F(ServerRequestTest, PreconditionsThatFailSendNothingBeyondTheCheck) {
  // Not logged in: nothing at all.
  EXPECT_EQ(0, theApp.ServerRequest(9));
  EXPECT_TRUE(server.Requests().empty());

  ASSERT_TRUE(fixture.LogIn());
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // Activity 19 rules out request 8, the empty id rules out 9, and 6 builds no request at all.
    // All three still make the session check first, which gives the three entries below.
    theApp.m_activity = 19;
    theApp.m_paintboardId.Empty();
  }
  EXPECT_EQ(0, theApp.ServerRequest(8));
  EXPECT_EQ(0, theApp.ServerRequest(9));
  EXPECT_EQ(0, theApp.ServerRequest(6));
  auto requests = server.Requests();
  ASSERT_EQ(3u, requests.size());
  for (const auto& r : requests) EXPECT_EQ(std::string(kRoot) + "demologin-async.action", r.path);
  EXPECT_EQ(19, theApp.Activity());
}

TEST_F(ServerRequestTest, StartAndEndOfAPictureDistribution) {
  ASSERT_TRUE(fixture.LogIn());
  char name[] = "ff_20261217_101010.png";
  EXPECT_EQ(1, theApp.ServerRequest(1, name));
  EXPECT_EQ(9, theApp.Activity());
  // A copy of the id, because the end request clears the member and the last comparison still
  // needs the value.
  CString id = Locked(&appTavLumora::m_paintboardId);
  EXPECT_FALSE(id.IsEmpty());
  EXPECT_EQ(atoi(id), theApp.m_activityNumber);
  // The start keeps the file's name, so that the end knows which file was distributed.
  EXPECT_STREQ(name, Locked(&appTavLumora::m_distributedFile).GetString());
  auto requests = server.Requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(name, requests[1].Field("distributionImgPath"));
  EXPECT_EQ("1", requests[1].Field("paintMode"));

  EXPECT_EQ(1, theApp.ServerRequest(9));
  EXPECT_EQ(0, theApp.Activity());
  EXPECT_TRUE(Locked(&appTavLumora::m_paintboardId).IsEmpty());
  EXPECT_EQ(0, theApp.m_activityNumber);
  // The last entry is the end request itself, as its session check came before it. The id must
  // have been sent before it was cleared.
  EXPECT_EQ(id.GetString(), server.Requests().back().Field("paintboardId"));
}

TEST_F(ServerRequestTest, SessionCheckRestoresEachRunningActivity) {
  struct Case {
    const char* app;
    int activity;
    // A pointer to the member that must receive the id, so one loop can check three different
    // fields.
    CString appTavLumora::*id;
  } cases[] = {{"EB", 9, &appTavLumora::m_paintboardId},
               {"TA", 19, &appTavLumora::m_practiceId},
               {"WS", 29, &appTavLumora::m_homeworkId}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    SchoolServerFixture::ResetState();
    // Set before the login, because the reply to the session check is what names the running
    // activity.
    server.SetRunningActivity("t01", {c.app, "4711"});
    ASSERT_TRUE(fixture.LogIn());
    EXPECT_EQ(c.activity, theApp.Activity());
    EXPECT_STREQ("4711", Locked(c.id).GetString());
    EXPECT_EQ(4711, theApp.m_activityNumber);
  }
  // A text delivery: its state request tells which of the two text activities runs.
  SchoolServerFixture::ResetState();
  ASSERT_TRUE(fixture.LogIn());
  char argument[] = "1&distributionTextPath=t.txt";
  theApp.ServerRequest(31, argument);
  // Copied before the reset, which empties the member; the id restored after it has to be the
  // same.
  const CString reading = Locked(&appTavLumora::m_socialReadingId);
  ASSERT_FALSE(reading.IsEmpty());
  // Only the program forgets: the server goes on with the delivery, so the next login has
  // something to restore.
  SchoolServerFixture::ResetState();  // the program starts anew
  ASSERT_TRUE(fixture.LogIn());
  EXPECT_STREQ(reading.GetString(), Locked(&appTavLumora::m_socialReadingId).GetString());
  // The session reply gives the id of the delivery, but the 35 comes from the state request that
  // follows it.
  EXPECT_EQ(35, theApp.Activity());
  server.ClearRequests();
  theApp.ServerRequest(0);
  auto requests = server.Requests();
  ASSERT_EQ(3u, requests.size());  // check, the state request's own check, the state
  EXPECT_EQ(std::string(kRoot) + kSocial, requests[2].path);
  EXPECT_EQ("findLessonInfo", requests[2].Field("at"));
  EXPECT_EQ(reading.GetString(), requests[2].Field("socialReadingId"));

  // Nothing running any more: everything is cleared.
  server.SetRunningActivity("t01", {"EX", "1"});
  EXPECT_EQ(1, theApp.ServerRequest(0));
  EXPECT_EQ(0, theApp.Activity());
  EXPECT_TRUE(Locked(&appTavLumora::m_socialReadingId).IsEmpty());
}

TEST_F(ServerRequestTest, RefusedOrUnusableSessionLeavesNoSession) {
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_loginId = "t01";
    theApp.m_password = "wrong";
  }
  // The reader answers 0 for a reply without a session, and the request turns that into -1. A
  // caller can thus tell a failed check from a request that was not sent, which gives 0.
  EXPECT_EQ(-1, theApp.ServerRequest(0));  // a reply without a session is a failed check
  EXPECT_TRUE(Locked(&appTavLumora::m_sessionId).IsEmpty());

  standin::Fault refuse;
  refuse.kind = standin::Fault::Kind::RefuseSession;
  server.SetFault(Route("demologin-async.action"), refuse);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // The password is right now, so the refusal can only come from the fault.
    theApp.m_password = "pass&1";
  }
  theApp.ServerRequest(0);
  EXPECT_TRUE(Locked(&appTavLumora::m_sessionId).IsEmpty());
  // Other ids take the text "null" when a reply lacks them. A session id must not, as it would
  // then count as a login.
  EXPECT_STRNE("null", Locked(&appTavLumora::m_sessionId).GetString());
}

TEST_F(ServerRequestTest, BadStatusShowsTheFirstBoxAndStartsNothing) {
  ASSERT_TRUE(fixture.LogIn());
  for (int status : {404, 500}) {
    SCOPED_TRACE(status);
    standin::Fault fault;
    fault.kind = standin::Fault::Kind::Status;
    fault.status = status;
    server.SetFault(Route(kPaint), fault);
    // Each status must show exactly one box, so the boxes of the round before are dropped.
    SchoolServerFixture::Boxes().clear();
    char name[] = "a.png";
    EXPECT_EQ(0, theApp.ServerRequest(1, name));
    // The start marked the distribution running before it was sent; refused, it runs nothing.
    EXPECT_EQ(0, theApp.Activity());
    EXPECT_TRUE(Locked(&appTavLumora::m_distributedFile).IsEmpty());
    // The server did answer, so the session is kept; a connection closed without a reply empties
    // it in the next test.
    EXPECT_FALSE(Locked(&appTavLumora::m_sessionId).IsEmpty());
    ASSERT_EQ(1u, SchoolServerFixture::Boxes().size());
    const std::string& box = SchoolServerFixture::Boxes()[0];
    EXPECT_EQ(0u, box.find("サーバへの接続に失敗しました。\n"));
    // The box shows the address with the session masked and the status on the line below. The
    // check after this one makes sure that the real id appears nowhere in it.
    EXPECT_NE(std::string::npos, box.find(";jsessionid=****\n" + std::to_string(status)));
    EXPECT_EQ(std::string::npos, box.find(Locked(&appTavLumora::m_sessionId).GetString()));
    // The fault goes before the state is reset, and the second round starts from a fresh login.
    server.ClearFaults();
    SchoolServerFixture::ResetState();
    ASSERT_TRUE(fixture.LogIn());
  }
}

TEST_F(ServerRequestTest, ServerDownOrClosingShowsTheSecondBoxAndEmptiesTheSession) {
  ASSERT_TRUE(fixture.LogIn());
  standin::Fault close;
  close.kind = standin::Fault::Kind::CloseNoReply;
  // The fault lies on the picture path alone, so logging in still works.
  server.SetFault(Route(kPaint), close);
  char name[] = "a.png";
  EXPECT_EQ(0, theApp.PostServerRequest(1, name));
  // The start had set the activity to 9 before sending; without a reply that is taken back.
  EXPECT_EQ(0, theApp.Activity());
  EXPECT_TRUE(Locked(&appTavLumora::m_sessionId).IsEmpty());
  ASSERT_EQ(1u, SchoolServerFixture::Boxes().size());
  EXPECT_EQ(0u, SchoolServerFixture::Boxes()[0].find("サーバへの接続に失敗しました。\nＵＲＬを確認してください。\nURL:"));
  EXPECT_NE(std::string::npos, SchoolServerFixture::Boxes()[0].find("\n\n詳細："));

  server.ClearFaults();
  ASSERT_TRUE(fixture.LogIn());
  // Now nothing listens any more, so the session check already fails. The end request behind it is
  // not tried, and one box is shown instead of two.
  server.Stop();
  SchoolServerFixture::Boxes().clear();
  EXPECT_EQ(-1, theApp.ServerRequest(9));  // the session check fails first
  EXPECT_TRUE(Locked(&appTavLumora::m_sessionId).IsEmpty());
  ASSERT_EQ(1u, SchoolServerFixture::Boxes().size());
  EXPECT_EQ(0u, SchoolServerFixture::Boxes()[0].find("サーバへの接続に失敗しました。\nＵＲＬを確認してください。"));
}

TEST_F(ServerRequestTest, GarbageAndExactSizeRepliesAreReadSafely) {
  ASSERT_TRUE(fixture.LogIn());
  standin::Fault garbage;
  garbage.kind = standin::Fault::Kind::Body;
  // The literal has 19 characters, so the length of 20 takes in its closing zero as well. The body
  // has a zero byte in its middle and 3020 bytes in all, which the reader gets in three pieces.
  garbage.body = std::string("\x01\xFF{{\"paintboardId\":", 20) + std::string(3000, 'x');
  server.SetFault(Route(kPaint), garbage);
  char name[] = "a.png";
  EXPECT_EQ(1, theApp.ServerRequest(1, name));
  // The key stands in the garbage but no readable object does, so the id becomes the text "null",
  // as in a reply without the field.
  EXPECT_STREQ("null", Locked(&appTavLumora::m_paintboardId).GetString());

  // Exactly 1024 bytes to an end request: read to its end, then the id is cleared.
  standin::Fault exact;
  exact.kind = standin::Fault::Kind::Body;
  exact.body = std::string(1024, ' ');
  server.SetFault(Route(kPaint), exact);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // A known id, so that the check below shows it was cleared by this end request.
    theApp.m_paintboardId = "77";
  }
  EXPECT_EQ(1, theApp.ServerRequest(9));
  EXPECT_TRUE(Locked(&appTavLumora::m_paintboardId).IsEmpty());
}

TEST_F(ServerRequestTest, RepliesInSmallSegmentsAreReadWhole) {
  standin::Fault segmented;
  segmented.kind = standin::Fault::Kind::Segmented;
  // With five bytes at a time one read returns far less than a piece, and the three-byte
  // characters of the names are split between segments. The request has to go on reading until a
  // piece is full or the reply ends.
  segmented.segment = 5;
  segmented.pauseMs = 2;
  server.SetFault(Route("login-async.action"), segmented);
  server.SetFault(Route("demologin-async.action"), segmented);
  TeacherList teachers;
  EXPECT_EQ(1, theApp.PostServerRequest(100, nullptr, &teachers));
  ASSERT_EQ(2u, teachers.size());
  // Each entry is the teacher's code, a tab and the name.
  EXPECT_STREQ("t01\t佐藤 花子", teachers[0].GetString());
  EXPECT_STREQ("t02\t山田 太郎", teachers[1].GetString());
  // The session reply comes in segments too, and the user and group read from it must be complete.
  ASSERT_TRUE(fixture.LogIn());
  EXPECT_EQ(255, theApp.m_userId);
  EXPECT_EQ(3, theApp.m_groupId);
}

TEST_F(ServerRequestTest, TeacherLoginByIdAndPassword) {
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_loginId = "t01";
    theApp.m_password = "wrong";
  }
  EXPECT_EQ(-1, theApp.ServerRequest(101));
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_password = "pass&1";
  }
  EXPECT_EQ(1, theApp.ServerRequest(101));
  auto requests = server.Requests();
  // Two calls give two entries: request 101 makes no session check first, as there may be no
  // session yet.
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ(std::string(kRoot) + "login-teacher.action", requests[1].path);
  EXPECT_EQ("", requests[1].sessionPart);
  // The password arrives decoded, with its "&" still inside.
  EXPECT_EQ("pass&1", requests[1].Field("password"));
}

TEST_F(ServerRequestTest, TraceLinesNameCodeBodyAndStatusButNeverThePassword) {
  ASSERT_TRUE(fixture.LogIn());
  char name[] = "trace_me.png";
  theApp.ServerRequest(1, name);
  char buffer[1024] = {};
  theApp.ServerRequest(32, buffer);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // A word that occurs nowhere else, so finding it in the log could only mean that the password
    // was written there.
    theApp.m_password = "secretpw";
  }
  theApp.ServerRequest(101);
  const std::string log = LogText();
  // A line starts with the login id in brackets, then the code and the body as readable text.
  EXPECT_NE(std::string::npos, log.find("[CRVLE] (t01) 1:at=start&paintMode=1&distributionImgType="));
  EXPECT_NE(std::string::npos, log.find("distributionImgPath=trace_me.png&distributionImgAlign=left&istime="));
  EXPECT_NE(std::string::npos, log.find("[CRVLE] (t01) 101:at=login&loginType=0&loginId=t01&password=****&istime="));
  EXPECT_EQ(std::string::npos, log.find("secretpw"));
  // The session checks and request 32 did run here, but they leave no line in the trace.
  EXPECT_EQ(std::string::npos, log.find(") 0:"));
  EXPECT_EQ(std::string::npos, log.find(") 32:"));
}

TEST_F(ServerRequestTest, OversizedRequestIsRefusedBeforeAnyEffect) {
  ASSERT_TRUE(fixture.LogIn());
  std::string huge(3000, 'n');
  // The text must be writable, so the string's own memory is passed; it ends with a zero like any
  // other argument.
  EXPECT_EQ(0, theApp.ServerRequest(1, &huge[0]));
  // A start sets the activity to 9 as it is built. That it is still 0 shows the size was checked
  // before the effects were applied.
  EXPECT_EQ(0, theApp.Activity());
  auto requests = server.Requests();
  ASSERT_EQ(1u, requests.size());  // the session check only
  EXPECT_NE(std::string::npos, LogText().find("request 1 not sent"));
}

TEST_F(ServerRequestTest, SessionCheckWithGivenLoginLeavesTheTeacherAlone) {
  ASSERT_TRUE(fixture.LogIn());
  const CString session = Locked(&appTavLumora::m_sessionId);
  ServerState reply;
  // The reply fills a separate state: the other teacher's user is 256, while theApp keeps its
  // session, its login and user 255.
  EXPECT_EQ(1, theApp.CheckSessionWith("t02", "pw2", reply));
  EXPECT_GE(reply.sessionId.size(), 2u);
  EXPECT_EQ(256, reply.userId);
  EXPECT_STREQ(session.GetString(), Locked(&appTavLumora::m_sessionId).GetString());
  EXPECT_STREQ("t01", Locked(&appTavLumora::m_loginId).GetString());
  EXPECT_EQ(255, theApp.m_userId);
}

TEST_F(ServerRequestTest, StartRepliesGiveTheIdsAtTheOffsetsTheReadersUse) {
  ASSERT_TRUE(fixture.LogIn());
  char choices[] = "4";
  EXPECT_EQ(1, theApp.ServerRequest(11, choices));
  CString practice = Locked(&appTavLumora::m_practiceId);
  // A text such as "null", or one that starts with a quote, gives 0 here, so the id must begin
  // with a real number.
  EXPECT_GT(atoi(practice), 0) << practice.GetString();
  EXPECT_EQ(atoi(practice), theApp.m_activityNumber);
  // The result is a packed count and may well be 0; a negative one would mean failure.
  EXPECT_GE(theApp.ServerRequest(12), 0);
  EXPECT_EQ(1, theApp.ServerRequest(19));
  EXPECT_TRUE(Locked(&appTavLumora::m_practiceId).IsEmpty());

  char sheet[] = "w.png";
  theApp.m_distributionRoot = "C:\\nonexistent-folder";  // the marker is not written; nothing shows
  EXPECT_EQ(1, theApp.ServerRequest(21, sheet));
  // The start succeeds although its marker could not be written, so the homework runs without one.
  CString homework = Locked(&appTavLumora::m_homeworkId);
  EXPECT_GT(atoi(homework), 0) << homework.GetString();
  EXPECT_EQ(29, theApp.Activity());
  EXPECT_GE(theApp.ServerRequest(22), 0);
  EXPECT_EQ(1, theApp.ServerRequest(29));
  EXPECT_TRUE(Locked(&appTavLumora::m_homeworkId).IsEmpty());

  char text[] = "1&distributionTextPath=t.txt";
  EXPECT_EQ(1, theApp.ServerRequest(31, text));
  CString reading = Locked(&appTavLumora::m_socialReadingId);
  EXPECT_GT(atoi(reading), 0) << reading.GetString();
  char state[1024] = {};
  // The buffer is passed empty, so the state is asked for the delivery that was just started.
  int packed = theApp.ServerRequest(32, state);
  EXPECT_GE(packed, 0);
  EXPECT_EQ(35, theApp.Activity());
  // The delivery ends in two steps, 35 to 39 and then 39 to 0. The id is needed by the second
  // request too, so it is checked for being empty only after that.
  EXPECT_EQ(1, theApp.ServerRequest(35));
  EXPECT_EQ(39, theApp.Activity());
  EXPECT_EQ(1, theApp.ServerRequest(39));
  EXPECT_EQ(0, theApp.Activity());
  EXPECT_TRUE(Locked(&appTavLumora::m_socialReadingId).IsEmpty());
  // Covers the whole run: none of the requests above may have shown a message.
  EXPECT_TRUE(SchoolServerFixture::Boxes().empty());
}

TEST_F(ServerRequestTest, QuestionnaireErrorIsShownAndLogsTheTeacherOut) {
  ASSERT_TRUE(fixture.LogIn());
  standin::Fault error;
  error.kind = standin::Fault::Kind::Body;
  // {"result":"NG","errMsg":"開始できません"} in UTF-8, as the server sends it.
  error.body = "{\"result\":\"NG\",\"errMsg\":\"\xE9\x96\x8B\xE5\xA7\x8B\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\"}";
  server.SetFault(Route(kPractice), error);
  char choices[] = "4";
  // The fault answers with status 200 or not at all differently from a bad status: what stops the
  // start is the body, which has an errMsg and no practice id.
  EXPECT_EQ(0, theApp.ServerRequest(11, choices));
  ASSERT_EQ(1u, SchoolServerFixture::Boxes().size());
  // The box shows the reply from the key to its end, converted from UTF-8 into the program's own
  // text.
  EXPECT_EQ("\"errMsg\":\"開始できません\"}", SchoolServerFixture::Boxes()[0]);
  // The login id and password go along with the session, so the next request cannot log the
  // teacher in again by itself.
  EXPECT_TRUE(Locked(&appTavLumora::m_sessionId).IsEmpty());
  EXPECT_TRUE(Locked(&appTavLumora::m_loginId).IsEmpty());
  EXPECT_TRUE(Locked(&appTavLumora::m_password).IsEmpty());
}
