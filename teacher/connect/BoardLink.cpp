// The board link between the teacher PC and the blackboard PC: the sender (one TCP
// connection per request) and the blackboard PC's server thread with its command table.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "classlib/socket.h"
#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appSettings.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/connect/BoardServer.h"

namespace {

// Sender: a peer that is not there fails within seconds; a reply may take long (a slide
// show starts within about 100 s).
constexpr DWORD kConnectMs = 5000;
constexpr DWORD kReplyMs = 120000;
// Server: a connection that sends nothing for this long is closed.
constexpr DWORD kIdleMs = 30000;
constexpr DWORD kStopWaitMs = 4000;
// How long a countdown window may take to give its state.
constexpr DWORD kCountdownAskMs = 5000;
const char* const kPptViewer = "C:\\Program Files\\Microsoft Office\\Office14\\PPTVIEW.EXE";
const char* const kLoopback = "127.0.0.1";

// Waits while the calling thread's windows (a notice, a box's owner) keep painting.
void RealSleep(unsigned ms) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    // The queue is emptied first, because MsgWaitForMultipleObjects reports only input that
    // arrived since the queue was last looked at.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Unsigned subtraction gives the elapsed time even when GetTickCount wraps to zero during the
    // wait.
    DWORD spent = GetTickCount() - start;
    if (spent >= ms) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - spent, QS_ALLINPUT);
  }
}

// A connect request carries the password, so the text goes through MaskBoardRequest before it
// reaches the log.
std::string Trace(const CString& host, UINT port, const std::string& text) {
  return FormatStdString("%s:%d", host.GetString(), static_cast<int>(port)) + "#" + MaskBoardRequest(text);
}

// Opens a connection, sends one request, reads one reply and returns the number of bytes received,
// or 0 for every failure. A reply buffer must hold kBoardReplyMax bytes and be zeroed beforehand,
// since the copy adds no terminator of its own.
int SendRequest(const CString& host, UINT port, int code, const char* payload, char* reply, DWORD connectMs,
                DWORD replyMs) {
  const std::string request = FormatBoardRequest(code, payload ? payload : "");
  const std::string text = request.substr(0, request.size() - 3);
  if (!AfxSocketInit()) {
    LogTrace("SCERR", "ソケット初期化", "AfxSocketInit Error");
    return 0;
  }
  CSocket socket;
  if (!socket.Create()) {
    LogTrace("SCERR", "ソケット生成", "CSocket.Create Error");
    return 0;
  }
  socket.SetTimeouts(connectMs, replyMs, replyMs);
  if (!socket.Connect(host, port)) {
    LogTrace("SCERR", FormatStdString("ソケット接続#%s:%d", host.GetString(), static_cast<int>(port)), "CSocket.Connect Error");
    return 0;
  }
  int sent = socket.Send(request.data(), static_cast<int>(request.size()));
  if (sent <= 0) {
    LogTrace("SCERR", Trace(host, port, text), SocketErrorText(socket.GetLastError()).GetString());
    return 0;
  }
  // The reply is read to its NUL (or the close), so one that arrives in pieces is whole.
  char buffer[kBoardReplyMax] = {};
  size_t got = 0;
  while (got < sizeof buffer && !BoardReplyComplete(buffer, got)) {
    int n = socket.Receive(buffer + got, static_cast<int>(sizeof buffer - got));
    // A timeout, error or close ends the reading; bytes that did arrive still count as the reply.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got == 0) return 0;
  // At most kBoardReplyMax - 1 bytes are copied, so the last zero of the caller's buffer survives
  // even a reply that fills the whole local one.
  if (reply) memcpy(reply, buffer, std::min<size_t>(got, kBoardReplyMax - 1));
  LogTrace("RSEND", Trace(host, port, text), BoardReplyText(buffer, got));
  return static_cast<int>(got);
}

HWND MainWindowOf(appTavLumora& app) {
  CSingleLock lock(&app.m_stateLock, TRUE);
  return app.m_pMainWnd ? app.m_pMainWnd->GetSafeHwnd() : nullptr;
}

// Posting hands the work to the main thread without waiting for it, so a busy main window does not
// hold up the reply to the teacher PC.
void PostToMain(appTavLumora& app, UINT message, WPARAM wParam) {
  if (HWND main = MainWindowOf(app)) PostMessageA(main, message, wParam, 0);
}

HWND BoardWindow() { return FindWindowA("#32770", "TavLumoraBOARD"); }

void OpenBoardOnMain(appTavLumora& app) {
  PostToMain(app, WM_SYSCOMMAND, SC_RESTORE);
  PostToMain(app, WM_COMMAND, 1007);
}

// Closes the picture windows of the last picture shown and forgets it.
void CloseLastBoardImage(appTavLumora& app) {
  CString picture;
  {
    // The name is taken and cleared in one locked step. EnumWindows runs afterwards on the local
    // copy, which outlives the call because the enumeration is synchronous, so the callback's
    // pointer stays valid.
    CSingleLock lock(&app.m_stateLock, TRUE);
    picture = app.m_lastBoardImage;
    app.m_lastBoardImage.Empty();
  }
  if (!picture.IsEmpty()) EnumWindows(CloseWindowsByTitleProc, reinterpret_cast<LPARAM>(picture.GetString()));
}

std::string BoardStateReply(appTavLumora& app) {
  CString root;
  std::string text;
  std::vector<int> kinds;
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    // Empty ids become 0 so that the field positions stay fixed. Activity 9 with no ids, text mode
    // 0, a folder X and windows of kinds 3 and 5 gives 9,0,0,0,0,0,X,3.5.
    auto zero = [](const CString& s) { return s.IsEmpty() ? std::string("0") : std::string(s.GetString()); };
    text = std::to_string(app.m_activity) + "," + zero(app.m_paintboardId) + "," + zero(app.m_homeworkId) + "," +
           zero(app.m_practiceId) + "," + zero(app.m_socialReadingId) + "," + std::to_string(app.m_textMode);
    root = app.m_textMode == 1 ? app.m_textMarkPath : app.m_subjectScreenPath;
    for (const WindowStackEntry& entry : app.m_windowStack) kinds.push_back(entry.kind);
  }
  text += std::string(",") + app.LessonFolderName(root).GetString() + ",";
  for (size_t i = 0; i < kinds.size(); ++i) text += (i ? "." : "") + std::to_string(kinds[i]);
  return text;
}

