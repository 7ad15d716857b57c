// The tool bar's area capture (1005), camera (32794), text delivery (32788 to 32790) and
// slide show (1008) through the real bar: the stand-in school server, file dialogs answered
// by the test, a blackboard PC of the test's own, and the helper program as the show.
#include "support/BoardFixture.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BoxDriver.h"
#include "bar_test_support.h"
#include "teacher/app/CMiniBtn.h"
#include "classlib/filedialog.h"
#include "classlib/sync.h"
#include "support/temp_folder.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/app/resource.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/connect/WindowShot.h"
#include "teacher/tools/CSendWorkSheet.h"
#include "teacher/tools/CTextMarkStart.h"
#include "teacher/tools/DlgCamera.h"
#include "teacher/tools/FULLSCREEN.h"
#include "teacher/tools/LocalClock.h"
#include "teacher/tools/RecCommentDlg.h"

namespace {

using Strings = std::vector<std::string>;

// A camera that starts and shows nothing: every building step succeeds.
class QuietGraph : public CameraGraph {
 public:
  // The building steps and Run answer true, so a camera dialog meets no failure on its way up.
  // GetCurrentImage is the one call that answers false, so this graph never yields a picture.
  bool CreateGraph() override { return true; }
  // One made-up device path is enough for a caller that picks from the list; BindDevice then
  // accepts whatever index it is given.
  bool ListDevices(std::vector<std::string>* paths) override {
    *paths = {"\\\\?\\usb#test-camera"};
    return true;
  }
  bool BindDevice(size_t) override { return true; }
  bool AddSource() override { return true; }
  bool CreateRenderer() override { return true; }
  bool AddRenderer() override { return true; }
  bool GetRendererConfig() override { return true; }
  bool ConfigureRenderer() override { return true; }
  bool GetWindowlessControl() override { return true; }
  bool SetVideoWindow(HWND) override { return true; }
  bool SetLetterbox() override { return true; }
  bool CreateCaptureBuilder() override { return true; }
  bool SetBuilderGraph() override { return true; }
  bool FindStreamConfig() override { return true; }
  // One capability is reported, so a caller that counts up to it asks for index 0 alone.
  // GetCapability ignores the index and would give the same format for another one too.
  bool GetCapabilityCount(int* count, int* size) override {
    *count = 1;
    *size = 128;
    return true;
  }
  // The listed format and the current format are filled in by the same code, so the two cannot
  // disagree when a caller compares them.
  bool GetCapability(int, CameraFormat* format) override { return GetCurrentFormat(format); }
  bool SetFormat(int) override { return true; }
  bool GetCurrentFormat(CameraFormat* format) override {
    // The three flags are set together because the format is reported as complete: a caller that
    // checks one of them before it reads the size finds it true.
    format->videoMajor = format->videoInfoHeader = format->hasFormatBlock = true;
    format->formatSize = 88;
    // The first field holds the four letters from its low byte up: 0x59 Y, 0x55 U, 0x59 Y, 0x32 2.
    format->subtype = {0x32595559, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};  // YUY2
    format->width = 640;
    format->height = 480;
    return true;
  }
  bool RenderStream() override { return true; }
  bool GetMediaControl() override { return true; }
  void EndBuilding() override {}
  bool HasMediaControl() const override { return true; }
  bool Run() override { return true; }
  bool Pause() override { return true; }
  void Release() override {}
  void SetVideoPosition(const RECT&) override {}
  void RepaintVideo(HWND, HDC) override {}
  void DisplayModeChanged() override {}
  // The caller's vector is left as it was. Tests therefore do not take a photo; they end the
  // camera dialog themselves and set the worksheet flag as if one had been sent.
  bool GetCurrentImage(std::vector<uint8_t>*) override { return false; }
};

// The bar with the quiet camera (unless the system's is asked for) and the remote's
// opening counted instead of shown.
class TestBar : public dlgTavLumora {
 public:
  // Has to be set before the camera command is given, because PrepareCamera reads it when the bar
  // hands over its dialog.
  bool systemCamera = false;
  int remotesOpened = 0;

