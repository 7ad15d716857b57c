// The enlarged view's commands: distributing the shown screen (picture, strokes, worksheet,
// only), showing it on the blackboard PC, an area of it, the shown or a blank text, the
// camera, and mirroring or clearing the view on the blackboard PC.
#include <cstdlib>

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/SendMenu.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/app/screenCapture.h"
#include "teacher/board/MarkedText.h"
#include "teacher/board/ShareMarkView.h"
#include "teacher/board/ShingleView.h"
#include "teacher/board/strokeViewerHelper.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/tools/CSendWorkSheet.h"
#include "teacher/tools/FULLSCREEN.h"
#include "teacher/tools/LocalClock.h"

namespace {

const char kSource[] = "ShingleViewCommands.cpp";
// The board's return to the waiting screen; the tool bar's text-file distribution.
constexpr UINT kBoardBack = 1046;
constexpr UINT kChooseTextFile = 32789;

// A negative paintMode leaves the stored mode alone, while the stroke flag is written on each
// call. Both change under one lock, so a reader holding that lock never sees a new mode with an
// old flag.
void SetSendParameters(int paintMode, bool strokeFlag) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  if (paintMode >= 0) theApp.m_paintMode = paintMode;
  theApp.m_strokeFlag = strokeFlag;
}

// The activity's name and end words ("画像配信を締め切り").
CString EndPhrase(int activity) {
  return dlgTavLumora::ActivityName(activity) + dlgTavLumora::ActivityEndWords(activity);
}

int AutoOkSeconds() { return static_cast<int>(theApp.GetProfileInt("Config", "AutoOkBtn", 5)); }

// Request 31 answers 1 when the reply named the started delivery (and sets it running
// itself); anything below is failure, a bad status included.
bool TextRequestSent(int result) { return result >= 1; }

}  // namespace

// Handles what is already queued and returns as soon as the queue is empty, without waiting. The
// commands call it after hiding the buttons, so the repaint is done before the screen is captured.
// Handlers of other queued messages also run inside this call.
void ShingleView::PumpPending() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

void ShingleView::ShowButtons(bool show) {
  for (int id : {IDOK, 1221, 1224, 1222, 1039, 1223, 1225, 1226}) {
    // Once ReturnStep has hidden 1225 and 1226 they stay hidden: later calls with show true skip
    // them, calls with show false do not.
    if ((id == 1225 || id == 1226) && m_nextHidden && show) continue;
    if (CWnd* button = GetDlgItem(id)) button->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
  // Read under the lock but used after it, because ShowWindow sends messages and their handlers
  // should not run with the state locked.
  bool linked;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    linked = !theApp.m_peerHost.IsEmpty() && theApp.m_mediaBoard == 0;
  }
  for (int id : {813, 815})
    if (CWnd* button = GetDlgItem(id)) button->ShowWindow(show && linked ? SW_SHOW : SW_HIDE);
}

// With no activity running it returns true without asking. Otherwise question needs exactly one
// %s, which receives the activity's end phrase. On false after a failed request the local activity
// is unchanged, as SetActivity is reached only on success.
bool ShingleView::EndActivityFirst(const char* question) {
  const int activity = theApp.Activity();
  if (activity <= 0) return true;
  CString text;
  text.Format(question, EndPhrase(activity).GetString());
  {
    CMessageBox box(this);
    if (box.ShowMessage(0, text) == IDCANCEL) return false;
  }
  const int code = dlgTavLumora::EndCode(activity);
  if (theApp.ServerRequest(code) <= 0) {
    CMessageBox box(this);
    box.ShowMessage(0, "接続が切れました。");
    return false;
  }
  // The client itself ends 9, 29 and 39; any other code is ended here.
  if (code != ActPaintboard && code != ActHomework && code != ActTextSharing) theApp.SetActivity(ActNone);
  m_sleep(500);
  return true;
}

