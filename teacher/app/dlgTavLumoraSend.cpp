// The tool bar's send button, its send menus and the picture distributions they start:
// the screen as a picture (pictures or strokes collected, distribution only, worksheet),
// a blank sheet, writing on a photo, and the screen shown on the blackboard PC.
#include <algorithm>

#include "classlib/sync.h"
#include "teacher/app/SendMenu.h"
#include "teacher/app/WorkFolder.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/resource.h"
#include "teacher/tools/CSendWorkSheet.h"

namespace {

const char kNotLoggedIn[] = "この先生はログインしていません。\nログインしてください。";

bool LoginIdEmpty() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_loginId.IsEmpty();
}

void SetImageType(int type) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_distributionImgType = type;
}

// 5 when the hand-off "meta.txt" names a data file, else a plain picture (1).
void SetImageTypeByMetaFile() { SetImageType(theApp.ReadMetaFile() == 1 ? 5 : 1); }

// The bar's menu: the shared rules, with the bar's own differences.
SendMenuChoice ChooseBarSendMenu() {
  SendMenuContext context = SendMenuContextFromApp(theApp);
  // The bar's button shows only with a teacher (or works without the server): its menu
  // never takes the logged-out form, and it never offers "画面の保存".
  context.loggedIn = true;
  context.dropSaveScreen = true;
  context.hasCamera = IsOnSetting(context.camera) && HasVideoCaptureDevice();
  SendMenuChoice choice = ChooseSendMenu(context);
  // Writing on a photo is the bar's alone: kept with [Config] WritePhoto "on".
  if (IsOnSetting(theApp.GetProfileString("Config", "WritePhoto", "off").GetString())) {
    auto& remove = choice.remove;
    remove.erase(std::remove_if(remove.begin(), remove.end(), [](unsigned id) { return id == 32783 || id == 32785; }),
                 remove.end());
  }
  return choice;
}

}  // namespace

void dlgTavLumora::OnOK() {
  // In toggle mode a running activity makes the button its end. Without the server
  // (AutoSend below 1) there is no session and no activity to end: the button saves.
  if (m_toggleBtn && theApp.m_autoSend > 0) {
    if (theApp.ServerRequest(0) <= 0) {
      ShowWindow(SW_SHOW);
      return;
    }
    PostMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
    if (theApp.Activity() > 0) {
      if (!ConfirmEndActivity("%sますか?", nullptr)) {
        ShowWindow(SW_SHOW);
        return;
      }
      Sleep(500);
      UpdateButtons();
      return;
    }
  }
  if (theApp.GetProfileString("Config", "SendImageBtn", "3") == "0") {
    OnSendImage();
    return;
  }
  CPoint cursor;
  ::GetCursorPos(&cursor);
  OnContextMenu(GetDlgItem(IDOK), cursor);
}