 protected:
  // The dialog's factory is replaced, not its graph: each call of the factory makes a new
  // QuietGraph, which the returned unique_ptr owns. With systemCamera set, the dialog keeps the
  // factory it came with.
  void PrepareCamera(DlgCamera& camera) override {
    if (!systemCamera) camera.m_graphFactory = [] { return std::unique_ptr<CameraGraph>(new QuietGraph); };
  }
  // The base method is not called, so no remote window appears that a test would have to close.
  // The slide show tests read the counter to see whether a reply was taken as success.
  void OpenPptControl() override { ++remotesOpened; }
};

// The file dialogs: the path to answer with (empty: cancel) and what each was asked with.
struct Chooser {
  // The hook is a plain static function without an object, so the answer and the record live in
  // function statics. They outlast a test, which is why SetUp clears both.
  static std::string& Path() {
    static std::string path;
    return path;
  }
  static Strings& Asked() {
    static Strings asked;
    return asked;
  }
  // Installed as g_fileDialogHook. Each call adds one line made of the filter, the default
  // extension and the flags that are set, for example "TEXT Files (*.txt)|*.txt|| ext= noreadonly"
  // for the text choice, where the extension is empty.
  static INT_PTR Answer(CFileDialog& dialog) {
    Asked().push_back(std::string(dialog.GetFilter()) + " ext=" + dialog.GetDefExt().GetString() +
                      ((dialog.m_ofn.Flags & OFN_HIDEREADONLY) ? " noreadonly" : "") +
                      ((dialog.m_ofn.Flags & OFN_FILEMUSTEXIST) ? " mustexist" : ""));
    // The call is recorded before this return, so a cancelled choice still counts in Asked. Tests
    // rely on that to tell "asked and cancelled" from "never asked".
    if (Path().empty()) return IDCANCEL;
    dialog.SetPathName(Path().c_str());
    return IDOK;
  }
};

// Gives 2 January 2024, 03:04:05, with every field of a different value, so a swapped month and
// day or minute and second would show in a file name such as ff_20240102_030405.txt. The fields
// not set stay 0.
void FixedClock(SYSTEMTIME& now) {
  now = SYSTEMTIME{};
  now.wYear = 2024;
  now.wMonth = 1;
  now.wDay = 2;
  now.wHour = 3;
  now.wMinute = 4;
  now.wSecond = 5;
}
// The default for g_boardSleep in these tests: waits end at once and no messages are run
// meanwhile. A test that needs real time or wants to look in during a wait sets its own function.
void NoSleep(unsigned) {}
// The blackboard's waits for the show's window need time to pass, only less of it.
void ShortSleep(unsigned ms) { Sleep(ms > 100 ? 100 : ms); }

// A window of the user-interface thread that holds control id (a dialog without a
// window kind, which the window stack does not show): closed with IDCANCEL when found.
struct ThreadDialogCloser {
  // Static because the timer and enumeration callbacks get no object. Two closers alive at once
  // would therefore share the control id and the result.
  static int& Control() {
    static int id = 0;
    return id;
  }
  // Stays as it is after the window has closed, so it can be checked once the command has
  // returned. The next constructor sets it back to false.
  static bool& Seen() {
    static bool seen = false;
    return seen;
  }
  // Returning FALSE ends the enumeration, so at most one window is closed for each tick. The
  // command is posted and not sent, so the dialog acts on it only after this callback has
  // returned.
  static BOOL CALLBACK Look(HWND window, LPARAM) {
    if (::IsWindowVisible(window) && ::GetDlgItem(window, Control())) {
      Seen() = true;
      ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
      return FALSE;
    }
    return TRUE;
  }
  // Runs from the message loop of the thread that set the timer. A modal dialog has such a loop,
  // so the tick arrives even while the test is blocked inside Command.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) { ::EnumThreadWindows(::GetCurrentThreadId(), Look, 0); }
  // The id and the result are set before the timer starts, so no tick can look for the control of
  // an earlier closer.
  explicit ThreadDialogCloser(int control) {
    Control() = control;
    Seen() = false;
    // Without a window the id passed in is ignored and the system returns a new one. That value
    // has to be kept, as KillTimer needs it; the timer repeats every 200 ms until then.
    m_timer = ::SetTimer(nullptr, 0, 200, Tick);
  }
  ~ThreadDialogCloser() { ::KillTimer(nullptr, m_timer); }
  UINT_PTR m_timer;
};

int g_boardRuns = 0;
// Takes the place of the collection board through g_runCollectionBoard, so tests can count the
// openings without a window to close.
void CountBoardRun(CWnd*) { ++g_boardRuns; }

// Opened in binary mode, so line ends and double-byte text compare byte for byte. A file that does
// not exist gives an empty string, which lets a waiting loop call this before the file has been
// written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The log's text written since MarkLog.
size_t g_logMark = 0;
// Remembers the log's size in bytes and leaves the file alone, so it must be called right before
// the step whose messages are wanted.
void MarkLog() { g_logMark = ReadFile(g_logFile).size(); }
std::string LogSinceStart() {
  std::string text = ReadFile(g_logFile);
  // With a mark of 100 and a log of 130 bytes the last 30 are returned. The size check also covers
  // a log that has become shorter than the mark, where substr would throw.
  return text.size() > g_logMark ? text.substr(g_logMark) : std::string();
}

// Each test gets a running server and a real, created bar with the hooks in place, but no login: a
// test that needs the server to accept a delivery calls LogIn first. Derived fixtures run this
// SetUp before their own steps and this TearDown after them.
class BarShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture.Started());
    SelectDisplayMonitor(0);
    RegisterBarClass();
    ResetBarState();
    // With 1 the commands send to the server; the tests for the other setting change it to 0
    // themselves. The two values below mean that this PC is not the blackboard and that no window
    // has asked for the camera.
    theApp.m_autoSend = 1;
    theApp.m_mediaBoard = 0;
    theApp.m_cameraOwner = nullptr;
    theApp.m_dataFolder.Empty();
    theApp.m_boardPath.Empty();
    theApp.m_textSendResult = 0;
    // The pen software is not looked for: its windows belong to other tests.
    theApp.WriteProfileString("Cap", "KELTO_PEN_SOFT", "OFF");
    theApp.WriteProfileString("Cap", "Inkrest", "OFF");
    Chooser::Path().clear();
    Chooser::Asked().clear();
    // The hooks are in place before the bar is created, so there is no moment at which the bar
    // could open a real file dialog or read the real clock.
    g_fileDialogHook = &Chooser::Answer;
    g_localClock = &FixedClock;
    g_boardSleep = &NoSleep;
    g_boardRuns = 0;
    g_runCollectionBoard = &CountBoardRun;
    bar = new TestBar;
    ASSERT_TRUE(bar->Create(IDD_TAVLUMORA_DIALOG, nullptr));
  }
  void TearDown() override {
    // The window goes before the object that handles its messages. A test may already have closed
    // it, hence the check.
    if (bar->IsWindow()) bar->DestroyWindow();
    delete bar;
    g_fileDialogHook = nullptr;
    g_localClock = nullptr;
    g_boardSleep = nullptr;
    g_runCollectionBoard = nullptr;
    // A null value removes the entry, so the "OFF" written in SetUp does not reach tests that
    // expect the entry to be absent.
    theApp.WriteProfileString("Cap", "KELTO_PEN_SOFT", nullptr);
    theApp.WriteProfileString("Cap", "Inkrest", nullptr);
    theApp.m_dataFolder.Empty();
    theApp.m_boardPath.Empty();
    theApp.m_cameraOwner = nullptr;
  }

  // A button's notification comes with its window, as the button sends it.
  void Command(int id, int code = 0) {
    // BN_CLICKED is 0, so a plain click goes out without a window handle, just like a menu
    // command. A double click has a nonzero code and brings the handle of its button.
    CWnd* control = code ? bar->GetDlgItem(id) : nullptr;
    // SendMessage returns only when the handler is done, with all the dialogs it opened. A
    // BoxDriver and its steps must therefore be set up before Command is called, or the first
    // dialog would wait with nobody to answer it.
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control ? control->GetSafeHwnd() : nullptr));
    // Lets messages that the handler posted be handled before the test checks its results.
    PumpFor(50);
  }
  // The school-server requests since the last call, as "route at", session checks left out.
  Strings Sent() {
    // Only reads the server's record and clears nothing. Tests that work in rounds call
    // ClearRequests themselves, and LastRequest can still be used afterwards.
    Strings out;
    for (const standin::RecordedRequest& r : fixture.server.Requests()) {
      if (r.path.find("demologin") != std::string::npos || r.Field("at") == "findLessonInfo") continue;
      // Keeps what follows the last slash up to the first hyphen: a path ending in
      // "/social-reading-start-async.action" gives "social", and with the field at=start the entry
      // reads "social start". A name without a hyphen is kept whole.
      std::string route = r.path.substr(r.path.rfind('/') + 1);
      route = route.substr(0, route.find('-'));
      out.push_back(route + " " + r.Field("at"));
    }
    return out;
  }
  // Takes the newest request without the filter that Sent applies, so a session check would be
  // returned if it came last. With no requests the result is an empty one, and the test fails on
  // its fields instead of on an access past the end.
  standin::RecordedRequest LastRequest() {
    std::vector<standin::RecordedRequest> all = fixture.server.Requests();
    return all.empty() ? standin::RecordedRequest() : all.back();
  }
  // Needs a login first. The start request is cleared from the record, so Sent later shows only
  // what the command under test caused.
  void StartPicture() {
    char name[] = "a.png";
    ASSERT_EQ(1, theApp.ServerRequest(1, name));
    fixture.server.ClearRequests();
  }
  void StartText() {
    char argument[] = "2&distributionText=";
    // The return value is not looked at; whether the delivery runs is judged by the activity on
    // the next line.
    theApp.ServerRequest(31, argument);
    ASSERT_EQ(ActTextMarking, theApp.Activity());
    fixture.server.ClearRequests();
  }

  // A member of the test object, so the server is destroyed only after TearDown and still exists
  // while the bar closes.
  SchoolServerFixture fixture;
  TestBar* bar = nullptr;
};

