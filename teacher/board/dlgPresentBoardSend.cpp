// The board's delivery commands: the send button and its menu, the sends of what the
// board shows, ending the running activity ("終了"), resending and the area tool.
#include <cstdlib>

#include "teacher/app/CMessageBox.h"
#include "teacher/app/CfindPatner.h"
#include "teacher/app/SendMenu.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/app/resource.h"
#include "teacher/app/screenCapture.h"
#include "teacher/board/dlgPresentBoard.h"
#include "teacher/connect/ActivityFolder.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/tools/CSendWorkSheet.h"
#include "teacher/tools/CTextMkShare.h"
#include "teacher/tools/FULLSCREEN.h"

namespace {

// Turns the board's command ids into requests to the server and captures of the grid.
// OnSendCommand picks a handler, which sets the paint mode and the stroke or worksheet flag in
// theApp and then calls OnSendImage or SendBlankSheet. These two first end a running activity
// through EndBeforeSend and SendEndRequest, and change the board's display once the send is
// through. The flags live in theApp, not in the board, so a handler must set them before the send
// and put them back after it.
const char kSource[] = "dlgPresentBoardSend.cpp";
const char kDisconnected[] = "接続が切れました。";

// The answer holds only for the moment of the lock: a server request can change the session, so
// callers ask again after one instead of keeping the result.
bool HasSessionNow() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return !theApp.m_sessionId.IsEmpty();
}

// When this is false the sends skip the ending of an activity and the server requests, and go
// straight on to the capture or the change of display.
bool ServerInUse() { return theApp.m_autoSend > 0; }

struct SendParameters {
  int paintMode;
  bool strokeFlag;
  bool worksheetFlag;
};

// The three values are copied under one lock, so they belong together. The copy does not follow
// later changes, so take it after the step whose outcome matters.
SendParameters GetSendParameters() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return {theApp.m_paintMode, theApp.m_strokeFlag, theApp.m_worksheetFlag};
}

void CaptureTarget(int target) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_captureTarget = target;
}

// The program's box (text ending in "?" asks; three captions for three buttons): 1 yes or
// OK, 2 cancel, 3 the third button. okDelay as CMessageBox takes it; autoOk: seconds from
// a held-back OK to its own press. Unattended runs answer through the box hook.
int AskBox(CWnd* parent, const CString& text, const char* cancel = nullptr, const char* third = nullptr,
           const char* yes = nullptr, int okDelay = 0, int autoOk = 0) {
  if (g_appBoxHook) {
    // The hook gets the kind of box the text implies: a third caption gives three buttons, a text
    // ending in "?" gives OK and cancel, anything else OK alone.
    unsigned type = third ? MB_YESNOCANCEL : text.Right(1) == "?" ? MB_OKCANCEL : MB_OK;
    int answer = g_appBoxHook(text, type);
    // IDYES becomes 1 and IDNO becomes 3; IDOK (1) and IDCANCEL (2) already have the box's numbers
    // and pass unchanged.
    return answer == IDYES ? 1 : answer == IDNO ? 3 : answer;
  }
  CMessageBox box(parent);
  box.m_autoOkSeconds = autoOk;
  return box.ShowMessage(okDelay, text, cancel, third, yes);
}

// A positive time is handed on as a negative okDelay, so 3 becomes -3, and without a time the
// delay is 0. The answer is dropped, as a notice has nothing to decide.
void Notice(CWnd* parent, const CString& text, int autoOkSeconds = 0) {
  AskBox(parent, text, nullptr, nullptr, nullptr, autoOkSeconds > 0 ? -autoOkSeconds : 0);
}

// The phrase stops before its verb ending, so the caller's format completes it: "%s、" goes on to a
// question, "%sました。" reports the end as done.
CString EndPhrase(int activity) {
  return dlgTavLumora::ActivityName(activity) + dlgTavLumora::ActivityEndWords(activity);
}

}  // namespace

