// The board's tool strip and grid in each of the four positions, and the side switch of
// the vertical column, as arithmetic on the client size and the base units.
#include <windows.h>
#include <gtest/gtest.h>

#include <map>

#include "teacher/board/BoardLayout.h"

namespace {

std::map<int, ControlPlace> ById(const std::vector<ControlPlace>& places) {
  std::map<int, ControlPlace> m;
  for (const ControlPlace& p : places) m[p.id] = p;
  return m;
}

struct Expect {
  int id, x, y;
};

BoardLayoutInput Input(int position, int dlgPosition = 0, int counters = 0) {
  BoardLayoutInput in;
  in.width = 800;
  in.height = 600;
  in.btnPosition = position;
  in.dlgPosition = dlgPosition;
  in.counterHeights = counters;
  in.units = {8, 16};  // one dialog unit = 2 pixels both ways: C = 20
  return in;
}

void ExpectPlaces(const BoardLayoutInput& in, std::initializer_list<Expect> expects) {
  auto m = ById(ComputeBoardLayout(in));
  for (const Expect& e : expects) {
    ASSERT_TRUE(m.count(e.id)) << e.id;
    EXPECT_EQ(m[e.id].x, e.x) << "position " << in.btnPosition << " id " << e.id;
    EXPECT_EQ(m[e.id].y, e.y) << "position " << in.btnPosition << " id " << e.id;
  }
}

TEST(BoardLayout, RowAtTheTop) {
  // 1052 is 32 pixels wide: w = 32, t = 10; the end group counts from the right edge.
  ExpectPlaces(Input(0), {{1021, 0, 0}, {813, 0, 0}, {815, 100, 0}, {1026, 0, 24},
                          {1034, 228, 24}, {1052, 424, 24}, {1023, 662, 24}, {1024, 662, 40},
                          {1025, 662, 44}, {1039, 694, 24}, {1040, 726, 24}, {1041, 758, 24},
                          {801, 0, 56}});
  auto m = ById(ComputeBoardLayout(Input(0)));
  EXPECT_EQ(m[801].cx, 800);
  EXPECT_EQ(m[801].cy, 544);
  EXPECT_EQ(m[1021].cx, 800);
  EXPECT_EQ(m[1021].cy, 20);
  EXPECT_FALSE(m[1026].size);
  // The hidden switch and the hidden label stay where they are.
  EXPECT_EQ(m.count(1022) + m.count(1051), 0u);
}

TEST(BoardLayout, RowAtTheBottom) {
  ExpectPlaces(Input(2), {{1021, 0, 0}, {1026, 0, 564}, {1052, 424, 564}, {1023, 640, 564},
                          {1024, 640, 580}, {1025, 640, 584}, {1039, 672, 564},
                          {1040, 704, 564}, {1041, 736, 564}, {801, 0, 20}});
  auto m = ById(ComputeBoardLayout(Input(2)));
  EXPECT_EQ(m[801].cy, 544);
}

TEST(BoardLayout, ColumnsFollowTheRowOrderAndDlgPosition) {
  // Left column: x = 2 ux; the switch strip at the right edge.
  ExpectPlaces(Input(1), {{1021, 40, 0}, {813, 40, 0}, {815, 140, 0}, {1022, 790, 20},
                          {1026, 4, 0}, {1027, 4, 34}, {1042, 4, 36}, {1043, 4, 68},
                          {1052, 4, 424}, {1023, 4, 0}, {1024, 4, 16}, {1025, 4, 18},
                          {1039, 4, 472}, {1040, 4, 506}, {1041, 4, 564}, {801, 40, 20}});
  // Bottom alignment: the last button ends where the bottom group begins.
  ExpectPlaces(Input(1, 2), {{1026, 4, 48}, {1052, 4, 472}});
  // Centred below the counters.
  ExpectPlaces(Input(1, 1, 30), {{1026, 4, 39}});
  // Right column: x = W - 18 ux, switch and caption at the left.
  ExpectPlaces(Input(3), {{1021, 0, 0}, {1022, 0, 20}, {1026, 764, 0}, {1041, 764, 564},
                          {801, 10, 20}});
  auto m = ById(ComputeBoardLayout(Input(3)));
  EXPECT_EQ(m[801].cx, 750);
  EXPECT_EQ(m[801].cy, 580);
  EXPECT_EQ(m[1022].cx, 10);
  EXPECT_EQ(m[1022].cy, 580);
  EXPECT_EQ(m[1021].cx, 760);
}

TEST(BoardLayout, GridBelowTheRowUsesHorizontalUnits) {
  BoardLayoutInput in = Input(0);
  in.units = {6, 16};  // ux = 1.5 px, uy = 2 px
  RECT g = ComputeBoardGridRect(in);
  EXPECT_EQ(g.top, 20 + 30 - 3);
  in.btnPosition = 1;
  g = ComputeBoardGridRect(in);
  EXPECT_EQ(g.left, 30);
  EXPECT_EQ(g.right - g.left, 800 - 30 - 10);
}

TEST(BoardLayout, NarrowRowPlacesTheEndGroupFromTheRightEvenOverButtons) {
  BoardLayoutInput in = Input(0);
  in.width = 300;
  auto m = ById(ComputeBoardLayout(in));
  EXPECT_EQ(m[1041].x, 300 - 32 - 10);
  EXPECT_LT(m[1023].x, m[1052].x);  // overlaps the row; nothing is hidden for lack of room
}

TEST(BoardLayout, DesignRects) {
  DialogUnits du{6, 13};
  RECT r;
  ASSERT_TRUE(BoardDesignRectPixels(1029, du, &r));
  EXPECT_EQ(r.left, MulDiv(50, 6, 4));
  EXPECT_EQ(r.right, MulDiv(68, 6, 4));
  EXPECT_EQ(r.top, MulDiv(2, 13, 8));
  EXPECT_EQ(r.bottom, MulDiv(18, 13, 8));
  EXPECT_FALSE(BoardDesignRect(1054, &r));
  EXPECT_FALSE(BoardDesignRect(0, &r));
}

int YFromMap(int id, void* context) { return (*static_cast<std::map<int, int>*>(context))[id]; }

TEST(BoardLayout, DockSwitchTwiceReturnsEveryControl) {
  DialogUnits du{8, 16};
  auto start = ById(ComputeBoardLayout(Input(1)));
  std::map<int, int> ys;
  for (auto& [id, p] : start) ys[id] = p.y;
  DockSwitch toRight = ComputeDockSwitch(1, 800, du, YFromMap, &ys);
  EXPECT_EQ(toRight.newPosition, 3);
  EXPECT_EQ(toRight.dockRight, 1);
  EXPECT_STREQ(toRight.switchCaption, "<");
  EXPECT_EQ(toRight.moves.size(), 28u);  // caption, switch, 25 column controls, grid
  auto right = ById(toRight.moves);
  auto reference = ById(ComputeBoardLayout(Input(3)));
  for (int id : kBoardColumnControls) {
    EXPECT_EQ(right[id].x, 764) << id;
    EXPECT_EQ(right[id].y, start[id].y) << id;
  }
  EXPECT_EQ(right[801].x, reference[801].x);
  EXPECT_EQ(right[1021].x, 0);
  EXPECT_EQ(right[1022].x, 0);

  DockSwitch back = ComputeDockSwitch(3, 800, du, YFromMap, &ys);
  EXPECT_EQ(back.newPosition, 1);
  EXPECT_EQ(back.dockRight, 0);
  EXPECT_STREQ(back.switchCaption, ">");
  for (const ControlPlace& p : back.moves) EXPECT_EQ(p.x, start[p.id].x) << p.id;

  for (int row : {0, 2}) {
    DockSwitch none = ComputeDockSwitch(row, 800, du, YFromMap, &ys);
    EXPECT_EQ(none.newPosition, row);
    EXPECT_TRUE(none.moves.empty());
  }
}

}  // namespace
