// SchoolServer.exe as scripts/run starts it: it names its address, answers, writes the
// request log, and ends when its standard input closes.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "standin/http_client.h"
#include "support/temp_folder.h"

using namespace standin_test;

namespace {

// Each test here runs the real executable as a child process and talks to it from outside:
// arguments in, first output line back, then HTTP on the port that line names, and at the end the
// exit code. The struct owns the child and the two pipe ends that feed its input and carry its
// output. Start comes first, ReadLine next, since the port is known only from the line, and
// CloseInputAndWait last. Files the child wrote are read after that wait, when it can no longer be
// writing them. Runs with bad arguments skip the HTTP part and check the exit code.
struct Program {
    PROCESS_INFORMATION pi{};
    HANDLE stdinWrite = nullptr;
    HANDLE stdoutRead = nullptr;

    // Returns false when a pipe or the process can't be made. The arguments are appended as they
    // stand, so a caller has to quote paths itself.
    bool Start(const std::string& args) {
        // TRUE makes the pipe handles inheritable, which the child needs to use its ends as
        // standard handles.
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE inRead, outWrite;
        if (!CreatePipe(&inRead, &stdinWrite, &sa, 0) || !CreatePipe(&stdoutRead, &outWrite, &sa, 0)) return false;
        // Our own ends must not be inherited. A child holding a copy of stdinWrite would keep its
        // own input open, and closing ours would then not give it end of input.
        SetHandleInformation(stdinWrite, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(stdoutRead, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = inRead;
        si.hStdOutput = outWrite;
        // Errors share the output pipe, so ReadLine sees a message whichever of the two streams it
        // is written to.
        si.hStdError = outWrite;
        std::string cmd = "\"Z:" SCHOOLSERVER_EXE "\" " + args;
        // The command line parameter is not const, hence the string's own buffer. The TRUE lets
        // the child inherit the handles named in si.
        BOOL ok = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
        // The child has its own copies by now. Keeping outWrite open here would leave ReadLine
        // blocked after the child's end, because the pipe would still have a writer.
        CloseHandle(inRead);
        CloseHandle(outWrite);
        return ok != FALSE;
    }
    // Blocks until a line feed or the end of the output, and gives what came before it, so a child
    // that ends silently yields an empty string. A carriage return stays in the line. Reading byte
    // by byte leaves later output in the pipe.
    std::string ReadLine() {
        std::string line;
        char c;
        DWORD n;
        while (ReadFile(stdoutRead, &c, 1, &n, nullptr) && n == 1 && c != '\n') line += c;
        return line;
    }
    // Closes its standard input and waits for its end; the exit code, or -1 when it does not end.
    int CloseInputAndWait() {
        CloseHandle(stdinWrite);
        // Cleared so that the destructor does not close the same handle twice.
        stdinWrite = nullptr;
        // Waits up to 30 seconds. A child that hangs is ended by force and reported as -1, which
        // none of the tests expects.
        if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
            TerminateProcess(pi.hProcess, 9);
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        return static_cast<int>(code);
    }
    // Also runs when an ASSERT leaves a test early, so a child still running at that point is
    // ended here, without a grace period, and does not outlive its test.
    ~Program() {
        if (stdinWrite) CloseHandle(stdinWrite);
        if (pi.hProcess) {
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 9);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        if (stdoutRead) CloseHandle(stdoutRead);
    }
};

TEST(SchoolServerProgram, ServesTheDemoAccountsAndEndsWithItsInput) {
    WinsockUser winsock;
    TempFolder dir;
    const std::string log = dir / "requests.log";
    Program p;
    // Port 0 leaves the choice of a free port to the program, which is why the test has to read
    // the port from the first line.
    ASSERT_TRUE(p.Start("0 \"Z:" STANDIN_DEMO_ACCOUNTS "\" \"" + log + "\" --stdin"));
    const std::string line = p.ReadLine();
    const std::string prefix = "SchoolServer listening on http://127.0.0.1:";
    // rfind with position 0 can match only at the start, so this asks whether the line begins with
    // the prefix.
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // atoi stops at the first character that is no digit, so a carriage return behind the port
    // does no harm.
    const int port = std::atoi(line.c_str() + prefix.size());
    ASSERT_GT(port, 0);

    RawReply r = Exchange(static_cast<uint16_t>(port),
                          FormPost("/slatehouse/demologin-async.action", "at=getTeacherInfo&loginId=T001&password=1&istime=1"));
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("\"userName\":\"山田 花子\""), std::string::npos) << r.body;

    EXPECT_EQ(p.CloseInputAndWait(), 0);
    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("loginId = T001"), std::string::npos);
    // The request is logged with its login id, but the password sent above must not appear beside
    // it.
    EXPECT_EQ(text.str().find("password = 1"), std::string::npos);
}

TEST(SchoolServerProgram, DemoClassLogsInItsStudentsAndTakesOnlyACount) {
    WinsockUser winsock;
    {
        Program p;
        // A "-" stands in the places of the accounts file and the log. The login below expects
        // yamada to be known even so.
        ASSERT_TRUE(p.Start("0 - - --demo-class 6 --stdin"));
        const std::string line = p.ReadLine();
        const std::string prefix = "SchoolServer listening on http://127.0.0.1:";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const uint16_t port = static_cast<uint16_t>(std::atoi(line.c_str() + prefix.size()));
        RawReply login = Exchange(port, FormPost("/slatehouse/demologin-async.action",
                                                 "at=getTeacherInfo&loginId=yamada&password=yamada-pass&istime=1"));
        const size_t at = login.body.find("\"sessionId\":\"");
        ASSERT_NE(at, std::string::npos) << login.body;
        // 13 is the length of "sessionId":" with its quotes and colon, so the copy starts at the
        // value; the id is 32 characters long.
        const std::string session = login.body.substr(at + 13, 32);
        const std::string action = "/slatehouse/classworkteacher/social-reading-start-async.action;jsessionid=" + session;
        RawReply start = Exchange(port, FormPost(action, "at=start&distributionMode=1&istime=1"));
        const size_t idAt = start.body.find("\"socialReadingId\":\"");
        ASSERT_NE(idAt, std::string::npos) << start.body;
        // The same with 19 characters for "socialReadingId":", but this id has no fixed length and
        // runs to the next quote.
        const std::string id = start.body.substr(idAt + 19, start.body.find('"', idAt + 19) - idAt - 19);
        RawReply info = Exchange(port, FormPost(action, "at=findLessonInfo&socialReadingId=" + id + "&istime=1"));
        EXPECT_NE(info.body.find("\"loginnum\":6"), std::string::npos) << info.body;
        // One student of the six has submitted at the first look.
        EXPECT_NE(info.body.find("\"listsize\":1"), std::string::npos) << info.body;
        EXPECT_EQ(p.CloseInputAndWait(), 0);
    }
    // Zero, a non-number and 1000 are refused as class sizes with exit code 2.
    for (const char* bad : {"0", "x", "1000"}) {
        Program p;
        ASSERT_TRUE(p.Start(std::string("0 - - --demo-class ") + bad));
        EXPECT_EQ(p.CloseInputAndWait(), 2) << bad;
    }
}

// --class, --share and --canvas: the demo class's tablets get their tasks of the chosen size on
// the picture from the share's picture folder, in a lesson below the share's lesson root.
TEST(SchoolServerProgram, LessonsRunOnTheShareWithTheDemoClass) {
    WinsockUser winsock;
    TempFolder dir;
    CreateDirectoryA((dir / "wideSlateCap").c_str(), nullptr);
    // Not a real picture: the test only compares these bytes with the copy in the lesson folder.
    dir.Write("wideSlateCap\\cap.png", "PICTURE");
    {
        Program p;
        // Without its last backslash, which would escape the closing quote.
        const std::string share = dir.Path().substr(0, dir.Path().size() - 1);
        ASSERT_TRUE(p.Start("0 - - --class - --share \"" + share + "\" --canvas 1280x720 --stdin"));
        const std::string line = p.ReadLine();
        const std::string prefix = "SchoolServer listening on http://127.0.0.1:";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const uint16_t port = static_cast<uint16_t>(std::atoi(line.c_str() + prefix.size()));
        RawReply login = Exchange(port, FormPost("/slatehouse/demologin-async.action",
                                                 "at=getTeacherInfo&loginId=yamada&password=yamada-pass&istime=1"));
        const size_t at = login.body.find("\"sessionId\":\"");
        ASSERT_NE(at, std::string::npos) << login.body;
        const std::string action =
            "/slatehouse/classworkteacher/paintboard-start-async.action;jsessionid=" + login.body.substr(at + 13, 32);
        RawReply start = Exchange(port, FormPost(action, "at=start&paintMode=1&distributionImgPath=cap.png&istime=1"));
        EXPECT_NE(start.body.find("\"paintboardId\""), std::string::npos) << start.body;
        // The tablet asks without a session and gives just its client id.
        RawReply next = Exchange(port, "GET /slatehouse/classworkstudent/standin-next.action?clientId=tablet40 "
                                       "HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        EXPECT_NE(next.body.find("&size=1280x720&type=0"), std::string::npos) << next.body;
        EXPECT_EQ(p.CloseInputAndWait(), 0);
    }
    // The share had no lessons, so the first one started gets folder 1.
    std::ifstream subject(dir / "image\\pb_img\\1\\subject.png", std::ios::binary);
    std::stringstream picture;
    picture << subject.rdbuf();
    EXPECT_EQ("PICTURE", picture.str());
    std::ifstream ini(dir / "image\\pb_img\\1\\Lesson.ini", std::ios::binary);
    std::stringstream text;
    text << ini.rdbuf();
    // The line breaks on both sides make this match a whole line: place 40, user 1040, a tab and
    // the name.
    EXPECT_NE(text.str().find("\r\n40=1040\t生徒40\r\n"), std::string::npos);

    dir.Write("bad-class.txt", "1\t1001\tname\n");
    // Malformed sizes (no height, zero width, a trailing x) end with 2; a class file that is
    // refused or absent ends with 1.
    struct Case {
        std::string args;
        int exitCode;
    } cases[] = {
        {"--canvas 1280", 2}, {"--canvas 0x720", 2}, {"--canvas 1280x720x", 2},
        {"--class \"" + (dir / "bad-class.txt") + "\"", 1}, {"--class \"" + (dir / "none.txt") + "\"", 1},
    };
    for (const Case& c : cases) {
        Program p;
        ASSERT_TRUE(p.Start("0 - - " + c.args));
        EXPECT_EQ(p.CloseInputAndWait(), c.exitCode) << c.args;
    }
}

// A teacher's activity can be running from the start (scripts/run's BOARD_TEXT=1): the
// login reply hands it back for the teacher program to restore.
TEST(SchoolServerProgram, RunningActivityIsTheTeachersFromTheStart) {
    WinsockUser winsock;
    {
        Program p;
        // The argument is teacher, startApp and classworkId joined by colons; the login reply
        // returns the last two as TM and 12.
        ASSERT_TRUE(p.Start("0 - - --running-activity yamada:TM:12 --stdin"));
        const std::string line = p.ReadLine();
        const std::string prefix = "SchoolServer listening on http://127.0.0.1:";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const uint16_t port = static_cast<uint16_t>(std::atoi(line.c_str() + prefix.size()));
        RawReply yamada = Exchange(port, FormPost("/slatehouse/demologin-async.action",
                                                  "at=getTeacherInfo&loginId=yamada&password=yamada-pass&istime=1"));
        EXPECT_NE(yamada.body.find("\"startApp\":\"TM\""), std::string::npos) << yamada.body;
        EXPECT_NE(yamada.body.find("\"classworkId\":\"12\""), std::string::npos) << yamada.body;
        RawReply sato = Exchange(port, FormPost("/slatehouse/demologin-async.action",
                                                "at=getTeacherInfo&loginId=sato&password=sato-pass&istime=1"));
        // The activity was given to yamada, so another teacher has nothing to restore.
        EXPECT_NE(sato.body.find("\"startApp\":\"\""), std::string::npos) << sato.body;
        EXPECT_EQ(p.CloseInputAndWait(), 0);
    }
    // Two values lack parts and two have an empty one, the teacher or the id.
    for (const char* bad : {"yamada", "yamada:TM", ":TM:12", "yamada:TM:"}) {
        Program p;
        ASSERT_TRUE(p.Start(std::string("0 - - --running-activity ") + bad));
        EXPECT_EQ(p.CloseInputAndWait(), 2) << bad;
    }
}

TEST(SchoolServerProgram, RefusesABadAccountsFile) {
    TempFolder dir;
    dir.Write("bad.txt", "only\tthree\tfields\n");
    Program p;
    ASSERT_TRUE(p.Start("0 \"" + (dir / "bad.txt") + "\""));
    // The first line of output has to name the line of the accounts file that was refused.
    const std::string line = p.ReadLine();
    EXPECT_NE(line.find("line 1:"), std::string::npos) << line;
    EXPECT_EQ(p.CloseInputAndWait(), 1);
}

}  // namespace
