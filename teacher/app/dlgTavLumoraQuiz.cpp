// The tool bar's quiz (1006) and alarm (3) commands, the quiz result monitor's close
// (WM_APP + 0x200) and the blackboard PC's countdown (WM_APP + 13).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/app/resource.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/tools/AnalyzerHistory.h"
#include "teacher/tools/CCapScreen.h"
#include "teacher/tools/CSetAnaraizer.h"
#include "teacher/tools/CSetAnaraizerStart.h"
#include "teacher/tools/CTimerDlg.h"
#include "teacher/tools/QuizRules.h"
#include "teacher/tools/TimerScreen.h"
#include "teacher/tools/dlgSetAlarm.h"

namespace {

// Runs a quiz from set-up to result display, and countdowns set here or received from another PC.
// The quiz command passes through login, the end of a running activity and the set-up dialog, then
// opens a result monitor for the current quiz or for a history entry. A non-zero pending window
// kind means another PC's display is being followed, which skips some or all of the dialogs.
// Shared state lives in theApp and is copied under its lock. The modeless monitor is held in
// m_childTool until OnToolClosed deletes it, while the other windows here run modally.
const char* const kSource = "dlgTavLumoraQuiz.cpp";

// Pending window kinds the board link sets when the blackboard PC mirrors the teacher.
constexpr int kPendingMonitor = WindowKindCapScreen;      // the peer shows a result monitor
constexpr int kPendingQuizRunning = WindowKindAnalyzerStart;  // the peer runs a quiz

// A copy of the shared quiz members, not a view of them. It goes stale after a server request or a
// dialog, so OnAnalyzer reads it again after those steps.
struct QuizState {
  int activity;
  int choiceId;
  int analyzerView;
  CString practiceId;
  CString loginId;
  CString analyzerHistory;
};

// Copies all six members under one lock, so they belong to the same moment, and the lock is
// released before the caller opens a dialog or sends a request.
QuizState ReadQuizState() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return {theApp.m_activity,   theApp.m_choiceId, theApp.m_analyzerView,
          theApp.m_practiceId, theApp.m_loginId,  theApp.m_analyzerHistory};
}

void SetAnalyzerView(int view) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_analyzerView = view;
}

// A countdown's values and its three optional colours (null: none).
struct Countdown {
  int value = 0, firstBell = 0, secondBell = 0, endBell = 0;
  COLORREF background = 0, firstColor = 0, secondColor = 0;
  bool hasBackground = false, hasFirst = false, hasSecond = false;
  // The pointer leads into this struct, so the Countdown must live until the window that received
  // it has closed; the modal calls below ensure that.
  const COLORREF* Background() const { return hasBackground ? &background : nullptr; }
  const COLORREF* First() const { return hasFirst ? &firstColor : nullptr; }
  const COLORREF* Second() const { return hasSecond ? &secondColor : nullptr; }
};

void RunTimerScreen(const Countdown& c) {
  TimerScreen countdown(nullptr, c.value, c.firstBell, c.secondBell, c.endBell, c.Background(), c.First(),
                        c.Second());
  countdown.DoModal();
}

}  // namespace

// An empty practice id reaches the monitor as null. The new pointer replaces m_childTool without a
// look at the old one, so a caller must first know that none is open, as OnAnalyzer checks at its
// start. If the window can't be created, the object is deleted and m_childTool stays as it was.
void dlgTavLumora::OpenQuizMonitor(const CString& practiceId, int chartKind) {
  auto* monitor = new CCapScreen(this, practiceId.IsEmpty() ? nullptr : practiceId.GetString(), chartKind);
  if (!monitor->Create(CCapScreen::IDD, nullptr)) {
    delete monitor;
    return;
  }
  monitor->ShowWindow(SW_SHOWNORMAL);
  m_childTool = monitor;
}

