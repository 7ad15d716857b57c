// SchoolServer.exe: the stand-in school server as a console program, for scripts/run.
//   SchoolServer.exe [PORT [ACCOUNTS [REQUEST_LOG]]] [--list-password TEXT] [--demo-class N] [--stdin]
//                    [--lessons ROOT] [--text-lessons ROOT] [--class FILE] [--share DIR] [--canvas WxH]
//                    [--running-activity LOGIN:APP:ID ...]
// --lessons: each started picture or worksheet distribution writes the next lesson folder
// below ROOT; --text-lessons: each text delivery does (as the school server's share has them).
// --class: the class of the lessons (see demo-class.txt; "-" = demo-class.txt beside the
// program); its members get their own task at each picture distribution. --share: the share
// root: pictures are taken from DIR\wideSlateCap, and lessons go below DIR\image\pb_img unless
// --lessons says otherwise. --canvas: the tasks' canvas size (default 933x546), which must
// equal the teacher and blackboard PCs' [stroke] canvas.x and canvas.y.
// PORT 0 lets the system choose (default 8880, the teacher program's default address);
// ACCOUNTS "-" or missing = demo-accounts.txt beside the program; REQUEST_LOG "-" or missing = none.
// Prints "SchoolServer listening on http://127.0.0.1:PORT/" once it listens. Ends on Ctrl-C,
// Ctrl-Break or the console closing, on SIGTERM of its process, and with --stdin when its
// standard input reaches its end. --demo-class N: N students logged in, who answer a running
// questionnaire and submit a text delivery a little more at each progress request.
// --running-activity (repeatable): the teacher LOGIN starts with activity APP ("EB", "TA",
// "WS", "TM") of classwork ID running, as if it had been started before the program.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "standin/schoolserver/SchoolServer.h"

namespace {

HANDLE g_stop = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
    SetEvent(g_stop);
    return TRUE;
}

std::string BesideProgram(const char* name) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path, n < MAX_PATH ? n : 0);
    size_t slash = dir.find_last_of("\\/");
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    return dir + name;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: SchoolServer.exe [PORT [ACCOUNTS [REQUEST_LOG]]] [--list-password TEXT] [--demo-class N] "
                 "[--stdin]\n"
                 "                        [--lessons ROOT] [--text-lessons ROOT] [--class FILE] [--share DIR]\n"
                 "                        [--canvas WxH] [--running-activity LOGIN:APP:ID]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string listPassword = "1";
    std::string lessonRoot, textLessonRoot, classFile, share;
    long canvasWidth = 933, canvasHeight = 546;
    bool untilStdinEnds = false;
    long demoClass = 0;
    struct Running {
        std::string login;
        standin::SchoolServer::Activity activity;
    };
    std::vector<Running> running;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stdin") == 0) {
            untilStdinEnds = true;
        } else if (std::strcmp(argv[i], "--list-password") == 0 && i + 1 < argc) {
            listPassword = argv[++i];
        } else if (std::strcmp(argv[i], "--lessons") == 0 && i + 1 < argc) {
            lessonRoot = argv[++i];
        } else if (std::strcmp(argv[i], "--text-lessons") == 0 && i + 1 < argc) {
            textLessonRoot = argv[++i];
        } else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
            classFile = argv[++i];
        } else if (std::strcmp(argv[i], "--share") == 0 && i + 1 < argc) {
            share = argv[++i];
            while (!share.empty() && (share.back() == '\\' || share.back() == '/')) share.pop_back();
        } else if (std::strcmp(argv[i], "--canvas") == 0 && i + 1 < argc) {
            char* end = nullptr;
            canvasWidth = std::strtol(argv[++i], &end, 10);
            if (*end != 'x' && *end != 'X') return Usage();
            canvasHeight = std::strtol(end + 1, &end, 10);
            if (*end != '\0' || canvasWidth < 1 || canvasWidth > 8192 || canvasHeight < 1 || canvasHeight > 8192)
                return Usage();
        } else if (std::strcmp(argv[i], "--demo-class") == 0 && i + 1 < argc) {
            char* end = nullptr;
            demoClass = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || demoClass < 1 || demoClass > 999) return Usage();
        } else if (std::strcmp(argv[i], "--running-activity") == 0 && i + 1 < argc) {
            const std::string spec = argv[++i];
            const size_t first = spec.find(':'), second = spec.find(':', first == std::string::npos ? 0 : first + 1);
            if (first == std::string::npos || second == std::string::npos || first == 0 || second + 1 >= spec.size())
                return Usage();
            running.push_back({spec.substr(0, first), {spec.substr(first + 1, second - first - 1), spec.substr(second + 1)}});
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return Usage();
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() > 3) return Usage();
    long port = 8880;
    if (!positional.empty()) {
        char* end = nullptr;
        port = std::strtol(positional[0].c_str(), &end, 10);
        if (*end != '\0' || port < 0 || port > 65535) return Usage();
    }
    const std::string accounts =
        positional.size() > 1 && positional[1] != "-" ? positional[1] : BesideProgram("demo-accounts.txt");
    const std::string requestLog = positional.size() > 2 && positional[2] != "-" ? positional[2] : std::string();

    standin::SchoolServer server;
    std::string error;
    if (!server.LoadAccounts(accounts, &error)) {
        std::fprintf(stderr, "SchoolServer: accounts %s: %s\n", accounts.c_str(), error.c_str());
        return 1;
    }
    if (!classFile.empty()) {
        const std::string path = classFile == "-" ? BesideProgram("demo-class.txt") : classFile;
        if (!server.LoadClass(path, &error)) {
            std::fprintf(stderr, "SchoolServer: class %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    if (!share.empty()) {
        server.SetPictureFolder(share + "\\wideSlateCap");
        if (lessonRoot.empty()) {
            CreateDirectoryA((share + "\\image").c_str(), nullptr);
            lessonRoot = share + "\\image\\pb_img";
        }
    }
    server.SetCanvasSize(static_cast<int>(canvasWidth), static_cast<int>(canvasHeight));
    // Nobody reads the requests of this program; held, every send's body would stay for the run.
    server.SetKeepRequests(false);
    server.SetListModePassword(listPassword);
    server.SetRequestLog(requestLog);
    server.SetLessonRoot(lessonRoot, textLessonRoot);
    if (demoClass > 0) server.SetDemoClass(static_cast<int>(demoClass));
    for (const Running& r : running) server.SetRunningActivity(r.login, r.activity);
    if (!server.Start(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "SchoolServer: cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    g_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    std::printf("SchoolServer listening on %s\n", server.BaseUrl().c_str());
    std::fflush(stdout);

    if (untilStdinEnds) {
        std::thread([] {
            char buf[256];
            while (std::fread(buf, 1, sizeof buf, stdin) > 0) {
            }
            SetEvent(g_stop);
        }).detach();
    }
    WaitForSingleObject(g_stop, INFINITE);
    server.Stop();
    std::printf("SchoolServer stopped\n");
    return 0;
}
