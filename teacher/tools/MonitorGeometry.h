#pragma once
// Sizes and places of the quiz result monitor: the page's design size kept as the
// window's aspect, the opening size by the configured window size, the cut to the work
// area, the zoom that scales the page, and the placement rules. Plain arithmetic.

// The chart pages' design size.
constexpr int kMonitorPageWidth = 826;
constexpr int kMonitorPageHeight = 540;

// What the window adds around the chart: frame (window minus client) and the button row.
struct MonitorFrame {
  int frameWidth = 0;
  int frameHeight = 0;
  int buttonRowHeight = 0;
};

struct MonitorSize {
  int width = 0;
  int height = 0;
  bool operator==(const MonitorSize& o) const { return width == o.width && height == o.height; }
};

// The base window: the design page plus the button row and the frame.
MonitorSize MonitorBaseWindow(const MonitorFrame& frame);

// Target window height by [Analyzer] WindowSize: 1 half the work height, 2 two thirds,
// 3 five sixths, 4 the whole, anything else the base height.
int MonitorTargetHeight(int windowSize, int workHeight, int baseHeight);

struct MonitorOpening {
  MonitorSize window;     // the window's size
  int clientWidth = 0;    // and what follows from it
  int chartHeight = 0;
  bool shrunk = false;    // scale below 1: the window is smaller than the base
  MonitorSize maxWindow;  // largest window of the design aspect in the work area
};

// The size at opening (and after a switch of page): never larger than the base, smaller
// when the work area or the configured height asks for it.
MonitorOpening ComputeMonitorOpening(int workWidth, int workHeight, const MonitorFrame& frame, int windowSize);

// The page's optical zoom: the screen's per cent scaled by the smaller of the chart
// height's and the client width's ratio to the design size, rounded.
int MonitorZoomPercent(int dpiPercent, int chartHeight, int clientWidth);

// A new client size cut to the work area (width first, then height, each keeping the
// aspect); resize tells that the window must be resized to the cut size plus the frame.
struct MonitorClientCut {
  bool resize = false;
  int width = 0;
  int height = 0;
};
MonitorClientCut CutClientToWork(int clientWidth, int clientHeight, int workWidth, int workHeight,
                                 const MonitorFrame& frame);

// The placement rule on one axis: the larger of the position and the work area's start;
// centred in the work area when the window would then end beyond it.
int PlaceOnAxis(int position, int size, int workStart, int workSize);
// Moved back (left or up) so that the window ends at the work area's end when it sticks out.
int KeepEndInside(int position, int size, int workStart, int workSize);

// The largest size of the given aspect that fits the work area (the mirror's size).
MonitorSize FitAspect(int width, int height, int workWidth, int workHeight);

// A window size limited to the largest one (WM_WINDOWPOSCHANGING).
MonitorSize ClampWindowSize(int width, int height, const MonitorSize& largest);
