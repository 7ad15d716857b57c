// The tool bar's area capture (1005 and its double click), camera (32794), text delivery
// (32788, 32789, 32790) and slide show on the blackboard PC (1008).
#include <string>

#include "classlib/filedialog.h"
#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/CPptControl.h"
#include "teacher/app/CfindPatner.h"
#include "teacher/app/SlideShowPlan.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/app/resource.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/tools/CSendWorkSheet.h"
#include "teacher/tools/CTextMarkStart.h"
#include "teacher/tools/DlgCamera.h"
#include "teacher/tools/FULLSCREEN.h"
#include "teacher/tools/LocalClock.h"
#include "teacher/tools/RecCommentDlg.h"

namespace {

const char* const kSource = "dlgTavLumoraShow.cpp";

bool SessionEmpty() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_sessionId.IsEmpty();
}

// Reads and clears the flag under one lock, so a value set by another thread cannot slip in
// between the two steps and be lost.
bool TakeWorksheetFlag() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  bool set = theApp.m_worksheetFlag;
  theApp.m_worksheetFlag = false;
  return set;
}

// The text folder: the text-marking path before its "\{<}\" placeholder.
CString TextFolder() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  CString path = theApp.m_textMarkPath;
  // With "D:\text\{<}\x" the marker is found at 7 and Left(7) gives "D:\text". The result has no
  // trailing backslash, so OnTextSend adds one. A path without the marker is returned whole.
  int marker = path.Find("\\{<}\\");
  return marker < 0 ? path : path.Left(marker);
}

// Does nothing when the notice window could not be created, so OnPowerPoint can call it without
// checking. UpdateWindow paints the new text at once instead of leaving it to the message loop.
// The format must hold exactly one %s.
void ShowNotice(CfindPatner& notice, const char* format, const CString& value) {
  if (!notice.GetSafeHwnd()) return;
  notice.m_text.Format(format, value.GetString());
  notice.SetDlgItemText(IDC_MESSAGE_TEXT, notice.m_text);
  notice.UpdateWindow();
}

}  // namespace

void dlgTavLumora::OnArea() {
  if (m_toggleBtn) {
    // The server is asked first, but its result is not tested: the activity read afterwards
    // decides alone.
    theApp.ServerRequest(0);
    const int activity = theApp.Activity();
    if (activity > 0) {
      // While an activity runs the area button writes the lesson comment instead.
      if (activity == ActPractice || activity == ActTextSharing) {
        CString text;
        text.Format("%s中は記録情報は設定できません。", ActivityName(activity).GetString());
        CMessageBox box(this);
        box.ShowMessage(0, text);
      } else {
        RecCommentDlg comment;
        comment.DoModal();
      }
      return;
    }
  }

  // From here on the bar is hidden, so the refusals further down have to show it again before they
  // return.
  ShowWindow(SW_HIDE);
  if (theApp.m_autoSend >= 1) {
    bool noLogin;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      noLogin = theApp.m_loginId.IsEmpty();
    }
    if (noLogin) {
      // On LoginRunAgain the whole method starts over with every check repeated; any other result
      // ends the capture here.
      if (LoginFirst(LoginForArea) == LoginRunAgain) OnArea();
      return;
    }
    if (theApp.Activity() > 0) {
      // The server is asked only when there is no session yet, and an answer below 1 abandons the
      // capture.
      if (SessionEmpty() && theApp.ServerRequest(0) < 1) {
        ShowWindow(SW_SHOW);
        return;
      }
      // Nothing running is ended for an area whose picture cannot be saved.
      if (!theApp.CheckPictureFolder() || !ConfirmEndActivity("%s、\n\n送信する領域を指定しますか?", nullptr)) {
        ShowWindow(SW_SHOW);
        return;
      }
    }
  }

  // The list filled here is what RestorePenWindows needs after the capture, so both calls must use
  // the same one.
  PenWindowList hidden;
  int mode = 0;
  HWND capture = HidePenWindows(hidden, mode);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_distributionImgType = 1;
  }
  INT_PTR result;
  {
    // The inner block destroys the capture dialog before the progress dialog opens or the pen
    // windows come back.
    FULLSCREEN area(capture ? CWnd::FromHandle(capture) : nullptr, this, 1, nullptr, nullptr);
    result = area.DoModal();
  }
  // The worksheet flag stays set while the progress dialog runs and is cleared only after it has
  // closed.
  if (result == IDOK && theApp.WorksheetFlag()) {
    CSendWorkSheet progress;
    progress.DoModal();
    TakeWorksheetFlag();
  }
  RestorePenWindows(hidden);
  if (m_toggleBtn) UpdateButtons();
  ShowWindow(SW_SHOW);
}

