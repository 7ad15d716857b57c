#pragma once
// The board link's test fixture: the server thread of the test process as blackboard
// PC on a free loopback port, a main window that records what the thread posts to it,
// and a raw client that sends chosen bytes from a chosen loopback address.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <string>
#include <vector>

#include "classlib/sync.h"
#include "classlib/wnd.h"
#include "support/loopback_port.h"
#include "teacher/app/appTavLumora.h"

// A top-level window that keeps the commands and messages it receives.
class RecordingWindow : public CWnd {
 public:
  struct Message {
    UINT message;
    WPARAM wParam;
  };
  explicit RecordingWindow(const char* title = "board test main", const char* className = "BoardTestWindow") {
    WNDCLASSA wc = {};
    if (!GetClassInfoA(GetModuleHandleA(nullptr), "BoardTestWindow", &wc)) {
      wc.lpfnWndProc = ::DefWindowProcA;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "BoardTestWindow";
      RegisterClassA(&wc);
    }
    CreateEx(0, className, title, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr);
  }
  ~RecordingWindow() override {
    if (m_hWnd) DestroyWindow();
    for (char* block : m_blocks) delete[] block;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND || message == WM_SYSCOMMAND || message == WM_APP + 13 || message == WM_CLOSE) {
      m_got.push_back({message, wParam});
      if (message == WM_APP + 13) m_blocks.push_back(reinterpret_cast<char*>(lParam));
      if (message == WM_COMMAND && m_popOnCommand) {
        m_popOnCommand = false;
        ::DestroyWindow(m_hWnd);
        theApp.PopWindow(this);
        return 0;
      }
      if (message == WM_SYSCOMMAND || message == WM_CLOSE) return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  bool Got(UINT message, WPARAM wParam) const {
    for (const Message& m : m_got)
      if (m.message == message && LOWORD(m.wParam) == LOWORD(wParam)) return true;
    return false;
  }
  std::vector<WPARAM> Commands() const {
    std::vector<WPARAM> ids;
    for (const Message& m : m_got)
      if (m.message == WM_COMMAND) ids.push_back(LOWORD(m.wParam));
    return ids;
  }
  std::vector<Message> m_got;
  std::vector<char*> m_blocks;
  bool m_popOnCommand = false;
};

// Pumps this thread's messages until done() holds, for at most ms; answers done().
template <class Done>
inline bool PumpUntil(Done done, DWORD ms = 30000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

inline void PumpFor(DWORD ms) {
  DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  } while (GetTickCount() - start < ms);
}

// Sends the pieces (each its own send, pauseMs apart) from the local address to
// 127.0.0.1:port and returns every byte received until the close (or 5 s of silence).
inline std::string RawExchange(const char* from, int port, const std::vector<std::string>& pieces, DWORD pauseMs = 0) {
  AfxSocketInit();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from, &local.sin_addr);
  bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in remote = {};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<u_short>(port));
  remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string got;
  if (connect(s, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    closesocket(s);
    return "<no connect>";
  }
  BOOL noDelay = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i && pauseMs) Sleep(pauseMs);
    send(s, pieces[i].data(), static_cast<int>(pieces[i].size()), 0);
  }
  shutdown(s, SD_SEND);
  DWORD wait = 5000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
  char buffer[4096];
  int n;
  while ((n = recv(s, buffer, sizeof buffer, 0)) > 0) got.append(buffer, static_cast<size_t>(n));
  closesocket(s);
  return got;
}

// The reply texts (up to each NUL) of raw reply bytes.
inline std::string FirstReplyText(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

// Appends what a peer receives on c to got, until the three NULs that end a board
// request or the connection's end.
inline void ReceiveBoardRequest(SOCKET c, std::string& got) {
  char buffer[4096];
  int n;
  while (got.find(std::string(3, '\0')) == std::string::npos && (n = recv(c, buffer, sizeof buffer, 0)) > 0)
    got.append(buffer, static_cast<size_t>(n));
}

// A peer of the test's own that answers one connection with fixed bytes (none: closes).
struct OneShotPeer {
  explicit OneShotPeer(std::string reply) : m_reply(std::move(reply)) {
    AfxSocketInit();
    m_listener = ListenOnLoopback(1, m_port);
    m_thread = CreateThread(nullptr, 0, &OneShotPeer::Run, this, 0, nullptr);
  }
  ~OneShotPeer() {
    // Closing the listener ends an accept that nobody answered.
    closesocket(m_listener);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
  }
  static DWORD WINAPI Run(void* self) {
    OneShotPeer& peer = *static_cast<OneShotPeer*>(self);
    SOCKET c = accept(peer.m_listener, nullptr, nullptr);
    if (c == INVALID_SOCKET) return 0;
    DWORD wait = 5000;
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
    ReceiveBoardRequest(c, peer.m_request);
    if (!peer.m_reply.empty()) send(c, peer.m_reply.data(), static_cast<int>(peer.m_reply.size()), 0);
    shutdown(c, SD_SEND);
    closesocket(c);
    return 0;
  }
  std::string m_reply;
  std::string m_request;  // the bytes received
  SOCKET m_listener;
  int m_port = 0;
  HANDLE m_thread;
};

// The blackboard PC of the test: theApp as a blackboard with its server thread running.
class BoardServerRun {
 public:
  explicit BoardServerRun(CWnd* main) {
    m_port = FreeLoopbackPort();
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_port = m_port;
      theApp.m_mediaBoard = 1;
      theApp.m_pMainWnd = main;
      theApp.m_peerHost.Empty();
      theApp.m_peerPort.Empty();
      theApp.m_loginId.Empty();
      theApp.m_windowStack.clear();
    }
    m_thread = AfxBeginThread(BoardServerThread, &theApp, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED, nullptr);
    m_thread->m_bAutoDelete = FALSE;
    m_thread->ResumeThread();
    // The thread listens once it has run a moment; a sender retries its connect.
    for (int i = 0; i < 100; ++i) {
      char reply[1024] = {};
      if (theApp.SendBoardCommand("127.0.0.1", m_port, 5, "", reply) > 0) break;
      Sleep(20);
    }
  }
  ~BoardServerRun() {
    Stop();
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_pMainWnd = nullptr;
    theApp.m_peerHost.Empty();
    theApp.m_loginId.Empty();
    theApp.m_windowStack.clear();
  }
  void Stop() {
    if (!m_thread) return;
    theApp.StopBoardServer(m_thread);
    delete m_thread;
    m_thread = nullptr;
  }
  void Register(const char* host, int userId = 7) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost = host;
    theApp.m_peerPort = "9000";
    theApp.m_loginId = "t01";
    theApp.m_userId = userId;
  }
  std::string Send(int code, const char* payload = "") {
    char reply[1024] = {};
    theApp.SendBoardCommand("127.0.0.1", m_port, code, payload, reply);
    return reply;
  }
  int m_port = 0;
  CWinThread* m_thread = nullptr;
};
