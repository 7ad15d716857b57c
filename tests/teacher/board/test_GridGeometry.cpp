// Geometry of the thumbnail grid: pitches, hit tests with their gaps and caption band,
// cell rectangles, the cell size for a layout, the fitted grid, scroll codes and the
// cells a scroll repaints.
#include <windows.h>
#include <gtest/gtest.h>

#include "teacher/board/GridGeometry.h"

namespace {

// 180 x 106 pictures, frame 1, caption 22: pitches 190 x 130.
GridGeometry Grid(int shown = 40, int scroll = 0) {
  GridGeometry g;
  g.cellWidth = 180;
  g.cellHeight = 106;
  g.frameWidth = 1;
  g.captionHeight = 22;
  g.clientWidth = 1000;
  g.clientHeight = 600;
  g.columns = GridGeometry::ColumnsFor(g.clientWidth, g.PitchX());
  g.scrollPos = scroll;
  g.shownCount = shown;
  return g;
}

TEST(GridGeometry, PitchesColumnsRows) {
  GridGeometry g = Grid();
  EXPECT_EQ(g.PitchX(), 190);
  EXPECT_EQ(g.PitchY(), 130);
  EXPECT_EQ(g.columns, 5);  // (1000 - 4) / 190
  EXPECT_EQ(g.VisibleRows(), 5);  // ceil(600 / 130)
  EXPECT_EQ(GridGeometry::ColumnsFor(100, 190), 1);  // narrower than one pitch
  EXPECT_EQ(GridGeometry::ColumnsFor(0, 0), 1);
}

TEST(GridGeometry, HitTestGapsAndCaption) {
  GridGeometry g = Grid();
  struct Case {
    int x, y;
    int index;
    bool caption;
  } cases[] = {
      {3, 50, -1, false},        // the margin
      {50, 3, -1, false},
      {4 + 4, 10, 0, false},     // first pixel after the left gap
      {4 + 3, 10, -1, false},    // in the 4-pixel gap left of cell 0
      {4 + 186, 10, -1, false},  // gap on the right of cell 0 (x' 186..189)
      {4 + 190 + 2, 10, -1, false},  // 2 pixels left of cell 1's picture area: a gap
      {4 + 190 + 4, 10, 1, false},
      {100, 4 + 107, 0, false},  // last frame row
      {100, 4 + 108, 0, true},   // first caption row
      {100, 4 + 129, 0, true},
      {100, 4 + 130, 5, false},  // next row
      {999, 50, -1, false},      // right of the fifth column
      {1000, 50, -1, false},     // outside the client
  };
  for (const Case& c : cases) {
    bool caption = false;
    EXPECT_EQ(g.HitTest({c.x, c.y}, &caption), c.index) << c.x << "," << c.y;
    EXPECT_EQ(caption, c.caption) << c.x << "," << c.y;
  }
  RECT hit;
  EXPECT_EQ(g.HitTest({4 + 190 + 50, 4 + 130 + 20}, nullptr, &hit), 6);
  EXPECT_EQ(hit.left, 194);
  EXPECT_EQ(hit.right, 376);
  EXPECT_EQ(hit.top, 130);
  EXPECT_EQ(hit.bottom, 260);
  // Past the last cell; with scrolling the rows count from the scroll position.
  EXPECT_EQ(Grid(7).HitTest({4 + 190 * 2 + 50, 4 + 130 + 20}), -1);
  EXPECT_EQ(Grid(40, 2).HitTest({50, 50}), 10);
}

TEST(GridGeometry, CellRects) {
  GridGeometry g = Grid(40, 2);
  RECT r;
  EXPECT_FALSE(g.CellRect(9, &r));  // above the first visible row
  EXPECT_EQ(r.right, 0);
  ASSERT_TRUE(g.CellRect(10, &r));
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 4);
  EXPECT_EQ(r.right, 194);
  EXPECT_EQ(r.bottom, 134);
  ASSERT_TRUE(g.CellRect(23, &r));
  EXPECT_EQ(r.left, 4 + 190 * 3);
  EXPECT_EQ(r.top, 4 + 130 * 2);
  ASSERT_TRUE(g.CellRect(34, &r));  // the fifth visible row, cut at the bottom
  EXPECT_FALSE(g.CellRect(35, &r));
}

TEST(GridGeometry, CellSizeForALayout) {
  // 4 x 3 in 1000 x 600: by height (196 - 24) / 546, by width (249 - 10) / 933.
  SIZE s = LayoutCellSize(1000, 600, 4, 3, 1, 22);
  double scale = std::min(((596 / 3.0) - 24) / 546, ((996 / 4.0) - 10) / 933);
  EXPECT_EQ(s.cx, static_cast<int>(scale * 933));
  EXPECT_EQ(s.cy, static_cast<int>(scale * 546));
  SIZE tiny = LayoutCellSize(10, 10, 4, 3, 1, 22);
  EXPECT_EQ(tiny.cx, 1);
  EXPECT_EQ(tiny.cy, 1);
}

TEST(GridGeometry, FittedGrids) {
  struct Case {
    int width, height, count;
    int cols, rows;
  } cases[] = {
      {1920, 1040, 0, 1, 1},
      {1920, 1040, 1, 1, 1},
      {1920, 1040, 40, 7, 6},
      {1920, 1040, 4, 2, 2},
      {1040, 1920, 40, 5, 8},
      {1366, 728, 30, 6, 5},
  };
  for (const Case& c : cases) {
    int cols = 0, rows = 0;
    FitGridFor(c.width, c.height, c.count, 1, 22, &cols, &rows);
    EXPECT_EQ(cols, c.cols) << c.width << "x" << c.height << " " << c.count;
    EXPECT_EQ(rows, c.rows) << c.width << "x" << c.height << " " << c.count;
    EXPECT_GE(cols * rows, c.count);
  }
}

TEST(GridGeometry, ScrollCodes) {
  // 40 cells in 5 columns: range 0..7, page 4, highest position 4.
  struct Case {
    int code, pos, thumb, expected;
  } cases[] = {
      {SB_LINEUP, 0, 0, 0},     {SB_LINEUP, 3, 0, 2},      {SB_LINEDOWN, 4, 0, 4},
      {SB_LINEDOWN, 1, 0, 2},   {SB_PAGEUP, 3, 0, 0},      {SB_PAGEDOWN, 1, 0, 4},
      {SB_TOP, 3, 0, 0},        {SB_BOTTOM, 0, 0, 4},      {SB_THUMBTRACK, 0, 9, 4},
      {SB_THUMBPOSITION, 2, -1, 0}, {SB_THUMBPOSITION, 2, 3, 3}, {SB_ENDSCROLL, 2, 0, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScrollPositionFor(c.code, c.pos, 7, 4, c.thumb), c.expected) << c.code << " " << c.pos;
  EXPECT_EQ(ScrollPositionFor(SB_BOTTOM, 0, 2, 4, 0), 0);  // no bar: nowhere to go
}

TEST(GridGeometry, ScrollRepaintsOnlyTheRowsThatCameIntoView) {
  GridGeometry g = Grid(40, 0);
  int first, end;
  g.scrollPos = 1;
  CellsToRepaintAfterScroll(g, 0, 1, &first, &end);
  EXPECT_EQ(first, 20);  // the row cut at the bottom before, and everything after
  EXPECT_EQ(end, 40);
  g.scrollPos = 1;
  CellsToRepaintAfterScroll(g, 3, 1, &first, &end);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(end, 15);
  CellsToRepaintAfterScroll(g, 1, 1, &first, &end);
  EXPECT_EQ(first, end);
}

}  // namespace