// Sends an end or share request; false (and the activity taken back from the server)
// when the request failed. The request table changes the activity before it sends; a
// questionnaire's end leaves it, so the board clears it once the server took the end.
bool dlgPresentBoard::SendEndRequest(int code) {
  int result = theApp.ServerRequest(code);
  // Zero counts as a failure just like a negative result. The send button is switched back here,
  // because callers usually disabled it before asking and simply return on false.
  if (result <= 0) {
    LogWarn(FormatStdString("request %d failed (%d)", code, result), kSource, "SendEndRequest");
    Notice(this, kDisconnected);
    UpdateSendButton(true);
    return false;
  }
  if (code == ActPractice) theApp.SetActivity(ActNone);
  return true;
}

// Asks to end the running activity before a new send and ends it; then the notice whose
// OK shows after a second and presses itself. False: the command stops.
bool dlgPresentBoard::EndBeforeSend(const char* question, const char* notice) {
  // With no activity there is nothing to ask or end, and true lets the send go on at once.
  int activity = theApp.Activity();
  if (activity <= 0) return true;
  CString phrase = EndPhrase(activity);
  CString text;
  text.Format(question, phrase.GetString());
  if (AskBox(this, text) != 1) return false;
  if (!SendEndRequest(dlgTavLumora::EndCode(activity))) return false;
  BoardSleep(500);
  text.Format(notice, phrase.GetString());
  int autoOk = static_cast<int>(theApp.GetProfileInt("Config", "AutoOkBtn", 5));
  // A cancel at this second box still stops the send, but by then the activity has already been
  // ended on the server; only the first box can leave it running.
  if (AskBox(this, text, nullptr, nullptr, nullptr, 1, autoOk) != 1) return false;
  BoardSleep(500);
  return true;
}

void dlgPresentBoard::OnBnClickedSend() {
  ResetEmphasis();
  UpdateSendButton(false);
  int activity = theApp.Activity();
  // With nothing running the button starts a send. Any "SendImageBtn" value but "0", the missing
  // entry included, opens the menu; "0" sends the current picture directly.
  if (activity <= 0) {
    theApp.SetPaintMode(1);
    if (theApp.GetProfileString("Config", "SendImageBtn", "3") != "0") {
      POINT point;
      GetCursorPos(&point);
      // Button 1040 is passed as the window because OnContextMenu ignores every other control, and
      // the cursor position puts the menu where the user clicked.
      OnContextMenu(GetDlgItem(1040), CPoint(point.x, point.y));
    } else {
      OnSendImage();
    }
    UpdateSendButton(true);
    return;
  }
  CString ending = activity == ActTextMarking ? CString("を締め切り共有モードにし") : dlgTavLumora::ActivityEndWords(activity);
  CString question;
  question.Format("%sますか?", (dlgTavLumora::ActivityName(activity) + ending).GetString());
  if (activity == ActTextMarking) {
    // The captions set the meaning of the answers: 1 shares the works, 3 finishes altogether and 2
    // leaves the activity alone.
    int answer = AskBox(this, question, "やめる", "終了する", "共有する");
    if (answer != 1 && answer != 3) {
      ShowWindow(SW_SHOW);
      return;
    }
    // Finishing takes two requests: the text-marking code first moves the activity to sharing,
    // then the request below ends the sharing. An answer of 1 skips this step, so the request
    // below is itself the move to sharing.
    if (answer == 3) {
      if (!SendEndRequest(activity)) return;
      BoardSleep(500);
    }
    // The activity is read again here instead of using the local copy, because the first request
    // may have changed it.
    if (!SendEndRequest(theApp.Activity())) return;
    BoardSleep(500);
    // Only the list of works is rebuilt; a selection display keeps the cells the teacher chose.
    if (!m_grid.IsSelectionDisplay()) {
      RebuildCells();
      m_grid.RefreshCells(false);
      m_grid.RedrawAll();
    }
  } else {
    if (AskBox(this, question) != 1) {
      ShowWindow(SW_SHOW);
      return;
    }
    if (!SendEndRequest(activity)) return;
    BoardSleep(500);
  }
  UpdateSendButton(true);
}