// --- area capture ---------------------------------------------------------------------

TEST_F(BarShowTest, ToggleModeAreaButtonWritesTheCommentOrRefuses) {
  // In this mode the area button captures nothing: it opens the comment dialog, or a message when
  // the running activity does not allow a comment.
  bar->m_toggleBtn = true;
  struct Case {
    int activity;
    const char* refusal;  // null: the comment dialog opens
  } cases[] = {
      {ActPractice, "アンケート中は記録情報は設定できません。"},
      {ActTextSharing, "テキスト共有中は記録情報は設定できません。"},
      {ActPaintboard, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activity);
    theApp.SetActivity(c.activity);
    BoxDriver driver;
    CString shown;
    bool areaOpened = false;
    // The driver works on the window stack, where the comment dialog does not appear, so this
    // second watcher has to run beside it. It is made anew in each round, which also resets Seen.
    ThreadDialogCloser comment(RecCommentDlg::IDC_COMMENT_CHOICES);
    driver.Then([&](CWnd* box) {
      areaOpened = dynamic_cast<FULLSCREEN*>(box) != nullptr;
      shown = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
      // One picture of the refusal is enough, so it is taken for the first row only.
      if (c.activity == ActPractice) { EXPECT_TRUE(SaveWindowShot(box->GetSafeHwnd(), "toolbar_area_refused.png")); }
      static_cast<CDialog*>(box)->EndDialog(IDCANCEL);
    });
    Command(IDC_BAR_AREA);
    EXPECT_FALSE(areaOpened);
    if (c.refusal) {
      EXPECT_STREQ(c.refusal, shown.GetString());
      // Checked in both branches: a refusal must not be followed by the dialog, and the allowed
      // row must really have opened it.
      EXPECT_FALSE(ThreadDialogCloser::Seen());
    } else {
      EXPECT_TRUE(ThreadDialogCloser::Seen());
    }
    EXPECT_EQ(c.activity, theApp.Activity());
    EXPECT_TRUE(bar->IsWindowVisible());
  }
}

// Follows the whole command: question, end request, hidden bar, area dialog, worksheet progress,
// bar shown again. Each step of the driver answers one of the dialogs, and its notes are compared
// after the command has returned.
TEST_F(BarShowTest, AreaEndsTheRunningPictureThenSendsAsWorksheetWithProgress) {
  ASSERT_TRUE(fixture.LogIn());
  StartPicture();
  BoxDriver driver;
  CString question;
  int sendKind = 0;
  bool barHidden = false, progressShown = false;
  driver.Then([&](CWnd* box) {
    question = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
    BoxDriver::Click(box, IDOK);
  });
  driver.When(BoxDriver::Is<FULLSCREEN>(), [&](CWnd* box) {
    sendKind = static_cast<FULLSCREEN*>(box)->m_sendRequest;
    // Has to be read while the area dialog is open, because the bar is visible again by the time
    // Command returns.
    barHidden = !bar->IsWindowVisible();
    {
      // m_worksheetFlag is shared state and is written under the lock. The inner block gives the
      // lock back before the dialog is ended.
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_worksheetFlag = true;  // the area went out as a worksheet
    }
    static_cast<CDialog*>(box)->EndDialog(IDOK);
  });
  driver.When(BoxDriver::Is<CSendWorkSheet>(), [&](CWnd* box) {
    progressShown = true;
    // The progress dialog would wait for a worksheet that was never sent, so the test ends it.
    static_cast<CDialog*>(box)->EndDialog(IDCANCEL);
  });
  Command(IDC_BAR_AREA);
  EXPECT_STREQ("画像配信を締め切り、\n\n送信する領域を指定しますか?", question.GetString());
  // The area dialog was closed without a capture, so ending the picture is the only request left
  // to see.
  EXPECT_EQ((Strings{"paintboard end"}), Sent());
  EXPECT_EQ(0, theApp.Activity());
  EXPECT_EQ(1, sendKind);
  EXPECT_EQ(1, theApp.m_distributionImgType);
  EXPECT_TRUE(barHidden);
  EXPECT_TRUE(progressShown);
  // The test raised the flag itself in the area step, so finding it down shows that the command
  // lowers it again.
  EXPECT_FALSE(theApp.WorksheetFlag());
  EXPECT_TRUE(bar->IsWindowVisible());
}

