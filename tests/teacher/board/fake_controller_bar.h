#pragma once
// A stroke controller bar stand-in: a plain child window of the viewer, playing or not as
// the viewer sets it.
#include <windows.h>

#include "teacher/board/strokeViewerHelper.h"

class FakeBar : public StrokeControllerBar {
 public:
  explicit FakeBar(HWND window) : m_window(window) {}
  ~FakeBar() override {
    if (IsWindow(m_window)) DestroyWindow(m_window);
  }
  HWND GetHwnd() const override { return m_window; }
  bool IsSkipChecked() const override { return false; }
  bool IsPlayingScheme() const override { return m_playing; }
  void SetPlayingScheme(bool playing) override { m_playing = playing; }
  HWND m_window;
  bool m_playing = false;
};

inline StrokeControllerBar* MakeFakeBar(strokeViewerHelper* viewer) {
  HWND bar = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 120, 40, viewer->m_hWnd, nullptr, nullptr, nullptr);
  return new FakeBar(bar);
}