void dlgPresentBoard::OnContextMenu(CWnd* wnd, CPoint point) {
  if (!wnd || wnd->GetDlgCtrlID() != 1040) return;
  // The menu's contents are chosen from the state of the program at this moment, so the paint mode
  // and flags have to be up to date before the menu opens.
  SendMenuChoice choice = ChooseSendMenu(SendMenuContextFromApp(theApp));
  ShowSendMenu(choice, m_hWnd, POINT{point.x, point.y});
}

// Hides the grid's playback bar around a capture of the grid and shows it again.
bool dlgPresentBoard::CaptureGrid(int target) {
  // The capture is aimed at the first child window of this class; if none is found, the grid's own
  // window is taken instead.
  HWND grid = ::FindWindowExA(m_hWnd, nullptr, nullptr, "TavLumoraBOARD_VIEW");
  bool barShown = ShowWindowTracked(&m_grid, false);
  // Pending painting is done now, so that the picture shows the board without the bar rather than
  // the area it has just left.
  UpdateWindow();
  // A negative target leaves the stored one alone, as OnSendImage wants with -1; 1 and 2 are
  // stored for this capture and put back to 0 below.
  if (target >= 0) CaptureTarget(target);
  const bool saved = theApp.CaptureScreen(grid ? grid : m_grid.m_hWnd, 0);
  // The folder is looked up only after a failed save, and before the target is reset, so the
  // settings copied are those the capture ran with.
  const std::string folder = saved ? std::string() : ScreenCapture::DestinationFolder(CopyCaptureSettings(theApp));
  if (target >= 0) CaptureTarget(0);
  // The bar comes back before the failure message, so a failed capture leaves the board looking as
  // it did.
  if (barShown) ShowWindowTracked(&m_grid, true);
  if (!saved) theApp.ShowPictureNotSaved(folder, this);
  return saved;
}

void dlgPresentBoard::OnSendImage() {
  m_grid.StopPlayback();
  BoardSleep(500);
  // A picture that cannot be saved ends nothing and sends nothing.
  if (!theApp.CheckPictureFolder()) return;
  if (ServerInUse()) {
    UpdateSendButton(false);
    if (!EndBeforeSend("%s、\n\n今の画面を配信しますか?",
                       "%sました。\n\nしばらくすると[OK]ボタンが表示されます。\n\n[OK]ボタンを押すと今の画面を配信します。"))
      return;
  }
  if (!CaptureGrid(-1)) {
    UpdateSendButton(true);
    return;
  }
  // Read after the capture, so the branches below see the flags as they stand once the send has
  // been made.
  SendParameters send = GetSendParameters();
  if (m_grid.IsSelectionDisplay()) {
    // A worksheet keeps the selection display open, since OnSendWorksheet still shows its progress
    // over it. Other sends leave the display through OnBnClickedEnd, or only say how to go back
    // when m_autoNotChanges is positive.
    if (!send.worksheetFlag && ServerInUse()) {
      if (theApp.m_autoNotChanges <= 0)
        OnBnClickedEnd();
      else
        Notice(this, "この画面を配信しました。\n\n「戻る」で受信待ち画面になります。", 3);
    }
  } else if (send.paintMode != 3) {
    // Paint mode 3, set by OnSendDistributeOnly, stays on the present list; the other modes move
    // the board on.
    SwitchBoardMode(false);
  }
  UpdateSendButton(true);
}

void dlgPresentBoard::OnSendImageStrokes() {
  theApp.SetPaintMode(1);
  // The stroke flag is up for this one send only. OnSendImage has several early returns, so the
  // flag is cleared here rather than there.
  theApp.SetStrokeFlag(true);
  OnSendImage();
  theApp.SetStrokeFlag(false);
  UpdateSendButton(true);
}

void dlgPresentBoard::OnSendDistributeOnly() {
  int before = GetSendParameters().paintMode;
  theApp.SetStrokeFlag(false);
  theApp.SetPaintMode(3);
  OnSendImage();
  // The old mode returns only if no activity is running after the send; while one runs, mode 3
  // must stay in force for it.
  if (theApp.Activity() <= 0) theApp.SetPaintMode(before);
}

