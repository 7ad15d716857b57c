// The application object against a program folder of the test's own: settings defaults
// and write-back, share-relative paths, the work folder, hand-off files, the window
// stack and the share write probe.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/sync.h"
#include "teacher/app/WorkFolder.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "support/files.h"

namespace {

// Texts of the boxes the application would have shown, in order. RecordBox is a plain function
// without access to the fixture, so the list is global and SetUp has to empty it.
std::vector<std::string> g_boxes;
int g_boxAnswer = IDOK;

// Stands in for the message box through g_appBoxHook. It returns at once, so no test waits for a
// click, and it ignores the box style.
int RecordBox(const char* text, unsigned) {
  g_boxes.push_back(text);
  return g_boxAnswer;
}

// True for files and folders alike.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The default text tells an absent key from one that is present but empty: an empty value comes
// back as "", an absent key as "<missing>". Values are cut at 511 characters.
std::string Profile(const std::string& ini, const char* section, const char* key) {
  char value[512] = {};
  GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, ini.c_str());
  return value;
}

// A fresh folder tree below the temporary folder: <root>\share is the share root,
// <root>\share\bin the program folder (so the default share root is <root>\share).
class AppFolder : public ::testing::Test {
 protected:
  // Builds the tree from the top down, because CreateDirectoryA makes one level at a time. The INI
  // file is only named here, not created, so a test can start without one.
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Counts up over the tests of one run, so each gets a folder of its own even though the
    // process id stays the same.
    static int serial = 0;
    root = std::string(temp) + "app3a_app_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++serial);
    share = root + "\\share";
    program = share + "\\bin";
    work = root + "\\work\\";
    RemoveTree(root);  // process ids repeat under Wine
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA(share.c_str(), nullptr);
    CreateDirectoryA(program.c_str(), nullptr);
    CreateDirectoryA(work.c_str(), nullptr);
    ini = program + "\\DODAZOZUV.INI";
    g_boxes.clear();
    g_boxAnswer = IDOK;
    // Has to be in place before a test builds its application object, since the constructor can
    // already show a box.
    g_appBoxHook = RecordBox;
  }
  void TearDown() override {
    // The hook is global, so it must not stay set for tests outside this fixture.
    g_appBoxHook = nullptr;
    RemoveTree(root);
  }
  // The first call creates the INI file. A test that sets any key before building the application
  // therefore gets no notice about a missing file.
  void Set(const char* section, const char* key, const std::string& value) {
    WritePrivateProfileStringA(section, key, value.c_str(), ini.c_str());
  }
  // Work folder inside the tree so logs and folders stay there.
  void UseOwnWorkFolder() { Set("system", "temppath", work); }

  // Only work ends in a backslash. Names are appended to it directly, while the others need a
  // separator.
  std::string root, share, program, work, ini;
};

