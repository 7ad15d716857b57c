// The real homework screen (dialog 205 from the program's resources) against the stand-in
// school server, run modally on the virtual display with steps inside its modal loop: each
// kind of transfer, the error box, the one-second minimum, the progress bar, a body cut
// short, files that must not be opened, a navigation mid-transfer, and the start failures.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../ui/box_test_support.h"
#include "homework_test_support.h"
#include "student/app/d2dControllerHomework.h"
#include "student/app/dlgHomework.h"
#include "student/app/dlgMainBrowser.h"

using app_test::Steps;
using hw_test::Exists;
using hw_test::FilesBelow;
using hw_test::ReadBytes;
using hw_test::WriteBytes;
using standin::Fault;

namespace {

// The worker's clock and shell, recorded; the sleep is recorded and not slept unless asked.
struct FakeSystem {
  static inline std::atomic<DWORD> now{0};
  static inline std::atomic<DWORD> stepPerTick{0};
  static inline std::atomic<DWORD> slept{0};
  static inline std::atomic<bool> realSleep{false};
  static inline std::atomic<INT_PTR> openAnswer{33};
  static inline std::vector<std::wstring> opened, notices;
  static DWORD Tick() { return stepPerTick ? now += stepPerTick : ::GetTickCount(); }
  static void Sleep(DWORD ms) {
    slept += ms;
    if (realSleep) ::Sleep(ms);
  }
  static INT_PTR Open(const wchar_t* path) {
    opened.push_back(path);
    return openAnswer;
  }
  static void Notice(const wchar_t* text) { notices.push_back(text); }
  static void Reset() {
    now = 0;
    stepPerTick = 0;
    slept = 0;
    realSleep = false;
    openAnswer = 33;
    opened.clear();
    notices.clear();
  }
};
const HomeworkSystem kFake = {FakeSystem::Tick, FakeSystem::Sleep, FakeSystem::Open, FakeSystem::Notice};

// The screen with its boxes recorded instead of shown.
class Homework : public dlgHomework {
 public:
  std::vector<std::wstring> failures, errors, lateResults;
  bool realErrorBox = false;
  d2dSceneHomework* Scene() const {
    return GetHomeworkController() ? GetHomeworkController()->GetTypedScene() : nullptr;
  }

 protected:
  void ShowFailure(const std::wstring& text) override { failures.push_back(text); }
  void ShowError(const std::wstring& text) override {
    errors.push_back(text);
    if (realErrorBox) dlgHomework::ShowError(text);
  }
  void DiscardLateResult(std::unique_ptr<HomeworkResult> result) override { lateResults.push_back(result->message); }
};

class TestBrowser : public dlgMainBrowser {
 public:
  TestBrowser() : dlgMainBrowser(nullptr) {}
};

Fault Segmented(int segment, int pauseMs) {
  Fault fault;
  fault.kind = Fault::Kind::Segmented;
  fault.segment = segment;
  fault.pauseMs = pauseMs;
  return fault;
}

class HomeworkDialog : public hw_test::ServerFixture {
 protected:
  void SetUp() override {
    hw_test::ServerFixture::SetUp();
    FakeSystem::Reset();
    SetHomeworkSystemForTest(&kFake);
  }
  void TearDown() override {
    SetHomeworkSystemForTest(nullptr);
    hw_test::ServerFixture::TearDown();
  }
  INT_PTR Run(Homework& screen, const wchar_t* encId, std::vector<Steps::Step> steps = {}) {
    EXPECT_TRUE(screen.ParseQuery(CString(L"?encId=") + encId));
    theTabletApp.ScreenMode = 4;
    Steps runner(std::move(steps));
    const INT_PTR result = screen.DoModal();
    EXPECT_FALSE(runner.GaveUp());
    return result;
  }
  std::wstring Folder(const wchar_t* encId) const { return data + L"homework\\" + encId + L"\\"; }
};

}  // namespace

