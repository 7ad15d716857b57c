// A picture distribution as a lesson on the stand-in: the tasks published per tablet, the
// picture they show, the works a send leaves in the member folders (whole or not at all, never
// overwritten), the names the server refuses, and each server keeping its own state.
#include <gtest/gtest.h>
#include <picojson.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "standin/http_client.h"
#include "standin/schoolserver/LessonRules.h"
#include "standin/schoolserver/SchoolServer.h"
#include "student/app/demo/ReadyPageScript.h"

#include <windows.h>
#include <shellapi.h>

using namespace standin;
using namespace standin_test;

namespace {

const char kClass[] =
    "# seat\tkey\tname\tclient\n"
    "1\t1001\t生徒01\ttablet01\n"
    "2\t1002\t生徒02\ttablet02\n"
    "3\t1003\t生徒03\ttablet03\n";

std::string Member(const std::string& json, const std::string& name) {
    picojson::value v;
    if (!picojson::parse(v, json).empty() || !v.is<picojson::object>()) return "(not an object)";
    const picojson::object& o = v.get<picojson::object>();
    auto it = o.find(name);
    return it == o.end() ? "(missing)" : it->second.to_str();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void WriteAllWide(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The files of a folder, sorted.
std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// "<MMDD>_<hhmm>_<n>.<ext>": n, the arrival key the board sorts by; -1 for another name.
int ArrivalOf(const std::string& name) {
    const size_t under = name.rfind('_'), dot = name.rfind('.');
    if (name.size() < 12 || name[4] != '_' || under != 9 || dot == std::string::npos || dot < under + 2) return -1;
    return std::atoi(name.c_str() + under + 1);
}

uint32_t BigEndian(const std::string& s, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8) | static_cast<uint8_t>(s[at + 3]);
}

// A value as a form carries it: every byte percent-encoded.
std::string FormValue(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

class LessonRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        base = std::string(temp) + "standin_lesson_" + std::to_string(GetCurrentProcessId()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        pictures = base + "wideSlateCap\\";
        lessons = base + "pb_img\\";
        CreateDirectoryA(base.c_str(), nullptr);
        CreateDirectoryA(pictures.c_str(), nullptr);
        WriteAll(base + "class.txt", kClass);
        WriteAll(pictures + kPictureName, Picture());
        std::string error;
        ASSERT_TRUE(server.LoadAccounts("Z:" STANDIN_DEMO_ACCOUNTS, &error)) << error;
        ASSERT_TRUE(server.LoadClass(base + "class.txt", &error)) << error;
        server.SetLessonRoot(lessons);
        server.SetPictureFolder(pictures);
        ASSERT_TRUE(server.Start(0));
        port = server.Port();
        RawReply r = Exchange(port, FormPost("/slatehouse/demologin-async.action",
                                             "at=getTeacherInfo&loginId=yamada&password=yamada-pass"));
        session = Member(r.body, "sessionId");
        ASSERT_EQ(32u, session.size());
    }
    void TearDown() override {
        server.Stop();
        SHFILEOPSTRUCTA op = {};
        std::string from = base.substr(0, base.size() - 1) + std::string(2, '\0');
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        SHFileOperationA(&op);
    }

    static std::string Picture() {
        static const std::string png = StoredPng(8, 6, false, [](int x, int y) -> uint32_t { return x * 30 + y; });
        return png;
    }

    std::string Teacher(const std::string& body) {
        return Exchange(port, FormPost("/slatehouse/classworkteacher/paintboard-start-async.action;jsessionid=" +
                                           session, body + "&istime=1700000000"))
            .body;
    }
    // Request 1 with the picture (stroke task) or request 2 (no picture, picture task).
    std::string StartWithPicture(const std::string& name = kPictureName) {
        return Member(Teacher("at=start&paintMode=1&strokeFlg=true&distributionImgType=0&distributionImgPath=" + name +
                              "&distributionImgAlign=left"),
                      "paintboardId");
    }
    std::string StartBlank() { return Member(Teacher("at=start&paintMode=2&distributionImgAlign=left"), "paintboardId"); }
    std::string Student(const std::string& body) {
        return Exchange(port, FormPost("/slatehouse/classworkstudent/paintboard-async.action", body)).body;
    }
    std::string Get(const std::string& target, int* status = nullptr) {
        RawReply r = Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        if (status) *status = r.status;
        return r.body;
    }
    std::string Next(const std::string& clientId) {
        return Get("/slatehouse/classworkstudent/standin-next.action?clientId=" + clientId);
    }
    // Every address waiting for the tablet, in order.
    std::vector<std::string> Drain(const std::string& clientId) {
        std::vector<std::string> all;
        for (std::string a = Next(clientId); !a.empty() && all.size() < 20; a = Next(clientId)) all.push_back(a);
        return all;
    }
    static std::string EncIdOf(const std::string& address) {
        const size_t at = address.find("encId=");
        if (at == std::string::npos) return std::string();
        return address.substr(at + 6, address.find('&', at) - at - 6);
    }
    std::string MemberFolder(int lesson, int key) {
        char member[16];
        std::snprintf(member, sizeof member, "U%06d\\", key);
        return lessons + std::to_string(lesson) + "\\" + member;
    }

    static constexpr const char* kPictureName = "ff_20261217_101010.png";
    WinsockUser winsock;
    SchoolServer server;
    uint16_t port = 0;
    std::string session, base, pictures, lessons;
};

}  // namespace

// Request 1: the picture is copied into the lesson, each member of the class gets a task of its
// own, handed out once to its tablet, whose getDistributionImg answers with that picture.
TEST_F(LessonRoutes, StartPublishesATaskPerTabletOnTheDistributedPicture) {
    // The lesson's number is the distribution's id, as the teacher program matches them.
    ASSERT_EQ("1", StartWithPicture());
    const std::string folder = lessons + "1\\";
    EXPECT_EQ(Picture(), ReadAll(folder + "subject.png"));
    const std::string ini = ReadAll(folder + "Lesson.ini");
    EXPECT_NE(std::string::npos, ini.find("\r\nstroke=1\r\nmax=3\r\n")) << ini;
    EXPECT_NE(std::string::npos, ini.find("[Member]\r\n1=1001\t生徒01\r\n2=1002\t生徒02\r\n3=1003\t生徒03\r\n"));
    EXPECT_TRUE(Exists(MemberFolder(1, 1003)));

    std::vector<std::string> encIds;
    for (const char* client : {"tablet01", "tablet02", "tablet03"}) {
        SCOPED_TRACE(client);
        const std::vector<std::string> addresses = Drain(client);
        ASSERT_EQ(1u, addresses.size());
        const std::string encId = EncIdOf(addresses[0]);
        EXPECT_EQ("/slatehouse/classworkstudent/paintboard.action?encId=" + encId + "&stroke=1&size=933x546&type=0",
                  addresses[0]);
        encIds.push_back(encId);
        const std::string reply = Student("at=getDistributionImg&encId=" + encId);
        EXPECT_EQ("left", Member(reply, "distributionImgAlign"));
        int status = 0;
        EXPECT_EQ(Picture(), Get(Member(reply, "distributionImgPath"), &status));
        EXPECT_EQ(200, status);
        EXPECT_EQ(Member(reply, "distributionImgPath"), Member(Student("at=getExbExt&encId=" + encId), "distributionImgPath"));
    }
    std::sort(encIds.begin(), encIds.end());
    EXPECT_EQ(encIds.end(), std::unique(encIds.begin(), encIds.end()));
    EXPECT_EQ("", Next("tablet04"));  // not in the class

    // Request 2: no picture in the lesson nor in the tasks, a picture (not stroke) task.
    ASSERT_FALSE(StartBlank().empty());
    EXPECT_FALSE(Exists(lessons + "2\\subject.png"));
    EXPECT_TRUE(Exists(lessons + "2\\Lesson.ini"));
    const std::vector<std::string> blank = Drain("tablet02");
    ASSERT_EQ(1u, blank.size());
    EXPECT_NE(std::string::npos, blank[0].find("&stroke=0&size=933x546&type=0"));
    EXPECT_EQ("{}", Student("at=getDistributionImg&encId=" + EncIdOf(blank[0])));
    EXPECT_EQ("(missing)", Member(Student("at=getExbExt&encId=" + EncIdOf(blank[0])), "distributionImgPath"));
}

// Requests 3, 8 and 9 and Publish lead the tablets: one task again, the members without a work
// to the send request, everybody to the ready page (what was still waiting is dropped).
TEST_F(LessonRoutes, TeacherRequestsLeadTheTablets) {
    const std::string id = StartWithPicture();
    const std::string task2 = Drain("tablet02").at(0);
    const std::string task1 = Drain("tablet01").at(0);
    Drain("tablet03");
    Student("at=sendStudentStkData&encId=" + EncIdOf(task1) + "&studentStrokeData=STRK&bkColor=%23FFFFFF");
    const std::string force = "/slatehouse/pallavine-proc-relation.action?app=eb&proc=send2force";

    Teacher("at=collectUserData&paintboardId=" + id);
    EXPECT_EQ(std::vector<std::string>{}, Drain("tablet01"));
    EXPECT_EQ(std::vector<std::string>{force}, Drain("tablet02"));
    EXPECT_EQ(std::vector<std::string>{force}, Drain("tablet03"));
    Teacher("at=collectUserData&paintboardId=" + id + "&studentUserIds=1003");
    EXPECT_EQ(std::vector<std::string>{}, Drain("tablet02"));
    EXPECT_EQ(std::vector<std::string>{force}, Drain("tablet03"));

    Teacher("at=resendStudentImg&paintboardId=" + id + "&studentUserId=1002");
    EXPECT_EQ(std::vector<std::string>{task2}, Drain("tablet02"));
    EXPECT_EQ(std::vector<std::string>{}, Drain("tablet03"));

    server.Publish("tablet03", "/slatehouse/classworkstudent/top.action");
    Teacher("at=collectUserData&paintboardId=" + id);
    Teacher("at=end&paintboardId=" + id);
    for (const char* client : {"tablet01", "tablet02", "tablet03"})
        EXPECT_EQ(std::vector<std::string>{std::string("/slatehouse/classworkstudent/practice-ready.action?clientId=") +
                                           client},
                  Drain(client))
            << client;
    server.Publish("tablet01", "/slatehouse/window.close.html");
    EXPECT_EQ("/slatehouse/window.close.html", Next("tablet01"));
    EXPECT_EQ("", Next("tablet01"));
}

// A send for a lesson task becomes a work in the member's folder: strokes with the task's
// picture (or a transparent canvas of the task's size), a picture as sent, the colour as
// ".bkc". A resend is a new work with a higher arrival key; the earlier files stay as they were.
TEST_F(LessonRoutes, SendsBecomeWorksInTheMemberFolders) {
    const std::string strokes = std::string("STRK\x01\x00\x00\x00", 8) + "OPRT\x7f\x80";
    StartWithPicture();
    const std::string stroke1 = EncIdOf(Next("tablet01")), stroke2 = EncIdOf(Next("tablet02"));
    Drain("tablet03");
    Student("at=sendStudentStkData&encId=" + stroke1 + "&studentStrokeData=" + FormValue(strokes) + "&bkColor=%23102030");
    Student("at=sendStudentStkData&encId=" + stroke2 + "&studentStrokeData=" + FormValue(strokes));
    Student("at=sendStudentStkData&encId=" + stroke1 + "&studentStrokeData=RESENT&bkColor=%23FFFFFF");
    StartBlank();
    const std::string paint3 = EncIdOf(Next("tablet03"));
    const std::string blankStrokes1 = EncIdOf(Next("tablet01"));
    Student("at=sendStudentPaintData&encId=" + paint3 + "&studentPaintData=" + FormValue(Picture()) + "&bkColor=%23ABCDEF");
    Student("at=sendStudentStkData&encId=" + blankStrokes1 + "&studentStrokeData=STRK");

    const std::vector<std::string> member1 = Files(MemberFolder(1, 1001));
    ASSERT_EQ(6u, member1.size());
    const std::string first = member1[0].substr(0, member1[0].size() - 4);
    const std::string resent = member1[3].substr(0, member1[3].size() - 4);
    EXPECT_LT(ArrivalOf(member1[0]), ArrivalOf(member1[3]));
    EXPECT_EQ(strokes, ReadAll(MemberFolder(1, 1001) + first + ".stk"));
    EXPECT_EQ(Picture(), ReadAll(MemberFolder(1, 1001) + first + ".png"));
    EXPECT_EQ("#102030\r\n", ReadAll(MemberFolder(1, 1001) + first + ".bkc"));
    EXPECT_EQ("RESENT", ReadAll(MemberFolder(1, 1001) + resent + ".stk"));
    EXPECT_EQ("#FFFFFF\r\n", ReadAll(MemberFolder(1, 1001) + resent + ".bkc"));

    // Without a colour the work still gets its ".bkc" (the board shows no work without one).
    const std::vector<std::string> member2 = Files(MemberFolder(1, 1002));
    ASSERT_EQ(3u, member2.size());
    EXPECT_EQ("#FFFFFF\r\n", ReadAll(MemberFolder(1, 1002) + member2[0]));
    EXPECT_EQ(ArrivalOf(member2[0]), ArrivalOf(member2[2]));
    EXPECT_NE(ArrivalOf(member2[0]), ArrivalOf(member1[0]));

    const std::vector<std::string> picture3 = Files(MemberFolder(2, 1003));
    ASSERT_EQ(2u, picture3.size());  // ".bkc" and ".png", no strokes
    EXPECT_EQ("#ABCDEF\r\n", ReadAll(MemberFolder(2, 1003) + picture3[0]));
    EXPECT_EQ(Picture(), ReadAll(MemberFolder(2, 1003) + picture3[1]));

    const std::vector<std::string> canvas = Files(MemberFolder(2, 1001));
    ASSERT_EQ(3u, canvas.size());
    const std::string png = ReadAll(MemberFolder(2, 1001) + canvas[1]);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(933u, BigEndian(png, 16));
    EXPECT_EQ(546u, BigEndian(png, 20));
    EXPECT_EQ(6, png[25]) << "RGBA";

    // The work is still offered back to the tablet.
    EXPECT_EQ("RESENT", Get("/slatehouse/files/paint.stk?encId=" + stroke1));
}

// The board must never see half a work: every file goes under a temporary name first, strokes
// and picture before the colour file (which makes the work visible), Lesson.ini after the
// lesson's picture. Stopped after any step, the folder holds only whole files, and a colour
// file only beside a whole picture and stroke file.
TEST_F(LessonRoutes, WritesStoppedBetweenFilesLeaveNoHalfWork) {
    std::vector<std::string> steps;
    size_t stopAt = 1000;
    server.SetWriteStepForTest([&](const std::string& path) {
        steps.push_back(path.substr(path.rfind('\\') + 1));
        return steps.size() < stopAt;
    });
    StartWithPicture();
    EXPECT_EQ((std::vector<std::string>{"subject.png.part", "subject.png", "Lesson.ini.part", "Lesson.ini"}), steps);
    const std::string encId = EncIdOf(Next("tablet01"));
    const std::string strokes = "STRK-strokes-of-a-work";
    const std::string send = "at=sendStudentStkData&encId=" + encId + "&studentStrokeData=" + strokes + "&bkColor=%23123456";
    steps.clear();
    Student(send);
    ASSERT_EQ(6u, steps.size());
    const std::string name = steps[1].substr(0, steps[1].size() - 4);
    EXPECT_EQ((std::vector<std::string>{name + ".stk.part", name + ".stk", name + ".png.part", name + ".png",
                                        name + ".bkc.part", name + ".bkc"}),
              steps);

    for (size_t stop = 1; stop <= 6; ++stop) {
        SCOPED_TRACE("stopped after step " + std::to_string(stop));
        const std::string folder = MemberFolder(1, 1001);
        for (const std::string& f : Files(folder)) DeleteFileA((folder + f).c_str());
        steps.clear();
        stopAt = stop;
        Student(send);
        bool stk = false, png = false, bkc = false;
        for (const std::string& f : Files(folder)) {
            const std::string ext = f.substr(f.rfind('.'));
            if (ext == ".stk") stk = ReadAll(folder + f) == strokes;
            if (ext == ".png") png = ReadAll(folder + f) == Picture();
            if (ext == ".bkc") bkc = true;
            if (ext != ".part") {
                EXPECT_TRUE((ext == ".stk" && stk) || (ext == ".png" && png) || ext == ".bkc") << f;
            }
        }
        EXPECT_EQ(stop >= 6, bkc);
        if (bkc) {
            EXPECT_TRUE(stk && png);
        }
    }

    // A lesson stopped before its Lesson.ini is not a lesson the board would take.
    stopAt = 2;
    steps.clear();
    StartWithPicture();
    EXPECT_TRUE(Exists(lessons + "2\\subject.png"));
    EXPECT_FALSE(Exists(lessons + "2\\Lesson.ini"));
}

// distributionImgPath names a file in the picture folder and nothing else: a path, a drive, a
// parent, a wildcard or a missing file is refused with NG, and nothing starts or is written.
TEST_F(LessonRoutes, PictureNamesThatAreNotPlainFileNamesAreRefused) {
    WriteAll(base + "secret.png", "SECRET");
    const char* refused[] = {"..%5Csecret.png", "..%2Fsecret.png", "%2E%2E", "sub%5Cx.png", "sub%2Fx.png",
                             "C%3Asecret.png",  "*.png",           "ff_%3F.png", "",   "missing.png"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        const std::string reply = Teacher("at=start&paintMode=1&distributionImgPath=" + std::string(name));
        EXPECT_EQ("NG", Member(reply, "result"));
        EXPECT_EQ("(missing)", Member(reply, "paintboardId"));
        EXPECT_EQ("", server.RunningActivity("yamada").classworkId);
        EXPECT_FALSE(Exists(lessons + "1"));
        EXPECT_EQ("", Next("tablet01"));
    }
    // A plain name, Japanese and spaces included, is taken.
    WriteAllWide(std::wstring(pictures.begin(), pictures.end()) + L"画像 1.png", Picture());
    EXPECT_FALSE(StartWithPicture("%E7%94%BB%E5%83%8F+1.png").empty());
    EXPECT_EQ(Picture(), ReadAll(lessons + "1\\subject.png"));
}

TEST(LessonRules, PlainFileNames) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"ff_20261217_101010.png", true}, {"画像 1&x%.png", true}, {"a.b.png", true},
        {"", false}, {"..", false}, {"a..png", false}, {"..\\x", false}, {"a/b", false}, {"a\\b", false},
        {"C:x", false}, {"x.png:stream", false}, {"*.png", false}, {"?.png", false}, {"a\tb", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.plain, IsPlainFileName(c.name)) << c.name;
}

