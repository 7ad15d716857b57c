#pragma once
// What the printing tests share: saved pages read back, the progress dialog with a hook
// on its progress messages, the print dialog with a step inside its modal loop, and
// screenshots under the build tree.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board_window.h"
#include "print_shot.h"
#ifdef SCREENSHOT_DIR
#include "support/shot_path.h"
#endif
#include "teacher/board/dlgPrint.h"
#include "teacher/board/dlgProcessPrint.h"
#include "teacher/connect/WindowShot.h"

namespace print_test {

// A saved page read back.
struct Picture {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Picture ReadPng(const std::string& path) {
  Picture p;
  Image image;
  if (!image.LoadFile(path.c_str(), false, 1)) return p;
  p.width = image.Width();
  p.height = image.Height();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDibSection(p.width, p.height, 24);
  HGDIOBJ old = SelectObject(dc, bitmap);
  image.Draw(dc, 0, 0, p.width, p.height);
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels[static_cast<size_t>(y) * p.width + x] = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return p;
}

// The window as the screen shows it, as a PNG under the build tree.
inline void SaveShot(HWND window, const char* name, bool printed = false) {
#ifdef SCREENSHOT_DIR
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const std::string path = ShotPath(name);
  if (printed ? SavePrintedShot(window, path) : SaveWindowShot(window, path.c_str())) printf("screenshot: %s/%s\n", SCREENSHOT_DIR, name);
#endif
}

inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "*.png").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(data.cFileName);
  while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// The progress dialog with a hook on its progress messages (run on the dialog's thread
// while the worker waits for the answer).
class ProcessPrint : public dlgProcessPrint {
 public:
  std::function<void(ProcessPrint&, int)> onProgress;
  std::vector<std::string> progress;
  bool visibleDuringRun = false;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = dlgProcessPrint::WindowProc(message, wParam, lParam);
    if (message == WM_APP) {
      progress.push_back(reinterpret_cast<const CString*>(wParam)->GetString());
      visibleDuringRun = visibleDuringRun || IsWindowVisible();
      if (onProgress) onProgress(*this, static_cast<int>(progress.size()));
    }
    return result;
  }
};

// Runs the print dialog with steps inside its modal loop.
class PrintDialogRun : public dlgPrint {
 public:
  std::function<void(PrintDialogRun&)> step;

 protected:
  BOOL OnInitDialog() override {
    BOOL result = dlgPrint::OnInitDialog();
    if (m_hWnd) PostMessage(WM_APP + 7);
    return result;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_APP + 7) {
      if (step) step(*this);
      return 0;
    }
    return dlgPrint::WindowProc(message, wParam, lParam);
  }
};

inline std::string Text(CWnd& dialog, int id) {
  char text[128] = {};
  GetDlgItemTextA(dialog.m_hWnd, id, text, sizeof text);
  return text;
}

}  // namespace print_test
