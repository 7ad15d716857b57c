// The board's lesson commands on built lesson folders: stepping between numbered lessons
// across gaps and the lesson filter, the start button's mode switch, paging through the
// picks of the selection display, the order, pick-all, emphasis and select-colour
// buttons, and ending the collection when the selection is shown.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../app/BoxDriver.h"
#include "picture/pngcodec.h"
#include "board_window.h"
#include "support/lesson_folder.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/board/ShingleView.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/connect/WindowShot.h"

namespace {

// The window as the screen shows it, as a PNG under the build tree.
void SaveShot(HWND window, const char* name) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump(20);
  std::string dir = "Z:" SCREENSHOT_DIR "/";
  for (char& c : dir)
    if (c == '/') c = '\\';
  lesson_folder::MakeFolders(dir);
  if (SaveWindowShot(window, (dir + name).c_str())) printf("screenshot: %s/%s\n", SCREENSHOT_DIR, name);
}

// A lesson of `members` members without works, created at `created` seconds.
std::string MakeLesson(const std::string& root, const std::string& name, int members, const char* teacher = "0",
                       int created = 0) {
  std::string folder = root + name + "\\";
  lesson_folder::LessonSpec spec;
  spec.teacher = teacher;
  spec.tid = "0";
  for (int i = 1; i <= members; ++i) spec.members.push_back({i, 2000 + i, "生徒" + std::to_string(i), ""});
  lesson_folder::WriteLessonIni(folder, spec);
  lesson_folder::SetCreationTime(folder.substr(0, folder.size() - 1), created);
  return folder;
}

// Answers every box of the program's own with the given button and keeps their texts.
struct Boxes {
  explicit Boxes(int answer = 1) : m_answer(answer) { Arm(); }
  void Arm() {
    m_driver.At(60, [this](CWnd* box) {
      if (CMessageBox* message = dynamic_cast<CMessageBox*>(box)) {
        m_texts.push_back(message->m_message.GetString());
        message->EndDialog(m_answer);
      }
      Arm();
    });
  }
  BoxDriver m_driver;
  int m_answer;
  std::vector<std::string> m_texts;
};

class Lessons : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_windowStack.clear();
    }
    theApp.PushWindow(nullptr, WindowKindToolBar);
  }
  void TearDown() override {
    Board::TearDown();
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_windowStack.clear();
  }
  void Command(int id) { SendMessage(board_->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  bool Visible(int id) { return IsWindowVisible(GetDlgItem(board_->m_hWnd, id)) != FALSE; }
  std::string Folder() { return CurrentLessonFolder().GetString(); }
  int Cells() { return static_cast<int>(board_->m_grid.m_cells.size()); }
};

TEST_F(Lessons, StepsWalkTheNumberedLessonsAcrossGapsAndTheFilter) {
  // Lessons 1 (another teacher's), 3, 5, 7 (another teacher's) and 9; 2, 4, 6, 8 missing.
  lesson_folder::SetCreationTime(lesson_.substr(0, lesson_.size() - 1), 1);  // 12_demo: the oldest
  MakeLesson(root_, "1", 2, "8", 10);
  MakeLesson(root_, "3", 3, "7", 30);
  MakeLesson(root_, "5", 5, "0", 50);
  MakeLesson(root_, "7", 7, "8", 70);
  std::string nine = MakeLesson(root_, "9", 9, "7", 90);
  theApp.WriteProfileString("Config", "ViewLesson", "teacher");
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_userId = 7;
  }
  Open(false);
  ASSERT_EQ(Folder(), nine);
  Boxes boxes;
  struct Step {
    int id;
    const char* lesson;
    int cells;
    const char* box;
  } steps[] = {
      {1035, "5", 5, nullptr},   // 7 refused, 8 and 6 missing
      {1035, "3", 3, nullptr},
      {1035, "3", 3, "これより古いレッスンは、ありません。再描画します。"},  // 1 refused, 2 missing
      {1036, "5", 5, nullptr},
      {1036, "9", 9, nullptr},
      {1036, "9", 9, nullptr},   // the newest: stays
  };
  for (const Step& s : steps) {
    boxes.m_texts.clear();
    Command(s.id);
    EXPECT_EQ(Folder(), root_ + s.lesson + "\\") << s.id << " to " << s.lesson;
    EXPECT_EQ(Cells(), s.cells) << s.id << " to " << s.lesson;
    if (s.box) {
      ASSERT_EQ(boxes.m_texts.size(), 1u);
      EXPECT_EQ(boxes.m_texts[0], s.box);
    } else {
      EXPECT_TRUE(boxes.m_texts.empty()) << boxes.m_texts[0];
    }
  }
  // Clicks met while a step drains the queue are dropped; a quit is passed on.
  PostMessage(board_->m_hWnd, WM_COMMAND, MAKEWPARAM(1035, BN_CLICKED), 0);
  PostMessage(board_->m_hWnd, WM_COMMAND, MAKEWPARAM(1036, BN_CLICKED), 0);
  PostQuitMessage(7);
  Command(1035);
  ASSERT_EQ(Folder(), root_ + "5\\");
  MSG quit;
  EXPECT_TRUE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 7u);
  // None of the newer ones accepted ("9" is the newest by its id, but its teacher is
  // another's): the lesson shown stays.
  lesson_folder::LessonSpec spec;
  spec.teacher = "8";
  spec.tid = "7";
  spec.members = {{1, 3001, "a", ""}};
  lesson_folder::WriteLessonIni(nine, spec);
  DeleteFileA((lesson_ + "Lesson.ini").c_str());  // 12_demo would be the newest by its id
  theApp.m_placeholderOption = 1;
  Command(1036);
  EXPECT_EQ(Folder(), root_ + "5\\");
  EXPECT_EQ(Cells(), 5);
  theApp.m_placeholderOption = 0;
  theApp.WriteProfileString("Config", "ViewLesson", nullptr);
}

