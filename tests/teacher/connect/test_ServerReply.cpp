// The reply readers per request code over pieces of 1024 bytes, the session restore
// and the JSON text forms.
#include <gtest/gtest.h>

#include "teacher/connect/ServerReply.h"

namespace {

// A reply cut into pieces as the request reads them.
std::vector<std::string> Pieces(const std::string& reply) {
  // A full piece calls for one more read, as the reader cannot know that the reply has ended. 1030
  // bytes give pieces of 1024 and 6, exactly 1024 give a full and an empty piece, and an empty
  // reply gives one empty piece. The start therefore never passes the end of the text, where
  // substr would throw.
  std::vector<std::string> pieces;
  size_t at = 0;
  do {
    pieces.push_back(reply.substr(at, kReplyPieceSize));
    at += kReplyPieceSize;
  } while (pieces.back().size() == kReplyPieceSize);
  return pieces;
}

// Runs one reply through the reader of its code. A test that does not look at the outcome leaves
// it out, and a local one takes it.
int Read(int code, const std::string& reply, ServerState& s, ReplyOutcome* outcome = nullptr) {
  ReplyOutcome local;
  return ReadServerReply(code, Pieces(reply), s, outcome ? *outcome : local);
}

}  // namespace

TEST(ServerReply, SessionReplySetsSessionUserAndGroup) {
  ServerState s;
  s.sessionId = "old";
  ReplyOutcome out;
  // The user id comes as text and the group id as a number; both must be read.
  EXPECT_EQ(1, Read(0, R"({"sessionId":"A1","userId":"12","groupId":3,"startApp":"EB","classworkId":"77"})", s, &out));
  EXPECT_EQ("A1", s.sessionId);
  EXPECT_EQ(12, s.userId);
  EXPECT_EQ(3, s.groupId);
  EXPECT_TRUE(out.hasText);
  EXPECT_EQ('{', out.text[0]);
}

TEST(ServerReply, SessionReplyWithoutUsableIdFailsAndLeavesNoSession) {
  // The id is missing, null, empty or no text, or the reply is no JSON at all. The last one has a
  // good id, but 1e999 is beyond a double and makes the whole reply unusable.
  for (const char* reply : {R"({"userId":"12"})", R"({"sessionId":null})", R"({"sessionId":""})",
                            R"({"sessionId":[1]})", "garbage", "",
                            R"({"sessionId":"A1","userId":1e999})"}) {
    SCOPED_TRACE(reply);
    ServerState s;
    // An earlier session must not survive a failed check, so there is one to lose.
    s.sessionId = "old";
    EXPECT_EQ(0, Read(0, reply, s));  // no session: the check failed
    EXPECT_EQ("", s.sessionId);
  }
}

TEST(ServerReply, SessionReplyCopyStopsBeforeACutCharacter) {
  // The opening takes 23 bytes, so with the 1000 letters the first three-byte character starts at
  // byte 1023. The first piece of 1024 ends inside it, and a copy of the whole piece would keep a
  // broken character.
  std::string reply = "{\"sessionId\":\"AB\",\"x\":\"" + std::string(1000, 'a');
  while (reply.size() < 1030) reply += "\xE3\x81\x82";  // あ
  ServerState s;
  ReplyOutcome out;
  Read(0, reply, s, &out);
  ASSERT_LE(out.text.size(), 1023u);
  // The following bytes of a UTF-8 character have the form 10xxxxxx, which the mask turns into
  // 0x80; any other value means the cut lies between characters.
  EXPECT_NE(0x80, static_cast<unsigned char>(reply[out.text.size()]) & 0xC0);  // next byte starts a character
}

TEST(ServerReply, PaintboardRepliesTakeTheIdOrTheTextNull) {
  ServerState s;
  EXPECT_EQ(1, Read(1, R"({"paintboardId":"345"})", s));
  EXPECT_EQ("345", s.paintboardId);
  EXPECT_EQ(345, s.activityNumber);
  EXPECT_EQ(1, Read(8, R"({"paintboardId":678})", s));
  EXPECT_EQ("678", s.paintboardId);
  // A reply without the id still counts as read: the id becomes the text "null", whose number is
  // 0.
  EXPECT_EQ(1, Read(1, R"({"other":1})", s));
  EXPECT_EQ("null", s.paintboardId);
  EXPECT_EQ(0, s.activityNumber);
}

