// The other PC's hands in a two-PC test. Under Wine windows are seen only within a
// prefix, so the blackboard PC runs in a prefix of its own and this agent, started there,
// carries out the driver's orders over loopback: start and end programs, list their
// windows, send them messages, raise and photograph them.
//
//   PcAgent.exe PORTFILE   listens on 127.0.0.1 (a free port), writes the port to PORTFILE
//
// One order per line, fields separated by TAB; one reply line, "ok ..." or "err ...".
// Window lists: entries separated by 0x1E, fields (hwnd, pid, id, visible, enabled,
// class, text) by 0x1F. Numbers are decimal.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "teacher/connect/WindowShot.h"

namespace {

// Serves one client at a time on a single thread: main cuts the received bytes into lines, Carry
// runs each order and main sends back its reply as one line. A slow order therefore holds up the
// ones after it. This map holds an open handle by process id, for programs started here and for
// others opened by ProcessOf. The open handle keeps the exit code readable after the end and the
// id from being reused. When the loop ends, main terminates those still running and closes the
// handles.
std::map<DWORD, HANDLE> g_started;

// Empty fields are kept, so n separators give n + 1 fields: "start", TAB, TAB, "x" gives "start",
// "" and "x". An empty line gives one empty field, which is why Carry can read f[0] unchecked.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t end = line.find(separator, start);
    fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}

// Text without leading digits gives 0, which the orders below read as "any process" or "no
// window".
unsigned long long Number(const std::string& text) { return strtoull(text.c_str(), nullptr, 10); }

HWND Handle(const std::string& text) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(Number(text))); }

// A hung window must not hang the agent: text is asked with a bound.
std::string TextOf(HWND window) {
  char text[512] = {};
  DWORD_PTR result = 0;
  // WM_GETTEXT is sent directly because GetWindowText does not fetch the text of controls in
  // another process. With no answer within a second the zeroed buffer gives an empty string;
  // longer texts are cut to 511 characters.
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                      &result);
  text[sizeof text - 1] = '\0';
  return text;
}

// The reader tells the fields apart by position alone, so their order and number are part of the
// protocol.
std::string Describe(HWND window) {
  char className[256] = {};
  GetClassNameA(window, className, sizeof className);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  std::string entry = std::to_string(reinterpret_cast<uintptr_t>(window));
  entry += '\x1f' + std::to_string(pid);
  entry += '\x1f' + std::to_string(GetDlgCtrlID(window));
  // A child whose parent is hidden counts as not visible here, even if its own style says visible.
  entry += '\x1f' + std::string(IsWindowVisible(window) ? "1" : "0");
  entry += '\x1f' + std::string(IsWindowEnabled(window) ? "1" : "0");
  entry += '\x1f' + std::string(className);
  entry += '\x1f' + TextOf(window);
  return entry;
}

// Passed by address through the enumeration calls; pid 0 means windows of every process.
struct Listing {
  DWORD pid;
  std::string text;
};

// Returns TRUE for skipped windows too, since FALSE would stop the enumeration. The separator goes
// in front of each entry but the first, so the list has none at either end.
BOOL CALLBACK AddWindow(HWND window, LPARAM param) {
  Listing* listing = reinterpret_cast<Listing*>(param);
  if (listing->pid) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != listing->pid) return TRUE;
  }
  if (!listing->text.empty()) listing->text += '\x1e';
  listing->text += Describe(window);
  return TRUE;
}