// The caller passes the activity it read before ending it, because theApp may already hold ActNone
// and the phrase could no longer be built from there.
bool ShingleView::NoticeAfterEnd(int endedActivity, const char* notice) {
  CString text;
  text.Format(notice, EndPhrase(endedActivity).GetString());
  CMessageBox box(this);
  box.m_autoOkSeconds = AutoOkSeconds();
  return box.ShowMessage(1, text) != IDCANCEL;
}

// Does nothing unless m_autoSend is on. With m_autoNotChanges at 0 or below, the board gets its
// command first and the view then closes; otherwise the view stays open and the board is left to
// be told at closing.
void ShingleView::ReturnStep(const char* notice) {
  if (theApp.m_autoSend <= 0) return;
  if (theApp.m_autoNotChanges <= 0) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, kBoardBack, 0);
    // The board heard of it already.
    AlignTextModeOnClose();
    EndDialog(kViewClosed);
    return;
  }
  // Kept as a member so that the next ShowButtons(true) does not bring the two buttons back.
  m_nextHidden = true;
  for (int id : {1225, 1226})
    if (CWnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
  CMessageBox box(this);
  box.ShowMessage(-3, notice);
  m_notifyBoardOnClose = 1;
}

void ShingleView::FinishPlayback() {
  if (!HasPlayer()) return;
  m_player->m_finishNow = true;
  m_player->m_remainingSteps = 0;
  // The step is called directly, so a playing player meets the two values just set before the
  // caller goes on to capture. A player that is not playing gets no step.
  if (m_player->m_playing) m_player->StepAnimation();
}

// Chooses one of three sources: the player, the share-mark view, or this window's own client area.
// The first two are separate windows and are read from the screen at their screen position; the
// last is read through its own device context. Callers hide the buttons and empty the message
// queue first.
bool ShingleView::CaptureShown() {
  bool saved = false;
  if (HasPlayer()) {
    // The returned state is handed back after the capture, so the bar ends as it was and not
    // simply shown.
    const bool barShown = ShowWindowTracked(m_player, false);
    m_player->UpdateWindow();
    // The image is taken from the screen itself, so the updated window needs time to appear there.
    m_sleep(500);
    RECT r;
    m_player->GetClientRect(&r);
    m_player->ClientToScreen(&r);
    // The -1 keeps the paint mode and only clears the stroke flag. A flag set by
    // OnSendPictureStrokes therefore reaches SaveScreenImage only when there is no player.
    SetSendParameters(-1, false);
    HDC screen = ::GetDC(nullptr);
    // Order of arguments: width, height, top, left. A client area of 800 x 600 whose corner is at
    // x 100, y 50 becomes 100, 50, 900, 650 on the screen and is passed as 800, 600, 50, 100.
    saved = theApp.SaveScreenImage(screen, r.right - r.left, r.bottom - r.top, r.top, r.left);
    ::ReleaseDC(nullptr, screen);
    ShowWindowTracked(m_player, barShown);
  } else if (m_shareMarkView && m_shareMarkView->m_hWnd) {
    m_sleep(500);
    RECT r;
    m_shareMarkView->GetClientRect(&r);
    m_shareMarkView->ClientToScreen(&r);
    HDC screen = ::GetDC(nullptr);
    saved = theApp.SaveScreenImage(screen, r.right - r.left, r.bottom - r.top, r.top, r.left);
    ::ReleaseDC(nullptr, screen);
  } else {
    m_sleep(500);
    RECT r;
    GetClientRect(&r);
    HDC dc = ::GetDC(m_hWnd);
    // A window's own device context starts at its client corner, so the offsets are 0 and right
    // and bottom already are the width and height.
    saved = theApp.SaveScreenImage(dc, r.right, r.bottom, 0, 0);
    ::ReleaseDC(m_hWnd, dc);
  }
  if (!saved) LogWarn("the shown screen was not saved or not handed on", kSource, "CaptureShown");
  return saved;
}

