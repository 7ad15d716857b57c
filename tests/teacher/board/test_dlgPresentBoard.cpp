// The collection board on a built 40-member lesson: set-up, the grid's cells and
// thumbnails, clicks, captions and drags by posted messages, the selection display,
// the tool strip's positions, and screenshots of the board.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board_window.h"
#include "drawing_pump.h"
#include "picture/pngcodec.h"

namespace {

bool WriteChunk(void* file, const void* data, size_t size) {
  return fwrite(data, 1, size, static_cast<FILE*>(file)) == size;
}

// The window as the screen shows it, as a PNG under the build tree.
void SaveShot(HWND window, const char* name) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump(20);
  RECT r;
  GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  GdiFlush();
  std::string dir = "Z:" SCREENSHOT_DIR "/";
  for (char& c : dir)
    if (c == '/') c = '\\';
  lesson_folder::MakeFolders(dir);
  FILE* file = fopen((dir + name).c_str(), "wb");
  if (file) {
    PngSink sink = {WriteChunk, file};
    WritePngStream(reinterpret_cast<const DibHeader*>(&info.bmiHeader), bits, false, &sink, 6);
    fclose(file);
  }
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  printf("screenshot: %s/%s\n", SCREENSHOT_DIR, name);
}

TEST_F(Board, OpensOnTheLessonWithEveryCellAndItsThumbnail) {
  Open();
  ASSERT_NE(board_->m_grid.m_hWnd, nullptr);
  EXPECT_EQ(GetDlgCtrlID(board_->m_grid.m_hWnd), 801);
  char title[64] = {};
  GetWindowTextA(board_->m_hWnd, title, sizeof title);
  EXPECT_STREQ(title, "TavLumoraBOARD");
  EXPECT_EQ(board_->m_grid.m_cells.size(), 40u);
  EXPECT_EQ(Pending(), 0);
  char text[16];
  GetDlgItemTextA(board_->m_hWnd, 1023, text, sizeof text);
  EXPECT_STREQ(text, "40");
  GetDlgItemTextA(board_->m_hWnd, 1025, text, sizeof text);
  EXPECT_STREQ(text, "40");
  // Default emphasis: cell backgrounds are the window colour; the plate is the thumbnail.
  RECT r;
  ASSERT_TRUE(board_->m_grid.GetCellRect(0, &r));
  EXPECT_EQ(BackPixel({r.left + 1, r.top + 1}), GetSysColor(COLOR_WINDOW));
  SaveShot(board_->m_hWnd, "board_demo.png");

  // Emphasis with marks: the mark colours fill the cells; index 7 is white.
  theApp.m_emphasisState = 1;
  for (int i = 0; i < 40; ++i) board_->m_grid.m_cells[i]->m_selectColour = i % 8;
  for (int i : {1, 5, 10}) board_->m_grid.m_cells[i]->m_picked = 1;
  board_->m_grid.RedrawAll();
  EXPECT_EQ(BackPixel({r.left + 1, r.top + 1}), RGB(255, 0, 0));
  ASSERT_TRUE(board_->m_grid.GetCellRect(7, &r));
  EXPECT_EQ(BackPixel({r.left + 1, r.top + 1}), RGB(255, 255, 255));
  SaveShot(board_->m_hWnd, "board_demo_marks_emphasis.png");
}

// Closes the enlarged view as soon as it shows, keeping the work it showed.
std::string g_viewedWork;
void CALLBACK CloseEnlargedView(HWND, UINT, UINT_PTR, DWORD) {
  std::vector<WindowStackEntry> stack = theApp.CopyWindowStack();
  if (stack.empty() || stack.back().kind != WindowKindShingleView || !IsWindowVisible(stack.back().hwnd)) return;
  g_viewedWork = theApp.m_viewedWork.GetString();
  PostMessage(stack.back().hwnd, WM_COMMAND, IDOK, 0);
}

TEST_F(Board, ClicksPickCaptionsAskForASortAndADoubleClickKeepsThePick) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  Click(CellCentre(3));
  EXPECT_TRUE(grid.m_cells[3]->m_picked);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(board_->m_hWnd, 1033)));  // 1048 reached the board
  Click(CellCentre(3));
  EXPECT_FALSE(grid.m_cells[3]->m_picked);
  // A caption click picks at once; the board re-sorts (arrival order off: by seat).
  Click(CellCentre(6, true));
  EXPECT_TRUE(grid.m_cells[6]->m_picked);
  // A double click as the mouse sends it: the first click picks, the double click
  // undoes that and opens the work in the enlarged view (closed here).
  POINT p = CellCentre(2);
  HWND w = grid.m_hWnd;
  g_viewedWork.clear();
  UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseEnlargedView);
  PostMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  PostMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  PostMessage(w, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  PostMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  Pump();
  KillTimer(nullptr, timer);
  EXPECT_FALSE(grid.m_cells[2]->m_picked);
  EXPECT_EQ(std::string(grid.m_cells[2]->m_itemPath.GetString()), g_viewedWork);
}

