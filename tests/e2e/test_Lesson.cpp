// One lesson activity end to end over two PCs and three tablets: the stand-in school server
// in this program, the teacher PC and three demo tablets as its child programs in this Wine
// session, the blackboard PC in the other one through the agent. Everything is done as a
// person or the network would do it (commands and mouse messages to the windows, the
// programs' files, logs and requests); every wait is for a condition, with a bound.
//
// The tablets' paintboards and the boards' grids are read from the screen. The strokes the
// boards lay over their thumbnails and the enlarged view's replay go through Direct2D window
// targets, whose frames Wine does not show (README): they are checked by what the programs
// write and report instead (the stroke files, the thumbnail caches, the playback bar's buttons).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/lesson_support.h"
#include "standin/schoolserver/SchoolServer.h"
#include "stroke/StrokeSet.h"
#include "support/loopback_port.h"
#include "support/pc_agent.h"
#include "teacher/connect/WindowShot.h"

using namespace lesson;

namespace {

// The teacher's screen while the picture is captured: one plain colour, so that the picture
// is known on every screen and cell that shows it, and ink stands out on it.
constexpr uint32_t kPictureColour = 0x96D2FA;
constexpr int kCanvasWidth = 933, kCanvasHeight = 546;
const char kLogin[] = "yamada";
const char kPassword[] = "yamada-pass";

// Twin n draws one horizontal line at this share of the canvas height.
double LineHeight(int twin) { return 0.25 + 0.2 * (twin - 1); }

// A full-screen window of the picture colour on a thread of its own (it must repaint
// whenever the teacher's windows hide in front of it).
class PictureScreen {
 public:
  PictureScreen() {
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, ready] {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcA(w, m, wp, lp);
      };
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hbrBackground = CreateSolidBrush(RGB((kPictureColour >> 16) & 0xFF, (kPictureColour >> 8) & 0xFF,
                                              kPictureColour & 0xFF));
      wc.lpszClassName = "LessonPictureScreen";
      RegisterClassA(&wc);
      m_window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "LessonPictureScreen", "", WS_POPUP | WS_VISIBLE, 0,
                                 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                 wc.hInstance, nullptr);
      UpdateWindow(m_window);
      SetEvent(ready);
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
      UnregisterClassA("LessonPictureScreen", wc.hInstance);
      DeleteObject(wc.hbrBackground);
    });
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
  }
  ~PictureScreen() {
    if (m_window) PostMessageA(m_window, WM_CLOSE, 0, 0);
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  HWND m_window = nullptr;
  std::thread m_thread;
};

// One demo tablet: its folder, settings, temporary folder and program.
struct Twin {
  int number = 0;
  std::string clientId, folder, temp;
  Child program;

  // The main browser has a caption; the native screens and popup boxes have none.
  HWND MainWindow() const {
    for (HWND w : TopWindows(program.Pid()))
      if (GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) return w;
    return nullptr;
  }
  // The paintboard: the largest captionless window.
  HWND Paintboard() const {
    HWND best = nullptr;
    long bestArea = 0;
    for (HWND w : TopWindows(program.Pid())) {
      if (GetWindowLongA(w, GWL_STYLE) & WS_CAPTION) continue;
      RECT r;
      GetWindowRect(w, &r);
      const long area = (r.right - r.left) * (r.bottom - r.top);
      if (area > bestArea) best = w, bestArea = area;
    }
    return bestArea >= 400 * 300 ? best : nullptr;
  }
  // A popup box over the paintboard: any other captionless window.
  HWND Box(HWND paintboard) const {
    for (HWND w : TopWindows(program.Pid()))
      if (w != paintboard && !(GetWindowLongA(w, GWL_STYLE) & WS_CAPTION)) return w;
    return nullptr;
  }
};

// The paintboard's layout: a 1024 x 600 design scaled into the client area and centred;
// the canvas right of the 90-pixel button column and above the 53-pixel colour row, the
// send button at the bottom right, 36 pixels from the edge.
struct PaintboardLayout {
  float s, left, top;
  explicit PaintboardLayout(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    s = std::min(client.bottom / 600.0f, client.right / 1024.0f);
    left = (client.right - 1024 * s) / 2;
    top = (client.bottom - 600 * s) / 2;
  }
  POINT Canvas(double fx, double fy) const {
    const float l = left + 90 * s, t = top + s, r = left + 1024 * s - s, b = top + 600 * s - 53 * s;
    return {static_cast<LONG>(l + fx * (r - l)), static_cast<LONG>(t + fy * (b - t))};
  }
  POINT SendButton() const {
    return {static_cast<LONG>(left + 1024 * s - 36 - 3), static_cast<LONG>(top + 600 * s - 3)};
  }
};

void PostClick(HWND window, POINT p) {
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
  PostMessageA(window, WM_LBUTTONUP, 0, At(p.x, p.y));
}

class LessonRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!agent.Connect()) GTEST_SKIP() << "runs only through tests/e2e/two_pc.sh (no PC_AGENT_PORT)";
    const std::string build = ZPath(TWO_PC_BUILD_ROOT);
    shots = build + "\\e2e";
    MakeFolders(shots);
    run = build + "\\e2e-run\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    RemoveTree(run);
    share = run + "\\share";
    boardTemp = share + "\\slatehouse\\board\\temp";
    pictures = share + "\\wideSlateCap";
    lessons = share + "\\image\\pb_img";
    teacherDir = run + "\\teacher";
    teacherWork = teacherDir + "\\work";
    boardDir = run + "\\board";
    for (const std::string& f : {boardTemp, pictures, lessons, teacherWork, boardDir}) MakeFolders(f);
    for (const std::string& dir : {teacherDir, boardDir}) {
      ASSERT_TRUE(CopyFileA(ZPath(TAVLUMORA_EXE).c_str(), (dir + "\\TavLumora.exe").c_str(), FALSE));
      // The note library the program binds at load time goes with it.
      const std::string exe = ZPath(TAVLUMORA_EXE);
      const std::string exeDir = exe.substr(0, exe.find_last_of('\\') + 1);
      if (!CopyFileA((exeDir + "librvd.dll").c_str(), (dir + "\\librvd.dll").c_str(), FALSE))
        CopyFileA((exeDir + "..\\..\\librvd\\librvd.dll").c_str(), (dir + "\\librvd.dll").c_str(), FALSE);
    }

    std::string error;
    ASSERT_TRUE(server.LoadAccounts(ZPath(std::string(SOURCE_ROOT) + "/standin/schoolserver/demo-accounts.txt"), &error))
        << error;
    ASSERT_TRUE(server.LoadClass(ZPath(SCHOOLSERVER_DEMO_CLASS), &error)) << error;
    server.SetPictureFolder(pictures);
    server.SetLessonRoot(lessons + "\\");
    server.SetCanvasSize(kCanvasWidth, kCanvasHeight);
    server.SetRequestLog(run + "\\requests.log");
    ASSERT_TRUE(server.Start(0));
    boardPort = FreeLoopbackPort();
    WriteSettings();
  }

  void TearDown() override {
    for (auto& twin : twins) twin->program.Kill();
    teacher.Kill();
    if (boardPid && agent.Alive(boardPid)) agent.Kill(boardPid);
    server.Stop();
  }

  static bool Listening(int port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    closesocket(s);
    return ok;
  }

  // Both PCs' settings as a classroom has them: one share, the blackboard PC working in the
  // teacher's board folder, the canvas the server publishes.
  void WriteSettings() {
    const std::string url = server.BaseUrl() + "slatehouse/";
    const std::string port = std::to_string(boardPort);
    const std::string canvas = "[stroke]\r\ncanvas.x=" + std::to_string(kCanvasWidth) +
                               "\r\ncanvas.y=" + std::to_string(kCanvasHeight) + "\r\n";
    WriteFileText(boardDir + "\\DODAZOZUV.INI",
                  "[system]\r\nlog=INFO\r\nMediaBoard=1\r\nport=" + port + "\r\ncorvelle=" + share +
                      "\r\ntemppath=" + boardTemp + "\r\n[Config]\r\nURL=" + url +
                      "\r\n[socialboad]\r\nExt=png,rvd\r\nreload=2\r\n" + canvas);
    WriteFileText(teacherDir + "\\DODAZOZUV.INI",
                  "[system]\r\nlog=INFO\r\nMediaBoard=0\r\nip=127.0.0.1:" + port + "\r\nport=" + port +
                      "\r\nboardPath=" + boardTemp + "\r\ncorvelle=" + share + "\r\ntemppath=" + teacherWork +
                      "\\\r\n[Config]\r\nURL=" + url + "\r\nAutoSend=1\r\nAutoLoginID=" + kLogin +
                      "\r\nAutoLoginPWD=" + kPassword +
                      "\r\nCollectsMode=on\r\nSelectImagePath=\\wideSlateCap\r\nSendImageFmt=.png\r\n"
                      "[socialboad]\r\nExt=png,rvd\r\nreload=2\r\n" +
                      canvas);
  }

  // The blackboard PC first (the teacher's login looks for it at once), then the teacher PC.
  void StartPcs() {
    boardPid = agent.Start(boardDir, "\"" + boardDir + "\\TavLumora.exe\"");
    ASSERT_NE(boardPid, 0u);
    ASSERT_TRUE(WaitUntil([&] { return Listening(boardPort); }, 60000)) << "the blackboard PC does not listen";
    boardBar = agent.WaitFind("TavLumora", nullptr, boardPid, 30000);
    ASSERT_NE(boardBar, 0u);
    ASSERT_TRUE(teacher.Start(teacherDir + "\\TavLumora.exe", "", teacherDir));
    bar = WaitTop(teacher.Pid(), "TavLumora", nullptr, 60000);
    ASSERT_NE(bar, nullptr) << "the teacher's tool bar did not appear";
  }

  std::unique_ptr<Twin>& StartTwin(int number) {
    auto twin = std::make_unique<Twin>();
    twin->number = number;
    char id[16];
    snprintf(id, sizeof id, "tablet%02d", number);
    twin->clientId = id;
    twin->folder = run + "\\" + id;
    twin->temp = twin->folder + "\\tmp";
    MakeFolders(twin->temp);
    MakeFolders(twin->folder + "\\data");
    const std::string exe = twin->folder + "\\pallavine.exe";
    EXPECT_TRUE(CopyFileA(ZPath(PALLAVINE_DEMO_EXE).c_str(), exe.c_str(), FALSE));
    WriteFileText(twin->folder + "\\config.ini",
                  "[config]\r\nendAutoOkTime=2\r\n[worksheet]\r\ndatapath=" + twin->folder +
                      "\\data\r\n[start]\r\nurl=" + server.BaseUrl() +
                      "slatehouse/classworkstudent/practice-ready.action?clientId=" + twin->clientId + "\r\n");
    // A download of an earlier run in the tablet's temporary folder: the start deletes it.
    WriteFileText(twin->temp + "\\tbl4711", "old download");
    EXPECT_TRUE(twin->program.Start(exe, "", twin->folder, {"TMP=" + twin->temp, "TEMP=" + twin->temp}));
    twins.push_back(std::move(twin));
    return twins.back();
  }

  std::string TeacherLogText() { return TeacherLog(teacherWork); }
  std::string BoardLogText() { return TeacherLog(boardTemp); }

  // A screenshot of a window of this session, raised first.
  void Shot(HWND window, const std::string& name) {
    if (!window) return;
    Raise(window);
    PumpMessages();
    Sleep(200);  // the raise is drawn before the picture is taken
    SaveWindowShot(window, (shots + "\\lesson_" + name + ".png").c_str());
  }
  // The same on the blackboard PC.
  void BoardShot(uint64_t window, const std::string& name) {
    if (!window) return;
    agent.Raise(window);
    agent.Shot(shots + "\\lesson_" + name + ".png", window);
  }

  std::vector<standin::RecordedRequest> Posts(const std::string& at) {
    std::vector<standin::RecordedRequest> found;
    for (const auto& r : server.Requests())
      if (r.method == "POST" && r.Field("at") == at) found.push_back(r);
    return found;
  }
  // The tablets' sends as the server received them.
  int Sends() {
    int n = 0;
    for (const auto& r : server.Requests()) n += r.method == "POST" && r.HasField("studentStrokeData");
    return n;
  }
  std::string LessonFolder() const { return lessons + "\\1"; }
  std::string MemberFolder(int twin) const {
    char name[16];
    snprintf(name, sizeof name, "\\U%06d", 1000 + twin);
    return LessonFolder() + name;
  }
  std::vector<std::string> Works(int twin) const { return FilesIn(MemberFolder(twin), "*.png"); }

  // Draws the twin's line on its open paintboard.
  void Draw(Twin& twin, HWND paintboard) {
    const PaintboardLayout layout(paintboard);
    const double y = LineHeight(twin.number);
    PostMessageA(paintboard, WM_LBUTTONDOWN, MK_LBUTTON, At(layout.Canvas(0.2, y).x, layout.Canvas(0.2, y).y));
    for (int i = 1; i <= 20; ++i) {
      const POINT p = layout.Canvas(0.2 + 0.6 * i / 20, y);
      PostMessageA(paintboard, WM_MOUSEMOVE, MK_LBUTTON, At(p.x, p.y));
    }
    const POINT end = layout.Canvas(0.8, y);
    PostMessageA(paintboard, WM_LBUTTONUP, 0, At(end.x, end.y));
  }
  // "送信" and "はい" on the question.
  bool PressSend(Twin& twin, HWND paintboard) {
    PostClick(paintboard, PaintboardLayout(paintboard).SendButton());
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = twin.Box(paintboard)) != nullptr; }, 20000)) return false;
    PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageA(box, WM_KEYUP, VK_RETURN, 0xC01C0001);
    return true;
  }

  // The cells of a grid picture that show the lesson's picture: the three tablets' works,
  // side by side in the first row (their seats and their arrivals are both 1, 2, 3). The
  // strokes over them are drawn by Direct2D into the window, which Wine does not show: the
  // replay of the enlarged view checks that the teacher program has them.
  static void ExpectThreeCells(const Raster& grid, const char* where) {
    const std::vector<RECT> cells = PictureCells(grid, kPictureColour);
    ASSERT_EQ(cells.size(), 3u) << where << ": cells showing the picture";
    for (size_t i = 1; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i].top, cells[0].top) << where;
      EXPECT_GT(cells[i].left, cells[i - 1].right) << where;
      EXPECT_LT(cells[i].left - cells[i - 1].right, (cells[0].right - cells[0].left) / 4) << where << ": a cell between";
    }
  }

  // The enlarged view: "表示", with the work's name after it.
  HWND TeacherView() { return FindTopStarting(teacher.Pid(), "#32770", "表示"); }
  uint64_t BoardView() {
    for (const PcAgent::Window& w : agent.Windows(boardPid))
      if (w.visible && w.cls == "#32770" && w.text.compare(0, 4, "表示") == 0) return w.hwnd;
    return 0;
  }

  // Connect commands (300) answered with an address, as a log shows them.
  static int Registered(const std::string& log) {
    int n = 0;
    for (size_t at = log.find("#300 "); at != std::string::npos; at = log.find("#300 ", at + 1)) {
      const size_t end = log.find('\n', at);
      const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
      n += line.find("-> 127.0.0.1") != std::string::npos;
    }
    return n;
  }

  static std::string CacheName(int member) {
    char name[32];
    snprintf(name, sizeof name, "\\present\\U%06d.png", 1000 + member);
    return name;
  }
  // The playback bar's tool bar in a viewer window.
  static HWND PlaybackBar(HWND view) {
    HWND found = nullptr;
    EnumChildWindows(view, [](HWND w, LPARAM p) -> BOOL {
      if (ClassOf(w) != "ToolbarWindow32") return TRUE;
      *reinterpret_cast<HWND*>(p) = w;
      return FALSE;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
  }

  std::string DescribeBoard() {
    std::string text;
    for (const PcAgent::Window& w : agent.Windows(boardPid))
      if (w.visible) text += "  [" + w.cls + "] \"" + w.text + "\"\n";
    return text;
  }

  HWND TeacherBoard() { return FindTop(teacher.Pid(), "#32770", "TavLumoraBOARD"); }

  // 1. "接続": the teacher logs in, the blackboard PC is registered and logs in itself.
  void Login() {
    PostMessageA(bar, WM_COMMAND, 1004, 0);
    ASSERT_TRUE(WaitUntil([&] { return !server.SessionId(kLogin).empty(); }, 30000)) << "the teacher did not log in";
    // The blackboard PC registers the teacher PC only after its own session check with the
    // teacher's login: its reply is then the teacher PC's address.
    EXPECT_TRUE(WaitUntil([&] { return Registered(BoardLogText()) > 0; }, 30000))
        << "the blackboard PC did not register the teacher PC:\n" << BoardLogText();
    // The blackboard logs its side before it replies: the teacher's line follows the reply.
    EXPECT_TRUE(WaitUntil([&] { return Registered(TeacherLogText()) > 0; }, 30000)) << TeacherLogText();
  }

  // 2. The screen as a picture to draw on, with strokes: "この画面" on the source question;
  // the lesson starts on the server and its activity reaches the blackboard PC.
  void DistributePicture() {
    {
      PictureScreen screen;
      PostMessageA(bar, WM_COMMAND, 32775, 0);
      HWND source = WaitBox(teacher.Pid(), "電子黒板の画面", 30000);
      ASSERT_NE(source, nullptr) << "no question for the capture's source:\n" << Describe(teacher.Pid());
      Press(source, 3);
      ASSERT_TRUE(WaitUntil([&] { return !Posts("start").empty(); }, 30000)) << "no distribution started";
    }
    const std::string name = Posts("start")[0].Field("distributionImgPath");
    ASSERT_GT(name.size(), 4u);
    EXPECT_EQ(name.substr(name.size() - 4), ".png");
    picture = pictures + "\\" + name;
    ASSERT_TRUE(Exists(picture)) << picture;
    EXPECT_GT(ShareOf(ReadPicture(picture), kPictureColour), 0.95) << "the picture is not the teacher's screen";
    ASSERT_TRUE(WaitUntil([&] { return Exists(LessonFolder() + "\\Lesson.ini"); }, 10000));
    EXPECT_EQ(ReadBytes(LessonFolder() + "\\subject.png"), ReadBytes(picture));
    EXPECT_TRUE(WaitUntil([&] { return BoardLogText().find("#403 9,") != std::string::npos; }, 20000))
        << BoardLogText();
  }

  // 3. A tablet opens its task on the teacher's picture: its paintboard, its download.
  HWND OpenTask(Twin& twin) {
    HWND paintboard = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (paintboard = twin.Paintboard()) != nullptr; }, 60000))
        << twin.clientId << " did not open its paintboard";
    if (!paintboard) return nullptr;
    EXPECT_FALSE(Exists(twin.temp + "\\tbl4711")) << "the start leaves old downloads";
    bool same = false;
    WaitUntil([&] {
      for (const std::string& name : FilesIn(twin.temp, "tbl*"))
        same = same || ReadBytes(twin.temp + "\\" + name) == ReadBytes(picture);
      return same;
    }, 20000);
    EXPECT_TRUE(same) << twin.clientId << " shows no download of the teacher's picture";
    // And the paintboard shows it on the canvas.
    EXPECT_TRUE(WaitUntil([&] {
      Raise(paintboard);
      return ShareOf(ReadClient(paintboard), kPictureColour) > 0.4;
    }, 20000)) << twin.clientId << " does not show the teacher's picture";
    return paintboard;
  }

  // A work of a member written by hand: the lesson's picture (or other bytes) with its colour.
  void PutWork(int member, const std::string& pictureBytes) {
    const std::string base = MemberFolder(member) + "\\1218_0900_" + std::to_string(member);
    WriteFileText(base + ".png", pictureBytes);
    WriteFileText(base + ".bkc", "#FFFFFF\r\n");
  }

  HWND OpenBoard() {
    PostMessageA(bar, WM_COMMAND, 1007, 0);
    HWND board = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (board = TeacherBoard()) != nullptr; }, 30000)) << "the board did not open";
    return board;
  }

  // The teacher's grid once it shows `count` cells of the picture (the last with ink when
  // as read from the screen.
  Raster TeacherGrid(HWND board, size_t count) {
    Raster grid;
    HWND gridWindow = GetDlgItem(board, 801);
    if (!gridWindow) return grid;
    WaitUntil([&] {
      Raise(board);
      PumpMessages();
      grid = ReadClient(gridWindow);
      return PictureCells(grid, kPictureColour).size() == count;
    }, 30000, 500);
    return grid;
  }
  // The blackboard PC's grid the same way, through its photograph.
  Raster BoardGrid(size_t count, const std::string& shotName) {
    Raster grid;
    const std::string path = shots + "\\lesson_" + shotName + ".png";
    WaitUntil([&] {
      const uint64_t boardBoard = agent.Find("#32770", "TavLumoraBOARD", boardPid);
      const uint64_t boardGrid = boardBoard ? agent.FindChild(boardBoard, 801) : 0;
      if (!boardGrid) return false;
      agent.Raise(boardBoard);
      if (!agent.Shot(path, boardGrid)) return false;
      grid = ReadPicture(path);
      return PictureCells(grid, kPictureColour).size() == count;
    }, 40000, 1000);
    return grid;
  }

  PcAgent agent;
  standin::SchoolServer server;
  std::string shots, run, share, boardTemp, pictures, lessons, teacherDir, teacherWork, boardDir;
  int boardPort = 0;
  DWORD boardPid = 0;
  uint64_t boardBar = 0;
  Child teacher;
  HWND bar = nullptr;
  std::string picture;  // the captured picture in the share's picture folder
  std::vector<std::unique_ptr<Twin>> twins;
};

