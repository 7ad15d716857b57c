#pragma once
// The monitor the teacher program shows its screens on, and the scale of its dialogs.
// Every screen that places itself reads the chosen monitor's rectangles through
// GetWorkArea and GetMonitorRect.
#include <windows.h>

#include <vector>

struct MonitorEntry {
  int left;
  int top;
  HMONITOR monitor;
};

struct MonitorLayout {
  MonitorLayout();  // InitMonitorLayout: the primary monitor

  bool wholeScreen = false;  // [Config] MonitorNumber -1: the whole virtual screen
  std::vector<MonitorEntry> monitors;
  RECT monitorRect = {0, 0, 0, 0};
  RECT workArea = {0, 0, 0, 0};

  void UsePrimaryMonitor();
  void UseMonitor(HMONITOR monitor);
};

// The one layout of the program and the lock over its rectangles.
extern MonitorLayout* g_monitorLayout;
extern CRITICAL_SECTION MonitorLayoutLock;

// 0 automatic, or 100, 150, 200 or 300 from [Config] WindowRate.
extern int WindowRatePercent;

BOOL CALLBACK EnumMonitorProc(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);

// Chooses the monitor once at start-up: -1 the whole virtual screen, 0 the primary
// monitor, n >= 1 the n-th monitor counted by rows from the top, left to right.
void SelectDisplayMonitor(int n);

// The n-th (from 1) monitor in rows from the top, left to right; -1 when there are
// fewer than n. Sorts the list.
int PickMonitorIndex(std::vector<MonitorEntry>& monitors, int n);

RECT GetWorkArea();
RECT GetMonitorRect();

// Follows the monitor the window is on (unless the whole screen is in use).
void UpdateMonitorFromWindow(HWND window);

// Font scale of dialogs in per cent, and its rule with the inputs given.
int GetDialogScalePercent();
int DialogScalePercent(int windowRatePercent, int workAreaHeight, int dpi);

// Offset of the picture set drawn for the current scale: 0, 1500, 2000 or 3000.
int GetBitmapSetOffset();
int BitmapSetOffset(int windowRatePercent, int workAreaHeight);
