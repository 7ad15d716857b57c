// The collection board as a window on a built lesson: picks and colour marks on the
// real grid, the worker's replies through the window, the grid sizes from the settings
// (portrait too), the reload timer, SC_RESTORE and WM_DISPLAYCHANGE.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board_window.h"
#include "teacher/app/MonitorLayout.h"

namespace {

// Removes every file of a member's folder: the member has sent nothing.
void EmptyMember(const std::string& lesson, int userKey) {
  char member[16];
  snprintf(member, sizeof member, "U%06d", userKey);
  std::string folder = lesson + member + "\\";
  WIN32_FIND_DATAA f;
  HANDLE h = FindFirstFileA((folder + "*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + f.cFileName).c_str());
  } while (FindNextFileA(h, &f));
  FindClose(h);
}

// A new work for a member, as a student's PC would copy it into the member folder.
void CopyWork(const std::string& lesson, int userKey, const std::string& file) {
  char member[16];
  snprintf(member, sizeof member, "U%06d", userKey);
  lesson_folder::Work work;
  work.member = member;
  work.file = file;
  work.bytes = lesson_folder::MakeWorkPng(466, 273, picture_fixtures::Rgb(200, 30, 30));
  work.bkc = "#FFF0C0";
  work.seconds = 9000;
  lesson_folder::AddWork(lesson, work);
}

int g_screenWidth = 1024, g_screenHeight = 768;
int FakeScreen(int index) { return index == SM_CXSCREEN ? g_screenWidth : g_screenHeight; }

class BoardWindow : public Board {
 protected:
  void TearDown() override {
    Board::TearDown();
    dlgPresentBoard::s_screenMetric = [](int index) { return GetSystemMetrics(index); };
    SetSession("");
  }
  int IndexOfSeat(int seat) {
    std::vector<int> seats = Seats();
    auto it = std::find(seats.begin(), seats.end(), seat);
    return it == seats.end() ? -1 : static_cast<int>(it - seats.begin());
  }
  ThumbnailCell* CellOfSeat(int seat) { return board_->m_grid.m_cells[IndexOfSeat(seat)]; }
  POINT PictureCentre(int index) {
    RECT r;
    board_->m_grid.GetCellRect(index, &r);
    ctrlPresentThumbnail& g = board_->m_grid;
    return {r.left + g.m_frameWidth + 4 + g.m_cellWidth / 2, r.top + g.m_frameWidth + g.m_cellHeight / 2};
  }
  // Every cell of a fixed cols x rows grid fits in the grid window.
  void ExpectCellsFit(int cols, int rows) {
    ctrlPresentThumbnail& g = board_->m_grid;
    RECT client;
    GetClientRect(g.m_hWnd, &client);
    GridGeometry geometry = g.Geometry();
    EXPECT_EQ(g.GetColumns(), cols);
    EXPECT_LE(cols * geometry.PitchX(), client.right - 4) << cols << "x" << rows;
    EXPECT_LE(rows * geometry.PitchY(), client.bottom - 4) << cols << "x" << rows;
  }
};

// The list command asks for the lesson folder right after making the board: the board
// has found the newest lesson by then, also when no login set one.
TEST_F(BoardWindow, MakingTheBoardFindsTheLesson) {
  SetLesson("");
  dlgPresentBoard board(nullptr);
  EXPECT_STREQ(CurrentLessonFolder().GetString(), lesson_.c_str());
}

// Seats 39 and 40 have sent nothing; seat 3 carries colour mark 1 and seat 40 mark 2.
TEST_F(BoardWindow, SelectCellsPicksAndMarksByTheEmphasisState) {
  EmptyMember(lesson_, 1039);
  EmptyMember(lesson_, 1040);
  Open(false);
  ctrlPresentThumbnail& grid = board_->m_grid;
  ASSERT_EQ(grid.CountSubmitted(), 38);
  const std::string selectIni = lesson_ + "select.ini";
  struct Case {
    int emphasis, index, value;
    bool startAllPicked, session;
    std::set<int> picked;  // seats picked afterwards; {0} stands for "every seat but those listed after it"
    int markedSeat, mark;  // a seat whose colour is checked afterwards (0: none)
    const char* iniValue;  // [color] of markedSeat in select.ini afterwards ("" none)
  } cases[] = {
      // Pick all: cells without a work stay out, in emphasis 1 unless they carry a mark.
      {0, -1, 1, false, false, {0, 39, 40}, 0, 0, ""},
      {1, -1, 1, false, false, {0, 39}, 0, 0, ""},
      // Colour-mark mode: only marked cells, whatever the value.
      {2, -1, 1, false, false, {3, 40}, 0, 0, ""},
      {2, -1, 0, true, false, {0, 3, 40}, 0, 0, ""},
      {0, -1, 0, true, false, {}, 0, 0, ""},
      {0, -1, -1, false, false, {0, 39, 40}, 0, 0, ""},
      // One cell toggles its pick; its mark stays.
      {1, 2, -1, false, false, {3}, 3, 1, ""},
      // Colour-mark mode: one cell gets the current colour or loses its mark, the pick
      // untouched; select.ini keeps it only with a session.
      {2, 5, -1, false, false, {}, 6, 4, ""},
      {2, 5, -1, false, true, {}, 6, 4, "4"},
      {2, 2, -1, false, true, {}, 3, 7, ""},
      {2, 2, -1, true, false, {0}, 3, 7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "emphasis " << c.emphasis << " index " << c.index << " value " << c.value
                                    << (c.session ? " session" : ""));
    DeleteFileA(selectIni.c_str());
    if (c.session) lesson_folder::WriteBytes(selectIni, "[color]\r\n3=1\r\n");
    SetSession(c.session ? "S1" : "");
    theApp.m_emphasisState = c.emphasis;
    grid.m_selectColor = 4;
    for (ThumbnailCell* cell : grid.m_cells) {
      cell->m_picked = c.startAllPicked;
      cell->m_selectColour = cell->m_seat == 3 ? 1 : cell->m_seat == 40 ? 2 : 7;
    }
    grid.SelectCells(c.index, c.value);
    Pump(2);  // 1048 reaches the board
    std::set<int> expected;
    if (c.picked.count(0)) {
      for (int seat = 1; seat <= 40; ++seat)
        if (!c.picked.count(seat)) expected.insert(seat);
    } else {
      expected = c.picked;
    }
    std::set<int> picked;
    for (ThumbnailCell* cell : grid.m_cells)
      if (cell->m_picked) picked.insert(cell->m_seat);
    EXPECT_EQ(picked, expected);
    if (c.markedSeat) {
      EXPECT_EQ(CellOfSeat(c.markedSeat)->m_selectColour, c.mark);
      char value[16] = {};
      GetPrivateProfileStringA("color", std::to_string(c.markedSeat).c_str(), "", value, sizeof value,
                               selectIni.c_str());
      EXPECT_STREQ(value, c.iniValue);
    }
    if (!c.session) {
      EXPECT_FALSE(FileExists(selectIni.c_str()));
    }
    // The board's pick-none button shows while anything is picked.
    EXPECT_EQ(IsWindowVisible(GetDlgItem(board_->m_hWnd, 1033)) != FALSE, !picked.empty());
  }
  // In colour-mark mode a click marks the cell instead of picking it.
  theApp.m_emphasisState = 2;
  SetSession("");
  for (ThumbnailCell* cell : grid.m_cells) cell->m_picked = 0;
  Click(CellCentre(10));
  EXPECT_EQ(grid.m_cells[10]->m_selectColour, 4);
  EXPECT_FALSE(grid.m_cells[10]->m_picked);
}

TEST_F(BoardWindow, RenderRepliesThroughTheWindow) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  HWND window = grid.m_hWnd;
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  auto blot = [&](int index) {  // marks the picture area, so a repaint shows
    POINT c = PictureCentre(index);
    RECT r = {c.x - 5, c.y - 5, c.x + 5, c.y + 5};
    FillRect(grid.m_backBuffer, &r, magenta);
  };
  // Success: the cell is ready and painted from the cache.
  ThumbnailCell* cell = grid.m_cells[4];
  cell->m_state = ThumbnailNone;
  blot(4);
  PostMessage(window, WM_APP, 1, reinterpret_cast<LPARAM>(cell));
  Pump();
  EXPECT_EQ(cell->m_state, ThumbnailReady);
  EXPECT_NE(BackPixel(PictureCentre(4)), RGB(255, 0, 255));

  // Failure: the cell drops its work, the board recounts through WM_NOTIFY code 1, and
  // the cell shows empty.
  EXPECT_EQ(ItemText(1023), "40");
  cell->m_selectColour = 3;
  blot(4);
  PostMessage(window, WM_APP, 0, reinterpret_cast<LPARAM>(cell));
  Pump();
  EXPECT_TRUE(cell->m_itemPath.IsEmpty());
  EXPECT_EQ(cell->m_selectColour, 7);
  EXPECT_EQ(cell->m_state, ThumbnailNone);
  EXPECT_EQ(ItemText(1023), "39");
  EXPECT_EQ(BackPixel(PictureCentre(4)), GetSysColor(COLOR_WINDOW));

  // A reply for the cell being dragged is kept: once dropped back it shows its picture.
  ThumbnailCell* lifted = grid.m_cells[8];
  lifted->m_state = ThumbnailNone;
  POINT a = CellCentre(8);
  PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  PostMessage(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(a.x + 3, a.y + 3));
  Pump();
  ASSERT_EQ(grid.m_cells.size(), 39u);
  PostMessage(window, WM_APP, 1, reinterpret_cast<LPARAM>(lifted));
  Pump();
  PostMessage(window, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(a.x, a.y));  // a modifier puts it back
  Pump();
  ASSERT_EQ(grid.m_cells.size(), 40u);
  ASSERT_EQ(grid.m_cells[8], lifted);
  EXPECT_EQ(lifted->m_state, ThumbnailReady);
  blot(8);
  grid.RedrawAll();
  EXPECT_NE(BackPixel(PictureCentre(8)), RGB(255, 0, 255));
  DeleteObject(magenta);
}

// The back buffer after scrolling shows what a full repaint shows: rows that came into
// view are painted, the rest moved, and none is left blank (a row cut at the bottom
// before had only its top in the buffer). The wheel on the board scrolls one row.
TEST_F(BoardWindow, ScrolledPictureEqualsAFullRepaint) {
  theApp.WriteProfileString("socialboad", "unitmax", "4x3");
  Open(false);
  ctrlPresentThumbnail& grid = board_->m_grid;
  auto visibleReady = [&] {
    for (int i = 0; i < static_cast<int>(grid.m_cells.size()); ++i) {
      RECT r;
      if (grid.GetCellRect(i, &r) && grid.m_cells[i]->m_state != ThumbnailReady) return false;
    }
    return true;
  };
  auto picture = [&] {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = grid.m_backSize.cx;
    info.bmiHeader.biHeight = grid.m_backSize.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<DWORD> bits(static_cast<size_t>(grid.m_backSize.cx) * grid.m_backSize.cy);
    HGDIOBJ bitmap = GetCurrentObject(grid.m_backBuffer, OBJ_BITMAP);
    GetDIBits(grid.m_backBuffer, static_cast<HBITMAP>(bitmap), 0, grid.m_backSize.cy, bits.data(), &info,
              DIB_RGB_COLORS);
    return bits;
  };
  for (int i = 0; i < 300 && !visibleReady(); ++i) Pump(1);
  ASSERT_GT(grid.Geometry().VisibleRows() * grid.GetColumns(), 0);
  ASSERT_LT(grid.Geometry().VisibleRows() * grid.GetColumns(), 40);  // it scrolls
  struct Step {
    UINT message;
    WPARAM wParam;
    int position;
  } steps[] = {
      {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 1},
      {WM_VSCROLL, SB_LINEDOWN, 2},
      {WM_VSCROLL, SB_TOP, 0},
      {WM_VSCROLL, SB_BOTTOM, -1},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), -2},
  };
  int bottom = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "message " << s.message << " code " << s.wParam);
    if (s.message == WM_MOUSEWHEEL)
      PostMessage(board_->m_hWnd, s.message, s.wParam, 0);
    else
      PostMessage(grid.m_hWnd, s.message, s.wParam, 0);
    Pump(3);
    if (s.position == -1) bottom = grid.m_scrollPos;
    EXPECT_EQ(grid.m_scrollPos, s.position >= 0 ? s.position : bottom + 1 + s.position);
    for (int i = 0; i < 300 && !visibleReady(); ++i) Pump(1);
    std::vector<DWORD> scrolled = picture();
    grid.RedrawAll();
    EXPECT_TRUE(picture() == scrolled);
  }
  EXPECT_GT(bottom, 0);
}

