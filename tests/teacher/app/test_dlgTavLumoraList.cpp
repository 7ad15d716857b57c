// The list command (1007) from the tool bar: the no-lesson box, the quiz result monitor
// closed before the board opens, and the bar docked again after the work area changed
// while the board was open.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "../board/board_window.h"
#include "BoxDriver.h"
#include "bar_test_support.h"
#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/resource.h"
#include "teacher/tools/CCapScreen.h"

namespace {

// Puts a tool bar on top of the Board fixture. The bar is created last and removed first, so it
// lives entirely inside the board's set-up.
class ListTest : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    SelectDisplayMonitor(0);
    RegisterBarClass();
    ResetBarState();
    theApp.m_autoSend = 0;
    theApp.m_tableViewBtn = 0;
    // Both hooks are in place before a command can open a board or a monitor, and TearDown takes
    // them out again before the base class cleans up.
    g_runCollectionBoard = RunCollectionBoard;
    g_monitorTickMs = FastMonitorTick;
    bar = new dlgTavLumora;
    ASSERT_TRUE(bar->Create(IDD_TAVLUMORA_DIALOG, nullptr));
    theApp.PushWindow(bar, WindowKindToolBar);
  }
  void TearDown() override {
    bar->OnToolClosed();
    if (bar->IsWindow()) bar->DestroyWindow();
    delete bar;
    g_runCollectionBoard = nullptr;
    g_monitorTickMs = nullptr;
    Board::TearDown();
  }
  // Opens the quiz monitor modeless and hands it to the bar through m_childTool. The test keeps no
  // pointer of its own, since the list command may close it.
  void OpenMonitor() {
    auto* monitor = new CCapScreen(bar, nullptr, 0);
    ASSERT_TRUE(monitor->Create(CCapScreen::IDD, nullptr));
    bar->m_childTool = monitor;
  }

  dlgTavLumora* bar = nullptr;
};

}  // namespace

TEST_F(ListTest, WithoutALessonFolderTheBoardDoesNotOpen) {
  // A lesson root without any lesson yet.
  const std::string empty = temp_.Path() + "empty\\";
  lesson_folder::MakeFolders(empty);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_subjectScreenPath = (empty + "{<}\\").c_str();
  }
  SetLesson("");
  // The program's own box, as every other notice of the bar: one OK button.
  bool opened = false;
  CString notice;
  bool okOnly = false;
  BoxDriver driver;
  // Set up before the command, because SendMessage returns only after the modal box has closed.
  // Any window other than the notice is ended as well, so a board opened by mistake fails the test
  // instead of blocking it.
  driver.Then([&](CWnd* top) {
    opened = dynamic_cast<dlgPresentBoard*>(top) != nullptr;
    if (CMessageBox* box = dynamic_cast<CMessageBox*>(top)) {
      notice = box->m_message;
      okOnly = BoxDriver::Visible(box, IDOK) && !BoxDriver::Visible(box, IDCANCEL);
      BoxDriver::Click(box, IDOK);
    } else {
      static_cast<CDialog*>(top)->EndDialog(IDCANCEL);
    }
  });
  bar->SendMessage(WM_COMMAND, IDC_BAR_LIST, 0);
  EXPECT_STREQ("データがまだありませんので、一覧は開けません。", notice.GetString());
  EXPECT_TRUE(okOnly);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(opened);
}

// The order of the rows matters: after cancel the monitor is still open, and the second row goes
// on with it.
TEST_F(ListTest, QuizMonitorIsClosedOnlyWhenTheTeacherAgrees) {
  const struct {
    const char* name;
    int answer;
    bool monitorKept, boardOpened;
  } cases[] = {{"cancel", IDCANCEL, true, false}, {"yes", IDOK, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!bar->m_childTool) OpenMonitor();
    // The handle is kept because the monitor object may be gone after the command, while IsWindow
    // can still be asked about the handle.
    const HWND monitor = bar->m_childTool->GetSafeHwnd();
    CString question;
    bool boardOpened = false;
    BoxDriver driver;
    // The monitor is itself a window on the screen, so the driver is told to wait for the question
    // or the board and pass it over.
    auto notTheMonitor = [](CWnd* top) {
      return dynamic_cast<CMessageBox*>(top) != nullptr || dynamic_cast<dlgPresentBoard*>(top) != nullptr;
    };
    // A std::function, so that the step can name itself: after answering the question it waits
    // again, this time for the board. After cancel nothing more comes and boardOpened stays false.
    std::function<void(CWnd*)> step = [&](CWnd* top) {
      if (CMessageBox* box = dynamic_cast<CMessageBox*>(top)) {
        question = box->m_message;
        BoxDriver::Click(box, c.answer);
        driver.When(notTheMonitor, step);
      } else {
        boardOpened = true;
        static_cast<CDialog*>(top)->EndDialog(IDCANCEL);
      }
    };
    driver.When(notTheMonitor, step);
    bar->SendMessage(WM_COMMAND, IDC_BAR_LIST, 0);
    EXPECT_STREQ("アナライザーを閉じて一覧を開きます。いいですか?", question.GetString());
    EXPECT_EQ(c.monitorKept, bar->m_childTool != nullptr);
    EXPECT_EQ(c.monitorKept, ::IsWindow(monitor) != FALSE);
    EXPECT_EQ(c.boardOpened, boardOpened);
  }
}

TEST_F(ListTest, BarDocksOnTheNewWorkAreaAtTheEdgeItHadBefore) {
  const RECT before = GetWorkArea();
  // Only left and top move: a work area of (0, 0) to (1920, 1040) becomes (120, 40) to (1920,
  // 1040). For the bar at the right edge the new top is therefore what shows that it was docked
  // again.
  RECT changed = before;
  changed.left += 120;
  changed.top += 40;
  bool areaMoved = false;
  for (bool startRight : {false, true}) {
    // The round before has overwritten the work area, so the layout is selected afresh before the
    // bar is flipped.
    SelectDisplayMonitor(0);
    SCOPED_TRACE(startRight ? "docked right" : "docked left");
    if ((theApp.m_dockRight == 1) != startRight) bar->SendMessage(WM_COMMAND, IDC_BAR_FLIP, 0);
    BoxDriver driver;
    driver.When(BoxDriver::Is<dlgPresentBoard>(), [&](CWnd* top) {
      // The board went to another monitor while it was open.
      EnterCriticalSection(&MonitorLayoutLock);
      g_monitorLayout->workArea = changed;
      LeaveCriticalSection(&MonitorLayoutLock);
      const RECT now = GetWorkArea();
      areaMoved = now.left == changed.left && now.top == changed.top;
      static_cast<CDialog*>(top)->EndDialog(IDCANCEL);
    });
    bar->SendMessage(WM_COMMAND, IDC_BAR_LIST, 0);
    // Without this a board that did not open, or a change that did not take, would leave the edge
    // checks without meaning.
    ASSERT_TRUE(areaMoved);
    CRect bar_rect;
    bar->GetWindowRect(bar_rect);
    EXPECT_EQ(startRight ? 1 : 0, theApp.m_dockRight);
    if (startRight)
      EXPECT_EQ(changed.right, bar_rect.right);
    else
      EXPECT_EQ(changed.left, bar_rect.left);
    EXPECT_EQ(changed.top, bar_rect.top);
  }
  SelectDisplayMonitor(0);
}