// A text-marking submission shows as a cyan plate saying "提出済み。" in place of a
// thumbnail.
TEST_F(Board, TextMarkingSubmissionShowsItsPlate) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  grid.m_cells[6]->m_itemPath = "1007_lesson-reclog.action";
  grid.RedrawAll();
  RECT r;
  ASSERT_TRUE(grid.GetCellRect(6, &r));
  EXPECT_EQ(BackPixel({r.left + 1, r.top + 1}), RGB(0, 255, 255));
  RECT area = {r.left + grid.m_frameWidth + 4 + 3, r.top + grid.m_frameWidth + 3, 0, 0};
  area.right = area.left + grid.m_cellWidth - 6;
  area.bottom = area.top + grid.m_cellHeight - 6;
  int dark = 0, thumbnail = 0;
  RECT ink = {area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      COLORREF c = BackPixel({x, y});
      if (c == RGB(20, 60, 160)) ++thumbnail;
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) {
        ++dark;
        ink = {std::min(ink.left, (LONG)x), std::min(ink.top, (LONG)y), std::max(ink.right, (LONG)x),
               std::max(ink.bottom, (LONG)y)};
      }
    }
  EXPECT_EQ(thumbnail, 0);
  ASSERT_GT(dark, 20);  // the text is there
  // ... and centred in the picture area.
  EXPECT_NEAR((ink.left + ink.right) / 2, (area.left + area.right) / 2, grid.m_cellWidth / 8);
  EXPECT_NEAR((ink.top + ink.bottom) / 2, (area.top + area.bottom) / 2, grid.m_cellHeight / 8);
  SaveShot(board_->m_hWnd, "board_text_submitted.png");
}

// Caption mode 0 numbers the positions: after a re-sort each position shows the same
// number as before, whoever sits there now.
TEST_F(Board, CaptionNumbersFollowTheOrder) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  auto band = [&](int index) {
    RECT r;
    grid.GetCellRect(index, &r);
    std::vector<COLORREF> pixels;
    for (int y = r.top + 2 * grid.m_frameWidth + grid.m_cellHeight + 4; y < r.bottom; ++y)
      for (int x = r.left + 4; x < r.right - 4; ++x) pixels.push_back(BackPixel({x, y}));
    return pixels;
  };
  std::vector<COLORREF> first = band(0), second = band(1);
  ASSERT_NE(first, second);  // "1" and "2" differ
  // Seat 1 dragged behind seat 3, then the order re-sorted by seat again.
  POINT a = CellCentre(0), b = CellCentre(3);
  HWND w = grid.m_hWnd;
  PostMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  PostMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(a.x + 3, a.y + 3));
  PostMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
  PostMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
  Pump();
  ASSERT_EQ(grid.m_cells[0]->m_seat, 2);
  EXPECT_EQ(band(0), first);
  EXPECT_EQ(band(1), second);
  board_->m_sortMode = 1;  // arrival: the demo's works came in seat order
  board_->ApplySortMode();
  grid.RedrawAll();
  ASSERT_EQ(grid.m_cells[0]->m_seat, 1);
  EXPECT_EQ(band(0), first);
}

