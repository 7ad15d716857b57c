#include "student/ui/ScreenMode.h"

#include <windows.h>

namespace {
// Written by the user-interface thread (navigation) and read by its modal loops.
volatile LONG g_screenMode = 0;
}  // namespace

int GetScreenMode() { return static_cast<int>(InterlockedCompareExchange(&g_screenMode, 0, 0)); }
void SetScreenMode(int mode) { InterlockedExchange(&g_screenMode, mode); }
bool IsScreenMode(int mode) { return GetScreenMode() == mode; }
