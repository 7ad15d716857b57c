#pragma once
// Sort orders of the thumbnail grid. The keys of a cell are gathered once per sort (the
// manual order comes from "sorting.ini", which is not read again per comparison); the
// comparators then work on the keys alone, so they are plain and testable.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "classlib/cstring.h"

struct CellOrderKeys {
  int seat = 0;
  bool hasWork = false;
  int arrival = 2147483647;  // arrival key of the work; a cell without one sorts last
  uint32_t background = 0xFF000000;  // 0xFF000000: no background colour
  bool picked = false;
  int colour = 7;  // select colour index; 7 none
  int sortingPosition = 0;  // position in "sorting.ini"
};

// Each returns < 0 when a comes first, > 0 when b does, 0 when they are equal.
int CompareBySeatNumber(const CellOrderKeys& a, const CellOrderKeys& b);
int CompareByArrival(const CellOrderKeys& a, const CellOrderKeys& b);
int CompareByKeyThenSeat(const CellOrderKeys& a, const CellOrderKeys& b);
int CompareBySelection(const CellOrderKeys& a, const CellOrderKeys& b);
int CompareBySelectionThenArrival(const CellOrderKeys& a, const CellOrderKeys& b);
int CompareBySortingIni(const CellOrderKeys& a, const CellOrderKeys& b);

using CellComparator = int (*)(const CellOrderKeys&, const CellOrderKeys&);

// The grid's sort modes 0 to 5 (SortCells); null for any other mode.
CellComparator GridSortComparator(int mode);
// What the board's ApplySortMode sorts with for its sort mode: the bits 0 (arrival) and
// 1 (selection) of the mode, 8 (manual order) and other values sort nothing (null).
// Modes 2 and 3 follow a saved manual order when the lesson has one.
CellComparator BoardSortComparator(int sortMode, bool hasSortingIni);

// A seat's position in a "sorting.ini" (section [Member]); the seat number itself when
// the seat has none. The value is read as at most three characters, as it is written.
int ReadSortingPosition(const char* sortingIni, int seat);
// Whether the lesson folder's "sorting.ini" holds a manual order (key "1" above 0).
bool HasSortingIni(const CString& lessonFolder);

// Sorts cells with a comparator on their keys. The sort is stable (a merge sort): equal
// cells keep their order, and a comparator whose equalities are not transitive (cells
// without works against a work without an arrival number) cannot upset it.
template <class Cell, class KeysOf>
void SortCellList(std::vector<Cell*>& cells, CellComparator compare, KeysOf keysOf) {
  if (!compare || cells.size() < 2) return;
  std::vector<CellOrderKeys> keys;
  keys.reserve(cells.size());
  for (Cell* cell : cells) keys.push_back(keysOf(*cell));
  std::vector<size_t> order(cells.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return compare(keys[a], keys[b]) < 0; });
  std::vector<Cell*> sorted;
  sorted.reserve(cells.size());
  for (size_t i : order) sorted.push_back(cells[i]);
  cells.swap(sorted);
}
