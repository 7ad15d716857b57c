// Stand-ins for the classroom-connection members (shares, classroom discovery) until
// that code is built. None of them pretends: discovery finds no classroom configuration,
// share checks and connections fail. Remove this file when teacher/connect defines them.
#include "teacher/app/appTavLumora.h"

int appTavLumora::DetectClassroom() { return 0; }

int appTavLumora::ShareExists(CString, CString& remoteName) {
  remoteName.Empty();
  return ERROR_NOT_SUPPORTED;
}

int appTavLumora::ConnectShare(CString, CString&) { return ERROR_NOT_SUPPORTED; }

int appTavLumora::DisconnectShare(CString) { return ERROR_NOT_CONNECTED; }
