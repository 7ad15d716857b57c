// The quiz result pages of the stand-in as the result monitor asks for them: each page of a
// practice, of no quiz, and of an unknown practice, with the close element the monitor hooks.
#include <gtest/gtest.h>
#include <picojson.h>

#include "standin/http_client.h"
#include "standin/schoolserver/SchoolServer.h"

using namespace standin;
using namespace standin_test;

namespace {

class QuizResultPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.LoadAccounts("Z:" STANDIN_DEMO_ACCOUNTS, &error)) << error;
        ASSERT_TRUE(server.Start(0));
        port = server.Port();
        RawReply r = Exchange(port, FormPost("/slatehouse/demologin-async.action",
                                             "at=getTeacherInfo&loginId=yamada&password=yamada-pass&istime=1"));
        picojson::value v;
        ASSERT_TRUE(picojson::parse(v, r.body).empty());
        session = v.get("sessionId").to_str();
        ASSERT_EQ(session.size(), 32u);
    }

    RawReply Get(const std::string& target) {
        return Exchange(port, "GET /slatehouse/" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    }
    std::string StartPractice() {
        RawReply r = Exchange(port, FormPost("/slatehouse/classworkteacher/touchanalyzer/ajax/update-practice-json.action;jsessionid=" +
                                                 session,
                                             "at=start&choiceSize=4&istime=1"));
        picojson::value v;
        EXPECT_TRUE(picojson::parse(v, r.body).empty());
        return v.get("practiceId").to_str();
    }

    WinsockUser winsock;
    SchoolServer server;
    uint16_t port = 0;
    std::string session;
};

TEST_F(QuizResultPagesTest, EveryPageHasTheCloseElementAndAnUnknownPracticeIs404) {
    const std::string id = StartPractice();
    ASSERT_FALSE(id.empty());
    const std::string js = ";jsessionid=" + session;
    struct Case {
        std::string target;
        int status;
        const char* kind;  // the class of the blank chart, or null
    } cases[] = {
        {"touch-analyzer-pie-chart.action" + js + "?practiceId=" + id + "&polling=true&istime=5", 200, "pie"},
        {"touch-analyzer-bar-chart.action" + js + "?practiceId=" + id + "&polling=true&istime=5", 200, "bar"},
        {"classworkteacher/touchanalyzer/summary.action" + js + "?at=init&practiceId=" + id + "&gbtn=off&istime=5", 200,
         "summary"},
        {"touch-analyzer-pie-chart.action" + js + "?polling=true&istime=5", 200, "pie"},
        {"touch-analyzer-bar-chart.action" + js + "?polling=true&istime=5", 200, "bar"},
        {"touch-analyzer-bar-chart.action" + js + "?practiceId=999999&polling=true&istime=5", 404, nullptr},
        {"classworkteacher/touchanalyzer/summary.action" + js + "?at=init&practiceId=999999&gbtn=off", 404, nullptr},
        {"touch-analyzer-line-chart.action" + js + "?polling=true", 404, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        RawReply r = Get(c.target);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ("text/html;charset=UTF-8", r.Header("Content-Type"));
        if (c.kind) {
            EXPECT_NE(std::string::npos, r.body.find("id=\"pageClose\""));
            EXPECT_NE(std::string::npos, r.body.find(std::string("class=\"") + c.kind + "\""));
        }
    }
}

TEST_F(QuizResultPagesTest, PagesNeedALiveSession) {
    RawReply r = Get("touch-analyzer-pie-chart.action;jsessionid=0123456789abcdef0123456789abcdef?polling=true");
    EXPECT_EQ(std::string::npos, r.body.find("pageClose"));
}

}  // namespace
