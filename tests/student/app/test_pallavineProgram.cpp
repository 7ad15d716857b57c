// The built program (the x86-64 twin of the deliverable) started against the stand-in
// server: old download files go, the start page is requested, config.ini is not written,
// and WM_CLOSE with "はい" ends it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "standin/schoolserver/SchoolServer.h"
#include "support/files.h"

namespace {

// Being in the unnamed namespace, this does not clash with the helper of the same name in the
// other test of the program's files.
std::string WindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') {
    std::replace(path.begin(), path.end(), '/', '\\');
    path = "Z:" + path;
  }
  return path;
}

// Collects top-level windows only. The callback is a plain function pointer and can capture
// nothing, so the process id and the result list travel through the LPARAM.
std::vector<HWND> VisibleWindowsOf(DWORD processId) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search = {processId, {}};
  EnumWindows(
      [](HWND window, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s->pid && IsWindowVisible(window)) s->found.push_back(window);
        // TRUE keeps the enumeration going; FALSE would stop it at this window.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls every 50 ms and looks once more after the last sleep, so 10000 ms means at most 201 calls
// of `done`. Only the sleeps are counted: a slow `done` makes the wait longer.
template <class F>
bool WaitFor(F done, DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 50) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

}  // namespace

TEST(PallavineProgram, StartsAgainstTheServerAndEndsOnCloseWithYes) {
  standin::SchoolServer server;
  ASSERT_TRUE(server.Start(0));
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string root = std::string(temp) + "pallv_prog_" + std::to_string(GetCurrentProcessId());
  // The process id keeps runs at the same time apart, but ids are reused, so a folder left by an
  // earlier run is cleared first.
  RemoveTree(root);
  CreateDirectoryA(root.c_str(), nullptr);
  // The program runs from a copy in its own folder, which is also its current directory, so the
  // config.ini written there belongs to this test alone.
  const std::string exe = root + "\\pallavine.exe";
  ASSERT_TRUE(CopyFileA(WindowsPath(PALLAVINE_X64_EXE).c_str(), exe.c_str(), FALSE));
  const std::string start = server.BaseUrl() + "slatehouse/classworkstudent/top.action";
  const std::string config = "[config]\r\nmenu=1\r\n[worksheet]\r\ntest=off\r\n[start]\r\nurl=" + start + "\r\n";
  WriteFileText(root + "\\config.ini", config);
  // Download files of an earlier run go; other names stay.
  WriteFileText(std::string(temp) + "tbl31337", "old");
  // Just one character longer than the name above: a cleanup that matched by prefix alone would
  // take this file too.
  WriteFileText(std::string(temp) + "tbl31337x", "not ours");

  // The quotes keep a temp path with spaces in one piece, and CreateProcessA wants a writable
  // buffer for the command line.
  std::string line = "\"" + exe + "\"";
  STARTUPINFOA startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, root.c_str(), &startup,
                             &process));
  auto requested = [&] {
    for (const auto& r : server.Requests())
      if (r.target == "/slatehouse/classworkstudent/top.action") return true;
    return false;
  };
  // Waiting for the request first gives the program time to start; checked right after
  // CreateProcessA, the old file could still be there.
  EXPECT_TRUE(WaitFor(requested, 20000));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((std::string(temp) + "tbl31337").c_str()));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((std::string(temp) + "tbl31337x").c_str()));
  DeleteFileA((std::string(temp) + "tbl31337x").c_str());

  HWND main = nullptr;
  EXPECT_TRUE(WaitFor(
      [&] {
        std::vector<HWND> windows = VisibleWindowsOf(process.dwProcessId);
        main = windows.empty() ? nullptr : windows[0];
        return main != nullptr;
      },
      10000));
  if (main) {
    // Posted, not sent: a send would block until the program had handled the close, and the
    // question it asks meanwhile could not be answered from here.
    PostMessageW(main, WM_CLOSE, 0, 0);
    // The end question is a second window of the program; Enter answers its first button.
    HWND box = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
          for (HWND w : VisibleWindowsOf(process.dwProcessId))
            if (w != main) box = w;
          return box != nullptr;
        },
        10000));
    if (box) {
      // The last argument is laid out as for a real key: repeat count 1 in the low word and scan
      // code 0x1C above it. The key-up adds the two top bits, for "was down" and "is released".
      PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0x001C0001);
      PostMessageW(box, WM_KEYUP, VK_RETURN, 0xC01C0001);
    }
  }
  DWORD wait = WaitForSingleObject(process.hProcess, 15000);
  EXPECT_EQ(WAIT_OBJECT_0, wait);
  // A program that hangs is ended by force. Termination is not immediate, hence the second wait:
  // the copied exe cannot be deleted while it still runs. After a normal end that wait returns at
  // once.
  if (wait != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  WaitForSingleObject(process.hProcess, 5000);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  EXPECT_EQ(config, ReadFileText(root + "\\config.ini"));  // the program never writes it
  RemoveTree(root);
  server.Stop();
}
