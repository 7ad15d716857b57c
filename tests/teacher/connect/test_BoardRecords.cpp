// Screen-state and activity records on the application, and the closing of screens they
// lead to: the chain written from the window stack, the peer's chain followed (the next
// screen asked for), close mode, refusals, and both closing walks over recording windows.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <new>
#include <sstream>

#include "support/BoardFixture.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/log.h"
#include "teacher/connect/BoardScreens.h"

namespace {

class BoardWithState : public RecordingWindow, public IBoardStateSource {
 public:
  std::string FormatBoardState() override { return "3,1,2"; }
};

std::string LogText() {
  std::ifstream in(g_logFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class BoardRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_pMainWnd = &main;
    theApp.m_windowStack = {{&main, WindowKindToolBar}};
    theApp.m_pendingWindowKind = 0;
    theApp.m_pendingWindowChain.clear();
    theApp.m_subjectScreenPath = "C:\\share\\image\\pb_img\\{<}\\";
    theApp.m_textMarkPath = "C:\\share\\image\\tm_img\\{<}\\";
    theApp.m_lessonFolder.Empty();
    theApp.m_miniBar = nullptr;
  }
  void TearDown() override {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_pMainWnd = nullptr;
    theApp.m_windowStack.clear();
  }
  RecordingWindow main;
};

}  // namespace

TEST_F(BoardRecords, BuildWritesChainBoardStateAndLessonName) {
  BoardWithState board;
  RecordingWindow overlay;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_windowStack = {{&main, 0}, {&board, 1}, {&overlay, WindowKindPicupDraw}};
    theApp.m_activity = 35;
    theApp.m_paintboardId.Empty();
    theApp.m_socialReadingId = "88";
    theApp.m_lessonFolder = "C:\\share\\image\\tm_img\\20_text\\";
    theApp.m_viewedWork = "C:\\share\\image\\tm_img\\20_text\\U000007\\w.png";
    theApp.m_viewSubjectFile.Empty();
    theApp.m_analyzerHistory = "1,2";
    theApp.m_choiceId = 1;
    theApp.m_analyzerView = 0;
    theApp.m_areaZoomed = false;
  }
  char buffer[2048] = {};
  int length = theApp.BuildScreenState(buffer, sizeof buffer, 42);
  EXPECT_EQ(static_cast<int>(strlen(buffer)), length);
  EXPECT_STREQ("35,0,0,0,88,1,20_text\\,w.png,0,1,0,1\t2,3\t1\t2,42,0,0,0,0,0,0.1.22", buffer);

  // A stack whose first entry is the minimised bar: the chain is repaired and logged.
  std::string before = LogText();
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_windowStack = {{&main, WindowKindMiniBar}};
  }
  theApp.BuildScreenState(buffer, sizeof buffer, 0);
  EXPECT_NE(nullptr, strstr(buffer, ",0.14"));
  EXPECT_NE(std::string::npos, LogText().substr(before.size()).find("0.14に是正"));
}

TEST_F(BoardRecords, FollowTakesValuesAndAsksForTheNextScreen) {
  std::string before = LogText();
  EXPECT_EQ(0, theApp.ApplyScreenState(0, "401 9,41,0,0,0,0,12_math\\,w.png,s.png,2,1,1\t2,x\ty,77,1,1,2,3,4,1.2"));
  PumpFor(50);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_EQ(9, theApp.m_activity);
  EXPECT_EQ("C:\\share\\image\\pb_img\\12_math\\", std::string(theApp.m_lessonFolder));
  EXPECT_EQ("C:\\share\\image\\pb_img\\12_math\\w.png", std::string(theApp.m_viewedWork));
  EXPECT_EQ("1,2", std::string(theApp.m_analyzerHistory));
  EXPECT_EQ("x\ty", std::string(theApp.m_pendingBoardState));
  EXPECT_EQ(77, theApp.m_pendingPlaybackPos);
  EXPECT_TRUE(theApp.m_areaZoomed);
  EXPECT_EQ(2, theApp.m_pendingWindowKind);
  EXPECT_EQ((std::vector<int>{0, 2}), theApp.m_pendingWindowChain);  // the board takes over from 2
  EXPECT_TRUE(main.Got(WM_COMMAND, 1007));
  EXPECT_NE(std::string::npos, LogText().substr(before.size()).find("0.1.2 に是正"));
}