// Every kind of task through the main window's route: the files it leaves, what the server
// received, and the homework-end post the main window sends afterwards.
TEST_F(HomeworkDialog, EachTypeRunsFromTheMainWindowsRoute) {
  const std::string answer = hw_test::AwkwardBytes(100000);
  WriteBytes(Folder(L"t2-up") + L"answer.png", answer);
  WriteBytes(Folder(L"hw-strok") + L"answer.stk", "old strokes");
  WriteBytes(Folder(L"t3-png") + L"answer.png", "my answer");
  const std::wstring pdf = L"homework\\dl-1\\worksheet.pdf", stk = L"homework\\hw-strok\\answer.stk",
                     strok = L"homework\\hw-strok\\answer.strok", up = L"homework\\t2-up\\answer.png",
                     png = L"homework\\t3-png\\answer.png", pngPng = L"homework\\t3-png\\answer.png.png";
  struct Case {
    const wchar_t* encId;
    std::vector<std::wstring> filesAfter;  // below the data folder
    std::function<void()> check;
  } cases[] = {
      {L"dl-1", {pdf, stk, up, png}, [&] { EXPECT_EQ(0u, ReadBytes(data + pdf).find("%PDF")); }},
      {L"t2-up", {pdf, stk, up, png}, [&] {
         const auto uploads = Posts("sendStudentImageData");
         ASSERT_EQ(1u, uploads.size());
         EXPECT_EQ("t2-up", uploads[0].Field("encId"));
         EXPECT_TRUE(uploads[0].Field("studentData") == answer);
       }},
      // The correction takes the stroke file's place.
      {L"hw-strok", {pdf, strok, up, png},
       [&] { EXPECT_EQ("STRK correction of the stand-in\n", ReadBytes(data + strok)); }},
      // Any other correction goes beside the answer, which stays.
      {L"t3-png", {pdf, strok, up, png, pngPng}, [&] {
         EXPECT_EQ("my answer", ReadBytes(data + png));
         EXPECT_EQ(0u, ReadBytes(data + pngPng).find("\x89PNG"));
       }},
      {L"del", {}, [] {}},
  };
  FakeSystem::realSleep = true;  // each screen stays its second, long enough to be seen
  TestBrowser browser;
  browser.m_strCurrentUrl = Url(L"slatehouse/classworkstudent/top.action");
  theTabletApp.m_pMainWnd = &browser;
  theTabletApp.m_mainBrowser = &browser;
  std::vector<Steps::Step> steps = {[this] { return !To("top.action").empty(); }};
  for (const Case& c : cases) {
    const std::string encId(c.encId, c.encId + wcslen(c.encId));
    steps.push_back([&browser, this, c] {
      browser.Navigate(Url(L"slatehouse/classworkstudent/homework.action?encId=") + c.encId);
      return true;
    });
    steps.push_back([&browser, this, c, encId] {
      if (browser.m_homework.m_hWnd) return false;
      for (const auto& r : To("homework-end.action"))
        if (r.method == "POST" && r.Field("encId") == encId) {
          EXPECT_EQ(c.filesAfter, FilesBelow(data)) << encId;
          c.check();
          EXPECT_NE(std::string::npos, r.Header("Content-Type").find("boundary=-201207tabletclient")) << encId;
          return true;
        }
      return false;
    });
  }
  steps.push_back([&browser] {
    browser.EndDialog(1);
    return true;
  });
  Steps runner(std::move(steps));
  // Should a step wait in vain, the window still ends.
  static TestBrowser* s_browser;
  s_browser = &browser;
  const UINT_PTR watchdog = SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) { s_browser->EndDialog(9); });
  browser.DoModal();
  KillTimer(nullptr, watchdog);
  EXPECT_FALSE(runner.GaveUp());
  EXPECT_TRUE(runner.Done());
  theTabletApp.m_pMainWnd = nullptr;
  theTabletApp.m_mainBrowser = nullptr;

}

