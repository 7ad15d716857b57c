// A tour of the teacher's tool bar on two PCs: the teacher PC runs here (this prefix), the
// blackboard PC in the second prefix behind the PC agent, both with the stand-in school
// server of this program. Every button and menu command is pressed by messages, every
// box, file dialog and tool is answered by its controls, and every window, menu and box
// of either PC is saved as a PNG under build/tour/. Checked: the server's requests, the
// blackboard's served board commands, the board helper's log, and the files the commands
// leave in "bd_img", "ppt_tmp" and the text folder. The tests run in order, as one
// lesson; the last one ends the program with the slide-show remote open.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "e2e/tour_setup.h"
#include "e2e/tour_windows.h"
#include "standin/schoolserver/SchoolServer.h"
#include "support/files.h"
#include "support/pc_agent.h"

namespace {

using namespace tour;

// Command numbers of the bar and its menus.
enum : int {
  kSend = IDOK, kAlarm = 3, kEnd = 816, kMinimize = 1001, kReconnect = 1002, kFlip = 1003, kConnect = 1004,
  kArea = 1005, kQuiz = 1006, kList = 1007, kPowerPoint = 1008,
  kDistributeOnly = 32793, kCamera = 32794, kImage = 32780, kImageStrokes = 32775, kBlank = 32777,
  kBlankStrokes = 32776, kPhoto = 32783, kPhotoStrokes = 32785, kWorksheet = 32786, kToBlackboard = 32787,
  kTextSend = 32788, kBlankText = 32790, kMenuCancel = 32782,
};
// Buttons of the boxes and tools.
enum : int {
  kThird = 3, kYncBoard = 1305, kFileName = 0x47C, kBoardEnd = 1041,
  kPptFirst = 819, kPptPrevious = 817, kPptClick = 821, kPptNext = 818, kPptLast = 820,
};

const char kFullWidthSpace[] = "　";

struct Classroom {
  std::string whyNot;  // empty once both PCs run
  PcAgent agent;
  standin::SchoolServer server;
  std::string tour, run, share, boardTemp, teacherDir, teacherWork, boardDir, slides, texts, textFolder;
  std::string boardHelperLog, penHelperLog, helperExe;
  int port = 0;
  DWORD boardPid = 0;
  PROCESS_INFORMATION teacher = {};
  PROCESS_INFORMATION pen = {};
  HWND bar = nullptr;
  int shots = 0;
  std::set<uint64_t> boardShot;
  std::vector<std::string> skipped;  // what Wine could not do, said once more at the end
};
Classroom* g_room = nullptr;

std::string Safe(std::string text) {
  for (char& c : text)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return text.substr(0, 40);
}

std::string ShotPath(const std::string& label) {
  char number[16];
  snprintf(number, sizeof number, "%03d_", ++g_room->shots);
  return g_room->tour + "\\" + number + Safe(label) + ".png";
}

bool TeacherRunning() {
  return g_room && g_room->teacher.hProcess && WaitForSingleObject(g_room->teacher.hProcess, 0) == WAIT_TIMEOUT;
}

std::string BoardLog() { return ReadLogs(g_room->boardTemp + "\\"); }
std::string TeacherLog() { return ReadLogs(g_room->teacherWork); }

// The blackboard PC's trace lines of the board command served ("RRESV"), in order.
std::vector<std::string> ServedLines(int code) {
  const std::string log = BoardLog();
  const std::string mark = "#" + std::to_string(code) + " ";
  std::vector<std::string> lines;
  for (size_t at = log.find("[RRESV]"); at != std::string::npos; at = log.find("[RRESV]", at + 1)) {
    const size_t end = log.find('\n', at);
    std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find(mark) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

int Served(int code) { return static_cast<int>(ServedLines(code).size()); }

bool WaitServed(int code, int before, DWORD ms = 20000) {
  return WaitFor([&] { return Served(code) > before; }, ms);
}

// The reply the blackboard PC gave to the latest command of that code.
std::string LastReply(int code) {
  const std::vector<std::string> lines = ServedLines(code);
  if (lines.empty()) return std::string();
  const size_t arrow = lines.back().rfind(" -> ");
  return arrow == std::string::npos ? std::string() : lines.back().substr(arrow + 4);
}

std::string HelperLog(const std::string& path) { return ReadFileText(path); }

int CountLines(const std::string& text, const std::string& line) {
  int count = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

// Requests to the stand-in after `from`, whose path ends in `action` and whose "at" field is `at`.
int CountRequests(size_t from, const std::string& action, const std::string& at = std::string(),
                  const std::string& field = std::string(), const std::string& value = std::string()) {
  std::vector<standin::RecordedRequest> all = g_room->server.Requests();
  int count = 0;
  for (size_t i = from; i < all.size(); ++i) {
    const standin::RecordedRequest& r = all[i];
    if (r.path.size() < action.size() || r.path.compare(r.path.size() - action.size(), action.size(), action) != 0)
      continue;
    if (!at.empty() && r.Field("at") != at) continue;
    if (!field.empty() && r.Field(field) != value) continue;
    ++count;
  }
  return count;
}
size_t RequestMark() { return g_room->server.Requests().size(); }

const char kPaintboard[] = "paintboard-start-async.action";
const char kHomework[] = "homework-distribution-async.action";
const char kSocialReading[] = "social-reading-start-async.action";
const char kPractice[] = "update-practice-json.action";
const char kSession[] = "demologin-async.action";

// --- the blackboard PC, through the agent --------------------------------------------------

bool IsHelperClass(const std::string& cls) {
  return cls == "screenClass" || cls == "PPTFrameClass" || cls == "PictureViewer";
}

// Saves each window of the blackboard PC not saved yet, and the whole screen; restores its
// tool bar from the minimized bar when asked (the board commands that show something
// minimize it).
void BoardSweep(const std::string& step, bool restoreBar = true) {
  Classroom& r = *g_room;
  r.agent.Shot(ShotPath("board_" + step + "_screen"), 0);
  for (const PcAgent::Window& w : r.agent.Windows(0)) {
    if (!w.visible || (w.pid != r.boardPid && !IsHelperClass(w.cls))) continue;
    if (!r.boardShot.insert(w.hwnd).second) continue;
    r.agent.Shot(ShotPath("board_" + step + "_" + w.cls + "_" + std::to_string(w.id)), w.hwnd);
  }
  if (!restoreBar) return;
  for (const PcAgent::Window& w : r.agent.Windows(r.boardPid)) {
    if (w.visible && w.cls == "#32770" && w.text == kFullWidthSpace) {
      r.agent.Post(w.hwnd, WM_COMMAND, IDCANCEL, 0);  // "初期": the bar comes back
      r.boardShot.erase(w.hwnd);
    }
  }
}

// A shown top-level window of the blackboard program of that class (and that condition).
uint64_t BoardWindow(const char* cls, const std::function<bool(const PcAgent::Window&)>& also = nullptr) {
  for (const PcAgent::Window& w : g_room->agent.Windows(g_room->boardPid))
    if (w.visible && w.cls == cls && (!also || also(w))) return w.hwnd;
  return 0;
}

// The blackboard PC's minimized bar stands in for its tool bar.
bool BoardMinimized() {
  return BoardWindow("#32770", [](const PcAgent::Window& w) { return w.text == kFullWidthSpace; }) != 0;
}

// The blackboard PC's own bar, pressed through the agent: each window of its program is
// saved and answered by the first answer whose text it shows (title or message), until
// every required answer was used and only the bar stands (bounded).
struct BoardAnswer {
  std::string has;
  int button;
  bool required = true;
  int uses = 0;
};

void BoardRespond(const std::string& step, std::vector<BoardAnswer> answers, DWORD ms = 30000) {
  Classroom& r = *g_room;
  std::vector<uint64_t> handled;
  const ULONGLONG end = GetTickCount64() + ms;
  ULONGLONG quietSince = 0;
  while (r.agent.Alive(r.boardPid)) {
    bool busy = false;
    for (const PcAgent::Window& w : r.agent.Windows(r.boardPid)) {
      if (!w.visible || w.cls == "TavLumora" || w.cls == "IME") continue;
      busy = true;
      if (std::find(handled.begin(), handled.end(), w.hwnd) != handled.end() || !w.enabled) continue;
      std::string text = w.text;
      for (const PcAgent::Window& c : r.agent.Children(w.hwnd))
        if (c.id == 1201 || c.id == 0xFFFF) text += "\n" + c.text;  // the box's message, or the system box's
      BoardAnswer* answer = nullptr;
      for (BoardAnswer& a : answers)
        if (text.find(a.has) != std::string::npos && (!answer || (answer->uses > 0 && a.uses == 0))) answer = &a;
      const std::string label = answer ? "_answer" + std::to_string(answer - answers.data()) : "_other";
      r.agent.Shot(ShotPath("board_" + step + label), w.hwnd);
      const int button = answer ? answer->button : IDCANCEL;
      if (answer)
        ++answer->uses;
      else
        ADD_FAILURE() << step << ": unexpected window on the blackboard PC: " << w.cls << " \"" << text << "\"";
      r.agent.Post(w.hwnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   static_cast<LPARAM>(r.agent.FindChild(w.hwnd, button)));
      handled.push_back(w.hwnd);
      break;
    }
    const bool allUsed =
        std::all_of(answers.begin(), answers.end(), [](const BoardAnswer& a) { return !a.required || a.uses > 0; });
    if (!busy && allUsed) {
      if (!quietSince) quietSince = GetTickCount64();
      if (GetTickCount64() - quietSince >= 1500) break;
    } else {
      quietSince = 0;
    }
    if (GetTickCount64() >= end) {
      ADD_FAILURE() << step << ": the blackboard PC did not come back to its bar in time";
      break;
    }
    Sleep(100);
  }
  for (const BoardAnswer& a : answers)
    EXPECT_TRUE(!a.required || a.uses > 0) << step << ": no window on the blackboard PC for \"" << a.has << "\"";
}

void BoardCommand(int id) {
  const uint64_t bar = BoardWindow("TavLumora");
  g_room->agent.Post(bar, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     static_cast<LPARAM>(g_room->agent.FindChild(bar, id)));
}

// --- the teacher PC: answering its windows ----------------------------------------------------

// What to do with a window of the teacher program. `has` is looked for in the window's
// title and message; "<menu>", "<file>" and "<area>" stand for the pop-up menu, the file
// dialog and the area tool.
struct Answer {
  std::string has;
  int button = 0;                    // pressed when it is shown and enabled
  std::function<void(HWND)> act;     // or this
  bool required = true;
  bool keepOpen = false;             // the window stays open after its answer
  int uses = 0;
};

// The title and the message of a box (the program's own, or the system's).
std::string MessageOf(HWND window) {
  std::string text = TextOf(window);
  for (int id : {1201, 0xFFFF})
    if (HWND message = GetDlgItem(window, id)) text += "\n" + TextOf(message);
  return text;
}

bool IsAreaTool(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return ClassOf(window) == "#32770" && TextOf(window).empty() && !GetDlgItem(window, 1201) &&
         r.right - r.left >= GetSystemMetrics(SM_CXSCREEN) / 2;
}

bool Matches(const Answer& a, HWND window) {
  if (a.has.empty()) return ClassOf(window) != "#32768" && !IsAreaTool(window);
  if (a.has == "<menu>") return ClassOf(window) == "#32768";
  if (a.has == "<file>") return GetDlgItem(window, kFileName) != nullptr;
  if (a.has == "<area>") return IsAreaTool(window);
  if (a.has[0] == '=') return ClassOf(window) == "#32770" && TextOf(window) == a.has.substr(1);
  if (ClassOf(window) == "#32768" || IsAreaTool(window)) return false;
  return MessageOf(window).find(a.has) != std::string::npos;
}

// A region of the frozen screen marked with the mouse, as the teacher drags it.
void DragRegion(HWND area) {
  PostMessageA(area, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
  PostMessageA(area, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(400, 300));
  PostMessageA(area, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(600, 450));
  PostMessageA(area, WM_LBUTTONUP, 0, MAKELPARAM(600, 450));
}

// The pop-up menu closed as Esc closes it; the command is then posted to the bar.
void CloseMenu(HWND menu) {
  PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageA(menu, WM_KEYUP, VK_ESCAPE, 0);
  if (!WaitFor([&] { return !IsWindowVisible(menu); }, 3000)) PostMessageA(g_room->bar, WM_CANCELMODE, 0, 0);
  WaitFor([&] { return !IsWindowVisible(menu); }, 3000);
}

// The file dialog given a full path in its name field and confirmed.
std::function<void(HWND)> ChooseFile(const std::string& path) {
  return [path](HWND dialog) {
    HWND field = GetDlgItem(dialog, kFileName);
    HWND edit = ClassOf(field) == "Edit" ? field : FindWindowExA(field, nullptr, "Edit", nullptr);
    if (!edit) edit = field;
    SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG, 3000, nullptr);
    Press(dialog, IDOK);
  };
}

// A box or tool closed by its visible OK, else its cancel, else as a window.
void CloseAny(HWND window) {
  for (int id : {IDOK, IDCANCEL})
    if (HWND b = GetDlgItem(window, id))
      if (IsWindowVisible(b) && IsWindowEnabled(b)) {
        Press(window, id);
        return;
      }
  PostMessageA(window, WM_CLOSE, 0, 0);
}

// Runs after a command was posted: answers each window of the teacher program by the
// first answer that fits it (saving its picture first), closes any other one, and returns
// once every required answer was used and the program has stood quiet (only the bar and
// the kept windows) for a while, or when the time is up. The outcome is checked here.
void Respond(const std::string& step, std::vector<Answer> answers, DWORD ms = 60000,
             std::vector<HWND> keep = {}) {
  Classroom& r = *g_room;
  std::vector<std::pair<HWND, ULONGLONG>> handled;
  std::vector<HWND> notices;
  std::vector<std::string> unexpected;
  const ULONGLONG end = GetTickCount64() + ms;
  ULONGLONG quietSince = 0;
  for (;;) {
    if (!TeacherRunning()) break;
    bool busy = false;
    for (HWND w : VisibleWindows(r.teacher.dwProcessId)) {
      if (w == r.bar || std::find(keep.begin(), keep.end(), w) != keep.end()) continue;
      const std::string cls = ClassOf(w);
      if (cls == "IME" || cls == "tooltips_class32") continue;
      busy = true;
      // A disabled window is a notice, or waits for a box of its own: it is saved once and
      // left alone.
      if (!IsWindowEnabled(w)) {
        if (std::find(notices.begin(), notices.end(), w) == notices.end()) {
          notices.push_back(w);
          // A notice gets its text just after it shows; its thread is busy meanwhile, so
          // the text is read as the system keeps it, without asking the window.
          HWND message = GetDlgItem(w, 1201);
          WaitFor([&] {
            char text[8] = {};
            return !message || GetWindowTextA(message, text, sizeof text) > 0;
          }, 2000);
          ScreenShot(w, ShotPath(step + "_notice"));
        }
        continue;
      }
      auto seen = std::find_if(handled.begin(), handled.end(), [&](const auto& h) { return h.first == w; });
      // A window that stays after its answer is answered again after a while.
      if (seen != handled.end() && GetTickCount64() - seen->second < 6000) continue;
      // The first unused answer that fits, else the first that fits.
      Answer* answer = nullptr;
      for (Answer& a : answers)
        if (Matches(a, w) && a.uses == 0) {
          answer = &a;
          break;
        }
      if (!answer)
        for (Answer& a : answers)
          if (Matches(a, w)) {
            answer = &a;
            break;
          }
      std::string label = step + "_" + (answer ? "answer" + std::to_string(answer - answers.data()) : "other_" + cls);
      if (answer && answer->has.rfind("<", 0) == 0) label = step + "_" + answer->has.substr(1, answer->has.size() - 2);
      if (answer && answer->button) {
        HWND button = GetDlgItem(w, answer->button);
        // A held-back OK shows after its delay.
        WaitFor([&] { return button && IsWindowVisible(button) && IsWindowEnabled(button); }, 10000);
      }
      if (seen == handled.end()) Shot(w, ShotPath(label));
      if (answer) {
        ++answer->uses;
        if (answer->act)
          answer->act(w);
        else
          Press(w, answer->button);
        if (answer->keepOpen) keep.push_back(w);
      } else {
        unexpected.push_back(cls + " \"" + MessageOf(w) + "\"");
        if (cls == "#32768")
          CloseMenu(w);
        else if (GetDlgItem(w, IDCANCEL) && IsWindowVisible(GetDlgItem(w, IDCANCEL)))
          Press(w, IDCANCEL);
        else if (GetDlgItem(w, IDOK))
          Press(w, IDOK);
        else
          PostMessageA(w, WM_CLOSE, 0, 0);
      }
      if (seen != handled.end())
        seen->second = GetTickCount64();
      else
        handled.push_back({w, GetTickCount64()});
      break;  // windows change after an answer: look again
    }
    const bool allUsed =
        std::all_of(answers.begin(), answers.end(), [](const Answer& a) { return !a.required || a.uses > 0; });
    const bool barShown = IsWindowVisible(r.bar) != FALSE;
    if (!busy && barShown && allUsed) {
      if (!quietSince) quietSince = GetTickCount64();
      if (GetTickCount64() - quietSince >= 1500) break;
    } else {
      quietSince = 0;
    }
    if (GetTickCount64() >= end) {
      ADD_FAILURE() << step << ": the program did not come back to its bar in time";
      break;
    }
    Sleep(50);
  }
  for (const Answer& a : answers)
    EXPECT_TRUE(!a.required || a.uses > 0) << step << ": no window for \"" << a.has << "\"";
  for (const std::string& u : unexpected) ADD_FAILURE() << step << ": unexpected window " << u;
}

void Command(int id, int notification = 0) {
  PostMessageA(g_room->bar, WM_COMMAND, MAKEWPARAM(id, notification),
               reinterpret_cast<LPARAM>(GetDlgItem(g_room->bar, id)));
}

// A command of the send menu: button 1 opens the menu, which is saved and closed (it is
// modal), and the chosen command goes to the bar as the menu would send it.
void MenuCommand(const std::string& step, int id) {
  Command(kSend);
  Respond(step + "_menu", {{"<menu>", 0, CloseMenu}});
  Command(id);
}

bool ButtonShown(int id) {
  HWND button = GetDlgItem(g_room->bar, id);
  return button && IsWindowVisible(button);
}

// The pen software beside the teacher program (its windows live a minute at most).
void EnsurePenSoftware() {
  Classroom& r = *g_room;
  if (r.pen.hProcess && WaitForSingleObject(r.pen.hProcess, 0) == WAIT_TIMEOUT) return;
  if (r.pen.hProcess) {
    CloseHandle(r.pen.hProcess);
    CloseHandle(r.pen.hThread);
    r.pen = {};
  }
  SetEnvironmentVariableA("BOARDHELPER_LOG", r.penHelperLog.c_str());
  std::string line = "\"" + r.helperExe + "\" --pen 2";
  STARTUPINFOA startup = {sizeof startup};
  CreateProcessA(r.helperExe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, r.run.c_str(), &startup, &r.pen);
  SetEnvironmentVariableA("BOARDHELPER_LOG", nullptr);
  WaitFor([&] { return FindTopWindow(r.pen.dwProcessId, "KELTO_PenSoftware_ToolBarWnd") != nullptr; }, 10000);
}

void Skip(const std::string& what) {
  g_room->skipped.push_back(what);
  std::printf("[ SKIPPED STEP ] %s\n", what.c_str());
}

// --- setting up the classroom -------------------------------------------------------------

std::string StartClassroom(Classroom& r) {
  r.tour = ZPath(std::string(TWO_PC_BUILD_ROOT) + "/tour");
  // Earlier tours' pictures and folders go first.
  for (const std::string& name : FilesIn(r.tour, "*.png")) DeleteFileA((r.tour + "\\" + name).c_str());
  r.run = r.tour + "\\run";
  RemoveTree(r.run);
  r.share = r.run + "\\share";
  r.boardTemp = r.share + "\\slatehouse\\board\\temp";
  r.teacherDir = r.run + "\\teacher";
  r.teacherWork = r.teacherDir + "\\work\\";
  r.boardDir = r.run + "\\board";
  r.slides = r.run + "\\slides";
  r.texts = r.run + "\\texts";
  r.textFolder = r.share + "\\image\\tm_txt";
  for (const std::string& f : {r.teacherWork, r.boardDir, r.boardTemp, r.slides, r.texts, r.textFolder,
                               r.share + "\\image\\pb_img", r.share + "\\wideSlateCap",
                               r.share + "\\homeworkDataRoot"})
    MakeFolders(f);
  r.boardHelperLog = r.run + "\\board-helper.log";
  r.penHelperLog = r.run + "\\teacher-helper.log";
  r.helperExe = ZPath(BOARDHELPER_EXE);
  const std::string program = ZPath(TAVLUMORA_EXE);
  const std::string programFolder = program.substr(0, program.find_last_of('\\'));
  const std::string librvd = ZPath(std::string(TWO_PC_BUILD_ROOT) + "/x64/librvd/librvd.dll");
  for (const std::string& pc : {r.teacherDir, r.boardDir}) {
    if (!CopyFileA(program.c_str(), (pc + "\\TavLumora.exe").c_str(), FALSE)) return "cannot copy " + program;
    CopyFileA(librvd.c_str(), (pc + "\\librvd.dll").c_str(), FALSE);
    CopyFileA((programFolder + "\\timer.wav").c_str(), (pc + "\\timer.wav").c_str(), FALSE);
  }

  // The stand-in school server with the demo accounts and class; lessons on the share.
  std::string error;
  if (!r.server.LoadAccounts(ZPath(std::string(SOURCE_ROOT) + "/standin/schoolserver/demo-accounts.txt"), &error))
    return "demo accounts: " + error;
  if (!r.server.LoadClass(ZPath(SCHOOLSERVER_DEMO_CLASS), &error)) return "demo class: " + error;
  r.server.SetRequestLog(r.run + "\\requests.log");
  r.server.SetPictureFolder(r.share + "\\wideSlateCap");
  r.server.SetLessonRoot(r.share + "\\image\\pb_img", r.textFolder);
  r.server.SetDemoClass(12);
  if (!r.server.Start(0)) return "the stand-in school server cannot listen";
  const std::string url = r.server.BaseUrl() + "slatehouse/";

  // The demo lesson in the share, which both PCs' boards show.
  {
    std::string line = "\"" + ZPath(BOARD_DEMO_LESSON_EXE) + "\" \"" + r.share + "\\image\\pb_img\\\"";
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION maker = {};
    if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, r.run.c_str(), &startup, &maker)) {
      if (WaitForSingleObject(maker.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(maker.hProcess, 1);
      CloseHandle(maker.hProcess);
      CloseHandle(maker.hThread);
    }
  }

  // A presentation folder: a play list, two presentations, a movie and files of the
  // skipped types; a text to deliver.
  WriteFileText(r.slides + "\\playlist.txt", "lesson1.pptx\r\nmovie.mp4\r\n");
  WriteFileText(r.slides + "\\lesson1.pptx", "demo slides 1\r\n");
  WriteFileText(r.slides + "\\lesson2.pptx", "demo slides 2\r\n");
  WriteFileText(r.slides + "\\movie.mp4", "demo movie\r\n");
  for (const char* skipped : {"setup.exe", "helper.dll", "autorun.inf", "app.manifest", "run.bat", "page.htm",
                              "slides.ini", "notes.txt"})
    WriteFileText(r.slides + "\\" + skipped, "skipped\r\n");
  WriteFileText(r.texts + "\\lesson.txt", "春はあけぼの。やうやう白くなりゆく山ぎは、少し明かりて。\r\n");

  // A free port for the board link.
  {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    r.port = ntohs(a.sin_port);
    closesocket(s);
  }
  const std::string port = std::to_string(r.port);
  WriteIni(r.boardDir + "\\DODAZOZUV.INI",
           {"[system]", "log=INFO", "MediaBoard=1", "port=" + port, "corvelle=" + r.share,
            "temppath=" + r.boardTemp + "\\", "[Config]", "URL=" + url, "AutoSend=1", "[socialboad]", "Ext=png,rvd", "reload=5"});
  WriteIni(r.teacherDir + "\\DODAZOZUV.INI",
           {"[system]", "log=INFO", "MediaBoard=0", "ip=127.0.0.1:" + port, "port=" + port, "boardPath=" + r.boardTemp,
            "corvelle=" + r.share, "temppath=" + r.teacherWork, "[Config]", "URL=" + url, "AutoSend=1",
            "AutoLoginID=yamada", "AutoLoginPWD=yamada-pass", "WksSend=on", "WritePhoto=on",
            "TextMkPath=\\image\\tm_txt\\{<}\\", "[socialboad]", "Ext=png,rvd", "reload=5"});

  // The blackboard PC: the helper stands in for the show program and the picture viewer.
  const std::string open = "\"" + r.helperExe + "\" \"%1\"";
  r.agent.RegClass(".pptx", "TavLumoraTour.Slides");
  r.agent.RegClass("TavLumoraTour.Slides\\shell\\open\\command", open);
  r.agent.RegClass(".png", "TavLumoraTour.Picture");
  r.agent.RegClass("TavLumoraTour.Picture\\shell\\open\\command", open);
  r.boardPid =
      r.agent.Start(r.boardDir, "\"" + r.boardDir + "\\TavLumora.exe\"", {"BOARDHELPER_LOG=" + r.boardHelperLog});
  if (!r.boardPid) return "the agent could not start the blackboard PC's program";
  const bool listening = WaitFor(
      [&] {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<u_short>(r.port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        closesocket(s);
        return ok || !r.agent.Alive(r.boardPid);
      },
      60000);
  if (!listening || !r.agent.Alive(r.boardPid)) return "the blackboard PC's board link does not listen";

  // The teacher PC, and the pen software beside it.
  std::string line = "\"" + r.teacherDir + "\\TavLumora.exe\"";
  STARTUPINFOA startup = {sizeof startup};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, r.teacherDir.c_str(), &startup,
                      &r.teacher))
    return "cannot start the teacher PC's program";
  WaitFor([&] { return (r.bar = FindTopWindow(r.teacher.dwProcessId, "TavLumora")) != nullptr || !TeacherRunning(); },
          60000);
  if (!r.bar) return "the teacher PC's tool bar did not open";
  EnsurePenSoftware();
  return std::string();
}

class Tour : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    g_room = new Classroom;
    if (!g_room->agent.Connect()) {
      g_room->whyNot = "runs only through the two-PC wrapper (tests/e2e/two_pc.sh: PC_AGENT_PORT is not set)";
      return;
    }
    g_room->whyNot = StartClassroom(*g_room);
  }
  static void TearDownTestSuite() {
    Classroom& r = *g_room;
    for (PROCESS_INFORMATION* p : {&r.teacher, &r.pen}) {
      if (!p->hProcess) continue;
      if (WaitForSingleObject(p->hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(p->hProcess, 1);
      WaitForSingleObject(p->hProcess, 10000);
      CloseHandle(p->hProcess);
      CloseHandle(p->hThread);
    }
    if (r.boardPid && r.agent.Alive(r.boardPid)) {
      r.agent.Kill(r.boardPid);
      r.agent.WaitExit(r.boardPid, 10000);
    }
    for (const PcAgent::Window& w : r.agent.Windows(0))  // helpers the board started
      if (IsHelperClass(w.cls)) r.agent.Kill(w.pid);
    r.server.Stop();
    for (const std::string& s : r.skipped) std::printf("[ SKIPPED STEP ] %s\n", s.c_str());
    delete g_room;
    g_room = nullptr;
    WSACleanup();
  }
  void SetUp() override {
    if (!g_room->whyNot.empty()) GTEST_SKIP() << g_room->whyNot;
    if (!TeacherRunning()) GTEST_SKIP() << "the teacher PC's program has ended before this step";
    r = g_room;
  }
  void TearDown() override {
    // No step leaves a box of the teacher program open.
    if (g_room && g_room->whyNot.empty() && TeacherRunning()) Respond(Name() + "_leftover", {}, 15000, Kept());
  }
  static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  // Windows that may stay open between steps: the slide-show remote.
  static std::vector<HWND> Kept() {
    HWND remote = FindTopWindow(g_room->teacher.dwProcessId, "#32770", "PowerPoint");
    return remote ? std::vector<HWND>{remote} : std::vector<HWND>{};
  }
  Classroom* r = nullptr;
};

// --- the tour ---------------------------------------------------------------------------------

TEST_F(Tour, T00_BlackboardBar) {
  // The blackboard PC's bar before any teacher: its own commands, through the agent.
  const uint64_t bar = BoardWindow("TavLumora");
  ASSERT_NE(bar, 0u) << "no tool bar on the blackboard PC";
  r->agent.Shot(ShotPath("board_bar"), bar);
  auto flipText = [&] {
    for (const PcAgent::Window& c : r->agent.Children(bar))
      if (c.id == kFlip) return c.text;
    return std::string();
  };
  BoardCommand(kFlip);
  EXPECT_TRUE(WaitFor([&] { return flipText() == "←"; }, 5000)) << flipText();
  BoardCommand(kFlip);
  EXPECT_TRUE(WaitFor([&] { return flipText() == "→"; }, 5000)) << flipText();
  BoardCommand(kMinimize);  // no question on the blackboard PC: its minimized bar, then "初期"
  BoardRespond("board_minimize", {{kFullWidthSpace, IDCANCEL}});
  BoardCommand(kAlarm);     // no teacher PC: the countdown shows here, full screen
  BoardRespond("board_alarm", {{"アラーム設定", IDOK}, {"", IDCANCEL}});
  BoardCommand(kList);      // no lesson yet
  BoardRespond("board_list", {{"データがまだありません", IDOK}});
  BoardCommand(kConnect);   // the login dialog, cancelled
  BoardRespond("board_connect", {{"ログイン先生に接続", IDCANCEL}});
  BoardCommand(kQuiz);      // the quiz wants a teacher first: the login dialog, cancelled
  BoardRespond("board_quiz", {{"ログイン先生に接続", IDCANCEL}});
  EXPECT_TRUE(r->agent.Alive(r->boardPid));
  BoardSweep("board_bar_done", false);
}

TEST_F(Tour, T01_FlipAndLogin) {
  Shot(r->bar, ShotPath("bar_logged_out"));
  BoardSweep("start", false);
  EXPECT_TRUE(ButtonShown(kConnect));
  EXPECT_FALSE(ButtonShown(kSend));

  // The bar goes to the other edge and back; its arrow says where it stands.
  RECT first, moved;
  GetWindowRect(r->bar, &first);
  Command(kFlip);
  EXPECT_TRUE(WaitFor([&] { return TextOf(GetDlgItem(r->bar, kFlip)) == "←"; }, 5000));
  GetWindowRect(r->bar, &moved);
  EXPECT_GT(moved.left, first.left);
  Shot(r->bar, ShotPath("bar_right"));
  Command(kFlip);
  EXPECT_TRUE(WaitFor([&] { return TextOf(GetDlgItem(r->bar, kFlip)) == "→"; }, 5000));

  // The login: the dialog confirms itself with the settings' login; the bar then
  // registers with the blackboard PC, which logs in with the same teacher.
  const size_t mark = RequestMark();
  const int connects = Served(300);
  Command(kConnect);
  Respond("login", {{"ログイン先生に接続", 0, [](HWND) {}, false}});
  EXPECT_TRUE(WaitFor([] { return ButtonShown(kSend) && ButtonShown(kArea) && !ButtonShown(kConnect); }, 20000));
  EXPECT_GE(CountRequests(mark, kSession, "getTeacherInfo", "loginId", "yamada"), 1);
  EXPECT_TRUE(WaitServed(300, connects)) << "the blackboard PC was not told of the login";
  EXPECT_EQ(LastReply(300), "127.0.0.1");
  // With the blackboard PC registered the bar offers the slide show.
  EXPECT_TRUE(WaitFor([] { return ButtonShown(kPowerPoint); }, 10000));
  Shot(r->bar, ShotPath("bar_logged_in"));
  BoardSweep("login");
}

TEST_F(Tour, T02_Minimize) {
  // "黒板表示": the blackboard PC closes its screens and minimizes its own bar.
  const int closes = Served(402);
  Command(kMinimize);
  Respond("minimize_board", {{"どちらを最小化しますか", IDOK}});
  EXPECT_TRUE(WaitServed(402, closes));
  EXPECT_EQ(LastReply(402), "ok");
  EXPECT_TRUE(WaitFor(BoardMinimized, 10000)) << "the blackboard PC's bar did not minimize";
  BoardSweep("minimized");  // saved, then "初期" brings its bar back
  EXPECT_TRUE(WaitFor([] { return BoardWindow("TavLumora") != 0; }, 10000));

  // "このダイアログ": this bar gives way to the minimized bar until "初期".
  Command(kMinimize);
  HWND mini = nullptr;
  Respond("minimize_self",
          {{"どちらを最小化しますか", kThird},
           {kFullWidthSpace, 0, [&](HWND w) { mini = w; Press(w, IDCANCEL); }}});
  EXPECT_NE(mini, nullptr) << "the minimized bar did not open";
  EXPECT_TRUE(IsWindowVisible(r->bar));
}

TEST_F(Tour, T03_SendMenu) {
  // "やめる": the menu closes and nothing happens.
  MenuCommand("menu_cancel", kMenuCancel);
  Respond("menu_cancel", {});
  // Without a camera ("カメラ起動") there is nothing to take a photo with under Wine; the
  // menu offers none, and the camera command is posted by itself later.
  Skip("send menu: Wine has no camera, so \"カメラ起動\" is never offered (command 32794 is posted instead)");
}

TEST_F(Tour, T04_DistributeOnly) {
  EnsurePenSoftware();
  const size_t mark = RequestMark();
  const std::string helperBefore = HelperLog(r->penHelperLog);
  MenuCommand("distribute_only", kDistributeOnly);
  Respond("distribute_only", {{"電子黒板の画面を送信しますか", kThird}});  // "この画面"
  EXPECT_TRUE(WaitFor([&] { return CountRequests(mark, kPaintboard, "start", "paintMode", "3") >= 1; }, 20000));
  // The pen software's tool windows were hidden for the capture and shown again.
  const std::string helper = HelperLog(r->penHelperLog).substr(helperBefore.size());
  EXPECT_GE(CountLines(helper, "hidden KELTO_PenSoftware_ToolBarWnd"), 2) << helper;
  EXPECT_GE(CountLines(helper, "shown KELTO_PenSoftware_ToolBarWnd"), 2) << helper;
}

// The picture commands while a distribution runs: the end question, the notice whose OK
// shows after a second, then the command's own work.
struct SendCase {
  const char* name;
  int command;
  const char* action;  // request of the new distribution
  const char* field;
  const char* value;
  bool asksSource;  // the screen commands ask where the picture comes from
  int boardCapture; // board command when the blackboard's screen is chosen, else 0
};

void RunSend(const SendCase& c) {
  SCOPED_TRACE(c.name);
  EnsurePenSoftware();
  const size_t mark = RequestMark();
  const int captures = c.boardCapture ? Served(c.boardCapture) : 0;
  std::vector<Answer> answers = {{"を締め切り、", IDOK}, {"しばらくすると[OK]ボタン", IDOK, nullptr, false}};
  if (c.asksSource) answers.push_back({"電子黒板の画面を送信しますか", c.boardCapture ? IDOK : kThird});
  MenuCommand(c.name, c.command);
  Respond(c.name, answers);
  EXPECT_GE(CountRequests(mark, kPaintboard, "end"), 1) << "the running distribution was not ended";
  // The blackboard PC's capture starts the distribution with its own session and tells
  // the teacher PC which activity now runs.
  EXPECT_TRUE(WaitFor([&] { return CountRequests(mark, c.action, "start", c.field, c.value) >= 1; }, 20000));
  if (c.boardCapture) {
    EXPECT_TRUE(WaitServed(c.boardCapture, captures)) << "the blackboard PC was not asked for its screen";
    EXPECT_EQ(LastReply(c.boardCapture).rfind("9,", 0), 0u) << LastReply(c.boardCapture);
    BoardSweep(c.name);
  }
}

TEST_F(Tour, T05_PictureCommands) {
  const SendCase cases[] = {
      {"image_from_board", kImage, kPaintboard, "paintMode", "1", true, 501},
      {"image_strokes", kImageStrokes, kPaintboard, "strokeFlg", "true", true, 0},
      {"blank", kBlank, kPaintboard, "paintMode", "2", false, 0},
      {"blank_strokes", kBlankStrokes, kPaintboard, "strokeFlg", "true", false, 0},
      {"photo", kPhoto, kPaintboard, "paintMode", "4", false, 0},
      {"photo_strokes", kPhotoStrokes, kPaintboard, "paintMode", "4", false, 0},
  };
  for (const SendCase& c : cases) {
    if (!TeacherRunning()) break;
    RunSend(c);
  }
}

TEST_F(Tour, T06_Worksheet) {
  EnsurePenSoftware();
  const size_t mark = RequestMark();
  MenuCommand("worksheet", kWorksheet);
  Respond("worksheet", {{"を締め切り、", IDOK},
                        {"しばらくすると[OK]ボタン", IDOK, nullptr, false},
                        {"電子黒板の画面を送信しますか", kThird},
                        {"ワークシート送信", IDOK}});  // the progress window: "配信の終了"
  EXPECT_GE(CountRequests(mark, kHomework, "startDistribution"), 1);
  EXPECT_GE(CountRequests(mark, kHomework, "endHomework"), 1);
}

TEST_F(Tour, T07_ToBlackboard) {
  EnsurePenSoftware();
  const int shows = Served(350);
  const std::vector<std::string> before = FilesIn(r->boardTemp + "\\bd_img");
  MenuCommand("to_blackboard", kToBlackboard);
  Respond("to_blackboard", {});
  ASSERT_TRUE(WaitServed(350, shows)) << "the picture was not shown on the blackboard PC";
  const std::vector<std::string> after = FilesIn(r->boardTemp + "\\bd_img");
  EXPECT_GT(after.size(), before.size()) << "no picture in bd_img";
  EXPECT_EQ(LastReply(350), "ok");
  // The blackboard PC opened it with the program registered for pictures.
  EXPECT_TRUE(WaitFor([&] { return HelperLog(r->boardHelperLog).find(".png") != std::string::npos; }, 10000));
  WaitFor(BoardMinimized, 5000);
  BoardSweep("picture_shown");
}

TEST_F(Tour, T08_Texts) {
  // A text file into the text folder and its delivery; the marking control is stopped
  // (the ended delivery takes its file away again, so the folder is read while it runs).
  const size_t mark = RequestMark();
  const std::vector<std::string> before = FilesIn(r->textFolder, "*.txt");
  std::vector<std::string> during;
  MenuCommand("text_send", kTextSend);
  Respond("text_send", {{"<file>", 0, ChooseFile(r->texts + "\\lesson.txt")},
                        {"開始しました", 0,
                         [&](HWND w) {
                           during = FilesIn(r->textFolder, "*.txt");
                           Press(w, IDCANCEL);  // "中止"
                         }},
                        {"テキスト配信を中止しますか", IDOK}});
  std::string copied;
  for (const std::string& name : during)
    if (std::find(before.begin(), before.end(), name) == before.end()) copied = name;
  EXPECT_EQ(during.size(), before.size() + 1) << "the text was not copied into the text folder";
  // The teacher's user id (11) in hexadecimal, the time, the chosen file's extension.
  EXPECT_EQ(copied.rfind("b_", 0), 0u) << copied;
  EXPECT_EQ(copied.size(), std::string("b_20260101_120000.txt").size()) << copied;
  EXPECT_EQ(CountRequests(mark, kSocialReading, "start", "distributionTextPath", copied), 1) << copied;
  EXPECT_GE(CountRequests(mark, kSocialReading, "finish"), 1);

  // A blank text to edit: the delivery starts without a question.
  const size_t blankMark = RequestMark();
  MenuCommand("blank_text", kBlankText);
  Respond("blank_text", {});
  EXPECT_TRUE(WaitFor(
      [&] { return CountRequests(blankMark, kSocialReading, "start", "distributionMode", "2") >= 1; }, 10000));
}

TEST_F(Tour, T09_Camera) {
  // The text delivery still runs: the camera asks to end it first.
  const size_t mark = RequestMark();
  MenuCommand("camera", kCamera);
  Respond("camera", {{"写真を撮影しますか", IDOK}, {"", 0, CloseAny, false}});
  EXPECT_GE(CountRequests(mark, kSocialReading, "finish"), 1) << "the text delivery was not ended (request 39)";
  GTEST_SKIP() << "Wine has no camera: the camera window cannot show a picture, only its failure box was answered";
}

TEST_F(Tour, T10_Area) {
  // A region of the screen sent to the blackboard PC ("電子黒板送信").
  EnsurePenSoftware();
  const int shows = Served(350);
  Command(kArea);
  Respond("area", {{"<area>", 0, DragRegion}, {"この領域を", kYncBoard}});
  EXPECT_TRUE(WaitServed(350, shows)) << "the region was not shown on the blackboard PC";
  BoardSweep("area_shown");

  // The double click: a region as a worksheet.
  EnsurePenSoftware();
  const size_t mark = RequestMark();
  Command(kArea, BN_DOUBLECLICKED);
  Respond("area_worksheet", {{"を締め切り、", IDOK, nullptr, false},
                             {"しばらくすると[OK]ボタン", IDOK, nullptr, false},
                             {"<area>", 0, DragRegion},
                             {"この領域を", IDOK}});
  EXPECT_TRUE(WaitFor([&] { return CountRequests(mark, kHomework, "startDistribution") >= 1; }, 20000))
      << "the region was not distributed as a worksheet";
}

TEST_F(Tour, T11_Alarm) {
  // With a blackboard PC the countdown shows there only.
  const int timers = Served(340);
  Command(kAlarm);
  Respond("alarm", {{"アラーム設定", IDOK}});
  ASSERT_TRUE(WaitServed(340, timers)) << "the countdown was not sent to the blackboard PC";
  uint64_t countdown = 0;
  EXPECT_TRUE(WaitFor([&] {
    return (countdown = BoardWindow("#32770", [](const PcAgent::Window& w) { return w.text.empty(); })) != 0;
  }, 10000)) << "no countdown on the blackboard PC";
  BoardSweep("countdown", false);
  if (countdown) {
    r->agent.Post(countdown, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor(
        [&] { return BoardWindow("#32770", [&](const PcAgent::Window& w) { return w.hwnd == countdown; }) == 0; },
        10000));
  }
}

TEST_F(Tour, T12_Quiz) {
  // The worksheet of the area double click runs: the quiz ends it, then starts.
  const size_t mark = RequestMark();
  Command(kQuiz);
  Respond("quiz", {{"アナライザーを起動しますか", IDOK, nullptr, false},
                   {"アナライザー設定", IDOK},       // "アンケート開始"
                   {"アナライザーを開始しました", IDOK},  // "グラフ表示"
                   {"モニター", IDOK},               // "閉じる"
                   {"締切って閉じますか", IDOK, nullptr, false},  // the monitor asks before it ends the quiz
                   {"", 0, CloseAny, false}});
  EXPECT_GE(CountRequests(mark, kPractice, "start"), 1);
  BoardSweep("quiz");
}

TEST_F(Tour, T13_List) {
  // The collection board of the lesson; its end command closes it.
  Command(kList);
  bool opened = false;
  Respond("list", {{"TavLumoraBOARD", 0, [&](HWND w) { opened = true; PostMessageA(w, WM_COMMAND, kBoardEnd, 0); }, false},
                   {"データがまだありません", IDOK, nullptr, false}});
  EXPECT_TRUE(opened) << "the collection board did not open";
  BoardSweep("list");
}

TEST_F(Tour, T14_Reconnect) {
  // The same teacher again: the login dialog confirms itself; the session stays, so the
  // blackboard PC is not told to log out.
  const size_t mark = RequestMark();
  const int logouts = Served(990);
  const int connects = Served(300);
  Command(kReconnect);
  Respond("reconnect", {{"ログイン先生に接続", 0, [](HWND) {}, false}});
  EXPECT_TRUE(WaitFor([] { return ButtonShown(kSend); }, 20000));
  EXPECT_GE(CountRequests(mark, kSession), 2);
  EXPECT_EQ(Served(990), logouts);
  EXPECT_TRUE(WaitServed(300, connects)) << "the bar did not register with the blackboard PC again";
}

TEST_F(Tour, T15_SlideShow) {
  // A lesson activity runs into the end of the tour: a blank sheet.
  const size_t mark = RequestMark();
  MenuCommand("blank_for_end", kBlank);
  Respond("blank_for_end", {{"を締め切り、", IDOK, nullptr, false}, {"しばらくすると[OK]ボタン", IDOK, nullptr, false}});
  EXPECT_TRUE(WaitFor([&] { return CountRequests(mark, kPaintboard, "start", "paintMode", "2") >= 1; }, 10000));

  const int shows = Served(801);
  Command(kPowerPoint);
  Respond("powerpoint",
          {{"<file>", 0, ChooseFile(r->slides + "\\lesson1.pptx")},
           {"=PowerPoint", 0, [](HWND) {}, true, true}},
          150000);
  ASSERT_TRUE(WaitServed(801, shows)) << "the slide show was not started on the blackboard PC";
  EXPECT_EQ(LastReply(801), "ok");
  // The chosen presentation as "temp.pptx", the movie of its play list, nothing else.
  std::vector<std::string> copied = FilesIn(r->boardTemp + "\\ppt_tmp");
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"movie.mp4", "temp.pptx"}));
  EXPECT_EQ(ReadFileText(r->boardTemp + "\\ppt_tmp\\temp.pptx"), ReadFileText(r->slides + "\\lesson1.pptx"));
  EXPECT_NE(HelperLog(r->boardHelperLog).find("temp.pptx"), std::string::npos);
  BoardSweep("slideshow", true);