// Without the server or a login this is the same as OnArea. Otherwise the refusals all come before
// the bar is hidden, so unlike those in OnArea they can return without showing it again.
// FULLSCREEN then gets 21 where OnArea passes 1.
void dlgTavLumora::OnAreaDoubleClick() {
  bool noLogin;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    noLogin = theApp.m_loginId.IsEmpty();
  }
  if (theApp.m_autoSend < 1 || noLogin) {
    OnArea();
    return;
  }
  if (theApp.ServerRequest(0) <= 0) return;
  PostMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
  if (!theApp.CheckPictureFolder(true)) return;
  if (!ConfirmEndActivity("%s、\n\n今の画面をワークシート配信しますか?",
                          "%sました。\n\nしばらくすると[OK]ボタンが表示されます。\n\n[OK]ボタンを押すと今の画面を配信します。"))
    return;
  ShowWindow(SW_HIDE);
  PenWindowList hidden;
  int mode = 0;
  HWND capture = HidePenWindows(hidden, mode);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_distributionImgType = 1;
  }
  {
    FULLSCREEN area(capture ? CWnd::FromHandle(capture) : nullptr, this, 21, nullptr, nullptr);
    area.DoModal();
  }
  RestorePenWindows(hidden);
  ShowWindow(SW_SHOW);
}

void dlgTavLumora::PrepareCamera(DlgCamera&) {}

void dlgTavLumora::OnCamera() {
  ShowWindow(SW_HIDE);
  if (theApp.m_autoSend > 0 && theApp.Activity() > 0) {
    if (SessionEmpty() && theApp.ServerRequest(0) <= 0) {
      ShowWindow(SW_SHOW);
      return;
    }
    // Read anew after the possible server request, so that the question and the end code belong to
    // the current activity. At 0 nothing is asked and the camera opens directly.
    const int activity = theApp.Activity();
    if (activity > 0) {
      CString text;
      text.Format("%sを締め切り、\n\n写真を撮影しますか?", ActivityName(activity).GetString());
      int answer;
      {
        CMessageBox box(this);
        answer = box.ShowMessage(0, text);
      }
      // Only IDCANCEL keeps the activity; any other answer ends it before the camera opens.
      if (answer == IDCANCEL) {
        ShowWindow(SW_SHOW);
        return;
      }
      theApp.ServerRequest(EndCode(activity));
      theApp.SetActivity(ActNone);
    }
  }

  // The collection board or the enlarged view that asked for the camera stays its owner.
  if (!theApp.m_cameraOwner) theApp.m_cameraOwner = this;
  INT_PTR result;
  {
    DlgCamera camera(theApp.m_cameraOwner);
    PrepareCamera(camera);
    result = camera.DoModal();
  }
  if (result == IDOK && theApp.WorksheetFlag()) {
    CSendWorkSheet progress;
    progress.DoModal();
    TakeWorksheetFlag();
  }
  // Reset after each run, so a later call from the bar does not inherit an earlier owner.
  theApp.m_cameraOwner = nullptr;
  if (m_toggleBtn) UpdateButtons();
  ShowWindow(SW_SHOW);
}

// Delivers either the fixed hand-off path or a file the teacher picks. A picked file is first
// copied into the text folder under a generated name, and only that bare name goes into the
// request. Without the server the copy is still made, but nothing is delivered.
void dlgTavLumora::OnTextSend(UINT command) {
  if (theApp.ReadMetaFile() == 2) {
    // The hand-off text of the data folder goes as it is.
    if (theApp.m_autoSend > 0) StartTextDelivery(command, "1&distributionTextPath=/copy.txt/");
    return;
  }
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "TEXT Files (*.txt)|*.txt||", nullptr);
  // Holds 1 from before the dialog opens and changes to 2 when the dialog is left without a file.
  theApp.m_textSendResult = 1;
  if (dialog.DoModal() != IDOK) {
    theApp.m_textSendResult = 2;
    return;
  }
  int userId;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    userId = theApp.m_userId;
  }
  const SYSTEMTIME now = LocalNow();
  CString name;
  // The user id is written in hexadecimal, so 26 becomes 1a. Month, day and time are padded with
  // zeros to two digits, which makes one user's names sort by time.
  name.Format("%x_%4d%02d%02d_%02d%02d%02d.%s", userId, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond, dialog.GetFileExt().GetString());
  const CString target = TextFolder() + "\\" + name;
  // FALSE lets the copy replace a file that already has this name.
  if (!::CopyFileA(dialog.GetPathName(), target, FALSE)) {
    LogWarn(std::string("text not copied: ") + target.GetString(), kSource, "OnTextSend()");
    return;
  }
  if (theApp.m_autoSend > 0) {
    CString parameter;
    parameter.Format("1&distributionTextPath=%s", name.GetString());
    StartTextDelivery(command, parameter);
  }
}

void dlgTavLumora::StartTextDelivery(UINT command, const CString& parameter) {
  const int check = theApp.ServerRequest(0);
  PostMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
  if (check < 1) return;
  const int activity = theApp.Activity();
  // The running activity's own number is the request code here, and it must go out before 31
  // starts the new delivery.
  if (activity > 0) theApp.ServerRequest(activity);
  // The request takes a writable buffer, so the constant parameter is copied into a string first.
  std::string argument = parameter.GetString();
  // A delivery that did not start runs nothing and opens no control.
  if (theApp.ServerRequest(31, &argument[0]) < 1) {
    UpdateButtons();
    return;
  }
  theApp.SetActivity(ActTextMarking);
  UpdateButtons();
  // Only this command opens the control. It is modal, so the last UpdateButtons runs after it has
  // closed and shows the state it left.
  if (command == 32788) {
    CTextMarkStart control;
    if (control.DoModal() == IDOK) PostMessage(WM_COMMAND, IDC_BAR_LIST, 0);
  }
  UpdateButtons();
}

