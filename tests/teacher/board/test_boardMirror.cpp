// The board on the blackboard PC: the board-state text of an open board, the restore of a
// received state (sort, names, picks, selection display), the chains of screens reopened
// after a real command 401 to the board server thread, and "黒板表示" / "黒板最小" as the
// peer receives them, with pictures of both PCs.
#include "support/BoardFixture.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board_window.h"
#include "fake_controller_bar.h"
#include "support/shot_path.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/connect/WindowShot.h"

namespace {

using Strings = std::vector<std::string>;

class BoardMirror : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    g_boardSleep = [](unsigned) {};
    theApp.m_synchroName = true;
    theApp.m_mediaBoard = 0;
    SetPending({}, 0, "");
  }
  void TearDown() override {
    Board::TearDown();
    SetPending({}, 0, "");
    g_boardSleep = nullptr;
    theApp.m_synchroName = false;
    theApp.m_mediaBoard = 0;
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost.Empty();
    theApp.m_peerPort.Empty();
  }
  static void SetPending(std::vector<int> chain, int kind, const char* state) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_pendingWindowChain = chain;
    theApp.m_pendingWindowKind = kind;
    theApp.m_pendingBoardState = state;
  }
  static std::vector<int> Chain() {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    return theApp.m_pendingWindowChain;
  }
  // The commands the board posted to itself, taken off its queue.
  std::vector<UINT> PostedCommands() {
    std::vector<UINT> ids;
    MSG msg;
    while (PeekMessageA(&msg, board_->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) ids.push_back(LOWORD(msg.wParam));
    return ids;
  }
  std::vector<int> PickedKeys() {
    std::vector<int> keys;
    for (ThumbnailCell* c : board_->m_grid.m_cells)
      if (c->m_picked) keys.push_back(c->m_userKey);
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  bool Checked(int id) { return board_->IsDlgButtonChecked(id) == BST_CHECKED; }
};

// The state an open board gives the screen state: order, names, emphasis, colour,
// selection display and one item per cell with its pick and colour.
TEST_F(BoardMirror, BoardStateOfAnOpenBoard) {
  Open();
  board_->m_sortMode = 2;
  board_->CheckDlgButton(1027, BST_CHECKED);
  theApp.m_emphasisState = 1;
  board_->m_grid.m_selectColor = 4;
  board_->m_grid.Shown()[0]->m_picked = 1;
  board_->m_grid.Shown()[2]->m_picked = 1;
  board_->m_grid.Shown()[2]->m_selectColour = 3;
  std::string state = board_->FormatBoardState();
  EXPECT_EQ(0u, state.find("2,1,1,4,0,1001+1+7:1002+0+7:1003+1+3:1004+0+7:")) << state;
  EXPECT_NE(std::string::npos, state.find(":1040+0+7"));
  // Inside the screen state the commas travel as tabs.
  char buffer[2048] = {};
  theApp.BuildScreenState(buffer, sizeof buffer, 0);
  ScreenStateRecord record;
  ASSERT_EQ(RecordResult::Taken, ParseScreenState(buffer, record));
  std::string tabbed = state;
  for (char& c : tabbed)
    if (c == ',') c = '\t';
  EXPECT_EQ(tabbed, record.boardState);
  SaveWindowShot(board_->m_hWnd, ShotPath("board_state_sent.png").c_str());
}

// A received state on a board opened for the peer: order boxes and order, names (only
// with synchroName), picks and colours; broken fields change nothing.
TEST_F(BoardMirror, ReceivedStatesAndBrokenOnes) {
  struct Case {
    const char* configuredSort;
    bool synchroName;
    const char* state;
    int sort;
    bool arrival, selection, names;
    std::vector<int> picked;
  } cases[] = {
      {"0", true, "2\t1\t0\t0\t0\t1003+1+7:1005+1+2", 2, false, true, true, {1003, 1005}},
      {"1", true, "0\t0\t0\t0\t0\t", 0, false, false, false, {}},  // seat order unchecks both
      {"1", true, "9\tx\t-1\t7\t2\t1004+1+7", 1, true, false, false, {1004}},  // broken: kept
      {"0", false, "3\t1\t0\t0\t0\t1002+1+9:1006+1+0", 3, true, true, false, {1006}},
      {"0", true, "8\t1", 8, false, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    theApp.WriteProfileString("Config", "SortMode", c.configuredSort);
    theApp.m_synchroName = c.synchroName;
    SetPending({0}, 1, c.state);
    Open();
    EXPECT_EQ(c.sort, board_->m_sortMode);
    EXPECT_EQ(c.arrival, Checked(1026));
    EXPECT_EQ(c.selection, Checked(1031));
    EXPECT_EQ(c.names, Checked(1027));
    EXPECT_EQ(c.picked, PickedKeys());
    EXPECT_EQ(0, theApp.PendingWindowKind());
    EXPECT_TRUE(Chain().empty());
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      EXPECT_TRUE(theApp.m_pendingBoardState.IsEmpty());
    }
    if (c.sort == 0) {
      std::vector<int> seats = Seats();
      seats.resize(4);
      EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), seats);
    }
    Close();
  }
  // A colour mark received for a cell.
  SetPending({0}, 1, "0\t0\t0\t5\t0\t1007+0+2");
  Open();
  EXPECT_EQ(2, board_->m_grid.m_cells[6]->m_selectColour);
  EXPECT_EQ(5, board_->m_grid.m_selectColor);
}

