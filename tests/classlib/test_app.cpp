// The application object: profile functions on an ini file, the global accessors, the
// start-up names, and the entry's order (InitInstance, then Run or ExitInstance).
#include <gtest/gtest.h>

#include <string>

#include "classlib/classlib.h"

namespace {

std::basic_string<TCHAR> TempFolder() {
  TCHAR base[MAX_PATH];
  ::GetTempPath(MAX_PATH, base);
  TCHAR name[64];
  wsprintf(name, TEXT("classlib_app_%lu_%lu\\"), ::GetCurrentProcessId(), ::GetTickCount());
  std::basic_string<TCHAR> folder = std::basic_string<TCHAR>(base) + name;
  ::CreateDirectory(folder.c_str(), nullptr);
  return folder;
}

std::string ReadBytes(const std::basic_string<TCHAR>& path) {
  HANDLE file = ::CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes(::GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  ::ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  ::CloseHandle(file);
  return bytes;
}

// The way programs point their profile at an ini file of their own.
void UseProfile(CWinApp& app, const std::basic_string<TCHAR>& path) {
  free(const_cast<LPTSTR>(app.m_pszProfileName));
  app.m_pszProfileName = _tcsdup(path.c_str());
}

TEST(App, ProfileValuesGoToTheIniFile) {
  CWinApp app;
  std::basic_string<TCHAR> folder = TempFolder();
  std::basic_string<TCHAR> ini = folder + TEXT("SETTINGS.INI");
  UseProfile(app, ini);

  // Missing file: defaults.
  EXPECT_STREQ(app.GetProfileString(_T("Config"), _T("URL"), _T("http://x/")), _T("http://x/"));
  EXPECT_STREQ(app.GetProfileString(_T("Config"), _T("URL")), _T(""));
  EXPECT_EQ(static_cast<int>(app.GetProfileInt(_T("Config"), _T("Count"), -3)), -3);

  EXPECT_TRUE(app.WriteProfileString(_T("Config"), _T("URL"), _T("http://server/")));
  EXPECT_TRUE(app.WriteProfileInt(_T("Config"), _T("Count"), -15));
  EXPECT_TRUE(app.WriteProfileString(_T("system"), _T("name"), _T("教室PC")));
  const std::basic_string<TCHAR> longValue(3000, TEXT('v'));
  EXPECT_TRUE(app.WriteProfileString(_T("system"), _T("long"), longValue.c_str()));

  struct Case {
    LPCTSTR section, key, expected;
  } cases[] = {
      {_T("Config"), _T("URL"), _T("http://server/")},
      {_T("CONFIG"), _T("url"), _T("http://server/")},  // names ignore case
      {_T("Config"), _T("Count"), _T("-15")},
      {_T("system"), _T("name"), _T("教室PC")},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(app.GetProfileString(c.section, c.key, _T("?")), c.expected) << c.key;
  EXPECT_EQ(static_cast<int>(app.GetProfileInt(_T("config"), _T("COUNT"), 0)), -15);
  EXPECT_EQ(app.GetProfileString(_T("system"), _T("long")).GetLength(), 3000);  // not cut
  // Only a missing key gives the default; a value that is no number reads as 0.
  EXPECT_TRUE(app.WriteProfileString(_T("system"), _T("MediaBoard"), _T("abc")));
  EXPECT_EQ(app.GetProfileInt(_T("system"), _T("MediaBoard"), 1), 0u);

  EXPECT_TRUE(app.WriteProfileString(_T("Config"), _T("URL"), nullptr));  // deletes the key
  EXPECT_STREQ(app.GetProfileString(_T("Config"), _T("URL"), _T("gone")), _T("gone"));

  std::string bytes = ReadBytes(ini);
  EXPECT_NE(bytes.find("[Config]"), std::string::npos);
  EXPECT_NE(bytes.find("Count=-15"), std::string::npos);

  // A replaced profile name takes effect at once.
  std::basic_string<TCHAR> other = folder + TEXT("OTHER.INI");
  UseProfile(app, other);
  EXPECT_STREQ(app.GetProfileString(_T("Config"), _T("Count"), _T("none")), _T("none"));
  app.WriteProfileInt(_T("Config"), _T("Count"), 8);
  EXPECT_NE(ReadBytes(other).find("Count=8"), std::string::npos);

  ::DeleteFile(ini.c_str());
  ::DeleteFile(other.c_str());
  ::RemoveDirectory(folder.c_str());
}

TEST(App, GlobalAccessorsFollowTheApplicationObject) {
  EXPECT_EQ(AfxGetApp(), nullptr);
  {
    CWinAppEx app(TRUE);
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetThread(), &app);  // the main thread's object
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, TEXT("main"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    app.m_pMainWnd = &main;
    EXPECT_EQ(AfxGetMainWnd(), &main);
    EXPECT_EQ(AfxGetInstanceHandle(), ::GetModuleHandle(nullptr));
    EXPECT_EQ(AfxGetResourceHandle(), ::GetModuleHandle(nullptr));
    // Destroyed outside the application's loop: forgotten, and no quit message left behind
    // for the next message loop of the program.
    main.DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG msg;
    EXPECT_FALSE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(App, StartUpNamesKeepAProfileSetByTheConstructor) {
  {
    CWinApp app;
    UseProfile(app, TEXT("C:\\somewhere\\MINE.INI"));
    ASSERT_TRUE(AfxWinInit(::GetModuleHandle(nullptr), nullptr, const_cast<LPTSTR>(TEXT("-x")), SW_SHOW));
    EXPECT_STREQ(app.m_pszProfileName, _T("C:\\somewhere\\MINE.INI"));
    EXPECT_STREQ(app.m_pszExeName, _T("classlib_test_app"));
    EXPECT_STREQ(app.m_lpCmdLine, _T("-x"));
    EXPECT_EQ(app.m_nCmdShow, SW_SHOW);
  }
  {
    CWinApp app;
    ASSERT_TRUE(AfxWinInit(::GetModuleHandle(nullptr), nullptr, const_cast<LPTSTR>(TEXT("")), SW_SHOW));
    TCHAR exe[MAX_PATH];
    ::GetModuleFileName(nullptr, exe, MAX_PATH);
    std::basic_string<TCHAR> expected(exe);
    expected = expected.substr(0, expected.rfind(TEXT('.'))) + TEXT(".INI");  // beside the program
    EXPECT_STREQ(app.m_pszProfileName, expected.c_str());
  }
}

// The entry's order, with a record of what ran.
class EntryApp : public CWinApp {
 public:
  explicit EntryApp(bool start) : m_start(start) {}
  std::string log;
  // An application's own InitApplication hides the library's; the entry does not call it.
  bool InitApplication() {
    log += "ownInitApplication ";
    return true;
  }
  BOOL InitInstance() override {
    log += "InitInstance ";
    if (!m_start) return FALSE;
    m_main = new CWnd;
    m_main->CreateEx(0, nullptr, TEXT("main"), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    m_pMainWnd = m_main;
    ::SetTimer(m_main->m_hWnd, 1, 10, [](HWND hWnd, UINT, UINT_PTR, DWORD) { ::DestroyWindow(hWnd); });
    return TRUE;
  }
  int Run() override {
    log += "Run ";
    return CWinApp::Run();
  }
  int ExitInstance() override {
    log += "ExitInstance";
    delete m_main;
    return m_start ? CWinApp::ExitInstance() : 42;
  }

 private:
  bool m_start;
  CWnd* m_main = nullptr;
};

TEST(App, EntryRunsTheLoopOnlyWhenInitInstanceSucceeds) {
  struct Case {
    bool start;
    int exitCode;
    const char* log;
  } cases[] = {
      {false, 42, "InitInstance ExitInstance"},
      {true, 0, "InitInstance Run ExitInstance"},  // the main window's end quits the loop
  };
  for (const Case& c : cases) {
    EntryApp app(c.start);
    EXPECT_EQ(AfxWinMain(::GetModuleHandle(nullptr), nullptr, const_cast<LPTSTR>(TEXT("")), SW_HIDE),
              c.exitCode);
    EXPECT_EQ(app.log, c.log);
  }
}

TEST(App, SocketsAndOleStart) {
  EXPECT_TRUE(AfxSocketInit());
  EXPECT_TRUE(AfxOleInit());
  AfxOleTerm();
  AfxEnableControlContainer();
}

}  // namespace