TEST(ServerReply, EndRepliesClearTheirIdsAfterReadingToTheEnd) {
  ServerState s;
  s.paintboardId = "1";
  s.practiceId = "2";
  s.homeworkId = "3";
  s.socialReadingId = "4";
  s.activityNumber = 9;
  // Exactly 1024 bytes: one more (empty) read follows before the id is cleared.
  std::vector<std::string> pieces = Pieces(std::string(1024, ' '));
  EXPECT_EQ(2u, pieces.size());
  // An end reply has to be read to its last piece, while the reply to start 1 may be left after
  // its id.
  EXPECT_TRUE(ReplyReadsToEnd(9));
  EXPECT_FALSE(ReplyReadsToEnd(1));
  // What an end reply says does not matter: "ok" and an empty reply both clear the id.
  EXPECT_EQ(1, Read(9, "ok", s));
  EXPECT_EQ("", s.paintboardId);
  EXPECT_EQ(0, s.activityNumber);
  EXPECT_EQ(1, Read(19, "", s));
  EXPECT_EQ("", s.practiceId);
  EXPECT_EQ(1, Read(29, "", s));
  EXPECT_EQ("", s.homeworkId);
  EXPECT_EQ(1, Read(39, "", s));
  EXPECT_EQ("", s.socialReadingId);
  EXPECT_EQ(1, Read(35, "", s));
}

TEST(ServerReply, PracticeStartTakesTheIdOrShowsTheErrorAndLogsOut) {
  ServerState s;
  s.sessionId = "S";
  s.loginId = "t";
  s.password = "p";
  // The id is taken up to the comma behind it, which is why this reply has another field.
  EXPECT_EQ(1, Read(11, R"({"result":"STARTED","practiceId":501,"x":1})", s));
  EXPECT_EQ("501", s.practiceId);
  EXPECT_EQ(501, s.activityNumber);
  EXPECT_EQ("S", s.sessionId);

  // The failing reply goes to a copy, so that s keeps its session and login for the error case
  // below.
  ServerState noComma = s;
  noComma.practiceId.clear();
  EXPECT_EQ(0, Read(11, R"({"result":"STARTED","practiceId":502})", noComma));
  EXPECT_EQ("", noComma.practiceId);

  ReplyOutcome out;
  EXPECT_EQ(0, Read(11, "{\"errMsg\":\"\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\"}", s, &out));
  // The text starts at the key and runs to the end of the reply, with the closing brace included.
  EXPECT_EQ("\"errMsg\":\"\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\"}", out.errorText);
  EXPECT_EQ("", s.sessionId);
  EXPECT_EQ("", s.loginId);
  EXPECT_EQ("", s.password);
}

TEST(ServerReply, PackedCountsOfSummaryProgressAndTextState) {
  ServerState s;
  // Two counts in one number: the thousands are the 5 of the entry with rescode "0", the rest is
  // the sum 3 + 5 = 8, so 5 * 1000 + 8 = 5008.
  EXPECT_EQ(5008, Read(12, R"({"sum":[{"summary":"3","rescode":"1"},{"summary":"5","rescode":"0"}]})", s));
  EXPECT_EQ(0, Read(12, R"({"other":[{"summary":"3"}]})", s));
  // 4 distributed and 7 logged in give 4 * 1000 + 7. The next reply gives the first count under
  // its other name, and without either name the thousands are 0.
  EXPECT_EQ(4007, Read(22, R"({"loginNum":"7","homeworkDistributionNum":"4"})", s));
  EXPECT_EQ(2006, Read(22, R"({"loginNum":"6","tHwDnum":"2"})", s));
  EXPECT_EQ(6, Read(22, R"({"loginNum":"6"})", s));
  // Numbers beyond any count stay within the result instead of overflowing.
  EXPECT_EQ(INT_MAX, Read(12, R"({"sum":[{"summary":"99999999999999999999","rescode":"0"}]})", s));

  ReplyOutcome out;
  s.activity = 0;
  // Status 3 and 12 logins pack to 3012. With flg 1 the status also sets the activity: 3 gives 39,
  // and 1 gives 35 below.
  EXPECT_EQ(3012, Read(32, R"({"resultMap":{"flg":1,"status":3,"loginnum":12,"listsize":3,"idlist":"1,2,3"}})", s, &out));
  EXPECT_EQ(39, s.activity);
  EXPECT_EQ("1,2,3", out.text);
  Read(32, R"({"resultMap":{"flg":1,"status":1}})", s);
  EXPECT_EQ(35, s.activity);
  // With flg 0 the status is not applied: 3 would give 39, but the 35 from the line before stays.
  Read(32, R"({"resultMap":{"flg":0,"status":3}})", s);
  EXPECT_EQ(35, s.activity);
}