// Starts text marking with an empty distributionText and opens no control. The buttons are
// refreshed whether or not the start succeeds.
void dlgTavLumora::OnBlankTextEdit() {
  if (theApp.m_autoSend <= 0) return;
  const int check = theApp.ServerRequest(0);
  PostMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
  if (check >= 1) {
    const int activity = theApp.Activity();
    if (activity > 0) theApp.ServerRequest(activity);
    std::string argument = "2&distributionText=";
    if (theApp.ServerRequest(31, &argument[0]) >= 1) theApp.SetActivity(ActTextMarking);
  }
  UpdateButtons();
}

void dlgTavLumora::OpenPptControl() { theApp.OnOpenPptControl(); }

void dlgTavLumora::OnPowerPoint() {
  // Copied under the lock, so the lock is not held through the dialogs, the file copying and the
  // wait for the blackboard PC.
  CString host, port;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    host = theApp.m_peerHost;
    port = theApp.m_peerPort;
  }
  if (host.IsEmpty() || theApp.m_mediaBoard != 0) return;

  if (theApp.m_pptControl) {
    {
      CMessageBox box(this);
      if (box.ShowMessage(0, "パワーポイント連携は起動しています。\n終了して選びなおしますか?") == IDCANCEL) return;
    }
    // The remote closes the show and destroys itself.
    if (theApp.m_pptControl) theApp.m_pptControl->SendMessage(WM_COMMAND, 3, 0);
  }

  const DWORD attributes = ::GetFileAttributesA(theApp.m_boardPath);
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test, so it needs its
  // own check. A path that names a plain file is refused too.
  if (theApp.m_boardPath.IsEmpty() || attributes == INVALID_FILE_ATTRIBUTES ||
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CMessageBox box(this);
    box.ShowMessage(0, "電子黒板の共有パスが有効ではありません。");
    return;
  }

  CFileDialog dialog(TRUE, "pptx", "*.ppt*", OFN_FILEMUSTEXIST,
                     "pptx(*.pptx)|*.pptx|ppt(*.ppt)|*.ppt|pps(*.pps)|*.pps|ppsx(*.ppsx)|*.ppsx||", nullptr);
  if (dialog.DoModal() != IDOK || dialog.GetPathName().IsEmpty()) return;
  const std::string chosen = dialog.GetPathName().GetString();
  const std::string extension = SlideFileExtension(chosen);

  CfindPatner notice;
  // The notice is modeless, so the copying goes on while it is displayed.
  if (notice.Create(IDD_FINDPATNER, nullptr)) notice.ShowWindow(SW_SHOW);
  ShowNotice(notice, "(%s)を電子黒板へ送信中", chosen.c_str());
  const std::vector<SlideCopy> plan = PlanSlideShowCopy(chosen, ListFolderFiles(dialog.GetFolderPath().GetString()),
                                                       theApp.m_boardPath.GetString());
  const bool copied = CopySlideShowFiles(
      plan, [&notice](const std::string& name) { ShowNotice(notice, "(%s)を電子黒板へ送信中", name.c_str()); });
  if (copied) {
    // The last entry of the plan is taken as the presentation itself. The plan must not be empty,
    // since both branches read back().
    ShowNotice(notice, "電子黒板の(%s)を起動中･･･", plan.back().name.c_str());
    // The wait runs the bar's messages: the bar takes no command (a second show, "終了")
    // until the blackboard PC has answered.
    EnableWindow(FALSE);
    BoardSleep(1000);
    char reply[1024] = {};
    // Skipping the first character sends ".pptx" as "pptx"; the empty check keeps the pointer from
    // stepping past the terminator. The reply buffer starts zeroed, so it reads as empty text if
    // nothing is written to it.
    theApp.SendBoardCommand(host, static_cast<UINT>(atol(port)), 801, extension.empty() ? "" : extension.c_str() + 1,
                            reply);
    EnableWindow(TRUE);
    switch (ReadSlideShowReply(reply, sizeof reply)) {
      case SlideShowReply::Started:
        OpenPptControl();
        break;
      case SlideShowReply::Failed:
        LogWarn(std::string("slide show not started: ") + BoardReplyText(reply, sizeof reply), kSource,
                "OnPowerPoint()");
        theApp.ShowBox("電子黒板のPowerPointの起動に失敗しました。", MB_OK);
        break;
      case SlideShowReply::Silent:
        break;
    }
  } else {
    LogWarn("presentation not copied: " + plan.back().target, kSource, "OnPowerPoint()");
  }
  if (notice.GetSafeHwnd()) notice.DestroyWindow();
}