// The first timer entry of the window list decides: its state if it answers, else the request text
// itself, which stands for no countdown.
std::string TimerStateReply(appTavLumora& app, const std::string& echo) {
  for (const WindowStackHandle& entry : app.CopyWindowHandles()) {
    if (entry.kind != WindowKindTimerScreen && entry.kind != WindowKindTimerDlg) continue;
    // Asked of the window's own thread; a window that is gone or does not answer in time
    // counts as no countdown.
    if (!entry.hwnd || !IsWindow(entry.hwnd)) return echo;
    // On the heap: a send that timed out while the window was already answering still
    // writes into the block afterwards, so that block is left to it.
    CountdownSnapshot* state = new CountdownSnapshot{};
    DWORD_PTR answered = 0;
    // The timeout and SMTO_ABORTIFHUNG keep a stuck window from holding the server thread.
    // Ownership of the block moves to the unique_ptr after a completed send.
    if (!SendMessageTimeoutA(entry.hwnd, kCountdownStateMessage, 0, reinterpret_cast<LPARAM>(state), SMTO_ABORTIFHUNG,
                             kCountdownAskMs, &answered))
      return echo;
    std::unique_ptr<CountdownSnapshot> owned(state);
    // 1 is the sign that the window filled the block; default message handling returns 0.
    if (answered != 1) return echo;
    return FormatTimerState(state->values[0], state->values[1], state->values[2], state->values[3], state->colors[0],
                            state->colors[1], state->colors[2]);
  }
  return echo;
}

