// Opening works from the grid of a built lesson: the enlarged view with its results
// (again, next, no wrap at the end), the board's caption after it, the external note
// viewer started and closed with the grid, the cell menu by the layer's tool, and the
// lookups of the board's zoom button by shown index.
#include "view_test_support.h"

#include "board_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teacher/app/SendMenu.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/board/ShingleView.h"
#include "teacher/board/ctrlPresentThumbnail.h"

namespace {

// The paths the enlarged view was opened on, in order.
std::vector<std::string>& Opened() {
  static std::vector<std::string> opened;
  return opened;
}

ViewScript::Step ViewStep(UINT message, WPARAM wParam) {
  return {WindowKindShingleView, [=](CWnd* view) {
            Opened().push_back(static_cast<ShingleView*>(view)->m_itemPath.GetString());
            view->PostMessage(message, wParam, 0);
          }};
}

class CellOpening : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    if (theApp.CopyWindowStack().empty()) theApp.PushWindow(nullptr, WindowKindToolBar);
    Opened().clear();
  }
  std::string Work(int shown) { return board_->m_grid.Shown()[shown]->m_itemPath.GetString(); }
  // The board open with a note work in the first cell and the board helper as its viewer.
  ctrlPresentThumbnail& OpenWithNoteWork() {
    const std::string viewer = temp_.Path() + "varedur.exe";
    EXPECT_TRUE(CopyFileA(BOARDHELPER_EXE, viewer.c_str(), FALSE));
    Open();
    ctrlPresentThumbnail& grid = board_->m_grid;
    grid.m_viewerPath = viewer.c_str();
    const std::string note = lesson_ + "U001001\\0412_1030_1.rvd";
    lesson_folder::WriteBytes(note, lesson_folder::MakeNoteFile(0xFF00FF));
    grid.Shown()[0]->m_itemPath = note.c_str();
    return grid;
  }
};

TEST_F(CellOpening, ViewOpensAgainStepsOnAndStopsAtTheLastWork) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  const int last = static_cast<int>(grid.Shown().size()) - 1;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_areaZoomed = true;
  }
  // 4 (a display change), then 2 ("次") twice: the second finds no work after the last.
  ViewScript script({ViewStep(WM_DISPLAYCHANGE, 24), ViewStep(WM_COMMAND, 1226), ViewStep(WM_COMMAND, 1225)});
  EXPECT_TRUE(grid.OpenCell(last - 1));
  EXPECT_TRUE(script.Done());
  EXPECT_EQ((std::vector<std::string>{Work(last - 1), Work(last - 1), Work(last)}), Opened());
  EXPECT_EQ(grid.m_subjectFile, theApp.m_viewSubjectFile);
  EXPECT_TRUE(theApp.m_viewedWork.IsEmpty());
  CString caption;
  caption.Format("《拡大中》%s:%s:%s", grid.m_lessonTitle.GetString(), grid.m_lessonTime.GetString(),
                 grid.m_lessonInfo.GetString());
  EXPECT_EQ(std::string(caption.GetString()), ItemText(1021));
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_areaZoomed = false;
}

TEST_F(CellOpening, NothingToOpen) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  // A cell that keeps the path of a work deleted since.
  DeleteFileA(grid.Shown()[2]->m_itemPath);
  grid.Shown()[3]->m_itemPath.Empty();
  const size_t screens = theApp.CopyWindowStack().size();
  for (int index : {-1, 2, 3, static_cast<int>(grid.Shown().size())}) EXPECT_FALSE(grid.OpenCell(index)) << index;
  EXPECT_TRUE(Opened().empty());
  EXPECT_EQ(screens, theApp.CopyWindowStack().size());
}

// A text-marking submission is the pseudo path "<user key>_lesson-reclog.action", never a
// file: the enlarged view opens on it (its share-marks case); outside the text-marking
// context, or for a name of another form, a missing file still opens nothing.
TEST_F(CellOpening, TextMarkingSubmissionOpensWithoutAFile) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  struct Case {
    int textMode;
    const char* path;
    bool opens;
  } cases[] = {
      {1, "1007_lesson-reclog.action", true},
      {0, "1007_lesson-reclog.action", false},
      {1, "x_lesson-reclog.action", false},
      {1, "1007_lesson-reclog.action.png", false},
  };
  for (const Case& c : cases) {
    Opened().clear();
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_textMode = c.textMode;
    }
    grid.Shown()[6]->m_itemPath = c.path;
    ViewScript script({ViewStep(WM_COMMAND, 1221)});
    EXPECT_EQ(c.opens, grid.OpenCell(6)) << c.path << " " << c.textMode;
    EXPECT_EQ(c.opens ? std::vector<std::string>{c.path} : std::vector<std::string>{}, Opened()) << c.path;
  }
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_textMode = 0;
}

std::string ReadLog(const std::string& path) {
  std::string text;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read) text.append(buffer, read);
  CloseHandle(file);
  return text;
}

TEST_F(CellOpening, NoteWorkOpensInTheViewerWhichClosesWithTheGrid) {
  const std::string log = temp_.Path() + "viewer.log";
  SetEnvironmentVariableA("BOARDHELPER_LOG", log.c_str());
  ctrlPresentThumbnail& grid = OpenWithNoteWork();
  EXPECT_FALSE(grid.OpenCell(0));
  EXPECT_TRUE(Opened().empty());
  ASSERT_EQ(1u, grid.m_viewerProcesses.size());
  std::string text;
  for (int i = 0; i < 100 && text.find("start") == std::string::npos; ++i) Sleep(50), text = ReadLog(log);
  EXPECT_NE(std::string::npos, text.find("start")) << text;
  EXPECT_NE(std::string::npos, text.find("0412_1030_1.rvd")) << text;
  EXPECT_EQ(std::string::npos, text.find("close")) << text;
  Close();
  for (int i = 0; i < 100 && text.find("close") == std::string::npos; ++i) Sleep(50), text = ReadLog(log);
  EXPECT_LT(text.find("start"), text.find("close")) << text;
  EXPECT_TRUE(Boxes().empty());
  SetEnvironmentVariableA("BOARDHELPER_LOG", nullptr);
}