// The class text: the demo class has its forty members; a bad line anywhere takes nothing.
TEST(LessonRules, ClassText) {
    std::vector<ClassMember> members;
    std::string error;
    ASSERT_TRUE(ParseClass(ReadAll("Z:" STANDIN_DEMO_CLASS), &members, &error)) << error;
    ASSERT_EQ(40u, members.size());
    EXPECT_EQ(1001, members[0].userKey);
    EXPECT_EQ("tablet40", members[39].clientId);

    struct Case {
        const char* text;
        size_t members;  // 0: refused
    } cases[] = {
        {"\xEF\xBB\xBF# c\r\n\r\n1\t5\tA\tt1\r\n2\t6\tB\tt-2.x_y\r\n", 2},
        {"1\t5\tA\tt1\n1\t6\tB\tt2\n", 0},            // seat twice
        {"1\t5\tA\tt1\n2\t5\tB\tt2\n", 0},            // user key twice
        {"1\t5\tA\tt1\n2\t6\tB\tt1\n", 0},            // client id twice
        {"1\t5\tA\t../t1\n", 0},                      // client id with a path
        {"1\t5\tA\tt 1\n", 0},
        {"1000\t5\tA\tt1\n", 0},                      // seat beyond sorting.ini's three digits
        {"1\t1000000\tA\tt1\n", 0},                   // beyond U%06d
        {"1\t5\t\tt1\n", 0},                          // no name
        {"1\t5\tA\x01\tt1\n", 0},
        {"1\t5\tA\n", 0},
        {"1\t5\tA\tt1\textra\n", 0},
        {"# nobody\n", 0},
    };
    for (const Case& c : cases) {
        std::vector<ClassMember> parsed(1);
        EXPECT_EQ(c.members != 0, ParseClass(c.text, &parsed, &error)) << c.text;
        EXPECT_EQ(c.members ? c.members : 1u, parsed.size()) << c.text;
    }
}

