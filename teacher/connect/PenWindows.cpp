#include "teacher/connect/PenWindows.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Null handles, handles that are no window and hidden windows are never taken.
bool Usable(HWND window) { return window && IsWindow(window) && IsWindowVisible(window); }

std::string Title(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, 255);
  return text;
}

std::string ClassOf(HWND window) {
  char text[256] = {};
  GetClassNameA(window, text, 255);
  return text;
}

void Add(LPARAM list, HWND window) { reinterpret_cast<std::vector<HWND>*>(list)->push_back(window); }

}  // namespace

BOOL CALLBACK FindPenWindowProc(HWND window, LPARAM list) {
  if (!Usable(window)) return TRUE;
  const std::string title = Title(window), name = ClassOf(window);
  if ((title == "Scribvane" || title == "ペンソフト") && !name.empty() && name.find("KELTO") == std::string::npos)
    Add(list, window);
  return TRUE;
}

BOOL CALLBACK FindPenToolbarProc(HWND window, LPARAM list) {
  if (!Usable(window)) return TRUE;
  const std::string name = ClassOf(window);
  if (name.find("SysShadow") != std::string::npos) {
    if (!IsIconic(window)) ShowWindow(window, SW_HIDE);
    return TRUE;
  }
  if ((name.find("KELTO_PenSoftware_ToolBarWnd") != std::string::npos && Title(window) == "ペンソフト") ||
      name.find("KELTO_PresentationSupportCtrlDlg") != std::string::npos)
    Add(list, window);
  return TRUE;
}

BOOL CALLBACK FindInkrestWindowProc(HWND window, LPARAM list) {
  if (!Usable(window)) return TRUE;
  HWND parent = GetParent(window);
  if (!parent) return TRUE;
  const std::string title = Title(parent);
  if (title == "Inkrest " || title == "Inkrest") Add(list, window);
  return TRUE;
}