TEST_F(BoardRecords, RefusedRecordsChangeNothing) {
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_activity = 19;
  }
  EXPECT_EQ(-1, theApp.ApplyScreenState(0, nullptr));
  EXPECT_EQ(-1, theApp.ApplyScreenState(0, "401 9,1,2"));
  EXPECT_EQ(-1, theApp.ApplyScreenState(0, ("401 9,0,0,0,0,0," + std::string(2100, 'a')).c_str()));
  EXPECT_EQ(0, theApp.ApplyScreenState(0, "401 9,0,0,0,0,0,..\\..\\Windows\\,0,0,0,0,0,0,0,0,0,0,0,0,0"));
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_TRUE(theApp.m_lessonFolder.IsEmpty());  // the escaping name was emptied
  EXPECT_EQ(9, theApp.m_activity);
}

TEST_F(BoardRecords, CloseModeClosesScreensOrOnlyTheCountdown) {
  RecordingWindow board, box;
  board.m_popOnCommand = box.m_popOnCommand = true;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_windowStack = {{&main, 0}, {&board, 1}, {&box, WindowKindMessageBox}};
  }
  EXPECT_EQ(0, theApp.ApplyScreenState(1, "402 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
  PumpFor(50);
  EXPECT_EQ(1u, theApp.CopyWindowStack().size());
  EXPECT_EQ((std::vector<WPARAM>{1041}), board.Commands());
  EXPECT_EQ((std::vector<WPARAM>{IDCANCEL}), box.Commands());  // the first command ends it
  EXPECT_TRUE(main.Got(WM_COMMAND, 1001));
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_EQ(0, theApp.m_pendingWindowKind);
  }
  // A picture's name (no record) closes the screens and minimises the bar.
  main.m_got.clear();
  EXPECT_EQ(0, theApp.ApplyScreenState(1, "350 7_20240101_101010.png"));
  PumpFor(50);
  EXPECT_TRUE(main.Got(WM_COMMAND, 1001));
  // A full-screen countdown on top is only cancelled.
  RecordingWindow countdown;
  main.m_got.clear();
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_windowStack = {{&main, 0}, {&countdown, WindowKindTimerScreen}};
  }
  EXPECT_EQ(0, theApp.ApplyScreenState(1, "402 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.3"));
  PumpFor(50);
  EXPECT_EQ((std::vector<WPARAM>{IDCANCEL}), countdown.Commands());
  EXPECT_FALSE(main.Got(WM_COMMAND, 1001));
}

TEST_F(BoardRecords, CloseAllKeepsPendingKindAndGivesUpOnAStuckScreen) {
  RecordingWindow stuck;  // never drops its entry
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_windowStack = {{&main, 0}, {&stuck, WindowKindCapScreen}};
  }
  g_closeScreensWaitMs = 200;
  DWORD start = GetTickCount();
  theApp.CloseAllDialogs();
  g_closeScreensWaitMs = 10000;
  EXPECT_LT(GetTickCount() - start, 5000u);  // gave up instead of waiting for ever
  EXPECT_EQ((std::vector<WPARAM>{815}), stuck.Commands());
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_EQ(0, theApp.m_pendingWindowKind);
}

TEST_F(BoardRecords, LogoutWalkSendsToTheBoardAndLeavesTheLastKind) {
  RecordingWindow board, box;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_windowStack = {{&main, 0}, {&board, 1}, {&box, WindowKindMessageBox}};
  }
  CloseDialogsForLogout();
  EXPECT_EQ((std::vector<WPARAM>{1041}), board.Commands());  // sent: handled already
  PumpFor(50);
  EXPECT_EQ((std::vector<WPARAM>{IDCANCEL, IDCLOSE}), box.Commands());
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_EQ(WindowKindMessageBox, theApp.m_pendingWindowKind);
}