TEST_F(BarShowTest, AreaKeepsTheActivityWhenTheTeacherWithdraws) {
  ASSERT_TRUE(fixture.LogIn());
  StartPicture();
  BoxDriver driver;
  bool areaOpened = false;
  driver.Then([](CWnd* box) { BoxDriver::Click(box, IDCANCEL); });
  // Without this step an unexpected area dialog would stay open and hold up the test. With it the
  // dialog is closed and noted, and the check after Command fails.
  driver.ThenNew([&](CWnd* box) {  // none expected
    areaOpened = true;
    static_cast<CDialog*>(box)->EndDialog(IDCANCEL);
  });
  Command(IDC_BAR_AREA);
  EXPECT_FALSE(areaOpened);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(ActPaintboard, theApp.Activity());
  EXPECT_TRUE(bar->IsWindowVisible());
}

// AutoSend 0: no login, no request; a double click is the plain area command.
TEST_F(BarShowTest, AutoSendOffCapturesWithoutServer) {
  theApp.m_autoSend = 0;
  // Both kinds of press must give send kind 1 here. With AutoSend on, the double click gives 21
  // instead, as the next test shows.
  for (int code : {BN_CLICKED, BN_DOUBLECLICKED}) {
    SCOPED_TRACE(code);
    BoxDriver driver;
    int sendKind = 0;
    driver.Then([&](CWnd* box) {
      if (FULLSCREEN* area = dynamic_cast<FULLSCREEN*>(box)) sendKind = area->m_sendRequest;
      static_cast<CDialog*>(box)->EndDialog(IDCANCEL);
    });
    Command(IDC_BAR_AREA, code);
    EXPECT_EQ(1, sendKind);
    // Looks at the unfiltered record, so a login or session check would fail the test as well;
    // Sent would have hidden it.
    EXPECT_TRUE(fixture.server.Requests().empty());
    EXPECT_TRUE(bar->IsWindowVisible());
  }
}

TEST_F(BarShowTest, DoubleClickSendsTheAreaAsWorksheetWithoutProgress) {
  ASSERT_TRUE(fixture.LogIn());
  BoxDriver driver;
  int sendKind = 0;
  bool second = false;
  driver.Then([&](CWnd* box) {
    if (FULLSCREEN* area = dynamic_cast<FULLSCREEN*>(box)) sendKind = area->m_sendRequest;
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // Raised although no progress dialog may follow. That is the point: the same flag after a
    // single click does open one.
    theApp.m_worksheetFlag = true;
    static_cast<CDialog*>(box)->EndDialog(IDOK);
  });
  driver.ThenNew([&](CWnd* box) {  // none expected
    second = true;
    static_cast<CDialog*>(box)->EndDialog(IDCANCEL);
  });
  Command(IDC_BAR_AREA, BN_DOUBLECLICKED);
  EXPECT_EQ(21, sendKind);
  EXPECT_FALSE(second);  // no worksheet progress after the double click
  EXPECT_TRUE(bar->IsWindowVisible());
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  // The test raised the flag, so it lowers it again whatever the command did with it.
  theApp.m_worksheetFlag = false;
}

// --- camera ----------------------------------------------------------------------------

TEST_F(BarShowTest, CameraEndsTheTextDeliveryAndKeepsTheAskingOwner) {
  ASSERT_TRUE(fixture.LogIn());
  // Started once, before the loop. The first round ends this delivery, so the second round begins
  // with nothing running and gets no question.
  StartText();
  RecordingWindow board("camera asker");
  CWnd* savedMain = theApp.m_pMainWnd;
  // The camera asked for from the menu is expected to belong to the bar, so the bar is made the
  // main window for this test. The former value is put back at the end.
  theApp.m_pMainWnd = bar;
  struct Case {
    bool fromBoard;
    bool worksheet;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fromBoard);
    BoxDriver driver;
    CString question;
    HWND owner = nullptr;
    bool progressShown = false;
    if (!c.fromBoard) {
      driver.Then([&](CWnd* box) {
        question = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
        EXPECT_TRUE(SaveWindowShot(box->GetSafeHwnd(), "toolbar_camera_question.png"));
        BoxDriver::Click(box, IDOK);
      });
    }
    driver.When(BoxDriver::Is<DlgCamera>(), [&](CWnd* box) {
      // The owner can only be read while the dialog's window exists. It is compared later with the
      // bar or with the asking window.
      owner = ::GetWindow(box->GetSafeHwnd(), GW_OWNER);
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_worksheetFlag = c.worksheet;
      static_cast<CDialog*>(box)->EndDialog(IDOK);
    });
    // Takes the box after the camera. In the second round the flag stays down, so no box should
    // come and progressShown keeps its false.
    driver.ThenNew([&](CWnd* box) {
      progressShown = dynamic_cast<CSendWorkSheet*>(box) != nullptr;
      static_cast<CDialog*>(box)->EndDialog(IDCANCEL);
    });
    if (c.fromBoard) {
      OpenCameraForWindow(theApp, &board);
      PumpFor(50);
    } else {
      // A posted command is not handled until PumpFor runs the messages, so the question, the
      // camera and the progress dialog all open inside that call.
      bar->PostMessage(WM_COMMAND, 32794, 0);  // as the send menu posts it
      PumpFor(50);
    }
    if (!c.fromBoard) {
      EXPECT_STREQ("テキスト配信を締め切り、\n\n写真を撮影しますか?", question.GetString());
      EXPECT_EQ((Strings{"social finish"}), Sent());
    }
    EXPECT_EQ(0, theApp.Activity());
    EXPECT_EQ(c.fromBoard ? board.GetSafeHwnd() : bar->GetSafeHwnd(), owner);
    EXPECT_EQ(c.worksheet, progressShown);
    EXPECT_FALSE(theApp.WorksheetFlag());
    // The asking window is kept for one camera only. If it stayed set, the next camera opened from
    // the menu would belong to the wrong window.
    EXPECT_EQ(nullptr, theApp.m_cameraOwner);
    EXPECT_TRUE(bar->IsWindowVisible());
    fixture.server.ClearRequests();
  }
  theApp.m_pMainWnd = savedMain;
}