void ShingleView::OnSendButton(UINT id) {
  // Only the exact text "0" sends at once; a missing setting counts as "3" and opens the menu at
  // the cursor.
  CString setting = theApp.GetProfileString("Config", "SendImageBtn", "3");
  if (setting == "0") {
    OnSendPicture();
    return;
  }
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  OnContextMenu(GetDlgItem(static_cast<int>(id)), CPoint(cursor));
}

void ShingleView::OnContextMenu(CWnd* window, CPoint point) {
  // OnSendButton passes GetDlgItem's result on unchecked, so a missing button ends here.
  if (!window) return;
  const int id = ::GetDlgCtrlID(window->m_hWnd);
  if (id != 1224 && id != 1222) return;
  SendMenuContext context = SendMenuContextFromApp(theApp);
  context.dropSaveScreen = true;
  ShowSendMenu(ChooseSendMenu(context), m_hWnd, POINT{point.x, point.y});
}

void ShingleView::OnSendPicture() {
  SetSendParameters(1, false);
  SendScreen();
}

void ShingleView::OnSendPictureStrokes() {
  SetSendParameters(1, true);
  SendScreen();
  // Clears the flag whatever SendScreen did, so that a later capture that sets no parameters does
  // not inherit it. The paint mode stays 1.
  SetSendParameters(-1, false);
}

void ShingleView::OnDistributeOnly() {
  SetSendParameters(3, false);
  SendScreen();
}

void ShingleView::OnSendWorksheet() {
  // SendScreen reads this flag to choose the progress dialog instead of the return step. It must
  // last through the whole call and is cleared on the way out, including after a cancelled or
  // failed send.
  theApp.SetWorksheetFlag(true);
  SendScreen();
  theApp.SetWorksheetFlag(false);
}

// The order matters: playback is finished first, a running activity is ended with the teacher's
// consent, and only then are the buttons hidden and the screen captured. Without m_autoSend the
// server steps are skipped and the command ends with the capture.
void ShingleView::SendScreen() {
  FinishPlayback();
  if (theApp.m_autoSend > 0) {
    if (theApp.ServerRequest(0) <= 0) return;
    // Saved now because EndActivityFirst may set the activity to none, and the notice still needs
    // its name. Cancelling that notice stops the send, but the activity remains ended.
    const int activity = theApp.Activity();
    if (activity > 0) {
      if (!EndActivityFirst("%s、\n\n今の画面を配信しますか?")) return;
      if (!NoticeAfterEnd(activity, "%sました。\n\nしばらくすると[OK]ボタンが表示されます。\n\n[OK]ボタンを押すと今の画面を配信します。"))
        return;
    }
  }
  // Without hiding the buttons and emptying the queue they would appear in the captured image.
  // They are shown again even when the capture fails.
  ShowButtons(false);
  PumpPending();
  const bool sent = CaptureShown();
  ShowButtons(true);
  if (!sent || theApp.m_autoSend <= 0) return;
  if (theApp.WorksheetFlag()) {
    CSendWorkSheet progress;
    progress.DoModal();
  } else {
    ReturnStep("この画面を配信しました。\n\n「閉じる」で受信待ち画面になります。");
  }
}

void ShingleView::OnSendToBlackboard() {
  ShowButtons(false);
  // Set only around the capture and put back to 0 whether or not it succeeded, so the next
  // ordinary send does not take this target. CaptureShown logs a failure itself.
  theApp.m_captureTarget = 1;
  PumpPending();
  CaptureShown();
  theApp.m_captureTarget = 0;
  ShowButtons(true);
}