// Work kept for getExbExt belongs to its server: neither a server running beside it nor a later
// one (which may get the same memory) sees it.
TEST(LessonServers, EachServerKeepsItsOwnWork) {
    WinsockUser winsock;
    const std::string action = "/slatehouse/classworkstudent/paintboard-async.action";
    SchoolServer beside;
    ASSERT_TRUE(beside.Start(0));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        auto server = std::make_unique<SchoolServer>();
        ASSERT_TRUE(server->Start(0));
        const std::string reply = Exchange(server->Port(), FormPost(action, "at=getExbExt&encId=W")).body;
        EXPECT_EQ("(missing)", Member(reply, "studentDataPath")) << "inherited from an earlier server";
        Exchange(server->Port(), FormPost(action, "at=sendStudentStkData&encId=W&studentStrokeData=STRK"));
        EXPECT_EQ("/slatehouse/files/paint.stroke?encId=W",
                  Member(Exchange(server->Port(), FormPost(action, "at=getExbExt&encId=W")).body, "studentDataPath"));
        EXPECT_EQ("(missing)",
                  Member(Exchange(beside.Port(), FormPost(action, "at=getExbExt&encId=W")).body, "studentDataPath"));
    }
}

// A server told to keep no requests holds none (a lesson's sends are megabytes each), and
// still writes its request log.
TEST(LessonServers, RequestsAreKeptOnlyWhenWanted) {
    WinsockUser winsock;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string log = std::string(temp) + "standin_requests_" + std::to_string(GetCurrentProcessId()) + ".log";
    SchoolServer server;
    server.SetRequestLog(log);
    ASSERT_TRUE(server.Start(0));
    Exchange(server.Port(), FormPost("/slatehouse/classworkstudent/paintboard-async.action", "at=getExbExt&encId=A"));
    EXPECT_EQ(1u, server.Requests().size());
    server.SetKeepRequests(false);
    EXPECT_EQ(0u, server.Requests().size());
    Exchange(server.Port(), FormPost("/slatehouse/classworkstudent/paintboard-async.action", "at=getExbExt&encId=B"));
    EXPECT_EQ(0u, server.Requests().size());
    server.Stop();
    EXPECT_NE(std::string::npos, ReadAll(log).find("--- request 2 ---"));
    DeleteFileA(log.c_str());
}