TEST_F(Board, DragsMoveOrExchangeAndACaptureLossPutsTheCellBack) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  std::vector<int> seats;
  auto order = [&] {
    seats.clear();
    for (ThumbnailCell* c : grid.m_cells) seats.push_back(c->m_seat);
    return seats;
  };
  HWND w = grid.m_hWnd;
  auto drag = [&](int from, int to, WPARAM upKeys) {
    POINT a = CellCentre(from), b = CellCentre(to);
    PostMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
    PostMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(a.x + 3, a.y + 3));
    PostMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
    PostMessage(w, WM_LBUTTONUP, upKeys, MAKELPARAM(b.x, b.y));
    Pump();
  };
  drag(0, 2, 0);  // move seat 1 before the cell at 2
  EXPECT_EQ(order()[0], 2);
  EXPECT_EQ(order()[2], 1);
  EXPECT_EQ(board_->m_sortMode, 8);  // 1050: manual order
  EXPECT_EQ(grid.m_cells.size(), 40u);
  EXPECT_FALSE(FileExists((lesson_ + "sorting.ini").c_str()));  // no session: memory only
  drag(4, 6, MK_CONTROL);  // a modifier puts it back
  EXPECT_EQ(order()[4], 5);
  EXPECT_EQ(grid.m_cells.size(), 40u);
  // Capture lost mid-drag: nobody vanishes.
  POINT a = CellCentre(8);
  PostMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  PostMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(a.x + 3, a.y + 3));
  Pump();
  EXPECT_EQ(grid.m_cells.size(), 39u);  // lifted out while dragged
  SendMessage(board_->m_hWnd, WM_TIMER, kBoardReloadTimer, 0);  // a reload meanwhile still counts it
  EXPECT_EQ(ItemText(1023), "40");
  EXPECT_EQ(ItemText(1025), "40");
  ReleaseCapture();
  Pump();
  EXPECT_EQ(grid.m_cells.size(), 40u);
  EXPECT_EQ(order()[8], 9);
  // Exchange mode swaps the two cells.
  grid.m_exchangeOnDrag = true;
  drag(10, 12, 0);
  EXPECT_EQ(order()[10], 13);
  EXPECT_EQ(order()[12], 11);
  // With a session the order is kept in sorting.ini.
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_sessionId = "S1";
  }
  drag(14, 16, 0);
  EXPECT_TRUE(FileExists((lesson_ + "sorting.ini").c_str()));
  EXPECT_TRUE(HasSortingIni(lesson_.c_str()));
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_sessionId = "";
  }
}

// A drag that lands on no cell's picture (outside the cells, on a caption band, also its
// own) moves nothing and leaves the pick as it was; one that ends on its own picture is a
// click and toggles it.
TEST_F(Board, DragDroppedOffTheCellsMovesNothingAndKeepsThePick) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  HWND w = grid.m_hWnd;
  RECT client;
  GetClientRect(w, &client);
  const POINT off = {client.right - 2, client.bottom - 2};
  ASSERT_LT(grid.HitTestCell(CPoint(off)), 0) << "a point on no cell";
  enum Drop { Off, OwnCaption, OtherCaption, OwnPicture };
  struct Case {
    bool exchange;
    Drop drop;
    bool toggles;
  } cases[] = {
      {false, Off, false},        {false, OwnCaption, false}, {false, OtherCaption, false},
      {true, Off, false},         {true, OwnCaption, false},  {true, OtherCaption, false},
      {false, OwnPicture, true},  {true, OwnPicture, true},
  };
  for (const Case& c : cases) {
    grid.m_exchangeOnDrag = c.exchange;
    std::vector<int> before = Seats();
    const BYTE picked = grid.m_cells[4]->m_picked;
    POINT a = CellCentre(4);
    POINT b = c.drop == Off ? off : c.drop == OwnCaption ? CellCentre(4, true)
                          : c.drop == OtherCaption   ? CellCentre(6, true)
                                                     : POINT{a.x + 2, a.y + 2};
    PostMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
    PostMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(a.x + 3, a.y + 3));
    PostMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
    PostMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
    Pump();
    const std::string name = std::string(c.exchange ? "exchange " : "move ") + std::to_string(c.drop);
    EXPECT_EQ(before, Seats()) << name;
    EXPECT_EQ(c.toggles, grid.m_cells[4]->m_picked != picked) << name;
  }
  grid.m_exchangeOnDrag = false;
}

TEST_F(Board, SelectionDisplayShowsThePicksAndPutsTheDoubleClickRectBack) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  int width = GetSystemMetrics(SM_CXDOUBLECLK);
  for (int i : {0, 3, 9, 20}) grid.m_cells[i]->m_picked = 1;
  board_->SetSelectionMode(true);
  Pump(20);
  EXPECT_TRUE(grid.IsSelectionDisplay());
  EXPECT_EQ(grid.Shown().size(), 4u);
  EXPECT_GT(grid.m_cellWidth, 180);  // large
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(board_->m_hWnd, 1026)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(board_->m_hWnd, 1043)));
  SaveShot(board_->m_hWnd, "board_selection_four.png");
  // The eraser's click takes the tool on the grid's own layer, made for the display, and
  // the grid's strokes go to it through the board's message filter.
  MarkLog();
  HWND eraser = GetDlgItem(board_->m_hWnd, 1044);
  SendMessage(board_->m_hWnd, WM_COMMAND, MAKEWPARAM(1044, BN_CLICKED), reinterpret_cast<LPARAM>(eraser));
  EXPECT_EQ(board_->m_drawingLayer.m_tool, DrawingLayer::kEraser);
  EXPECT_TRUE(board_->m_drawingLayer.IsCreated());
  EXPECT_EQ(LogSinceStart().find("not available"), std::string::npos);
  HWND pen = GetDlgItem(board_->m_hWnd, 1043);
  SendMessage(board_->m_hWnd, WM_COMMAND, MAKEWPARAM(1043, BN_CLICKED), reinterpret_cast<LPARAM>(pen));
  EXPECT_EQ(board_->m_drawingLayer.m_tool, DrawingLayer::kPen);
  PostStroke(grid.m_hWnd, {{40, 40}, {90, 40}});
  EXPECT_NE(GetPixel(board_->m_drawingLayer.m_maskDC, 60, 40), RGB(0, 0, 0));
  board_->SetSelectionMode(false);
  EXPECT_FALSE(grid.IsSelectionDisplay());
  EXPECT_EQ(grid.Shown().size(), 40u);
  EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), width);
}