// Work is split in two steps. The constructor shows the notice and prepares the work folder;
// LoadSettings then fills the members and writes chosen defaults back to the INI file.
TEST_F(AppFolder, App_MissingIniShowsNoticeAndGetsDefaultsWrittenBack) {
  ASSERT_FALSE(Exists(ini));
  appTavLumora app(program.c_str());
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "DODAZOZUV.INIファイルがありません。\n標準値で作成します。");
  // No temppath: the system's temporary folder, with its three folders.
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // Both sides end in a backslash, because GetTempPathA returns its path with one.
  EXPECT_STREQ(app.m_workFolder.GetString(), temp);
  for (const char* sub : {"ppt_tmp", "bd_img", "log"}) EXPECT_TRUE(Exists(std::string(temp) + sub)) << sub;

  ASSERT_TRUE(app.LoadSettings());  // blackboard PC by default; local share root, no check
  // The default is the parent of the program folder: <root>\share\bin gives <root>\share.
  EXPECT_EQ(Profile(ini, "system", "corvelle"), share);
  // The file receives the short form \image, not the joined path, so moving the share means
  // changing one key only.
  EXPECT_EQ(Profile(ini, "Config", "UserPath"), "\\image");
  EXPECT_EQ(Profile(ini, "Config", "UserForm"), "U%06d\\*");
  EXPECT_EQ(Profile(ini, "Config", "SubjectScreenPath"), "\\image\\pb_img\\{<}\\");
  EXPECT_EQ(Profile(ini, "Config", "SubjectScreenFile"), "subject.png");
  EXPECT_EQ(Profile(ini, "Config", "SelectImagePath"), "\\wideSlateCap");
  EXPECT_EQ(Profile(ini, "Config", "URL"), "http://127.0.0.1:8880/slatehouse/");
  EXPECT_EQ(Profile(ini, "Config", "WorkSheetPath"), "\\homeworkDataRoot");
  EXPECT_EQ(Profile(ini, "socialboad", "Ext"), "rvd");
  // The computer name differs from machine to machine, so only its presence is checked.
  EXPECT_NE(Profile(ini, "system", "name"), "<missing>");
  // Keys that are not written back stay out of the file.
  EXPECT_EQ(Profile(ini, "system", "MediaBoard"), "<missing>");
  EXPECT_EQ(Profile(ini, "Config", "SendImageFmt"), "<missing>");

  EXPECT_EQ(app.m_mediaBoard, 1);
  EXPECT_STREQ(app.m_serverShare.GetString(), share.c_str());
  // The user path ends in a backslash, but the select image path and the distribution root below
  // do not. Code that appends a name has to add a separator for those two.
  EXPECT_EQ(std::string(app.m_userPath.GetString()), share + "\\image\\");
  EXPECT_EQ(std::string(app.m_subjectScreenPath.GetString()), share + "\\image\\pb_img\\{<}\\");
  EXPECT_EQ(std::string(app.m_selectImagePath.GetString()), share + "\\wideSlateCap");
  EXPECT_EQ(std::string(app.m_distributionRoot.GetString()), share + "\\homeworkDataRoot");
  EXPECT_STREQ(app.m_serverUrl.GetString(), "http://127.0.0.1:8880/slatehouse/");
  // Equals the server address because no UR2 key is set. With one, its text is appended, as the
  // next test shows.
  EXPECT_STREQ(app.m_serverBaseUrl.GetString(), "http://127.0.0.1:8880/slatehouse/");
  EXPECT_EQ(app.m_itemExtensions, (std::vector<std::string>{"rvd"}));
  EXPECT_STREQ(app.m_sendImageFormat.GetString(), "auto");
  EXPECT_EQ(app.m_port, 9000);
  EXPECT_EQ(app.m_choiceId, 1);
  EXPECT_EQ(app.m_canvasWidth, 933);
  EXPECT_EQ(app.m_canvasHeight, 546);
  EXPECT_EQ(app.m_keepPictureLog, 1);
  EXPECT_EQ(app.m_boardDisplayMode, 1);
  EXPECT_STREQ(app.m_sendWorkSheetFolder.GetString(), "pallv");
  EXPECT_EQ(app.m_renderMode, 1);
  EXPECT_EQ(app.m_distributionImgType, 1);
  EXPECT_EQ(app.m_pendingPlaybackPos, -2);
  EXPECT_EQ(g_boxes.size(), 1u);  // no further box
}