TEST_F(LessonRun, PictureFromDistributionToBlackboard) {
  ASSERT_NO_FATAL_FAILURE(StartPcs());

  // 1. Login on both PCs.
  ASSERT_NO_FATAL_FAILURE(Login());
  Shot(bar, "1_teacher");
  BoardShot(boardBar, "1_board");

  // 2. The picture distribution.
  ASSERT_NO_FATAL_FAILURE(DistributePicture());
  Shot(bar, "2_teacher");
  BoardShot(boardBar, "2_board");

  // 3. Three tablets open their tasks on the teacher's picture.
  for (int n = 1; n <= 3; ++n) StartTwin(n);
  std::vector<HWND> paintboards(4, nullptr);
  for (auto& twin : twins) {
    HWND paintboard = OpenTask(*twin);
    ASSERT_NE(paintboard, nullptr);
    paintboards[static_cast<size_t>(twin->number)] = paintboard;
    Shot(paintboard, "3_" + twin->clientId);
  }

  // 4. Tablets 1 and 2 draw and send; tablet 3 draws and is collected from the board.
  for (auto& twin : twins) {
    HWND paintboard = paintboards[static_cast<size_t>(twin->number)];
    Draw(*twin, paintboard);
    // The line shows on the tablet's canvas, over the picture.
    const POINT on = PaintboardLayout(paintboard).Canvas(0.5, LineHeight(twin->number));
    EXPECT_TRUE(WaitUntil([&] {
      Raise(paintboard);
      const Raster screen = ReadClient(paintboard);
      return !screen.Empty() && on.y < screen.height && Luminance(screen.At(on.x, on.y)) < 80;
    }, 20000)) << twin->clientId << " does not show its line";
    Shot(paintboard, "4_" + twin->clientId);
  }
  for (int n = 1; n <= 2; ++n) {
    Twin& twin = *twins[static_cast<size_t>(n - 1)];
    ASSERT_TRUE(PressSend(twin, paintboards[static_cast<size_t>(n)])) << twin.clientId << ": no question on 送信";
    EXPECT_TRUE(WaitUntil([&] { return Works(n).size() == 1; }, 30000)) << twin.clientId << "'s work did not arrive";
  }
  HWND board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, 1029);
  HWND collect = WaitBox(teacher.Pid(), "未回収", 20000);
  if (!collect) Shot(board, "4_teacher_board");
  ASSERT_NE(collect, nullptr) << "no question for the collection:\n" << Describe(teacher.Pid());
  Shot(collect, "4_teacher_collect");
  Press(collect, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !Posts("collectUserData").empty(); }, 20000));
  EXPECT_TRUE(WaitUntil([&] { return Works(3).size() == 1; }, 40000)) << "tablet03's work was not collected";
  for (auto& twin : twins) {
    // The sent drawing is kept in a recovery file in the tablet's temporary folder.
    EXPECT_TRUE(WaitUntil([&] { return !FilesIn(twin->temp, "pallv_pb_*.rcv").empty(); }, 20000)) << twin->clientId;
  }
  for (int n = 1; n <= 3; ++n) {
    const std::vector<std::string> works = Works(n);
    ASSERT_EQ(works.size(), 1u) << "member " << n;
    const std::string base = MemberFolder(n) + "\\" + works[0].substr(0, works[0].size() - 4);
    EXPECT_TRUE(WaitUntil([&] { return Exists(base + ".bkc"); }, 10000)) << base;
    const std::string strokes = ReadBytes(base + ".stk");
    libstroke::StrokeSet set;
    ASSERT_TRUE(set.Parse(reinterpret_cast<const uint8_t*>(strokes.data()), strokes.size())) << base << ".stk";
    ASSERT_EQ(set.GetStrokeCount(), 1u) << base;
    for (const auto& point : set.GetStroke(0).points)
      EXPECT_NEAR(point.y / kCanvasHeight, LineHeight(n), 0.03) << base;
  }

  // 5. The board's next reload: one thumbnail per tablet on the picture.
  const Raster grid = TeacherGrid(board, 3);
  ExpectThreeCells(grid, "teacher's board");
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(Exists(teacherWork + CacheName(n))) << CacheName(n);
  Shot(board, "5_teacher_board");

  // 6. A double click opens the first work enlarged; "自動再生" replays its strokes to the end.
  const std::vector<RECT> cells = PictureCells(grid, kPictureColour);
  ASSERT_FALSE(cells.empty());
  HWND gridWindow = GetDlgItem(board, 801);
  const POINT centre = {(cells[0].left + cells[0].right) / 2, (cells[0].top + cells[0].bottom) / 2};
  PostMessageA(gridWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(centre.x, centre.y));
  PostMessageA(gridWindow, WM_LBUTTONUP, 0, At(centre.x, centre.y));
  PostMessageA(gridWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, At(centre.x, centre.y));
  PostMessageA(gridWindow, WM_LBUTTONUP, 0, At(centre.x, centre.y));
  HWND view = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (view = TeacherView()) != nullptr; }, 30000))
      << "the enlarged view did not open:\n" << Describe(teacher.Pid());
  HWND toolBar = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (toolBar = PlaybackBar(view)) != nullptr; }, 20000))
      << "the enlarged view has no playback bar";
  auto enabled = [&](int id) { return SendMessageA(toolBar, TB_ISBUTTONENABLED, id, 0) != 0; };
  EXPECT_TRUE(enabled(1004) && !enabled(1001)) << "the strokes are not at their start";
  PostMessageA(GetParent(toolBar), WM_COMMAND, 1004, 0);
  EXPECT_TRUE(WaitUntil([&] { return enabled(1001) && !enabled(1009) && !enabled(1006); }, 60000))
      << "the replay did not reach the end of the strokes";
  Shot(view, "6_teacher_view");

  // 7. "黒板表示" from the enlarged view: the blackboard PC opens the same lesson and view.
  PostMessageA(view, WM_COMMAND, 813, 0);
  EXPECT_NE(agent.WaitFind("#32770", "TavLumoraBOARD", boardPid, 30000), 0u) << "the blackboard PC opened no board";
  uint64_t boardView = 0;
  EXPECT_TRUE(WaitUntil([&] { return (boardView = BoardView()) != 0; }, 30000))
      << "the blackboard PC did not open the enlarged view:\n" << DescribeBoard();
  if (!boardView) agent.Shot(shots + "\\lesson_7_board_screen.png", 0);
  for (const PcAgent::Window& w : agent.Windows(boardPid))
    if (w.hwnd == boardView) {
      EXPECT_EQ(w.text, TextOf(view)) << "the blackboard PC shows another work";
    }
  BoardShot(boardView, "7_board_view");
  Shot(view, "7_teacher_view");
  // Back on the board and mirrored again: the blackboard's cells and cache equal the teacher's.
  PostMessageA(view, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return TeacherView() == nullptr; }, 20000));
  Press(board, 813);
  EXPECT_TRUE(WaitUntil([&] { return BoardView() == 0; }, 30000))
      << "the blackboard PC kept the enlarged view";
  ExpectThreeCells(BoardGrid(3, "7_board_grid"), "blackboard's board");
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(WaitUntil([&] { return Exists(boardTemp + CacheName(n)); }, 20000)) << CacheName(n);
    const Raster mine = ReadPicture(teacherWork + CacheName(n)), theirs = ReadPicture(boardTemp + CacheName(n));
    EXPECT_FALSE(mine.Empty());
    EXPECT_TRUE(mine.width == theirs.width && mine.height == theirs.height && mine.px == theirs.px)
        << CacheName(n) << " differs between the PCs";
  }
  BoardShot(agent.Find("#32770", "TavLumoraBOARD", boardPid), "7_board");
  Shot(board, "7_teacher_board");

  // 8. The end: the board closes without ending the distribution, "終了" on the bar ends it
  // (request 9) and tells the blackboard PC (990); the tablets go to the closing page.
  Press(board, 1041);
  HWND keep = WaitBox(teacher.Pid(), "締切", 20000);
  ASSERT_NE(keep, nullptr);
  Press(keep, 3);
  ASSERT_TRUE(WaitUntil([&] { return TeacherBoard() == nullptr; }, 20000));
  PostMessageA(bar, WM_COMMAND, 816, 0);
  HWND end = WaitBox(teacher.Pid(), "授業を終了", 20000);
  ASSERT_NE(end, nullptr);
  Shot(end, "8_teacher_end");
  Press(end, 3);
  EXPECT_TRUE(WaitUntil([&] { return !Posts("end").empty(); }, 20000)) << "no request 9";
  EXPECT_TRUE(teacher.WaitExit(30000)) << "the teacher program did not end";
  EXPECT_TRUE(WaitUntil([&] { return BoardLogText().find("#990") != std::string::npos; }, 20000));
  for (auto& twin : twins) server.Publish(twin->clientId, "/slatehouse/window.close.html");
  for (auto& twin : twins) {
    EXPECT_TRUE(twin->program.WaitExit(60000))
        << twin->clientId << " did not end at the closing page:\n" << Describe(twin->program.Pid());
    if (twin->program.Running()) Shot(twin->MainWindow(), "8_" + twin->clientId);
    EXPECT_TRUE(FilesIn(twin->temp, "tbl*").empty()) << twin->clientId << " left downloads";
  }
  BoardShot(boardBar, "8_board");
  agent.Post(boardBar, WM_COMMAND, 816, 0);
  EXPECT_TRUE(agent.WaitExit(boardPid, 30000)) << "the blackboard program did not end";
  for (const std::string& log : {TeacherLogText(), BoardLogText()}) {
    EXPECT_NE(LastLine(log).find("TavLumora Stop"), std::string::npos) << LastLine(log);
    EXPECT_EQ(log.find("not available in this build"), std::string::npos);
  }
  EXPECT_EQ(agent.Find("TavLumora", nullptr, 0), 0u) << "a program is left on the blackboard PC";
}

