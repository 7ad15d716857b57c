// The application object: settings from config.ini (exact, case-sensitive values), the
// data-folder test, the download files, temporary paths and the browser feature values.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "student/app/AtomicFile.h"
#include "student/app/appTablet.h"
#include "student/app/ServerReplies.h"
#include "student/ui/ScreenMode.h"

namespace {

// GetTempPathW returns the path with a backslash at its end, so callers append file names
// directly.
std::wstring TempFolder() {
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, path);
  return path;
}

// A private config.ini for one test. The constructor points the global application object at it,
// and that setting outlives the Profile, so a test that calls ReadSettings makes its own Profile
// first.
class Profile {
 public:
  Profile() {
    static int serial = 0;
    // The process id keeps test programs running side by side apart, and the serial keeps the
    // profiles of one run apart.
    m_path = TempFolder() + L"pallv_cfg_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
             std::to_wstring(++serial) + L".ini";
    // Process ids are reused, so a file left by an earlier run could have this name and bring its
    // old keys along.
    DeleteFileW(m_path.c_str());
    theTabletApp.UseProfileFile(m_path.c_str());
  }
  ~Profile() { DeleteFileW(m_path.c_str()); }
  void Set(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    // The first write creates the file. The path has to be a full one, since Windows would look
    // for a bare file name in its own folder.
    WritePrivateProfileStringW(section, key, value, m_path.c_str());
  }

 private:
  std::wstring m_path;
};

// The hook is set to a plain function, which can carry no state of its own, so the recorded texts
// live in a global that SetUp empties before each test.
std::vector<std::wstring> g_infoTexts;
// Takes the place of the message box, so no test waits for a click; the caller gets the answer OK.
int RecordInfo(LPCTSTR text) {
  g_infoTexts.push_back(text);
  return IDOK;
}

class AppTablet : public ::testing::Test {
 protected:
  void SetUp() override {
    g_infoTexts.clear();
    appTablet::s_showInfo = RecordInfo;
  }
};

std::wstring DocumentsData() {
  wchar_t documents[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
  std::wstring folder = documents;
  // The backslash is added only where it is lacking, as a documents folder at a drive root already
  // ends in one.
  if (folder.back() != L'\\') folder += L'\\';
  return folder + L"pallvdata\\";
}

}  // namespace

TEST_F(AppTablet, MissingFileGivesEveryDefault) {
  Profile profile;
  // The value off also skips the data-folder test, so no folder is tried in the user's real
  // documents and no message can appear.
  profile.Set(L"worksheet", L"test", L"off");  // the file exists only for this key
  theTabletApp.ReadSettings();
  EXPECT_EQ(DocumentsData(), std::wstring(theTabletApp.m_dataFolder.GetString()));
  EXPECT_TRUE(theTabletApp.m_screenshotFolder.IsEmpty());
  EXPECT_FALSE(theTabletApp.m_pictSendPng);
  EXPECT_FALSE(theTabletApp.m_backgroundFill);
  EXPECT_FALSE(theTabletApp.m_maximize);
  EXPECT_FALSE(theTabletApp.m_titleBar);
  EXPECT_FALSE(theTabletApp.m_keyboardClose);
  EXPECT_FALSE(theTabletApp.m_hakushiGousei);
  EXPECT_TRUE(theTabletApp.m_keyboardExe.IsEmpty());
  EXPECT_EQ(0u, theTabletApp.GetProfileInt(L"config", L"menu", 0));
  // GetProfileInt hands back the caller's default for a missing key, so 0 and 60 here come from
  // the calls themselves.
  EXPECT_EQ(60u, theTabletApp.GetProfileInt(L"config", L"sendStatusTime", 60));
  EXPECT_TRUE(g_infoTexts.empty());
}

