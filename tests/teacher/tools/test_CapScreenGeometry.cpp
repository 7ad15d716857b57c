// The result monitor's sizes: the opening size by work area and configured window size,
// the zoom that follows, the cut of a new client size to the work area, and the placement
// rules. Plain arithmetic over a frame of fixed sizes.
#include <gtest/gtest.h>

#include "teacher/tools/MonitorGeometry.h"

namespace {

// A frame of 16 x 39 pixels and a 40-pixel button row: base window 842 x 619.
const MonitorFrame kFrame = {16, 39, 40};

TEST(MonitorGeometry, OpeningSizeByWorkAreaAndWindowSize) {
  struct Case {
    const char* name;
    int workWidth, workHeight, windowSize;
    bool shrunk;
    MonitorSize window;
    int clientWidth, chartHeight;
  } cases[] = {
      {"large area, size 0 keeps the base", 3840, 2160, 0, false, {842, 619}, 826, 540},
      {"large area, size 4 never grows", 3840, 2160, 4, false, {842, 619}, 826, 540},
      {"large area, size 1 is half the height", 3840, 1000, 1, true, {680, 500}, 664, 421},
      {"size 2 is two thirds", 3840, 900, 2, true, {816, 600}, 800, 521},
      {"size 3 is five sixths", 3840, 600, 3, true, {680, 500}, 664, 421},
      {"unknown size keeps the base", 3840, 2160, 7, false, {842, 619}, 826, 540},
      {"small area shrinks to its width", 640, 2000, 0, true, {640, 470}, 624, 391},
      {"small area shrinks to its height", 2000, 480, 4, true, {653, 480}, 637, 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorOpening o = ComputeMonitorOpening(c.workWidth, c.workHeight, kFrame, c.windowSize);
    EXPECT_EQ(c.shrunk, o.shrunk);
    EXPECT_EQ(c.window.width, o.window.width);
    EXPECT_EQ(c.window.height, o.window.height);
    EXPECT_EQ(c.clientWidth, o.clientWidth);
    EXPECT_EQ(c.chartHeight, o.chartHeight);
  }
  MonitorOpening o = ComputeMonitorOpening(1684, 1238, kFrame, 0);
  EXPECT_EQ(1684, o.maxWindow.width);
  EXPECT_EQ(1238, o.maxWindow.height);
}

TEST(MonitorGeometry, ZoomFollowsTheSmallerRatio) {
  struct Case {
    int dpi, chartHeight, clientWidth, zoom;
  } cases[] = {
      {100, 540, 826, 100}, {150, 540, 826, 150}, {100, 270, 826, 50}, {100, 540, 413, 50}, {125, 391, 624, 91},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.zoom, MonitorZoomPercent(c.dpi, c.chartHeight, c.clientWidth)) << c.chartHeight << " " << c.clientWidth;
}

TEST(MonitorGeometry, ClientCutToTheWorkArea) {
  struct Case {
    const char* name;
    int width, height;
    bool resize;
    int cutWidth, cutHeight;
  } cases[] = {
      {"fits", 800, 500, false, 800, 500},
      {"too wide: width cut, height scaled", 2000, 1000, true, 1008, 504},
      {"too high: height cut, width scaled", 800, 1200, true, 487, 731},
      {"both: width first, then height", 3000, 3000, true, 731, 731},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorClientCut cut = CutClientToWork(c.width, c.height, 1024, 770, kFrame);
    EXPECT_EQ(c.resize, cut.resize);
    EXPECT_EQ(c.cutWidth, cut.width);
    EXPECT_EQ(c.cutHeight, cut.height);
  }
}

TEST(MonitorGeometry, PlacementRules) {
  struct Case {
    int position, size, start, workSize, placed, keptInside;
  } cases[] = {
      {100, 200, 0, 1000, 100, 100},    // inside: unchanged
      {-50, 200, 0, 1000, 0, -50},      // before the start: placed at the start
      {900, 200, 0, 1000, 400, 800},    // beyond the end: centred, or moved back to end at the edge
      {10, 1200, 0, 1000, -100, -200},  // larger than the area: centred
      {500, 100, 300, 400, 500, 500},   // an area that starts elsewhere
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.placed, PlaceOnAxis(c.position, c.size, c.start, c.workSize)) << c.position;
    EXPECT_EQ(c.keptInside, KeepEndInside(c.position, c.size, c.start, c.workSize)) << c.position;
  }
}

TEST(MonitorGeometry, MirrorFitAndLargestWindow) {
  EXPECT_EQ((MonitorSize{1920, 1411}), FitAspect(842, 619, 1920, 1440));
  EXPECT_EQ((MonitorSize{1469, 1080}), FitAspect(842, 619, 1920, 1080));
  EXPECT_EQ((MonitorSize{800, 600}), ClampWindowSize(900, 700, {800, 600}));
  EXPECT_EQ((MonitorSize{500, 400}), ClampWindowSize(500, 400, {800, 600}));
}

}  // namespace
