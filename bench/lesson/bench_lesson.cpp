// One lesson activity from the tablets' sends to the teacher's collection board: the
// stand-in school server runs in this process with the demo class of 40 tablets and
// publishes a stroke task on a 1920 x 1080 picture; the teacher program runs as a child
// in a folder of its own, logged in, its board open on that lesson and never reloading
// by itself ([socialboad] reload=0). Each iteration sends 40 works of 300 strokes at
// once, as the 40 tablets would; after the last reply a WM_TIMER 1001 is posted to the
// board, and the time is taken until the 40th thumbnail cache file is written. The same
// iteration decodes the same 40 works alone (DecodeAll). The board is expected to stay
// within 2x of the decodes: read board_ms against decodes_ms (ratio).
#include <winsock2.h>
#include <windows.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../board/bench_board_support.h"
#include "standin/http_client.h"
#include "standin/schoolserver/SchoolServer.h"
#include "teacher/app/resource.h"
#include "teacher/board/dlgPresentBoard.h"

namespace {

const int kTablets = 40;
const int kStrokes = 300;
const char kLogin[] = "yamada";
const char kPassword[] = "yamada-pass";
const char kPictureName[] = "ff_20261217_101010.png";
const char kBoundary[] = "----BenchLessonBoundary7d91";

// A build path ("/..." under Linux) as the Windows side sees it.
std::string WindowsPath(std::string path) {
  if (path.empty() || path[0] != '/') return path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// Polls until done() holds or ms pass; false on the time limit.
bool WaitUntil(DWORD ms, const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= ms) return false;
    Sleep(2);
  }
}

