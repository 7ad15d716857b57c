// Board and camera commands that several screens share.
#include <cstdlib>

#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardScreens.h"

int SendCloseScreens(appTavLumora& app) {
  char state[2048] = {};
  app.BuildScreenState(state, sizeof state, 0);
  CString host, port;
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    host = app.m_peerHost;
    port = app.m_peerPort;
  }
  if (host.IsEmpty()) return 0;
  char reply[kBoardReplyMax] = {};
  int length = app.SendBoardCommand(host, static_cast<UINT>(atol(port)), 402, state, reply);
  if (length <= 0) LogWarn("board command 402 got no reply", "ScreenCommands.cpp", "SendCloseScreens");
  return length;
}

LRESULT OpenCameraForWindow(appTavLumora& app, CWnd* window) {
  CWnd* main = AfxGetMainWnd();
  if (!main) return 0;
  app.m_cameraOwner = window;
  LRESULT result = main->SendMessage(WM_COMMAND, 32794, 0);
  app.m_cameraOwner = nullptr;
  return result;
}