// Values may be adjusted in memory, for instance by a slash added or removed, while the INI file
// keeps the text that was typed.
TEST_F(AppFolder, App_PresentKeysAreKeptAsTheyStand) {
  UseOwnWorkFolder();
  Set("system", "MediaBoard", "1");
  Set("system", "corvelle", share + "\\");
  Set("Config", "UserPath", "D:\\pupils");
  Set("Config", "SubjectScreenPath", "\\\\other\\share\\subjects\\");
  Set("Config", "SelectImagePath", "\\caps\\");
  Set("Config", "URL", "http://10.1.2.3:8080/slatehouse");
  Set("Config", "UR2", "classwork/");
  // Capitals matter for the send format, which is kept exactly as written.
  Set("Config", "SendImageFmt", ".JPG");
  // No button position is set in this test, so it starts at 0 and this dialog position raises it
  // to 2.
  Set("Config", "DlgPosition", "2");
  Set("Config", "log", "on");
  Set("Config", "Render", "Hard");
  Set("socialboad", "Ext", "rvd,png,,txt");
  Set("system", "name", "BOARD-PC");
  appTavLumora app(program.c_str());
  EXPECT_TRUE(g_boxes.empty());
  std::string before = ReadFileText(ini);
  ASSERT_TRUE(app.LoadSettings());

  EXPECT_STREQ(app.m_serverShare.GetString(), share.c_str());  // trailing backslash removed
  EXPECT_STREQ(app.m_userPath.GetString(), "D:\\pupils\\");
  EXPECT_STREQ(app.m_subjectScreenPath.GetString(), "\\\\other\\share\\subjects\\");
  EXPECT_EQ(std::string(app.m_selectImagePath.GetString()), share + "\\caps");
  EXPECT_STREQ(app.m_serverUrl.GetString(), "http://10.1.2.3:8080/slatehouse/");
  // The server address gets its closing slash before UR2 is appended. Otherwise the result would
  // run together as slatehouseclasswork/.
  EXPECT_STREQ(app.m_serverBaseUrl.GetString(), "http://10.1.2.3:8080/slatehouse/classwork/");
  EXPECT_STREQ(app.m_sendImageFormat.GetString(), ".JPG");
  EXPECT_EQ(app.m_btnPosition, 2);
  EXPECT_EQ(app.m_keepPictureLog, 0);
  EXPECT_EQ(app.m_renderMode, 2);
  EXPECT_STREQ(app.m_pcName.GetString(), "BOARD-PC");
  EXPECT_EQ(app.m_itemExtensions, (std::vector<std::string>{"rvd", "png", "txt"}));
  // Values that were there are not rewritten (the written-back defaults add lines).
  EXPECT_EQ(Profile(ini, "Config", "UserPath"), "D:\\pupils");
  // The slash added to the address in memory does not reach the file.
  EXPECT_EQ(Profile(ini, "Config", "URL"), "http://10.1.2.3:8080/slatehouse");
  EXPECT_EQ(Profile(ini, "system", "corvelle"), share + "\\");
  EXPECT_EQ(Profile(ini, "socialboad", "Ext"), "rvd,png,,txt");
}

// Only the part before the placeholder is looked up on disk, here <share>\text, because the
// placeholder itself names no real folder.
TEST_F(AppFolder, App_TextMarkPathKeptOnlyWhenItsFolderExists) {
  UseOwnWorkFolder();
  Set("Config", "TextMkPath", "\\text\\{<}\\");
  {
    // The inner block ends this object before the second one is built, so the second starts from
    // the INI file alone.
    appTavLumora app(program.c_str());
    ASSERT_TRUE(app.LoadSettings());
    // A missing folder empties the setting but does not stop the start: LoadSettings still returns
    // true.
    EXPECT_TRUE(app.m_textMarkPath.IsEmpty());
  }
  CreateDirectoryA((share + "\\text").c_str(), nullptr);
  appTavLumora app(program.c_str());
  ASSERT_TRUE(app.LoadSettings());
  // The full path is kept, placeholder included, although only its first part was checked.
  EXPECT_EQ(std::string(app.m_textMarkPath.GetString()), share + "\\text\\{<}\\");
}

// The setting reads backwards: an empty value or "off" keeps the picture log, and other text turns
// it off. A kept log also makes LoadSettings create its folder.
TEST_F(AppFolder, App_PictureLogKeptWhenEmptyOrOffInAnyCase) {
  UseOwnWorkFolder();
  struct Case {
    const char* value;
    int keep;
  } cases[] = {{"", 1}, {"off", 1}, {"OFF", 1}, {"on", 0}, {"keep", 0}};
  for (const Case& c : cases) {
    std::string logFolder = share + "\\wideSlateCap\\log";
    // Removes the folder left by the case before. Without this, the "on" case would find the
    // folder that "OFF" made and fail.
    RemoveDirectoryA(logFolder.c_str());
    // The parent has to exist before a log folder can be made in it. From the second case on it is
    // already there and the call changes nothing.
    CreateDirectoryA((share + "\\wideSlateCap").c_str(), nullptr);
    Set("Config", "log", c.value);
    appTavLumora app(program.c_str());
    ASSERT_TRUE(app.LoadSettings()) << c.value;
    EXPECT_EQ(app.m_keepPictureLog, c.keep) << c.value;
    EXPECT_EQ(Exists(logFolder), c.keep == 1) << c.value;
  }
}

