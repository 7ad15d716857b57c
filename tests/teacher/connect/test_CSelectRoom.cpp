// The blackboard choice dialog over a "classroom.ini" of the test's own: most used first,
// the configured row kept selected, header sorts both ways, clicks below the rows, the
// counter's limit, cancel, and the column widths written on close. Screenshot:
// build/x64/.../select_room.png.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "classlib/gdi.h"
#include "picture/image.h"
#include "support/temp_folder.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/connect/CSelectRoom.h"

namespace {

// Each case writes the board settings, then Run starts a timer and opens the dialog, whose modal
// loop delivers the ticks to RunStep. Once the window is visible, RunStep calls the step, which
// drives the dialog directly and posts the command that closes it. The timer callback takes no
// argument of the caller's, so the step and the dialog reach it through these two globals.
std::function<void()> g_step;
// Set only while Run is inside DoModal; a tick outside that time finds null and does nothing.
CWnd* g_room = nullptr;

// Runs the step once the dialog is shown.
void CALLBACK RunStep(HWND, UINT, UINT_PTR id, DWORD) {
  // An early tick leaves the timer running, so the next one tries again 20 ms later.
  if (!g_room || !g_room->m_hWnd || !IsWindowVisible(g_room->m_hWnd)) return;
  // The timer is stopped before the step, so a step that pumps messages cannot be entered a second
  // time.
  KillTimer(nullptr, id);
  if (g_step) g_step();
}

bool SaveScreenPng(const char* path) {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // The positive height makes this a bottom-up bitmap, and the same header later describes the
  // pixels to EncodePng.
  BITMAPINFOHEADER header = {sizeof header, width, height, 1, 24, BI_RGB};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(memory, old);
  // The pixels belong to the bitmap, so encoding has to finish before DeleteObject.
  bool saved = EncodePng(&header, bits, path, false);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return saved;
}

std::vector<std::string> Numbers(CSelectRoom& room) {
  std::vector<std::string> rows;
  for (int i = 0; i < room.m_list.GetItemCount(); ++i) rows.push_back(room.m_list.GetItemText(i, 0).GetString());
  return rows;
}

class SelectRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    ini = folder / "classroom.ini";
    // This is the number of boards, not a selected one: 3 gives three rows.
    WritePrivateProfileStringA("system", "board", "3", ini.c_str());
    WritePrivateProfileStringA("system", "title", "教室の電子黒板", ini.c_str());
    WritePrivateProfileStringA("board", "1", "音楽室", ini.c_str());
    WritePrivateProfileStringA("board", "2", "理科室", ini.c_str());
    WritePrivateProfileStringA("count", "1", "5", ini.c_str());
    WritePrivateProfileStringA("count", "2", "12", ini.c_str());
    // Counts of 5, 12 and 7 give the opening order 2, 3, 1. Board 3 has a count but no name.
    WritePrivateProfileStringA("count", "3", "7", ini.c_str());
  }
  // Runs the dialog; step runs inside its modal loop.
  INT_PTR Run(CSelectRoom& room, std::function<void()> step) {
    g_step = std::move(step);
    g_room = &room;
    // Without a window the system ignores the id 0 and makes up its own, which RunStep receives
    // and uses to stop the timer. It has to be set before DoModal, which blocks.
    SetTimer(nullptr, 0, 20, RunStep);
    INT_PTR result = room.DoModal();
    // The step holds references to the test's locals, so it is dropped before they go out of
    // scope.
    g_step = nullptr;
    g_room = nullptr;
    return result;
  }
  TempFolder folder;
  std::string ini;
};

}  // namespace

TEST_F(SelectRoom, MostUsedFirstWithTheConfiguredBoardChosen) {
  CSelectRoom room(ini.c_str());
  bool saved = false;
  CString caption, title;
  std::vector<std::string> opened, byNumberDown, byNumberUp;
  int afterMiss = -1, afterClick = -1;
  INT_PTR result = Run(room, [&] {
    opened = Numbers(room);
    room.m_ok.GetWindowText(caption);
    room.GetWindowText(title);
    saved = SaveScreenPng("select_room.png");
    // The first sort by number runs downwards, and repeating it on the same column turns it round.
    room.SortByColumn(0);
    byNumberDown = Numbers(room);
    room.SortByColumn(0);
    byNumberUp = Numbers(room);
    room.ChooseRow(7);  // below the last row: the choice stays
    afterMiss = room.m_result;
    // ChooseRow takes a row index from 0, not a board number: in the order 1, 2, 3 row 1 is board
    // 2.
    room.ChooseRow(1);  // board 2 in the ascending order
    afterClick = room.m_result;
    // Posted rather than sent, so the step returns before the dialog handles the command and
    // closes.
    room.PostMessage(WM_COMMAND, IDOK);
  });
  EXPECT_EQ(IDOK, result);
  EXPECT_TRUE(saved);
  EXPECT_EQ("教室の電子黒板", std::string(title));
  EXPECT_EQ((std::vector<std::string>{"  2", "  3", "  1"}), opened);
  EXPECT_EQ("  1:音楽室に接続", std::string(caption));
  EXPECT_EQ((std::vector<std::string>{"  3", "  2", "  1"}), byNumberDown);
  EXPECT_EQ((std::vector<std::string>{"  1", "  2", "  3"}), byNumberUp);
  EXPECT_EQ(1, afterMiss);
  EXPECT_EQ(2, afterClick);
  EXPECT_EQ(2, room.m_result);
  // Confirming board 2 raised its stored count from 12 to 13.
  EXPECT_EQ(13u, GetPrivateProfileIntA("count", "2", 0, ini.c_str()));
  // The column widths went to the settings file on close.
  EXPECT_NE(0u, theApp.GetProfileInt("LISTCTRL", "Head1", 0));
}

TEST_F(SelectRoom, CounterStopsAtItsLimitAndCancelChoosesNothing) {
  // 600 boards are asked for, but the list stops at 500 rows.
  WritePrivateProfileStringA("system", "board", "600", ini.c_str());
  WritePrivateProfileStringA("count", "2", "30000", ini.c_str());
  // One below the limit: the second dialog raises it to 30000, while board 2, already there, stays
  // put.
  WritePrivateProfileStringA("count", "3", "29999", ini.c_str());
  {
    CSelectRoom room(ini.c_str());
    int rows = 0;
    CString third;
    Run(room, [&] {
      rows = room.m_list.GetItemCount();
      room.ChooseRow(0);  // board 2: the most used
      room.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(500, rows);
    EXPECT_EQ(30000u, GetPrivateProfileIntA("count", "2", 0, ini.c_str()));
  }
  {
    CSelectRoom room(ini.c_str());
    Run(room, [&] {
      // Board 2 still leads with 30000 against 29999, so board 3 is in row 1.
      room.ChooseRow(1);  // board 3
      room.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(3, room.m_result);
    EXPECT_EQ(30000u, GetPrivateProfileIntA("count", "3", 0, ini.c_str()));
  }
  CSelectRoom room(ini.c_str());
  EXPECT_EQ(IDCANCEL, Run(room, [&] { room.PostMessage(WM_COMMAND, IDCANCEL); }));
  EXPECT_EQ(0, room.m_result);
}