TEST_F(BoardWindow, GridSizesFromTheSettingsOnTheWindow) {
  struct Case {
    const char* unitmax;
    const char* unitmax2;
    bool portrait;
    int cols, rows, cols2, rows2;  // cols 0: fitted to the work area
  } cases[] = {
      {"5x4", "", false, 5, 4, 0, 0},
      {"5x4", "3x1", true, 4, 5, 3, 2},  // portrait turns the normal grid only
      {"60x0", "", false, 50, 1, 0, 0},
      {"5x", "", true, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unitmax << " / " << c.unitmax2 << (c.portrait ? " portrait" : ""));
    theApp.WriteProfileString("socialboad", "unitmax", c.unitmax);
    theApp.WriteProfileString("socialboad", "unitmax2", c.unitmax2);
    g_screenWidth = c.portrait ? 768 : 1024;
    g_screenHeight = c.portrait ? 1024 : 768;
    dlgPresentBoard::s_screenMetric = FakeScreen;
    Open(false);
    int cols = c.cols, rows = c.rows;
    if (cols == 0) {
      board_->m_grid.FitGrid(&cols, &rows, GetWorkArea(), 40);
      EXPECT_TRUE(board_->m_unitAuto);
    }
    EXPECT_EQ(board_->m_portrait, c.portrait);
    EXPECT_EQ(board_->m_unitCols, cols);
    EXPECT_EQ(board_->m_unitRows, rows);
    EXPECT_EQ(board_->m_unitCols2, c.cols2);
    EXPECT_EQ(board_->m_unitRows2, c.rows2);
    EXPECT_TRUE(board_->m_grid.m_fixedGrid);
    EXPECT_EQ(board_->m_grid.m_gridCols, cols);
    EXPECT_EQ(board_->m_grid.m_gridRows, rows);
    ExpectCellsFit(cols, rows);
    Close();
  }
}