std::string Start(const std::vector<std::string>& f) {
  if (f.size() < 3) return "err start FOLDER COMMANDLINE [NAME=VALUE...]";
  // The program's environment: ours with the order's variables added or replaced.
  std::map<std::string, std::string> variables;
  for (char* block = GetEnvironmentStringsA(), *at = block; at && *at; at += strlen(at) + 1) {
    std::string entry = at;
    // The search starts at 1 because Windows keeps per-drive folders in entries such as
    // "=C:=C:\work", whose name itself begins with "=".
    size_t eq = entry.find('=', 1);
    if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (size_t i = 3; i < f.size(); ++i) {
    size_t eq = f[i].find('=');
    // Runs after our own variables are in the map, so a value from the order wins over one of the
    // same name.
    if (eq != std::string::npos && eq > 0) variables[f[i].substr(0, eq)] = f[i].substr(eq + 1);
  }
  std::string environment;
  for (const auto& v : variables) environment += v.first + "=" + v.second + '\0';
  // A second NUL ends the block: A=1 and B=2 become "A=1", NUL, "B=2", NUL, NUL.
  environment += '\0';
  // A copy, because CreateProcess takes the command line as a writable buffer.
  std::string commandLine = f[2];
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // With no application name, the program is taken from the start of the command line. An empty
  // folder field leaves the program in the agent's own current folder.
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, &environment[0],
                      f[1].empty() ? nullptr : f[1].c_str(), &startup, &process))
    return "err CreateProcess " + std::to_string(GetLastError());
  CloseHandle(process.hThread);
  g_started[process.dwProcessId] = process.hProcess;
  return "ok " + std::to_string(process.dwProcessId);
}

HANDLE ProcessOf(DWORD pid) {
  auto found = g_started.find(pid);
  if (found != g_started.end()) return found->second;
  // The rights match the orders that use the handle: terminate for "kill", synchronize for the
  // waits, query for the exit code. A process opened here joins the map, so it too is ended when
  // the agent ends.
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (process) g_started[pid] = process;
  return process;
}

