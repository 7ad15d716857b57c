// The application's capture: a picture copied and saved by ScreenCapture, then handed
// on by the capture target: shown on the blackboard PC (1), only kept (2), or sent to
// the school server as a new distribution (any other target, with AutoSend).
#include <cstdlib>

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/app/screenCapture.h"

CaptureSettings CopyCaptureSettings(appTavLumora& app) {
  CaptureSettings settings;
  settings.target = app.m_captureTarget;
  settings.sendImageFormat = app.m_sendImageFormat.GetString();
  settings.boardPath = app.m_boardPath.GetString();
  settings.workFolder = app.m_workFolder.GetString();
  settings.distributionRoot = app.m_distributionRoot.GetString();
  settings.selectImagePath = app.m_selectImagePath.GetString();
  settings.taskBarCapOn = app.m_taskBarCapOn != 0;
  CSingleLock lock(&app.m_stateLock, TRUE);
  settings.userId = app.m_userId;
  settings.worksheetFlag = app.m_worksheetFlag;
  return settings;
}

bool ShowSavedOnBoard(appTavLumora& app, const SavedCapture& saved) {
  CString host, port;
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    host = app.m_peerHost;
    port = app.m_peerPort;
  }
  char reply[1024] = {};
  if (app.SendBoardCommand(host, static_cast<UINT>(atol(port)), 350, saved.fileName.c_str(), reply) > 0) return true;
  // The teacher learns that the blackboard shows nothing and can reconnect.
  app.ShowBox("接続が切れました。", MB_OK);
  return false;
}

namespace {

// True when the picture went where the target sends it: shown on the blackboard PC, kept,
// or taken by the server as a new distribution.
bool HandOn(appTavLumora& app, const CaptureSettings& settings, const SavedCapture& saved) {
  if (settings.target == 1) return ShowSavedOnBoard(app, saved);
  if (settings.target == 2 || app.m_autoSend <= 0) return true;
  if (app.ServerRequest(0) < 1) {
    app.ShowBox("この先生はログインしていません。\nログインしてください。", MB_OK);
    return false;
  }
  std::string name = saved.fileName;
  // A start the server did not take marks nothing running (the request takes its marks back).
  if (settings.worksheetFlag) {
    if (app.ServerRequest(21, &name[0]) < 1) return false;
    CSingleLock lock(&app.m_stateLock, TRUE);
    app.m_activity = ActHomework;
    return true;
  }
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    if (app.m_paintMode != 1 && app.m_paintMode != 3) app.m_paintMode = 1;
  }
  if (app.ServerRequest(1, &name[0]) < 1) return false;
  CSingleLock lock(&app.m_stateLock, TRUE);
  app.m_activity = ActPaintboard;
  return true;
}

}  // namespace

bool appTavLumora::CaptureScreen(HWND window, int mode) {
  const CaptureSettings settings = CopyCaptureSettings(*this);
  SavedCapture saved;
  // A picture that could not be saved names no file: nothing is handed on.
  if (!ScreenCapture::CaptureScreen(window, mode, settings, &saved)) return false;
  HandOn(*this, settings, saved);
  return true;
}

bool appTavLumora::CheckPictureFolder(bool worksheet) {
  CaptureSettings settings = CopyCaptureSettings(*this);
  settings.worksheetFlag = settings.worksheetFlag || worksheet;
  if (ScreenCapture::CanSave(settings)) return true;
  ShowPictureNotSaved(ScreenCapture::DestinationFolder(settings));
  return false;
}

void appTavLumora::ShowPictureNotSaved(const std::string& folder, CWnd* owner) {
  const std::string shown = folder.empty() ? ScreenCapture::DestinationFolder(CopyCaptureSettings(*this)) : folder;
  LogWarn("画像を保存できません: " + shown, "appTavLumoraCapture.cpp", "ShowPictureNotSaved()");
  CString text;
  text.Format("画像を保存できません。\n( %s )\n保存先のフォルダとアクセス権を確認してください。", shown.c_str());
  if (owner && !g_appBoxHook) {
    CMessageBox box(owner);
    box.ShowMessage(0, text);
    return;
  }
  ShowBox(text, MB_OK | MB_ICONWARNING);
}

bool appTavLumora::SaveScreenImage(HDC dc, int width, int height, int top, int left) {
  const CaptureSettings settings = CopyCaptureSettings(*this);
  SavedCapture saved;
  return ScreenCapture::SaveScreenImage(dc, width, height, top, left, settings, &saved) &&
         HandOn(*this, settings, saved);
}
