// libFuzzer target: the board-state text received from the other PC, read into a state
// and written back, over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "teacher/board/BoardState.h"

// The do-while makes the check a single statement, so it can stand after an if without braces.
#define CHECK(cond) \
  do {              \
    if (!(cond)) __builtin_trap(); \
  } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The copy supplies the ending zero that the parser needs, as it is given no length.
  const std::string text(reinterpret_cast<const char*>(data), size);
  BoardState state;
  // Starts from an allowed mode, so the check below also holds if the parser leaves the field
  // alone.
  state.sortMode = 2;
  ParseBoardStateText(text.c_str(), state);
  CHECK(state.sortMode == 0 || state.sortMode == 1 || state.sortMode == 2 || state.sortMode == 3 ||
        state.sortMode == 8);
  CHECK(state.names >= 0 && state.names <= 1);
  CHECK(state.emphasis >= 0 && state.emphasis <= 2);
  CHECK(state.selectColor >= 0 && state.selectColor <= 6);
  CHECK(state.selectionDisplay == 0 || state.selectionDisplay == 1);
  // Commas separate the fields, so one inside the selection would shift what is read back.
  CHECK(state.selection.find(',') == std::string::npos);

  std::vector<SelectionItem> items = ParseSelectionItems(state.selection.c_str());
  std::string again = FormatBoardStateText(state, items);
  BoardState round;
  ParseBoardStateText(again.c_str(), round);
  CHECK(round.sortMode == state.sortMode && round.names == state.names && round.emphasis == state.emphasis &&
        round.selectColor == state.selectColor && round.selectionDisplay == state.selectionDisplay);
  // Beyond kBoardStateMax the selection is not compared; within it, items may be lost but never
  // gained.
  if (again.size() <= kBoardStateMax) CHECK(ParseSelectionItems(round.selection.c_str()).size() <= items.size());
  return 0;
}