void dlgPresentBoard::OnSendBlankImage() {
  theApp.SetPaintMode(2);
  theApp.SetStrokeFlag(false);
  SendBlankSheet();
  theApp.SetStrokeFlag(false);
  theApp.SetPaintMode(1);
  UpdateSendButton(true);
}

void dlgPresentBoard::OnSendBlankStrokes() {
  theApp.SetPaintMode(2);
  theApp.SetStrokeFlag(true);
  SendBlankSheet();
  theApp.SetStrokeFlag(false);
  theApp.SetPaintMode(1);
  UpdateSendButton(true);
}

void dlgPresentBoard::OnSendWorksheet() {
  theApp.SetWorksheetFlag(true);
  OnSendImage();
  // A cancelled or failed send started no worksheet: there is no progress to follow.
  if (theApp.Activity() == ActHomework) {
    // The pen is put down while the modal progress window is open and taken up again afterwards,
    // but only if it was the tool in use.
    bool pen = m_grid.IsSelectionDisplay() && m_drawingLayer.m_tool == DrawingLayer::kPen;
    if (pen) SelectTool(1042);
    {
      CSendWorkSheet progress;
      progress.DoModal();
    }
    if (pen) SelectTool(1043);
  }
  theApp.SetWorksheetFlag(false);
  UpdateSendButton(true);
}

void dlgPresentBoard::SendBlankSheet() {
  m_grid.StopPlayback();
  if (ServerInUse()) {
    UpdateSendButton(false);
    if (!EndBeforeSend("%s、\n\n今の画面を配信しますか?",
                       "%sました。\n\nしばらくすると[OK]ボタンが表示されます。\n\n[OK]ボタンを押すと配信します。"))
      return;
  }
  bool barShown = ShowWindowTracked(&m_grid, false);
  UpdateWindow();
  // Without a server nothing has to be requested, so the send counts as started and the board
  // moves on. With one, this begins as false and only request 2 can make it true.
  bool started = !ServerInUse();
  if (ServerInUse()) {
    if (theApp.ServerRequest(0) > 0) {
      theApp.SetPaintMode(2);
      char empty[1] = {0};
      started = theApp.ServerRequest(2, empty) > 0;
      // The activity is recorded only after the server took the request, so a refused sheet leaves
      // no activity behind.
      if (started) theApp.SetActivity(ActPaintboard);
    } else {
      Notice(this, "この先生はログインしていません。\nログインしてください。");
    }
  }
  if (barShown) ShowWindowTracked(&m_grid, true);
  // Nothing was sent: the board stays as it is and says no "配信しました".
  if (!started) {
    // The disconnection is reported only while a session id exists; without one this notice would
    // be wrong, since there is no connection to lose.
    if (ServerInUse() && HasSessionNow()) Notice(this, kDisconnected);
    UpdateSendButton(true);
    return;
  }
  if (!m_grid.IsSelectionDisplay()) {
    SwitchBoardMode(false);
  } else if (ServerInUse()) {
    if (theApp.m_autoNotChanges <= 0)
      OnBnClickedEnd();
    else
      Notice(this, "白紙を配信しました。\n\n「戻る」で受信待ち画面になります。", 3);
  }
  UpdateSendButton(true);
}

void dlgPresentBoard::OnSendToBlackboard() {
  ResetEmphasis();
  m_grid.StopPlayback();
  BoardSleep(500);
  CaptureGrid(1);
}

void dlgPresentBoard::OnSaveScreen() {
  m_grid.StopPlayback();
  BoardSleep(500);
  if (!CaptureGrid(2)) return;
  CfindPatner notice;
  // The picture is already saved at this point, so a notice that cannot be created is simply left
  // out.
  if (!notice.Create(IDD_FINDPATNER, nullptr)) return;
  // The path is the work folder followed directly by "log", so the folder must end in a separator:
  // "D:\work\" shows as "D:\work\log".
  notice.m_text.Format("画面キャプチャを保存しました。\n(%slog)", theApp.m_workFolder.GetString());
  notice.SetDlgItemText(IDC_MESSAGE_TEXT, notice.m_text);
  notice.ShowWindow(SW_SHOW);
  notice.UpdateWindow();
  if (s_saveNoticeShown) s_saveNoticeShown(&notice);
  // The notice stays up for five seconds and its window is destroyed before the local object goes
  // out of scope.
  BoardSleep(5000);
  notice.DestroyWindow();
}