// A send the network cuts off: the tablet keeps the drawing, nothing is written, and the
// next "送信" writes one work with it.
TEST_F(LessonRun, SendCutOffKeepsTheDrawing) {
  ASSERT_NO_FATAL_FAILURE(StartPcs());
  ASSERT_NO_FATAL_FAILURE(Login());
  ASSERT_NO_FATAL_FAILURE(DistributePicture());
  Twin& twin = *StartTwin(1);
  HWND paintboard = OpenTask(twin);
  ASSERT_NE(paintboard, nullptr);
  Draw(twin, paintboard);
  // Cut until cleared: the client library tries a request that got no reply once more.
  standin::Fault cut;
  cut.kind = standin::Fault::Kind::CloseNoReply;
  server.SetFault("classworkstudent/paintboard-async.action", cut);
  ASSERT_TRUE(PressSend(twin, paintboard));
  ASSERT_TRUE(WaitUntil([&] { return Sends() > 0 && twin.Box(paintboard) == nullptr; }, 30000)) << "no send";
  // The paintboard answers again once the send is over; it stays, and nothing was written.
  DWORD_PTR answer = 0;
  ASSERT_NE(SendMessageTimeoutA(paintboard, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer), 0);
  EXPECT_EQ(twin.Paintboard(), paintboard) << "the paintboard closed on the failed send";
  EXPECT_TRUE(Works(1).empty()) << "a cut-off send wrote a work";
  Shot(paintboard, "fault_send_cut");
  server.ClearFaults();
  const int cutSends = Sends();
  ASSERT_TRUE(PressSend(twin, paintboard));
  ASSERT_TRUE(WaitUntil([&] { return Works(1).size() == 1; }, 30000)) << "the second send wrote no work";
  const std::string strokes =
      ReadBytes(MemberFolder(1) + "\\" + Works(1)[0].substr(0, Works(1)[0].size() - 4) + ".stk");
  libstroke::StrokeSet set;
  ASSERT_TRUE(set.Parse(reinterpret_cast<const uint8_t*>(strokes.data()), strokes.size()));
  EXPECT_EQ(set.GetStrokeCount(), 1u) << "the drawing was not kept";
  EXPECT_TRUE(WaitUntil([&] { return twin.Paintboard() == nullptr; }, 20000)) << "the sent paintboard stays";
  EXPECT_EQ(Sends(), cutSends + 1);
  EXPECT_EQ(Works(1).size(), 1u) << "one send, one work";
}

