#pragma once
// What the tools' dialog tests share: a screenshot into the build tree and a last resort
// that ends a dialog a test left open.
#include <windows.h>

#include <string>

#include "tests/support/shot_path.h"
#include "tests/teacher/app/BoxDriver.h"
#include "tests/teacher/connect/WindowShot.h"

// A screenshot under the build tree's screenshot folder, seen through Wine's drive Z:.
inline bool Shot(CWnd* window, const char* name) { return SaveWindowShot(window->m_hWnd, ShotPath(name).c_str()); }

// Whatever happens, no dialog outlives its test (a bound well beyond the steps' own).
inline void Failsafe(BoxDriver& driver, unsigned ms = 60000) {
  driver.Deadline(ms, [](CWnd* box) { static_cast<CDialog*>(box)->EndDialog(99); });
}