// Called while the notice is on screen, if set. The pointer it gets is to a local object, so it
// must not be kept after the call.
void (*dlgPresentBoard::s_saveNoticeShown)(CWnd* notice) = nullptr;

// The tool bar carries out the text commands; the pen is put down meanwhile.
void dlgPresentBoard::RunBarTextCommand(UINT barCommand) {
  bool pen = m_grid.IsSelectionDisplay() && m_drawingLayer.m_tool == DrawingLayer::kPen;
  if (pen) SelectTool(1042);
  CWnd* bar = GetParent();
  if (!bar) bar = AfxGetMainWnd();
  // SendMessage returns only when the bar has finished the command. That is why the pen can be
  // restored right after it and why OnTextSend can read m_textSendResult next.
  if (bar && bar->m_hWnd) bar->SendMessage(WM_COMMAND, barCommand, 0);
  if (pen) SelectTool(1043);
}

void dlgPresentBoard::OnTextSend() {
  RunBarTextCommand(32789);
  if (theApp.m_textSendResult != 1) return;
  if (m_grid.IsSelectionDisplay())
    UpdateSendButton(true);
  else
    SwitchBoardMode(true);
}

void dlgPresentBoard::OnBlankTextEdit() {
  RunBarTextCommand(32790);
  SwitchBoardMode(true);
}

void dlgPresentBoard::OnBnClickedEnd() {
  m_grid.StopPlayback();
  // A board opened for the peer closes without a question, before any check of the activity.
  if (theApp.PendingWindowKind() > 0) {
    EndDialog(IDOK);
    return;
  }
  UpdateSendButton(false);
  // In the selection display this command only goes back to the list; the dialog stays open and
  // the activity is not ended.
  if (m_grid.IsSelectionDisplay()) {
    CWaitCursor wait;
    SetSelectionMode(false);
    if (theApp.Activity() > 0) SwitchBoardMode(false);
    return;
  }
  int activity = theApp.Activity();
  // The question needs a server, a session and a running activity. If one of them is missing, the
  // board closes at once.
  if (ServerInUse() && HasSessionNow() && activity > 0) {
    const char* format;
    const char* third;
    const char* yes;
    if (activity == ActTextMarking) {
      format = "　　　　　*** %s中です。***\n\n共有にして戻りますか?　終了して戻りますか?";
      third = "共有にする";
      yes = "終了する";
    } else if (activity == ActTextSharing) {
      format = "　　　　　*** %s中です。***\n\n終了して戻りますか?　終了しないで戻りますか?";
      third = "終了しない";
      yes = "終了する";
    } else {
      format = "　　　　　*** %s中です。***\n\n締切って戻りますか?　締切らないで戻りますか?";
      third = "締切らない";
      yes = "締切る";
    }
    CString text;
    text.Format(format, dlgTavLumora::ActivityName(activity).GetString());
    int answer = AskBox(this, text, "やめる", third, yes);
    if (answer != 1 && answer != 3) return;
    int code = 0;
    // Answer 1 always ends the activity. Answer 3 moves text marking to sharing, while for the
    // others it leaves the code at 0, so the board closes and the activity runs on. A failed
    // request keeps the board open.
    if (answer == 1) code = dlgTavLumora::EndCode(activity);
    if (answer == 3 && activity == ActTextMarking) code = ActTextMarking;
    if (code && !SendEndRequest(code)) return;
    theApp.ServerRequest(0);
  }
  EndDialog(IDOK);
}

