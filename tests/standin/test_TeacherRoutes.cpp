// The teacher program's requests against the stand-in with the demo accounts: every reply is
// read here the way the teacher program reads it (JSON text forms, or the fixed offsets
// behind member names in one 1024-byte piece), so a reply laid out wrongly fails here.
#include <gtest/gtest.h>
#include <picojson.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "standin/http_client.h"
#include "standin/schoolserver/SchoolServer.h"

#include <windows.h>
#include <shellapi.h>

using namespace standin;
using namespace standin_test;

namespace {

// The tests run a SchoolServer inside the test process, post forms to it over HTTP and pick the
// replies apart with the helpers below. The fixture loads the accounts and starts the server;
// LogIn then stores yamada's session id, which Act puts into the path of later requests, so LogIn
// has to come before an Act that should succeed. Ids read from a start reply go into the requests
// that follow. Class progress, faults and expiry are set directly on the server object, and its
// running activity is read there too, so a test can compare the server's state with what the
// replies say.
const std::string kRoot = "/slatehouse/";

// --- the teacher program's ways of reading a reply ----------------------------------------

// Text form of a member of the root object, as picojson's to_str gives it ("null" when missing).
std::string JsonMember(const std::string& piece, const std::string& name) {
    // picojson's parse returns an error text, empty on success. Broken JSON or another kind of
    // root gives a marker different from "null", so a test can tell a bad reply from a missing
    // member.
    picojson::value v;
    std::string err = picojson::parse(v, piece);
    if (!err.empty() || !v.is<picojson::object>()) return "(not an object)";
    const picojson::object& o = v.get<picojson::object>();
    auto it = o.find(name);
    // to_str turns the number 5 and the text "5" into the same string, so these checks do not tell
    // the two apart. A member holding JSON null reads like a missing one.
    return it == o.end() ? "null" : it->second.to_str();
}

// The text `offset` characters behind the start of `pattern` up to the next `end` in the piece.
std::string TextBehind(const std::string& piece, const std::string& pattern, size_t offset,
                       const std::string& end, size_t from = 0) {
    // The offset counts from the start of the pattern, not from its end. With pattern practiceId":
    // and offset 12, the text "practiceId":57,"x" gives 57, as the pattern is itself 12 characters
    // long.
    size_t at = piece.find(pattern, from);
    if (at == std::string::npos || at + offset > piece.size()) return "(missing)";
    size_t stop = piece.find(end, at + offset);
    // The end text is required, so a value that stands last in the reply, with no further member
    // behind it, counts as a failure.
    if (stop == std::string::npos) return "(unterminated)";
    return piece.substr(at + offset, stop - at - offset);
}

// Gives -1 when the pattern is absent. atol stops at the first non-digit and gives 0 when there is
// none to read, so a shifted layout shows up as a wrong number.
long NumberBehind(const std::string& piece, const std::string& pattern, size_t offset, size_t from = 0) {
    size_t at = piece.find(pattern, from);
    return at == std::string::npos ? -1 : std::atol(piece.c_str() + at + offset);
}

// The empty string needs its own test, since a search for a non-digit finds nothing in it either.
bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Request 12's summary: entries from the first `":[{` to "]}", total and the rescode-0 count
// (the running quiz reads them as unanswered x 1000 + total).
long SummaryResult(const std::string& piece) {
    // No entries gives 0, the value the tests expect for an unknown practice.
    if (piece.find("\"sum\":[{") == std::string::npos) return 0;
    // Adding 3 steps over the quote, colon and bracket, so pos stands on the opening brace of the
    // first entry.
    size_t pos = piece.find("\":[{") + 3;
    size_t last = piece.find("]}", pos);
    long total = 0, correct = 0;
    while (pos < last) {
        size_t close = piece.find('}', pos);
        std::string entry = piece.substr(pos, close - pos + 1);
        // 11 is the length of "summary":" with its opening quote, so the count has to be sent as a
        // quoted text.
        long n = NumberBehind(entry, "\"summary\":\"", 11);
        total += n;
        // The variable takes the count of the rescode 0 entry, which the tests treat as the
        // students without an answer.
        if (entry.find("\"rescode\":\"0\"") != std::string::npos) correct = n;
        // Skips the closing brace and the comma. Behind the last entry this lands past the closing
        // bracket at last, which ends the loop.
        pos = close + 2;
    }
    // With 12 students of whom 3 have not answered this is 12 + 3000 = 3012. The two parts can be
    // separated again only while the total stays below 1000.
    return total + 1000 * correct;
}

// Request 100's scan: each `,"userCode":"` then `,"userName":"`, values up to the next quote.
std::vector<std::pair<std::string, std::string>> TeacherListEntries(const std::string& reply) {
    // Both patterns begin with a comma, so neither member may be the first in its object, and the
    // name has to follow the code. Each pattern is 13 characters long, hence the two steps of 13.
    std::vector<std::pair<std::string, std::string>> entries;
    size_t pos = 0;
    for (;;) {
        size_t c = reply.find(",\"userCode\":\"", pos);
        if (c == std::string::npos) return entries;
        c += 13;
        std::string code = reply.substr(c, reply.find('"', c) - c);
        size_t n = reply.find(",\"userName\":\"", c);
        // A code with no name behind it is dropped and ends the list.
        if (n == std::string::npos) return entries;
        n += 13;
        size_t end = reply.find('"', n);
        entries.emplace_back(code, reply.substr(n, end - n));
        pos = end;
    }
}

// GoogleTest builds a new fixture object for each test, so sessions, activities and ids do not
// carry over from one test to the next.
class TeacherRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // accounts or a port.
        ASSERT_TRUE(server.LoadAccounts("Z:" STANDIN_DEMO_ACCOUNTS, &error)) << error;
        ASSERT_TRUE(server.Start(0));
        port = server.Port();
    }

    // Adds the istime field the way the tests expect from the client: behind "&" after other
    // fields, but behind "?" when the body is empty.
    RawReply Post(const std::string& path, const std::string& body) {
        return Exchange(port, FormPost(kRoot + path, body + (body.empty() ? "?istime=1700000000" : "&istime=1700000000")));
    }
    // Name and password go into the form unencoded, so callers must pass values without characters
    // that have a meaning in a form.
    RawReply Check(const std::string& login, const std::string& password) {
        return Post("demologin-async.action", "at=getTeacherInfo&loginId=" + login + "&password=" + password);
    }
    // A request 1-99 with the teacher's session in the path.
    std::string Act(const std::string& path, const std::string& body) {
        // The session goes into the path, not into a cookie. Even a refused session is expected to
        // get status 200 and a JSON body, so Act serves for those cases too; a request answered
        // with another status has to use Post.
        RawReply r = Post("classworkteacher/" + path + ";jsessionid=" + session, body);
        EXPECT_EQ(r.status, 200) << path << " " << body;
        EXPECT_EQ(r.Header("Content-Type"), "application/json;charset=UTF-8");
        EXPECT_LT(r.body.size(), 1024u) << "one piece";
        return r.body;
    }
    // ASSERT needs a function returning void, so the id is left in the session member. A failure
    // here ends LogIn but not the test that called it.
    void LogIn() {
        RawReply r = Check("yamada", "yamada-pass");
        session = JsonMember(r.body, "sessionId");
        ASSERT_EQ(session.size(), 32u);
    }
    // Asks the server object, not the network, and for yamada alone.
    SchoolServer::Activity Running() { return server.RunningActivity("yamada"); }

    // Declared before the server, so it is destroyed after it and Winsock is still there while the
    // server goes down.
    WinsockUser winsock;
    SchoolServer server;
    uint16_t port = 0;
    // Empty until LogIn; the tests also overwrite it to send a foreign or expired id.
    std::string session;
};

