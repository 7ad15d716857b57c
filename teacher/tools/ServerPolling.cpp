#include "teacher/tools/ServerPolling.h"

#include "classlib/dialog.h"
#include "teacher/app/appTavLumora.h"

void StopPollingOnDestroy(CDialog* dialog) {
  dialog->UpdateData(TRUE);
  dialog->KillTimer(kServerPollTimer);
  theApp.PopWindow(dialog);
}