// The teacher program as a child; ended on every path (a job ends it with this process).
class TeacherPc {
 public:
  ~TeacherPc() { Stop(); }
  bool Start(const std::string& folder) {
    std::string exe = folder + "TavLumora.exe";
    std::string line = "\"" + exe + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, folder.c_str(),
                        &startup, &m_process))
      return false;
    m_job = CreateJobObjectA(nullptr, nullptr);
    if (m_job) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
      AssignProcessToJobObject(m_job, m_process.hProcess);
    }
    ResumeThread(m_process.hThread);
    return true;
  }
  void Stop() {
    if (m_process.hProcess) {
      if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_process.hProcess, 1);
      WaitForSingleObject(m_process.hProcess, 10000);
      CloseHandle(m_process.hProcess);
      CloseHandle(m_process.hThread);
      m_process = {};
    }
    if (m_job) {
      CloseHandle(m_job);
      m_job = nullptr;
    }
  }
  bool Running() const { return m_process.hProcess && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }

  // A visible top-level window of the program that passes the test.
  HWND FindWindowOf(const std::function<bool(HWND)>& test) const {
    struct Search {
      DWORD pid;
      const std::function<bool(HWND)>* test;
      HWND found;
    } search = {m_process.dwProcessId, &test, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
          Search* s = reinterpret_cast<Search*>(param);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          if (owner != s->pid || !IsWindowVisible(window) || !(*s->test)(window)) return TRUE;
          s->found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  HWND ToolBar() const {
    return FindWindowOf([](HWND w) {
      char name[64] = {};
      GetClassNameA(w, name, sizeof name);
      return strcmp(name, "TavLumora") == 0;
    });
  }
  HWND Board() const {
    return FindWindowOf([](HWND w) {
      HWND grid = GetDlgItem(w, kGridControlId);
      return grid && IsWindowVisible(grid);
    });
  }

 private:
  PROCESS_INFORMATION m_process = {};
  HANDLE m_job = nullptr;
};

std::string JsonMember(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":\"";
  size_t at = json.find(key);
  if (at == std::string::npos) return std::string();
  at += key.size();
  return json.substr(at, json.find('"', at) - at);
}

// The tablet's send of a stroke task as the student program writes it: one multipart
// request with the strokes as "paint.stroke" and the background colour.
std::string StrokeSend(uint16_t port, const std::string& encId, const std::string& strokes) {
  auto text = [](const char* name, const std::string& value) {
    return std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
           "\"\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + value + "\r\n";
  };
  std::string body = text("at", "sendStudentStkData") + text("encId", encId);
  body += std::string("--") + kBoundary +
          "\r\nContent-Disposition: form-data; name=\"studentStrokeData\"; filename=\"paint.stroke\"\r\n"
          "Content-Type: application/octet-stream; charset=ISO-8859-1\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
          strokes + "\r\n";
  body += text("bkColor", "#FFFFFF") + "--" + kBoundary + "--\r\n";
  return "POST /slatehouse/classworkstudent/paintboard-async.action HTTP/1.1\r\nHost: 127.0.0.1:" +
         std::to_string(port) + "\r\nContent-Type: multipart/form-data; charset=utf-8; boundary=" + kBoundary +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// "<MMDD>_<hhmm>_<n>.png": the member's newest work is the one with the highest n.
std::string NewestWork(const std::string& memberFolder) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((memberFolder + "*.png").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return std::string();
  std::string newest;
  int best = -1;
  do {
    const char* under = strrchr(found.cFileName, '_');
    int arrival = under ? atoi(under + 1) : -1;
    if (arrival > best) {
      best = arrival;
      newest = found.cFileName;
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return newest.empty() ? newest : memberFolder + newest;
}

// A thumbnail the worker has finished: it writes the file without sharing, so the file
// opens only once it is closed.
bool CacheFileWritten(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) || data.nFileSizeLow == 0) return false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

struct Lesson {
  TempFolder temp;
  std::string program, work, share, lessonFolder, cacheFolder;
  std::vector<int> userKeys;
  std::vector<std::string> encIds;
  std::string strokes;
  standin_test::WinsockUser winsock;
  standin::SchoolServer server;
  TeacherPc teacher;
  HWND board = nullptr;
  std::string error;

  bool Fail(const std::string& what) {
    error = what;
    return false;
  }

  // Server, program folder, login, lesson, board: false (error set) on the first failure.
  bool Open() {
    program = temp.Path() + "teacher\\";
    work = temp.Path() + "work\\";
    share = temp.Path() + "share\\";
    const std::string pictures = share + "wideSlateCap\\";
    const std::string lessons = share + "image\\pb_img\\";
    lesson_folder::MakeFolders(program);
    lesson_folder::MakeFolders(work);
    lesson_folder::MakeFolders(pictures);
    lesson_folder::MakeFolders(lessons);
    cacheFolder = work + "present\\";

    // The picture the teacher distributes: the lesson's picture and every stroke work's.
    lesson_folder::WriteBytes(pictures + kPictureName,
                              lesson_folder::MakeWorkPng(1920, 1080, picture_fixtures::Rgb(20, 60, 160), 480, 270,
                                                         960, 540));
    strokes = lesson_folder::MakeStrokeFile(kStrokes, 0xFF2040C0);
    std::string why;
    if (!server.LoadAccounts(WindowsPath(STANDIN_DEMO_ACCOUNTS), &why)) return Fail("accounts: " + why);
    if (!server.LoadClass(WindowsPath(STANDIN_DEMO_CLASS), &why)) return Fail("class: " + why);
    server.SetKeepRequests(false);
    server.SetPictureFolder(pictures);
    server.SetLessonRoot(lessons);
    server.SetCanvasSize(1920, 1080);
    if (!server.Start(0)) return Fail("the stand-in school server did not start");

    // The teacher PC's folder as scripts/run sets one up.
    const std::string exe = WindowsPath(TAVLUMORA_EXE);
    if (!CopyFileA(exe.c_str(), (program + "TavLumora.exe").c_str(), FALSE)) return Fail("no program at " + exe);
    if (!CopyFileA(WindowsPath(LIBRVD_DLL).c_str(), (program + "librvd.dll").c_str(), FALSE))
      return Fail("no note library beside the program");
    const std::string ini = program + "DODAZOZUV.INI";
    auto set = [&](const char* section, const char* key, const std::string& value) {
      WritePrivateProfileStringA(section, key, value.c_str(), ini.c_str());
    };
    set("system", "log", "ERROR");  // log writes stay out of the figures
    set("system", "MediaBoard", "0");
    set("system", "temppath", work);
    set("system", "corvelle", share.substr(0, share.size() - 1));
    set("Config", "URL", server.BaseUrl() + "slatehouse/");
    set("Config", "AutoLoginID", kLogin);
    set("Config", "AutoLoginPWD", kPassword);
    set("socialboad", "Ext", "png,rvd");
    set("socialboad", "reload", "0");
    set("stroke", "canvas.x", "1920");
    set("stroke", "canvas.y", "1080");

    if (!teacher.Start(program)) return Fail("the teacher program did not start");
    HWND bar = nullptr;
    if (!WaitUntil(60000, [&] { return !teacher.Running() || (bar = teacher.ToolBar()) != nullptr; }) || !bar)
      return Fail("no tool bar");
    PostMessageA(bar, WM_COMMAND, IDC_BAR_CONNECT, 0);
    // The login hides the bar and shows it again once the session check has passed.
    if (!WaitUntil(60000, [&] { return !server.SessionId(kLogin).empty() && teacher.ToolBar(); }))
      return Fail("the teacher did not log in");

    // The teacher's picture distribution: a stroke task for every tablet of the class.
    const std::string start = "at=start&paintMode=1&strokeFlg=true&distributionImgType=0&distributionImgPath=" +
                              std::string(kPictureName) + "&distributionImgAlign=left&istime=1700000000";
    standin_test::RawReply started = standin_test::Exchange(
        server.Port(),
        standin_test::FormPost("/slatehouse/classworkteacher/paintboard-start-async.action;jsessionid=" +
                                   server.SessionId(kLogin),
                               start));
    if (JsonMember(started.body, "paintboardId").empty()) return Fail("the lesson did not start: " + started.body);
    lessonFolder = lessons + "1\\";
    for (int i = 1; i <= kTablets; ++i) {
      char client[16];
      snprintf(client, sizeof client, "tablet%02d", i);
      standin_test::RawReply next = standin_test::Exchange(
          server.Port(), "GET /slatehouse/classworkstudent/standin-next.action?clientId=" + std::string(client) +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
      const size_t at = next.body.find("encId=");
      if (at == std::string::npos) return Fail(std::string("no task for ") + client + ": " + next.body);
      encIds.push_back(next.body.substr(at + 6, next.body.find('&', at) - at - 6));
      userKeys.push_back(1000 + i);  // the demo class's member folders
    }

    PostMessageA(teacher.ToolBar(), WM_COMMAND, IDC_BAR_LIST, 0);
    if (!WaitUntil(60000, [&] { return !teacher.Running() || (board = teacher.Board()) != nullptr; }) || !board)
      return Fail("the collection board did not open");
    return true;
  }

  std::string CacheFile(int userKey) const {
    char name[16];
    snprintf(name, sizeof name, "U%06d.png", userKey);
    return cacheFolder + name;
  }

  // The previous iteration's thumbnails go, so that this one's can be seen to appear.
  bool ClearCache() {
    for (int key : userKeys) {
      const std::string path = CacheFile(key);
      if (!WaitUntil(10000, [&] {
            return DeleteFileA(path.c_str()) || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
          }))
        return Fail("a cache file could not be removed: " + path);
    }
    return true;
  }

  // The 40 sends at once, each from a thread of its own; false unless every one is answered.
  bool SendAll() {
    std::vector<std::string> replies(encIds.size());
    std::vector<std::thread> tablets;
    for (size_t i = 0; i < encIds.size(); ++i)
      tablets.emplace_back([&, i] {
        replies[i] = standin_test::Exchange(server.Port(), StrokeSend(server.Port(), encIds[i], strokes)).body;
      });
    for (std::thread& t : tablets) t.join();
    for (const std::string& reply : replies)
      if (JsonMember(reply, "confirmUri").empty()) return Fail("a send was not answered: " + reply);
    return true;
  }

  // From the posted reload to the 40th written cache file; seconds, or -1.
  double ReloadToLastCacheFile() {
    std::vector<bool> written(userKeys.size(), false);
    size_t count = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!PostMessageA(board, WM_TIMER, kBoardReloadTimer, 0)) return -1;
    const bool all = WaitUntil(120000, [&] {
      for (size_t i = 0; i < userKeys.size(); ++i)
        if (!written[i] && CacheFileWritten(CacheFile(userKeys[i]))) {
          written[i] = true;
          ++count;
        }
      return count == userKeys.size() || !teacher.Running();
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!all || count != userKeys.size()) {
      Fail(std::to_string(count) + " of " + std::to_string(userKeys.size()) + " thumbnails written");
      return -1;
    }
    return seconds;
  }

  std::vector<std::string> Works() {
    std::vector<std::string> works;
    for (int key : userKeys) {
      char member[16];
      snprintf(member, sizeof member, "U%06d\\", key);
      works.push_back(NewestWork(lessonFolder + member));
    }
    return works;
  }
};

// Both figures in the same iteration; the time is the board's, the ratio board / decodes.
void BM_LessonSendsToLastThumbnail(benchmark::State& state) {
  Lesson lesson;
  if (!lesson.Open()) {
    state.SkipWithError(lesson.error.c_str());
    return;
  }
  double board = 0, decodes = 0, sends = 0;
  for (auto _ : state) {
    double b = -1, d = -1;
    const auto sendStart = std::chrono::steady_clock::now();
    if (lesson.ClearCache() && lesson.SendAll()) {
      sends += std::chrono::duration<double>(std::chrono::steady_clock::now() - sendStart).count();
      b = lesson.ReloadToLastCacheFile();
    }
    if (b >= 0) {
      d = DecodeAll(lesson.Works());
      if (d < 0) lesson.Fail("a work did not decode");
    }
    if (b < 0 || d < 0) {
      state.SkipWithError(lesson.error.c_str());
      break;
    }
    board += b;
    decodes += d;
    state.SetIterationTime(b);
  }
  if (lesson.error.empty() && decodes > 0) {
    const double n = static_cast<double>(state.iterations());
    state.counters["board_ms"] = 1000 * board / n;
    state.counters["decodes_ms"] = 1000 * decodes / n;
    state.counters["sends_ms"] = 1000 * sends / n;
    state.counters["ratio"] = board / decodes;
  }
}
BENCHMARK(BM_LessonSendsToLastThumbnail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
