#pragma once
// Helpers of the popup box tests: a box run modally and driven through its message
// queue by steps (each step posts input and then the next step, so input and steps
// are taken in order by the box's own modal loop), clicks at the centre of a scene
// control, and a screenshot of the box's window taken from the screen.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "classlib/app.h"
#include "student/ui/ScreenMode.h"
#include "student/ui/d2dControllerSuper.h"
#include "student/ui/d2dResourceFactory.h"
#include "student/ui/d2dSceneSuper.h"
#include "ui_test_support.h"

namespace box_test {

constexpr UINT WM_TEST_STEP = WM_APP + 0x377;
using Step = std::function<void(HWND)>;

// The box class with steps run inside its modal loop, a failure box that records its
// text instead of waiting for a person, and a build that can be made to throw.
template <class Box>
class Driven : public Box {
public:
  std::vector<Step> steps;
  std::vector<std::wstring> failures;
  std::string throwText;  // non-empty (or throwEmpty): the build throws this after set-up
  bool throwEmpty = false;
  size_t stepsRun = 0;

  d2dSceneSuper* Scene() const {
    return this->GetController() ? this->GetController()->GetActiveSceneObject() : nullptr;
  }

protected:
  void SetUpController(d2dControllerSuper* controller) override {
    Box::SetUpController(controller);
    if (throwEmpty || !throwText.empty()) throw std::runtime_error(throwText);
  }
  void ShowFailure(const std::wstring& text) override { failures.push_back(text); }
  void AfterBuild() override {
    Box::AfterBuild();
    this->PostMessage(WM_TEST_STEP, 0, 0);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TEST_STEP) {
      if (stepsRun < steps.size()) {
        Step step = steps[stepsRun++];
        step(this->m_hWnd);
        this->PostMessage(WM_TEST_STEP, 0, 0);
      }
      return 0;
    }
    return Box::WindowProc(message, wParam, lParam);
  }
};

inline POINT CentreOf(d2dSceneSuper* scene, int id) {
  d2dControlSuper* control = scene ? scene->FindControl(id) : nullptr;
  if (!control) return POINT{-1, -1};
  D2D1_RECT_F r = control->GetRect();
  return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}

inline void PostClick(HWND window, POINT at, bool twice = false) {
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, ui_test::At(at.x, at.y));
  PostMessageW(window, WM_LBUTTONUP, 0, ui_test::At(at.x, at.y));
  if (twice) {
    PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, ui_test::At(at.x, at.y));
    PostMessageW(window, WM_LBUTTONUP, 0, ui_test::At(at.x, at.y));
  }
}

inline void PostKey(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

// Changing the screen mode ends the box; the loop notices at its next message.
inline void ChangeScreenMode(HWND window) {
  SetScreenMode(GetScreenMode() + 7);
  PostMessageW(window, WM_NULL, 0, 0);
}

struct ScreenModeReset {
  ~ScreenModeReset() { SetScreenMode(0); }
};

inline std::wstring ScreenshotFolder() {
  std::string dir = SCREENSHOT_DIR;
  std::wstring wide(dir.begin(), dir.end());
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return L"Z:" + wide;
}

// The window as it shows on the screen: 24-bit rows, blue first.
struct WindowShot {
  int width = 0, height = 0;
  std::vector<BYTE> bgr;
  // Pixels near a colour (0xRRGGBB).
  int Count(uint32_t rgb) const {
    auto within = [](int a, int b) { return a - b < 8 && b - a < 8; };
    int count = 0;
    for (size_t i = 0; i + 2 < bgr.size(); i += 3)
      if (within(bgr[i + 2], (rgb >> 16) & 0xFF) && within(bgr[i + 1], (rgb >> 8) & 0xFF) && within(bgr[i], rgb & 0xFF))
        ++count;
    return count;
  }
};

inline WindowShot CaptureWindow(HWND window) {
  // Under Wine a frame drawn right after the window is mapped may not reach the screen:
  // the window is shown, then drawn twice with a pause.
  if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNA);
  for (int pass = 0; pass < 2; ++pass) {
    Sleep(200);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
  }
  Sleep(200);
  RECT r;
  GetWindowRect(window, &r);
  WindowShot shot;
  shot.width = r.right - r.left;
  shot.height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = shot.width;
  info.bmiHeader.biHeight = -shot.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, shot.width, shot.height, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  GdiFlush();
  const BYTE* p = static_cast<const BYTE*>(bits);
  shot.bgr.resize(static_cast<size_t>(shot.width) * shot.height * 3);
  for (size_t i = 0; i < static_cast<size_t>(shot.width) * shot.height; ++i) {
    shot.bgr[i * 3] = p[i * 4];
    shot.bgr[i * 3 + 1] = p[i * 4 + 1];
    shot.bgr[i * 3 + 2] = p[i * 4 + 2];
  }
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

// The window as it shows on the screen, saved as a PNG under the build tree.
inline bool SaveWindowPng(HWND window, const wchar_t* name, WindowShot* out = nullptr) {
  WindowShot shot = CaptureWindow(window);
  std::wstring folder = ScreenshotFolder();
  CreateDirectoryW(folder.c_str(), nullptr);
  std::wstring path = folder + L"\\" + name;
  bool saved = theResourceFactory.SaveBitmapAsPng(shot.bgr.data(), shot.bgr.size(), static_cast<UINT>(shot.width),
                                                  static_cast<UINT>(shot.height), static_cast<UINT>(shot.width * 3), path);
  std::printf("screenshot: %s/%ls\n", SCREENSHOT_DIR, name);
  if (out) *out = std::move(shot);
  return saved;
}

inline RECT MonitorOf(HWND window, RECT* workArea = nullptr) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  if (workArea) *workArea = info.rcWork;
  return info.rcMonitor;
}

}  // namespace box_test
