// Board link round trips through SendBoardCommand and BoardServerThread on loopback, next
// to a plain Winsock exchange of the same bytes (connect, one send, read to the reply's
// NUL, close) in the same run. The link should stay within 3x of the plain exchange: a
// request or reply sent in pieces would stall on delayed acknowledgement instead.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "support/BoardFixture.h"
#include "teacher/connect/BoardProtocol.h"

namespace {

const std::string kLongRecord = "9,0,0,0,0,0,0,0,0,0,0,0," + std::string(1950, 'x') + ",0,0,0,0,0,0,0";

// Answers each connection's request with a fixed reply, as plainly as sockets allow.
class PlainPeer {
 public:
  explicit PlainPeer(std::string reply) : m_reply(FormatBoardReply(reply)) {
    m_listener = ListenOnLoopback(4, m_port);
    m_thread = CreateThread(nullptr, 0, &PlainPeer::Run, this, 0, nullptr);
  }
  ~PlainPeer() {
    closesocket(m_listener);
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
  }
  static DWORD WINAPI Run(void* self) {
    PlainPeer& peer = *static_cast<PlainPeer*>(self);
    for (;;) {
      SOCKET c = accept(peer.m_listener, nullptr, nullptr);
      if (c == INVALID_SOCKET) return 0;
      std::string got;
      ReceiveBoardRequest(c, got);
      send(c, peer.m_reply.data(), static_cast<int>(peer.m_reply.size()), 0);
      closesocket(c);
    }
  }
  std::string m_reply;
  SOCKET m_listener;
  int m_port = 0;
  HANDLE m_thread;
};

std::string PlainExchange(int port, const std::string& request) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<u_short>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  send(s, request.data(), static_cast<int>(request.size()), 0);
  char buffer[1024];
  std::string got;
  int n;
  while (got.find('\0') == std::string::npos && (n = recv(s, buffer, sizeof buffer, 0)) > 0)
    got.append(buffer, static_cast<size_t>(n));
  closesocket(s);
  return got;
}

void BM_Plain999(benchmark::State& state) {
  AfxSocketInit();
  PlainPeer peer("END");
  const std::string request = FormatBoardRequest(999, "");
  for (auto _ : state) benchmark::DoNotOptimize(PlainExchange(peer.m_port, request));
}

void BM_Plain401Long(benchmark::State& state) {
  AfxSocketInit();
  PlainPeer peer("ok");
  const std::string request = FormatBoardRequest(401, kLongRecord);
  for (auto _ : state) benchmark::DoNotOptimize(PlainExchange(peer.m_port, request));
}

void LinkRoundTrip(benchmark::State& state, int code, const std::string& payload, const char* expected) {
  RecordingWindow main;
  BoardServerRun server(&main);
  server.Register("127.0.0.1");
  for (auto _ : state) {
    char reply[1024] = {};
    theApp.SendBoardCommand("127.0.0.1", static_cast<UINT>(server.m_port), code, payload.c_str(), reply);
    if (strcmp(reply, expected) != 0) {
      state.SkipWithError("unexpected reply");
      break;
    }
    MSG msg;  // the thread's posts to the main window, drained without waiting
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
}

void BM_Link999(benchmark::State& state) { LinkRoundTrip(state, 999, "", "END"); }
void BM_Link401Long(benchmark::State& state) { LinkRoundTrip(state, 401, kLongRecord, "ok"); }

}  // namespace

BENCHMARK(BM_Plain999)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Link999)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain401Long)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Link401Long)->Unit(benchmark::kMicrosecond);