void dlgPresentBoard::OnBnClickedResend() {
  bool collect = theApp.GetProfileString("Config", "CollectsMode", "off").CompareNoCase("on") == 0;
  if (!ServerInUse()) return;
  // Only a negative result stops silently; a zero goes on to the session check, which tells the
  // user.
  if (theApp.ServerRequest(0) < 0) return;
  if (!HasSessionNow()) {
    Notice(this, "未接続です。");
    return;
  }
  if (m_grid.IsSelectionDisplay()) return;
  int activity = theApp.Activity();
  if (activity <= 0) {
    Notice(this, "送信中ではありません。");
    return;
  }
  // Keys and works in another folder's list do not belong to the running activity, so nothing is
  // requested from it.
  if (!IsActivityFolder()) {
    Notice(this, "この一覧は、送信中の一覧ではありません。");
    return;
  }
  if (m_grid.CountPicked() == 0) {
    if (!collect) {
      Notice(this, "未選択です。再送要求する学習者にチェックしてください。");
      return;
    }
    if (AskBox(this, "全員の未回収データを回収しますか?") != 1) return;
    // The same codes 8 and 34 collect from one learner further down, where a user key goes with
    // them; sent without a key they cover everyone.
    int code = activity == ActPaintboard ? 8 : activity == ActTextMarking ? 34 : 0;
    if (!code) {
      Notice(this, "送信中ではありません。");
      return;
    }
    if (theApp.ServerRequest(code) <= 0) Notice(this, kDisconnected);
    return;
  }
  // One picked learner with a work already in turns the whole command into a resend: of three
  // picks, two empty and one filled, all three get code 3 or 33 instead of 8 or 34.
  bool collectPicked = collect && m_grid.AllPickedEmpty();
  if (AskBox(this, collectPicked ? "未回収のデータを回収しますか?" : "選択した学習者に再送要求しますか?") != 1) return;
  {
    CWaitCursor wait;
    // Each pass handles the first pick and then clears it, so the count falls to zero. A pass that
    // cannot clear its pick must break, or the loop would not end.
    while (m_grid.CountPicked() > 0) {
      bool noSession = !HasSessionNow();
      if (noSession && theApp.ServerRequest(0) <= 0) break;
      int index = m_grid.FirstPickedIndex();
      if (index < 0 || index >= static_cast<int>(m_grid.Shown().size())) break;
      ThumbnailCell* cell = m_grid.Shown()[static_cast<size_t>(index)];
      int code = activity == ActPaintboard ? (collectPicked ? 8 : 3)
                 : activity == ActTextMarking ? (collectPicked ? 34 : 33)
                                              : 0;
      if (!code) {
        Notice(this, "送信中ではありません。");
        break;
      }
      // The largest 32-bit key, 4294967295, has ten digits and fits with its terminator.
      char user[16];
      snprintf(user, sizeof user, "%u", static_cast<unsigned>(cell->m_userKey));
      if (theApp.ServerRequest(code, user) <= 0) {
        Notice(this, kDisconnected);
        break;
      }
      // With bit 0 of the sort mode set the second argument is false: emptied cells change their
      // place in that order, and the block at the end sorts and redraws once for all.
      m_grid.EmptyCell(index, (m_sortMode & 1) == 0);
      cell->m_picked = 0;
    }
  }
  // Only the picks go: a refresh now would bring back the works just asked for again.
  m_grid.SelectCells(-1, 0);
  if (m_sortMode & 1) {
    ApplySortMode();
    m_grid.UpdateNewMarks(false);
    m_grid.RefreshCells(false);
    m_grid.RedrawAll();
  }
}

