#pragma once
// The driver's side of a two-PC test: orders to PcAgent (tests/e2e/PcAgent.cpp), which
// runs in the other PC's Wine prefix, over loopback. tests/e2e/two_pc.sh starts it and
// gives its port in PC_AGENT_PORT. Window handles are the agent's, as numbers: they mean
// nothing in this prefix.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

class PcAgent {
 public:
  struct Window {
    uint64_t hwnd = 0;
    DWORD pid = 0;
    int id = 0;
    bool visible = false, enabled = false;
    std::string cls, text;
  };

  PcAgent() = default;
  PcAgent(const PcAgent&) = delete;
  PcAgent& operator=(const PcAgent&) = delete;
  ~PcAgent() {
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
  }

  // False when the test does not run through the two-PC wrapper.
  bool Connect() {
    char port[16] = {};
    if (!GetEnvironmentVariableA("PC_AGENT_PORT", port, sizeof port)) return false;
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(atoi(port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      closesocket(m_socket);
      m_socket = INVALID_SOCKET;
      return false;
    }
    BOOL noDelay = TRUE;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    return true;
  }
  bool Connected() const { return m_socket != INVALID_SOCKET; }

  // One order (fields joined by TAB), its reply line; "err no agent" when unconnected or
  // when no reply came within the bound (a wait order's own time plus a minute).
  std::string Order(const std::string& line, DWORD extraMs = 0) {
    if (m_socket == INVALID_SOCKET) return "err no agent";
    DWORD bound = 60000 + extraMs;
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&bound), sizeof bound);
    std::string out = line + "\n";
    if (send(m_socket, out.data(), static_cast<int>(out.size()), 0) != static_cast<int>(out.size()))
      return "err no agent";
    for (;;) {
      size_t end = m_pending.find('\n');
      if (end != std::string::npos) {
        std::string reply = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        return reply;
      }
      char buffer[8192];
      int got = recv(m_socket, buffer, sizeof buffer, 0);
      if (got <= 0) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
        return "err no agent";
      }
      m_pending.append(buffer, got);
    }
  }

  // The program's process id in the other prefix, or 0.
  DWORD Start(const std::string& folder, const std::string& commandLine, const std::vector<std::string>& env = {}) {
    std::string line = "start\t" + folder + "\t" + commandLine;
    for (const std::string& variable : env) line += "\t" + variable;
    std::string reply = Order(line);
    return Ok(reply) ? static_cast<DWORD>(strtoul(reply.c_str() + 3, nullptr, 10)) : 0;
  }
  bool Kill(DWORD pid) { return Ok(Order("kill\t" + std::to_string(pid))); }
  bool Alive(DWORD pid) { return Order("alive\t" + std::to_string(pid)) == "ok 1"; }
  bool WaitExit(DWORD pid, DWORD ms, DWORD* code = nullptr) {
    std::string reply = Order("wait\t" + std::to_string(pid) + "\t" + std::to_string(ms), ms);
    if (!Ok(reply)) return false;
    if (code) *code = static_cast<DWORD>(strtoul(reply.c_str() + 3, nullptr, 10));
    return true;
  }

  std::vector<Window> Windows(DWORD pid = 0) { return List(Order("windows\t" + std::to_string(pid))); }
  std::vector<Window> Children(uint64_t hwnd) { return List(Order("children\t" + std::to_string(hwnd))); }
  // A top-level window of the class and title (nullptr: any) of the process (0: any).
  uint64_t Find(const char* cls, const char* title = nullptr, DWORD pid = 0) {
    for (const Window& w : Windows(pid))
      if ((!cls || w.cls == cls) && (!title || w.text == title)) return w.hwnd;
    return 0;
  }
  // The first descendant with the control id.
  uint64_t FindChild(uint64_t parent, int id) {
    for (const Window& w : Children(parent))
      if (w.id == id) return w.hwnd;
    return 0;
  }
  // Waits (bounded) for Find to succeed.
  uint64_t WaitFind(const char* cls, const char* title, DWORD pid, DWORD ms) {
    for (DWORD start = GetTickCount();;) {
      if (uint64_t hwnd = Find(cls, title, pid)) return hwnd;
      if (GetTickCount() - start > ms || !Connected()) return 0;
      Sleep(100);
    }
  }

  bool Post(uint64_t hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return Ok(Order("post\t" + std::to_string(hwnd) + "\t" + std::to_string(msg) + "\t" + std::to_string(wParam) +
                    "\t" + std::to_string(static_cast<long long>(lParam))));
  }
  // The result, or -1 when the window did not answer within 5 s.
  long long Send(uint64_t hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    std::string reply = Order("send\t" + std::to_string(hwnd) + "\t" + std::to_string(msg) + "\t" +
                              std::to_string(wParam) + "\t" + std::to_string(static_cast<long long>(lParam)));
    return Ok(reply) ? strtoll(reply.c_str() + 3, nullptr, 10) : -1;
  }
  bool SetText(uint64_t hwnd, const std::string& text) {
    return Ok(Order("settext\t" + std::to_string(hwnd) + "\t" + text));
  }
  bool Raise(uint64_t hwnd) { return Ok(Order("raise\t" + std::to_string(hwnd))); }
  // A PNG of the window as the other PC's screen shows it (0: the whole screen).
  bool Shot(const std::string& windowsPath, uint64_t hwnd = 0) {
    return Ok(Order("shot\t" + windowsPath + "\t" + std::to_string(hwnd)));
  }
  // The default value of HKEY_CLASSES_ROOT\key in the other prefix.
  bool RegClass(const std::string& key, const std::string& value) {
    return Ok(Order("regclass\t" + key + "\t" + value));
  }

  static bool Ok(const std::string& reply) { return reply.compare(0, 2, "ok") == 0; }

 private:
  static std::vector<Window> List(const std::string& reply) {
    std::vector<Window> windows;
    if (!Ok(reply) || reply.size() <= 3) return windows;
    std::string body = reply.substr(3);
    size_t start = 0;
    while (start <= body.size()) {
      size_t end = body.find('\x1e', start);
      std::string entry = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
      std::vector<std::string> f;
      size_t at = 0;
      for (;;) {
        size_t sep = entry.find('\x1f', at);
        f.push_back(entry.substr(at, sep == std::string::npos ? std::string::npos : sep - at));
        if (sep == std::string::npos) break;
        at = sep + 1;
      }
      if (f.size() >= 7) {
        Window w;
        w.hwnd = strtoull(f[0].c_str(), nullptr, 10);
        w.pid = static_cast<DWORD>(strtoul(f[1].c_str(), nullptr, 10));
        w.id = atoi(f[2].c_str());
        w.visible = f[3] == "1";
        w.enabled = f[4] == "1";
        w.cls = f[5];
        w.text = f[6];
        windows.push_back(w);
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return windows;
  }

  SOCKET m_socket = INVALID_SOCKET;
  std::string m_pending;
};
