#pragma once
// Helpers of the student program's window tests: OLE for the test thread, screenshots
// into the build tree, and steps that run inside a modal loop once its window is up.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>

#include "student/ui/d2dResourceFactory.h"
#include <string>
#include <vector>

namespace app_test {

class OleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { OleInitialize(nullptr); }
  void TearDown() override { OleUninitialize(); }
};
inline ::testing::Environment* const kOleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

#ifdef SCREENSHOT_DIR
// A file in the build tree's screenshot folder, seen from Wine (drive Z: is the host's root).
inline std::wstring ScreenshotPath(const wchar_t* name) {
  std::string dir = SCREENSHOT_DIR;
  std::wstring wide(dir.begin(), dir.end());
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  CreateDirectoryW((L"Z:" + wide).c_str(), nullptr);
  return L"Z:" + wide + L"\\" + name;
}
// A window as it shows on the screen (Direct2D windows are read from the screen, not from
// their own device context), saved as PNG. Under Wine a frame drawn right after the window
// is mapped may not reach the screen: it is drawn twice with a pause first.
inline bool PhotographWindow(HWND window, const wchar_t* name) {
  for (int pass = 0; pass < 2; ++pass) {
    Sleep(200);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
  }
  Sleep(200);
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  const UINT stride = ((static_cast<UINT>(width) * 3 + 3) / 4) * 4;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  bool saved = theResourceFactory.SaveBitmapAsPng(bits, static_cast<size_t>(stride) * height, width, height, stride,
                                                  ScreenshotPath(name));
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return saved;
}
#endif

// Runs queued steps one per timer tick (every 100 ms) on this thread, so they run inside
// whatever modal loop is running at that moment. A step answering false is tried again
// on the next tick (waiting for a window), for at most 30 s.
class Steps {
 public:
  using Step = std::function<bool()>;
  explicit Steps(std::vector<Step> steps) : m_steps(std::move(steps)) {
    s_current = this;
    m_timer = SetTimer(nullptr, 0, 100, Tick);
  }
  ~Steps() {
    KillTimer(nullptr, m_timer);
    s_current = nullptr;
  }
  bool Done() const { return m_next >= m_steps.size(); }
  bool GaveUp() const { return m_gaveUp; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Steps* self = s_current;
    if (!self || self->Done() || self->m_running) return;
    self->m_running = true;  // a step may open a modal loop of its own
    size_t index = self->m_next;
    bool ok = self->m_steps[index]();
    if (self == s_current) {
      if (ok) {
        if (self->m_next == index) ++self->m_next;
        self->m_waitingSince = 0;
      } else if (!self->m_waitingSince) {
        self->m_waitingSince = GetTickCount64();
      } else if (GetTickCount64() - self->m_waitingSince > 30000) {
        self->m_gaveUp = true;
        self->m_next = self->m_steps.size();
      }
      self->m_running = false;
    }
  }
  static inline Steps* s_current = nullptr;
  std::vector<Step> m_steps;
  size_t m_next = 0;
  ULONGLONG m_waitingSince = 0;  // when the current step first answered false
  bool m_running = false;
  bool m_gaveUp = false;
  UINT_PTR m_timer = 0;
};

// The thread's visible top-level window with this caption (null: any caption) other than `except`.
inline HWND FindThreadWindow(const wchar_t* caption, HWND except = nullptr) {
  struct Search {
    const wchar_t* caption;
    HWND except;
    HWND found;
  } search = {caption, except, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (window == s->except || !IsWindowVisible(window)) return TRUE;
        if (s->caption) {
          wchar_t text[256] = {};
          GetWindowTextW(window, text, 256);
          if (lstrcmpW(text, s->caption) != 0) return TRUE;
        }
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline std::wstring WindowText(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

}  // namespace app_test