TEST_F(TeacherRoutesTest, SessionCheckTable) {
    struct Case {
        const char* login;
        const char* password;
        bool accepted;
        const char* userId;
        const char* groupId;
    } cases[] = {
        {"yamada", "yamada-pass", true, "11", "3"},
        {"T002", "1", true, "12", "3"},                   // list mode: code and list password
        {"trialuserMentors7342", "1", true, "90", "9"},   // the trial account
        {"tanaka", "tanaka-pass", true, "15", "5"},        // not listed, by name
        {"tanaka", "1", false, "", ""},
        {"yamada", "wrong", false, "", ""},
        {"nobody", "1", false, "", ""},
        {"", "", false, "", ""},
    };
    // A refusal is no HTTP error: status and content type are the same in both cases, and the
    // missing sessionId and cookie are what tell it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.password);
        RawReply r = Check(c.login, c.password);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.Header("Content-Type"), "application/json;charset=UTF-8");
        EXPECT_LT(r.body.size(), 1024u);
        if (c.accepted) {
            const std::string id = JsonMember(r.body, "sessionId");
            EXPECT_EQ(id.size(), 32u);
            EXPECT_EQ(JsonMember(r.body, "userId"), c.userId);
            EXPECT_EQ(JsonMember(r.body, "groupId"), c.groupId);
            EXPECT_EQ(JsonMember(r.body, "startApp"), "");
            EXPECT_EQ(JsonMember(r.body, "classworkId"), "");  // idle: nothing to restore
            EXPECT_EQ(r.Header("Set-Cookie"), "JSESSIONID=" + id + "; Path=/; HttpOnly");
            // The same teacher checking again keeps the session.
            EXPECT_EQ(JsonMember(Check(c.login, c.password).body, "sessionId"), id);
        } else {
            EXPECT_EQ(JsonMember(r.body, "sessionId"), "null");
            EXPECT_FALSE(r.HasHeader("Set-Cookie"));
        }
    }
    // SessionId gives an empty text for a teacher without a session, so this would also fail if
    // neither of the two had one.
    EXPECT_NE(server.SessionId("T001"), server.SessionId("T002"));
}

