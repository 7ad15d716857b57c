// The request table as data: address, body and the effects each request code has
// before it is sent, its preconditions, the form encoding and the trace text.
#include <gtest/gtest.h>

#include "teacher/connect/ServerForm.h"

namespace {

// Two bases, because the login page requests 100 and 101 are built on kUrl while the other codes
// in the table below go under "ct/".
const std::string kUrl = "http://school/slatehouse/";
const std::string kBase = "http://school/slatehouse/ct/";

// A logged-in teacher with a different value in each id, so that a request which takes the wrong
// id shows it in its body.
ServerState Logged() {
  ServerState s;
  s.sessionId = "S1";
  s.loginId = "t01";
  s.password = "pw";
  s.paintboardId = "77";
  s.practiceId = "55";
  s.homeworkId = "66";
  s.socialReadingId = "88";
  s.sendWorkSheetFolder = "pallv";
  s.groupId = 3;
  s.choiceId = 2;
  s.userId = 12;
  return s;
}

// What one build leaves behind: its verdict, the state after the effects, and the call to send.
struct Built {
  bool ok;
  ServerState state;
  ServerCall call;
};

// The state comes by value and the effects land in b.state, so a test can build several requests
// from the same s. The fixed time makes the question text of request 11 predictable.
Built Build(int code, const char* arg, ServerState s) {
  Built b{false, s, {}};
  b.ok = BuildServerRequest(code, arg, kUrl, kBase, "2026/12/17 05:30", b.state, b.call);
  return b;
}

}  // namespace

