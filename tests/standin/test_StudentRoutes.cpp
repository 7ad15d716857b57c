// The stand-in's paintboard fixtures as the student program meets them: the distribution
// picture (a real PNG, its chunks checked here), the task without a picture, and the work a
// student sent offered back by getExbExt in the form the client reads (strokes as
// ".stroke", a picture as "paint.png", a type-2 background under its own name).
#include <gtest/gtest.h>
#include <picojson.h>

#include "standin/http_client.h"
#include "standin/schoolserver/SchoolServer.h"

using namespace standin;
using namespace standin_test;

namespace {

const std::string kAction = "/slatehouse/classworkstudent/paintboard-async.action";

std::string Get(uint16_t port, const std::string& target, int* status = nullptr) {
    RawReply r = Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    if (status) *status = r.status;
    return r.body;
}

std::string Member(const std::string& json, const std::string& name) {
    picojson::value v;
    if (!picojson::parse(v, json).empty() || !v.is<picojson::object>()) return "(not an object)";
    const picojson::object& o = v.get<picojson::object>();
    auto it = o.find(name);
    return it == o.end() ? "(missing)" : it->second.to_str();
}

uint32_t BigEndian(const std::string& s, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8) | static_cast<uint8_t>(s[at + 3]);
}

uint32_t Crc(const std::string& s, size_t from, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < from + n; ++i) {
        crc ^= static_cast<uint8_t>(s[i]);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

class StudentRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start(0));
        port = server.Port();
    }
    std::string Act(const std::string& body) { return Exchange(port, FormPost(kAction, body)).body; }

    SchoolServer server;
    uint16_t port = 0;
};

}  // namespace

TEST_F(StudentRoutes, DistributionPictureIsAWholePng) {
    const std::string reply = Act("at=getDistributionImg&encId=A");
    EXPECT_EQ("/slatehouse/files/distribution.png", Member(reply, "distributionImgPath"));
    EXPECT_EQ("center", Member(reply, "distributionImgAlign"));
    int status = 0;
    const std::string png = Get(port, "/slatehouse/files/distribution.png", &status);
    EXPECT_EQ(200, status);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
    // Every chunk's length and CRC, IHDR first (480 x 270, 8-bit RGB), IEND last.
    size_t at = 8;
    std::vector<std::string> types;
    while (at + 12 <= png.size()) {
        const uint32_t n = BigEndian(png, at);
        ASSERT_LE(at + 12 + n, png.size());
        types.push_back(png.substr(at + 4, 4));
        EXPECT_EQ(BigEndian(png, at + 8 + n), Crc(png, at + 4, n + 4)) << types.back();
        if (types.back() == "IHDR") {
            EXPECT_EQ(480u, BigEndian(png, at + 8));
            EXPECT_EQ(270u, BigEndian(png, at + 12));
        }
        at += 12 + n;
    }
    EXPECT_EQ(png.size(), at);
    ASSERT_EQ(3u, types.size());
    EXPECT_EQ("IHDR", types.front());
    EXPECT_EQ("IEND", types.back());
    // A task whose id begins "nopic" has no picture.
    EXPECT_EQ("{}", Act("at=getDistributionImg&encId=nopic7"));
    EXPECT_EQ("(missing)", Member(Act("at=getExbExt&encId=nopic7"), "distributionImgPath"));
}