// The system's camera graph: this display has no camera, so the camera says it did not
// start and the bar comes back.
TEST_F(BarShowTest, CameraWithoutDeviceComesBackToTheBar) {
  bar->systemCamera = true;
  BoxDriver driver;
  CString said;
  bool progressShown = false;
  driver.Then([&](CWnd* box) {
    // Read for whichever box comes. A real camera dialog is expected to have no message text, so
    // the string stays empty and the test is skipped further down.
    said = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
    if (dynamic_cast<DlgCamera*>(box)) {
      static_cast<CDialog*>(box)->EndDialog(IDCANCEL);  // a camera after all: closed unused
      return;
    }
    BoxDriver::Click(box, IDOK);
  });
  driver.ThenNew([&](CWnd* box) {  // none expected
    progressShown = true;
    static_cast<CDialog*>(box)->EndDialog(IDCANCEL);
  });
  Command(32794);
  // An empty message means that a camera did open. The test then has nothing to say about a PC
  // without one, so it is skipped and does not fail.
  if (said.IsEmpty()) GTEST_SKIP() << "a video input device is present on this display";
  EXPECT_FALSE(progressShown);
  EXPECT_EQ(nullptr, theApp.m_cameraOwner);
  EXPECT_TRUE(bar->IsWindowVisible());
}

// --- text delivery ---------------------------------------------------------------------

class BarTextTest : public BarShowTest {
 protected:
  void SetUp() override {
    // Comes first because it resets the shared state; a path set before it could be lost.
    BarShowTest::SetUp();
    CreateDirectoryA((texts / "marking").c_str(), nullptr);
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // The copied text is looked for directly in the marking folder, without the parts in braces.
    theApp.m_textMarkPath = (texts / "marking\\{<}\\{>}").c_str();
  }
  void TearDown() override {
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_textMarkPath.Empty();
    }
    BarShowTest::TearDown();
  }
  // The first folder holds the teacher's file and the marking folder for its copy, the second the
  // hand-off files.
  TempFolder texts, data;
};

TEST_F(BarTextTest, ChosenTextIsCopiedUnderTheClockNameAndDelivered) {
  ASSERT_TRUE(fixture.LogIn());
  // A running picture is needed to show the order: it is ended before the text starts, and without
  // a question, since no driver is set up to answer one.
  StartPicture();
  texts.Write("poem.txt", "春はあけぼの");
  Chooser::Path() = texts / "poem.txt";
  Command(32789);
  // The name starts with the user number in hexadecimal, 255 giving ff, followed by date and time
  // from FixedClock.
  const std::string copied = "ff_20240102_030405.txt";  // user 255
  EXPECT_EQ("春はあけぼの", ReadFile(texts / ("marking\\" + copied)));
  EXPECT_EQ((Strings{"TEXT Files (*.txt)|*.txt|| ext= noreadonly"}), Chooser::Asked());
  EXPECT_EQ((Strings{"paintboard end", "social start"}), Sent());
  // Mode 1 goes with a path to a file; the blank text uses mode 2 and sends its text in a field.
  EXPECT_EQ("1", LastRequest().Field("distributionMode"));
  EXPECT_EQ(copied, LastRequest().Field("distributionTextPath"));
  EXPECT_EQ(1, theApp.m_textSendResult);
  EXPECT_EQ(ActTextMarking, theApp.Activity());
  EXPECT_EQ(0, g_boardRuns);  // 32789 comes from the board itself: no marking control
}

TEST_F(BarTextTest, SendMenuTextRunsTheMarkingControlWhichOpensTheBoard) {
  ASSERT_TRUE(fixture.LogIn());
  texts.Write("poem.txt", "text");
  Chooser::Path() = texts / "poem.txt";
  // The cancelled control comes first. Its delivery goes on running, so the second round starts
  // over a running one and shows how that is ended.
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer);
    g_boardRuns = 0;
    BoxDriver driver;
    bool control = false;
    driver.Then([&](CWnd* box) {
      control = dynamic_cast<CTextMarkStart*>(box) != nullptr;
      static_cast<CDialog*>(box)->EndDialog(answer);
    });
    Command(32788);
    PumpFor(100);
    EXPECT_TRUE(control);
    // The board opens only when the control is closed with OK, while the delivery itself runs
    // after either answer, as the next line checks.
    EXPECT_EQ(answer == IDOK ? 1 : 0, g_boardRuns);
    EXPECT_EQ(ActTextMarking, theApp.Activity());
  }
  // The second delivery ended the first with its own code.
  EXPECT_EQ((Strings{"social start", "social stop", "social start"}), Sent());
}