// "前へ" with a lesson path without the "\{<}\" marker: nothing older to look for, the
// lesson is only read again, with no box.
TEST_F(Lessons, BackWithoutTheNumberedMarkerOnlyReloads) {
  MakeLesson(root_, "3", 3, "0", 30);
  std::string five = MakeLesson(root_, "5", 5, "0", 50);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_subjectScreenPath = five.c_str();
  }
  Open(false);
  ASSERT_EQ(Folder(), five);
  ASSERT_EQ(Cells(), 5);
  Boxes boxes;
  Command(1035);
  EXPECT_EQ(Folder(), five);
  EXPECT_EQ(Cells(), 5);
  EXPECT_EQ(std::vector<std::string>{}, boxes.m_texts);
}

TEST_F(Lessons, StartSwitchesTheModeOnlyWhenAskedWithNothingRunning) {
  std::string textRoot = temp_.Path() + "share\\tm_img\\";
  lesson_folder::MakeFolders(textRoot);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_textMarkPath = (textRoot + "{<}\\").c_str();
  }
  Open(false);
  Boxes boxes;
  // No text-marking lesson yet: refused, nothing changes.
  Command(1037);
  ASSERT_EQ(boxes.m_texts.size(), 2u);
  EXPECT_EQ(boxes.m_texts[0], "テキストマーキングに切替えますか?");
  EXPECT_EQ(boxes.m_texts[1], "データがまだありませんので、切替える事はできません。");
  EXPECT_EQ(Folder(), lesson_);
  EXPECT_EQ(theApp.m_textMode, 0);
  // With one: switched, and back again.
  std::string text = MakeLesson(textRoot, "4", 6);
  boxes.m_texts.clear();
  Command(1037);
  EXPECT_EQ(Folder(), text);
  EXPECT_EQ(theApp.m_textMode, 1);
  EXPECT_EQ(Cells(), 6);
  Command(1037);
  EXPECT_EQ(boxes.m_texts.back(), "エクスチェンジボードに切替えますか?");
  EXPECT_EQ(Folder(), lesson_);
  EXPECT_EQ(theApp.m_textMode, 0);
  // An activity running: no question, the newest lesson again.
  theApp.SetActivity(9);
  boxes.m_texts.clear();
  Command(1037);
  EXPECT_TRUE(boxes.m_texts.empty());
  EXPECT_EQ(Folder(), lesson_);
  theApp.SetActivity(0);
  // While the other PC's screens are being opened, the lesson folder stays.
  theApp.SetPendingWindowKind(2);
  board_->SwitchBoardMode(false);
  EXPECT_EQ(Folder(), lesson_);
  theApp.SetPendingWindowKind(0);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_textMarkPath = "";
  theApp.m_textMode = 0;
}

