// Stand-ins for the classroom-connection members (shares, classroom discovery, board
// link) until that code is built. None of them pretends: discovery finds no classroom
// configuration, share checks and connections fail, nothing is sent, and the board
// server thread ends at once. Remove this file when teacher/connect defines them.
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"

int appTavLumora::DetectClassroom() { return 0; }

int appTavLumora::ShareExists(CString, CString& remoteName) {
  remoteName.Empty();
  return ERROR_NOT_SUPPORTED;
}

int appTavLumora::ConnectShare(CString, CString&) { return ERROR_NOT_SUPPORTED; }

int appTavLumora::DisconnectShare(CString) { return ERROR_NOT_CONNECTED; }

// Registers with no blackboard PC: the teacher PC works alone.
int appTavLumora::ConnectBoard(int) { return 0; }

int appTavLumora::SendBoardCommand(CString, UINT, int, const char*, char*) { return 0; }

void appTavLumora::StopBoardServer(CWinThread* thread) {
  if (!thread || !thread->m_hThread) return;
  if (WaitForSingleObject(thread->m_hThread, 4000) == WAIT_TIMEOUT) TerminateThread(thread->m_hThread, 1);
}

UINT __cdecl BoardServerThread(LPVOID) {
  LogWarn("board server not available in this build", "ClassroomLinkPending.cpp", "BoardServerThread()");
  return 0;
}
