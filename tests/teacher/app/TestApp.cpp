// theApp of the test programs (the program's own is in teacher/app/main.cpp). It works
// in a folder of its own below the temporary folder, with a settings file made
// beforehand, so its construction shows nothing and touches nothing of the build.
#include <windows.h>

#include "teacher/app/appTavLumora.h"

namespace {

CString PrepareTestProgramFolder() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  CString folder;
  folder.Format("%stavlumora_theapp_%lu", temp, GetCurrentProcessId());
  CreateDirectoryA(folder, nullptr);
  // Wine reuses process ids: a folder left by an earlier run must not lend it its settings.
  DeleteFileA(folder + "\\DODAZOZUV.INI");
  WritePrivateProfileStringA("system", "log", "INFO", folder + "\\DODAZOZUV.INI");
  return folder;
}

}  // namespace

appTavLumora theApp(PrepareTestProgramFolder());