TEST_F(StudentRoutes, SentWorkComesBackFromGetExbExt) {
    int status = 0;
    Get(port, "/slatehouse/files/paint.png?encId=P", &status);
    EXPECT_EQ(404, status);  // nothing sent yet
    // A picture with its own background (type 2) and a colour.
    Act("at=sendStudentPaintData&encId=P&studentPaintData=PICTURE&studentBgImage=BACKGROUND&bkColor=%23102030");
    std::string reply = Act("at=getExbExt&encId=P");
    EXPECT_EQ("/slatehouse/files/paint.png?encId=P", Member(reply, "studentDataPath"));
    EXPECT_EQ("/slatehouse/files/work/P/pictimg.png", Member(reply, "distributionImgPath"));
    EXPECT_EQ("#102030", Member(reply, "bkColor"));
    EXPECT_EQ("PICTURE", Get(port, "/slatehouse/files/paint.png?encId=P"));
    EXPECT_EQ("BACKGROUND", Get(port, "/slatehouse/files/work/P/pictimg.png"));
    Get(port, "/slatehouse/files/work/Q/pictimg.png", &status);
    EXPECT_EQ(404, status);
    // Strokes replace the picture: named ".stroke", served as ".stk"; no background of its own.
    Act("at=sendStudentStkData&encId=P&studentStrokeData=STRK");
    reply = Act("at=getExbExt&encId=P");
    EXPECT_EQ("/slatehouse/files/paint.stroke?encId=P", Member(reply, "studentDataPath"));
    EXPECT_EQ("/slatehouse/files/distribution.png", Member(reply, "distributionImgPath"));
    EXPECT_EQ("#FFFFFF", Member(reply, "bkColor"));
    EXPECT_EQ("STRK", Get(port, "/slatehouse/files/paint.stk?encId=P"));
}

// An encId with markup, quotes, a space, "&", "#" and a non-ASCII letter: every page shows it
// as text, every address carries it percent-encoded, and what comes back through an address
// is the encId itself.
// A task whose encId begins "long" gets a text of over 20,000 characters; others the short one.
TEST_F(StudentRoutes, LongTextByEncId) {
    const std::string action = "/slatehouse/classworkstudent/social-reading-async.action";
    const std::string longText = Member(Exchange(port, FormPost(action, "at=getText&encId=long-1")).body, "deliveryText");
    const std::string shortText = Member(Exchange(port, FormPost(action, "at=getText&encId=demo-tm")).body, "deliveryText");
    size_t characters = 0;  // UTF-8 lead bytes
    for (unsigned char c : longText) characters += (c & 0xC0) != 0x80;
    EXPECT_GT(characters, 20000u);
    EXPECT_LT(shortText.size(), 200u);
    EXPECT_FALSE(shortText.empty());
}

TEST_F(StudentRoutes, ValuesAreEscapedInPagesAndEncodedInAddresses) {
    const std::string encId = "<b>&\"'x y#\xC3\xA9";
    const std::string inAddress = "%3Cb%3E%26%22%27x%20y%23%C3%A9";
    const std::string shown = "encId: &lt;b&gt;&amp;&quot;&#39;x y#\xC3\xA9";
    const std::string form = "encId=" + inAddress;  // a form value, encoded the same way

    const std::string sent = Act("at=sendStudentStkData&" + form + "&studentStrokeData=STRK");
    const std::string confirm = Member(sent, "confirmUri");
    EXPECT_EQ("/paintboard-confirm.action?encId=" + inAddress, confirm);
    const std::string marked = Exchange(port, FormPost("/slatehouse/classworkstudent/social-reading-async.action",
                                                       "at=sendMark&" + form + "&marks=1")).body;
    EXPECT_EQ("social-reading-confirm.action?encId=" + inAddress, Member(marked, "confirmUri"));
    // The stroke file named by getExbExt is the one sent for this encId.
    const std::string data = Member(Act("at=getExbExt&" + form), "studentDataPath");
    EXPECT_EQ("/slatehouse/files/paint.stroke?encId=" + inAddress, data);
    EXPECT_EQ("STRK", Get(port, "/slatehouse/files/paint.stk?encId=" + inAddress));

    struct Page {
        const char* name;
        std::string request;
    } pages[] = {
        {"paintboard confirmation (confirmUri)",
         "GET /slatehouse/classworkstudent" + confirm + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"},
        {"mark confirmation", "GET /slatehouse/classworkstudent/social-reading-confirm.action?encId=" + inAddress +
                                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"},
        {"task page", "GET /slatehouse/classworkstudent/paintboard.action?encId=" + inAddress +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"},
        {"homework end", FormPost("/slatehouse/classworkstudent/homework-end.action", form)},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        RawReply reply = Exchange(port, page.request);
        EXPECT_EQ(200, reply.status);
        EXPECT_NE(std::string::npos, reply.body.find(shown)) << reply.body;
        EXPECT_EQ(std::string::npos, reply.body.find("<b>"));
        EXPECT_EQ(std::string::npos, reply.body.find("\"'"));
    }
}