LRESULT dlgTavLumora::OnToolClosed(WPARAM, LPARAM) {
  if (m_childTool) {
    CCapScreen* monitor = m_childTool;
    // Cleared before the window is destroyed, so a message handled during the destruction finds no
    // monitor and can't delete it a second time.
    m_childTool = nullptr;
    monitor->DestroyWindow();
    delete monitor;
    UpdateButtons();
  }
  return 1;
}

void dlgTavLumora::OnAnalyzer() {
  if (m_childTool) {
    // One monitor at a time: the button brings the open one to the front.
    if (m_childTool->GetSafeHwnd()) {
      m_childTool->BringWindowToTop();
      m_childTool->SetActiveWindow();
    }
    return;
  }
  if (theApp.m_autoSend <= 0) return;
  if (ReadQuizState().loginId.IsEmpty()) {
    // After a successful login the command starts from the top, so every check runs again with the
    // new login id.
    if (LoginFirst(LoginForQuiz) == LoginRunAgain) OnAnalyzer();
    return;
  }
  const int check = theApp.ServerRequest(0);
  PostMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);

  const int pending = theApp.PendingWindowKind();
  QuizState state = ReadQuizState();
  // The end question is asked only when no other PC is being followed, the session check gave at
  // least 1 and an activity is running. Otherwise the command goes straight on to the set-up
  // choice.
  if (pending == 0 && check >= 1 && state.activity > 0) {
    CMessageBox box(this);
    if (state.activity == ActPractice) {
      CString question;
      question.Format(
          "　　　　　　　　　　　　*** %s中です。***\n\n締め切ってアナライザーを起動しますか? "
          "アンケート中のグラフを表示しますか?",
          "アンケート");
      const int answer = box.ShowMessage(0, question, "やめる", "グラフ表示", "アナライザー");
      // 3 is the middle button, which shows the graph and leaves the questionnaire running; IDOK
      // is the last one, which ends it and goes on to the quiz.
      if (answer == 3) {
        OpenQuizMonitor(state.practiceId, -1);
        return;
      }
      if (answer != IDOK) return;
      theApp.ServerRequest(ActPractice);
    } else {
      CString question;
      question.Format("%sを締め切り、\n\nアナライザーを起動しますか?", ActivityName(state.activity).GetString());
      if (box.ShowMessage(0, question) == IDCANCEL) return;
      theApp.ServerRequest(EndCode(state.activity));
    }
    // The local activity is cleared before UpdateButtons, which lays the bar out from it.
    theApp.SetActivity(ActNone);
    Sleep(500);
    UpdateButtons();
  }

  // The set-up shows the stored kind on its radio position ("いろは" has none of its own).
  CSetAnaraizer setup(this, ChoiceRadioPosition(state.choiceId), 2);
  int result;
  if (pending == 0) {
    // The shared view is 0 while the set-up is open and takes the chosen count once it closes.
    SetAnalyzerView(0);
    result = static_cast<int>(setup.DoModal());
    SetAnalyzerView(setup.ChosenCount());
  } else if (pending == kPendingMonitor) {
    result = state.analyzerHistory.IsEmpty() ? CSetAnaraizer::kResultStart : CSetAnaraizer::kResultHistory;
  } else {
    // Clearing the kind makes the test below take the local path: the quiz is started here with
    // the count already in m_analyzerView, without the set-up dialog.
    if (pending == kPendingQuizRunning) theApp.SetPendingWindowKind(0);
    result = CSetAnaraizer::kResultStart;
  }
  state = ReadQuizState();

  if (result == CSetAnaraizer::kResultStart) {
    CString practice;
    int chart;
    int run;
    if (theApp.PendingWindowKind() == 0) {
      char count[16];
      // The view packs two values: the remainder by 100 is the choice count and the quotient is
      // the chart kind. A view of 104 gives count 4 and chart 1.
      snprintf(count, sizeof count, "%d", state.analyzerView % 100);
      if (theApp.ServerRequest(11, count) < 1) {
        theApp.ShowBox("接続が切れました。再接続してください。", MB_OK);
        return;
      }
      theApp.ServerRequest(0);
      UpdateButtons();
      // Read again because the copy doesn't follow what the requests changed in theApp; the start
      // text is built from the fresh values.
      state = ReadQuizState();
      const std::string text = QuizStartText(state.choiceId, state.analyzerView % 100);
      CSetAnaraizerStart running(text.c_str(), this);
      run = static_cast<int>(running.DoModal());
      practice = running.m_practiceIdCopy;
      chart = -1;
    } else {
      // Mirroring the teacher PC: its quiz and chart, no dialogs.
      practice = state.practiceId;
      chart = state.analyzerView / 100;
      // Chart 1 selects the status result and any other value the graph. A view of 204 gives chart
      // 2, so the monitor below opens as a graph of kind 2.
      run = chart == 1 ? CSetAnaraizerStart::kResultStatus : CSetAnaraizerStart::kResultGraph;
    }
    if (run == CSetAnaraizerStart::kResultGraph || run == CSetAnaraizerStart::kResultStatus) {
      if (practice.IsEmpty()) {
        // Without a practice id the monitor runs modally and m_childTool stays null; with one it
        // is modeless and the bar remains usable.
        CCapScreen monitor(this, nullptr, run == CSetAnaraizerStart::kResultStatus ? -1 : chart);
        monitor.DoModal();
      } else {
        OpenQuizMonitor(practice, run == CSetAnaraizerStart::kResultStatus ? 1 : chart);
      }
      return;
    }
    // Reached when the running quiz closed without asking for a monitor. A practice id still set
    // means the quiz must be ended on the server; the lock is taken only after that request.
    if (!ReadQuizState().practiceId.IsEmpty()) {
      theApp.ServerRequest(ActPractice);
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_analyzerView = 0;
      theApp.m_activity = ActNone;
    }
    UpdateButtons();
    return;
  }

  if (result == CSetAnaraizer::kResultHistory) {
    if (pending == kPendingMonitor) {
      // The entry the teacher PC shows; missing fields read as 0 or empty.
      AnalyzerHistoryEntry entry;
      GetOpenAnalyzerHistory(entry);
      CString id;
      id.Format("%ld", entry.id);
      CCapScreen monitor(this, id, state.analyzerView / 100);
      monitor.m_captionText = entry.date.c_str();
      monitor.m_historyIndex = entry.index;
      monitor.DoModal();
      return;
    }
    // The newest entry; with none yet, entry 0 reads as id 0 and no date.
    const int n = GetAnalyzerHistoryCount();
    int id = 0;
    CString date;
    ReadAnalyzerHistory(n, id, date);
    AnalyzerHistoryEntry open;
    open.id = id;
    open.date = date.GetString();
    open.index = n;
    // The entry is published while its monitor is open and withdrawn after it closes; the inner
    // block destroys the monitor first.
    SetOpenAnalyzerHistory(open);
    CString idText;
    idText.Format("%d", id);
    {
      CCapScreen monitor(this, idText, -1);
      monitor.m_captionText = date;
      monitor.m_historyIndex = n;
      monitor.DoModal();
    }
    ClearOpenAnalyzerHistory();
  }
}

