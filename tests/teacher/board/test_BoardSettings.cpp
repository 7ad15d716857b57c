// The board's two grid sizes from [socialboad] unitmax and unitmax2.
#include <gtest/gtest.h>

#include "teacher/board/BoardSettings.h"

namespace {

TEST(BoardSettings, GridSizesFromTheSettings) {
  struct Case {
    const char* unitmax;
    const char* unitmax2;
    bool portrait;
    int cols, rows;
    bool autoNormal;
    int cols2, rows2;
    bool autoSecond;
  } cases[] = {
      {"5x4", "", false, 5, 4, false, 0, 0, false},
      {"5x4", "", true, 4, 5, false, 0, 0, false},   // portrait swaps a given grid
      {"", "", true, 7, 6, true, 0, 0, false},       // the fitted grid is not swapped
      {"5x", "", false, 7, 6, true, 0, 0, false},
      {"5x4x3", "", false, 7, 6, true, 0, 0, false},
      {"axb", "", false, 7, 6, true, 0, 0, false},
      {"5ax4", "", false, 7, 6, true, 0, 0, false},
      {"60x0", "", false, 50, 1, false, 0, 0, false},
      {"-3x99999999999", "", false, 1, 50, false, 0, 0, false},
      {"5x4", "3x1", true, 4, 5, false, 3, 2, false},  // no swap and rows at least 2
      {"5x4", "3x", false, 5, 4, false, 0, 0, false},  // 2 characters: no second grid
      {"5x4", "3xa", false, 5, 4, false, 4, 3, true},  // longer, malformed: fitted half roster
      {"5x4", "31", false, 5, 4, false, 0, 0, false},  // 2 characters: no second grid
      {"5x4", "0x0x", false, 5, 4, false, 1, 2, false},  // strtok skips the empty end
      {"5x4", "0x1", false, 5, 4, false, 1, 2, false},
  };
  for (const Case& c : cases) {
    BoardGridSizes s = ResolveBoardGridSizes(c.unitmax, c.unitmax2, c.portrait, 7, 6, 4, 3);
    EXPECT_EQ(s.cols, c.cols) << c.unitmax << " / " << c.unitmax2;
    EXPECT_EQ(s.rows, c.rows) << c.unitmax << " / " << c.unitmax2;
    EXPECT_EQ(s.autoNormal, c.autoNormal) << c.unitmax;
    EXPECT_EQ(s.cols2, c.cols2) << c.unitmax2;
    EXPECT_EQ(s.rows2, c.rows2) << c.unitmax2;
    EXPECT_EQ(s.autoSecond, c.autoSecond) << c.unitmax2;
  }
  int c = 0, r = 0;
  EXPECT_FALSE(ParseGridSize(nullptr, &c, &r));
  EXPECT_FALSE(ParseGridSize("x", &c, &r));
  EXPECT_TRUE(ParseGridSize("x3x4", &c, &r));  // empty parts are skipped, as strtok does
  EXPECT_EQ(c, 3);
}

}  // namespace