TEST_F(Lessons, NextPagesThroughThePicksOfTheSelectionDisplay) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  for (int i = 0; i < 16; ++i) grid.m_cells[i]->m_picked = 1;
  Command(1028);
  ASSERT_TRUE(grid.IsSelectionDisplay());
  EXPECT_TRUE(Visible(1036));  // one run of picks: "先へ" pages
  struct Page {
    size_t shown;
    int firstSeat;
  } pages[] = {{16, 17}, {8, 33}};  // the last page holds what is left
  for (const Page& p : pages) {
    Command(1036);
    ASSERT_TRUE(grid.IsSelectionDisplay()) << p.firstSeat;
    ASSERT_EQ(grid.Shown().size(), p.shown) << p.firstSeat;
    EXPECT_EQ(grid.Shown().front()->m_seat, p.firstSeat);
    EXPECT_FALSE(Visible(1033));
    EXPECT_EQ(Folder(), lesson_);
  }
  // Nothing is left to pick: all cells show again.
  Command(1036);
  EXPECT_FALSE(grid.IsSelectionDisplay());
  EXPECT_EQ(grid.Shown().size(), 40u);
  EXPECT_EQ(grid.CountPicked(), 0);
}

TEST_F(Lessons, LeavingTheSelectionShowsOneOfPickAllAndPickNone) {
  Open();
  board_->m_grid.m_cells[4]->m_picked = 1;
  board_->SetSelectionMode(true);
  board_->SetSelectionMode(false);
  EXPECT_TRUE(Visible(1033));
  EXPECT_FALSE(Visible(1032));
  board_->m_grid.SelectCells(-1, 0);
  board_->SetSelectionMode(true);
  board_->SetSelectionMode(false);
  EXPECT_TRUE(Visible(1032));
  EXPECT_FALSE(Visible(1033));
}

TEST_F(Lessons, OrderAndPickAllButtons) {
  Open();
  struct Step {
    int id;
    bool check;  // the box's state before its click reaches the board
    int sortMode;
    int picked;
    bool pickNoneShown;
  } steps[] = {
      {1026, true, 1, 0, false},    // arrival
      {1031, true, 3, 0, false},    // selection then arrival
      {1032, false, 1, 0, false},   // with bit 1: unpicks, clears bit 1 and its box
      {1032, false, 1, 40, true},   // picks every cell with a work
      {1033, false, 1, 0, false},
      {1026, false, 0, 0, false},
  };
  for (const Step& s : steps) {
    if (s.id == 1026 || s.id == 1031) CheckDlgButton(board_->m_hWnd, s.id, s.check ? BST_CHECKED : BST_UNCHECKED);
    Command(s.id);
    EXPECT_EQ(board_->m_sortMode, s.sortMode) << s.id;
    EXPECT_EQ(board_->m_grid.CountPicked(), s.picked) << s.id;
    EXPECT_EQ(Visible(1033), s.pickNoneShown) << s.id;
    EXPECT_NE(Visible(1032), Visible(1033)) << s.id;
  }
  EXPECT_EQ(IsDlgButtonChecked(board_->m_hWnd, 1031), (UINT)BST_UNCHECKED);
}

TEST_F(Lessons, EmphasisAndSelectColourMachines) {
  Open();
  CCButton* colour = board_->m_selectColorButton;
  struct Step {
    int id;
    bool marks;  // a shown cell has a colour recorded in select.ini
    int emphasis, selectColour;
    bool colourShown;
  } steps[] = {
      {1030, false, 2, 0, true},   // no marks: straight to 2
      {1030, false, 0, 0, false},  // and off
      {1030, true, 1, 0, true},    // with marks: 1
      {1034, true, 2, 0, true},    // the first press only changes the state
      {1034, true, 2, 1, true},
      {1030, true, 1, 0, true},    // 2 with marks: 1, the colour back to the first
      {1030, true, 0, 0, false},   // 1: off
  };
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    const Step& s = steps[i];
    WritePrivateProfileStringA("color", "1", s.marks ? "3" : nullptr, (lesson_ + "select.ini").c_str());
    Command(s.id);
    EXPECT_EQ(theApp.m_emphasisState, s.emphasis) << i;
    EXPECT_EQ(board_->m_grid.m_selectColor, s.selectColour) << i;
    EXPECT_EQ(Visible(1034), s.colourShown) << i;
    EXPECT_EQ(colour->m_state, board_->m_grid.m_selectColor) << i << ": the button shows the grid's colour";
  }
  // Emphasis on, the select colour stepped twice, names on two lines, sorted by arrival.
  Command(1030);
  for (int i = 0; i < 3; ++i) Command(1034);
  for (int i : {2, 9, 17}) board_->m_grid.m_cells[i]->m_selectColour = 3;
  for (int i : {5, 11}) board_->m_grid.m_cells[i]->m_selectColour = 1;
  CheckDlgButton(board_->m_hWnd, 1027, BST_CHECKED);
  Command(1027);
  CheckDlgButton(board_->m_hWnd, 1026, BST_CHECKED);
  Command(1026);
  EXPECT_EQ(theApp.m_emphasisState, 2);
  EXPECT_EQ(board_->m_grid.m_selectColor, 2);
  SaveShot(board_->m_hWnd, "board_emphasis_colour_names.png");
  // The colour wraps from 6 to 0.
  theApp.m_emphasisState = 2;
  board_->m_grid.m_selectColor = 6;
  Command(1034);
  EXPECT_EQ(board_->m_grid.m_selectColor, 0);
  EXPECT_EQ(colour->m_state, 0);
}

