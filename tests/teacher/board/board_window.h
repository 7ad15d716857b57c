/*
 * Runs the board without a modal loop: a test calls Open, and messages are handled only while Pump
 * runs. CellCentre, Click and the reading helpers go through board_, so they need Open first.
 * TearDown closes the board before it removes the box hook and resets the settings.
 */
#pragma once
// The collection board opened on a built 40-member lesson, made modeless as its modal
// run would make it, with helpers to pump messages, find cells and read the grid's
// back buffer.
#include <windows.h>

#include <string>
#include <vector>

#include "board_test_app.h"
#include "teacher/board/dlgPresentBoard.h"

// Each round empties the queue, then waits at most 10 ms for input. What arrives during the last
// wait stays queued for the next call.
inline void Pump(int rounds = 5) {
  MSG msg;
  for (int i = 0; i < rounds; ++i) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

inline std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}
// Keeps the text and answers IDOK without showing a window.
inline int RecordBox(const char* text, unsigned) {
  Boxes().push_back(text);
  return IDOK;
}

class Board : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    lesson_ = lesson_folder::MakeDemoLesson(root_, "12_demo", 40, 466, 273, 3);
    SetLesson(lesson_);
    theApp.m_btnPosition = 0;
    theApp.m_dockRight = 0;
    theApp.m_emphasisState = 0;
    theApp.m_maximizeScreen = 0;
    theApp.WriteProfileString("socialboad", "reload", "0");
    // The list is static and outlives the fixture, so texts from the previous test are dropped
    // here.
    Boxes().clear();
    g_appBoxHook = RecordBox;
  }
  void TearDown() override {
    Close();
    g_appBoxHook = nullptr;
    theApp.m_btnPosition = 0;
    theApp.m_emphasisState = 0;
    theApp.m_maximizeScreen = 0;
    for (const char* key : {"reload", "unitmax", "unitmax2"}) theApp.WriteProfileString("socialboad", key, nullptr);
    theApp.WriteProfileString("Config", "SortMode", nullptr);
  }

  // Opens the board; with wait, until every thumbnail is in.
  dlgPresentBoard* Open(bool wait = true) {
    board_ = new dlgPresentBoard(nullptr);
    EXPECT_TRUE(board_->Create(IDD_PRESENTBOARD, nullptr));
    board_->ShowWindow(SW_SHOW);
    // Gives up after 300 rounds, at most about 3 seconds of waiting, and returns the board even if
    // works are still pending.
    for (int i = 0; wait && i < 300 && Pending() > 0; ++i) Pump(1);
    return board_;
  }
  void Close() {
    if (!board_) return;
    // A test may have destroyed the window already; the C++ object is still deleted here. Clearing
    // board_ makes a second Close do nothing.
    if (board_->m_hWnd) board_->DestroyWindow();
    delete board_;
    board_ = nullptr;
  }
  // Cells with a work whose thumbnail is not in yet.
  int Pending() {
    int n = 0;
    for (ThumbnailCell* c : board_->m_grid.Shown()) n += c->m_state != ThumbnailReady && !c->m_itemPath.IsEmpty();
    return n;
  }
  // Centred only across: the point lies 20 pixels below the top, or 6 above the bottom for the
  // caption. A cell from (100, 50) to (200, 180) gives (150, 70) or (150, 174).
  POINT CellCentre(int index, bool caption = false) {
    RECT r;
    board_->m_grid.GetCellRect(index, &r);
    return {(r.left + r.right) / 2, caption ? r.bottom - 6 : r.top + 20};
  }
  // Extra keys such as MK_CONTROL go into both messages; MK_LBUTTON is left out of the second
  // because the button is up by then.
  void Click(POINT p, WPARAM keys = 0) {
    HWND grid = board_->m_grid.m_hWnd;
    PostMessage(grid, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
    PostMessage(grid, WM_LBUTTONUP, keys, MAKELPARAM(p.x, p.y));
    Pump();
  }
  COLORREF BackPixel(POINT p) { return GetPixel(board_->m_grid.m_backBuffer, p.x, p.y); }
  std::string ItemText(int id) {
    char text[64] = {};
    GetDlgItemTextA(board_->m_hWnd, id, text, sizeof text);
    return text;
  }
  // Follows the order of m_cells, not the Shown() list that Pending counts.
  std::vector<int> Seats() {
    std::vector<int> seats;
    for (ThumbnailCell* c : board_->m_grid.m_cells) seats.push_back(c->m_seat);
    return seats;
  }
  void SetSession(const char* id) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_sessionId = id;
  }

  std::string lesson_;
  dlgPresentBoard* board_ = nullptr;
};