TEST(ServerForm, EachCodeBuildsItsAddressAndBodyAsTheTableGivesIt) {
  const char* P = "classworkteacher/paintboard-start-async.action;jsessionid=S1";
  const char* Q = "classworkteacher/touchanalyzer/ajax/update-practice-json.action;jsessionid=S1";
  const char* S = "classworkteacher/touchanalyzer/ajax/check-summary-json.action;jsessionid=S1";
  const char* H = "classworkteacher/homework-distribution-async.action;jsessionid=S1";
  const char* T = "classworkteacher/social-reading-start-async.action;jsessionid=S1";
  // The activity is what runs before the request. Some codes depend on it: 3 and 8 are built here
  // under activity 9 and refused under 19 further down.
  struct Case {
    int code;
    int activity;
    const char* arg;
    std::string url;
    const char* trace;
  } cases[] = {
      {0, 0, nullptr, kBase + "demologin-async.action", "at=getTeacherInfo&loginId=t01&password=****"},
      {1, 0, "ff_1.png", kBase + P,
       "at=start&paintMode=1&distributionImgType=0&distributionImgPath=ff_1.png&distributionImgAlign=left"},
      {4, 0, nullptr, kBase + P, "at=start&paintMode=2&distributionImgAlign=left"},
      {3, 9, "u5", kBase + P, "at=resendStudentImg&paintboardId=77&studentUserId=u5"},
      {8, 9, nullptr, kBase + P, "at=collectUserData&paintboardId=77"},
      {8, 9, "1,2", kBase + P, "at=collectUserData&paintboardId=77&studentUserIds=1,2"},
      {9, 9, nullptr, kBase + P, "at=end&paintboardId=77"},
      {11, 0, "4", kBase + Q, "at=start&groupId=3&choiceId=2&choiceSize=4&questionBody=2026/12/17 05:30"},
      {12, 19, nullptr, kBase + S, "practiceId=55"},
      {19, 19, nullptr, kBase + Q, "at=stop&groupId=3&practiceId=55"},
      {21, 0, "w.png", kBase + H,
       "at=startDistribution&distributionMode=2&distributionFileName=w.png&clientDirPath=pallv"},
      {22, 29, nullptr, kBase + H, "at=findProgressNumber&homeworkId=66"},
      {29, 29, nullptr, kBase + H, "at=endHomework&homeworkId=66"},
      {30, 0, "restartStart", kBase + T, "at=restartStart&restartReclogType=copy&resultTypeJson=true"},
      {31, 0, "1&distributionTextPath=a.txt", kBase + T,
       "at=start&distributionMode=1&distributionTextPath=a.txt&distributionTextDirection=H"},
      {32, 35, nullptr, kBase + T, "at=findLessonInfo&socialReadingId=88"},
      {32, 35, "91", kBase + T, "at=findLessonInfo&socialReadingId=91"},
      {33, 35, "s7", kBase + T, "at=remark&socialReadingId=88&studentId=s7"},
      {34, 35, "", kBase + T, "at=collectUserData&socialReadingId=88"},
      {34, 35, "3", kBase + T, "at=collectUserData&socialReadingId=88&studentUserIds=3"},
      {35, 35, nullptr, kBase + T, "at=stop&socialReadingId=88"},
      {37, 39, "2", kBase + T, "at=updateShareOption&socialReadingId=88&shareOption=2"},
      {39, 39, nullptr, kBase + T, "at=finish&socialReadingId=88"},
      {100, 0, nullptr, kUrl + "login-async.action", "at=getTeacherList"},
      {101, 0, nullptr, kUrl + "login-teacher.action", "at=login&loginType=0&loginId=t01&password=****"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ServerState s = Logged();
    s.activity = c.activity;
    Built b = Build(c.code, c.arg, s);
    // A refused build has no address or body to compare, so the row ends here.
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(c.url, b.call.url);
    // TraceText gives the values unencoded, such as the blank and slashes of the time, with the
    // password replaced by stars.
    EXPECT_EQ(c.trace, TraceText(b.call.body));
  }
}

TEST(ServerForm, CommentsAndStrokesChangeTheBodies) {
  ServerState s = Logged();
  s.comment = "今日の授業";
  s.strokeFlag = true;
  // The place of the comment is part of the expectation: request 9 puts it before the id, request
  // 35 behind it.
  EXPECT_EQ("at=end&comment=今日の授業&paintboardId=77", TraceText(Build(9, nullptr, s).call.body));
  // A comment adds the quoted homeworkName and also changes clientDirPath to "default", although
  // the state still names "pallv".
  EXPECT_EQ("at=startDistribution&homeworkName='今日の授業'&distributionMode=2&distributionFileName=w.png"
            "&clientDirPath=default",
            TraceText(Build(21, "w.png", s).call.body));
  s.activity = 35;
  EXPECT_EQ("at=stop&socialReadingId=88&comment=今日の授業", TraceText(Build(35, nullptr, s).call.body));
  // The stroke field comes straight after paintMode in both kinds of start, with a picture and
  // without one.
  EXPECT_EQ("at=start&paintMode=1&strokeFlg=true&distributionImgType=0&distributionImgPath=x"
            "&distributionImgAlign=left",
            TraceText(Build(5, "x", s).call.body));
  EXPECT_EQ("at=start&paintMode=2&strokeFlg=true&distributionImgAlign=left", TraceText(Build(2, nullptr, s).call.body));
}

// Three kinds of refusal: the wrong activity (3 and 8 under 19, 33 and 34 under 39), the needed id
// emptied, and codes that build no request, such as 6 or -1.
TEST(ServerForm, PreconditionsThatFailBuildNothingAndChangeNothing) {
  struct Case {
    int code;
    int activity;
    const char* clear;  // which id is emptied first
  } cases[] = {
      {3, 19, ""},  {8, 19, ""},   {9, 9, "paintboard"},   {29, 29, "homework"}, {33, 39, ""},
      {33, 35, "social"}, {34, 39, ""}, {35, 35, "social"}, {37, 39, "social"}, {39, 39, "social"},
      {6, 0, ""},   {10, 0, ""},   {36, 0, ""},  {99, 0, ""}, {102, 0, ""}, {-1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ServerState s = Logged();
    s.activity = c.activity;
    // A name set beforehand reveals an effect that was applied before the preconditions were
    // checked.
    s.distributedFile = "keep.png";
    if (std::string(c.clear) == "paintboard") s.paintboardId.clear();
    if (std::string(c.clear) == "homework") s.homeworkId.clear();
    if (std::string(c.clear) == "social") s.socialReadingId.clear();
    Built b = Build(c.code, "x", s);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(c.activity, b.state.activity);
    EXPECT_EQ("keep.png", b.state.distributedFile);
  }
  ServerState nobody = Logged();
  // Request 0 needs a login id; request 101 is still built without one, as the time stamp test
  // shows.
  nobody.loginId.clear();
  EXPECT_FALSE(Build(0, nullptr, nobody).ok);
}

TEST(ServerForm, EffectsBeforeSendingMoveTheActivityAndTheDistributedFile) {
  ServerState s = Logged();
  // The start resets mode 2 to 1 and image type 5 to 1 in the state, but the body must still carry
  // type 5. The body therefore has to take the type before the effects change it.
  s.paintMode = 2;
  s.distributionImgType = 5;
  Built b = Build(5, "ff.png", s);
  EXPECT_EQ(9, b.state.activity);
  EXPECT_EQ(1, b.state.paintMode);
  EXPECT_EQ(1, b.state.distributionImgType);
  EXPECT_EQ("ff.png", b.state.distributedFile);
  EXPECT_NE(std::string::npos, TraceText(b.call.body).find("distributionImgType=5&"));  // sent as it was

  // Modes 3 and 4 survive the starts 1 and 2. Start 4 turns mode 1 into 2, as start 5 turned 2
  // into 1.
  s.paintMode = 3;
  EXPECT_EQ(3, Build(1, "a", s).state.paintMode);
  s.paintMode = 4;
  EXPECT_EQ(4, Build(2, nullptr, s).state.paintMode);
  s.paintMode = 1;
  // Start 4 distributes no file, so the name of the earlier one must not stay behind.
  s.distributedFile = "old.png";
  b = Build(4, nullptr, s);
  EXPECT_EQ(2, b.state.paintMode);
  EXPECT_EQ("", b.state.distributedFile);

  s = Logged();
  s.activity = 9;
  s.distributedFile = "ff.png";
  // The end hands the file name from the state to the call, together with folder code 1, so that
  // the file can be dealt with after the state has forgotten it.
  b = Build(9, nullptr, s);
  EXPECT_EQ(0, b.state.activity);
  EXPECT_EQ(1, b.call.endedFileFolder);
  EXPECT_EQ("ff.png", b.call.endedFile);
  EXPECT_EQ("", b.state.distributedFile);

  // Request 21 names the sheet in the call for the homework marker, and the activity becomes 29.
  b = Build(21, "w.png", Logged());
  EXPECT_EQ(29, b.state.activity);
  EXPECT_EQ("w.png", b.call.homeworkMarkerFile);

  // The argument decides the activity: one that begins with "restartStart" gives 35, plain
  // "restart" gives 39 and text mode 1.
  EXPECT_EQ(35, Build(30, "restartStartX", Logged()).state.activity);
  EXPECT_EQ(39, Build(30, "restart", Logged()).state.activity);
  EXPECT_EQ(1, Build(30, "restart", Logged()).state.textMode);
  // Only the part behind "distributionTextPath=" is the file's name; the leading "1" is the
  // distribution mode.
  b = Build(31, "1&distributionTextPath=授業\\本文.txt", Logged());
  EXPECT_EQ(35, b.state.activity);
  EXPECT_EQ("授業\\本文.txt", b.state.distributedFile);

  s = Logged();
  s.activity = 35;
  s.distributedFile = "t.txt";
  // A text delivery ends in two steps: request 35 goes from 35 to 39 and ends the file with folder
  // code 2, then request 39 goes to 0.
  b = Build(35, nullptr, s);
  EXPECT_EQ(39, b.state.activity);
  EXPECT_EQ(2, b.call.endedFileFolder);
  s.activity = 39;
  EXPECT_EQ(0, Build(39, nullptr, s).state.activity);
  // Questionnaires leave the activity to their callers.
  s.activity = 0;
  EXPECT_EQ(0, Build(11, "4", s).state.activity);
}

// A start the server did not take marks nothing running; an end keeps its effects, and a
// change another thread made meanwhile stays.
TEST(ServerForm, AStartTheServerDidNotTakeIsTakenBack) {
  struct Row {
    int code;
    const char* arg;
    // The activity to go back to is not always 0: the row for request 5 must return to 19, and the
    // one for request 31 to 9.
    int activityBefore;
    bool takenBack;
  } rows[] = {{1, "a.png", 0, true},     {5, "a.png", 19, true},         {2, nullptr, 0, true},
              {4, nullptr, 0, true},     {21, "w.png", 0, true},         {30, "restartStartX", 0, true},
              {31, "1&distributionTextPath=t.txt", 9, true}, {9, nullptr, 9, false}, {39, nullptr, 39, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    ServerState before = Logged();
    before.activity = row.activityBefore;
    before.distributedFile = "old.png";
    before.textMode = row.code == 39 ? 1 : 0;
    Built sent = Build(row.code, row.arg, before);
    ASSERT_TRUE(sent.ok);
    // An untouched copy of the sent state stands for the case in which nothing else changed while
    // the request was out.
    ServerState current = sent.state;
    ForgetFailedStart(row.code, before, sent.state, current);
    // A start must give back all three fields compared below; an end must leave them as it set
    // them.
    const ServerState& expected = row.takenBack ? before : sent.state;
    EXPECT_EQ(expected.activity, current.activity);
    EXPECT_EQ(expected.distributedFile, current.distributedFile);
    EXPECT_EQ(expected.textMode, current.textMode);
  }
  // The blackboard link restored another activity while the start was out: that one stays.
  ServerState before = Logged();
  Built sent = Build(1, "a.png", before);
  ServerState current = sent.state;
  current.activity = 29;
  // Each field is taken back only if it still holds what the start put there. The activity is 29
  // instead of 9 and stays; the file is still "a.png" and goes back to empty.
  ForgetFailedStart(1, before, sent.state, current);
  EXPECT_EQ(29, current.activity);
  EXPECT_EQ("", current.distributedFile);
}

TEST(ServerForm, ValuesAreFormEncodedAsUtf8WhileNamesAndSeparatorsStay) {
  // A blank becomes "+", so a real plus has to become "%2B". The characters "-._*" pass unchanged.
  EXPECT_EQ("a%26b%2Bc%25d+e%2F%3D-._*", FormEncode("a&b+c%d e/=-._*"));
  // Each byte of a UTF-8 character is encoded by itself: one character of three bytes gives nine
  // characters.
  EXPECT_EQ("%E3%82%A2", FormEncode("\xE3\x82\xA2"));

  ServerState s = Logged();
  s.loginId = "a&b";
  s.password = "p w+%";
  Built b = Build(0, nullptr, s);
  EXPECT_EQ("at=getTeacherInfo&loginId=a%26b&password=p+w%2B%25", WireText(b.call.body, nullptr));

  // Request 31's argument keeps its fields; each value is encoded on its own, and an
  // "&" that starts no field stays inside the value.
  b = Build(31, "1&distributionTextPath=a&b c.txt", Logged());
  EXPECT_EQ("at=start&distributionMode=1&distributionTextPath=a%26b+c.txt&distributionTextDirection=H",
            WireText(b.call.body, nullptr));
  // The quotes around the name belong to the form and stay; the one inside the value becomes
  // "%27", so the two cannot be confused.
  s.comment = "x'y";
  b = Build(21, "w.png", s);
  EXPECT_EQ("at=startDistribution&homeworkName='x%27y'&distributionMode=2&distributionFileName=w.png"
            "&clientDirPath=default",
            WireText(b.call.body, nullptr));
}

TEST(ServerForm, TimeStampFollowsTheBodyOrStartsAnEmptyOne) {
  ServerState s = Logged();
  // Without a login id the body of request 101 is empty, and the stamp then begins with "?"
  // instead of "&".
  s.loginId.clear();
  Built b = Build(101, nullptr, s);
  ASSERT_TRUE(b.ok);
  AppendTimeStamp(b.call.body, 1800000000LL);
  EXPECT_EQ("?istime=1800000000", WireText(b.call.body, nullptr));
  b = Build(100, nullptr, Logged());
  // This value is above 4294967295, so it would be cut if the stamp passed through 32 bits.
  AppendTimeStamp(b.call.body, 5000000000LL);
  EXPECT_EQ("at=getTeacherList&istime=5000000000", TraceText(b.call.body));
}

TEST(ServerForm, SessionIdIsMaskedInShownAddresses) {
  EXPECT_EQ("http://h/a.action;jsessionid=****", MaskSessionInUrl("http://h/a.action;jsessionid=ABCDEF"));
  // The mask ends at the "?", so the query behind the session stays readable; an address without a
  // session is returned as it is.
  EXPECT_EQ("http://h/a.action;jsessionid=****?x=1", MaskSessionInUrl("http://h/a.action;jsessionid=AB?x=1"));
  EXPECT_EQ("http://h/login-async.action", MaskSessionInUrl("http://h/login-async.action"));
}