TEST_F(TeacherRoutesTest, ListModePasswordIsASetting) {
    server.SetListModePassword("7");
    // The new password replaces the old one, so "1" must stop working for listed teachers. The
    // trial account follows the same setting.
    EXPECT_EQ(JsonMember(Check("T001", "1").body, "sessionId"), "null");
    EXPECT_EQ(JsonMember(Check("T001", "7").body, "sessionId").size(), 32u);
    EXPECT_EQ(JsonMember(Check("trialuserMentors7342", "7").body, "sessionId").size(), 32u);
}

TEST_F(TeacherRoutesTest, RefusedLoginFaultGivesNoSessionId) {
    Fault f;
    f.kind = Fault::Kind::RefuseSession;
    // The fault is keyed by the path without its leading slash.
    server.SetFault("slatehouse/demologin-async.action", f);
    RawReply r = Check("yamada", "yamada-pass");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(JsonMember(r.body, "sessionId"), "null");
    // The refusal must leave no session on the server either; dropping the id from the reply would
    // not be enough.
    EXPECT_EQ(server.SessionId("yamada"), "");
}

TEST_F(TeacherRoutesTest, TeacherListGivesListedTeachersInJapanese) {
    // Sent without a session, as this list is asked for before anyone has logged in.
    RawReply r = Exchange(port, FormPost(kRoot + "login-async.action", "at=getTeacherList&istime=1"));
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(JsonMember(r.body, "teacherList"), "(not an object)");  // valid JSON too
    // The comparison covers order as well as content, and tanaka, who can log in by name, must not
    // be among the entries.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"T001", "山田 花子"}, {"T002", "佐藤 健一"}, {"T003", "鈴木 美咲"}, {"T004", "高橋 翔太"}};
    EXPECT_EQ(TeacherListEntries(r.body), expected);
    // Reached at the server root as well (a teacher PC configured without "slatehouse/").
    EXPECT_EQ(Exchange(port, FormPost("/login-async.action", "at=getTeacherList")).body, r.body);
}

TEST_F(TeacherRoutesTest, LoginPageMarksARefusalInRed) {
    struct Case {
        const char* body;
        bool accepted;
    } cases[] = {
        {"at=login&loginType=0&loginId=yamada&password=yamada-pass", true},
        {"at=login&loginType=0&loginId=T001&password=1", true},
        {"at=login&loginType=0&loginId=yamada&password=x", false},
        {"", false},  // no login id: only "?istime=" is sent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        RawReply r = Post("login-teacher.action", c.body);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.Header("Content-Type"), "text/html;charset=UTF-8");
        // Compares two truth values: the red text has to be absent exactly when the login is
        // accepted.
        EXPECT_EQ(r.body.find("<font color=\"red\">") == std::string::npos, c.accepted);
        EXPECT_EQ(r.HasHeader("Set-Cookie"), c.accepted);
    }
}

