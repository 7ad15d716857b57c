// Picks and colour marks on the shown cells: the run of picked works, picking the next
// ones, the colour-choice table, and the selection state text the blackboard PC gets.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teacher/board/BoardPicks.h"

namespace {

struct Cell {
  int m_userKey = 0;
  int m_seat = 0;
  BYTE m_picked = 0;
  int m_selectColour = 7;
  bool work = true;
};

auto HasWork = [](const Cell& c) { return c.work; };

// Cells from a pattern: 'P' picked work, 'w' unpicked work, 'e' empty, 'E' picked empty.
struct Row {
  std::vector<Cell> cells;
  std::vector<Cell*> list;
  explicit Row(const char* pattern) {
    for (int i = 0; pattern[i]; ++i) {
      Cell c;
      c.m_seat = i + 1;
      c.m_userKey = 100 + i;
      c.m_picked = pattern[i] == 'P' || pattern[i] == 'E';
      c.work = pattern[i] == 'P' || pattern[i] == 'w';
      cells.push_back(c);
    }
    for (Cell& c : cells) list.push_back(&c);
  }
  std::string Picks() const {
    std::string s;
    for (const Cell& c : cells) s += c.m_picked ? '1' : '0';
    return s;
  }
};

TEST(BoardPicks, PickedRunEnd) {
  struct Case {
    const char* pattern;
    int end;
  } cases[] = {
      {"wwww", 0},     // nothing picked
      {"EEww", 0},     // picked cells without works do not count
      {"PPww", 2},     // run at the start: next work at 2
      {"wPPw", 3},
      {"wPeP", 4},     // an empty cell does not break the run; runs to the end
      {"PwP", 0},      // an unpicked work between two picks: no single run
      {"PPee", 4},
      {"PeEw", 3},
  };
  for (const Case& c : cases) {
    Row r(c.pattern);
    EXPECT_EQ(PickedCellRunEnd(r.list, HasWork), c.end) << c.pattern;
  }
}

TEST(BoardPicks, PickNextLeavesNoSingleStraggler) {
  struct Case {
    const char* pattern;
    int start, count, picked;
    const char* after;
  } cases[] = {
      {"wwwww", -1, 2, 2, "11000"},
      {"wwwww", 0, 4, 5, "11111"},   // one left after four: picked too
      {"wwwww", 0, 3, 3, "11100"},   // two left: stay
      {"wwwww", 0, 1, 1, "10000"},   // a count of one never takes the straggler
      {"wewew", 2, 1, 1, "00100"},
      {"wPwew", 0, 2, 3, "11101"},   // the last work is the only one left after two
      {"wwwww", 0, 0, -1, "00000"},
      {"www", 4, 2, -1, "000"},
      {"www", 3, 2, -1, "000"},
  };
  for (const Case& c : cases) {
    Row r(c.pattern);
    EXPECT_EQ(PickNextCells(r.list, c.start, c.count, HasWork), c.picked) << c.pattern;
    EXPECT_EQ(r.Picks(), c.after) << c.pattern << " from " << c.start << " count " << c.count;
  }
}

TEST(BoardPicks, QueriesOnPicks) {
  Row r("ewEw");
  EXPECT_EQ(CountPickedCells(r.list, HasWork), 1);
  EXPECT_EQ(FirstPickedCell(r.list, HasWork), 2);
  EXPECT_TRUE(AllPickedCellsEmpty(r.list, HasWork));
  Row none("ww");
  EXPECT_FALSE(AllPickedCellsEmpty(none.list, HasWork));
  EXPECT_EQ(FirstPickedCell(none.list, HasWork), -1);
  Row mixed("EP");
  EXPECT_FALSE(AllPickedCellsEmpty(mixed.list, HasWork));
}

TEST(BoardPicks, ColourChoicesKeepOnePerColourAndAddTheNext) {
  Row r("PPwPwP");
  r.cells[0].m_selectColour = 2;
  r.cells[1].m_selectColour = 2;  // second of colour 2: not kept
  r.cells[3].m_selectColour = 0;
  r.cells[5].m_selectColour = 7;  // "no colour" has slot 7, which keeping ignores
  ColourChoices table;
  EXPECT_EQ(CollectCellColourChoices(r.list, table, HasWork), 3);
  EXPECT_EQ(table.seats[2], 1);
  EXPECT_EQ(table.seats[0], 4);
  EXPECT_EQ(table.seats[7], 6);
  EXPECT_EQ(table.extra, 3);
  KeepCellColourChoices(r.list, table, true);
  EXPECT_EQ(r.Picks(), "101100");
  EXPECT_EQ(r.cells[2].m_selectColour, 7);
  KeepCellColourChoices(r.list, table, false);
  EXPECT_EQ(r.Picks(), "100100");
}

TEST(BoardPicks, SelectionStateRoundTrip) {
  Row r("PwwP");
  r.cells[0].m_selectColour = 6;
  r.cells[3].m_selectColour = 7;
  std::string text;
  EXPECT_EQ(FormatCellSelectionState(text, r.list), 4);
  EXPECT_EQ(text, "100+1+6:101+0+7:102+0+7:103+1+7");
  std::string more = "x";
  FormatSelectionItems(more, {{5, 0, 1}});
  EXPECT_EQ(more, "x:5+0+1");

  Row other("wwww");
  EXPECT_EQ(ApplyCellSelectionState(other.list, text.c_str()), 4);
  EXPECT_EQ(other.Picks(), "1001");
  EXPECT_EQ(other.cells[0].m_selectColour, 6);
  EXPECT_EQ(other.cells[1].m_selectColour, 7);
}

TEST(BoardPicks, BrokenSelectionTextsAreSkipped) {
  struct Case {
    const char* text;
    int read;
    const char* picks;
  } cases[] = {
      {"", 0, "000"},
      {"100+1", 0, "000"},             // two numbers
      {"100+1+2+3", 0, "000"},         // four numbers
      {"100+2+0", 0, "000"},           // picked is 0 or 1
      {"100+1+8", 0, "000"},           // colour 0 to 7
      {"100+1+-1", 0, "000"},
      {"100+1+x", 0, "000"},
      {"abc+1+0", 0, "000"},
      {"99999999999+1+0", 0, "000"},   // beyond an int
      {"100+1+0:::101+x+1:102+1+3", 2, "101"},
      {"555+1+0:101+1+0", 2, "010"},   // unknown key read, applied to nothing
      {"100+1+0:", 1, "100"},
      {"+1+0", 0, "000"},
  };
  for (const Case& c : cases) {
    Row r("www");
    EXPECT_EQ(ApplyCellSelectionState(r.list, c.text), c.read) << c.text;
    EXPECT_EQ(r.Picks(), c.picks) << c.text;
  }
  Row r("www");
  EXPECT_EQ(ApplyCellSelectionState(r.list, nullptr), 0);
}

}  // namespace