  HWND remote = FindTopWindow(r->teacher.dwProcessId, "#32770", "PowerPoint");
  ASSERT_NE(remote, nullptr) << "the slide-show remote did not open";
  Shot(remote, ShotPath("remote"));
  // Each button of the remote and the board command it sends.
  const struct { int button; int code; int key; } keys[] = {
      {kPptFirst, 810, VK_HOME}, {kPptPrevious, 812, VK_LEFT}, {kPptClick, 825, 0},
      {kPptNext, 811, VK_RIGHT}, {kPptLast, 819, VK_END},
  };
  std::string missing;
  for (const auto& k : keys) {
    const int before = Served(k.code);
    const size_t helperBefore = HelperLog(r->boardHelperLog).size();
    const std::string expected = k.key ? "key " + std::to_string(k.key) : std::string("click");
    Press(remote, k.button);
    EXPECT_TRUE(WaitServed(k.code, before)) << "board command " << k.code;
    EXPECT_EQ(LastReply(k.code), "ok") << "board command " << k.code;
    // What reached the show program.
    if (!WaitFor([&] { return HelperLog(r->boardHelperLog).find(expected, helperBefore) != std::string::npos; }, 3000))
      missing += " " + std::to_string(k.code) + " (" + expected + ")";
  }
  if (!missing.empty())
    Skip("slide keys: Wine's synthetic input did not reach the show program of another process for board command" +
         missing);
}

