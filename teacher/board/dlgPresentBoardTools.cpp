// The board's tool commands: the drawing tools of the selection display, print (or
// minimise), the quiz and the lesson timer; and the grid's tool operations.
#include <cstdio>
#include <cstdlib>

#include "teacher/app/CMessageBox.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/CHtmlPicupDraw.h"
#include "teacher/board/dlgPresentBoard.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/tools/AnalyzerHistory.h"
#include "teacher/tools/CCapScreen.h"
#include "teacher/tools/CSetAnaraizer.h"
#include "teacher/tools/CSetAnaraizerStart.h"
#include "teacher/tools/CTimerDlg.h"
#include "teacher/tools/QuizRules.h"
#include "teacher/tools/TimerScreen.h"
#include "teacher/tools/dlgSetAlarm.h"

namespace {

// Carries out the drawing, printing, analyzer and timer commands. The drawing tools stop playback
// before they touch the grid, and in text marking they also show or hide the overlay that takes
// the strokes. The analyzer and the timer branch on the pending window kind in theApp: at zero
// they ask the teacher for settings, otherwise they take over what the other PC is showing. That
// kind has to stay set until the values have been read, and the timer clears it at its end.
const char kSource[] = "dlgPresentBoardTools.cpp";

// Ends the grid's stroke playback at once (the strokes stay drawn to where they got).
void StopGridPlayback(strokeViewerHelper& viewer) {
  // Both fields are set before the step below, so that this one step is the last and playback does
  // not go on.
  viewer.m_remainingSteps = 0;
  viewer.m_finishNow = true;
  if (viewer.m_playing) viewer.StepAnimation();
}

int PendingKind() { return theApp.PendingWindowKind(); }

void ClearPendingKind() { theApp.SetPendingWindowKind(0); }

bool HasSession() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return !theApp.m_sessionId.IsEmpty();
}

struct Peer {
  CString host;
  UINT port = 0;
};

// Host and port are copied under one lock, so they belong to the same peer. Port text that is not
// a number gives 0, and callers test the host for being empty before they send.
Peer CurrentPeer() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return {theApp.m_peerHost, static_cast<UINT>(atoi(theApp.m_peerPort))};
}

}  // namespace

// --- the board's commands ---

// The overlay of the text-marking context, when the teacher draws on it.
static CHtmlPicupDraw* TextMarkingOverlay(ctrlPresentThumbnail& grid) {
  // Null means there is no overlay to draw on: another text mode, no session, or an overlay whose
  // window does not exist yet. Callers then work on the grid alone.
  if (theApp.m_textMode != 1 || !HasSession()) return nullptr;
  return grid.m_overlay && grid.m_overlay->m_hWnd ? grid.m_overlay : nullptr;
}

void dlgPresentBoard::OnBnClickedPointer() {
  if (!m_grid.IsSelectionDisplay()) return;
  StopGridPlayback(m_grid);
  SelectTool(1042);
  // The pointer reaches the cells' views under the overlay.
  if (m_grid.m_overlay && m_grid.m_overlay->m_hWnd) m_grid.m_overlay->ShowWindow(SW_HIDE);
}

void dlgPresentBoard::OnBnClickedPen() {
  if (!m_grid.IsSelectionDisplay()) return;
  StopGridPlayback(m_grid);
  // Pressing the button of the tool already in use opens its menu one pixel below the button and
  // leaves the tool as it is.
  if (m_grid.CurrentTool() == DrawingLayer::kPen) {
    RECT r;
    GetDlgItem(1043)->GetWindowRect(&r);
    m_grid.ShowCellMenu(r.left, r.bottom + 1, false);
    return;
  }
  // The pointer command hides the overlay, so it has to be shown again before the pen can draw on
  // it.
  if (CHtmlPicupDraw* overlay = TextMarkingOverlay(m_grid)) overlay->ShowWindow(SW_SHOW);
  SelectTool(1043);
}