TEST_F(BoardWindow, ReloadTimerBringsNewWork) {
  // No reload: no timer.
  Open(false);
  EXPECT_FALSE(KillTimer(board_->m_hWnd, kBoardReloadTimer));
  Close();

  // Arrival order, a reload every second: seat 5 sends its first work while the board
  // is open; the next reload shows it, recounts and sorts it by its arrival.
  EmptyMember(lesson_, 1005);
  theApp.WriteProfileString("socialboad", "reload", "1");
  theApp.WriteProfileString("Config", "SortMode", "1");
  Open();
  EXPECT_EQ(ItemText(1023), "39");
  EXPECT_EQ(IndexOfSeat(5), 39);  // no work: last
  CopyWork(lesson_, 1005, "0412_1030_0.png");
  for (int i = 0; i < 400 && CellOfSeat(5)->m_itemPath.IsEmpty(); ++i) Pump(1);
  ASSERT_FALSE(CellOfSeat(5)->m_itemPath.IsEmpty());
  Pump(2);
  EXPECT_EQ(IndexOfSeat(5), 0);  // arrival key 0: first
  EXPECT_EQ(ItemText(1023), "40");
  for (int i = 0; i < 300 && Pending() > 0; ++i) Pump(1);
  EXPECT_EQ(CellOfSeat(5)->m_state, ThumbnailReady);
  EXPECT_EQ(BackPixel(PictureCentre(0)), RGB(200, 30, 30));
  Close();

  // Seat order: the new work shows in its place.
  EmptyMember(lesson_, 1007);
  theApp.WriteProfileString("Config", "SortMode", "0");
  Open(false);
  EXPECT_EQ(ItemText(1023), "39");  // seat 5 has its work from before
  CopyWork(lesson_, 1007, "0412_1030_0.png");
  SendMessage(board_->m_hWnd, WM_TIMER, kBoardReloadTimer, 0);
  EXPECT_EQ(IndexOfSeat(7), 6);
  EXPECT_FALSE(CellOfSeat(7)->m_itemPath.IsEmpty());
  EXPECT_EQ(ItemText(1023), "40");
}

