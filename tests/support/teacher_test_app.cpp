// theApp of the test programs (the program's own is in teacher/app/main.cpp). It works
// in a folder of its own below the temporary folder, with a settings file made
// beforehand, so its construction shows nothing and touches nothing of the build.
#include <windows.h>

#include "teacher/app/appTavLumora.h"
#include "teacher/app/demo/DcWindowTarget.h"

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

namespace {
// Stroke viewers draw through the DC target in the test programs. Under Wine each present
// of a window target on a child window raises an X error on Wine's drawing thread, and
// Xlib can deadlock handling it while the user-interface thread waits on the X server (a
// screen capture, for one): the program hangs. Tests of the window target set their own.
DcWindowTarget g_testViewerTarget;
struct TestViewerTarget {
  TestViewerTarget() { strokeViewerHelper::s_windowTargetSeam = &g_testViewerTarget; }
} g_testViewerTargetHook;
}  // namespace