// Every request cut off at the login: the teacher is told, and a later login works.
TEST_F(LessonRun, LoginCutOffIsToldAndALaterLoginWorks) {
  ASSERT_NO_FATAL_FAILURE(StartPcs());
  standin::Fault cut;
  cut.kind = standin::Fault::Kind::CloseNoReply;
  server.SetFault("*", cut);
  PostMessageA(bar, WM_COMMAND, 1004, 0);
  HWND failed = WaitBox(teacher.Pid(), "サーバへの接続に失敗しました", 60000);
  ASSERT_NE(failed, nullptr) << "no box for the cut-off request:\n" << Describe(teacher.Pid());
  Shot(failed, "fault_login_cut_box");
  Press(failed, IDOK);
  HWND question = WaitBox(teacher.Pid(), "ログインしていません", 30000);
  ASSERT_NE(question, nullptr) << "no box for the failed login:\n" << Describe(teacher.Pid());
  Shot(question, "fault_login_cut_question");
  Press(question, IDNO);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(bar) && FindBox(teacher.Pid(), "") == nullptr; }, 30000))
      << Describe(teacher.Pid());
  EXPECT_TRUE(server.SessionId(kLogin).empty());
  EXPECT_EQ(Registered(BoardLogText()), 0) << "the blackboard PC was registered without a login";
  server.ClearFaults();
  ASSERT_NO_FATAL_FAILURE(Login());
  Shot(bar, "fault_login_cut_after");
}