TEST_F(TeacherRoutesTest, PictureDistributionRunsAndIsRestored) {
    LogIn();
    const std::string start = Act("paintboard-start-async.action",
                                  "at=start&paintMode=1&distributionImgType=1&distributionImgPath=a.png&distributionImgAlign=left");
    const std::string id = JsonMember(start, "paintboardId");
    // The id goes into the requests below, so there is no point in continuing without a usable
    // one.
    ASSERT_TRUE(AllDigits(id)) << start;
    EXPECT_EQ(Running().startApp, "EB");
    EXPECT_EQ(Running().classworkId, id);

    // The session check reports it, so a restarted teacher program restores it.
    const std::string check = Check("yamada", "yamada-pass").body;
    EXPECT_EQ(JsonMember(check, "startApp"), "EB");
    EXPECT_EQ(JsonMember(check, "classworkId"), id);

    // 3 and 8 name the paintboard again (the teacher program takes it from every reply).
    EXPECT_EQ(JsonMember(Act("paintboard-start-async.action", "at=resendStudentImg&paintboardId=" + id + "&studentUserId=5"), "paintboardId"), id);
    EXPECT_EQ(JsonMember(Act("paintboard-start-async.action", "at=collectUserData&paintboardId=" + id), "paintboardId"), id);
    // Collecting from named students is answered like collecting from the whole class.
    EXPECT_EQ(JsonMember(Act("paintboard-start-async.action", "at=collectUserData&paintboardId=" + id + "&studentUserIds=5,6"), "paintboardId"), id);

    // A blank sheet (2/4) replaces it as the running activity.
    const std::string blank = JsonMember(Act("paintboard-start-async.action", "at=start&paintMode=2&strokeFlg=true&distributionImgAlign=left"), "paintboardId");
    // The second start needs no end before it. It gets an id of its own and takes the place of the
    // first.
    EXPECT_NE(blank, id);
    EXPECT_EQ(Running().classworkId, blank);

    Act("paintboard-start-async.action", "at=end&comment=%E4%BB%8A%E6%97%A5&paintboardId=" + blank);
    // An ended activity shows as an empty classworkId, which is also what the next session check
    // hands out.
    EXPECT_EQ(Running().classworkId, "");
    EXPECT_EQ(JsonMember(Check("yamada", "yamada-pass").body, "classworkId"), "");
}