TEST(ServerReply, HomeworkStartTakesTheIdBeforeTheNextField) {
  ServerState s;
  EXPECT_EQ(1, Read(21, R"({"homeworkId":9001,"result":"ok"})", s));
  EXPECT_EQ("9001", s.homeworkId);
  EXPECT_EQ(9001, s.activityNumber);
  ServerState none;
  EXPECT_EQ(0, Read(21, R"({"result":"ng"})", none));
}

TEST(ServerReply, SocialReadingIdFromEachPieceThatIsAnObject) {
  ServerState s;
  s.socialReadingId = "old";
  EXPECT_EQ(1, Read(31, R"({"socialReadingId":4321})", s));
  EXPECT_EQ("4321", s.socialReadingId);
  EXPECT_EQ(4321, s.activityNumber);
  // A reply of exactly 1024 bytes: the empty piece after it changes nothing.
  std::string exact = R"({"socialReadingId":"77","pad":")";
  // The padding leaves two bytes for the closing quote and brace, so that the object ends exactly
  // with the piece.
  exact += std::string(1024 - exact.size() - 2, 'x') + "\"}";
  ASSERT_EQ(1024u, exact.size());
  EXPECT_EQ(1, Read(30, exact, s));
  EXPECT_EQ("77", s.socialReadingId);
  // A reply that names no delivery started none, whatever id is left from before.
  EXPECT_EQ(0, Read(30, "not json", s));
  EXPECT_EQ("77", s.socialReadingId);
  // Both replies fail, but they treat the id differently: text that is no JSON leaves "77", while
  // an object without the id sets the text "null".
  EXPECT_EQ(0, Read(30, R"({"x":1})", s));
  EXPECT_EQ("null", s.socialReadingId);

  std::string text = "unchanged";
  // An array is valid JSON but no object, so the parse fails and the output keeps its old text.
  EXPECT_FALSE(ParseSocialReadingId("[1,2]", 5, "socialReadingId", text));
  EXPECT_EQ("unchanged", text);
}

// Arrays and objects give the name of their kind, and a missing value reads like a null one.
// Fractions are written with 17 significant digits, which is why 1e300 does not come back as
// typed.
TEST(ServerReply, TextFormsOfJsonValues) {
  struct Case {
    const char* json;
    const char* text;
  } cases[] = {{R"({"v":"abc"})", "abc"},       {R"({"v":12})", "12"},
               {R"({"v":1.5})", "1.5"},         {R"({"v":1e300})", "1.0000000000000001e+300"},
               {R"({"v":true})", "true"},       {R"({"v":[1]})", "array"},
               {R"({"v":{}})", "object"},       {R"({"v":null})", "null"},
               {R"({})", "null"}};
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(ParseSocialReadingId(c.json, strlen(c.json), "v", out));
    EXPECT_EQ(c.text, out) << c.json;
  }
}

TEST(ServerReply, TeacherListJoinsNamesAcrossPieces) {
  std::string reply = "[";
  reply += R"({"x":1,"userCode":"T001","userName":"佐藤"})";
  // The second name starts near the end of the first piece.
  reply += std::string(1024 - reply.size() - 30, ' ');
  reply += R"(,{"a":0,"userCode":"T002","userName":"山田太郎"})";
  reply += R"(,{"a":0,"userName":"名前だけ"})";
  reply += R"(,{"a":0,"userCode":"T004"})";
  reply += "]";
  ASSERT_GT(reply.size(), 1024u);
  ServerState s;
  ReplyOutcome out;
  EXPECT_EQ(1, Read(100, reply, s, &out));
  // Four entries give three teachers: a code without a name adds none, while a name without a code
  // does.
  ASSERT_EQ(3u, out.teachers.size());
  EXPECT_EQ(std::make_pair(std::string("T001"), std::string("佐藤")), out.teachers[0]);
  EXPECT_EQ(std::make_pair(std::string("T002"), std::string("山田太郎")), out.teachers[1]);
  EXPECT_EQ(std::make_pair(std::string("T002"), std::string("名前だけ")), out.teachers[2]);  // the last code found
}