// A broken picture in a member folder: that cell stays empty on both PCs and nothing stops.
TEST_F(LessonRun, BrokenPictureLeavesItsCellEmptyOnBothPcs) {
  ASSERT_NO_FATAL_FAILURE(StartPcs());
  ASSERT_NO_FATAL_FAILURE(Login());
  ASSERT_NO_FATAL_FAILURE(DistributePicture());
  const std::string good = ReadBytes(picture);
  PutWork(1, good);
  PutWork(2, good.substr(0, good.size() / 3));  // a copy broken off
  PutWork(3, good);
  HWND board = OpenBoard();
  ASSERT_NE(board, nullptr);
  const Raster grid = TeacherGrid(board, 2);
  const std::vector<RECT> cells = PictureCells(grid, kPictureColour);
  ASSERT_EQ(cells.size(), 2u) << "cells showing the picture on the teacher's board";
  // Seats 1 and 3 show it; seat 2 between them is empty.
  EXPECT_GT(cells[1].left - cells[0].right, cells[0].right - cells[0].left) << "no empty cell between them";
  Shot(board, "fault_broken_picture_teacher");
  Press(board, 813);
  const Raster mirrored = BoardGrid(2, "fault_broken_picture_board");
  const std::vector<RECT> theirs = PictureCells(mirrored, kPictureColour);
  ASSERT_EQ(theirs.size(), 2u) << "cells showing the picture on the blackboard's board";
  EXPECT_GT(theirs[1].left - theirs[0].right, theirs[0].right - theirs[0].left);
  // Both programs go on: the next reloads pass and the board still answers.
  WaitUntil([] { return false; }, 5000);
  EXPECT_TRUE(teacher.Running());
  EXPECT_TRUE(agent.Alive(boardPid));
  EXPECT_EQ(PictureCells(TeacherGrid(board, 2), kPictureColour).size(), 2u);
}