TEST_F(Lessons, SelectionDisplayWithoutPicksAsksForTheSecondGrid) {
  theApp.WriteProfileString("socialboad", "unitmax", "8x5");
  theApp.WriteProfileString("socialboad", "unitmax2", "4x2");
  Open();
  Boxes boxes;
  Command(1028);
  ASSERT_EQ(boxes.m_texts.size(), 1u);
  EXPECT_EQ(boxes.m_texts[0], "4x2 表示に切り替えますか?");
  EXPECT_EQ(board_->m_grid.m_gridCols, 4);
  EXPECT_EQ(board_->m_grid.m_gridRows, 2);
  Command(1028);
  EXPECT_EQ(boxes.m_texts.back(), "8x5 表示に戻しますか?");
  EXPECT_EQ(board_->m_grid.m_gridCols, 8);
  EXPECT_FALSE(board_->m_grid.IsSelectionDisplay());
}

// Showing the selection ends the running collection; a failed end leaves it running and
// says so.
TEST_F(Lessons, SelectionDisplayEndsTheCollectionUnlessTheEndFails) {
  SchoolServerFixture server;
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(server.LogIn());
  theApp.m_autoSend = 1;
  theApp.m_autoNotChanges = 0;
  Open();
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_paintMode = 2;
  }
  char none[1] = "";
  ASSERT_EQ(theApp.ServerRequest(2, none), 1);
  for (bool fail : {true, false}) {
    ASSERT_EQ(theApp.Activity(), 9);
    if (board_->m_grid.IsSelectionDisplay()) board_->SetSelectionMode(false);
    board_->m_grid.m_cells[1]->m_picked = 1;
    standin::Fault fault;
    fault.kind = standin::Fault::Kind::Status;
    fault.remaining = 1;
    if (fail) server.server.SetFault("classworkteacher/paintboard-start-async.action", fault);
    BoxDriver driver;
    std::vector<std::string> texts;
    driver.At(100, [&texts](CWnd* box) {
      texts.push_back(static_cast<CMessageBox*>(box)->m_message.GetString());
      static_cast<CMessageBox*>(box)->EndDialog(1);
    });
    Command(1028);
    EXPECT_TRUE(board_->m_grid.IsSelectionDisplay());
    if (fail) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0], "接続が切れました。");
      EXPECT_EQ(theApp.Activity(), 9);
    } else {
      EXPECT_TRUE(texts.empty());
      EXPECT_EQ(theApp.Activity(), 0);
    }
  }
  theApp.m_autoSend = 0;
}