TEST_F(HomeworkDialog, AFailedTransferShowsTheErrorBoxAndEndsWith2) {
  Fault missing;
  missing.kind = Fault::Kind::Status;
  missing.status = 404;
  server.SetFault("files/worksheet.pdf", missing);
  Homework screen;
  screen.realErrorBox = true;
  const INT_PTR result = Run(screen, L"dl-404",
                             {[&] {
                                HWND box = app_test::FindThreadWindow(nullptr, screen.m_hWnd);
                                if (!box || screen.errors.empty()) return false;
                                EXPECT_TRUE(box_test::SaveWindowPng(box, L"homework_error_box.png"));
                                PostMessageW(box, WM_COMMAND, IDOK, 0);
                                return true;
                              }});
  EXPECT_EQ(2, result);
  EXPECT_EQ(std::vector<std::wstring>{L"エラーが発生しました。\n\n『要求された URL が見つかりません。』"}, screen.errors);
  EXPECT_TRUE(Posts("sendStudentImageData").empty());
  EXPECT_TRUE(To("homework-end.action").empty());
  // An upload of a file that is not there sends nothing and fails the same way.
  Homework upload;
  EXPECT_EQ(2, Run(upload, L"t2-none"));
  ASSERT_EQ(1u, upload.errors.size());
  EXPECT_EQ(0u, upload.errors[0].find(L"エラーが発生しました。\n\n『"));
  EXPECT_TRUE(Posts("sendStudentImageData").empty());
}

TEST_F(HomeworkDialog, EveryStateShowsForAtLeastOneSecond) {
  struct Case {
    DWORD stepPerTick;  // the worker's clock moves this much between its two readings
    DWORD slept;
  } cases[] = {{200, 800}, {999, 1}, {1000, 0}, {4000, 0}};
  for (const Case& c : cases) {
    FakeSystem::Reset();
    FakeSystem::stepPerTick = c.stepPerTick;
    Homework screen;
    EXPECT_EQ(1, Run(screen, L"dl-time"));
    EXPECT_EQ(c.slept, FakeSystem::slept.load()) << c.stepPerTick;
  }
  // With the system's clock and a real wait, a quick job still holds the screen a second.
  FakeSystem::Reset();
  FakeSystem::realSleep = true;
  Homework screen;
  const DWORD start = GetTickCount();
  EXPECT_EQ(1, Run(screen, L"dl-real"));
  EXPECT_GE(GetTickCount() - start, 1000u);
}

TEST_F(HomeworkDialog, TheProgressBarFollowsALargeDownload) {
  server.SetFault("files/large.bin", Segmented(256 * 1024, 40));
  Homework screen;
  uint64_t seenDone = 0, seenTotal = 0;
  const INT_PTR result = Run(screen, L"hw-big",
                             {[&] {
                                d2dSceneHomework* scene = screen.Scene();
                                if (!scene) return false;
                                bool finished = false;
                                scene->GetProgress(&seenDone, &seenTotal, &finished);
                                if (seenDone < 4 * 1024 * 1024) return false;
                                EXPECT_FALSE(finished);
                                // The one job of the scene has started: no other is taken.
                                const std::wstring address = L"http://127.0.0.1:9/x";
                                EXPECT_FALSE(scene->QueueJob(HomeworkOperation::Download, L"x", L"C:\\x", &address));
                                box_test::WindowShot shot;
                                EXPECT_TRUE(box_test::SaveWindowPng(screen.m_hWnd, L"homework_mid_transfer.png", &shot));
                                // The bar's filled part (dark green) is drawn, and so is its open part.
                                EXPECT_GT(shot.Count(0x1B5E20), 100);
                                return true;
                              }});
  EXPECT_EQ(1, result);
  EXPECT_EQ(20ull << 20, seenTotal);
  EXPECT_LT(seenDone, seenTotal);
  EXPECT_EQ(std::vector<std::wstring>{L"homework\\hw-big\\large.bin"}, FilesBelow(data));
}

