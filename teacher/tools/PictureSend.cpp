#include "teacher/tools/PictureSend.h"

#include <vector>

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"

namespace {

void RestoreAfterFailure(appTavLumora& app, int activityBefore) {
  CSingleLock lock(&app.m_stateLock, TRUE);
  app.m_worksheetFlag = false;
  app.m_activity = activityBefore;
}

}  // namespace

bool SendSavedPicture(appTavLumora& app, CWnd* owner, const SavedCapture& saved, int sendRequest) {
  if (sendRequest == 900) return ShowSavedOnBoard(app, saved);
  if (app.m_autoSend <= 0) return true;
  int activityBefore;
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    activityBefore = app.m_activity;
    app.m_sessionId.Empty();
  }
  if (app.ServerRequest(0) < 1) {
    app.ShowBox("この先生はログインしていません。", MB_OK);
    RestoreAfterFailure(app, activityBefore);
    return false;
  }
  // The renewed session tells whether a quiz runs (it may have ended, or started elsewhere).
  bool quizRunning;
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    quizRunning = !app.m_practiceId.IsEmpty();
  }
  if (quizRunning) {
    app.ServerRequest(19);
    {
      CSingleLock lock(&app.m_stateLock, TRUE);
      app.m_analyzerView = 0;
    }
    CMessageBox box(owner);
    box.m_autoOkSeconds = static_cast<int>(app.GetProfileInt("Config", "AutoOkBtn", 5));
    box.ShowMessage(1, "アナライザーを終了しました。\n\nこの画面を配信します。");
  }
  std::vector<char> name(saved.fileName.begin(), saved.fileName.end());
  name.push_back('\0');
  const int request = sendRequest == 21 ? 21 : 1;
  if (app.ServerRequest(request, name.data()) < 1) {
    RestoreAfterFailure(app, activityBefore);
    return false;
  }
  CSingleLock lock(&app.m_stateLock, TRUE);
  app.m_activity = request < 2 ? ActPaintboard : ActHomework;
  return true;
}