void dlgPresentBoard::OnBnClickedEraser() {
  if (!m_grid.IsSelectionDisplay()) return;
  StopGridPlayback(m_grid);
  if (m_grid.CurrentTool() == DrawingLayer::kEraser) {
    RECT r;
    GetDlgItem(1044)->GetWindowRect(&r);
    m_grid.ShowCellMenu(r.left, r.bottom + 1, false);
    return;
  }
  if (CHtmlPicupDraw* overlay = TextMarkingOverlay(m_grid)) overlay->ShowWindow(SW_SHOW);
  SelectTool(1044);
}

void dlgPresentBoard::OnBnClickedClear() {
  if (!m_grid.IsSelectionDisplay()) return;
  StopGridPlayback(m_grid);
  CHtmlPicupDraw* overlay = TextMarkingOverlay(m_grid);
  // An overlay hidden by the pointer is shown just for the clearing and hidden again afterwards,
  // so the pointer still reaches the views. The flag is true only for an existing overlay, which
  // makes the later uses of the pointer valid.
  bool hidden = overlay && !overlay->IsWindowVisible();
  if (hidden) overlay->ShowWindow(SW_SHOW);
  m_grid.ClearDrawing();
  if (hidden) {
    if (overlay->m_surface && overlay->m_surface->m_hWnd) overlay->m_surface->Invalidate(FALSE);
    overlay->ShowWindow(SW_HIDE);
  }
}

void dlgPresentBoard::OnBnClickedPrint() {
  ResetEmphasis();
  // With picked cells the button prints; only without any does it offer to minimise the board.
  if (m_grid.CountPicked() > 0) {
    m_grid.PrintSelection();
    return;
  }
  CMessageBox question(this);
  if (question.ShowMessage(0,
                           "未選択では印刷できません。\n印刷するには印刷対象を選んで「印刷を押します。\n\n"
                           "未選択ではウィンドウを最小化できます。\n最小化しますか?") == 2)
    return;
  CWnd* bar = GetParent();
  if (bar) bar->ShowWindow(SW_HIDE);
  ShowWindow(SW_HIDE);
  CMiniBtn mini(this);
  mini.m_oneButton = 0;
  mini.m_frontPeriod = 5000;
  mini.m_frontTimer = 0;
  // theApp holds the address of a local object, so it is set just before the modal loop and
  // cleared right after it, ahead of the returns below.
  theApp.m_miniBar = &mini;
  // The work area is compared before and after the small bar: a difference means it was moved to
  // another monitor meanwhile.
  RECT before = GetWorkArea();
  INT_PTR result = mini.DoModal();
  RECT after = GetWorkArea();
  theApp.m_miniBar = nullptr;
  // Any result but 1 closes the board, which is still hidden, instead of bringing it back.
  if (result != 1) {
    EndDialog(IDOK);
    return;
  }
  if (!EqualRect(&before, &after)) {
    UpdateMonitorFromWindow(m_hWnd);
    CMessageBox notice(this);
    notice.ShowMessage(0, "モニタ間を移動しましたが、ウィンドウは移動前のモニタに表示されます。", nullptr, nullptr, "OK");
  }
  ShowWindow(SW_SHOW);
}

