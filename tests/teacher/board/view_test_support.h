#pragma once
// The enlarged view opened on a lesson folder of its own, modeless as its modal run makes
// it or modal with steps that act on it once it shows, over a parent window that records
// the commands it gets; a stroke player stand-in that records what the view handed it.
#include "support/BoardFixture.h"  // winsock2 before windows.h

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "board_test_app.h"
#include "teacher/board/ShingleView.h"
#include "teacher/board/strokeViewerHelper.h"

inline void PumpView(int rounds = 5) {
  MSG msg;
  for (int i = 0; i < rounds; ++i) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// The player: a plain stroke viewer without strokes of its own to draw.
class FakePlayer : public strokeViewerHelper {
 public:
  void DrawLayer(ID2D1RenderTarget*, int) override {}
  void CollectSources(std::vector<StrokeReplayCursor*>&) override {}
  void LayoutSources(ID2D1RenderTarget*, std::vector<SourcePlacement>&) override {}
};

inline std::vector<StrokePlayerInputs>& MadePlayers() {
  static std::vector<StrokePlayerInputs> made;
  return made;
}

inline strokeViewerHelper* MakeFakePlayer(CWnd* parent, const RECT& rect, const StrokePlayerInputs& inputs) {
  MadePlayers().push_back(inputs);
  auto* player = new FakePlayer;
  player->CreateEx(0, AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW)), "",
                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, kStrokePlayerId);
  return player;
}

// Steps run on the view's thread once the screen of their kind is on top and visible.
class ViewScript {
 public:
  struct Step {
    int kind;
    std::function<void(CWnd*)> action;
  };
  explicit ViewScript(std::vector<Step> steps) {
    Steps() = steps;
    Ticks() = 0;
    m_timer = SetTimer(nullptr, 0, 20, &ViewScript::Tick);
  }
  ~ViewScript() {
    KillTimer(nullptr, m_timer);
    Steps().clear();
  }
  bool Done() const { return Steps().empty(); }
  static std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
  }

 private:
  static std::vector<Step>& Steps() {
    static std::vector<Step> steps;
    return steps;
  }
  static int& Ticks() {
    static int ticks;
    return ticks;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    std::vector<WindowStackEntry> stack = theApp.CopyWindowStack();
    if (stack.size() < 2) return;
    if (++Ticks() > 1000) {  // 20 s without the screen a step waits for: end it
      PostMessage(stack.back().hwnd, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    if (Steps().empty() || stack.back().kind != Steps().front().kind || !IsWindowVisible(stack.back().hwnd)) return;
    Step step = Steps().front();
    Steps().erase(Steps().begin());
    step.action(stack.back().wnd);
  }
  UINT_PTR m_timer;
};

class ViewTest : public BoardTest {
 protected:
  // The browser of the share-mark case is an OLE control, as in the program.
  static void SetUpTestSuite() { OleInitialize(nullptr); }
  void SetUp() override {
    BoardTest::SetUp();
    lesson_ = root_ + "12_view\\";
    lesson_folder::LessonSpec spec;
    spec.members.push_back({1, 123, "生徒", ""});
    lesson_folder::WriteLessonIni(lesson_, spec);
    SetLesson(lesson_);
    if (theApp.CopyWindowStack().empty()) theApp.PushWindow(nullptr, WindowKindToolBar);
    theApp.m_btnPosition = 0;
    theApp.m_maximizeScreen = false;
    theApp.m_autoSend = 0;
    theApp.m_autoNotChanges = 0;
    theApp.m_captureTarget = 0;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_viewSubjectFile = "";
      theApp.m_peerHost = "";
      theApp.m_peerPort = "";
    }
    theApp.m_mediaBoard = 0;
    theApp.m_boardPath = "";
    g_createStrokePlayer = MakeFakePlayer;
    MadePlayers().clear();
  }
  void TearDown() override {
    Close();
    g_createStrokePlayer = CreateStrokePlayer;
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_areaZoomed = false;
    theApp.m_boardDisplayMode = 1;
  }

  // A work file in the lesson folder's member folder; its path.
  std::string AddFile(const std::string& name, const std::string& bytes) {
    std::string path = lesson_ + "U000123\\" + name;
    lesson_folder::MakeFolders(path);
    lesson_folder::WriteBytes(path, bytes);
    return path;
  }
  ShingleView* NewView(const std::string& work) {
    view_ = new ShingleView;
    view_->m_pParentWnd = &parent_;
    view_->m_itemPath = work.c_str();
    view_->m_sleep = [](DWORD) {};
    return view_;
  }
  // The view modeless, shown, its paint done.
  ShingleView* Open(const std::string& work, COLORREF colour = kCellNoColour) {
    NewView(work);
    view_->m_backgroundColour = colour;
    EXPECT_TRUE(view_->Create(kShingleViewTemplate, &parent_));
    view_->ShowWindow(SW_SHOW);
    view_->UpdateWindow();
    PumpView();
    return view_;
  }
  void Close() {
    if (!view_) return;
    if (view_->m_hWnd) view_->DestroyWindow();
    delete view_;
    view_ = nullptr;
  }
  COLORREF ClientPixel(int x, int y) {
    HDC dc = GetDC(view_->m_hWnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(view_->m_hWnd, dc);
    return c;
  }

  std::string lesson_;
  RecordingWindow parent_{"view test board"};
  ShingleView* view_ = nullptr;
};