// The board keys hold usable values and the board folder exists, so the empty members can only
// come from the blackboard mode chosen by MediaBoard=1.
TEST_F(AppFolder, App_BlackboardNeverReadsBoardKeysNorMakesShortcuts) {
  UseOwnWorkFolder();
  Set("system", "MediaBoard", "1");
  Set("system", "ip", "192.168.0.9:9001");
  Set("system", "boardPath", share);
  appTavLumora app(program.c_str());
  ASSERT_TRUE(app.LoadSettings());
  EXPECT_TRUE(app.m_boardIp.IsEmpty());
  EXPECT_TRUE(app.m_boardPath.IsEmpty());
  EXPECT_FALSE(Exists(program + "\\コルベル"));
}

TEST_F(AppFolder, App_TeacherPcReadsBoardKeysAndMakesShortcuts) {
  UseOwnWorkFolder();
  // Zero selects the teacher's PC, the mode in which the board keys are read and shortcuts are
  // made.
  Set("system", "MediaBoard", "0");
  Set("system", "ip", "192.168.0.9:9001");
  Set("system", "boardPath", share);  // exists
  // This folder holds the batch file from which marker.bat is written, so both have to stand
  // before LoadSettings runs.
  CreateDirectoryA((share + "\\TaskGlass").c_str(), nullptr);
  // Lines ending either way: marker.bat is a text file of whole CRLF lines.
  WriteFileText(share + "\\TaskGlass\\添削アプリ.bat", "@echo off\r\nstart http://old/x.html\nexit\r\n");
  appTavLumora app(program.c_str());
  ASSERT_TRUE(app.LoadSettings());
  EXPECT_STREQ(app.m_boardIp.GetString(), "192.168.0.9:9001");
  EXPECT_EQ(std::string(app.m_boardPath.GetString()), share);
  // The board checks above need no Japanese file names, so they come first and still count when
  // the rest is skipped.
  if (!JapaneseFileNamesWork(root))
    GTEST_SKIP() << "this Wine cannot make files with Japanese names (no Japanese host locale): "
                    "the shortcut folder and marker.bat are not checked";
  EXPECT_TRUE(Exists(program + "\\コルベル\\1.コルベル[ログイン].lnk"));
  EXPECT_TRUE(Exists(program + "\\コルベル\\3.添削アプリ.lnk"));
  EXPECT_TRUE(Exists(program + "\\コルベル\\sample.lnk"));
  // The sample shortcut points below the share, not below the program folder where the link itself
  // lies.
  EXPECT_EQ(ReadLink(program + "\\コルベル\\sample.lnk").target, share + "\\sample_Data");
  // No classroom configuration: the server address is the [Config] URL default. (The
  // login shortcut's web address is not read back: Wine's shell link takes it for a
  // relative file path.)
  EXPECT_EQ(ReadFileText(share + "\\TaskGlass\\marker.bat"),
            "@echo off\r\nstart \"\" \"http://127.0.0.1:8880/slatehouse/../apk/help/tgl_ex.html\"\r\nexit\r\n");

  // Deletes the links and the generated marker.bat. The batch file it was made from stays, so the
  // next start can write marker.bat again.
  app.RemoveShortcuts();
  EXPECT_FALSE(Exists(program + "\\コルベル\\1.コルベル[ログイン].lnk"));
  EXPECT_FALSE(Exists(share + "\\TaskGlass\\marker.bat"));
  EXPECT_TRUE(Exists(program + "\\コルベル"));  // the folder stays
  EXPECT_TRUE(Exists(share + "\\TaskGlass\\添削アプリ.bat"));
}

// A missing board folder is not fatal: the path is emptied, no result is reported and the start
// goes on. An unreachable share, tested next, stops it.
TEST_F(AppFolder, App_BoardPathThatDoesNotExistIsEmptied) {
  UseOwnWorkFolder();
  Set("system", "MediaBoard", "0");
  Set("system", "ip", "192.0.2.1");
  Set("system", "boardPath", root + "\\missing");
  appTavLumora app(program.c_str());
  ASSERT_TRUE(app.LoadSettings());
  EXPECT_TRUE(app.m_boardPath.IsEmpty());
}