void dlgPresentBoard::OnBnClickedAnalyzer() {
  StopGridPlayback(m_grid);
  ResetEmphasis();
  // Without a session: the newest history entry only.
  if (!HasSession()) {
    int id;
    CString date;
    // The id starts at 0, so an empty history opens no window.
    id = 0;
    ReadAnalyzerHistory(GetAnalyzerHistoryCount(), id, date);
    if (id > 0) {
      CString text;
      text.Format("%d", id);
      CCapScreen monitor(this, text, -1);
      monitor.DoModal();
    }
    return;
  }
  if (theApp.m_autoSend <= 0) return;
  // This copy is kept for the whole command, although the kind in theApp may be cleared further
  // down; the later test of PendingKind() therefore can differ from it.
  int pending = PendingKind();
  if (pending == 0) {
    UpdateSendButton(false);
    int activity = theApp.Activity();
    // A running questionnaire has three ways on: 1 ends it and starts the analyzer, 2 stops, and 3
    // shows its graph while it keeps running.
    if (activity == 19) {
      CString text;
      text.Format("　　　　　　　　　　　　*** %s中です。***\n\n締め切ってアナライザーを起動しますか? "
                  "アンケート中のグラフを表示しますか?",
                  dlgTavLumora::ActivityName(19).GetString());
      CMessageBox box(this);
      int answer = box.ShowMessage(0, text, "やめる", "グラフ表示", "アナライザー");
      if (answer == 2) return;
      if (answer == 3) {
        CString practice;
        int view;
        {
          CSingleLock lock(&theApp.m_stateLock, TRUE);
          practice = theApp.m_practiceId;
          view = theApp.m_analyzerView;
        }
        CCapScreen monitor(this, practice, -1);
        // Only a positive id goes into the history. The last two digits of the view are the number
        // of choices and the hundreds the chart: 105 gives 5 choices and chart 1.
        if (atoi(practice) > 0) AppendAnalyzerHistory(atoi(practice), view % 100);
        monitor.DoModal();
        return;
      }
    } else if (activity > 0) {
      CString text;
      text.Format("%s、\n\nアナライザーを起動しますか?", dlgTavLumora::ActivityName(activity).GetString());
      CMessageBox box(this);
      if (box.ShowMessage(0, text) == 2) return;
    }
    if (activity > 0) {
      // Activity 35 is ended by request 39; the others are ended by the request with their own
      // number.
      if (theApp.ServerRequest(activity == 35 ? 39 : activity) <= 0) {
        LogWarn("the running activity could not be ended", kSource, "OnBnClickedAnalyzer");
        CMessageBox box(this);
        box.ShowMessage(0, "接続が切れました。");
        UpdateSendButton(true);
        return;
      }
      theApp.SetActivity(0);
      BoardSleep(500);
      if (activity == 19) UpdateSendButton(true);
    }
  }
  // The candidates: the cells shown, or one representative per select colour.
  int count = 0;
  if (pending == 0 && m_grid.IsSelectionDisplay()) {
    count = static_cast<int>(m_grid.Shown().size());
  } else if (pending == 0 && theApp.m_emphasisState >= 1) {
    count = m_grid.CollectColourChoices();
    bool unpickedWork = false;
    // Looks for a cell that is not picked but has a work, as only such a cell can stand for the
    // unpicked ones.
    for (ThumbnailCell* cell : m_grid.Shown()) unpickedWork |= !cell->m_picked && !cell->m_itemPath.IsEmpty();
    bool representatives = false;
    // The question is put only if two candidates are possible: two colours, or one colour and an
    // unpicked work. One colour alone falls through to a count of 0.
    if (count >= 1 && (unpickedWork || count >= 2)) {
      CMessageBox box(this);
      representatives = box.ShowMessage(0, "アナライザーを起動します。\n\n選択代表を候補としますか?", "いいえ") != 2;
    }
    bool addUnpicked = false;
    if (representatives && unpickedWork) {
      // A single colour needs the unpicked representative to make a pair, so it is added without a
      // question. From two colours on it is optional: three colours become four candidates if the
      // teacher agrees.
      if (count == 1) {
        CMessageBox notice(this);
        notice.ShowMessage(0, "選択色が1種類なので未選択代表も候補として加えます。");
        addUnpicked = true;
        count = 2;
      } else {
        CMessageBox box(this);
        if (box.ShowMessage(0, "未選択代表も候補として加えますか?", "いいえ") != 2) {
          addUnpicked = true;
          ++count;
        }
      }
    }
    if (representatives && count >= 2) {
      // The cells are reduced to the representatives before the selection display opens, because
      // it is built from what is kept.
      m_grid.KeepColourChoices(addUnpicked);
      OnBnClickedSelectionDisplay();
    } else {
      // A refusal also ends here, so the setup dialog starts without fixed candidates rather than
      // with the number of colours.
      count = 0;
    }
  }
  int choice;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    choice = theApp.m_choiceId;
  }
  // Constructed in every case but shown only when nothing is pending; a mirrored start skips the
  // dialog.
  CSetAnaraizer setup(this, ChoiceRadioPosition(choice), count);
  int t = 1;
  if (pending == 0) {
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_analyzerView = 0;
    }
    t = static_cast<int>(setup.DoModal());
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_analyzerView = setup.ChosenCount();
  } else if (pending == 4) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // A history id received from the other PC leads to the history view (6), an empty one to the
    // running analyzer (1).
    t = theApp.m_analyzerHistory.IsEmpty() ? 1 : 6;
  } else {
    // Clearing kind 8 makes the PendingKind() test below see zero, so the analyzer is started by a
    // request just as if it had been chosen here.
    if (pending == 8) ClearPendingKind();
    t = 1;
  }
  int view;
  CString history;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    view = theApp.m_analyzerView;
    history = theApp.m_analyzerHistory;
  }
  if (t == 1) {
    CString practice;
    int chart, v;
    if (PendingKind() == 0) {
      char number[16];
      snprintf(number, sizeof number, "%d", view % 100);
      if (theApp.ServerRequest(11, number) < 1) {
        theApp.ShowBox("接続が切れました。再接続してください。", MB_OK);
        return;
      }
      // Letters are put on the cells only if there is one cell for each choice, for instance four
      // cells shown and a view of 4.
      if (m_grid.IsSelectionDisplay() && theApp.m_autoSend > 0 &&
          static_cast<int>(m_grid.Shown().size()) == view % 100) {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        choice = theApp.m_choiceId;
        // The lock is released before the grid is called, so the drawing does not hold up other
        // users of the state.
        lock.Unlock();
        m_grid.LabelVisibleCells(choice, view % 100);
      }
      UpdateSendButton(true);
      {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        // Read once more because the block above runs only when the cells match, and the text must
        // name the choice kind now in force.
        choice = theApp.m_choiceId;
      }
      CString text;
      text.Format("アナライザーを開始しました。\n選択方法：%s　選択数,%d 個", ChoiceKindText(choice), view % 100);
      CSetAnaraizerStart running(text, this);
      v = static_cast<int>(running.DoModal());
      practice = running.m_practiceIdCopy;
      chart = -1;
    } else {
      practice = history;
      chart = view / 100;
      // Chart 1 is mapped to result 6 and any other to 1, so the mirrored start goes through the
      // same branch as the results of the running dialog.
      v = chart == 1 ? 6 : 1;
    }
    if (v == 1 || v == 6) {
      if (v == 6 && !practice.IsEmpty()) chart = 1;
      // With no practice id the monitor gets a null pointer instead of an empty text.
      CCapScreen monitor(this, practice.IsEmpty() ? nullptr : practice.GetString(), chart);
      if (atoi(practice) > 0) AppendAnalyzerHistory(atoi(practice), view % 100);
      monitor.DoModal();
    } else {
      // The running dialog was left without a monitor, so the questionnaire is ended if a practice
      // id shows that one exists. View and activity are reset only once the server has agreed.
      bool running;
      {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        running = !theApp.m_practiceId.IsEmpty();
      }
      if (running) {
        if (theApp.ServerRequest(19) > 0) {
          CSingleLock lock(&theApp.m_stateLock, TRUE);
          theApp.m_analyzerView = 0;
          theApp.m_activity = 0;
        } else {
          CMessageBox box(this);
          box.ShowMessage(0, "接続が切れました。");
        }
      }
      UpdateSendButton(true);
    }
  } else if (t == 6) {
    if (pending == 4) {
      // The entry the other PC shows, read by the history's one reader.
      AnalyzerHistoryEntry entry;
      GetOpenAnalyzerHistory(entry);
      CString id;
      id.Format("%ld", entry.id);
      // The chart comes from the hundreds of the received view, so both PCs show the same one; a
      // history opened here passes -1 instead.
      CCapScreen monitor(this, id, view / 100);
      monitor.m_captionText = entry.date.c_str();
      monitor.m_historyIndex = entry.index;
      monitor.DoModal();
    } else {
      // The count is also the index of the newest entry, so the history opens at its latest one.
      int n = GetAnalyzerHistoryCount();
      int id = 0;
      CString date;
      ReadAnalyzerHistory(n, id, date);
      CString text;
      text.Format("%d", id);
      CCapScreen monitor(this, text, -1);
      monitor.m_captionText = date;
      monitor.m_historyIndex = n;
      monitor.DoModal();
    }
  }
}