// The text-marking context without a session (an older text lesson): a marks file that
// comes after the board opened shows at the next reload, as a work file does.
TEST_F(BoardWindow, TextMarkingReloadBringsAMarksFileWrittenAfterOpening) {
  EmptyMember(lesson_, 1007);
  Open(false);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_textMode = 1;
  }
  ASSERT_TRUE(CellOfSeat(7)->m_itemPath.IsEmpty());
  lesson_folder::Work marks;
  marks.member = "U001007";
  marks.file = "m_1.ini";
  marks.bytes = lesson_folder::MarksText({{0, 2, "#FF0000"}});
  marks.bkc = "-";
  marks.seconds = 9000;
  const std::string path = lesson_folder::AddWork(lesson_, marks);
  SendMessage(board_->m_hWnd, WM_TIMER, kBoardReloadTimer, 0);
  EXPECT_STREQ(CellOfSeat(7)->m_itemPath, path.c_str());
  // ... and the grid was repainted, which asked for its thumbnail.
  EXPECT_NE(CellOfSeat(7)->m_state, ThumbnailToRender);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_textMode = 0;
}

TEST_F(BoardWindow, RestoreKeepsTheMaximisedBoardMaximised) {
  theApp.m_maximizeScreen = 1;
  Open(false);
  Pump();
  ASSERT_TRUE(IsZoomed(board_->m_hWnd));
  for (WPARAM command : {SC_RESTORE, SC_RESTORE + 2, SC_RESTORE + 15}) {
    SendMessage(board_->m_hWnd, WM_SYSCOMMAND, command, 0);
    Pump(2);
    EXPECT_TRUE(IsZoomed(board_->m_hWnd)) << std::hex << command;
  }
  // Other commands go on as usual.
  SendMessage(board_->m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump(2);
  EXPECT_TRUE(IsIconic(board_->m_hWnd));
  SendMessage(board_->m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump(2);
  EXPECT_FALSE(IsIconic(board_->m_hWnd));
}

TEST_F(BoardWindow, DisplayChangeTurnsBothGridsOncePerOrientation) {
  theApp.WriteProfileString("socialboad", "unitmax", "5x4");
  theApp.WriteProfileString("socialboad", "unitmax2", "3x2");
  Open(false);
  HWND window = board_->m_hWnd;
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(window, nullptr, 10, 10, 400, 300, SWP_NOZORDER);
  struct Step {
    int width, height;
    int cols, rows, cols2, rows2;
  } steps[] = {
      {768, 1024, 4, 5, 2, 3},  // turned to portrait
      {800, 1280, 4, 5, 2, 3},  // still portrait: no second swap
      {1280, 800, 5, 4, 3, 2},  // back
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
    EXPECT_EQ(SendMessage(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(s.width, s.height)), 0);
    EXPECT_EQ(board_->m_unitCols, s.cols);
    EXPECT_EQ(board_->m_unitRows, s.rows);
    EXPECT_EQ(board_->m_unitCols2, s.cols2);
    EXPECT_EQ(board_->m_unitRows2, s.rows2);
    EXPECT_EQ(board_->m_grid.m_gridCols, s.cols);
    EXPECT_EQ(board_->m_grid.m_gridRows, s.rows);
    ExpectCellsFit(s.cols, s.rows);
  }
  RECT placed;
  GetWindowRect(window, &placed);
  EXPECT_TRUE(EqualRect(&placed, &work));  // back on the work area

  // In the selection display the picks stay shown, and the normal display that follows
  // has the turned layout.
  for (int i : {0, 3, 9, 20}) board_->m_grid.m_cells[i]->m_picked = 1;
  board_->SetSelectionMode(true);
  Pump();
  SendMessage(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(768, 1024));
  EXPECT_TRUE(board_->m_grid.IsSelectionDisplay());
  EXPECT_EQ(board_->m_grid.Shown().size(), 4u);
  EXPECT_EQ(board_->m_grid.m_gridCols, 4);
  board_->SetSelectionMode(false);
  Pump();
  ExpectCellsFit(4, 5);

  // A maximised board is shown maximised again.
  theApp.m_maximizeScreen = 1;
  SendMessage(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(768, 1024));
  Pump();
  EXPECT_TRUE(IsZoomed(window));
}

}  // namespace