TEST(ServerReply, TeacherListCutsLongValuesOnCharacterBoundaries) {
  std::string longName;
  for (int i = 0; i < 50; ++i) longName += "\xE5\xB1\xB1";  // 山, 150 bytes
  // Both values are too long: 80 single bytes are cut to 63, and 150 bytes of three-byte
  // characters to 126, a multiple of three.
  std::string reply = ",\"userCode\":\"" + std::string(80, 'C') + "\",\"userName\":\"" + longName + "\"";
  ServerState s;
  ReplyOutcome out;
  Read(100, reply, s, &out);
  ASSERT_EQ(1u, out.teachers.size());
  EXPECT_EQ(63u, out.teachers[0].first.size());
  EXPECT_EQ(126u, out.teachers[0].second.size());  // 42 whole characters
}

TEST(ServerReply, LoginPageWithRedFontIsARefusal) {
  ServerState s;
  // The refusal is recognised by the red font in the page, not by a field or by the text it shows.
  EXPECT_EQ(-1, Read(101, R"(<html><font color="red">ログインできません</font></html>)", s));
  EXPECT_EQ(1, Read(101, "<html>ok</html>", s));
}

// A known app sets its own id and leaves the other three alone. "TM" keeps the activity, since it
// does not tell which of the two text activities runs. An empty classworkId or a reply that is no
// JSON changes nothing, but an unknown app, also "eb" in small letters, clears everything.
TEST(ServerReply, StartAppRestoresTheRunningActivity) {
  struct Case {
    const char* reply;
    bool restored;
    int activity;
    const char* paintboard;
    const char* practice;
    const char* homework;
    const char* social;
    int number;
  } cases[] = {
      {R"({"startApp":"EB","classworkId":"77"})", true, 9, "77", "p", "h", "s", 77},
      {R"({"startApp":"TA","classworkId":"78"})", true, 19, "b", "78", "h", "s", 78},
      {R"({"startApp":"WS","classworkId":79})", true, 29, "b", "p", "79", "s", 79},
      {R"({"startApp":"TM","classworkId":"80"})", true, 5, "b", "p", "h", "80", 80},
      {R"({"startApp":"EB","classworkId":""})", false, 5, "b", "p", "h", "s", 1},
      {R"({"startApp":"EX","classworkId":"81"})", false, 0, "", "", "", "", 0},
      {R"({"startApp":"eb","classworkId":"82"})", false, 0, "", "", "", "", 0},
      {"not json", false, 5, "b", "p", "h", "s", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    ServerState s;
    // Each field starts with a value of its own, so kept, replaced and cleared can be told apart.
    s.activity = 5;
    s.activityNumber = 1;
    s.paintboardId = "b";
    s.practiceId = "p";
    s.homeworkId = "h";
    s.socialReadingId = "s";
    EXPECT_EQ(c.restored, ApplyStartApp(ReadStartApp(c.reply), s));
    EXPECT_EQ(c.activity, s.activity);
    EXPECT_EQ(c.paintboard, s.paintboardId);
    EXPECT_EQ(c.practice, s.practiceId);
    EXPECT_EQ(c.homework, s.homeworkId);
    EXPECT_EQ(c.social, s.socialReadingId);
    EXPECT_EQ(c.number, s.activityNumber);
  }
}

TEST(ServerReply, LeadingNumbersReadAsAtolDoes) {
  EXPECT_EQ(42, LeadingNumber("42abc"));
  EXPECT_EQ(-7, LeadingNumber("  -7"));
  EXPECT_EQ(0, LeadingNumber("null"));
  // A number too large for a long stops at its maximum instead of wrapping round.
  EXPECT_EQ(LONG_MAX, LeadingNumber("99999999999999999999999"));
}