TEST_F(BarTextTest, HandOffCopyTextAndCancelledChoice) {
  ASSERT_TRUE(fixture.LogIn());
  // The hand-off names "Copy.txt": delivered as is, without a file dialog; with AutoSend 0
  // nothing at all happens.
  theApp.m_dataFolder = data.Path().substr(0, data.Path().size() - 1).c_str();
  // The second line of the hand-off file carries the name that matters; the first is only filler
  // here.
  data.Write("meta.txt", "x\r\nCopy.txt\r\n");
  data.Write("Copy.txt", "handed");
  // The round with 0 must leave both the dialog and the server alone although the hand-off files
  // are there. The round with 1 uses the same files, so the setting alone makes the difference.
  for (int autoSend : {0, 1}) {
    SCOPED_TRACE(autoSend);
    theApp.m_autoSend = autoSend;
    Command(32789);
    EXPECT_TRUE(Chooser::Asked().empty());
    EXPECT_EQ(autoSend ? Strings{"social start"} : Strings{}, Sent());
    // The name is sent in lower case between slashes, unlike a chosen text, which goes by its
    // copied name.
    if (autoSend) { EXPECT_EQ("/copy.txt/", LastRequest().Field("distributionTextPath")); }
    fixture.server.ClearRequests();
  }
  // With no data folder the hand-off no longer applies, so the command below has to ask for a
  // file.
  theApp.m_dataFolder.Empty();

  // A cancelled choice: nothing copied or sent; the board reads 2.
  theApp.SetActivity(ActNone);
  fixture.server.ClearRequests();
  Chooser::Path().clear();
  Command(32789);
  EXPECT_EQ(1u, Chooser::Asked().size());
  // The result tells the outcomes apart: 1 after a delivered text, 2 after a cancelled choice.
  EXPECT_EQ(2, theApp.m_textSendResult);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(ActNone, theApp.Activity());
}

TEST_F(BarTextTest, BlankTextOnlyWithAutoSend) {
  ASSERT_TRUE(fixture.LogIn());
  theApp.m_autoSend = 0;
  Command(32790);
  EXPECT_TRUE(fixture.server.Requests().empty());
  theApp.m_autoSend = 1;
  Command(32790);
  EXPECT_EQ((Strings{"social start"}), Sent());
  EXPECT_EQ("2", LastRequest().Field("distributionMode"));
  // Only the presence of the field is checked, since the text in it is blank.
  EXPECT_TRUE(LastRequest().HasField("distributionText"));
  EXPECT_EQ(ActTextMarking, theApp.Activity());
}

// A delivery the server did not start (a bad status, or a reply that names no delivery):
// no text delivery runs and no marking control opens.
TEST_F(BarTextTest, DeliveryTheServerDidNotStartRunsNothing) {
  ASSERT_TRUE(fixture.LogIn());
  texts.Write("poem.txt", "text");
  Chooser::Path() = texts / "poem.txt";
  standin::Fault badStatus{standin::Fault::Kind::Status};
  badStatus.status = 500;
  // This reply says OK but carries a null id, so a check of the result word alone would take it
  // for a started delivery.
  standin::Fault noDelivery{standin::Fault::Kind::Body};
  noDelivery.body = "{\"result\":\"OK\",\"socialReadingId\":null}";
  struct Row {
    const char* name;
    int command;
    standin::Fault fault;
  } rows[] = {
      {"send menu text, bad status", 32788, badStatus},
      {"send menu text, no delivery named", 32788, noDelivery},
      {"board's text, bad status", 32789, badStatus},
      {"board's text, no delivery named", 32789, noDelivery},
      {"blank text, bad status", 32790, badStatus},
      {"blank text, no delivery named", 32790, noDelivery},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts with no activity, so no end request can come before the start and the
    // expected list is the same for all rows.
    theApp.SetActivity(ActNone);
    g_boardRuns = 0;
    fixture.server.ClearRequests();
    fixture.server.SetFault("social-reading-start-async.action", row.fault);
    BoxDriver driver;
    std::vector<int> opened;  // the window kinds of the screens that came
    // Closes whatever screen appears, so a row that wrongly opens one cannot hang, and notes its
    // kind for the check below.
    driver.Whenever(nullptr, [&](CWnd* box) {
      opened.push_back(theApp.CopyWindowStack().back().kind);
      static_cast<CDialog*>(box)->EndDialog(IDCANCEL);
    });
    Command(row.command);
    fixture.server.ClearFaults();
    // The start must have gone out. Without this check a command that gave up before asking the
    // server would pass the remaining ones too.
    EXPECT_EQ((Strings{"social start"}), Sent());
    EXPECT_EQ(ActNone, theApp.Activity());
    EXPECT_EQ(std::vector<int>{}, opened);
    EXPECT_EQ(0, g_boardRuns);
  }
}

// --- slide show ------------------------------------------------------------------------

class BarSlideShowTest : public BarShowTest {
 protected:
  void SetUp() override {
    BarShowTest::SetUp();
    CreateDirectoryA((board / "ppt_tmp").c_str(), nullptr);
    // The folder named board plays the share of the blackboard PC, with ppt_tmp as the target of
    // the copy; deck is the teacher's folder with the presentation.
    CreateDirectoryA((slides / "deck").c_str(), nullptr);
    theApp.m_boardPath = board.Path().substr(0, board.Path().size() - 1).c_str();
  }
  // Until this is called the bar has no blackboard PC to talk to. Tests pass the port of a peer
  // that is already listening, because the command connects while it runs.
  void Connect(int port) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost = "127.0.0.1";
    theApp.m_peerPort.Format("%d", port);
  }
  Strings BoardFiles() {
    Strings names = ListFolderNames(board / "ppt_tmp");
    return names;
  }
  // Subfolders are left out, and a folder that cannot be opened gives an empty list. The names are
  // sorted because the system promises no order, so expected lists must be written in byte order
  // too.
  static Strings ListFolderNames(const std::string& folder) {
    Strings names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
  }
  TempFolder board, slides;
};