void dlgTavLumora::OnContextMenu(CWnd* wnd, CPoint point) {
  if (!wnd || wnd->GetDlgCtrlID() != IDOK) return;
  HMENU menuBar = nullptr;
  HMENU popup = LoadSendMenu(ChooseBarSendMenu(), &menuBar);
  if (!popup) return;
  // Docked right ("←") the menu opens to the left of the bar, else to its right.
  CRect bar;
  CWnd* parent = wnd->GetParent();
  (parent ? parent : this)->GetWindowRect(bar);
  CString flip;
  GetDlgItemText(IDC_BAR_FLIP, flip);
  const bool dockedRight = flip == "←";
  const UINT flags = TPM_RIGHTBUTTON | (dockedRight ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
  HWND owner = m_hWnd;
  if (CWnd* main = AfxGetMainWnd())
    if (main->m_hWnd) owner = ::GetLastActivePopup(main->m_hWnd);
  TrackSendMenu(popup, flags, dockedRight ? bar.left : bar.right, point.y, owner);
  ::DestroyMenu(menuBar);
}

void dlgTavLumora::TrackSendMenu(HMENU popup, UINT flags, int x, int y, HWND owner) {
  ::TrackPopupMenu(popup, flags, x, y, 0, owner, nullptr);
}

void dlgTavLumora::SendScreen() {
  if (theApp.m_autoSend > 0) {
    if (LoginIdEmpty()) {
      LoginFirst(LoginForScreen);
      return;
    }
    if (theApp.ServerRequest(0) < 1) return;
    PostMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
  }
  // A picture that cannot be saved ends nothing and sends nothing.
  if (!theApp.CheckPictureFolder()) return;
  if (theApp.m_autoSend > 0) {
    if (!ConfirmEndActivity("%s、\n\n今の画面を配信しますか?",
                            "%sました。\n\nしばらくすると[OK]ボタンが表示されます。\n\n[OK]ボタンを押すと今の画面を配信します。"))
      return;
    if (!CloseQuestionnaire("アナライザーを終了して\n\n今の画面を配信しますか?", false)) return;
  }
  if (AskCaptureSource() >= 1) return;
  ShowWindow(SW_HIDE);
  Sleep(500);
  PenWindowList hidden;
  int mode = 0;
  HWND window = HidePenWindows(hidden, mode);
  Sleep(500);
  const bool saved = theApp.CaptureScreen(window, mode);
  RestorePenWindows(hidden);
  if (m_toggleBtn) UpdateButtons();
  ShowWindow(SW_SHOW);
  if (!saved) theApp.ShowPictureNotSaved();
}

void dlgTavLumora::OnSendDistributeOnly() {
  const int before = theApp.PaintMode();
  SetImageTypeByMetaFile();
  theApp.SetPaintMode(3);
  theApp.SetStrokeFlag(false);
  SendScreen();
  // A distribution that did not start leaves the teacher's paint mode as it was.
  if (theApp.Activity() == 0) theApp.SetPaintMode(before);
}

void dlgTavLumora::OnSendImage() {
  SetImageTypeByMetaFile();
  theApp.SetPaintMode(1);
  theApp.SetStrokeFlag(false);
  SendScreen();
  theApp.SetStrokeFlag(false);
}

void dlgTavLumora::OnSendImageStrokes() {
  SetImageTypeByMetaFile();
  theApp.SetPaintMode(1);
  theApp.SetStrokeFlag(true);
  SendScreen();
  theApp.SetStrokeFlag(false);
}

void dlgTavLumora::OnSendWorksheet() {
  SetImageType(1);
  theApp.SetWorksheetFlag(true);
  SendScreen();
  if (theApp.Activity() == ActHomework) {
    CSendWorkSheet progress;
    progress.DoModal();
  }
  theApp.SetWorksheetFlag(false);
  UpdateButtons();
}

void dlgTavLumora::SendBlankSheet(bool photo) {
  if (theApp.m_autoSend <= 0) return;
  if (LoginIdEmpty()) {
    LoginFirst(LoginForSheet);
    return;
  }
  if (theApp.ServerRequest(0) <= 0) return;
  PostMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
  if (!ConfirmEndActivity(photo ? "%s、\n\n「写真に書く」にしますか?" : "%s、\n\n白紙を配信しますか?",
                          "%sました。\n\nしばらくすると[OK]ボタンが表示されます。\n\n[OK]ボタンを押すと白紙を配信します。"))
    return;
  if (!CloseQuestionnaire(photo ? "アナライザーを終了して\n\n「写真に書く」にしますか?"
                                : "アナライザーを終了して\n\n白紙を配信しますか?",
                          true))
    return;
  if (theApp.ServerRequest(0) >= 1) {
    theApp.SetPaintMode(photo ? 4 : 2);
    char empty[1] = "";
    // Only a started sheet runs; a failed start was reported by the request.
    if (theApp.ServerRequest(photo ? 4 : 2, empty) >= 1) {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_activity = ActPaintboard;
    }
  } else {
    theApp.ShowBox(kNotLoggedIn, MB_OK);
  }
  if (m_toggleBtn) UpdateButtons();
}

void dlgTavLumora::OnSendBlankImage() { SendBlankSheet(false); }

void dlgTavLumora::OnSendPhoto() { SendBlankSheet(true); }

void dlgTavLumora::OnSendBlankStrokes() {
  SetImageType(1);
  theApp.SetStrokeFlag(true);
  SendBlankSheet(false);
  theApp.SetStrokeFlag(false);
}

void dlgTavLumora::OnSendPhotoStrokes() {
  SetImageType(1);
  theApp.SetStrokeFlag(true);
  SendBlankSheet(true);
  theApp.SetStrokeFlag(false);
}

void dlgTavLumora::OnSendToBlackboard() {
  ShowWindow(SW_HIDE);
  PenWindowList hidden;
  int mode = 0;
  HWND window = HidePenWindows(hidden, mode);
  Sleep(500);
  theApp.m_captureTarget = 1;
  theApp.CaptureScreen(window, mode);
  theApp.m_captureTarget = 0;
  RestorePenWindows(hidden);
  ShowWindow(SW_SHOW);
}