// LoadSettings returns false after its box, and a caller must not go on with the settings then. A
// local share root, as in the first test of this fixture, gets no such check.
TEST_F(AppFolder, App_UnreachableNetworkShareStopsStartWithItsBox) {
  UseOwnWorkFolder();
  Set("system", "corvelle", "\\\\nosuchhost-app3a\\share\\");
  appTavLumora app(program.c_str());
  EXPECT_FALSE(app.LoadSettings());
  ASSERT_EQ(g_boxes.size(), 1u);
  // The share is named without the closing backslash that the INI value has, so it was removed
  // before the check.
  EXPECT_EQ(g_boxes[0],
            "コルベル用PC(\\\\nosuchhost-app3a\\share)が見つかりません。\n共有設定が間違っているか、"
            "コルベル用PCが起動していないか、ネットワークに接続できていません。");
}

TEST_F(AppFolder, App_ConfiguredWorkFolderUsedOrWarnedAbout) {
  // The folder is accepted without its closing backslash and gets one in memory, so that sub
  // folder names can be appended directly.
  Set("system", "temppath", work.substr(0, work.size() - 1));  // without the backslash
  {
    appTavLumora app(program.c_str());
    EXPECT_EQ(std::string(app.m_workFolder.GetString()), work);
    for (const char* sub : {"ppt_tmp", "bd_img", "log"}) EXPECT_TRUE(Exists(work + sub)) << sub;
    char out[MAX_PATH] = {};
    // The call may be repeated after the constructor. It fills the caller's buffer and also
    // returns the path, and both have to name the same folder.
    EXPECT_STREQ(app.SetupWorkFolder(out, sizeof out), work.c_str());
    EXPECT_STREQ(out, work.c_str());
    EXPECT_TRUE(g_boxes.empty());
  }
  // An empty value in this section counts as not set, so the key of the same name in the other
  // section decides.
  Set("system", "temppath", "");
  Set("config", "temppath", root + "\\nowhere");
  appTavLumora app(program.c_str());
  ASSERT_EQ(g_boxes.size(), 1u);
  // A folder that does not exist only causes a warning that names it. The system's temporary
  // folder is then used and the application carries on.
  EXPECT_EQ(g_boxes[0], root + "\\nowhere\n\n指定された作業フォルダは有効なパスではありません。\nWindowsの作業フォルダを使用します。");
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  EXPECT_STREQ(app.m_workFolder.GetString(), temp);
}

// The second line of meta.txt names the file. The result is 2 for Copy.txt, 1 for another file
// that exists in the data folder, and 0 when there is nothing to use.
TEST_F(AppFolder, App_MetaFileNamesOnlyPlainFilesOfTheDataFolder) {
  UseOwnWorkFolder();
  std::string data = root + "\\handoff";
  CreateDirectoryA(data.c_str(), nullptr);
  Set("system", "ambrel_corvelle", data);
  WriteFileText(data + "\\pic.png", "x");
  // The case differs from the name in meta.txt on purpose: Windows finds the file either way.
  WriteFileText(data + "\\copy.TXT", "x");
  // This file exists, so the cases that point at it must fail because of the form of the name and
  // not because nothing is there.
  WriteFileText(root + "\\outside.png", "x");
  appTavLumora app(program.c_str());
  // The constructor already sets the data folder, so LoadSettings is not needed before reading
  // hand-off files.
  ASSERT_STREQ(app.m_dataFolder.GetString(), data.c_str());
  struct Case {
    const char* second;
    int expected;
  } cases[] = {{"pic.png", 1}, {"Copy.txt", 2}, {"missing.png", 0}, {"", 0},
               {"..\\outside.png", 0}, {"/outside.png", 0}, {"C:outside.png", 0}};
  for (const Case& c : cases) {
    // Written anew for each case with the same object, which shows that ReadMetaFile reads the
    // file on every call.
    WriteFileText(data + "\\meta.txt", std::string("first line\r\n") + c.second + "\r\n");
    EXPECT_EQ(app.ReadMetaFile(), c.expected) << c.second;
  }
  WriteFileText(data + "\\meta.txt", std::string("one line only\n"));
  // Without a second line there is no name, which is an ordinary 0 and not an error.
  EXPECT_EQ(app.ReadMetaFile(), 0);

  Set("system", "ambrel_corvelle", root + "\\no-such-folder");
  // The folder is read when the object is built, so the changed key needs a second object. A
  // missing folder leaves the member empty, and both readers then return 0.
  appTavLumora without(program.c_str());
  EXPECT_TRUE(without.m_dataFolder.IsEmpty());
  EXPECT_EQ(without.ReadMetaFile(), 0);
  EXPECT_EQ(without.ReadIdFile(), 0);
}