void dlgPresentBoard::OnBnClickedTimer() {
  ResetEmphasis();
  int pending = PendingKind();
  // A timer mirrored from the other PC skips the settings dialog, and the values of the unopened
  // dialog serve only until the reply replaces them.
  bool mirror = pending == WindowKindTimerScreen || pending == WindowKindTimerDlg;
  dlgSetAlarm alarm;
  if (!mirror && alarm.DoModal() != 1) return;
  int minutes = alarm.m_minutes, bell1 = alarm.m_bell1, bell2 = alarm.m_bell2, endBell = alarm.m_endBell ? 1 : 0;
  bool hasBackground = alarm.m_opaque;
  // The bell colours depend on the background: if that is off, both are off whatever their own
  // boxes say.
  bool hasFirst = hasBackground && alarm.m_bell1Colour;
  bool hasSecond = hasBackground && alarm.m_bell2Colour;
  // A COLORREF has red in its lowest byte, so these are white, yellow (0x00FFFF) and magenta
  // (0xFF00FF).
  COLORREF background = 0xFFFFFF, first = 0x00FFFF, second = 0xFF00FF;
  CString screen = theApp.GetProfileString("Alarm", "screen", "full");
  Peer peer = CurrentPeer();
  if (pending > 0 && !peer.host.IsEmpty()) {
    char reply[1024] = {};
    theApp.SendBoardCommand(peer.host, peer.port, 330, "", reply);
    // Only a whole countdown state counts; a PC without one echoes the request.
    TimerStateValues state;
    // A valid reply replaces all values together, so the two PCs do not show a mixture; otherwise
    // the values from the dialog object stay.
    if (ParseTimerState(reply, state)) {
      minutes = state.remaining;
      bell1 = state.firstBell;
      bell2 = state.secondBell;
      endBell = state.endBell != 0 ? 1 : 0;
      background = state.background;
      first = state.firstColor;
      second = state.secondColor;
      hasBackground = hasFirst = hasSecond = true;
      // "screen" matches neither "dlg" nor "dlgfull" below and so leads to the full TimerScreen.
      screen = pending == WindowKindTimerScreen ? "screen" : "dlg";
    } else {
      LogWarn(FormatStdString("no countdown state from the other PC: %.40s", reply), kSource, "OnBnClickedTimer");
    }
  }
  // With a peer and m_mediaBoard at 0 the countdown is sent to that PC and no window opens here.
  if (!peer.host.IsEmpty() && theApp.m_mediaBoard == 0) {
    // A colour that is off is sent as 0, while the local windows are given a null pointer for it.
    std::string text = FormatTimerState(minutes, bell1, bell2, endBell, hasBackground ? background : 0,
                                        hasFirst ? first : 0, hasSecond ? second : 0);
    char reply[1024] = {};
    if (theApp.SendBoardCommand(peer.host, peer.port, 340, text.c_str(), reply) <= 0)
      theApp.ShowBox("接続が切れました。", MB_OK);
  } else if (screen.CompareNoCase("dlg") == 0 || screen.CompareNoCase("dlgfull") == 0) {
    // The colour pointers refer to locals of this method; they stay valid because DoModal returns
    // before the method does.
    CTimerDlg countdown(minutes, bell1, bell2, endBell, screen.CompareNoCase("dlgfull") == 0 ? 1 : 0,
                        hasBackground ? &background : nullptr, hasFirst ? &first : nullptr,
                        hasSecond ? &second : nullptr);
    countdown.DoModal();
  } else {
    TimerScreen countdown(nullptr, minutes, bell1, bell2, endBell, hasBackground ? &background : nullptr,
                          hasFirst ? &first : nullptr, hasSecond ? &second : nullptr);
    countdown.DoModal();
  }
  // Cleared only after the countdown has closed or been sent, so that the next timer command asks
  // for its settings again.
  ClearPendingKind();
}