TEST_F(HomeworkDialog, ABodyCutShortKeepsTheOldFile) {
  const std::wstring target = Folder(L"dl-cut") + L"worksheet.pdf";
  WriteBytes(target, "the worksheet of yesterday");
  Fault cut;
  cut.kind = Fault::Kind::CutShort;
  cut.segment = 12;
  server.SetFault("files/worksheet.pdf", cut);
  Homework screen;
  EXPECT_EQ(2, Run(screen, L"dl-cut"));
  EXPECT_EQ(std::vector<std::wstring>{L"エラーが発生しました。\n\n『サーバーとの通信に失敗しました。』"}, screen.errors);
  EXPECT_EQ("the worksheet of yesterday", ReadBytes(target));
  EXPECT_EQ(std::vector<std::wstring>{L"homework\\dl-cut\\worksheet.pdf"}, FilesBelow(data));  // no temporary file
}

TEST_F(HomeworkDialog, OnlyHarmlessFilesAreOpened) {
  struct Case {
    const wchar_t* encId;
    INT_PTR openAnswer;
    bool opened;
    bool notice;
  } cases[] = {
      {L"hw-txt", 42, true, false},
      {L"hw-txt", 2, true, true},  // the shell could not open it
      {L"hw-exe", 42, false, true},
  };
  for (const Case& c : cases) {
    FakeSystem::Reset();
    FakeSystem::openAnswer = c.openAnswer;
    Homework screen;
    EXPECT_EQ(1, Run(screen, c.encId));
    // The worker opens after its report: wait for it.
    for (int i = 0; i < 100 && FakeSystem::opened.empty() && FakeSystem::notices.empty(); ++i) Sleep(20);
    EXPECT_EQ(c.opened, !FakeSystem::opened.empty()) << c.encId;
    if (c.opened) {
      EXPECT_EQ(Folder(L"hw-txt") + L"homework.txt", FakeSystem::opened[0]);
    }
    EXPECT_EQ(c.notice ? std::vector<std::wstring>{L"起動に失敗しました。"} : std::vector<std::wstring>{},
              FakeSystem::notices)
        << c.encId;
  }
  EXPECT_TRUE(Exists(Folder(L"hw-exe") + L"homework.exe"));  // downloaded, never run
}

TEST_F(HomeworkDialog, ANavigationMidTransferEndsTheScreenSafely) {
  server.SetFault("files/large.bin", Segmented(64 * 1024, 30));
  Homework screen;
  Run(screen, L"hw-big", {[&] {
        d2dSceneHomework* scene = screen.Scene();
        uint64_t done = 0, total = 0;
        bool finished = false;
        if (scene) scene->GetProgress(&done, &total, &finished);
        if (done == 0) return false;
        theTabletApp.ScreenMode = 0;  // as any navigation of the main browser does
        PostMessageW(screen.m_hWnd, WM_NULL, 0, 0);
        return true;
      }});
  EXPECT_EQ(nullptr, screen.m_hWnd);
  EXPECT_TRUE(screen.errors.empty());
  // The worker still runs; a stopped server ends it with nothing replaced and nothing left.
  server.Stop();
  std::vector<std::wstring> left;
  for (int i = 0; i < 200; ++i) {
    left = FilesBelow(data);
    if (left.empty()) break;
    Sleep(25);
  }
  EXPECT_TRUE(left.empty());
  Sleep(1200);  // the worker's report comes to no controller
}

TEST_F(HomeworkDialog, DeletingTheFolderChecksTheDataFolder) {
  WriteBytes(data + L"homework\\a\\one.png", "1");
  WriteBytes(data + L"two.txt", "2");
  Homework screen;
  EXPECT_EQ(1, Run(screen, L"del"));
  EXPECT_TRUE(FilesBelow(data).empty());
  // A data folder that is not there: nothing to delete, still a success.
  hw_test::RemoveTree(data.substr(0, data.size() - 1));
  Homework again;
  EXPECT_EQ(1, Run(again, L"del"));
  EXPECT_TRUE(again.errors.empty());
}