TEST_F(AppFolder, App_IdFileFillsLoginAndThePasswordNeverReachesTheLog) {
  UseOwnWorkFolder();
  std::string data = root + "\\handoff";
  CreateDirectoryA(data.c_str(), nullptr);
  Set("system", "ambrel_corvelle", data);
  appTavLumora app(program.c_str());
  EXPECT_EQ(app.ReadIdFile(), 0);  // no id.txt
  // The login id stands on the first line and the password on the second. Neither member may keep
  // the line ending.
  WriteFileText(data + "\\id.txt", "teacher01\r\nS3cret-pw\r\n");
  ASSERT_EQ(app.ReadIdFile(), 1);
  EXPECT_STREQ(app.m_loginId.GetString(), "teacher01");
  EXPECT_STREQ(app.m_password.GetString(), "S3cret-pw");

  // The password goes in twice, once inside form text and once as a whole value, so both ways into
  // the log are covered.
  LogWarn("body userId=teacher01&password=S3cret-pw", "test", "IdFile()");
  LogTrace("CRVLE", "login", "S3cret-pw");
  std::string log = ReadFileText(g_logFile);
  EXPECT_EQ(log.find("S3cret-pw"), std::string::npos);
  // The nine characters of the password come out as nine asterisks, while the login id stays
  // readable.
  EXPECT_NE(log.find("(teacher01) login -> *********"), std::string::npos);  // trace carries the login id
}

// PopWindow removes the entry of the window it is given, not simply the top one, because a
// modeless window can close while a modal one is still above it. The bottom entry stays even when
// its own window is passed.
TEST_F(AppFolder, App_WindowStackPopsTheClosingWindowsOwnEntry) {
  UseOwnWorkFolder();
  appTavLumora app(program.c_str());
  // No real windows are created. The stack compares addresses only, so plain objects are enough.
  CWnd bar, overlay, box, stranger;
  app.PopWindow(&bar);  // empty: nothing happens
  EXPECT_TRUE(app.CopyWindowStack().empty());
  app.PushWindow(&bar, WindowKindToolBar);
  // The tool bar is the bottom entry, so this call must leave the stack at one entry.
  app.PopWindow(&bar);
  ASSERT_EQ(app.CopyWindowStack().size(), 1u);

  // The tool bar, a modeless overlay and a modal box above it; windows close in the order
  // given, and the kinds left are listed.
  struct Order {
    const char* what;
    std::vector<CWnd*> closing;
    std::vector<int> left;
  } orders[] = {
      {"last opened first", {&box, &overlay}, {0}},
      {"the modeless one under the modal one", {&overlay}, {0, 7}},
      {"the modeless one twice", {&overlay, &overlay}, {0, 7}},
      {"a window without an entry", {&stranger}, {0, 22, 7}},
      {"no window", {nullptr}, {0, 22, 7}},
      {"the tool bar", {&bar, &box, &overlay}, {0}},
  };
  for (const Order& order : orders) {
    // Each order starts from the same three entries, so what one leaves behind cannot affect the
    // next.
    app.m_windowStack.clear();
    app.PushWindow(&bar, WindowKindToolBar);
    app.PushWindow(&overlay, WindowKindPicupDraw);
    app.PushWindow(&box, WindowKindMessageBox);
    // With the overlay closed twice, the first call removes its entry and the second finds none.
    // It must not take the message box instead, so kinds 0 and 7 remain.
    for (CWnd* window : order.closing) app.PopWindow(window);
    std::vector<WindowStackEntry> stack = app.CopyWindowStack();
    std::vector<int> kinds;
    for (const WindowStackEntry& entry : stack) kinds.push_back(entry.kind);
    EXPECT_EQ(order.left, kinds) << order.what;
    EXPECT_EQ(&bar, stack.front().wnd) << order.what;
    // When two entries are left, the upper one has to be the message box, whose window is still
    // open.
    if (kinds.size() == 2) {
      EXPECT_EQ(&box, stack.back().wnd) << order.what;
    }
  }
}

