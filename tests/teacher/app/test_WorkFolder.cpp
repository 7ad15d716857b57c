// Browser feature values, the cookie pattern, marker.bat and shortcut files.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "teacher/app/WorkFolder.h"

namespace {

// Each version string passes through BrowserMajorVersion and then BrowserFeaturesForVersion. The
// emulation value is the major version times 1000, as 9 gives 9000, but 12 falls back to 10000.
// Version 8 gets its emulation value without the script and GPU ones, and version 7, an empty
// string and text without a number write nothing.
TEST(WorkFolder_BrowserFeatures, ValuesByVersion) {
  struct Case {
    const char* svcVersion;
    bool write;
    DWORD emulation;
    bool scriptAndGpu;
  } cases[] = {
      {"", false, 0, false},           {"7.0", false, 0, false},       {"8.0.7600", true, 8000, false},
      {"9.0.8112", true, 9000, true},  {"10.0.9200", true, 10000, true}, {"11.0.9600.19", true, 11000, true},
      {"12.0", true, 10000, true},     {"abc", false, 0, false},
  };
  for (const Case& c : cases) {
    BrowserFeatureValues v = BrowserFeaturesForVersion(BrowserMajorVersion(c.svcVersion));
    EXPECT_EQ(v.write, c.write) << c.svcVersion;
    EXPECT_EQ(v.emulation, c.emulation) << c.svcVersion;
    EXPECT_EQ(v.writeScriptAndGpu, c.scriptAndGpu) << c.svcVersion;
  }
}

// A null host stands for the loopback address.
TEST(WorkFolder_Cookie, PatternUsesHostOrLoopback) {
  EXPECT_EQ(CookiePattern("10.0.0.2"), "@10.0.0.2/");
  EXPECT_EQ(CookiePattern(nullptr), "@127.0.0.1/");
  // Uncut, the pattern would take 402 characters: the at sign, 400 letters and the slash. An
  // overlong host must give a shorter pattern, not fail.
  EXPECT_EQ(CookiePattern(std::string(400, 'h').c_str()).size(), 254u);
}

// The match for the line to replace is case-sensitive, so "Start kept" passes through untouched.
// Each line carries its own line feed in and out.
TEST(WorkFolder_MarkerBat, StartLineReplacedOtherLinesKept) {
  std::vector<std::string> lines = {"@echo off\n", "start http://old/page.html\n", "Start kept\n", "exit\n"};
  // Starts out true so that the check below proves the call itself clears the flag.
  bool unsafe = true;
  std::vector<std::string> out = RewriteMarkerLines(lines, "http://10.0.0.2:8880/slatehouse/", unsafe);
  EXPECT_FALSE(unsafe);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "@echo off\n");
  // The empty pair of quotes is the window title. Without it, the start command would take the
  // quoted address for the title and open no page.
  EXPECT_EQ(out[1], "start \"\" \"http://10.0.0.2:8880/slatehouse/../apk/help/tgl_ex.html\"\n");
  EXPECT_EQ(out[2], "Start kept\n");
  EXPECT_EQ(out[3], "exit\n");
}

// A batch file reads two percent signs as one, so the byte E5 of the encoded path has to be
// written as %%E5 to reach the browser as %E5.
TEST(WorkFolder_MarkerBat, JapanesePathIsEncodedWithItsPercentSignsDoubled) {
  bool unsafe = true;
  std::vector<std::string> out = RewriteMarkerLines({"start x\n"}, "http://10.0.0.2/学校/", unsafe);
  EXPECT_FALSE(unsafe);
  EXPECT_EQ(out, (std::vector<std::string>{
                     "start \"\" \"http://10.0.0.2/%%E5%%AD%%A6%%E6%%A0%%A1/../apk/help/tgl_ex.html\"\n"}));
}

// The addresses fail for different reasons: a quote that would end the argument, a percent sign
// that would expand a variable, a scheme other than http, a line break, and Japanese in the host.
// The start line is then dropped whole, while the other lines stay.
TEST(WorkFolder_MarkerBat, UnsafeAddressLeavesStartLineOut) {
  const char* addresses[] = {"http://h/\" & del /q C:\\x & \"", "http://h/%PATH%/", "ftp://h/", "http://h/a\r\nb",
                             "http://学校/"};
  for (const char* address : addresses) {
    bool unsafe = false;
    std::vector<std::string> out = RewriteMarkerLines({"rem\n", "start x\n"}, address, unsafe);
    EXPECT_TRUE(unsafe) << address;
    EXPECT_EQ(out, (std::vector<std::string>{"rem\n"})) << address;
  }
}

TEST(WorkFolder_Shortcut, WritesLinkFileWithDescription) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id keeps test runs that overlap from sharing a folder.
  std::string folder = std::string(temp) + "app3a_shortcut_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string target = folder + "\\target.txt";
  HANDLE file = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  std::string link = folder + "\\login.lnk";
  // No icon file is made here: the link only stores the path.
  std::string icon = folder + "\\tgl.ico";
  ASSERT_TRUE(CreateShortcut(link.c_str(), target.c_str(), icon.c_str()));
  EXPECT_NE(GetFileAttributesA(link.c_str()), INVALID_FILE_ATTRIBUTES);
  LinkContents contents = ReadLink(link);
  ASSERT_TRUE(contents.loaded);
  EXPECT_EQ(contents.description, "コルベル");
  EXPECT_EQ(contents.workingFolder, folder);  // the target's folder
  EXPECT_EQ(contents.iconFile, icon);
  EXPECT_EQ(contents.iconIndex, 1);
  // The files go first because RemoveDirectoryA removes only an empty folder.
  DeleteFileA(link.c_str());
  DeleteFileA(target.c_str());
  RemoveDirectoryA(folder.c_str());
  EXPECT_FALSE(CreateShortcut(nullptr, "x", nullptr));
}

}  // namespace
