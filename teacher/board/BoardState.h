#pragma once
// The board-state text that travels inside the screen state to the other PC:
// "%d,%d,%d,%d,%d,%s" = sort mode, names shown, emphasis state, select colour, selection
// display, selection text of the grid. Plain functions over the text, no windows.
#include <string>
#include <vector>

#include "teacher/board/BoardPicks.h"

struct BoardState {
  int sortMode = 0;          // 0, 1, 2, 3 or 8
  int names = 0;             // 0 or 1
  int emphasis = 0;          // 0, 1 or 2
  int selectColor = 0;       // 0 to 6
  int selectionDisplay = 0;  // 0 or 1
  bool hasSelection = false;
  std::string selection;     // items of FormatSelectionItems, no commas
  unsigned taken = 0;        // bit i: field i + 1 was read into the state
};

// The longest board-state text the receiver takes.
constexpr size_t kBoardStateMax = 1023;

// The text for state; the selection text lists every item while the whole text fits in
// kBoardStateMax characters, else only the picked or coloured items.
std::string FormatBoardStateText(const BoardState& state, const std::vector<SelectionItem>& items);

// Reads text from the other PC into state, fields split at "," with empty fields not
// counted. A field is taken only as a whole decimal number in its range; anything else
// leaves that value as it was. The selection-display flag is 0 when its field is missing
// or broken; the selection text is taken when a sixth field is there.
void ParseBoardStateText(const char* text, BoardState& state);