// A playlist.txt beside the presentation decides whether companions are copied. Without it only
// the chosen file goes over; with it the clip and the photo go too, but not other presentations,
// programs, settings or text files, whatever the case of their extensions. The chosen file always
// becomes temp plus its extension.
TEST_F(BarSlideShowTest, CopyPlanFollowsThePlaylist) {
  struct Case {
    const char* name;
    const char* chosen;
    Strings files;  // in the presentation's folder
    Strings onBoard;
  } cases[] = {
      {"no playlist", "a.pptx", {"a.pptx", "b.pptx", "clip.wmv"}, {"temp.pptx"}},
      {"playlist", "a.pptx",
       {"playlist.txt", "a.pptx", "b.pptx", "clip.wmv", "Setup.EXE", "notes.TXT", "index.htm", "x.dll", "y.ini",
        "z.inf", "app.manifest", "run.bat", "photo.JPG"},
       {"clip.wmv", "photo.JPG", "temp.pptx"}},
      // The second byte of "表" is a backslash's: no separator in the chosen name.
      {"double-byte name", "表.pptx", {"playlist.txt", "表.pptx", "clip.wmv"}, {"clip.wmv", "temp.pptx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders are emptied before each row, otherwise a file copied for an earlier row would
    // count as copied for this one.
    for (const std::string& n : ListFolderNames(board / "ppt_tmp")) DeleteFileA((board / ("ppt_tmp\\" + n)).c_str());
    for (const std::string& n : ListFolderNames(slides / "deck")) DeleteFileA((slides / ("deck\\" + n)).c_str());
    // Each file contains its own name, so the content of temp.pptx tells which file was copied
    // under that name.
    for (const std::string& n : c.files) slides.Write("deck\\" + n, n);
    OneShotPeer peer("ok");
    Connect(peer.m_port);
    Chooser::Path() = slides / (std::string("deck\\") + c.chosen);
    Command(IDC_BAR_POWERPOINT);
    EXPECT_EQ(c.onBoard, BoardFiles());
    EXPECT_EQ(c.chosen, ReadFile(board / "ppt_tmp\\temp.pptx"));
    // The request carries the number and the extension without its dot, which is all the
    // blackboard needs to find temp.pptx in its own folder.
    EXPECT_EQ("801 pptx", FirstReplyText(peer.m_request));
  }
  EXPECT_EQ("pptx(*.pptx)|*.pptx|ppt(*.ppt)|*.ppt|pps(*.pps)|*.pps|ppsx(*.ppsx)|*.ppsx|| ext=pptx mustexist",
            Chooser::Asked().front());
}

TEST_F(BarSlideShowTest, OnlyOkOpensTheRemote) {
  slides.Write("deck\\talk.ppsx", "show");
  Chooser::Path() = slides / "deck\\talk.ppsx";
  // The replies are built with an explicit length, because a plain literal would end at its first
  // zero byte. "ok" with five zeros is given as 7, so the bar has to read the word up to the zero
  // and ignore the rest.
  struct Case {
    std::string reply;  // empty: the peer closes without a word
    bool opened;
    bool failure;
  } cases[] = {
      {std::string("ok\0\0\0\0\0", 7), true, false},
      {std::string("bad\0", 4), false, true},
      {std::string("error: 1155 n2 p3 b11\0", 22), false, true},
      {std::string("NONE\0", 5), false, true},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.c_str());
    // The message list, the counter and the log mark are all reset in each round, since the checks
    // below compare totals.
    SchoolServerFixture::Boxes().clear();
    bar->remotesOpened = 0;
    OneShotPeer peer(c.reply);
    Connect(peer.m_port);
    MarkLog();
    Command(IDC_BAR_POWERPOINT);
    EXPECT_EQ("801 ppsx", FirstReplyText(peer.m_request));
    EXPECT_EQ(c.opened ? 1 : 0, bar->remotesOpened);
    // A peer that closes without a word gives neither the remote nor a message. Each other reply
    // that is not ok gives the message and a log line.
    EXPECT_EQ(c.failure ? Strings{"電子黒板のPowerPointの起動に失敗しました。"} : Strings{},
              SchoolServerFixture::Boxes());
    EXPECT_EQ(c.failure, LogSinceStart().find("slide show not started") != std::string::npos);
  }
}

// While the show starts (the wait before 801 runs the bar's messages) the bar takes no
// command; afterwards it does again.
TEST_F(BarSlideShowTest, BarTakesNoCommandWhileTheShowStarts) {
  slides.Write("deck\\talk.ppsx", "show");
  Chooser::Path() = slides / "deck\\talk.ppsx";
  // The sleep function below captures nothing, so what it needs is kept in statics. They outlive
  // the test and are set anew at its start.
  static HWND s_bar;
  static std::vector<bool> s_enabled;
  s_bar = bar->m_hWnd;
  s_enabled.clear();
  // Called in place of the wait, so it looks at the bar at exactly the moment when a user could
  // press another button.
  g_boardSleep = [](unsigned) { s_enabled.push_back(::IsWindowEnabled(s_bar) != FALSE); };
  OneShotPeer peer(std::string("ok\0", 3));
  Connect(peer.m_port);
  Command(IDC_BAR_POWERPOINT);
  // One entry means one wait, and false means that the bar was disabled during it.
  EXPECT_EQ(std::vector<bool>{false}, s_enabled);
  EXPECT_TRUE(bar->IsWindowEnabled());
  EXPECT_EQ(1, bar->remotesOpened);
}

TEST_F(BarSlideShowTest, NothingWithoutBoardOrShareOrChoice) {
  slides.Write("deck\\a.pptx", "a");
  // No blackboard PC (or this PC is one): the button does nothing.
  Chooser::Path() = slides / "deck\\a.pptx";
  Command(IDC_BAR_POWERPOINT);
  theApp.m_mediaBoard = 1;
  // A peer is set here, so only the blackboard setting can be what stops the command. The port is
  // never used.
  Connect(1);
  Command(IDC_BAR_POWERPOINT);
  theApp.m_mediaBoard = 0;
  // Covers both presses: neither got as far as the file dialog.
  EXPECT_TRUE(Chooser::Asked().empty());

  // A share that is not there: said so, nothing chosen.
  theApp.m_boardPath = (board / "missing").c_str();
  BoxDriver driver;
  CString said;
  driver.Then([&](CWnd* box) {
    said = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
    EXPECT_TRUE(SaveWindowShot(box->GetSafeHwnd(), "toolbar_slide_share_missing.png"));
    BoxDriver::Click(box, IDOK);
  });
  Command(IDC_BAR_POWERPOINT);
  EXPECT_STREQ("電子黒板の共有パスが有効ではありません。", said.GetString());
  // The share is checked before the file is chosen, so the teacher does not pick a presentation
  // that could not be copied.
  EXPECT_TRUE(Chooser::Asked().empty());

  // A cancelled choice copies and sends nothing.
  theApp.m_boardPath = board.Path().substr(0, board.Path().size() - 1).c_str();
  // A listening peer and a valid share are in place, so the cancelled choice is the only reason
  // left for nothing to happen.
  OneShotPeer peer("ok");
  Connect(peer.m_port);
  Chooser::Path().clear();
  Command(IDC_BAR_POWERPOINT);
  EXPECT_EQ(1u, Chooser::Asked().size());
  EXPECT_TRUE(BoardFiles().empty());
}

}  // namespace

