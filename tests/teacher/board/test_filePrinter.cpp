// Printing through Wine's PostScript driver onto the file printer: the printer is
// installed for this program and removed at its end (the program runs alone). What it
// prints is read back as PostScript, and its first page drawn by Ghostscript.
// Not exercised here: vendor drivers, paper sizes, choosing among printers, copies made
// by a driver.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_test_app.h"
#include "print_test_support.h"
#include "standin/fileprinter/FilePrinter.h"

namespace {

using picture_fixtures::Rgb;
using namespace print_test;

const std::string kUnixFile = "/tmp/tavlumora-file-printer-" + std::to_string(GetCurrentProcessId()) + ".ps";

std::string WindowsPath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Starts a Unix program (Wine runs it as a native process, whose handle cannot be waited
// for: the caller waits for its output).
bool StartUnix(std::string commandLine) {
  STARTUPINFOA start = {sizeof start};
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Presses OK in the printer set-up dialog the print dialog opens.
int g_setupDialogs = 0;
BOOL CALLBACK CloseSetupDialog(HWND window, LPARAM) {
  char title[64] = {}, cls[16] = {};
  GetWindowTextA(window, title, sizeof title);
  GetClassNameA(window, cls, sizeof cls);
  if (lstrcmpA(cls, "#32770") == 0 && lstrcmpA(title, "画面の印刷") != 0 && IsWindowVisible(window)) {
    ++g_setupDialogs;
    PostMessageA(window, WM_COMMAND, IDOK, 0);
  }
  return TRUE;
}
void CALLBACK SetupDialogTimer(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), CloseSetupDialog, 0);
}

class FilePrinter : public BoardTest {
 protected:
  static void SetUpTestSuite() {
    DeleteFileA(WindowsPath(kUnixFile).c_str());
    std::string error;
    installed_ = InstallFilePrinter(kUnixFile, &error);
    EXPECT_TRUE(installed_) << error;
  }
  static void TearDownTestSuite() {
    EXPECT_TRUE(RemoveFilePrinter());
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterA(const_cast<char*>(kFilePrinterName), &printer, nullptr)) << "the printer is gone";
    if (printer) ClosePrinter(printer);
    DeleteFileA(WindowsPath(kUnixFile).c_str());
  }
  void SetUp() override {
    BoardTest::SetUp();
    ASSERT_TRUE(installed_);
    lesson_ = root_ + "12_demo\\";
    lesson_folder::MakeFolders(lesson_);
    SetLesson(lesson_);
    theApp.m_boardDisplayMode = 3;
    theApp.SelectPrinter(nullptr, nullptr);
  }
  void TearDown() override { theApp.SelectPrinter(nullptr, nullptr); }

  static bool installed_;
  std::string lesson_;
};
bool FilePrinter::installed_ = false;

TEST_F(FilePrinter, PrintDialogAndPostScriptOfTwoWorks) {
  // The print dialog on the installed printer: its set-up dialog, three copies.
  PrintDialogRun dialog;
  int lower = 0, upper = 0;
  dialog.step = [&](PrintDialogRun& d) {
    EXPECT_EQ(kFilePrinterName, Text(d, 1262));
    d.m_copiesSpin.GetRange32(lower, upper);
    d.CheckDlgButton(1264, BST_CHECKED);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1264, BN_CLICKED), 0);
    EXPECT_EQ("保存する", Text(d, IDOK));
    d.CheckDlgButton(1264, BST_UNCHECKED);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1264, BN_CLICKED), 0);
    UINT_PTR timer = SetTimer(nullptr, 0, 50, SetupDialogTimer);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(1263, BN_CLICKED), 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(kFilePrinterName, Text(d, 1262));
    SetDlgItemTextA(d.m_hWnd, 1269, "3");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(1, g_setupDialogs) << "the set-up dialog opened";
  EXPECT_EQ(1, lower);
  EXPECT_EQ(2000, upper);

  // Two works, the first a red picture of the page's proportions.
  std::vector<std::string> works;
  for (int i = 1; i <= 2; ++i) {
    lesson_folder::Work work;
    work.member = "U00100" + std::to_string(i);
    work.file = "0412_1030_" + std::to_string(i) + ".png";
    work.bytes = lesson_folder::MakeSolidPng(1162, 680, i == 1 ? Rgb(220, 0, 0) : Rgb(0, 0, 220));
    works.push_back(lesson_folder::AddWork(lesson_, work));
  }
  ProcessPrint process;
  process.m_mode = 0;
  process.m_showLabels = true;
  for (const std::string& path : works) process.m_works.push_back({path.c_str(), "1番　生徒"});
  process.TakeApplicationInputs();
  EXPECT_EQ(IDOK, process.DoModal());

  const std::string psPath = WindowsPath(kUnixFile);
  std::string ps;
  for (int i = 0; i < 600 && ps.find("%%EOF") == std::string::npos; ++i) {  // at most 30 s
    ps = ReadFileText(psPath);
    Sleep(50);
  }
  ASSERT_FALSE(ps.empty()) << "nothing printed into " << kUnixFile;
  EXPECT_NE(std::string::npos, ps.find("%%Title:")) << ps.substr(0, 400);
  EXPECT_NE(std::string::npos, ps.find("%%Orientation: Landscape"));
  EXPECT_NE(std::string::npos, ps.find("%cupsJobTicket: copies=3"));
  int pages = 0;
  for (size_t at = ps.find("%%Page:"); at != std::string::npos; at = ps.find("%%Page:", at + 1)) ++pages;
  EXPECT_EQ(2, pages);

  // Page 1 through Ghostscript: the red work and its black frame.
  const std::string png = "/tmp/tavlumora-file-printer-" + std::to_string(GetCurrentProcessId()) + ".png";
  DeleteFileA(WindowsPath(png).c_str());
  ASSERT_TRUE(StartUnix("/usr/bin/gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r40 -dFirstPage=1 -dLastPage=1 "
                        "-sOutputFile=" + png + " " + kUnixFile));
  Picture page;
  for (int i = 0; i < 300 && page.width == 0; ++i) {
    Sleep(100);
    page = ReadPng(WindowsPath(png));
  }
  ASSERT_GT(page.width, 0) << "Ghostscript (scripts/setup installs it) drew no page";
  DeleteFileA(WindowsPath(png).c_str());
  int red = 0, dark = 0;
  for (COLORREF p : page.pixels) {
    red += GetRValue(p) > 180 && GetGValue(p) < 60 && GetBValue(p) < 60;
    dark += GetRValue(p) < 60 && GetGValue(p) < 60 && GetBValue(p) < 60;
  }
  EXPECT_GT(red, page.width * page.height / 3) << "the work fills most of the page";
  EXPECT_GT(dark, page.width) << "frame and label";
}

}  // namespace