void ShingleView::OnAreaCapture() {
  if (theApp.m_autoSend > 0) {
    if (theApp.ServerRequest(0) <= 0) return;
    if (!EndActivityFirst("%s、\n\n配信する領域を指定しますか?")) return;
  }
  ShowButtons(false);
  bool barShown = false;
  if (HasPlayer()) {
    FinishPlayback();
    barShown = ShowWindowTracked(m_player, false);
  }
  PumpPending();
  // The zoom state before the tool runs, compared afterwards to see whether the teacher changed it
  // there.
  RECT before;
  bool zoomedBefore, textMode;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    before = theApp.m_zoomedArea;
    zoomedBefore = theApp.m_areaZoomed;
    textMode = theApp.m_textMode != 0;
  }
  INT_PTR result;
  {
    // The inner block destroys the tool before the result is handled and other dialogs open.
    FULLSCREEN tool(nullptr, this, 1, nullptr, HasPlayer() ? m_player : nullptr);
    // A view without a player shows the whole work: it can always be zoomed into.
    if (!HasPlayer() && !textMode) tool.m_offerZoom = true;
    result = tool.DoModal();
  }
  if (result == IDOK) {
    if (theApp.WorksheetFlag()) {
      // The flag is cleared only after the progress dialog has ended, so the next capture is not
      // taken for a worksheet.
      CSendWorkSheet progress;
      progress.DoModal();
      theApp.SetWorksheetFlag(false);
    } else if (theApp.m_autoSend > 0) {
      ReturnStep("指定領域を配信しました。\n\n「閉じる」で受信待ち画面になります。");
    }
  }
  bool changed;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // Either difference counts: zoom switched on or off, or still on with another rectangle. The
    // view then ends with kViewReopen, so the opener builds it again for the new area.
    changed = theApp.m_areaZoomed != zoomedBefore || !EqualRect(&before, &theApp.m_zoomedArea);
  }
  if (changed && m_hWnd) EndDialog(kViewReopen);
  // The window may be gone after the nested dialogs or the board's command; the buttons and the
  // player's bar may be touched only while it exists.
  if (!m_hWnd) return;
  ShowButtons(true);
  if (HasPlayer()) ShowWindowTracked(m_player, barShown);
}

int ShingleView::CopyShownText(CString& name) {
  CString lessonFolder, fallback, textMarkPath;
  int userId;
  {
    // The settings are copied under the lock, so the file search and the copy run without holding
    // it.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    lessonFolder = theApp.m_lessonFolder;
    fallback = theApp.m_viewSubjectFile;
    textMarkPath = theApp.m_textMarkPath;
    userId = theApp.m_userId;
  }
  const CString source = FindShownTextFile(lessonFolder, m_itemPath, fallback);
  if (source.IsEmpty()) return -1;
  CString folder = textMarkPath;
  // The folder is cut before the placeholder: "D:\marks\{<}\a" becomes "D:\marks". Without a
  // placeholder it is used whole.
  int cut = folder.Find("\\{<}\\");
  if (cut >= 0) folder = folder.Left(cut);
  const SYSTEMTIME now = LocalNow();
  const std::string fileName = ScreenCapture::MakeFileName(userId, now, ExtensionOf(source.GetString()));
  CString target;
  target.Format("%s\\%s", folder.GetString(), fileName.c_str());
  // FALSE lets the copy replace a file of the same name.
  if (!::CopyFileA(source, target, FALSE)) {
    LogWarn(FormatStdString("text not copied: %s -> %s", source.GetString(), target.GetString()), kSource,
            "CopyShownText");
    return -1;
  }
  // Set only after a successful copy, so on -1 the caller's string is untouched. It is the bare
  // file name, which TextCommand puts into request 31.
  name = fileName.c_str();
  return 0;
}

void ShingleView::OnTextDistribution() { TextCommand(false); }
void ShingleView::OnBlankTextEdit() { TextCommand(true); }