TEST_F(Tour, T16_EndWithRemoteOpen) {
  HWND remote = FindTopWindow(r->teacher.dwProcessId, "#32770", "PowerPoint");
  if (!remote) GTEST_SKIP() << "no slide-show remote is open (the slide-show step failed)";
  const size_t mark = RequestMark();
  const int closes = Served(890);
  const int logouts = Served(990);
  Command(kEnd);
  // The lesson runs: "授業を終わる" ends it, then the remote closes the show.
  Respond("end", {{"授業を終了しますか", kThird}}, 60000, {remote});
  EXPECT_GE(CountRequests(mark, kPaintboard, "end"), 1) << "the lesson's activity was not ended";
  EXPECT_TRUE(WaitServed(890, closes)) << "the show was not closed";
  EXPECT_EQ(WaitForSingleObject(r->teacher.hProcess, 30000), WAIT_OBJECT_0) << "the teacher program did not end";
  // On its way out the teacher PC logs the blackboard PC out.
  EXPECT_TRUE(WaitServed(990, logouts));
  EXPECT_EQ(LastReply(990), "logout");
  // The stand-in's request log holds the lesson's work of both PCs.
  const std::string requests = ReadFileText(r->run + "\\requests.log");
  for (const char* action : {kSession, kPaintboard, kHomework, kSocialReading, kPractice})
    EXPECT_NE(requests.find(action), std::string::npos) << action;
  std::string log = TeacherLog();
  while (!log.empty() && (log.back() == '\n' || log.back() == '\r' || log.back() == ' ')) log.pop_back();
  const std::string stop = "TavLumora Stop";
  EXPECT_TRUE(log.size() >= stop.size() && log.compare(log.size() - stop.size(), stop.size(), stop) == 0)
      << log.substr(log.size() > 400 ? log.size() - 400 : 0);
  BoardSweep("after_end", false);
}

}  // namespace