// --- the show on a blackboard PC -------------------------------------------------------

namespace {

std::string HelperPath() {
  std::string path = BOARDHELPER_EXE;
  // A path from a system with forward slashes is turned into one for drive Z:, so
  // "/build/helper.exe" becomes "Z:\build\helper.exe". A Windows path is returned unchanged.
  if (!path.empty() && path[0] == '/') {
    for (char& c : path)
      if (c == '/') c = '\\';
    path = "Z:" + path;
  }
  return path;
}

void SetKey(const std::string& key, const std::string& value) {
  HKEY handle;
  // Creates the missing levels of a nested key on the way, so the open command can be set in a
  // single call.
  RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr);
  // The null name stands for the key's default value. The size has one byte more than the text
  // because a REG_SZ value includes its closing zero.
  RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
}

}  // namespace

// The test process is the blackboard PC too: its board server takes the 801 and starts the
// helper program registered for ".pptx" on the copied presentation.
TEST_F(BarSlideShowTest, TheBlackboardStartsTheCopiedShow) {
  TempFolder log;
  // Set before the helper is started, since a new process gets a copy of its parent's environment.
  SetEnvironmentVariableA("BOARDHELPER_LOG", (log / "helper.log").c_str());
  SetKey(".pptx", "TavLumoraTest.Slides");
  // The extension names a type and the type names the command. The quotes keep a path with spaces
  // together as one argument.
  SetKey("TavLumoraTest.Slides\\shell\\open\\command", "\"" + HelperPath() + "\" \"%1\"");
  CString savedWork = theApp.m_workFolder;
  // NoSleep would use up the tries before the helper, a separate process, could show its window.
  g_boardSleep = &ShortSleep;
  {
    BoardServerRun server(bar);
    server.Register("127.0.0.1");
    theApp.m_mediaBoard = 0;  // and the teacher PC at once
    // The server's work folder and the teacher's share are the same directory, so the file the bar
    // copies is the one the blackboard opens.
    theApp.m_workFolder = board.Path().c_str();
    Connect(theApp.m_port);
    slides.Write("deck\\lesson.pptx", "slides");
    Chooser::Path() = slides / "deck\\lesson.pptx";
    // This process is the blackboard PC too, whose link minimises its bar as the show
    // starts (1001): a minimised bar stands there already, so the teacher's bar stays.
    CMiniBtn blackboardMiniBar(nullptr);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      // The pointer refers to a local object. It is set back to null at the end of this block,
      // before that object is destroyed.
      theApp.m_miniBar = &blackboardMiniBar;
    }
    MarkLog();
    Command(IDC_BAR_POWERPOINT);
    EXPECT_EQ(1, bar->remotesOpened) << LogSinceStart();
    EXPECT_TRUE(SchoolServerFixture::Boxes().empty()) << SchoolServerFixture::Boxes().front();
    DWORD start = GetTickCount();
    // The helper writes its log in its own time, so the test keeps running messages until the file
    // name appears or 30 seconds have passed.
    while (ReadFile(log / "helper.log").find("temp.pptx") == std::string::npos && GetTickCount() - start < 30000)
      PumpFor(50);
    // The registered command has no /s of its own, yet the log must show it in front of the quoted
    // path of the copy.
    EXPECT_NE(std::string::npos, ReadFile(log / "helper.log").find("/s \"" + (board / "ppt_tmp\\temp.pptx") + "\""))
        << ReadFile(log / "helper.log");
    while (HWND show = FindWindowA("screenClass", nullptr)) {
      PostMessageA(show, WM_CLOSE, 0, 0);
      PumpFor(200);
      // Measured from the same start as the wait above. The check follows the close message, so an
      // open show gets at least one even if that wait took longer than 10 seconds.
      if (GetTickCount() - start > 10000) break;
    }
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_miniBar = nullptr;
  }
  theApp.m_workFolder = savedWork;
  // Removes the type with its subkeys and then the extension, so later tests on this PC do not
  // start the helper for a presentation.
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "TavLumoraTest.Slides");
  RegDeleteTreeA(HKEY_CLASSES_ROOT, ".pptx");
  theApp.m_mediaBoard = 0;
}