// The demo tablet's page script: it asks with its start address's client id, and follows only
// addresses on its own server.
TEST(LessonReadyPage, ScriptAsksItsOwnServerAndGoesOnlyThere) {
    const std::wstring start = L"http://127.0.0.1:8880/slatehouse/classworkstudent/practice-ready.action?clientId=tablet07";
    EXPECT_EQ(L"http://127.0.0.1:8880/slatehouse/classworkstudent/standin-next.action?clientId=tablet07",
              ready_page::PollAddress(start));
    EXPECT_EQ(L"http://h/s/classworkstudent/standin-next.action?clientId=T1",
              ready_page::PollAddress(L"http://h/s/classworkstudent/practice-ready.action?x=1&clientId=T1&y=2"));
    EXPECT_EQ(L"", ready_page::PollAddress(L"http://h/slatehouse/classworkstudent/practice-ready.action"));
    EXPECT_EQ(L"", ready_page::PollAddress(L"http://h/slatehouse/classworkstudent/top.action?clientId=T1"));
    EXPECT_EQ(L"", ready_page::PollAddress(L"file:///c:/classworkstudent/practice-ready.action?clientId=T1"));

    struct Case {
        const wchar_t* reply;
        const wchar_t* target;
    } cases[] = {
        {L"/slatehouse/classworkstudent/paintboard.action?encId=L1&stroke=1&size=933x546&type=0\r\n",
         L"http://127.0.0.1:8880/slatehouse/classworkstudent/paintboard.action?encId=L1&stroke=1&size=933x546&type=0"},
        {L"HTTP://127.0.0.1:8880/slatehouse/window.close.html", L"HTTP://127.0.0.1:8880/slatehouse/window.close.html"},
        {L"", L""},
        {L"  \r\n", L""},
        {L"//evil.example/x", L""},
        {L"/\\evil.example/x", L""},
        {L"http://127.0.0.1:8881/slatehouse/x", L""},
        {L"http://127.0.0.1:8880@evil.example/x", L""},
        {L"javascript:alert(1)", L""},
        {L"slatehouse/x", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.target, ready_page::NavigationTarget(start, c.reply)) << c.reply;
    EXPECT_TRUE(ready_page::SameServer(start, L"http://127.0.0.1:8880/slatehouse/classworkstudent/paintboard-confirm.action"));
    EXPECT_FALSE(ready_page::SameServer(start, L"http://127.0.0.1:8880x/"));
}