void dlgTavLumora::OnAlarm() {
  dlgSetAlarm setup;
  const int pending = theApp.PendingWindowKind();
  const bool mirrored = pending == WindowKindTimerScreen || pending == WindowKindTimerDlg;
  // The set-up is skipped only when a countdown is being followed; with another pending kind it
  // still opens, and cancelling it ends the command.
  if (!mirrored && setup.DoModal() != IDOK) return;
  Countdown c;
  bool valuesSet = !mirrored;
  if (valuesSet) {
    c.value = setup.m_minutes;
    c.firstBell = setup.m_bell1;
    c.secondBell = setup.m_bell2;
    c.endBell = setup.m_endBell ? 1 : 0;
    // A transparent background takes no colour at all.
    c.hasBackground = setup.m_opaque;
    c.hasFirst = setup.m_opaque && setup.m_bell1Colour;
    c.hasSecond = setup.m_opaque && setup.m_bell2Colour;
    // COLORREF holds blue, green, red from the high byte down, so these are white, yellow and
    // magenta. They take effect only where the matching flag is set.
    c.background = 0x00FFFFFF;
    c.firstColor = 0x0000FFFF;
    c.secondColor = 0x00FF00FF;
  }
  CString screen = theApp.GetProfileString("Alarm", "screen", "full");

  CString host, port;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    host = theApp.m_peerHost;
    port = theApp.m_peerPort;
  }
  if (!host.IsEmpty() && theApp.m_mediaBoard == 0) {
    // Shown on the blackboard PC only.
    const std::string text = FormatTimerState(c.value, c.firstBell, c.secondBell, c.endBell,
                                              c.hasBackground ? c.background : 0, c.hasFirst ? c.firstColor : 0,
                                              c.hasSecond ? c.secondColor : 0);
    char reply[1024] = {};
    if (theApp.SendBoardCommand(host, static_cast<UINT>(atol(port)), 340, text.c_str(), reply) <= 0)
      theApp.ShowBox("接続が切れました。", MB_OK);
    theApp.SetPendingWindowKind(0);
    return;
  }

  if (pending > 0) {
    char reply[1024] = {};
    theApp.SendBoardCommand(host, static_cast<UINT>(atol(port)), 330, "", reply);
    // The reply comes from another PC, so a terminator is forced before it is parsed as text.
    reply[sizeof reply - 1] = '\0';
    // Only a whole countdown state counts; a PC without one echoes the request.
    TimerStateValues peer;
    if (ParseTimerState(reply, peer)) {
      c.value = peer.remaining;
      c.firstBell = peer.firstBell;
      c.secondBell = peer.secondBell;
      c.endBell = peer.endBell != 0 ? 1 : 0;
      c.background = peer.background;
      c.firstColor = peer.firstColor;
      c.secondColor = peer.secondColor;
      c.hasBackground = c.hasFirst = c.hasSecond = true;
      valuesSet = true;
      // The window follows the other PC's kind instead of the profile setting; "screen" matches
      // neither dialog name below and so leads to RunTimerScreen.
      screen = pending == WindowKindTimerScreen ? "screen" : "dlg";
    } else {
      LogWarn("他のPCからカウントダウンの状態が届きません", kSource, "OnAlarm()");
    }
  }
  // Mirroring without the teacher PC's state: no values to count down from.
  if (valuesSet) {
    if (screen.CompareNoCase("dlg") == 0 || screen.CompareNoCase("dlgfull") == 0) {
      CTimerDlg countdown(c.value, c.firstBell, c.secondBell, c.endBell, screen.CompareNoCase("dlgfull") == 0 ? 1 : 0,
                          c.Background(), c.First(), c.Second());
      countdown.DoModal();
    } else {
      RunTimerScreen(c);
    }
  }
  theApp.SetPendingWindowKind(0);
}

LRESULT dlgTavLumora::OnBoardTimer(WPARAM, LPARAM lParam) {
  // The block comes from the board link as new char[1024]; it may lack its terminator.
  std::unique_ptr<char[]> block(reinterpret_cast<char*>(lParam));
  if (!block) return 0;
  TimerStateValues values;
  const bool taken = ParseBoardTimerBlock(block.get(), 1024, values);
  // Freed before the countdown opens, since the modal window may stay up for a long time and the
  // values are already copied.
  block.reset();
  if (!taken) return 0;  // too few fields: dropped without a window
  Countdown c;
  c.value = values.remaining;
  c.firstBell = values.firstBell;
  c.secondBell = values.secondBell;
  c.endBell = values.endBell;
  c.background = values.background;
  c.firstColor = values.firstColor;
  c.secondColor = values.secondColor;
  // A colour of 0 stands for none in this block, so black can't be asked for.
  c.hasBackground = c.background != 0;
  c.hasFirst = c.firstColor != 0;
  c.hasSecond = c.secondColor != 0;
  RunTimerScreen(c);
  return 0;
}