std::string ShowImage(appTavLumora& app, const std::string& payload) {
  if (!IsPlainDataFileName(payload)) {
    LogWarn("表示する画像のファイル名が不正です", "TavLumora", "CmdShowImage");
    return "bad";
  }
  // Must come before the new name is stored, because it closes the windows of the stored name and
  // empties m_lastBoardImage.
  CloseLastBoardImage(app);
  int showMode = static_cast<int>(app.GetProfileInt("config", "viewer_show", SW_SHOWDEFAULT));
  CString workFolder = app.m_workFolder;
  CString viewer = app.m_viewer;
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    app.m_lastBoardImage = payload.c_str();
  }
  std::string path = std::string(workFolder.GetString()) + "bd_img\\" + payload;
  bool started = false;
  // A longer path starts nothing, so the name is emptied again below and the reply is bad.
  if (path.size() <= 519) {
    if (viewer.IsEmpty()) {
      started = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, showMode)) > 32;
    } else {
      std::string line = std::string(viewer.GetString()) + " \"" + path + "\"";
      // CreateProcessA takes a writable command line, hence the copy with its own terminator
      // instead of c_str().
      std::vector<char> command(line.begin(), line.end());
      command.push_back('\0');
      STARTUPINFOA startup = {};
      startup.cb = sizeof startup;
      startup.dwFlags = STARTF_USESHOWWINDOW;
      startup.wShowWindow = static_cast<WORD>(showMode);
      PROCESS_INFORMATION process = {};
      // Handles are not inherited: the viewer must not keep the link's sockets open.
      started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                               &startup, &process) != FALSE;
      if (started) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
      }
    }
  }
  if (!started) {
    CSingleLock lock(&app.m_stateLock, TRUE);
    app.m_lastBoardImage.Empty();
    return "bad";
  }
  return "ok";
}

// Looks for a top-level window of the class once a second, at most 101 times.
HWND WaitForClass(const char* className) {
  // Returns at the first hit. A full miss takes about 101 seconds, which stays under the sender's
  // kReplyMs of 120 seconds.
  for (int i = 0; i < 101; ++i) {
    if (HWND window = FindWindowA(className, nullptr)) return window;
    BoardSleep(1000);
  }
  return nullptr;
}