// The shared members' accessors wait for the state lock: a writer on another thread is
// held while the lock is taken, and its value is read back once it is released.
TEST(AppSharedState, AccessorsTakeTheStateLock) {
  // The members are plain function pointers, which lambdas without captures convert to. That lets
  // a setter travel through the single pointer argument of CreateThread.
  struct Member {
    const char* name;
    void (*set)();
    bool (*written)();
    void (*reset)();
  } members[] = {
      {"area zoomed", [] { theApp.SetAreaZoomed(true); }, [] { return theApp.AreaZoomed(); },
       [] { theApp.SetAreaZoomed(false); }},
      {"pending window kind", [] { theApp.SetPendingWindowKind(3); }, [] { return theApp.PendingWindowKind() == 3; },
       [] { theApp.SetPendingWindowKind(0); }},
      {"activity", [] { theApp.SetActivity(ActPractice); }, [] { return theApp.Activity() == ActPractice; },
       [] { theApp.SetActivity(ActNone); }},
      {"paint mode", [] { theApp.SetPaintMode(4); }, [] { return theApp.PaintMode() == 4; },
       [] { theApp.SetPaintMode(0); }},
      {"stroke flag", [] { theApp.SetStrokeFlag(true); }, [] { return theApp.m_strokeFlag; },
       [] { theApp.SetStrokeFlag(false); }},
      {"worksheet flag", [] { theApp.SetWorksheetFlag(true); }, [] { return theApp.WorksheetFlag(); },
       [] { theApp.SetWorksheetFlag(false); }},
  };
  for (const Member& member : members) {
    // Clears the member first, so that a true answer from the final check can only come from the
    // writer thread.
    member.reset();
    // Declared outside the block because the thread is waited for again after the lock has gone.
    HANDLE writer;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      writer = CreateThread(
          nullptr, 0, [](void* set) -> DWORD { reinterpret_cast<void (*)()>(set)(); return 0; },
          reinterpret_cast<void*>(member.set), 0, nullptr);
      // The setter has to be still waiting after 100 milliseconds. One that skipped the lock would
      // finish, and the wait would report the thread's end instead of a timeout.
      EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(writer, 100)) << member.name;
    }
    // The block above has released the lock, so the writer can finish. The limit of five seconds
    // turns a deadlock into a failed check instead of a hanging run.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(writer, 5000)) << member.name;
    CloseHandle(writer);
    EXPECT_TRUE(member.written()) << member.name;
    // theApp is shared by the whole test program, so each member goes back to its resting value.
    member.reset();
  }
}

TEST_F(AppFolder, App_ShareWriteProbeLeavesExistingFilesAlone) {
  // A file named as a naive probe would name it, held open by someone else.
  std::string existing = share + "\\test.txt";
  WriteFileText(existing, "someone's data");
  // The handle shares reading only, so nobody can write to or delete this file while it is open. A
  // probe that used this name would fail and report the folder as not writable.
  HANDLE held = CreateFileA(existing.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(ProbeFolderWritable(share.c_str()));
  CloseHandle(held);
  // The handle is closed by now, and the unchanged text shows that the probe did not overwrite the
  // file.
  EXPECT_EQ(ReadFileText(existing), "someone's data");
  // Nothing of the probe is left behind.
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((share + "\\~tavlumora_probe_*").c_str(), &found);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  // A folder that does not exist counts as not writable; the probe does not create it.
  EXPECT_FALSE(ProbeFolderWritable((root + "\\no-such-folder").c_str()));
}

}  // namespace
