// The blackboard PC's side of the connect handshake (command 300): a teacher PC is
// registered only after a server login with the credentials it sent succeeded; a refused
// handshake stores nothing.
#include <windows.h>

#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardServer.h"
#include "teacher/connect/ServerForm.h"

namespace {

const char* const kOldTeacherTool =
    "接続してきた先生機の電子黒板連携ツールと連携できません。\n先生機の電子黒板連携ツールのバージョンが古い様です。\n\n"
    "先生機の電子黒板連携ツールをバージョンアップしてください";

}  // namespace

std::string RunConnectCommand(appTavLumora& app, const std::string& sender, const std::string& payload) {
  ConnectPayloadValues values;
  if (!ParseConnectPayload(payload, values)) return "bad";
  if (LeadingInt(values.versionText) != kBoardLinkVersion) {
    if (values.versionText == "0") ShowBoardThreadBox(kOldTeacherTool);
    return "bad" + std::to_string(kBoardLinkVersion);
  }
  // The check opens a session of its own and leaves the current teacher as it is.
  ServerState checked;
  std::string reply;
  if (app.CheckSessionWith(values.loginId.c_str(), values.password.c_str(), checked, &reply) < 1 ||
      checked.sessionId.empty()) {
    LogWarn(FormatStdString("電子黒板連携: %s のログインを確認できないため登録しません", sender.c_str()), "TavLumora",
            "CmdConnect");
    return "bad";
  }
  // Only a checked teacher's password joins the log's masking list: a stranger cannot grow it.
  AddLogSecret(values.password);
  bool hadWindows;
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    // The server's answer names the teacher; the user id of the payload only where it has none.
    app.m_userId = checked.userId > 0 ? checked.userId : values.userId;
    app.m_loginId = values.loginId.c_str();
    app.m_password = values.password.c_str();
    app.m_sessionId = checked.sessionId.c_str();
    if (checked.groupId > 0) app.m_groupId = checked.groupId;
    app.m_peerHost = sender.c_str();
    if (values.portText.empty())
      app.m_peerPort.Format("%d", app.m_port);
    else
      app.m_peerPort.Format("%d", LeadingInt(values.portText));
    hadWindows = !app.m_windowStack.empty();
  }
  // As the session check of the program does: the teacher's running activity is this PC's too.
  app.ParseStartAppReply(reply.c_str(), static_cast<int>(reply.size()) + 1);
  if (hadWindows) {
    app.CloseAllDialogs();
    CSingleLock lock(&app.m_stateLock, TRUE);
    app.m_pendingWindowKind = 0;
  }
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    if (app.m_pMainWnd && app.m_pMainWnd->GetSafeHwnd()) PostMessageA(app.m_pMainWnd->GetSafeHwnd(), WM_COMMAND, 822, 0);
  }
  return sender;
}