// Key down and key up go in one SendInput call, so other input cannot fall between them. They
// reach the foreground window, so callers bring the wanted window to the front first.
void SendKey(WORD key) {
  INPUT inputs[2] = {};
  for (int i = 0; i < 2; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = key;
    inputs[i].ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    inputs[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(2, inputs, sizeof(INPUT));
}

HWND ShowWindowOfSlideShow() {
  HWND window = FindWindowA("screenClass", nullptr);
  return window ? window : FindWindowA("PPTFrameClass", nullptr);
}

// Starts the fixed viewer program, waits for its frame, sends F5 and then looks for the show
// window. Even the slowest run, about 100 + 1 + 5 seconds of waiting, ends before the teacher PC
// gives up on the reply at 120.
std::string StartPptViewer(appTavLumora& app, const std::string& extension, const std::string& request) {
  std::string file = "\"" + std::string(app.m_workFolder.GetString()) + "ppt_tmp\\temp." + extension + "\" /s /f /m /r";
  std::string program = std::string("\"") + kPptViewer + "\"";
  if (reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", program.c_str(), file.c_str(), nullptr, SW_SHOWDEFAULT)) <= 32)
    return "bad";
  app.ApplyScreenState(1, request.c_str());
  HWND frame = WaitForClass("PPTFrameClass");
  if (!frame) return "bad";
  BoardSleep(1000);
  SetForegroundWindow(frame);
  SendKey(VK_F5);
  // The viewer opens its show window after it handled the key: a few looks, not one.
  for (int look = 0; look < 5; ++look) {
    if (FindWindowA("screenClass", nullptr)) return "ok";
    BoardSleep(1000);
  }
  return "bad";
}

std::string StartSlideShow(appTavLumora& app, const std::string& extension, const std::string& request) {
  std::string file = std::string(app.m_workFolder.GetString()) + "ppt_tmp\\temp." + extension;
  char program[MAX_PATH] = {};
  INT_PTR found = reinterpret_cast<INT_PTR>(FindExecutableA(file.c_str(), nullptr, program));
  // FindExecutableA returns small numbers as errors; 31, no program associated, gives the reply
  // error: 31 n2 p3 b11.
  if (found < 32) return FormatStdString("error: %d n%d p%d b%d", static_cast<int>(found), 2, 3, 11);
  std::string name = BareFileName(program);
  // The program found decides two things together: PPTVIEW gets /s /f /m /r and is awaited as
  // PPTFrameClass, another program gets /s and is awaited as screenClass.
  bool viewer = CString(name.c_str()).CompareNoCase("PPTVIEW") == 0;
  const char* className = viewer ? "PPTFrameClass" : "screenClass";
  std::string parameters = std::string(viewer ? "/s /f /m /r" : "/s") + " \"" + file + "\"";
  if (reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", program, parameters.c_str(), nullptr, SW_SHOWMAXIMIZED)) <= 32)
    return "bad";
  app.ApplyScreenState(1, request.c_str());
  return WaitForClass(className) ? "ok" : "bad";
}

std::string SlideKey(WORD key) {
  HWND show = ShowWindowOfSlideShow();
  // Without a show window no key is sent, since it would land in whatever window is in front.
  if (!show) return "bad";
  SetForegroundWindow(show);
  SendKey(key);
  return "ok";
}

std::string ClickSlide() {
  if (HWND show = ShowWindowOfSlideShow()) SetForegroundWindow(show);
  INPUT inputs[3] = {};
  for (INPUT& input : inputs) input.type = INPUT_MOUSE;
  // Absolute coordinates run from 0 to 65535 over the primary screen, so 0x7FFF in both directions
  // is its middle.
  inputs[0].mi.dx = inputs[0].mi.dy = 0x7FFF;
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(3, inputs, sizeof(INPUT));
  return "ok";
}

void AltF4To(HWND window) {
  if (!window) return;
  SetForegroundWindow(window);
  INPUT inputs[4] = {};
  // Alt goes down first and up last, so F4 is pressed while Alt is held; the entries from index 2
  // on are the releases.
  WORD keys[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
  for (int i = 0; i < 4; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = keys[i];
    inputs[i].ki.wScan = static_cast<WORD>(MapVirtualKeyA(keys[i], MAPVK_VK_TO_VSC));
    inputs[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(4, inputs, sizeof(INPUT));
}

// 499 and 990 come only from the registered teacher, for its own user id.
bool IsRegisteredTeacher(appTavLumora& app, const std::string& sender, const std::string& payload) {
  CSingleLock lock(&app.m_stateLock, TRUE);
  // After a logout m_loginId is empty and no sender matches. The payload must start with the user
  // id this PC currently holds.
  return !app.m_loginId.IsEmpty() && sender == app.m_peerHost.GetString() && LeadingInt(payload) == app.m_userId;
}

std::string Logout(appTavLumora& app) {
  CloseDialogsForLogout();
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    app.m_sessionId.Empty();
    app.m_loginId.Empty();
    app.m_password.Empty();
    app.m_paintboardId.Empty();
    app.m_distributedFile.Empty();
    app.m_practiceId.Empty();
    app.m_homeworkId.Empty();
    app.m_socialReadingId.Empty();
    // With m_peerHost empty RunBoardCommand answers NONE to everything but 300, so a teacher PC
    // has to connect anew.
    app.m_peerHost.Empty();
    app.m_peerPort.Empty();
  }
  PostToMain(app, WM_COMMAND, 822);
  CloseLastBoardImage(app);
  return "logout";
}

// The code chooses the capture through app members: 501 sets paint mode 1, 503 the same plus the
// stroke flag, 504 mode 3, and 502 sets the worksheet flag and leaves the mode as it was.
// CaptureBoardScreen runs between the two locked blocks, not inside one.
std::string Capture(appTavLumora& app, int code) {
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    if (code == 501 || code == 503) app.m_paintMode = 1;
    if (code == 504) app.m_paintMode = 3;
    app.m_strokeFlag = code == 503;
    if (code == 502) app.m_worksheetFlag = true;
  }
  char reply[kBoardReplyMax] = {};
  app.CaptureBoardScreen(reply);
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    // Both flags are meant for this capture; left set, the worksheet flag would carry over into a
    // later 501, 503 or 504.
    app.m_strokeFlag = false;
    app.m_worksheetFlag = false;
  }
  PostToMain(app, WM_COMMAND, 822);
  return reply;
}

std::string CaptureWholeScreen(appTavLumora& app) {
  HWND main = MainWindowOf(app);
  if (main) ShowWindowAsync(main, SW_HIDE);
  // ShowWindowAsync only asks for the hiding, so half a second passes for the main window to
  // vanish from the screen before the picture is taken.
  BoardSleep(500);
  app.CaptureScreen(nullptr, 0);
  if (main) ShowWindowAsync(main, SW_SHOW);
  return "CAPTURE";
}

}  // namespace

BoardSleepFn g_boardSleep = RealSleep;

void BoardSleep(unsigned ms) { (g_boardSleep ? g_boardSleep : RealSleep)(ms); }

void ShowBoardThreadBox(const char* text) {
  LogWarn(text, "TavLumora", "board link box");
  if (g_appBoxHook) {
    g_appBoxHook(text, MB_OK);
    return;
  }
  CMessageBox box;
  box.ShowMessage(-30, text);
}

// Runs one request and returns the reply text. Command 300 is open to any sender because it is
// what fills m_peerHost; the rest need the sender to equal that address, and a NONE here makes
// SendBoardCommand on the teacher PC return 0.
std::string RunBoardCommand(appTavLumora& app, const std::string& sender, const std::string& text) {
  const BoardRequest request = ParseBoardRequest(text);
  const int code = request.code;
  const std::string& payload = request.payload;
  if (code != 300) {
    bool registered;
    {
      CSingleLock lock(&app.m_stateLock, TRUE);
      registered = !app.m_peerHost.IsEmpty() && sender == app.m_peerHost.GetString();
    }
    if (!registered) {
      LogWarn(FormatStdString("登録されていない送信元(%s)の要求を断りました", sender.c_str()), "TavLumora", "BoardServerThread()");
      return "NONE";
    }
  }
  switch (code) {
    case 0: case 1: case 2: {
      {
        CSingleLock lock(&app.m_stateLock, TRUE);
        // Stored before the window is messaged, so the new mode is in place when the message is
        // handled.
        app.m_boardDisplayMode = code;
      }
      if (HWND board = BoardWindow()) {
        PostMessageA(board, WM_COMMAND, 1041, 0);
        return "CLOSE";
      }
      OpenBoardOnMain(app);
      return "OPEN";
    }
    case 101:
      if (!BoardWindow()) OpenBoardOnMain(app);
      return "OPEN";
    case 102:
      if (HWND board = BoardWindow()) PostMessageA(board, WM_COMMAND, 1041, 0);
      return "CLOSE";
    case 111:
      return BoardWindow() ? "OPEN" : "CLOSE";
    case 200:
      if (HWND main = MainWindowOf(app)) {
        PostMessageA(main, WM_SYSCOMMAND, SC_RESTORE, 0);
        SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
        SetForegroundWindow(main);
      }
      return "TOP_";
    case 300:
      return RunConnectCommand(app, sender, payload);
    case 301:
      return BoardStateReply(app);
    case 330:
      return TimerStateReply(app, text);
    case 340:
      app.ShowBoardTimer(payload.c_str());
      return "ok";
    case 350: {
      std::string reply = ShowImage(app, payload);
      // The screen state follows only a picture that started; a bad reply leaves it as it was.
      if (reply == "ok") app.ApplyScreenState(1, text.c_str());
      return reply;
    }
    case 400:
      app.ApplyActivityRecord(payload.c_str(), 0);
      return "ok";
    case 401:
      CloseLastBoardImage(app);
      app.ApplyScreenState(0, text.c_str());
      return "ok";
    case 402:
      app.ApplyScreenState(1, text.c_str());
      return "ok";
    case 403:
      app.ApplyActivityRecord(payload.c_str(), 1);
      PostToMain(app, WM_COMMAND, 822);
      return "ok";
    case 499:
      if (!IsRegisteredTeacher(app, sender, payload)) return text;
      {
        CSingleLock lock(&app.m_stateLock, TRUE);
        app.m_peerHost.Empty();
        app.m_peerPort.Empty();
      }
      PostToMain(app, WM_COMMAND, 822);
      return "ok";
    case 501: case 502: case 503: case 504:
      return Capture(app, code);
    case 800:
    case 801:
      // The payload becomes part of a file name and a command line, so it must pass as a slide
      // extension before either start.
      if (!IsSlideExtension(payload)) return "bad";
      return code == 800 ? StartPptViewer(app, payload, text) : StartSlideShow(app, payload, text);
    case 810: return SlideKey(VK_HOME);
    case 811: return SlideKey(VK_RIGHT);
    case 812: return SlideKey(VK_LEFT);
    case 819: return SlideKey(VK_END);
    case 825: return ClickSlide();
    case 890:
      AltF4To(FindWindowA("screenClass", nullptr));
      AltF4To(FindWindowA("PPTFrameClass", nullptr));
      return "ok";
    case 900:
      return CaptureWholeScreen(app);
    case 990:
      if (!IsRegisteredTeacher(app, sender, payload)) return text;
      return Logout(app);
    case 999:
      return "END";
    default:
      return "NONE";
  }
}

int appTavLumora::ShowBoardTimer(const char* payload) {
  std::vector<WindowStackHandle> stack = CopyWindowHandles();
  // Looks at the top of the stack: a timer screen there is cancelled and given half a second to
  // close before the new one is asked for.
  if (!stack.empty() && stack.back().kind == WindowKindTimerScreen && stack.back().hwnd &&
      IsWindow(stack.back().hwnd)) {
    PostMessageA(stack.back().hwnd, WM_COMMAND, IDCANCEL, 0);
    BoardSleep(500);
  }
  // The tool bar frees the block (delete[]).
  char* block = new char[1024]();
  // At most 1020 of the 1024 zeroed bytes are filled, so the text stays terminated even when
  // strncpy cuts it.
  if (payload) strncpy(block, payload, 1020);
  HWND main = MainWindowOf(*this);
  // A successful post passes the block to the receiver. Without a main window, or when the post
  // fails, nobody else will free it, so it is freed here.
  if (!main || !PostMessageA(main, WM_APP + 13, 0, reinterpret_cast<LPARAM>(block))) delete[] block;
  return 0;
}

int appTavLumora::SendBoardCommand(CString host, UINT port, int code, const char* payload, char* reply) {
  char own[kBoardReplyMax] = {};
  // The NONE check below reads the reply, so a caller that passes no buffer gets a local one.
  char* into = reply ? reply : own;
  const int got = SendRequest(host, port, code, payload, into, kConnectMs, kReplyMs);
  // "NONE": the blackboard PC served nothing (restarted, it no longer knows this PC), so
  // the command failed as surely as a dead connection.
  if (got > 0 && BoardReplyText(into, static_cast<size_t>(got)) == "NONE") {
    LogWarn(FormatStdString("board command %03d refused (NONE): reconnect the blackboard PC", code), "BoardLink.cpp",
            "SendBoardCommand()");
    return 0;
  }
  return got;
}

void appTavLumora::StopBoardServer(CWinThread* thread) {
  if (!thread || !thread->m_hThread) return;
  DWORD start = GetTickCount();
  DWORD exitCode = 0;
  // The thread normally sits in accept, so it takes a connection to wake it. One that has already
  // ended needs no request.
  if (GetExitCodeThread(thread->m_hThread, &exitCode) && exitCode == STILL_ACTIVE) {
    int port;
    {
      CSingleLock lock(&m_stateLock, TRUE);
      port = m_port;
    }
    char reply[kBoardReplyMax] = {};
    // The stop request itself keeps within the wait: a thread busy with a long command
    // does not hold the exit.
    SendRequest(kLoopback, static_cast<UINT>(port), 9999, "", reply, 1000, kStopWaitMs / 2);
  }
  DWORD spent = GetTickCount() - start;
  // The time the request used is taken off: after 3000 ms, 1000 ms remain. The comparison keeps
  // the unsigned subtraction from wrapping, and the forced end comes after the wait has run out.
  if (WaitForSingleObject(thread->m_hThread, spent < kStopWaitMs ? kStopWaitMs - spent : 0) == WAIT_TIMEOUT)
    TerminateThread(thread->m_hThread, 1);
}

namespace {

// Serves one connection; true when it carried the stop request.
bool ServeConnection(appTavLumora& app, SOCKET connection, const std::string& sender, int port) {
  DWORD idle = kIdleMs;
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&idle), sizeof idle);
  BoardRequestReader reader;
  char buffer[kBoardRequestMax];
  // One connection may carry several requests; the loop ends with a close, an error, a silence of
  // kIdleMs, an oversized request or the stop request.
  for (;;) {
    while (reader.state() == BoardRequestReader::More) {
      int n = recv(connection, buffer, sizeof buffer, 0);
      if (n == 0) {
        reader.Finish();
        break;
      }
      if (n < 0) break;  // error or silent too long: the request is dropped
      reader.Feed(buffer, static_cast<size_t>(n));
    }
    if (reader.state() == BoardRequestReader::TooLong) {
      LogTrace("RRESV", FormatStdString("%s:%d#", sender.c_str(), port) + "(too long)", "NONE");
      std::string reply = FormatBoardReply("NONE");
      send(connection, reply.data(), static_cast<int>(reply.size()), 0);
      closesocket(connection);
      return false;
    }
    if (reader.state() != BoardRequestReader::Complete) {
      closesocket(connection);
      return false;
    }
    if (IsBoardStopRequest(reader.Raw())) {
      // The stop request counts when it comes from this PC itself; from elsewhere it falls
      // through, gets NONE and never reaches RunBoardCommand.
      if (sender == kLoopback) {
        std::string reply = FormatBoardReply("SHOUTDOWN");
        send(connection, reply.data(), static_cast<int>(reply.size()), 0);
        LogTrace("RRESV", FormatStdString("%s:%d#9999 ", sender.c_str(), port), "SHOUTDOWN");
        shutdown(connection, SD_RECEIVE);
        closesocket(connection);
        return true;
      }
    }
    std::string text = reader.Text();
    std::string replyText = IsBoardStopRequest(reader.Raw()) ? std::string("NONE") : RunBoardCommand(app, sender, text);
    std::string target = FormatStdString("%s:%d#", sender.c_str(), port) + MaskBoardRequest(text);
    if (target.size() > kBoardRequestMax) target.resize(kBoardRequestMax);
    LogTrace("RRESV", target, replyText);
    std::string reply = FormatBoardReply(replyText);
    send(connection, reply.data(), static_cast<int>(reply.size()), 0);
    reader.Next();
  }
}

}  // namespace

UINT __cdecl BoardServerThread(LPVOID param) {
  appTavLumora& app = *static_cast<appTavLumora*>(param);
  WSADATA data;
  WSAStartup(MAKEWORD(2, 0), &data);
  int port;
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    port = app.m_port;
  }
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<u_short>(port));
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  // A failure here is logged and then ends in the loop below: accept fails on a socket that does
  // not listen, which runs the clean-up and returns 1.
  if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      listen(listener, 1) != 0)
    LogWarn(FormatStdString("電子黒板連携の待ち受けを開始できません(ポート%d, エラー%d)", port, WSAGetLastError()), "TavLumora",
            "BoardServerThread()");
  for (;;) {
    sockaddr_in from = {};
    int size = sizeof from;
    SOCKET connection = listener == INVALID_SOCKET ? INVALID_SOCKET : accept(listener, reinterpret_cast<sockaddr*>(&from), &size);
    if (connection == INVALID_SOCKET) {
      LogInfo("ServerMain Err", "TavLumora", "Server Down");
      if (listener != INVALID_SOCKET) {
        shutdown(listener, SD_BOTH);
        closesocket(listener);
      }
      WSACleanup();
      return 1;
    }
    char address[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    // Connections are served one at a time on this thread, so their commands do not overlap and a
    // second caller waits until the first connection closes. Return 0 marks a requested stop, 1 a
    // failed socket.
    if (ServeConnection(app, connection, address, port)) {
      closesocket(listener);
      WSACleanup();
      return 0;
    }
  }
}
