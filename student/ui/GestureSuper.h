#pragma once
// Touch set-up of windows that take pen or touch input: the tablet pen service
// property, and a mix-in that configures gestures and answers the tablet queries.
#include <windows.h>
#include <vector>

#ifndef WM_TABLET_QUERYSYSTEMGESTURESTATUS
#define WM_TABLET_QUERYSYSTEMGESTURESTATUS 0x02CC
#endif

// Flags of the pen service property and of the system-gesture query.
constexpr DWORD kTabletFlagsNoPressAndHold = 0x10319;  // press-and-hold, tap feedback, flicks off
constexpr DWORD kTabletFlagsPressAndHold = 0x10318;    // the same with press-and-hold left on

void SetTabletPenServiceProperty(HWND window, DWORD flags, bool includeChildren);

class GestureSuper {
public:
  GestureSuper() = default;
  virtual ~GestureSuper();
  GestureSuper(const GestureSuper&) = delete;
  GestureSuper& operator=(const GestureSuper&) = delete;

  // The owner's window procedure offers every message here first.
  virtual bool FilterMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void GetGestureConfigs(std::vector<GESTURECONFIG>* out);
  virtual bool OnGesture(const GESTUREINFO& info);

  bool LoadGestureApi();
  void FreeGestureApi();
  void OnGestureNotify(HWND window);
  bool OnGestureMessage(LPARAM lParam);

  DWORD GetTabletFlags() const { return m_tabletFlags; }

protected:
  using SetGestureConfigFn = BOOL(WINAPI*)(HWND, DWORD, UINT, PGESTURECONFIG, UINT);
  using GetGestureInfoFn = BOOL(WINAPI*)(HGESTUREINFO, PGESTUREINFO);

  DWORD m_tabletFlags = kTabletFlagsNoPressAndHold;
  HMODULE m_user32 = nullptr;
  SetGestureConfigFn m_setGestureConfig = nullptr;
  GetGestureInfoFn m_getGestureInfo = nullptr;
};