TEST_F(BoardRecords, ActivityRecordsTellTheBoardOrTheBar) {
  EXPECT_EQ(-1, theApp.ApplyActivityRecord("9,1,0,0,0", 1));
  EXPECT_EQ(0, theApp.ApplyActivityRecord("9,55,0,0,0,3", 1));
  PumpFor(50);
  EXPECT_TRUE(main.Got(WM_COMMAND, 822));
  RecordingWindow board("TavLumoraBOARD", "#32770");
  EXPECT_EQ(0, theApp.ApplyActivityRecord("29,0,66,0,0,4", 1));
  PumpFor(50);
  EXPECT_TRUE(board.Got(WM_COMMAND, 32784));
  // The lesson folder keeps its trailing backslash whether the name brings one or not.
  EXPECT_EQ(0, theApp.ApplyActivityRecord("35,0,0,0,8,1,21_text", 0));
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_EQ("C:\\share\\image\\tm_img\\21_text\\", std::string(theApp.m_lessonFolder));
  }
  EXPECT_EQ(0, theApp.ApplyActivityRecord("35,0,0,0,8,1,20_text\\", 0));
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_EQ("C:\\share\\image\\tm_img\\20_text\\", std::string(theApp.m_lessonFolder));
  EXPECT_EQ(1, theApp.m_textMode);
  EXPECT_EQ("8", std::string(theApp.m_socialReadingId));
}

namespace {

// A screen whose object has pages of its own: once it is deleted they are made
// unreadable, so a later touch of the object faults at once (the test build has no heap
// checks of its own).
class GuardedScreen : public RecordingWindow {
 public:
  static GuardedScreen* Open(int kind) {
    void* pages = VirtualAlloc(nullptr, sizeof(GuardedScreen), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    GuardedScreen* screen = new (pages) GuardedScreen;
    theApp.PushWindow(screen, kind);
    return screen;
  }
  // As a modeless screen ends on its own thread: the window goes (and its entry with it),
  // then the object.
  static void Close(GuardedScreen* screen) {
    ::DestroyWindow(screen->m_hWnd);
    screen->~GuardedScreen();
    DWORD before;
    VirtualProtect(screen, sizeof(GuardedScreen), PAGE_NOACCESS, &before);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY) theApp.PopWindow(this);
    return RecordingWindow::WindowProc(message, wParam, lParam);
  }
};

// The walk's thread, between its copy of the stack and its use: the user-interface
// thread closes the screen now, and the walk goes on once it is gone.
DWORD g_walkThread = 0;
HANDLE g_stackCopied = nullptr;
HANDLE g_screenClosed = nullptr;
void CloseScreenAfterCopy() {
  if (GetCurrentThreadId() != g_walkThread) return;
  SetEvent(g_stackCopied);
  WaitForSingleObject(g_screenClosed, 10000);
}

}  // namespace

