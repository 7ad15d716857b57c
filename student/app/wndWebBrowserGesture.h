#pragma once
// Subclasses the browser's inner "Internet Explorer_Server" window to take touch
// gestures: panning stays the page's, a press-and-tap opens the bookmarks.
#include <windows.h>

#include "classlib/wnd.h"
#include "student/ui/GestureSuper.h"

class wndWebBrowserGesture : public CWnd, public GestureSuper {
  DECLARE_DYNAMIC(wndWebBrowserGesture)
 public:
  wndWebBrowserGesture();
  ~wndWebBrowserGesture() override;

  void GetGestureConfigs(std::vector<GESTURECONFIG>* out) override;
  bool OnGesture(const GESTUREINFO& info) override;
  // Lets go of the window (subclassed or only remembered) when it has one.
  void Release();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()
};

// The first descendant of parent, in EnumChildWindows order, whose class is exactly
// "Internet Explorer_Server"; null when there is none.
HWND FindBrowserServerWindow(HWND parent);