TEST_F(TeacherRoutesTest, QuestionnaireStartSummaryStop) {
    LogIn();
    const std::string start = Act("touchanalyzer/ajax/update-practice-json.action",
                                  "at=start&groupId=3&choiceId=1&choiceSize=4&questionBody=2026/12/17 09:30");
    // Read as the teacher program does: "result":"STARTED", then 12 characters behind
    // `practiceId":` up to the next `,"`.
    EXPECT_NE(start.find("\"result\":\"STARTED\""), std::string::npos);
    const std::string id = TextBehind(start, "practiceId\":", 12, ",\"");
    // This works only if the id is sent as a bare number. A quoted id would bring its quotes along
    // and fail here.
    ASSERT_TRUE(AllDigits(id)) << start;
    EXPECT_EQ(Running().startApp, "TA");
    EXPECT_EQ(JsonMember(Check("yamada", "yamada-pass").body, "classworkId"), id);

    // Read as the running quiz reads it: unanswered x 1000 + total, the total being every
    // logged-in student (answered or not), the unanswered those logged in without an answer.
    auto summary = [&](const std::string& practice) {
        return SummaryResult(Act("touchanalyzer/ajax/check-summary-json.action", "practiceId=" + practice));
    };
    // The answers are counts per choice. For 12 students and 3, 5, 0 and 1 answers, 9 have
    // answered and 3 have not, giving 3012. With 7 logged in and 9 answers the total stays 9 and
    // the unanswered count stops at 0 instead of turning negative.
    struct Case {
        const char* name;
        int loggedIn;
        std::vector<int> answers;
        long expected;
    } cases[] = {
        {"nobody logged in", 0, {0, 0, 0, 0}, 0},
        {"nobody answered", 12, {0, 0, 0, 0}, 12 + 1000 * 12},
        {"some answered", 12, {3, 5, 0, 1}, 12 + 1000 * 3},
        {"everybody answered", 9, {3, 5, 0, 1}, 9},
        {"answers of students who logged out since", 7, {3, 5, 0, 1}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchoolServer::ClassProgress p;
        p.loggedIn = c.loggedIn;
        server.SetClassProgress(p);
        // The return value says whether the practice is known; the made-up id below gives false.
        ASSERT_TRUE(server.SetPracticeAnswers(id, c.answers));
        EXPECT_EQ(summary(id), c.expected);
    }
    EXPECT_EQ(summary("999999"), 0);
    EXPECT_FALSE(server.SetPracticeAnswers("999999", {1}));

    Act("touchanalyzer/ajax/update-practice-json.action", "at=stop&groupId=3&practiceId=" + id);
    EXPECT_EQ(Running().classworkId, "");
}

TEST_F(TeacherRoutesTest, WorksheetStartProgressEnd) {
    LogIn();
    const std::string start = Act("homework-distribution-async.action",
                                  "at=startDistribution&homeworkName='授業1'&distributionMode=2&distributionFileName=w.pdf&clientDirPath=default");
    // 12 characters behind the start of "homeworkId" up to the next `,"`.
    const std::string id = TextBehind(start, "homeworkId", 12, ",\"");
    ASSERT_TRUE(AllDigits(id)) << start;
    EXPECT_EQ(Running().startApp, "WS");

    SchoolServer::ClassProgress p;
    p.loggedIn = 7;
    p.distributed = 4;
    server.SetClassProgress(p);
    const std::string progress = Act("homework-distribution-async.action", "at=findProgressNumber&homeworkId=" + id);
    // loginNum has 8 characters, and the quote, colon and opening quote make 11, so this value has
    // to be a quoted text.
    const long loggedIn = NumberBehind(progress, "loginNum", 11);
    // 23 characters of name and 3 of punctuation make 26. The search starts at the first ","
    // between two quoted texts, so this member has to stand behind that point.
    const long distributed = NumberBehind(progress, "homeworkDistributionNum", 26, progress.find("\",\""));
    // 7 logged in and 4 with the worksheet give 7 + 4000 = 4007. A missing member would count as
    // -1 and spoil the sum.
    EXPECT_EQ(loggedIn + 1000 * distributed, 4007) << progress;

    Act("homework-distribution-async.action", "at=endHomework&homeworkId=" + id);
    EXPECT_EQ(Running().classworkId, "");
}

TEST_F(TeacherRoutesTest, TextDeliveryStates) {
    LogIn();
    SchoolServer::ClassProgress p;
    p.loggedIn = 5;
    // Two submitted ids, which listsize and idlist below have to reflect.
    p.submitted = {"s1", "s2"};
    server.SetClassProgress(p);
    const std::string tpath = "social-reading-start-async.action";
    // Fetches the lesson's state anew at each call, so the same id can be looked at before and
    // after a change.
    auto info = [&](const std::string& id) {
        picojson::value v;
        picojson::parse(v, Act(tpath, "at=findLessonInfo&socialReadingId=" + id));
        return v.get("resultMap");
    };

    const std::string id = JsonMember(Act(tpath, "at=start&distributionMode=1&distributionTextPath=C:\\t\\a.txt&distributionTextDirection=H"), "socialReadingId");
    ASSERT_TRUE(AllDigits(id));
    EXPECT_EQ(Running().startApp, "TM");
    EXPECT_EQ(JsonMember(Check("yamada", "yamada-pass").body, "classworkId"), id);
    picojson::value m = info(id);
    EXPECT_EQ(m.get("flg").to_str(), "1");
    EXPECT_EQ(m.get("status").to_str(), "1");  // marking: activity 35
    EXPECT_EQ(m.get("loginnum").to_str(), "5");
    EXPECT_EQ(m.get("listsize").to_str(), "2");
    EXPECT_EQ(m.get("idlist").to_str(), "s1,s2");

    for (const std::string& body : {"at=remark&socialReadingId=" + id + "&studentId=s1",
                                    "at=collectUserData&socialReadingId=" + id,
                                    "at=updateShareOption&socialReadingId=" + id + "&shareOption=2"})
        EXPECT_EQ(JsonMember(Act(tpath, body), "result"), "OK") << body;

    // Stopping a text delivery does not end it: the status goes from 1 to 3 and it remains the
    // running activity until finish.
    Act(tpath, "at=stop&socialReadingId=" + id + "&comment=x");
    EXPECT_EQ(info(id).get("status").to_str(), "3");  // sharing: activity 39
    EXPECT_EQ(Running().classworkId, id);            // still running as sharing

    Act(tpath, "at=finish&socialReadingId=" + id);
    EXPECT_EQ(Running().classworkId, "");
    // The lesson can still be asked about after its end; flg then says 0 in place of 1.
    EXPECT_EQ(info(id).get("flg").to_str(), "0");

    // Restarts from a recorded delivery: marking or sharing by the action.
    const std::string marking = JsonMember(Act(tpath, "at=restartStart&restartReclogType=copy&resultTypeJson=true"), "socialReadingId");
    EXPECT_EQ(info(marking).get("status").to_str(), "1");
    // The two actions differ in the state they begin in: restartStart gives status 1, restart
    // gives 3. The later one becomes the running activity.
    const std::string sharing = JsonMember(Act(tpath, "at=restart&restartReclogType=copy&resultTypeJson=true"), "socialReadingId");
    EXPECT_EQ(info(sharing).get("status").to_str(), "3");
    EXPECT_EQ(Running().classworkId, sharing);
}

TEST_F(TeacherRoutesTest, DemoClassAnswersAndSubmitsMoreAtEachLook) {
    LogIn();
    // Ten students, set before anything is started. From here answers and submissions grow as the
    // test asks for them, without any student requests.
    server.SetDemoClass(10);
    const std::string start = Act("touchanalyzer/ajax/update-practice-json.action", "at=start&groupId=3&choiceId=1&choiceSize=3");
    const std::string practice = TextBehind(start, "practiceId\":", 12, ",\"");
    const std::string tpath = "social-reading-start-async.action";
    // The text delivery is started while the questionnaire is still open, and the loop goes on
    // reading both by their own ids.
    const std::string reading = JsonMember(Act(tpath, "at=start&distributionMode=1"), "socialReadingId");
    long unanswered = 10;
    long submitted = 0;
    // Twelve looks are enough for ten students, because each look has to bring at least one more
    // answer and one more submission until none is left.
    for (int look = 0; look < 12; ++look) {
        // Takes the packed value apart again: 8010 would be 10 students in total, 8 of them
        // unanswered.
        const long packed = SummaryResult(Act("touchanalyzer/ajax/check-summary-json.action", "practiceId=" + practice));
        EXPECT_EQ(packed % 1000, 10) << look;
        EXPECT_LE(packed / 1000, unanswered) << look;
        // The count has to fall at each look; standing still is allowed only once it has reached
        // 0.
        EXPECT_TRUE(packed / 1000 < unanswered || unanswered == 0) << look;
        unanswered = packed / 1000;
        picojson::value v;
        ASSERT_EQ(picojson::parse(v, Act(tpath, "at=findLessonInfo&socialReadingId=" + reading)), "");
        const long listed = std::atol(v.get("resultMap").get("listsize").to_str().c_str());
        EXPECT_EQ(v.get("resultMap").get("loginnum").to_str(), "10");
        EXPECT_TRUE(listed > submitted || submitted == 10) << look;
        submitted = listed;
    }
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(submitted, 10);
    // A stopped questionnaire finds no more answers.
    const std::string next = TextBehind(Act("touchanalyzer/ajax/update-practice-json.action", "at=start&groupId=3&choiceId=1&choiceSize=3"),
                                        "practiceId\":", 12, ",\"");
    const long first = SummaryResult(Act("touchanalyzer/ajax/check-summary-json.action", "practiceId=" + next));
    // In a new questionnaire the first look finds two answers, so 8 of 10 are left and the value
    // is 8010.
    EXPECT_EQ(first, 10 + 1000 * 8);
    Act("touchanalyzer/ajax/update-practice-json.action", "at=stop&groupId=3&practiceId=" + next);
    // Without the stop this second look would find more answers and a smaller value.
    EXPECT_EQ(SummaryResult(Act("touchanalyzer/ajax/check-summary-json.action", "practiceId=" + next)), first);
}

TEST_F(TeacherRoutesTest, LongStudentListStaysInOnePiece) {
    LogIn();
    SchoolServer::ClassProgress p;
    // The 300 names alone come to 2890 characters, far more than one piece of 1024 bytes can hold,
    // so the list has to be shortened. Act checks the size.
    for (int i = 0; i < 300; ++i) p.submitted.push_back("student" + std::to_string(i));
    server.SetClassProgress(p);
    const std::string id = JsonMember(Act("social-reading-start-async.action", "at=start&distributionMode=1"), "socialReadingId");
    const std::string reply = Act("social-reading-start-async.action", "at=findLessonInfo&socialReadingId=" + id);
    picojson::value v;
    // Shortening must not cut through the JSON: the reply still has to parse, and some students
    // have to be listed.
    ASSERT_EQ(picojson::parse(v, reply), "");
    const std::string listed = v.get("resultMap").get("listsize").to_str();
    EXPECT_GT(std::atoi(listed.c_str()), 0);
}

TEST_F(TeacherRoutesTest, UnknownOrExpiredSessionIsRefusedAndChangesNothing) {
    LogIn();
    const std::string old = session;
    // Has the length of a real id but was not given out by this server.
    session = "0123456789ABCDEF0123456789ABCDEF";
    std::string r = Act("paintboard-start-async.action", "at=start&paintMode=2");
    EXPECT_EQ(JsonMember(r, "paintboardId"), "null");
    EXPECT_NE(JsonMember(r, "errMsg"), "null");
    // The refusal has to come before any change, so nothing may be running.
    EXPECT_EQ(Running().classworkId, "");
    // The questionnaire start reply shows the errMsg (and the teacher program logs out).
    r = Act("touchanalyzer/ajax/update-practice-json.action", "at=start&groupId=3&choiceId=1&choiceSize=4&questionBody=x");
    EXPECT_EQ(r.find("\"result\":\"STARTED\""), std::string::npos);
    EXPECT_NE(r.find("\"errMsg\""), std::string::npos);

    // No session at all.
    RawReply none = Post("classworkteacher/paintboard-start-async.action", "at=start&paintMode=2");
    // Sent through Post, since Act would add a session id to the path.
    EXPECT_NE(JsonMember(none.body, "errMsg"), "null");

    // Expired: the old id is refused, the next check gives a new one that works.
    server.ExpireSessions();
    session = old;
    // The id that worked before the expiry is now treated like an unknown one.
    EXPECT_NE(JsonMember(Act("paintboard-start-async.action", "at=start&paintMode=2"), "errMsg"), "null");
    LogIn();
    EXPECT_NE(session, old);
    EXPECT_TRUE(AllDigits(JsonMember(Act("paintboard-start-async.action", "at=start&paintMode=2"), "paintboardId")));

    // The cookie set at login is taken in place of the path's id.
    const std::string withCookie = FormPost(kRoot + "classworkteacher/paintboard-start-async.action",
                                            "at=start&paintMode=2", "Cookie: JSESSIONID=" + session + "\r\n");
    // This request has no id in its path, so the session can come from the cookie alone.
    EXPECT_TRUE(AllDigits(JsonMember(Exchange(port, withCookie).body, "paintboardId")));
}

TEST_F(TeacherRoutesTest, ActivitiesBelongToTheirTeacher) {
    LogIn();
    Act("paintboard-start-async.action", "at=start&paintMode=2");
    const std::string sato = JsonMember(Check("sato", "sato-pass").body, "classworkId");
    EXPECT_EQ(sato, "");
    // A running activity set by a test is what the check reports.
    server.SetRunningActivity("T002", {"EX", "77"});
    const std::string check = Check("sato", "sato-pass").body;
    EXPECT_EQ(JsonMember(check, "startApp"), "EX");
    EXPECT_EQ(JsonMember(check, "classworkId"), "77");
    // yamada's paintboard has to survive a change made for the other teacher.
    EXPECT_EQ(Running().startApp, "EB");
}

TEST_F(TeacherRoutesTest, UnknownActionIsABadRequest) {
    LogIn();
    // Post is used because Act expects status 200. The session is valid, so the 400 comes from the
    // action.
    RawReply r = Post("classworkteacher/paintboard-start-async.action;jsessionid=" + session, "at=explode");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(Running().classworkId, "");
}

}  // namespace