TEST_F(HomeworkDialog, AScreenThatCannotStartEndsWith3) {
  theTabletApp.m_dataFolder.Empty();
  Homework screen;
  EXPECT_EQ(3, Run(screen, L"dl-1"));
  EXPECT_EQ(std::vector<std::wstring>{L"処理に失敗しました。\n\n『宿題の保存先フォルダが指定されていません。』"},
            screen.failures);
  EXPECT_TRUE(Posts("getHomework").empty());
  // The server's refusal: its text in the box.
  theTabletApp.m_dataFolder = data.c_str();
  Fault refused;
  refused.kind = Fault::Kind::Body;
  refused.body = "{\"type\":\"3\",\"clientHomeworkFilePath\":\"/a.png\"}";
  server.SetFault("homework-async.action", refused);
  Homework noCorrection;
  EXPECT_EQ(3, Run(noCorrection, L"t3-x"));
  EXPECT_EQ(std::vector<std::wstring>{L"処理に失敗しました。\n\n『添削データが用意されていません。』"},
            noCorrection.failures);
}

TEST_F(HomeworkDialog, AScreenEndingMidTransferLetsGoOfItsPicturesHereAndDropsALateResult) {
  server.SetFault("files/large.bin", Segmented(64 * 1024, 30));
  Homework screen;
  ComPtr<d2dSceneHomework> held;  // the worker's scene, looked at after the screen ended
  Run(screen, L"hw-big", {[&] {
        d2dSceneHomework* scene = screen.Scene();
        uint64_t done = 0, total = 0;
        bool finished = false;
        if (scene) scene->GetProgress(&done, &total, &finished);
        if (done == 0) return false;
        held = scene;
        // A result that arrives as the main browser navigates away: the screen ends first.
        PostMessageW(screen.m_hWnd, WM_APP_SCENE_RESULT, 0,
                     reinterpret_cast<LPARAM>(new HomeworkResult{TRUE, L"late"}));
        theTabletApp.ScreenMode = 0;
        return true;
      }});
  EXPECT_EQ(nullptr, screen.m_hWnd);
  ASSERT_TRUE(held);
  uint64_t done = 0, total = 0;
  bool finished = false;
  held->GetProgress(&done, &total, &finished);
  EXPECT_FALSE(finished);                     // the worker still runs with the scene,
  EXPECT_EQ(0u, held->GetControlCount());     // whose pictures went on this thread
  EXPECT_EQ(std::vector<std::wstring>{L"late"}, screen.lateResults);  // freed, nothing done with it
  EXPECT_TRUE(screen.errors.empty());
  EXPECT_TRUE(To("homework-end.action").empty());
  server.Stop();
  for (int i = 0; i < 400 && !finished; ++i) {
    Sleep(25);
    held->GetProgress(&done, &total, &finished);
  }
  EXPECT_TRUE(finished);
}