// Each walk of the board thread, with a screen of the stack destroyed and deleted by its
// own thread right after the walk copied the stack: the walk keeps to the copied handles
// and never reads the deleted object (that would fault on its locked pages).
TEST_F(BoardRecords, WalksNeverTouchAScreenDeletedAfterTheirCopy) {
  struct Order {
    const char* what;
    std::vector<int> kinds;  // above the tool bar
    size_t dying;            // index into kinds
    void (*walk)();
    UINT mainGets;  // 0: nothing asked of the tool bar
    WPARAM mainParam;
  } orders[] = {
      {"close all, a screen under a box", {2, 7}, 0, [] { theApp.CloseAllDialogs(); }, 0, 0},
      {"close all, the screen on top", {7, 22}, 1, [] { theApp.CloseAllDialogs(); }, 0, 0},
      {"logout, the board", {1, 7}, 0, [] { CloseDialogsForLogout(); }, 0, 0},
      {"close mode, the countdown on top", {3}, 0,
       [] { theApp.ApplyScreenState(1, "402 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.3"); }, WM_COMMAND, 1001},
      {"peer's countdown, the countdown on top", {3}, 0, [] { theApp.ShowBoardTimer("300,60,30,1,0,0,0"); },
       WM_APP + 13, 0},
  };
  g_stackCopied = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  g_screenClosed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  g_windowHandlesCopied = CloseScreenAfterCopy;
  for (const Order& order : orders) {
    main.m_got.clear();
    std::vector<std::unique_ptr<RecordingWindow>> live;
    GuardedScreen* dying = nullptr;
    for (size_t i = 0; i < order.kinds.size(); ++i) {
      if (i == order.dying) {
        dying = GuardedScreen::Open(order.kinds[i]);
        continue;
      }
      live.push_back(std::make_unique<RecordingWindow>());
      live.back()->m_popOnCommand = true;
      theApp.PushWindow(live.back().get(), order.kinds[i]);
    }
    HANDLE walk = CreateThread(
        nullptr, 0, [](void* walk) -> DWORD { reinterpret_cast<void (*)()>(walk)(); return 0; },
        reinterpret_cast<void*>(order.walk), CREATE_SUSPENDED, &g_walkThread);
    ResumeThread(walk);
    HANDLE waits[2] = {walk, g_stackCopied};
    bool ended = false;
    for (DWORD start = GetTickCount(); !ended && GetTickCount() - start < 15000;) {
      DWORD woke = MsgWaitForMultipleObjects(2, waits, FALSE, 100, QS_ALLINPUT);
      if (woke == WAIT_OBJECT_0) ended = true;
      if (woke == WAIT_OBJECT_0 + 1) {
        if (dying) GuardedScreen::Close(dying);
        dying = nullptr;
        SetEvent(g_screenClosed);
      }
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    EXPECT_TRUE(ended) << order.what;
    if (!ended) TerminateThread(walk, 1);
    CloseHandle(walk);
    EXPECT_EQ(nullptr, dying) << order.what << ": the walk never copied the stack";
    PumpFor(50);
    for (const auto& screen : live) EXPECT_FALSE(screen->Commands().empty()) << order.what;
    if (order.mainGets) { EXPECT_TRUE(main.Got(order.mainGets, order.mainParam)) << order.what; }
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_windowStack = {{&main, WindowKindToolBar}};
    theApp.m_pendingWindowKind = 0;
  }
  g_windowHandlesCopied = nullptr;
  CloseHandle(g_stackCopied);
  CloseHandle(g_screenClosed);
}

TEST(CloseWindowsByTitle, ClosesTitlesHoldingTheBareName) {
  RecordingWindow viewer("7_20240101_101010.png - 画像ビューアー");
  RecordingWindow other("other window");
  ShowWindow(viewer.GetSafeHwnd(), SW_SHOWNA);
  ShowWindow(other.GetSafeHwnd(), SW_SHOWNA);
  const char* paths[] = {"", "C:\\x\\.png"};
  for (const char* path : paths) EnumWindows(CloseWindowsByTitleProc, reinterpret_cast<LPARAM>(path));
  PumpFor(50);
  EXPECT_FALSE(viewer.Got(WM_CLOSE, 0));
  EnumWindows(CloseWindowsByTitleProc, reinterpret_cast<LPARAM>("C:\\w\\bd_img\\7_20240101_101010.png"));
  PumpFor(50);
  EXPECT_TRUE(viewer.Got(WM_CLOSE, 0));
  EXPECT_FALSE(other.Got(WM_CLOSE, 0));
}

namespace {
// The box is this thread's visible dialog, whichever window holds the focus.
BOOL CALLBACK CloseDialogOfThread(HWND window, LPARAM closed) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (IsWindowVisible(window) && strcmp(name, "#32770") == 0) {
    PostMessageA(window, WM_COMMAND, IDCLOSE, 0);
    *reinterpret_cast<bool*>(closed) = true;
  }
  return TRUE;
}
// Sends the close command to the thread's dialogs once one is shown.
void CALLBACK PostClose(HWND, UINT, UINT_PTR id, DWORD) {
  bool closed = false;
  EnumThreadWindows(GetCurrentThreadId(), CloseDialogOfThread, reinterpret_cast<LPARAM>(&closed));
  if (closed) KillTimer(nullptr, id);
}
}  // namespace

TEST(CloseWindowsByTitle, ProgramBoxEndsOnCloseCommandAsOnCancel) {
  CMessageBox box;
  SetTimer(nullptr, 0, 20, PostClose);
  EXPECT_EQ(IDCANCEL, box.ShowMessage(0, "閉じる", "やめる"));
}
