#include "student/ui/ScreenMode.h"

namespace {
// Written and read on the user-interface thread only (navigation and modal loops).
int g_ownScreenMode = 0;
int* g_screenMode = &g_ownScreenMode;
}  // namespace

int GetScreenMode() { return *g_screenMode; }
void SetScreenMode(int mode) { *g_screenMode = mode; }
bool IsScreenMode(int mode) { return GetScreenMode() == mode; }
void BindScreenMode(int* store) { g_screenMode = store ? store : &g_ownScreenMode; }