// The restore's selection display is only shown: the peer's activity goes on.
TEST_F(BoardMirror, RestoredSelectionDisplayOnlyShows) {
  theApp.SetActivity(9);
  theApp.m_autoSend = 1;
  SetPending({0}, 1, "0\t0\t0\t0\t1\t1002+1+7:1004+1+7");
  Open(false);
  Pump();
  EXPECT_TRUE(board_->m_grid.IsSelectionDisplay());
  EXPECT_EQ(2u, board_->m_grid.Shown().size());
  EXPECT_EQ(9, theApp.Activity());
  theApp.m_autoSend = 0;
}

// A chain of screens sent with command 401 to the board server thread: the board it opens
// posts the command of the next window and leaves the rest pending; nothing to open
// clears what was pending.
TEST_F(BoardMirror, RestoreChainsThroughCommand401) {
  struct Case {
    std::vector<int> chain;
    std::vector<UINT> posted;
    int kindAfter;
    std::vector<int> chainAfter;
  } cases[] = {
      {{0, 1}, {}, 0, {}},
      {{0, 1, 2}, {1047}, 2, {0}},
      {{0, 1, 3}, {1053}, 3, {0}},
      {{0, 1, 10}, {1053}, 10, {0}},
      {{0, 1, 4}, {1038}, 4, {0}},
      {{0, 1, 8}, {1038}, 8, {0}},
      {{0, 1, 13}, {}, 0, {}},
      {{0, 1, 2, 4}, {1047}, 4, {0, 4}},
  };
  g_closeScreensWaitMs = 200;
  RecordingWindow main;
  BoardServerRun server(&main);
  server.Register("127.0.0.1");
  for (const Case& c : cases) {
    std::string name;
    for (int k : c.chain) name += std::to_string(k) + ".";
    SCOPED_TRACE(name);
    // The teacher PC's screens.
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_windowStack.clear();
      for (int k : c.chain) theApp.m_windowStack.emplace_back(k == 0 ? &main : nullptr, k);
    }
    char state[2048] = {};
    theApp.BuildScreenState(state, sizeof state, 0);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_windowStack.clear();
      theApp.m_windowStack.emplace_back(&main, 0);
    }
    main.m_got.clear();
    EXPECT_EQ("ok", server.Send(401, state));
    EXPECT_TRUE(PumpUntil([&] { return main.Got(WM_COMMAND, 1007); }));
    Boxes().clear();
    Open(false);
    EXPECT_EQ(c.posted, PostedCommands());
    EXPECT_EQ(c.kindAfter, theApp.PendingWindowKind());
    EXPECT_EQ(c.chainAfter, Chain());
    // What the posted command opens is the screens' own tests' business.
    Close();
    SetPending({}, 0, "");
  }
  g_closeScreensWaitMs = 10000;
}