// In the selection display a double click opens the work only with the pointer (the
// overlay's tool when there is one), or always in pick-up full-screen mode.
TEST_F(Board, SelectionDisplayDoubleClickOpensOnlyWithThePointerOrInPickupMode) {
  Open();
  for (int i : {0, 1}) board_->m_grid.m_cells[i]->m_picked = 1;
  board_->SetSelectionMode(true);
  struct Case {
    int tool, pickupMode;
    bool opens;
  } cases[] = {{1043, 0, false}, {1044, 0, false}, {1042, 0, true}, {1043, 1, true}};
  for (const Case& c : cases) {
    board_->SelectTool(c.tool);
    theApp.m_pickupFullScreenMode = c.pickupMode;
    POINT p = CellCentre(0);
    g_viewedWork.clear();
    UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseEnlargedView);
    PostMessage(board_->m_grid.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessage(board_->m_grid.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    PumpTranslated(5);
    KillTimer(nullptr, timer);
    EXPECT_EQ(!g_viewedWork.empty(), c.opens) << c.tool << " " << c.pickupMode;
  }
  theApp.m_pickupFullScreenMode = 0;
}

TEST_F(Board, ColumnAtTheRightAndTheSideSwitch) {
  theApp.m_btnPosition = 3;
  theApp.m_dockRight = 1;
  Open();
  RECT client, grid;
  GetClientRect(board_->m_hWnd, &client);
  GetWindowRect(board_->m_grid.m_hWnd, &grid);
  MapWindowPoints(nullptr, board_->m_hWnd, reinterpret_cast<POINT*>(&grid), 2);
  DialogUnits du = board_->Units();
  EXPECT_EQ(grid.left, du.Y(5));
  RECT button;
  GetWindowRect(GetDlgItem(board_->m_hWnd, 1026), &button);
  MapWindowPoints(nullptr, board_->m_hWnd, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_EQ(button.left, client.right - du.X(18));
  SaveShot(board_->m_hWnd, "board_column_right.png");
  SendMessage(board_->m_hWnd, WM_COMMAND, 1022, 0);
  EXPECT_EQ(theApp.m_btnPosition, 1);
  GetWindowRect(GetDlgItem(board_->m_hWnd, 1026), &button);
  MapWindowPoints(nullptr, board_->m_hWnd, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_EQ(button.left, du.X(2));
  SendMessage(board_->m_hWnd, WM_COMMAND, 1022, 0);
  EXPECT_EQ(theApp.m_btnPosition, 3);
  GetWindowRect(GetDlgItem(board_->m_hWnd, 1026), &button);
  MapWindowPoints(nullptr, board_->m_hWnd, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_EQ(button.left, client.right - du.X(18));
}

TEST_F(Board, WithoutLessonIniTheGridFailsAndTheBoardEndsWithThree) {
  DeleteFileA((lesson_ + "Lesson.ini").c_str());
  dlgPresentBoard board(nullptr);
  EXPECT_EQ(board.DoModal(), 3);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "コントロールの初期化に失敗しました。");
}

TEST_F(Board, CaptionBrushIsReplacedNotLeaked) {
  Open();
  HWND caption = GetDlgItem(board_->m_hWnd, 1021);
  HDC dc = GetDC(caption);
  DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 200; ++i) SendMessage(board_->m_hWnd, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)caption);
  DWORD after = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  ReleaseDC(caption, dc);
  if (before == 0) GTEST_SKIP() << "this system does not count GDI objects";
  EXPECT_LT(after, before + 5);
}

}  // namespace