// Serves both text commands. A choice of 1 sends the shown text; 3, the default when no text is
// shown, sends a blank sheet or lets the tool bar choose a file. Each path sets sent, and
// ReturnStep runs only after success.
void ShingleView::TextCommand(bool blank) {
  if (theApp.ServerRequest(0) <= 0) return;
  int choice = 3;
  if (m_viewTextMode == 1) {
    const int activity = theApp.Activity();
    CString text = activity > 0 ? EndPhrase(activity) + "、" : CString();
    text += blank ? "表示中のこの文章を編集モードで送信しますか?　白紙を送信しますか?"
                  : "表示中のこの文章を送信しますか? ファイルを選択して送信しますか?";
    CMessageBox box(this);
    choice = box.ShowMessage(0, text, "やめる", blank ? "白紙を送信" : "ファイル選択", "表示文章を送信");
    if (choice == IDCANCEL) return;
  }
  // Read again, because the activity may have changed while the question was open.
  const int activity = theApp.Activity();
  if (activity > 0) {
    const int code = dlgTavLumora::EndCode(activity);
    if (theApp.ServerRequest(code) <= 0) {
      CMessageBox box(this);
      box.ShowMessage(0, "接続が切れました。");
      return;
    }
    if (code != ActPaintboard && code != ActHomework && code != ActTextSharing) theApp.SetActivity(ActNone);
    m_sleep(500);
    if (!NoticeAfterEnd(activity, "%sました。\n\nしばらくすると[OK]ボタンが表示されます。\n\n[OK]ボタンを押すと配信します。"))
      return;
  }
  bool sent = false;
  if (choice == 1) {
    theApp.ServerRequest(0);
    bool loggedIn;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      loggedIn = !theApp.m_sessionId.IsEmpty();
    }
    if (!loggedIn) return;
    const int still = theApp.Activity();
    if (still > 0 && theApp.ServerRequest(still) > 0 && still != ActPaintboard && still != ActHomework &&
        still != ActTextSharing)
      theApp.SetActivity(ActNone);
    CString name;
    if (CopyShownText(name) != 0) {
      CMessageBox box(this);
      box.ShowMessage(0, "送信に失敗しました\nコルベルサーバーにコピーできませんでした");
      return;
    }
    CString parameters;
    // The leading digit is 2 for the blank command and 1 otherwise. Sending "a.txt" as shown gives
    // "1&distributionTextPath=a.txt".
    parameters.Format(blank ? "2&distributionTextPath=%s" : "1&distributionTextPath=%s", name.GetString());
    std::string argument = parameters.GetString();
    // The request takes a writable buffer, so the text is held in a local string that outlives the
    // call.
    sent = TextRequestSent(theApp.ServerRequest(31, &argument[0]));
  } else if (!blank) {
    // The tool bar chooses and distributes the file; the board passes the command on.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, kChooseTextFile, 0);
    // SendMessage returns only after the board has handled the command, so a running activity at
    // this point is taken as the sign of a delivery.
    sent = theApp.Activity() > 0;
  } else {
    // Here the path is left empty, since no shown text goes along.
    std::string argument = "2&distributionTextPath=";
    sent = TextRequestSent(theApp.ServerRequest(31, &argument[0]));
  }
  if (!sent) {
    LogWarn("text not distributed", kSource, blank ? "OnBlankTextEdit" : "OnTextDistribution");
    return;
  }
  if (!blank && theApp.Activity() <= 0) return;
  ReturnStep("テキスト配信しました。「閉じる」で受信待ち画面にもどります。");
}

void ShingleView::OnCamera() { OpenCameraForWindow(theApp, this); }

void ShingleView::OnShowOnBlackboard() {
  char state[2048] = {};
  // Without a player the play position is given as 0.
  theApp.BuildScreenState(state, sizeof state, HasPlayer() ? m_player->GetPlayPosition() : 0);
  CString host, port;
  {
    // Host and port are copied together, so the lock is not held while the command waits for its
    // reply.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    host = theApp.m_peerHost;
    port = theApp.m_peerPort;
  }
  char reply[kBoardReplyMax] = {};
  if (theApp.SendBoardCommand(host, static_cast<UINT>(atol(port)), 401, state, reply) <= 0) {
    LogWarn("board command 401 got no reply", kSource, "OnShowOnBlackboard");
    ShowBlackboardGone();
  }
}

void ShingleView::OnMinimizeBlackboard() {
  if (SendCloseScreens(theApp) <= 0) ShowBlackboardGone();
}

void ShingleView::ShowBlackboardGone() {
  // No reply or "NONE" (a restarted blackboard PC): the teacher has to reconnect it.
  CMessageBox box(this);
  box.ShowMessage(0, "接続が切れました。");
}
