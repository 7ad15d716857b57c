// Page geometry of printed and exported works, and the two-column walk of a text work.
#include <gtest/gtest.h>

#include <string>

#include "teacher/board/PrintLayout.h"

namespace {

TEST(PrintLayout, PageAreasFromTheDeviceResolution) {
  struct Case {
    bool printing, labels;
    int horz, vert, dpi;
    PrintBox content, band;
  } cases[] = {
      {false, true, 0, 0, 0, {30, 52, 1132, 668}, {30, 12, 1132, 40}},
      {false, false, 0, 0, 0, {30, 12, 1132, 668}, {30, 12, 1132, 40}},
      // 300 dpi: 5 mm = 59, 2 mm = 23, 12 mm = 141, 10 mm = 118.
      {true, true, 3300, 2400, 300, {59, 141, 3241, 2377}, {59, 23, 3241, 118}},
      {true, false, 3300, 2400, 300, {59, 23, 3241, 2377}, {59, 23, 3241, 118}},
      // No resolution: no margins.
      {true, true, 800, 600, 0, {0, 0, 800, 600}, {0, 0, 800, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.printing << c.labels << " " << c.dpi);
    PrintPageLayout page = LayoutPrintPage(c.printing, c.labels, c.horz, c.vert, c.dpi, c.dpi);
    EXPECT_EQ(c.content.left, page.content.left);
    EXPECT_EQ(c.content.top, page.content.top);
    EXPECT_EQ(c.content.right, page.content.right);
    EXPECT_EQ(c.content.bottom, page.content.bottom);
    EXPECT_EQ(c.band.top, page.labelBand.top);
    EXPECT_EQ(c.band.bottom, page.labelBand.bottom);
  }
}

TEST(PrintLayout, PictureFitsCentredKeepingItsAspect) {
  const PrintBox content = {30, 52, 1132, 668};
  PrintBox page = FitPictureInto(content, 1162, 680);
  EXPECT_EQ(616, page.Height());
  EXPECT_EQ(1052, page.Width());
  EXPECT_EQ(55, page.left);
  PrintBox square = FitPictureInto(content, 10, 10);
  EXPECT_EQ(616, square.Width());
  EXPECT_EQ((30 + 1132 - 616) / 2, square.left);
  EXPECT_EQ(0, FitPictureInto(content, 0, 10).Width());
}

// Every character 10 wide, 8 high: a line is 10 further down; columns of 5 characters
// on a 100-wide content area.
std::vector<PlacedChar> Walk(const std::u16string& text, int bottom) {
  return LayoutTwoColumns(text, PrintBox{0, 0, 100, bottom}, [](size_t, size_t) { return CharExtent{10, 8}; });
}

TEST(PrintLayout, TextWrapsAtTheColumnAndGoesOnInTheSecond) {
  // Seven characters: five on the first line, two wrapped.
  std::vector<PlacedChar> placed = Walk(u"abcdefg", 100);
  ASSERT_EQ(7u, placed.size());
  EXPECT_EQ(40, placed[4].x);
  EXPECT_EQ(0, placed[5].x);
  EXPECT_EQ(10, placed[5].y);

  // A line feed is placed but not drawn; the next character starts a line.
  placed = Walk(u"a\nb", 100);
  ASSERT_EQ(3u, placed.size());
  EXPECT_FALSE(placed[1].drawn);
  EXPECT_EQ(0, placed[2].x);
  EXPECT_EQ(10, placed[2].y);

  // Bottom 20: lines at 0, 10, 20; the fourth goes to the top of the second column.
  placed = Walk(u"a\nb\nc\nd", 20);
  ASSERT_EQ(7u, placed.size());
  EXPECT_EQ(20, placed[4].y);
  EXPECT_EQ(50, placed[6].x);
  EXPECT_EQ(0, placed[6].y);

  // A surrogate pair is one character of two units.
  placed = Walk(u"\xD83D\xDE00z", 100);
  ASSERT_EQ(2u, placed.size());
  EXPECT_EQ(2u, placed[0].units);
  EXPECT_EQ(2u, placed[1].index);
}

TEST(PrintLayout, TextFillingBothColumnsStopsAtTheEndOfTheSecond) {
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += u"x\n";
  // Three lines a column: six lines in all, never back over the second column.
  std::vector<PlacedChar> placed = Walk(text, 20);
  int drawn = 0;
  for (const PlacedChar& c : placed) {
    drawn += c.drawn;
    if (c.drawn && c.x >= 50) { EXPECT_LE(c.y, 20); }
  }
  EXPECT_EQ(6, drawn);
}

}  // namespace
