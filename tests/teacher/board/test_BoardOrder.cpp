// Sort orders of the grid and the board: each comparator on a class of cells, the
// board's choice of comparator, and the manual order read from "sorting.ini".
#include <windows.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/temp_folder.h"
#include "teacher/board/BoardOrder.h"

namespace {

constexpr int kNone = 2147483647;
constexpr uint32_t kNoBg = 0xFF000000;

struct Cell {
  CellOrderKeys k;
};

CellOrderKeys Keys(int seat, bool work, int arrival, uint32_t bg = kNoBg, bool picked = false,
                   int colour = 7, int pos = 0) {
  CellOrderKeys k;
  k.seat = seat;
  k.hasWork = work;
  k.arrival = work ? arrival : kNone;
  k.background = bg;
  k.picked = picked;
  k.colour = colour;
  k.sortingPosition = pos;
  return k;
}

std::vector<int> SortedSeats(std::vector<CellOrderKeys> keys, CellComparator cmp) {
  std::vector<Cell> cells;
  for (auto& k : keys) cells.push_back({k});
  std::vector<Cell*> list;
  for (auto& c : cells) list.push_back(&c);
  SortCellList(list, cmp, [](const Cell& c) { return c.k; });
  std::vector<int> seats;
  for (Cell* c : list) seats.push_back(c->k.seat);
  return seats;
}

// One class: seats 1..8 with works arriving out of seat order, two cells without works,
// two picks of different colours and one pick without a colour, a background on three.
std::vector<CellOrderKeys> Class() {
  return {
      Keys(1, true, 30, 0x0000FF, false, 7, 4),
      Keys(2, false, 0, kNoBg, false, 7, 8),
      Keys(3, true, 10, kNoBg, true, 5, 1),
      Keys(4, true, 20, 0x00FF00, true, 2, 7),
      Keys(5, false, 0, 0x0000FF, false, 7, 2),
      Keys(6, true, 5, kNoBg, false, 7, 6),
      Keys(7, true, 40, kNoBg, true, 7, 3),
      Keys(8, true, 15, kNoBg, false, 7, 5),
  };
}

TEST(BoardOrder, GridModesOrderTheClass) {
  struct Case {
    int mode;
    std::vector<int> seats;
  } cases[] = {
      {0, {1, 2, 3, 4, 5, 6, 7, 8}},
      // Works by arrival; the two cells without works sort last (key 2147483647), by seat.
      {1, {6, 3, 8, 4, 1, 7, 2, 5}},
      // Backgrounds ascending as unsigned numbers (red 0x0000FF before green 0x00FF00),
      // then no background; within one, works before empty cells, then seat.
      {2, {1, 5, 4, 3, 6, 7, 8, 2}},
      // Picks first by colour (7 last), then unpicked works, then empty cells; seats.
      {3, {4, 3, 7, 1, 6, 8, 2, 5}},
      // Picks by colour; the unpicked by arrival, empty cells last by seat.
      {4, {4, 3, 7, 6, 8, 1, 2, 5}},
      {5, {3, 5, 7, 1, 8, 6, 4, 2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SortedSeats(Class(), GridSortComparator(c.mode)), c.seats) << "mode " << c.mode;
  EXPECT_EQ(GridSortComparator(6), nullptr);
  EXPECT_EQ(GridSortComparator(-1), nullptr);
}

TEST(BoardOrder, BoardModeChoosesComparatorAndManualOrderReplacesSelection) {
  struct Case {
    int mode;
    bool ini;
    CellComparator expected;
  } cases[] = {
      {0, false, CompareBySeatNumber},      {0, true, CompareBySeatNumber},
      {1, false, CompareByArrival},         {1, true, CompareByArrival},
      {2, false, CompareBySelection},       {2, true, CompareBySortingIni},
      {3, false, CompareBySelectionThenArrival}, {3, true, CompareBySortingIni},
      {4, false, CompareBySortingIni},      {8, true, nullptr},
      {5, false, nullptr},                  {-1, false, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BoardSortComparator(c.mode, c.ini), c.expected) << c.mode << " " << c.ini;
}

TEST(BoardOrder, StableSortKeepsEqualCellsInTheirOrder) {
  // Three cells without works against a work without an arrival number: their
  // equalities are not transitive; the sort still ends and keeps the given order
  // where the comparator says equal.
  std::vector<CellOrderKeys> keys = {Keys(9, true, kNone), Keys(4, false, 0), Keys(2, false, 0),
                                     Keys(7, true, 3)};
  EXPECT_EQ(SortedSeats(keys, CompareByArrival), (std::vector<int>{7, 9, 2, 4}));
  // Equal seats: the earlier cell stays first.
  std::vector<CellOrderKeys> same = {Keys(1, true, 5, 1), Keys(1, true, 5, 2)};
  std::vector<Cell> cells = {{same[0]}, {same[1]}};
  std::vector<Cell*> list = {&cells[0], &cells[1]};
  SortCellList(list, CompareBySeatNumber, [](const Cell& c) { return c.k; });
  EXPECT_EQ(list[0], &cells[0]);
}

TEST(BoardOrder, SortingIniPositionsAndPresence) {
  TempFolder folder;
  std::string ini = folder / "sorting.ini";
  EXPECT_FALSE(HasSortingIni(folder.Path().c_str()));
  EXPECT_FALSE(HasSortingIni(""));
  // Missing seats default to their own number; values are read as three characters.
  EXPECT_EQ(ReadSortingPosition(ini.c_str(), 12), 12);
  folder.Write("sorting.ini", "[Member]\r\n1=0\r\n3=2\r\n4=12345\r\n");
  EXPECT_FALSE(HasSortingIni(folder.Path().c_str()));
  EXPECT_EQ(ReadSortingPosition(ini.c_str(), 3), 2);
  EXPECT_EQ(ReadSortingPosition(ini.c_str(), 4), 123);
  EXPECT_EQ(ReadSortingPosition(ini.c_str(), 5), 5);
  folder.Write("sorting.ini", "[Member]\r\n1=3\r\n");
  EXPECT_TRUE(HasSortingIni(folder.Path().c_str()));
}

}  // namespace
