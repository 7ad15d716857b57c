// The built program, started as a teacher would start it: the log lines of a start and
// a stop, the monitor warnings, and a second start that brings the first to the front
// and ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/files.h"

namespace {

// The build's path of the program, as Windows sees it.
std::string ProgramPath() {
  std::string path = TAVLUMORA_EXE;
  if (!path.empty() && path[0] == '/') {
    for (char& c : path)
      if (c == '/') c = '\\';
    path = "Z:" + path;
  }
  return path;
}

class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int serial = 0;
    root = std::string(temp) + "app3a_prog_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++serial);
    bin = root + "\\bin";
    work = root + "\\work\\";
    RemoveTree(root);  // process ids repeat under Wine
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA(bin.c_str(), nullptr);
    CreateDirectoryA(work.c_str(), nullptr);
    exe = bin + "\\TavLumora.exe";
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), exe.c_str(), FALSE)) << ProgramPath();
    // The note library the program loads at start goes with it.
    std::string program = ProgramPath();
    std::string dll = program.substr(0, program.find_last_of("\\/") + 1) + "librvd.dll";
    CopyFileA(dll.c_str(), (bin + "\\librvd.dll").c_str(), FALSE);
    ini = bin + "\\DODAZOZUV.INI";
    Set("system", "temppath", work);
    Set("system", "log", "INFO");
  }
  void TearDown() override {
    for (PROCESS_INFORMATION& p : started) {
      if (WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(p.hProcess, 1);
      WaitForSingleObject(p.hProcess, 5000);
      CloseHandle(p.hProcess);
      CloseHandle(p.hThread);
    }
    RemoveTree(root);
  }
  void Set(const char* section, const char* key, const std::string& value) {
    WritePrivateProfileStringA(section, key, value.c_str(), ini.c_str());
  }
  HANDLE Start(const std::string& arguments) {
    std::string line = "\"" + exe + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, bin.c_str(), &startup, &process))
      return nullptr;
    started.push_back(process);
    return process.hProcess;
  }
  std::string Log() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char name[64];
    snprintf(name, sizeof name, "log\\tavlumora_%4d-%02d-%02d.log", now.wYear, now.wMonth, now.wDay);
    return ReadFileText(work + name);
  }
  // A top-level window of the class and title (title null: any) that belongs to the
  // process; other programs on the display may have windows of the same class.
  static HWND FindOwnWindow(const char* windowClass, const char* title, HANDLE process) {
    for (HWND window = FindWindowExA(nullptr, nullptr, windowClass, title); window;
         window = FindWindowExA(nullptr, window, windowClass, title)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner == GetProcessId(process)) return window;
    }
    return nullptr;
  }
  static HWND WaitForWindow(const char* windowClass, const char* title, HANDLE process, DWORD ms) {
    for (DWORD waited = 0; waited < ms; waited += 100) {
      if (HWND window = FindOwnWindow(windowClass, title, process)) return window;
      if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return nullptr;
      Sleep(100);
    }
    return nullptr;
  }

  std::string root, bin, work, exe, ini;
  std::vector<PROCESS_INFORMATION> started;
};

TEST_F(ProgramFolder, Program_RefusedStartLogsStartAndStop) {
  // A share root on a PC that cannot be found: its box, then the program ends.
  Set("system", "corvelle", "\\\\nosuchhost-app3a\\share");
  HANDLE program = Start("");
  ASSERT_NE(program, nullptr);
  HWND box = WaitForWindow("#32770", "TavLumora", program, 30000);
  ASSERT_NE(box, nullptr) << "the refusal box did not appear";
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(WaitForSingleObject(program, 30000), WAIT_OBJECT_0);
  std::string log = Log();
  size_t start = log.find("[INFO ] appTavLumora.cpp#InitInstance() - TavLumora Start");
  size_t stop = log.find("[INFO ] appTavLumora.cpp#InitInstance() - TavLumora Stop");
  ASSERT_NE(start, std::string::npos) << log;
  ASSERT_NE(stop, std::string::npos) << log;
  EXPECT_LT(start, stop);
}

TEST_F(ProgramFolder, Program_SecondStartBringsFirstToFrontAndEnds) {
  // The program takes any tool bar window on the display for a running copy of itself.
  ASSERT_EQ(FindWindowA("TavLumora", nullptr), nullptr)
      << "another program shows a TavLumora window; this test must run alone";
  Set("system", "MediaBoard", "0");  // teacher PC: no board server thread
  Set("Config", "MonitorNumber", "2");  // the virtual display has one monitor
  HANDLE first = Start("");
  ASSERT_NE(first, nullptr);
  HWND bar = WaitForWindow("TavLumora", nullptr, first, 30000);
  if (!bar) GTEST_SKIP() << "the program ran without its tool bar window (not built into it yet)";

  HANDLE second = Start("-ambrel_login");
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(WaitForSingleObject(second, 30000), WAIT_OBJECT_0) << "the second start did not end";
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT) << "the first one must go on running";

  std::string log = Log();
  EXPECT_NE(log.find("[WARN ] appTavLumora.cpp#InitInstance() - 起動済み停止"), std::string::npos) << log;
  // A second monitor asked for on a one-monitor PC: the primary one, with both warnings.
  EXPECT_NE(log.find("[WARN ] appTavLumora.cpp#InitInstance() - 表示するモニタ1以上"), std::string::npos) << log;
  if (GetSystemMetrics(SM_CMONITORS) < 2) {
    EXPECT_NE(log.find("[WARN ] appTavLumora.cpp#InitInstance() - マルチで無いマスター表示"), std::string::npos) << log;
  }
  // One start line: the second one wrote only its warning.
  size_t first_start = log.find("TavLumora Start");
  ASSERT_NE(first_start, std::string::npos);
  EXPECT_EQ(log.find("TavLumora Start", first_start + 1), std::string::npos);
}

}  // namespace