// "黒板表示" and "黒板最小" as the peer receives them: commands 401 and 402 with this PC's
// screen state, the board's state in it, the play position of the selection display.
TEST_F(BoardMirror, ShowAndCloseOnTheBlackboardPC) {
  strokeViewerHelper::s_createController = MakeFakeBar;
  Open();
  strokeViewerHelper::s_createController = nullptr;
  board_->m_grid.Shown()[3]->m_picked = 1;
  auto send = [&](UINT command, const char* reply, ScreenStateRecord* record) {
    OneShotPeer peer(reply);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_peerHost = "127.0.0.1";
      theApp.m_peerPort = std::to_string(peer.m_port).c_str();
    }
    board_->SendMessage(WM_COMMAND, command, 0);
    std::string request = peer.m_request;
    std::string text = request.substr(0, request.find('\0'));
    if (record && text.size() > 4) ParseScreenState(text.substr(4), *record);
    return text.substr(0, 4);
  };
  ScreenStateRecord shown, closed;
  EXPECT_EQ("401 ", send(813, "ok", &shown));
  EXPECT_EQ(0, shown.playbackPos);
  EXPECT_NE(std::string::npos, shown.boardState.find("1004+1+7"));
  EXPECT_EQ("402 ", send(815, "ok", &closed));
  EXPECT_EQ(0, closed.playbackPos);
  EXPECT_TRUE(Boxes().empty());
  // No reply, or "NONE" from a restarted blackboard PC that no longer knows this PC: the
  // teacher is told, and the log keeps it.
  for (const char* dead : {"", "NONE"}) {
    SCOPED_TRACE(dead);
    Boxes().clear();
    MarkLog();
    send(813, dead, nullptr);
    send(815, dead, nullptr);
    EXPECT_EQ((Strings{"接続が切れました。", "接続が切れました。"}), Boxes());
    EXPECT_NE(std::string::npos, LogSinceStart().find("the blackboard PC did not answer"));
  }

  // In the selection display the play position travels: -1 when every playback ended.
  board_->SetSelectionMode(true);
  Pump();
  ASSERT_TRUE(board_->m_grid.HasStrokes());
  board_->m_grid.SeekAll(false);
  ScreenStateRecord ended, midway;
  send(813, "ok", &ended);
  EXPECT_EQ(-1, ended.playbackPos);
  board_->m_grid.SeekToStroke(2);
  send(813, "ok", &midway);
  EXPECT_EQ(board_->m_grid.GetPlayPosition(), midway.playbackPos);
  EXPECT_GE(midway.playbackPos, 1);
  send(815, "ok", &closed);
  EXPECT_EQ(0, closed.playbackPos);
}

// Both PCs after "黒板表示": the teacher's board, and the board the blackboard PC opens
// from the received state with the same order, names and picks.
TEST_F(BoardMirror, BothPCsAfterShowOnBlackboard) {
  g_closeScreensWaitMs = 200;
  RecordingWindow main;
  BoardServerRun server(&main);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_windowStack.clear();
    theApp.m_windowStack.emplace_back(&main, 0);
  }
  server.Register("127.0.0.1");
  Open();
  board_->m_sortMode = 2;
  board_->CheckDlgButton(1031, BST_CHECKED);
  board_->CheckDlgButton(1027, BST_CHECKED);
  for (int i : {5, 9, 12}) board_->m_grid.Shown()[static_cast<size_t>(i)]->m_picked = 1;
  board_->m_grid.RedrawAll();
  SaveWindowShot(board_->m_hWnd, ShotPath("board_mirror_teacher.png").c_str());
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost = "127.0.0.1";
    theApp.m_peerPort = std::to_string(server.m_port).c_str();
  }
  // Teacher and blackboard PC are one program here: its own board is closed by the 401.
  board_->SendMessage(WM_COMMAND, 813, 0);
  EXPECT_TRUE(PumpUntil([&] { return !board_->IsWindowVisible(); }));
  Close();
  Boxes().clear();
  Open();
  Pump();
  EXPECT_EQ(2, board_->m_sortMode);
  EXPECT_TRUE(Checked(1031));
  EXPECT_TRUE(Checked(1027));
  EXPECT_EQ((std::vector<int>{1006, 1010, 1013}), PickedKeys());
  EXPECT_EQ(0, theApp.PendingWindowKind());
  SaveWindowShot(board_->m_hWnd, ShotPath("board_mirror_blackboard.png").c_str());
  g_closeScreensWaitMs = 10000;
}

}  // namespace
