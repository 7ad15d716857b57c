#include "teacher/app/MonitorLayout.h"

#include <algorithm>

MonitorLayout* g_monitorLayout = nullptr;
CRITICAL_SECTION MonitorLayoutLock;
int WindowRatePercent = 0;

namespace {

// Built in this order: the layout, then its lock (a failure to make the lock ends the
// program before it starts).
MonitorLayout g_layout;

struct LayoutLockInit {
  LayoutLockInit() {
    if (!InitializeCriticalSectionAndSpinCount(&MonitorLayoutLock, 0)) ExitProcess(1);
  }
  ~LayoutLockInit() { DeleteCriticalSection(&MonitorLayoutLock); }
} g_layoutLockInit;

class LayoutHold {
 public:
  LayoutHold() { EnterCriticalSection(&MonitorLayoutLock); }
  ~LayoutHold() { LeaveCriticalSection(&MonitorLayoutLock); }
  LayoutHold(const LayoutHold&) = delete;
  LayoutHold& operator=(const LayoutHold&) = delete;
};

int WorkAreaHeight() {
  RECT area = GetWorkArea();
  return area.bottom - area.top;
}

}  // namespace

MonitorLayout::MonitorLayout() {
  g_monitorLayout = this;
  UsePrimaryMonitor();
}

void MonitorLayout::UsePrimaryMonitor() {
  monitorRect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT area;
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
    workArea = area;
  else
    workArea = monitorRect;
}

void MonitorLayout::UseMonitor(HMONITOR monitor) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) {
    UsePrimaryMonitor();
    return;
  }
  monitorRect = info.rcMonitor;
  workArea = info.rcWork;
}

BOOL CALLBACK EnumMonitorProc(HMONITOR monitor, HDC, LPRECT rect, LPARAM) {
  if (g_monitorLayout && rect) g_monitorLayout->monitors.push_back({rect->left, rect->top, monitor});
  return TRUE;
}

int PickMonitorIndex(std::vector<MonitorEntry>& monitors, int n) {
  if (n < 1 || static_cast<size_t>(n) > monitors.size()) return -1;
  std::stable_sort(monitors.begin(), monitors.end(), [](const MonitorEntry& a, const MonitorEntry& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  return n - 1;
}

void SelectDisplayMonitor(int n) {
  MonitorLayout& layout = *g_monitorLayout;
  LayoutHold hold;
  if (n == -1) {
    layout.wholeScreen = true;
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    layout.monitorRect = {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                          top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    layout.workArea = layout.monitorRect;
  } else if (n >= 1) {
    layout.monitors.clear();
    EnumDisplayMonitors(nullptr, nullptr, EnumMonitorProc, 0);
    int index = PickMonitorIndex(layout.monitors, n);
    if (index >= 0)
      layout.UseMonitor(layout.monitors[index].monitor);
    else
      layout.UsePrimaryMonitor();
  } else {
    layout.UsePrimaryMonitor();
  }
}

RECT GetWorkArea() {
  LayoutHold hold;
  return g_monitorLayout->workArea;
}

RECT GetMonitorRect() {
  LayoutHold hold;
  return g_monitorLayout->monitorRect;
}

void UpdateMonitorFromWindow(HWND window) {
  LayoutHold hold;
  if (g_monitorLayout->wholeScreen) return;
  g_monitorLayout->UseMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

int DialogScalePercent(int windowRatePercent, int workAreaHeight, int dpi) {
  int p = windowRatePercent;
  if (p == 0) p = workAreaHeight < 1000 ? 100 : workAreaHeight < 1500 ? 150 : workAreaHeight < 2000 ? 200 : 300;
  if (dpi <= 0) dpi = 96;
  return (p * 96 * 2 + dpi) / (2 * dpi);  // nearest, halves up (all values positive)
}

int GetDialogScalePercent() {
  int dpi = 96;
  if (HDC screen = GetDC(nullptr)) {
    dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  return DialogScalePercent(WindowRatePercent, WorkAreaHeight(), dpi);
}

int BitmapSetOffset(int windowRatePercent, int workAreaHeight) {
  if (windowRatePercent == 0)
    return workAreaHeight < 1000 ? 0 : workAreaHeight < 1500 ? 1500 : workAreaHeight < 2000 ? 2000 : 3000;
  if (windowRatePercent == 100) return 0;
  return windowRatePercent * 10;
}

int GetBitmapSetOffset() { return BitmapSetOffset(WindowRatePercent, WorkAreaHeight()); }