void dlgPresentBoard::OnBnClickedArea() {
  ResetEmphasis();
  bool selection = m_grid.IsSelectionDisplay();
  bool barShown = false;
  if (selection) {
    m_grid.StopPlayback();
    barShown = ShowWindowTracked(&m_grid, false);
  }
  // Every way out before the area tool gives the playback bar back as it was.
  auto restoreBar = [&] {
    if (barShown && m_grid.IsSelectionDisplay()) ShowWindowTracked(&m_grid, true);
  };
  // The state is fetched from the server first, so that the activity read below is current. Here
  // zero also stops the command.
  if (theApp.ServerRequest(0) <= 0) {
    ShowWindow(SW_SHOW);
    restoreBar();
    return;
  }
  int activity = theApp.Activity();
  // Text marking and sharing have their own dialog and are not ended first; the area tool below is
  // for the other cases.
  if (activity == ActTextMarking || activity == ActTextSharing) {
    CTextMkShare share(selection);
    share.DoModal();
    m_grid.RefreshCells(false);
    UpdateSendButton(true);
    restoreBar();
    return;
  }
  if (activity > 0) {
    CString text;
    text.Format("%s、\n\n送信する領域を指定しますか?", EndPhrase(activity).GetString());
    if (AskBox(this, text) != 1) {
      ShowWindow(SW_SHOW);
      restoreBar();
      return;
    }
    if (!SendEndRequest(dlgTavLumora::EndCode(activity))) {
      restoreBar();
      return;
    }
  }
  RECT before;
  bool zoomedBefore;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // The area and its switch are copied before the tool runs, to tell afterwards whether the
    // thumbnails still fit.
    before = theApp.m_zoomedArea;
    zoomedBefore = theApp.m_areaZoomed;
  }
  INT_PTR result;
  {
    // The inner block destroys the tool before the board is updated.
    FULLSCREEN tool(nullptr, this, 1, &m_grid, nullptr);
    result = tool.DoModal();
  }
  if (result != 1) {
    UpdateWindow();
  } else if (GetSendParameters().worksheetFlag) {
    UpdateWindow();
    {
      CSendWorkSheet progress;
      progress.DoModal();
    }
    // Lowered only after the progress window has closed, so the next send is not taken for a
    // worksheet.
    theApp.SetWorksheetFlag(false);
  } else if (m_grid.IsSelectionDisplay()) {
    UpdateSendButton(true);
  } else {
    SwitchBoardMode(false);
  }
  UpdateCaption();
  RECT after;
  bool zoomed;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    after = theApp.m_zoomedArea;
    zoomed = theApp.m_areaZoomed;
  }
  if (m_grid.IsSelectionDisplay() && m_grid.HasStrokes()) {
    bool textMode;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      textMode = theApp.m_textMode == 1;
    }
    // A zoomed area or text mode shows the strokes without the playback bar; otherwise the bar is
    // back for playing them.
    if (zoomed || textMode) {
      m_grid.SeekAll(true);
      ShowWindowTracked(&m_grid, false);
    } else {
      m_grid.SeekAll(false);
      ShowWindowTracked(&m_grid, true);
    }
  }
  // Thumbnails are made again if the zoom is on, was on before, or the rectangle moved. With the
  // zoom off both times and equal rectangles they are kept.
  if (zoomed || zoomedBefore != zoomed || !EqualRect(&before, &after)) {
    m_grid.ResetThumbnails(false);
    m_grid.RedrawAll();
  }
}

// The send commands of the board; false for any other id.
bool dlgPresentBoard::OnSendCommand(int id) {
  switch (id) {
    case 1040: OnBnClickedSend(); return true;
    case 32780: OnSendImage(); return true;
    case 32775: OnSendImageStrokes(); return true;
    case 32793: OnSendDistributeOnly(); return true;
    case 32777: OnSendBlankImage(); return true;
    case 32776: OnSendBlankStrokes(); return true;
    case 32786:
    case 32779: OnSendWorksheet(); return true;
    case 32787: OnSendToBlackboard(); return true;
    case 32788: OnTextSend(); return true;
    case 32790: OnBlankTextEdit(); return true;
    case 32792: OnSaveScreen(); return true;
    case 32794: OpenCameraForWindow(theApp, this); return true;
    // Reported as handled although nothing is done, so the caller does not look for another
    // handler.
    case 32782: return true;
    case 1041: OnBnClickedEnd(); return true;
    case 1029: OnBnClickedResend(); return true;
    case 1039: OnBnClickedArea(); return true;
    default: return false;
  }
}