TEST_F(AppTablet, SettingsAreComparedExactly) {
  struct {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
    // A pointer to member lets one table check several bool settings; the loop applies it to the
    // global object with .* below.
    bool appTablet::*member;
    bool expected;
  } cases[] = {
      {L"config", L"pictSendPng", L"on", &appTablet::m_pictSendPng, true},
      {L"config", L"pictSendPng", L"On", &appTablet::m_pictSendPng, false},
      {L"config", L"pictSendPng", L"on ", &appTablet::m_pictSendPng, true},  // the profile reader trims
      {L"worksheet", L"background_fill", L"on", &appTablet::m_backgroundFill, true},
      {L"worksheet", L"background_fill", L"ON", &appTablet::m_backgroundFill, false},
      {L"config", L"screen", L"maximize", &appTablet::m_maximize, true},
      {L"config", L"screen", L"Maximize", &appTablet::m_maximize, false},
      {L"config", L"titlebar", L"on", &appTablet::m_titleBar, true},
      {L"config", L"titlebar", L"1", &appTablet::m_titleBar, false},
      {L"config", L"KeyAppClose", L"on", &appTablet::m_keyboardClose, true},
      {L"config", L"HakushiGousei", L"on", &appTablet::m_hakushiGousei, true},
      {L"config", L"HakushiGousei", L"off", &appTablet::m_hakushiGousei, false},
  };
  for (const auto& c : cases) {
    Profile profile;
    profile.Set(L"worksheet", L"test", L"off");
    profile.Set(c.section, c.key, c.value);
    // The application object lives on between rounds, so a setting that is not exactly on has to
    // be written as false. The row with On follows one that left m_pictSendPng true and would fail
    // if ReadSettings only ever set the flag.
    theTabletApp.ReadSettings();
    EXPECT_EQ(c.expected, theTabletApp.*c.member) << replies::EncodeUtf8(c.key) << "=" << replies::EncodeUtf8(c.value);
  }
}

// Folders get a closing backslash only if they lack one, and an empty screenshot folder stays
// empty instead of becoming a lone backslash. The keyboard program and its window class count only
// as a pair: kbd.exe with an empty class leaves both members empty, and so does a class without a
// program.
TEST_F(AppTablet, FoldersAndKeyboardSettings) {
  struct {
    const wchar_t* datapath;
    const wchar_t* screenshot;
    const wchar_t* exe;
    const wchar_t* cls;
    const wchar_t* dataFolder;
    const wchar_t* screenshotFolder;
    const wchar_t* keptExe;
  } cases[] = {
      {L"C:\\data", L"C:\\shots", L"kbd.exe", L"KbdClass", L"C:\\data\\", L"C:\\shots\\", L"kbd.exe"},
      {L"C:\\data\\", L"C:\\shots\\", L"kbd.exe", L"", L"C:\\data\\", L"C:\\shots\\", L""},
      {L"D:\\作業", L"", L"", L"KbdClass", L"D:\\作業\\", L"", L""},
  };
  for (const auto& c : cases) {
    Profile profile;
    profile.Set(L"worksheet", L"test", L"off");
    profile.Set(L"worksheet", L"datapath", c.datapath);
    profile.Set(L"config", L"screenshot", c.screenshot);
    profile.Set(L"config", L"keyAppExe", c.exe);
    profile.Set(L"config", L"KeyAppCls", c.cls);
    theTabletApp.ReadSettings();
    EXPECT_EQ(std::wstring(c.dataFolder), theTabletApp.m_dataFolder.GetString());
    EXPECT_EQ(std::wstring(c.screenshotFolder), theTabletApp.m_screenshotFolder.GetString());
    EXPECT_EQ(std::wstring(c.keptExe), theTabletApp.m_keyboardExe.GetString());
    EXPECT_EQ(theTabletApp.m_keyboardExe.IsEmpty(), theTabletApp.m_keyboardClass.IsEmpty());
  }
}

