#pragma once
// Picks, colour marks and the selection state text of the grid's shown cells, as plain
// functions over the cell list (any cell type with m_picked, m_selectColour, m_seat and
// m_userKey; HasWork tells whether a cell shows a work).
#include <cstdio>
#include <string>
#include <vector>

constexpr int kNoSelectColour = 7;

// One item of the selection state text the blackboard PC rebuilds its picks from.
struct SelectionItem {
  int userKey = 0;
  int picked = 0;
  int colour = kNoSelectColour;
};

// Appends "%d+%d+%x" per item, joined with ":" (a ":" also before the first item when the
// text is not empty); returns the item count.
int FormatSelectionItems(std::string& text, const std::vector<SelectionItem>& items);
// Reads the items of a selection state text. The text comes from the other PC: only an
// item of exactly three decimal numbers with picked 0 or 1 and a colour 0 to 7 is taken;
// anything else is skipped. Returns the items taken.
std::vector<SelectionItem> ParseSelectionItems(const char* text);

// The colour-choice table of CollectColourChoices: a seat per select colour (eight) and
// one extra seat (the first unpicked cell with a work); -1 when unset.
struct ColourChoices {
  int seats[8];
  int extra;
  ColourChoices() { Reset(); }
  void Reset() {
    for (int& s : seats) s = -1;
    extra = -1;
  }
};

template <class Cell, class HasWork>
int CountPickedCells(const std::vector<Cell*>& cells, HasWork) {
  int n = 0;
  for (const Cell* c : cells) n += c->m_picked ? 1 : 0;
  return n;
}

template <class Cell, class HasWork>
int FirstPickedCell(const std::vector<Cell*>& cells, HasWork) {
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i]->m_picked) return static_cast<int>(i);
  return -1;
}

// At least one cell picked and none of the picked ones has a work.
template <class Cell, class HasWork>
bool AllPickedCellsEmpty(const std::vector<Cell*>& cells, HasWork hasWork) {
  bool any = false;
  for (const Cell* c : cells) {
    if (!c->m_picked) continue;
    if (hasWork(*c)) return false;
    any = true;
  }
  return any;
}

// The end of the one unbroken run of picked cells with works: the position of the first
// unpicked cell with a work after it, or the list size. 0 when no cell with a work is
// picked or the picked ones are split by an unpicked cell with a work. Cells without
// works never break the run.
template <class Cell, class HasWork>
int PickedCellRunEnd(const std::vector<Cell*>& cells, HasWork hasWork) {
  int n = static_cast<int>(cells.size());
  int i = 0;
  while (i < n && !(cells[i]->m_picked && hasWork(*cells[i]))) ++i;
  if (i == n) return 0;
  int end = -1;
  for (; i < n; ++i) {
    const Cell* c = cells[i];
    if (!hasWork(*c)) continue;
    if (c->m_picked) {
      if (end >= 0) return 0;  // a picked work after the run ended: two runs
    } else if (end < 0) {
      end = i;
    }
  }
  return end >= 0 ? end : n;
}

// Picks up to count unpicked cells with works from start (-1: 0); with count >= 2 a
// single straggler left after the count-th is picked too. Returns the number picked
// (-1 for count 0 or a start beyond the list).
template <class Cell, class HasWork>
int PickNextCells(std::vector<Cell*>& cells, int start, int count, HasWork hasWork) {
  if (count == 0) return -1;
  int n = static_cast<int>(cells.size());
  if (start < 0) start = 0;
  if (start >= n) return -1;
  int picked = 0;
  for (int i = start; i < n; ++i) {
    Cell* c = cells[i];
    if (c->m_picked || !hasWork(*c)) continue;
    if (picked >= count) {
      if (count < 2) break;
      int left = 0;
      for (int j = i; j < n; ++j)
        if (!cells[j]->m_picked && hasWork(*cells[j])) ++left;
      if (left > 1) break;
    }
    c->m_picked = 1;
    ++picked;
  }
  return picked;
}

template <class Cell, class HasWork>
int CollectCellColourChoices(const std::vector<Cell*>& cells, ColourChoices& table,
                             HasWork hasWork) {
  table.Reset();
  int filled = 0;
  for (const Cell* c : cells) {
    if (c->m_picked) {
      int colour = c->m_selectColour;
      if (colour >= 0 && colour < 8 && table.seats[colour] == -1) {
        table.seats[colour] = c->m_seat;
        ++filled;
      }
    } else if (table.extra == -1 && hasWork(*c)) {
      table.extra = c->m_seat;
    }
  }
  return filled;
}

// Unpicks every picked cell whose seat is not among the first seven colour slots; with
// addFirstUnpicked the cell of the extra slot is picked, without a colour.
template <class Cell>
void KeepCellColourChoices(std::vector<Cell*>& cells, const ColourChoices& table,
                           bool addFirstUnpicked) {
  for (Cell* c : cells) {
    if (c->m_picked) {
      bool kept = false;
      for (int k = 0; k < 7; ++k)
        if (table.seats[k] != -1 && table.seats[k] == c->m_seat) kept = true;
      if (!kept) c->m_picked = 0;
    }
  }
  if (addFirstUnpicked && table.extra != -1) {
    for (Cell* c : cells) {
      if (c->m_seat == table.extra) {
        c->m_picked = 1;
        c->m_selectColour = kNoSelectColour;
        break;
      }
    }
  }
}

template <class Cell>
int FormatCellSelectionState(std::string& text, const std::vector<Cell*>& cells) {
  std::vector<SelectionItem> items;
  for (const Cell* c : cells) items.push_back({c->m_userKey, c->m_picked ? 1 : 0, c->m_selectColour});
  return FormatSelectionItems(text, items);
}

// Applies the well-formed items to the cells with their user keys; returns the items read.
template <class Cell>
int ApplyCellSelectionState(std::vector<Cell*>& cells, const char* text) {
  std::vector<SelectionItem> items = ParseSelectionItems(text);
  for (const SelectionItem& item : items) {
    for (Cell* c : cells) {
      if (c->m_userKey != item.userKey) continue;
      c->m_picked = static_cast<decltype(c->m_picked)>(item.picked);
      c->m_selectColour = item.colour;
      break;
    }
  }
  return static_cast<int>(items.size());
}