namespace {

// Handles this thread's messages for a while (a box owned by one of its windows talks to it).
void PumpAWhile() {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// A visible message box of this process showing `text`; null when none came.
HWND WaitForBox(const wchar_t* text) {
  struct Search {
    const wchar_t* text;
    HWND found;
  };
  for (int i = 0; i < 250; ++i) {
    Search search = {text, nullptr};
    EnumWindows(
        [](HWND window, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          DWORD process = 0;
          GetWindowThreadProcessId(window, &process);
          wchar_t cls[16] = {};
          GetClassNameW(window, cls, 16);
          if (process != GetCurrentProcessId() || !IsWindowVisible(window) || lstrcmpW(cls, L"#32770") != 0) return TRUE;
          EnumChildWindows(
              window,
              [](HWND child, LPARAM q) -> BOOL {
                auto* t = reinterpret_cast<Search*>(q);
                if (app_test::WindowText(child) != t->text) return TRUE;
                t->found = GetAncestor(child, GA_ROOT);
                return FALSE;
              },
              p);
          return s->found ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    PumpAWhile();
  }
  return nullptr;
}

// Answers the box and waits until it is gone for good (a later screen must not take it as owner).
bool CloseBox(HWND box) {
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 250 && IsWindow(box); ++i) PumpAWhile();
  return !IsWindow(box);
}

}  // namespace

TEST_F(HomeworkDialog, AProgramToOpenGetsTheFailureBoxAndRunsNothing) {
  // The main window owns the screens, as in the program; the box is the program's own.
  CWnd main;
  main.Attach(CreateWindowExW(0, L"STATIC", L"main", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                              nullptr, nullptr));
  theTabletApp.m_pMainWnd = &main;
  HomeworkSystem system = SystemHomeworkSystem();
  system.tick = FakeSystem::Tick;
  system.sleep = FakeSystem::Sleep;
  system.open = FakeSystem::Open;  // records, never runs anything
  SetHomeworkSystemForTest(&system);
  for (const wchar_t* name : {L"run.bat", L"A.BAT", L"a.cmd", L"a.js", L"a.vbs"}) {
    SCOPED_TRACE(std::string(name, name + wcslen(name)));
    FakeSystem::Reset();
    const std::wstring encId = std::wstring(L"hw-open-") + name;
    Homework screen;
    EXPECT_EQ(1, Run(screen, encId.c_str()));
    EXPECT_TRUE(Exists(Folder(encId.c_str()) + name));  // downloaded
    // The worker refuses it after the screen has ended: the box must outlive the screen.
    const HWND box = WaitForBox(L"起動に失敗しました。");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(main.m_hWnd, GetWindow(box, GW_OWNER));
    EXPECT_TRUE(CloseBox(box));
    EXPECT_TRUE(FakeSystem::opened.empty());
  }
  SetHomeworkSystemForTest(&kFake);
  theTabletApp.m_pMainWnd = nullptr;
  DestroyWindow(main.Detach());
}

TEST_F(HomeworkDialog, ATypeOutsideTheTableAndADeleteOfAFileEndAsTheyShould) {
  WriteBytes(data + L"homework\\keep.txt", "kept");
  struct Case {
    const char* name;
    const char* reply;  // the server's answer to getHomework
    INT_PTR result;
    std::vector<std::wstring> failures;
  } cases[] = {
      // The reply's reader refuses the type already, with its own text.
      {"an unknown type", "{\"type\":\"9\",\"clientHomeworkFilePath\":\"/homework/keep.txt\"}", 3,
       {L"処理に失敗しました。\n\n『サーバから正しいデータを取得できませんでした。』"}},
      // The folder to delete is a file: nothing is deleted, and that is no failure.
      {"a folder that is a file", "{\"type\":\"DEL\",\"clientHomeworkFilePath\":\"/homework/keep.txt\"}", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fault reply;
    reply.kind = Fault::Kind::Body;
    reply.body = c.reply;
    server.SetFault("homework-async.action", reply);
    Homework screen;
    EXPECT_EQ(c.result, Run(screen, L"odd"));
    EXPECT_EQ(c.failures, screen.failures);
    EXPECT_TRUE(screen.errors.empty());
    EXPECT_EQ("kept", ReadBytes(data + L"homework\\keep.txt"));
  }
}

TEST_F(HomeworkDialog, AFailedDownloadToOpenStillTriesTheFileAndSaysItCouldNot) {
  CWnd main;
  main.Attach(CreateWindowExW(0, L"STATIC", L"main", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                              nullptr, nullptr));
  theTabletApp.m_pMainWnd = &main;
  HomeworkSystem system = SystemHomeworkSystem();  // the shell's own open: the file is not there
  system.tick = FakeSystem::Tick;
  system.sleep = FakeSystem::Sleep;
  SetHomeworkSystemForTest(&system);
  Fault missing;
  missing.kind = Fault::Kind::Status;
  missing.status = 404;
  server.SetFault("files/homework.txt", missing);
  Homework screen;
  EXPECT_EQ(2, Run(screen, L"hw-txt"));
  EXPECT_EQ(1u, screen.errors.size());
  EXPECT_FALSE(Exists(Folder(L"hw-txt") + L"homework.txt"));
  const HWND box = WaitForBox(L"起動に失敗しました。");
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(CloseBox(box));
  SetHomeworkSystemForTest(&kFake);
  theTabletApp.m_pMainWnd = nullptr;
  DestroyWindow(main.Detach());
}
