// Monitor choice and the dialog scale rules.
#include <gtest/gtest.h>

#include "teacher/app/MonitorLayout.h"

namespace {

// These handles are only compared with each other and never reach a Windows call, so small made-up
// numbers will do.
HMONITOR Fake(int n) { return reinterpret_cast<HMONITOR>(static_cast<intptr_t>(n)); }

TEST(MonitorLayout_Pick, RowsFromTopThenLeftToRight) {
  // Two monitors side by side on top (listed right first), one below.
  std::vector<MonitorEntry> monitors = {{1920, 0, Fake(1)}, {0, 1080, Fake(2)}, {0, 0, Fake(3)}};
  struct Case {
    int n;
    HMONITOR expected;
  } cases[] = {{1, Fake(3)}, {2, Fake(1)}, {3, Fake(2)}};
  for (const Case& c : cases) {
    // Each case gets its own copy, so it starts from the unsorted order, and the returned index is
    // read against the same list that was passed in.
    std::vector<MonitorEntry> list = monitors;
    int index = PickMonitorIndex(list, c.n);
    ASSERT_GE(index, 0) << c.n;
    EXPECT_EQ(list[index].monitor, c.expected) << c.n;
  }
  std::vector<MonitorEntry> list = monitors;
  // Numbers count from 1, so with three monitors both 4 and 0 are out of range and give -1.
  EXPECT_EQ(PickMonitorIndex(list, 4), -1);
  EXPECT_EQ(PickMonitorIndex(list, 0), -1);
}

// A rate of 0 lets the work area's height choose: 900 gives 100, 1080 gives 150, 1600 gives 200
// and 2160 gives 300. Any other rate here is taken as it is, whatever the height. The result is
// then multiplied by 96 / dpi: 200 at 120 dpi is 160, and 150 at 144 dpi is 100. A dpi of 0 skips
// that correction.
TEST(MonitorLayout_Scale, RateWorkAreaAndDpi) {
  struct Case {
    int rate, height, dpi, expected;
  } cases[] = {
      {0, 1080, 96, 150}, {0, 1080, 144, 100}, {200, 1080, 120, 160}, {0, 900, 96, 100},
      {0, 1600, 96, 200}, {0, 2160, 96, 300},  {100, 2160, 96, 100},  {150, 800, 0, 150},
      {100, 768, 120, 80}, {300, 768, 144, 200}, {150, 768, 120, 120},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DialogScalePercent(c.rate, c.height, c.dpi), c.expected) << c.rate << " " << c.height << " " << c.dpi;
}

// The offset is ten times the chosen percentage, except that 100 % uses the base set at 0. A
// nonzero rate wins over the height, so 200 with a height of 700 still gives 2000. With rate 0 the
// step to the largest set lies between 1999 and 2000.
TEST(MonitorLayout_BitmapSet, OffsetByRateOrWorkArea) {
  struct Case {
    int rate, height, expected;
  } cases[] = {{150, 700, 1500}, {0, 900, 0}, {0, 1200, 1500}, {0, 1999, 2000}, {0, 2000, 3000},
               {100, 2160, 0},   {200, 700, 2000}, {300, 700, 3000}};
  for (const Case& c : cases) EXPECT_EQ(BitmapSetOffset(c.rate, c.height), c.expected) << c.rate << " " << c.height;
}

TEST(MonitorLayout_Select, WholeScreenAndPrimaryAndMissingMonitor) {
  SelectDisplayMonitor(4);  // more than attached: primary
  RECT rect = GetMonitorRect();
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
  RECT area = GetWorkArea();
  RECT system;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &system, 0);
  EXPECT_TRUE(EqualRect(&area, &system));

  SelectDisplayMonitor(1);  // one monitor here: it is the primary one
  rect = GetMonitorRect();
  EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXSCREEN));

  // -1 spans the whole virtual screen, and the work area then equals the monitor rectangle, with
  // no task bar cut out.
  SelectDisplayMonitor(-1);
  rect = GetMonitorRect();
  area = GetWorkArea();
  EXPECT_EQ(rect.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_TRUE(EqualRect(&rect, &area));

  // The whole-screen layout does not follow windows; a numbered one does. A marker
  // rectangle shows whether the update ran (with one monitor it would read the same).
  const RECT marker = {1, 2, 3, 4};
  g_monitorLayout->workArea = marker;
  g_monitorLayout->monitorRect = marker;
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 10, 10, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  UpdateMonitorFromWindow(window);
  RECT after = GetWorkArea();
  RECT afterMonitor = GetMonitorRect();
  EXPECT_TRUE(EqualRect(&after, &marker));
  EXPECT_TRUE(EqualRect(&afterMonitor, &marker));
  // Only the flag changes and the markers stay in place, so real values afterwards can only come
  // from the second update.
  g_monitorLayout->wholeScreen = false;
  UpdateMonitorFromWindow(window);
  after = GetWorkArea();
  afterMonitor = GetMonitorRect();
  EXPECT_TRUE(EqualRect(&after, &system));
  EXPECT_EQ(afterMonitor.right - afterMonitor.left, GetSystemMetrics(SM_CXSCREEN));
  DestroyWindow(window);
  // The layout is global and outlives this test, so a new selection follows the values set by hand
  // above.
  SelectDisplayMonitor(0);
}

}  // namespace
