#pragma once
// Windows of another program on this PC, seen and pressed from outside as a teacher's
// hand would: its top-level windows, their texts and buttons, their pictures. Every wait
// has a bound.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/teacher/connect/WindowShot.h"

namespace tour {

inline std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

inline std::string TextOf(HWND window) {
  char text[2048] = {};
  DWORD_PTR got = 0;
  // Another process's control answers WM_GETTEXT itself; GetWindowText would only read
  // the caption kept by the system.
  if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                           &got))
    GetWindowTextA(window, text, sizeof text);
  return text;
}

inline DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// The visible top-level windows of the process, in z-order (topmost first).
inline std::vector<HWND> VisibleWindows(DWORD pid) {
  struct Walk {
    DWORD pid;
    std::vector<HWND> found;
  } walk{pid, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* w = reinterpret_cast<Walk*>(param);
        if (ProcessOf(window) == w->pid && IsWindowVisible(window)) w->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return walk.found;
}

inline HWND FindTopWindow(DWORD pid, const char* cls, const char* title = nullptr) {
  for (HWND window = FindWindowExA(nullptr, nullptr, cls, title); window;
       window = FindWindowExA(nullptr, window, cls, title))
    if (ProcessOf(window) == pid) return window;
  return nullptr;
}

// Every descendant window of the parent.
inline std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Polls the condition every 50 ms until it holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(50);
  }
}

// A button of a dialog pressed as its click reports it.
inline bool Press(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button)) != FALSE;
}

// The window's thread has handled what was queued for it (or the time is up).
inline void LetItRun(HWND window, DWORD ms = 3000) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ms, &ignored);
}

// The window's place on the screen as it stands now, without asking it to paint: for a
// window whose thread is busy (a notice during a long step).
inline bool ScreenShot(HWND window, const std::string& path) {
  RECT r;
  if (!GetWindowRect(window, &r) || r.right <= r.left || r.bottom <= r.top) return false;
  BITMAPINFOHEADER header = {sizeof header, r.right - r.left, r.bottom - r.top, 1, 24};
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (dib) {
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, header.biWidth, header.biHeight, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    GdiFlush();
    ok = EncodePng(&header, bits, path.c_str(), false);
    DeleteObject(dib);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

// The window as the screen shows it, after its own painting has run.
inline bool Shot(HWND window, const std::string& path) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  LetItRun(window);
  Sleep(200);  // the paint follows the queued messages; a picture only, nothing is proved by it
  return SaveWindowShot(window, path.c_str());
}

}  // namespace tour