TEST_F(AppTablet, DataFolderTest) {
  std::wstring root = TempFolder() + L"pallv_data_" + std::to_wstring(GetCurrentProcessId());
  // The parent has to exist first, because CreateDirectoryW makes only the last component of a
  // path.
  CreateDirectoryW(root.c_str(), nullptr);
  // A folder the test makes itself is removed again; an existing one stays, without the probe file.
  {
    Profile profile;
    std::wstring fresh = root + L"\\fresh";
    profile.Set(L"worksheet", L"datapath", fresh.c_str());
    theTabletApp.ReadSettings();
    EXPECT_TRUE(g_infoTexts.empty());
    // ReadSettings had to create this folder to test it, so its absence afterwards shows that it
    // was removed again.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(fresh.c_str()));
    profile.Set(L"worksheet", L"datapath", root.c_str());
    theTabletApp.ReadSettings();
    EXPECT_TRUE(g_infoTexts.empty());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(root.c_str()));
    // This is the name of the probe file that the folder test writes; it must not stay behind in a
    // folder that is kept.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((root + L"\\_test_.__test").c_str()));
  }
  // Below a file no folder can be made: the first message, once.
  std::wstring file = root + L"\\plain.txt";
  // The file is opened without sharing, so the handle has to be closed before the file can be
  // deleted at the end.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(h);
  {
    Profile profile;
    std::wstring below = file + L"\\sub";
    profile.Set(L"worksheet", L"datapath", below.c_str());
    theTabletApp.ReadSettings();
    ASSERT_EQ(1u, g_infoTexts.size());
    // The message names the folder as ReadSettings completed it, with the backslash that the ini
    // value did not have.
    EXPECT_EQ(L"ワークシート用フォルダ(" + below +
                  L"\\)が作成（またはアクセス）できませんのでワークシート機能は利用できません。",
              g_infoTexts[0]);
    g_infoTexts.clear();
    // The same impossible folder is read again with the test switched off and must now give no
    // message.
    profile.Set(L"worksheet", L"test", L"off");
    theTabletApp.ReadSettings();
    EXPECT_TRUE(g_infoTexts.empty());
  }
  // The file goes first, since RemoveDirectoryW removes only empty folders.
  DeleteFileW(file.c_str());
  RemoveDirectoryW(root.c_str());
}

TEST_F(AppTablet, DownloadFilesOnlyAreDeleted) {
  std::wstring temp = TempFolder();
  // Only tbl followed by digits to the end of the name may go. The other four each break that rule
  // once: no digits, a letter before them, a letter after them, and a letter in front of tbl.
  const wchar_t* files[] = {L"tbl90001", L"tbl90002", L"tbl", L"tblx90003", L"tbl90004a", L"xtbl90005"};
  for (const wchar_t* name : files) {
    HANDLE h = CreateFileW((temp + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
  }
  // A folder whose name fits the pattern must stay, because the clean-up is for files only.
  std::wstring folder = temp + L"tbl90006";
  CreateDirectoryW(folder.c_str(), nullptr);
  theTabletApp.DeleteDownloadFiles();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((temp + L"tbl90001").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((temp + L"tbl90002").c_str()));
  for (const wchar_t* kept : {L"tbl", L"tblx90003", L"tbl90004a", L"xtbl90005"}) {
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((temp + kept).c_str())) << replies::EncodeUtf8(kept);
    // The application leaves these files alone, so the test removes them from the real temporary
    // folder itself.
    DeleteFileW((temp + kept).c_str());
  }
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.c_str()));
  RemoveDirectoryW(folder.c_str());
}

