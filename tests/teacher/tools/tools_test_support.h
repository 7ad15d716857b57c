#pragma once
// What the tools' dialog tests share: a screenshot into the build tree and a last resort
// that ends a dialog a test left open.
#include <windows.h>

#include <string>

#include "tests/teacher/app/BoxDriver.h"
#include "tests/teacher/connect/WindowShot.h"

// A screenshot under the build tree's screenshot folder, seen through Wine's drive Z:.
inline bool Shot(CWnd* window, const char* name) {
  std::string path = "Z:" SCREENSHOT_DIR "/";
  for (char& c : path)
    if (c == '/') c = '\\';
  CreateDirectoryA(path.c_str(), nullptr);
  return SaveWindowShot(window->m_hWnd, (path + name).c_str());
}

// Whatever happens, no dialog outlives its test (a bound well beyond the steps' own).
inline void Failsafe(BoxDriver& driver, unsigned ms = 60000) {
  driver.Deadline(ms, [](CWnd* box) { static_cast<CDialog*>(box)->EndDialog(99); });
}
