// The board on the blackboard PC: sending this PC's screens to the peer ("黒板表示",
// "黒板最小"), the board-state text inside the screen state, and the restore a board
// opened for the peer performs.
#include <cstdlib>
#include <string>
#include <vector>

#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/BoardState.h"
#include "teacher/board/dlgPresentBoard.h"

namespace {

const char kSource[] = "dlgPresentBoardMirror.cpp";

void ShowDisconnected(const char* function) {
  LogWarn("the blackboard PC did not answer", kSource, function);
  theApp.ShowBox("接続が切れました。", MB_OK);
}

}  // namespace

void dlgPresentBoard::OnBnClickedShowOnBlackboard() {
  std::vector<char> state(2048, 0);
  long long position = m_grid.IsSelectionDisplay() ? m_grid.GetPlayPosition() : 0;
  theApp.BuildScreenState(state.data(), static_cast<int>(state.size()), position);
  CString host, port;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    host = theApp.m_peerHost;
    port = theApp.m_peerPort;
  }
  char reply[1024] = {};
  if (theApp.SendBoardCommand(host, static_cast<UINT>(atol(port)), 401, state.data(), reply) <= 0)
    ShowDisconnected("OnBnClickedShowOnBlackboard");
}

void dlgPresentBoard::OnBnClickedMinimizeBlackboard() {
  if (SendCloseScreens(theApp) <= 0) ShowDisconnected("OnBnClickedMinimizeBlackboard");
}

std::string dlgPresentBoard::FormatBoardState() {
  BoardState state;
  state.sortMode = m_sortMode;
  state.names = m_hWnd && IsDlgButtonChecked(1027) == BST_CHECKED ? 1 : 0;
  state.emphasis = theApp.m_emphasisState;
  state.selectColor = m_grid.m_selectColor;
  state.selectionDisplay = m_grid.IsSelectionDisplay() ? 1 : 0;
  std::vector<SelectionItem> items;
  for (const ThumbnailCell* cell : m_grid.Shown())
    items.push_back({cell->m_userKey, cell->m_picked ? 1 : 0, cell->m_selectColour});
  return FormatBoardStateText(state, items);
}

int dlgPresentBoard::ParseBoardState(const char* text, int* names) {
  BoardState state;
  state.sortMode = m_sortMode;
  state.names = names ? *names : 0;
  state.emphasis = theApp.m_emphasisState;
  state.selectColor = m_grid.m_selectColor;
  ParseBoardStateText(text, state);
  m_sortMode = state.sortMode;
  if (names) *names = state.names;
  theApp.m_emphasisState = state.emphasis;
  m_grid.m_selectColor = state.selectColor;
  m_receivedFields = state.taken;
  if (state.hasSelection) m_grid.ApplySelectionState(state.selection.c_str());
  return state.selectionDisplay;
}

void dlgPresentBoard::RestoreBoardState() {
  CString received;
  int pending;
  bool synchroName;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_pendingWindowChain.empty()) return;
    received = theApp.m_pendingBoardState;
    pending = theApp.m_pendingWindowKind;
    synchroName = theApp.m_synchroName;
  }
  if (!received.IsEmpty()) {
    std::string text = received.GetString();
    for (char& c : text)
      if (c == '\t') c = ',';
    if (text.size() > kBoardStateMax) text.resize(kBoardStateMax);
    int names = 0;
    int selection = ParseBoardState(text.c_str(), &names);
    if (m_receivedFields & 1u) {
      // A received seat order unchecks both order boxes, as the teacher's board shows.
      CheckDlgButton(1026, (m_sortMode & 1) ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(1031, (m_sortMode & 2) ? BST_CHECKED : BST_UNCHECKED);
      ApplySortMode();
    }
    if (synchroName && names) {
      CheckDlgButton(1027, BST_CHECKED);
      PostMessage(WM_COMMAND, 1027, 0);
    }
    if (m_receivedFields & 4u) {
      // The emphasis command steps from the inverted state to the received one; it also
      // starts the select colour over, so the received colour is put back after it.
      int colour = m_grid.m_selectColor;
      theApp.m_emphasisState = theApp.m_emphasisState <= 0 ? 1 : 0;
      SendMessage(WM_COMMAND, 1030, 0);
      m_grid.m_selectColor = colour;
    }
    if (m_selectColorButton) {
      m_selectColorButton->m_state = m_grid.m_selectColor;
      if (m_selectColorButton->m_hWnd) m_selectColorButton->Invalidate();
    }
    m_grid.RedrawAll();
    // Only shown: the selection display of a mirror never ends the peer's activity.
    if (selection) PostMessage(WM_COMMAND, MAKEWPARAM(1028, kMirrorShowCode), 0);
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_pendingBoardState.Empty();
  }
  if (pending <= 0) return;
  int kind = 0;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    std::vector<int>& chain = theApp.m_pendingWindowChain;
    if (pending != 1) {
      // The board link took the board's own entry out already; one left over goes here.
      if (chain.size() >= 2 && chain[1] == WindowKindPresentBoard) chain.erase(chain.begin() + 1);
      if (chain.size() >= 2) {
        kind = chain[1];
        chain.erase(chain.begin() + 1);
      }
    }
  }
  UINT command = 0;
  switch (kind) {
    case WindowKindShingleView: command = 1047; break;
    case WindowKindTimerScreen:
    case WindowKindTimerDlg: command = 1053; break;
    case WindowKindCapScreen:
    case WindowKindAnalyzerStart: command = 1038; break;
    default: break;
  }
  if (!command) {
    // Nothing opens: a kind left pending would make the next screens skip their set-up.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_pendingWindowChain.clear();
    theApp.m_pendingWindowKind = 0;
    return;
  }
  PostMessage(WM_COMMAND, command, 0);
}

bool dlgPresentBoard::OnMirrorCommand(WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case 813:
      if (HIWORD(wParam) != BN_CLICKED) return false;
      OnBnClickedShowOnBlackboard();
      return true;
    case 815:
      if (HIWORD(wParam) != BN_CLICKED) return false;
      OnBnClickedMinimizeBlackboard();
      return true;
    case 1028:
      if (HIWORD(wParam) != kMirrorShowCode) return false;
      SetSelectionMode(true);
      return true;
    default:
      return false;
  }
}