// An order with too few fields matches no branch and falls through to the "unknown order" reply;
// "start" checks its own fields.
std::string Carry(const std::string& line, bool* quit) {
  std::vector<std::string> f = Split(line, '\t');
  const std::string& order = f[0];
  if (order == "start") return Start(f);
  if (order == "quit") {
    *quit = true;
    return "ok";
  }
  if (order == "kill" && f.size() >= 2) {
    HANDLE process = ProcessOf(static_cast<DWORD>(Number(f[1])));
    if (!process) return "err no such process";
    TerminateProcess(process, 1);
    // TerminateProcess only begins the ending, so the reply is held back for up to 10 seconds
    // until the process is gone.
    WaitForSingleObject(process, 10000);
    return "ok";
  }
  // "alive" is a wait of 0 ms: still running gives "ok 1", ended or unknown gives "ok 0". "wait"
  // replies with the exit code, or "err running" when the time is up.
  if ((order == "wait" && f.size() >= 3) || (order == "alive" && f.size() >= 2)) {
    HANDLE process = ProcessOf(static_cast<DWORD>(Number(f[1])));
    if (!process) return order == "alive" ? "ok 0" : "err no such process";
    DWORD ms = order == "wait" ? static_cast<DWORD>(Number(f[2])) : 0;
    if (WaitForSingleObject(process, ms) != WAIT_OBJECT_0) return order == "alive" ? "ok 1" : "err running";
    if (order == "alive") return "ok 0";
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return "ok " + std::to_string(code);
  }
  if (order == "windows") {
    Listing listing{f.size() >= 2 ? static_cast<DWORD>(Number(f[1])) : 0, ""};
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&listing));
    return "ok " + listing.text;
  }
  if (order == "children" && f.size() >= 2) {
    Listing listing{0, ""};
    // Takes in nested descendants, not just direct children; pid 0 in the listing leaves out the
    // process filter.
    EnumChildWindows(Handle(f[1]), AddWindow, reinterpret_cast<LPARAM>(&listing));
    return "ok " + listing.text;
  }
  if ((order == "post" || order == "send") && f.size() >= 5) {
    HWND window = Handle(f[1]);
    UINT message = static_cast<UINT>(Number(f[2]));
    WPARAM wParam = static_cast<WPARAM>(Number(f[3]));
    // Parsed as signed, so that a negative lParam such as -1 can be written in an order.
    LPARAM lParam = static_cast<LPARAM>(strtoll(f[4].c_str(), nullptr, 10));
    if (order == "post") return PostMessageA(window, message, wParam, lParam) ? "ok" : "err post";
    DWORD_PTR result = 0;
    // "send" waits up to 5 seconds for the window's answer and returns it, while "post" above only
    // queues the message.
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result)) return "err send";
    return "ok " + std::to_string(static_cast<long long>(result));
  }
  if (order == "settext" && f.size() >= 3) {
    DWORD_PTR result = 0;
    // Windows copies the WM_SETTEXT string into the other process, so a pointer into this one
    // works.
    return SendMessageTimeoutA(Handle(f[1]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(f[2].c_str()),
                               SMTO_ABORTIFHUNG, 5000, &result)
               ? "ok"
               : "err settext";
  }
  if (order == "raise" && f.size() >= 2) {
    HWND window = Handle(f[1]);
    if (!IsWindow(window)) return "err no such window";
    // A minimized window is restored first, as a change of order alone would leave it an icon.
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
    return "ok";
  }
  if (order == "shot" && f.size() >= 3) {
    HWND window = Handle(f[2]);
    // Window 0 asks for a picture of the whole desktop.
    if (!window) window = GetDesktopWindow();
    if (!IsWindow(window)) return "err no such window";
    return SaveWindowShot(window, f[1].c_str()) ? "ok" : "err shot";
  }
  if (order == "regclass" && f.size() >= 3) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, f[1].c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return "err regclass";
    // The null name sets the key's default value. The size counts the closing NUL, so "abc" is
    // stored as 4 bytes.
    LONG set = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(f[2].c_str()),
                              static_cast<DWORD>(f[2].size() + 1));
    RegCloseKey(key);
    return set == ERROR_SUCCESS ? "ok" : "err regclass";
  }
  return "err unknown order: " + order;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: PcAgent.exe PORTFILE\n");
    return 2;
  }
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  // The address still has port 0, so bind picks a free one; getsockname then writes the chosen
  // port back into address for the port file.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    fprintf(stderr, "PcAgent: cannot listen (%d)\n", WSAGetLastError());
    return 1;
  }
  // Written under another name first: the wrapper must never read half a number.
  std::string part = std::string(argv[1]) + ".part";
  if (FILE* file = fopen(part.c_str(), "wb")) {
    fprintf(file, "%d\n", ntohs(address.sin_port));
    fclose(file);
  }
  MoveFileExA(part.c_str(), argv[1], MOVEFILE_REPLACE_EXISTING);
  printf("PcAgent listening on 127.0.0.1:%d\n", ntohs(address.sin_port));
  // Output to a pipe or file is buffered, and without the flush the line could stay unseen while
  // the agent runs.
  fflush(stdout);

  bool quit = false;
  while (!quit) {
    SOCKET client = accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) break;
    // Belongs to one connection: an unfinished line is dropped when its client leaves.
    std::string pending;
    char buffer[4096];
    int got;
    while (!quit && (got = recv(client, buffer, sizeof buffer, 0)) > 0) {
      pending.append(buffer, got);
      size_t end;
      // TCP keeps no line borders, so one recv may bring several orders or part of one. "a\nb"
      // runs "a" and keeps "b" until its line end arrives.
      while (!quit && (end = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string reply = Carry(line, &quit);
        // The client reads one line per order, and window texts may hold line breaks, so these
        // become spaces.
        for (char& c : reply)
          if (c == '\n' || c == '\r') c = ' ';
        reply += '\n';
        send(client, reply.data(), static_cast<int>(reply.size()), 0);
      }
    }
    closesocket(client);
  }
  closesocket(listener);
  // Programs it started end with it.
  for (auto& started : g_started) {
    // A wait of 0 ms only asks whether the process is still running; one that has ended just has
    // its handle closed.
    if (WaitForSingleObject(started.second, 0) == WAIT_TIMEOUT) TerminateProcess(started.second, 1);
    CloseHandle(started.second);
  }
  return 0;
}