// With a lesson root, every started distribution leaves its lesson on the share: the next
// number after the folders there, a Lesson.ini naming the teacher and the member folders;
// a text delivery writes below the text root; ends, resends and restarts write nothing.
TEST_F(TeacherRoutesTest, StartedDistributionsWriteTheNextLesson) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id in the name keeps test programs running at the same time out of each other's
    // folders.
    const std::string base = std::string(temp) + "standin_lessons_" + std::to_string(GetCurrentProcessId()) + "\\";
    // The text folder is not created here, yet a lesson is expected in it, so the server has to
    // make it.
    const std::string pictures = base + "pb\\", texts = base + "tm\\";
    CreateDirectoryA(base.c_str(), nullptr);
    CreateDirectoryA(pictures.c_str(), nullptr);
    // The next lesson number is one above the highest number found, so 7 leads to 8, and the
    // folder bg must not disturb that.
    CreateDirectoryA((pictures + "7").c_str(), nullptr);   // the newest lesson so far
    CreateDirectoryA((pictures + "bg").c_str(), nullptr);  // not a lesson
    server.SetLessonRoot(pictures, texts);
    LogIn();
    // True for files and folders alike.
    auto exists = [](const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; };
    // The folder's number is the distribution's id: the teacher program takes a lesson folder
    // for the running activity's only then.
    struct Case {
        const char* path;
        const char* body;
        std::string folder;
        const char* idName;
        const char* id;
    } cases[] = {
        {"paintboard-start-async.action", "at=start&paintMode=1&distributionImgPath=a.png", pictures + "8\\",
         "paintboardId", "8"},
        {"paintboard-start-async.action", "at=start&paintMode=2", pictures + "9\\", "paintboardId", "9"},
        {"homework-distribution-async.action", "at=startDistribution&distributionMode=2&distributionFileName=w.png",
         pictures + "10\\", "homeworkId", "10"},
        {"social-reading-start-async.action", "at=start&distributionMode=1", texts + "1\\", "socialReadingId", "1"},
    };
    // The order of the cases matters: the first three share the picture root and count 8, 9, 10
    // there, worksheets included, while the text root has its own count from 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(c.id, JsonMember(Act(c.path, c.body), c.idName));
        // Binary mode keeps the line ends as written, so the checks below see the real bytes. The
        // stream closes at the end of each round, before the folder is deleted.
        std::ifstream in(c.folder + "Lesson.ini", std::ios::binary);
        std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The byte order mark has to be the very first thing in the file, with the section header
        // directly behind it.
        EXPECT_EQ(0u, ini.find("\xEF\xBB\xBF[Class]\r\n"));
        EXPECT_NE(std::string::npos, ini.find("\r\n1=101\t生徒1\r\n"));
        // The member folder is U and the user number filled up to six digits, so 101 becomes
        // U000101.
        EXPECT_TRUE(exists(c.folder + "U000101"));
        EXPECT_TRUE(exists(c.folder + "U000106"));
    }
    const std::string reading = JsonMember(Act("social-reading-start-async.action", "at=restartShare"), "socialReadingId");
    EXPECT_FALSE(exists(texts + "2"));
    Act("paintboard-start-async.action", "at=resendStudentImg&paintboardId=1&studentUserId=5");
    // 10 was the last picture lesson, so 11 is the folder a wrongly written one would get.
    EXPECT_FALSE(exists(pictures + "11"));
    // An empty root switches the writing off; the start below still runs but must leave no folder.
    server.SetLessonRoot("");
    Act("paintboard-start-async.action", "at=start&paintMode=1&distributionImgPath=a.png");
    EXPECT_FALSE(exists(pictures + "11"));
    SHFILEOPSTRUCTA op = {};
    // SHFileOperationA reads a list of names that ends with two null characters, so they are added
    // by hand. The final backslash is taken off to name the folder itself.
    std::string from = base.substr(0, base.size() - 1) + std::string(2, '\0');
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // These flags suppress the questions and error windows that would hold up an unattended run.
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationA(&op);
    (void)reading;
}