// The tool bar owns the board, so its keep-in-front timer raises the board with it: while
// the note viewer the teacher opened holds the foreground, the timer leaves it in front.
TEST_F(CellOpening, KeepInFrontLeavesTheOpenedViewerInFront) {
  ctrlPresentThumbnail& grid = OpenWithNoteWork();
  board_->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(grid.OpenCell(0));
  ASSERT_EQ(1u, grid.m_viewerProcesses.size());
  const DWORD viewerThread = grid.m_viewerProcesses[0].threadId;
  auto viewerInFront = [&] { return GetWindowThreadProcessId(GetForegroundWindow(), nullptr) == viewerThread; };
  for (int i = 0; i < 200 && !viewerInFront(); ++i) Pump(1), Sleep(50);
  if (!viewerInFront()) GTEST_SKIP() << "the window system did not hand the foreground to the viewer";
  EXPECT_TRUE(ctrlPresentThumbnail::IsRunningViewerThread(viewerThread));
  EXPECT_FALSE(ctrlPresentThumbnail::IsRunningViewerThread(GetCurrentThreadId()));
  dlgTavLumora::KeepInFront(board_, dlgTavLumora::kFrontTimerId);
  EXPECT_EQ(0, GetWindowLongA(board_->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) << "the board was raised over the viewer";
  EXPECT_TRUE(viewerInFront());
  Close();
}

TEST_F(CellOpening, MissingViewerIsTold) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  grid.m_viewerPath = (temp_.Path() + "varedur.exe").c_str();
  const std::string note = lesson_ + "U001001\\0412_1030_1.RVD";
  lesson_folder::WriteBytes(note, lesson_folder::MakeNoteFile(0xFF00FF));
  grid.Shown()[0]->m_itemPath = note.c_str();
  EXPECT_FALSE(grid.OpenCell(0));
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ("「ビューワー」を起動できませんでした。", Boxes()[0]);
  EXPECT_TRUE(grid.m_viewerProcesses.empty());
}

TEST(CellMenu, PopupByToolAndHowItWasOpened) {
  struct Row {
    int tool;
    bool byClick, hasWork;
    std::vector<unsigned> items;  // 0: separator; none: no menu
    bool openGreyed;
  } rows[] = {
      {0, true, true, {32771, 0, 32772, 32773}, false},
      {0, true, false, {32771, 0, 32772, 32773}, true},
      {0, false, false, {32772, 32773}, false},
      {1, true, true, {32771, 0, 32774}, false},
      {1, false, true, {32774}, false},
      {2, true, true, {32771}, false},
      {2, true, false, {32771}, true},
      {2, false, true, {}, false},
  };
  for (const Row& row : rows) {
    HMENU bar = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(129));
    ASSERT_NE(nullptr, bar);
    HMENU popup = PrepareCellMenu(bar, row.tool, row.byClick, row.hasWork);
    EXPECT_EQ(row.items, MenuItemIds(popup)) << row.tool << row.byClick << row.hasWork;
    if (popup && !row.items.empty() && row.items[0] == 32771) {
      EXPECT_EQ(row.openGreyed, (GetMenuState(popup, 32771, MF_BYCOMMAND) & MF_GRAYED) != 0);
    }
    DestroyMenu(bar);
  }
}

TEST_F(CellOpening, LookupsGoByShownIndex) {
  // Every member names a background of its own in Lesson.ini.
  lesson_folder::LessonSpec spec;
  for (int i = 1; i <= 40; ++i) spec.members.push_back({i, 1000 + i, "生徒" + std::to_string(i), "own" + std::to_string(i) + ".png"});
  lesson_folder::WriteLessonIni(lesson_, spec);
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  for (int i : {4, 9, 30}) grid.m_cells[i]->m_picked = 1;
  grid.m_cells[9]->m_backgroundColour = RGB(1, 2, 3);
  grid.SetSelectionDisplay(true, true);
  ASSERT_EQ(3u, grid.Shown().size());
  EXPECT_EQ("own10.png", std::string(grid.GetCellMemberName(1).GetString()));
  EXPECT_EQ("own31.png", std::string(grid.GetCellMemberName(2).GetString()));
  EXPECT_TRUE(grid.GetCellMemberName(3).IsEmpty());
  CString path, caption;
  EXPECT_EQ(0, grid.FindNextWork(-1, path, &caption));
  EXPECT_EQ(grid.m_cells[4]->m_itemPath, path);
  path = grid.m_cells[30]->m_itemPath;
  path.MakeUpper();
  EXPECT_EQ(2, grid.FindNextWork(0, path, nullptr));
  EXPECT_EQ(-1, grid.FindNextWork(2, path, nullptr));
  EXPECT_EQ(RGB(1, 2, 3), grid.FindCellBackColor(grid.m_cells[9]->m_itemPath));
  EXPECT_EQ(static_cast<COLORREF>(-1), grid.FindCellBackColor(grid.m_cells[0]->m_itemPath));  // not shown
  grid.SetSelectionDisplay(false, true);
}

}  // namespace
