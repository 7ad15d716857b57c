// The stand-in's request parser, form and multipart decoding, target split, accounts text
// and route matching, as tables of cases.
#include <gtest/gtest.h>

#include "standin/schoolserver/HttpParse.h"
#include "standin/schoolserver/RouteTable.h"
#include "standin/schoolserver/ServerState.h"

using namespace standin;

namespace {

using Status = ParseResult::Status;

struct ParseCase {
    const char* what;
    std::string input;
    Status status;
    int errorStatus;       // when Error
    size_t consumed;       // when Complete
    std::string body;      // when Complete
    bool keepAlive;        // when Complete
};

TEST(HttpParse, RequestsTable) {
    const std::string post = "POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello";
    const ParseCase cases[] = {
        {"complete post", post, Status::Complete, 0, post.size(), "hello", true},
        {"body still missing", post.substr(0, post.size() - 1), Status::Incomplete, 0, 0, "", true},
        {"head still missing", "POST /a HTTP/1.1\r\nContent-Len", Status::Incomplete, 0, 0, "", true},
        {"second request behind is left", post + "GET / HTTP/1.1\r\n\r\n", Status::Complete, 0, post.size(), "hello", true},
        {"no body", "GET /x?a=1 HTTP/1.1\r\nHost: h\r\n\r\n", Status::Complete, 0, 32, "", true},
        {"bare LF lines", "GET / HTTP/1.1\nHost: h\n\n", Status::Complete, 0, 24, "", true},
        {"stray CRLF before", "\r\nGET / HTTP/1.1\r\n\r\n", Status::Complete, 0, 20, "", true},
        {"HTTP/1.0 closes", "GET / HTTP/1.0\r\n\r\n", Status::Complete, 0, 18, "", false},
        {"HTTP/1.0 keep-alive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", Status::Complete, 0, 42, "", true},
        {"Connection: close", "GET / HTTP/1.1\r\nConnection: close\r\n\r\n", Status::Complete, 0, 37, "", false},
        {"same length twice", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx", Status::Complete, 0, 58, "x", true},
        {"differing lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxy", Status::Error, 400, 0, "", true},
        {"length not a number", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Status::Error, 400, 0, "", true},
        {"length too big", "POST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", Status::Error, 413, 0, "", true},
        {"chunked refused", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", Status::Error, 501, 0, "", true},
        {"no version", "GET /\r\n\r\n", Status::Error, 400, 0, "", true},
        {"other version", "GET / HTTP/2.0\r\n\r\n", Status::Error, 505, 0, "", true},
        {"space in target", "GET /a b HTTP/1.1\r\n\r\n", Status::Error, 400, 0, "", true},
        {"control byte in target", std::string("GET /a\x01 HTTP/1.1\r\n\r\n"), Status::Error, 400, 0, "", true},
        {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", Status::Error, 400, 0, "", true},
        {"space before colon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", Status::Error, 400, 0, "", true},
        {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", Status::Error, 400, 0, "", true},
        {"bad method", "G(T / HTTP/1.1\r\n\r\n", Status::Error, 400, 0, "", true},
        {"head too long", "GET / HTTP/1.1\r\nA: " + std::string(kMaxHeadBytes, 'a'), Status::Error, 431, 0, "", true},
        {"unknown expectation", "POST / HTTP/1.1\r\nExpect: magic\r\n\r\n", Status::Error, 417, 0, "", true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedRequest req;
        ParseResult r = ParseRequest(c.input.data(), c.input.size(), &req);
        ASSERT_EQ(r.status, c.status);
        if (c.status == Status::Error) {
            EXPECT_EQ(r.errorStatus, c.errorStatus);
        }
        if (c.status == Status::Complete) {
            EXPECT_EQ(r.consumed, c.consumed);
            EXPECT_EQ(req.body, c.body);
            EXPECT_EQ(req.keepAlive, c.keepAlive);
        }
    }
}

TEST(HttpParse, HeadersKeptInOrderAsSent) {
    const std::string in =
        "POST /x;jsessionid=AB?q=1 HTTP/1.1\r\nContent-type:  application/x-www-form-urlencoded \r\n"
        "User-Agent: HTTP Post SLATE_HOUSE\r\nContent-Length: 3\r\n\r\na=b";
    ParsedRequest req;
    ASSERT_EQ(ParseRequest(in.data(), in.size(), &req).status, Status::Complete);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/x;jsessionid=AB?q=1");
    ASSERT_EQ(req.headers.size(), 3u);
    EXPECT_EQ(req.headers[0].first, "Content-type");
    EXPECT_EQ(req.headers[0].second, "application/x-www-form-urlencoded");
    EXPECT_EQ(req.headers[1].second, "HTTP Post SLATE_HOUSE");
}

TEST(HttpParse, ExpectContinueIsReportedOnceTheHeadIsIn) {
    const std::string in = "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n";
    ParsedRequest req;
    ParseResult r = ParseRequest(in.data(), in.size(), &req);
    EXPECT_EQ(r.status, Status::Incomplete);
    EXPECT_TRUE(r.headComplete);
    EXPECT_TRUE(r.expectContinue);
}

TEST(HttpParse, FormDecodingTable) {
    struct Case {
        const char* body;
        FieldList fields;
    } cases[] = {
        {"", {}},
        {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        {"a=x+y%20z", {{"a", "x y z"}}},
        {"a=%26%2B%25&b=%3D", {{"a", "&+%"}, {"b", "="}}},
        {"name=%E5%B1%B1%E7%94%B0", {{"name", "山田"}}},
        {"raw=山田&x=1", {{"raw", "山田"}, {"x", "1"}}},                   // unencoded UTF-8 passes
        {"a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},                         // empty segments
        {"flag&b=", {{"flag", ""}, {"b", ""}}},                          // no "=", empty value
        {"a=%zz%4&b=%", {{"a", "%zz%4"}, {"b", "%"}}},                   // bad escapes stay
        {"a=1=2", {{"a", "1=2"}}},                                       // value holds "="
        {"homeworkName='x'&y=%27", {{"homeworkName", "'x'"}, {"y", "'"}}},
        {"?istime=123", {{"?istime", "123"}}},                           // the empty-body time stamp
        {"a%5Bb=1&a=2", {{"a[b", "1"}, {"a", "2"}}},                     // names decoded, repeats kept
        {"a=%00b", {{"a", std::string("\0b", 2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(DecodeForm(c.body), c.fields);
    }
    EXPECT_EQ(PercentDecode("a+b%2B", false), "a+b+");
}

TEST(HttpParse, MultipartBoundaryTable) {
    struct Case {
        const char* type;
        const char* boundary;
    } cases[] = {
        {"multipart/form-data; boundary=abc", "abc"},
        {"Multipart/Form-Data;boundary=\"a b;c\"", "a b;c"},
        {"multipart/form-data; charset=UTF-8; BOUNDARY=x-1", "x-1"},
        {"multipart/form-data", ""},
        {"application/x-www-form-urlencoded; boundary=abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MultipartBoundary(c.type), c.boundary);
    }
}

TEST(HttpParse, MultipartDecodingTable) {
    const std::string file = std::string("\x89PNG\r\n\x1a\n\0\r\n--xy", 14);  // binary, holds CRLF and a near-boundary
    const std::string good =
        "preamble\r\n--XYZ\r\nContent-Disposition: form-data; name=\"at\"\r\n\r\nupload\r\n"
        "--XYZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"作品.png\"\r\n"
        "Content-Type: image/png\r\n\r\n" + file + "\r\n"
        "--XYZ\r\nContent-Disposition: form-data; name=\"empty\"\r\n\r\n\r\n--XYZ--\r\n";
    std::vector<MultipartPart> parts;
    ASSERT_TRUE(DecodeMultipart(good, "XYZ", &parts));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "at");
    EXPECT_EQ(parts[0].data, "upload");
    EXPECT_EQ(parts[1].name, "file");
    EXPECT_EQ(parts[1].filename, "作品.png");
    EXPECT_EQ(parts[1].contentType, "image/png");
    EXPECT_EQ(parts[1].data, file);
    EXPECT_EQ(parts[2].data, "");

    struct Bad {
        const char* what;
        std::string body;
        size_t partsKept;
    } bad[] = {
        {"no delimiter", "hello", 0},
        {"no closing delimiter", "--XYZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1", 0},
        {"head never ends", "--XYZ\r\nContent-Disposition: form-data", 0},
        {"second part broken", "--XYZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XYZ\r\nbad\r\n\r\n2\r\n--XYZ--", 1},
        {"junk after delimiter", "--XYZjunk\r\n\r\n1\r\n--XYZ--", 0},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_FALSE(DecodeMultipart(b.body, "XYZ", &parts));
        EXPECT_EQ(parts.size(), b.partsKept);
    }
    EXPECT_FALSE(DecodeMultipart(good, "", &parts));
}

TEST(HttpParse, MakeRecordDecodesMultipartByItsContentType) {
    ParsedRequest req;
    req.method = "POST";
    req.target = "/slatehouse/upload.action;jsessionid=S1?x=1";
    req.headers = {{"Content-Type", "multipart/form-data; boundary=b"}};
    req.body = "--b\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n値\r\n--b--";
    RecordedRequest r = MakeRecord(req);
    EXPECT_EQ(r.path, "/slatehouse/upload.action");
    EXPECT_EQ(r.sessionPart, "S1");
    EXPECT_EQ(r.query, "x=1");
    EXPECT_EQ(r.fields, (FieldList{{"n", "値"}}));

    req.headers = {{"Content-Type", "text/plain"}};
    req.body = "a=1";
    EXPECT_TRUE(MakeRecord(req).fields.empty());
}

TEST(HttpParse, TargetSplitTable) {
    struct Case {
        const char* target;
        const char* path;
        const char* session;
        const char* query;
    } cases[] = {
        {"/slatehouse/demologin-async.action", "/slatehouse/demologin-async.action", "", ""},
        {"/s/a.action;jsessionid=ABC123", "/s/a.action", "ABC123", ""},
        {"/s/a.action;jsessionid=ABC?at=x&b=2", "/s/a.action", "ABC", "at=x&b=2"},
        {"/s/a.action;JSESSIONID=ABC;v=1", "/s/a.action;v=1", "ABC", ""},
        {"/s/a.action;jsessionid=", "/s/a.action", "", ""},
        {"http://127.0.0.1:8880/s/a.action?q", "/s/a.action", "", "q"},
        {"http://127.0.0.1:8880", "/", "", ""},
        {"/a?b;jsessionid=X", "/a", "", "b;jsessionid=X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        TargetParts p = SplitTarget(c.target);
        EXPECT_EQ(p.path, c.path);
        EXPECT_EQ(p.sessionPart, c.session);
        EXPECT_EQ(p.query, c.query);
    }
}

TEST(HttpParse, AccountsText) {
    std::vector<Account> accounts;
    std::string error;
    ASSERT_TRUE(ParseAccounts("\xEF\xBB\xBF# comment\r\n\r\n"
                              "yamada\tpw\tT001\t山田 花子\t11\t3\tlist\r\n"
                              "tanaka\tpw2\tT005\t田中\t15\t5\thidden\n"
                              "trial\tpw3\tTR\t体験\t90\t9\ttrial",
                              &accounts, &error));
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0].userName, "山田 花子");
    EXPECT_EQ(accounts[0].userId, 11);
    EXPECT_EQ(accounts[0].groupId, 3);
    EXPECT_TRUE(accounts[0].listed);
    EXPECT_FALSE(accounts[1].listed);
    EXPECT_TRUE(accounts[2].trial);

    const char* bad[] = {
        "a\tb\tc\td\t1\t2",                 // six fields
        "a\tb\tc\td\t1\t2\tmaybe",          // unknown kind
        "a\tb\tc\td\tx\t2\tlist",           // userId not a number
        "a\tb\tc\t\"d\"\t1\t2\tlist",       // a quote would cut the teacher list's name
        "\tb\tc\td\t1\t2\tlist",            // no login id
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        std::vector<Account> kept = accounts;
        EXPECT_FALSE(ParseAccounts(std::string("ok\tp\tc\tn\t1\t1\tlist\n") + line, &kept, &error));
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
        EXPECT_EQ(kept.size(), 3u);  // nothing taken
    }
}

TEST(HttpParse, LoginRules) {
    ServerState s;
    ParseAccounts("yamada\tpw\tT001\t山田\t11\t3\tlist\n"
                  "tanaka\tpw2\tT005\t田中\t15\t5\thidden\n"
                  "trialuserMentors7342\tpw3\tTR\t体験\t90\t9\ttrial\n",
                  &s.accounts, nullptr);
    struct Case {
        const char* login;
        const char* password;
        const char* listPassword;
        const char* accepted;  // loginId of the account, "" = refused
    } cases[] = {
        {"yamada", "pw", "1", "yamada"},
        {"T001", "1", "1", "yamada"},       // list mode sends the code and the list password
        {"yamada", "1", "1", "yamada"},
        {"T001", "pw", "1", "yamada"},
        {"yamada", "wrong", "1", ""},
        {"Yamada", "pw", "1", ""},          // login ids are exact
        {"tanaka", "pw2", "1", "tanaka"},
        {"tanaka", "1", "1", ""},           // not listed: no list password
        {"T005", "pw2", "1", ""},           // not listed: not by code
        {"trialuserMentors7342", "1", "1", "trialuserMentors7342"},
        {"T001", "1", "7", ""},             // list password is a setting
        {"T001", "7", "7", "yamada"},
        {"T001", "", "", ""},               // an empty password never matches
        {"", "", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.password + "/" + c.listPassword);
        s.listModePassword = c.listPassword;
        const Account* a = s.CheckLogin(c.login, c.password);
        EXPECT_EQ(a ? a->loginId : std::string(), c.accepted);
    }
}

TEST(HttpParse, SessionsAreKeptPerTeacherAndExpire) {
    ServerState s;
    Account a;
    a.loginId = "yamada";
    Account b;
    b.loginId = "sato";
    s.accounts = {a, b};
    const std::string first = s.OpenSession(a);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(s.OpenSession(a), first);  // the same teacher keeps the live session
    const std::string other = s.OpenSession(b);
    EXPECT_NE(other, first);
    ASSERT_NE(s.SessionAccount(first), nullptr);
    EXPECT_EQ(s.SessionAccount(first)->loginId, "yamada");
    EXPECT_EQ(s.SessionAccount("nonsense"), nullptr);
    EXPECT_EQ(s.SessionAccount(""), nullptr);

    s.sessionTimeout = std::chrono::seconds(-1);  // every session is past its idle time
    EXPECT_EQ(s.SessionAccount(first), nullptr);
    s.sessionTimeout = std::chrono::seconds(1800);
    EXPECT_EQ(s.SessionAccount(first), nullptr);  // an expired session stays gone
    const std::string renewed = s.OpenSession(a);
    EXPECT_NE(renewed, first);
    s.ExpireSessions();
    EXPECT_EQ(s.SessionAccount(renewed), nullptr);
}

TEST(HttpParse, RouteMatchingTable) {
    RouteTable t;
    auto none = [](RouteRequest&) { return RouteReply(); };
    t.Add("login-async.action", Access::Open, none);
    t.Add("demologin-async.action", Access::Open, none);
    t.Add("classworkteacher/a.action", Access::Session, none);
    t.Add("a.action", Access::Open, none);
    struct Case {
        const char* path;
        const char* route;  // "" = none
    } cases[] = {
        {"/slatehouse/login-async.action", "login-async.action"},
        {"/login-async.action", "login-async.action"},
        {"/slatehouse/demologin-async.action", "demologin-async.action"},  // not "login-async"
        {"/slatehouse/ur2/classworkteacher/a.action", "classworkteacher/a.action"},  // longest wins
        {"/slatehouse/a.action", "a.action"},
        {"/slatehouse/xa.action", ""},
        {"/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Route* r = t.Match(c.path);
        EXPECT_EQ(r ? r->name : std::string(), c.route);
    }
    EXPECT_TRUE(RouteKeyMatches("*", "/x"));
    EXPECT_TRUE(RouteKeyMatches("slatehouse/demologin-async.action", "/demologin-async.action"));
    EXPECT_TRUE(RouteKeyMatches("demologin-async.action", "/slatehouse/demologin-async.action"));
    EXPECT_FALSE(RouteKeyMatches("login-async.action", "/slatehouse/demologin-async.action"));
}

}  // namespace