// The enlarged view's lookups over the shown cells, and the zoom command that mirrors the
// other PC's view: it opens on the work the other PC shows.
TEST_F(Lessons, ZoomFindsTheWorksAndOpensTheViewOnTheMirroredOne) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  grid.m_cells[0]->m_itemPath.Empty();
  grid.m_cells[4]->m_backgroundColour = RGB(1, 2, 3);
  CString fifth = grid.m_cells[4]->m_itemPath;
  CString lower = fifth;
  lower.MakeLower();
  struct Case {
    int after;
    CString path;
    int index;
    CString found;
  } cases[] = {
      {-1, "", 1, grid.m_cells[1]->m_itemPath},  // the first cell with a work
      {-1, lower, 4, lower},                     // case-insensitive
      {4, lower, -1, lower},                     // none after it
      {38, "", 39, grid.m_cells[39]->m_itemPath},
      {39, "", -1, ""},
  };
  for (const Case& c : cases) {
    CString path = c.path, caption;
    EXPECT_EQ(grid.FindNextWork(c.after, path, &caption), c.index) << c.after << " " << c.path.GetString();
    EXPECT_STREQ(path, c.found);
    if (c.index == 4) {
      EXPECT_STREQ(caption, "5 番");
    }
  }
  EXPECT_EQ(grid.FindCellBackColor(fifth), RGB(1, 2, 3));
  EXPECT_EQ(grid.FindCellBackColor(lower), static_cast<COLORREF>(-1));  // exact only
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_viewedWork = fifth;
    theApp.m_pendingWindowKind = 2;
  }
  static CString opened;
  opened.Empty();
  UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    std::vector<WindowStackEntry> stack = theApp.CopyWindowStack();
    if (stack.empty() || stack.back().kind != WindowKindShingleView || !IsWindowVisible(stack.back().hwnd)) return;
    opened = static_cast<ShingleView*>(stack.back().wnd)->m_itemPath;
    PostMessage(stack.back().hwnd, WM_COMMAND, IDOK, 0);
  });
  PostMessage(board_->m_hWnd, WM_COMMAND, 1047, 0);
  Pump(40);
  KillTimer(nullptr, timer);
  EXPECT_STREQ(opened, fifth);
  // As the other PC's screen state gives it: the work's file name joined to the lesson folder,
  // though the work lies in its member's folder.
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_viewedWork = theApp.m_lessonFolder + fifth.Mid(fifth.ReverseFind('\\') + 1);
    theApp.m_pendingWindowKind = 2;
  }
  ASSERT_STRNE(theApp.m_viewedWork, fifth);
  opened.Empty();
  timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    std::vector<WindowStackEntry> stack = theApp.CopyWindowStack();
    if (stack.empty() || stack.back().kind != WindowKindShingleView || !IsWindowVisible(stack.back().hwnd)) return;
    opened = static_cast<ShingleView*>(stack.back().wnd)->m_itemPath;
    PostMessage(stack.back().hwnd, WM_COMMAND, IDOK, 0);
  });
  PostMessage(board_->m_hWnd, WM_COMMAND, 1047, 0);
  Pump(40);
  KillTimer(nullptr, timer);
  EXPECT_STREQ(opened, fifth) << "the mirrored view opens on the work the other PC shows";
  theApp.SetPendingWindowKind(0);
}

// Stepping on with "次" in the views of the zoom command: each next work lies on its own
// cell's colour, as when the grid opens it, and one without a colour has none (white).
TEST_F(Lessons, ZoomStepsOnWithEachWorksOwnColour) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  grid.m_cells[1]->m_backgroundColour = RGB(1, 2, 3);
  grid.m_cells[2]->m_backgroundColour = kCellNoColour;
  grid.m_cells[3]->m_backgroundColour = RGB(40, 50, 60);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_viewSubjectFile = "";
  }
  static std::vector<std::pair<std::string, COLORREF>> views;
  static HWND last;
  views.clear();
  last = nullptr;
  UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    std::vector<WindowStackEntry> stack = theApp.CopyWindowStack();
    if (stack.empty() || stack.back().kind != WindowKindShingleView || !IsWindowVisible(stack.back().hwnd) ||
        stack.back().hwnd == last)
      return;
    last = stack.back().hwnd;
    ShingleView* view = static_cast<ShingleView*>(stack.back().wnd);
    views.push_back({view->m_itemPath.GetString(), view->m_backgroundColour});
    PostMessage(last, WM_COMMAND, views.size() < 4 ? 1225 : IDOK, 0);
  });
  PostMessage(board_->m_hWnd, WM_COMMAND, 1047, 0);
  for (int i = 0; i < 500 && (views.size() < 4 || theApp.CopyWindowStack().back().kind == WindowKindShingleView); ++i)
    Pump(1);
  KillTimer(nullptr, timer);
  ASSERT_EQ(4u, views.size());
  const COLORREF expected[] = {RGB(1, 2, 3), kCellNoColour, RGB(40, 50, 60)};
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(grid.m_cells[i]->m_itemPath.GetString(), views[i].first) << i;
    EXPECT_EQ(expected[i - 1], views[i].second) << i;
  }
}

// "戻る" from the enlarged view reloads the newest lesson only when the board is set to.
TEST_F(Lessons, BackReloadsTheNewestLessonOnlyWhenSetTo) {
  Open(false);
  std::string newer = MakeLesson(root_, "13", 4, "0", 0);
  lesson_folder::SetCreationTime(lesson_.substr(0, lesson_.size() - 1), 1);
  lesson_folder::SetCreationTime(newer.substr(0, newer.size() - 1), 900);
  for (int autoNotChanges : {0, 1}) {
    theApp.m_autoNotChanges = autoNotChanges;
    Command(1046);
    EXPECT_EQ(Folder(), autoNotChanges > 0 ? newer : lesson_) << autoNotChanges;
  }
  theApp.m_autoNotChanges = 0;
}

}  // namespace