// The blackboard PC gone after the board opened: "黒板表示" says the link is lost; once it
// runs again, "接続" (1002) registers it anew and the board mirrors.
TEST_F(LessonRun, BlackboardRestartedMirrorsAfterReconnect) {
  ASSERT_NO_FATAL_FAILURE(StartPcs());
  ASSERT_NO_FATAL_FAILURE(Login());
  ASSERT_NO_FATAL_FAILURE(DistributePicture());
  PutWork(1, ReadBytes(picture));
  HWND board = OpenBoard();
  ASSERT_NE(board, nullptr);
  ASSERT_EQ(PictureCells(TeacherGrid(board, 1), kPictureColour).size(), 1u);
  ASSERT_TRUE(agent.Kill(boardPid));
  Press(board, 813);
  HWND lost = WaitBox(teacher.Pid(), "接続が切れました", 30000);
  ASSERT_NE(lost, nullptr) << "no box for the lost blackboard PC";
  Shot(lost, "fault_board_killed_box");
  Press(lost, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return FindBox(teacher.Pid(), "接続が切れました") == nullptr; }, 20000));
  // The blackboard PC again, then the teacher's reconnection.
  boardPid = agent.Start(boardDir, "\"" + boardDir + "\\TavLumora.exe\"");
  ASSERT_NE(boardPid, 0u);
  ASSERT_TRUE(WaitUntil([&] { return Listening(boardPort); }, 60000));
  boardBar = agent.WaitFind("TavLumora", nullptr, boardPid, 30000);
  const int registrations = Registered(BoardLogText());
  PostMessageA(bar, WM_COMMAND, 1002, 0);
  ASSERT_TRUE(WaitUntil([&] { return Registered(BoardLogText()) > registrations; }, 30000))
      << "the teacher PC did not register with the restarted blackboard PC";
  ASSERT_TRUE(WaitUntil([&] { return !server.SessionId(kLogin).empty(); }, 30000));
  Press(board, 813);
  EXPECT_EQ(PictureCells(BoardGrid(1, "fault_board_restarted"), kPictureColour).size(), 1u)
      << "the restarted blackboard PC does not mirror the board";
}

}  // namespace
