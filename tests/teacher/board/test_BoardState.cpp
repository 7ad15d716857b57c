// The board-state text between the two PCs: what a board writes, what a received text
// changes (each field only as a number in its range), and the cut for large classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teacher/board/BoardState.h"

namespace {

BoardState Before() {
  BoardState s;
  s.sortMode = 2;
  s.names = 1;
  s.emphasis = 1;
  s.selectColor = 3;
  s.selectionDisplay = 1;
  return s;
}

}  // namespace

TEST(BoardState, FormatsEveryFieldAndEveryCell) {
  BoardState s = Before();
  std::vector<SelectionItem> items = {{12, 1, 2}, {13, 0, 7}, {-1, 0, 7}};
  EXPECT_EQ("2,1,1,3,1,12+1+2:13+0+7:-1+0+7", FormatBoardStateText(s, items));
  EXPECT_EQ("2,1,1,3,1,", FormatBoardStateText(s, {}));
}

TEST(BoardState, ReceivedFieldsOutOfRangeOrBrokenChangeNothing) {
  struct Case {
    const char* text;
    int sort, names, emphasis, colour, selection;
    unsigned taken;
  } cases[] = {
      {"8,0,2,6,1,", 8, 0, 2, 6, 1, 0x1F},
      {"0,0,0,0,0", 0, 0, 0, 0, 0, 0x1F},
      {"4,2,3,7,2", 2, 1, 1, 3, 0, 0},          // every value out of range
      {"-1,x,1e,+2,01", 2, 1, 1, 3, 1, 0x10},  // signs, letters; "01" is the number 1
      {"3,,,1", 3, 1, 1, 3, 0, 0x3},           // empty fields do not count
      {"1", 1, 1, 1, 3, 0, 0x1},                // missing fields: the flag is 0
      {"", 2, 1, 1, 3, 0, 0},
      {"99999999999,1", 2, 1, 1, 3, 0, 0x2},
      {"1 ,1", 2, 1, 1, 3, 0, 0x2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BoardState s = Before();
    ParseBoardStateText(c.text, s);
    EXPECT_EQ(c.sort, s.sortMode);
    EXPECT_EQ(c.names, s.names);
    EXPECT_EQ(c.emphasis, s.emphasis);
    EXPECT_EQ(c.colour, s.selectColor);
    EXPECT_EQ(c.selection, s.selectionDisplay);
    EXPECT_EQ(c.taken, s.taken);
    EXPECT_FALSE(s.hasSelection);
  }
  BoardState s = Before();
  ParseBoardStateText(nullptr, s);
  EXPECT_EQ(2, s.sortMode);
}

TEST(BoardState, SixthFieldIsTheSelectionText) {
  BoardState s;
  ParseBoardStateText("1,0,0,0,0,12+1+2:13+0+7", s);
  EXPECT_TRUE(s.hasSelection);
  EXPECT_EQ("12+1+2:13+0+7", s.selection);
  ParseBoardStateText("1,0,0,0,0,", s);
  EXPECT_FALSE(s.hasSelection);
}

TEST(BoardState, RoundTrip) {
  BoardState s = Before();
  std::vector<SelectionItem> items = {{12, 1, 2}, {13, 0, 7}, {14, 1, 7}};
  BoardState back;
  ParseBoardStateText(FormatBoardStateText(s, items).c_str(), back);
  EXPECT_EQ(2, back.sortMode);
  EXPECT_EQ(1, back.names);
  EXPECT_EQ(1, back.emphasis);
  EXPECT_EQ(3, back.selectColor);
  EXPECT_EQ(1, back.selectionDisplay);
  std::vector<SelectionItem> got = ParseSelectionItems(back.selection.c_str());
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(14, got[2].userKey);
  EXPECT_EQ(1, got[2].picked);
}

// A class too large for the text sends only the cells a fresh board would not show as
// they are: picked or coloured ones.
TEST(BoardState, LargeClassKeepsPickedAndColouredCells) {
  BoardState s;
  std::vector<SelectionItem> items;
  for (int key = 100000; key < 100100; ++key) items.push_back({key, key == 100050 ? 1 : 0, key == 100070 ? 4 : 7});
  std::string text = FormatBoardStateText(s, items);
  EXPECT_EQ("0,0,0,0,0,100050+1+7:100070+0+4", text);
  items.resize(60);  // 60 items of 11 characters fit
  text = FormatBoardStateText(s, items);
  EXPECT_LE(text.size(), kBoardStateMax);
  EXPECT_EQ(60u, ParseSelectionItems(text.substr(10).c_str()).size());
}