// The clean-up covers both the temporary folder and the data folder, here two levels down in
// homework\e1. The finished answer.png lies beside its own leftover and must survive, so the
// decision rests on the form of the name and not on the place.
TEST_F(AppTablet, LeftoverTemporaryFilesOfInterruptedWritesGoAtStartUp) {
  const std::wstring temp = TempFolder();
  const std::wstring data = temp + L"pallv_left_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  const std::wstring task = data + L"homework\\e1\\";
  CreateDirectoryW(data.c_str(), nullptr);
  CreateDirectoryW((data + L"homework").c_str(), nullptr);
  CreateDirectoryW(task.c_str(), nullptr);
  const struct {
    std::wstring path;
    bool leftover;
  } files[] = {
      {AtomicTempPath(temp + L"pallv_tm_A1.rcv"), true},
      {AtomicTempPath(temp + L"tbl90007"), true},
      {AtomicTempPath(task + L"answer.png"), true},
      {task + L"answer.png", false},
      {temp + L"pallv_left.~pv", false},  // not of the form
      {data + L"notes.txt", false},
  };
  for (const auto& f : files) {
    HANDLE h = CreateFileW(f.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A file that was never created would later look like one that was deleted, so the test stops
    // here if creation fails.
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << replies::EncodeUtf8(f.path);
    CloseHandle(h);
  }
  // The data folder belongs to the global application object. It is swapped only for the one call
  // and put back before the checks, so later tests see the old value.
  const CString savedData = theTabletApp.m_dataFolder;
  theTabletApp.m_dataFolder = data.c_str();
  theTabletApp.DeleteLeftoverTempFiles();
  theTabletApp.m_dataFolder = savedData;
  for (const auto& f : files) {
    EXPECT_EQ(f.leftover, GetFileAttributesW(f.path.c_str()) == INVALID_FILE_ATTRIBUTES)
        << replies::EncodeUtf8(f.path);
    DeleteFileW(f.path.c_str());
  }
  // Folders are removed from the innermost outwards, as each must be empty when its turn comes.
  RemoveDirectoryW(task.c_str());
  RemoveDirectoryW((data + L"homework").c_str());
  RemoveDirectoryW(data.c_str());
}

TEST_F(AppTablet, TemporaryPaths) {
  std::wstring temp = TempFolder();
  // With no prefix, no suffix and number 0 the result is the temporary folder alone, and no file
  // name is added.
  EXPECT_EQ(temp, std::wstring(theTabletApp.MakeTempPath(nullptr, nullptr, 0)));
  EXPECT_EQ(temp + L"pre42.txt", std::wstring(theTabletApp.MakeTempPath(L"pre", L".txt", 42)));
  EXPECT_EQ(temp + L"pre7", std::wstring(theTabletApp.MakeTempPath(L"pre", nullptr, 7)));
  // Number 0 makes a new empty file, never an existing name.
  std::wstring first = theTabletApp.MakeTempPath(L"tbl", nullptr, 0);
  // Both results are copied into strings at once, so the comparison does not depend on how long a
  // returned pointer stays valid.
  std::wstring second = theTabletApp.MakeTempPath(L"tbl", nullptr, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(0u, first.find(temp + L"tbl"));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(first.c_str()));
  DeleteFileW(first.c_str());
  DeleteFileW(second.c_str());
  // A name that cannot fit in 260 characters fails instead of being cut.
  std::wstring longPrefix(300, L'p');
  // Both forms, with a given number and with 0, report failure as a null pointer, so callers must
  // test the result before using it.
  EXPECT_EQ(nullptr, theTabletApp.MakeTempPath(longPrefix.c_str(), nullptr, 5));
  EXPECT_EQ(nullptr, theTabletApp.MakeTempPath(longPrefix.c_str(), nullptr, 0));
}

TEST_F(AppTablet, BrowserFeatureValuesPerVersion) {
  // The feature values are stored per program name, so a name used only here keeps the test away
  // from the entries of real programs.
  const wchar_t* exe = L"pallv_feature_test.exe";
  const std::wstring base = L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";
  // Gives -1 when the value is absent or not a DWORD. Zero could not serve for that, because 0 is
  // a real value of the legacy script feature.
  auto read = [&](const wchar_t* feature) -> long {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, (base + feature).c_str(), exe, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
      return -1;
    return static_cast<long>(value);
  };
  // Opens only keys that already exist and deletes just this program's value, so other programs'
  // entries in the same key remain.
  auto clear = [&]() {
    for (const wchar_t* f : {L"FEATURE_BROWSER_EMULATION", L"FEATURE_USE_LEGACY_JSCRIPT", L"FEATURE_GPU_RENDERING"}) {
      HKEY key;
      if (RegOpenKeyExW(HKEY_CURRENT_USER, (base + f).c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, exe);
        RegCloseKey(key);
      }
    }
  };
  // In the table -1 means that no value may be written. Versions 9 to 11 get all three values,
  // version 8 only the emulation, and 7, 12 and 0 none. With a doctype the emulation is the
  // version times 1000, so 10 gives 10000; without one it is 8888, 9999, 10001 or 11001.
  struct {
    int version;
    bool doctype;
    long emulation, legacy, gpu;
  } cases[] = {
      {7, false, -1, -1, -1},        {8, false, 8888, -1, -1},  {8, true, 8000, -1, -1},   {9, false, 9999, 0, 1},
      {9, true, 9000, 0, 1},         {10, false, 10001, 0, 1}, {10, true, 10000, 0, 1},  {11, false, 11001, 0, 1},
      {11, true, 11000, 0, 1},       {12, false, -1, -1, -1},   {0, true, -1, -1, -1},
  };
  for (const auto& c : cases) {
    // Values from the previous case would otherwise remain: version 12 expects nothing, but
    // follows version 11, which writes all three.
    clear();
    WriteBrowserFeatureValues(c.version, c.doctype, exe);
    EXPECT_EQ(c.emulation, read(L"FEATURE_BROWSER_EMULATION")) << c.version << " " << c.doctype;
    EXPECT_EQ(c.legacy, read(L"FEATURE_USE_LEGACY_JSCRIPT")) << c.version;
    EXPECT_EQ(c.gpu, read(L"FEATURE_GPU_RENDERING")) << c.version;
  }
  clear();
}

TEST_F(AppTablet, StartAddressAndAccessPointChoice) {
  Profile profile;
  profile.Set(L"start", L"url", L"http://127.0.0.1:1/slatehouse/top.action");
  CString start;
  EXPECT_TRUE(theTabletApp.ChooseAccessPointAndStartUrl(&start));
  EXPECT_EQ(CString(L"http://127.0.0.1:1/slatehouse/top.action"), start);
  // The profile names only a start address, and the choice still succeeds with no wireless
  // interface selected.
  EXPECT_TRUE(theTabletApp.m_wlanInterface == GUID_NULL);
}

TEST_F(AppTablet, BaseAddressIsACopyTakenUnderTheLock) {
  theTabletApp.SetBaseUrl(L"http://a/");
  CString copy = theTabletApp.GetBaseUrl();
  // Changing the address after the copy was taken shows that the copy does not follow the
  // application's string.
  theTabletApp.SetBaseUrl(L"http://b/");
  EXPECT_EQ(CString(L"http://a/"), copy);
  EXPECT_EQ(CString(L"http://b/"), theTabletApp.GetBaseUrl());
  // A reader on another thread always sees one whole address.
  volatile bool stop = false;
  HANDLE reader = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        // A lambda passed as a thread function can capture nothing, so the stop flag comes in
        // through the thread parameter.
        auto* stopFlag = static_cast<volatile bool*>(p);
        DWORD bad = 0;
        while (!*stopFlag) {
          CString url = theTabletApp.GetBaseUrl();
          // The two addresses differ in length, so a mixture of old and new text, or a wrong
          // length, matches neither and is counted. The count becomes the thread's exit code.
          if (url != L"http://b/" && url != L"http://server-with-a-long-name.example/") ++bad;
        }
        return bad;
      },
      const_cast<bool*>(&stop), 0, nullptr);
  // Even rounds set the long address and odd ones the short. The short one is already in place
  // when the reader starts, so no third address can be seen.
  for (int i = 0; i < 20000; ++i)
    theTabletApp.SetBaseUrl(i % 2 ? L"http://b/" : L"http://server-with-a-long-name.example/");
  stop = true;
  // The thread reads a flag on this function's stack, so it must have ended before the function
  // returns.
  WaitForSingleObject(reader, INFINITE);
  // The start value 1 makes the test fail if the exit code cannot be fetched.
  DWORD bad = 1;
  GetExitCodeThread(reader, &bad);
  CloseHandle(reader);
  EXPECT_EQ(0u, bad);
}

// The member and the free functions must work on the same variable, so the link is checked both
// ways: a write to the member is seen by GetScreenMode, and SetScreenMode changes the member.
TEST_F(AppTablet, PopupBoxesWatchTheApplicationsScreenMode) {
  theTabletApp.ScreenMode = 3;
  EXPECT_EQ(3, GetScreenMode());
  SetScreenMode(0);
  EXPECT_EQ(0, theTabletApp.ScreenMode);
  EXPECT_TRUE(theTabletApp.IsScreenMode(0));
}
