/*
 * Packs the board's settings and cell picks into one comma-separated line and unpacks it field by
 * field. The reader takes what is valid and records it in the taken bits, so a caller can tell a
 * received value from one left alone.
 */
#include "teacher/board/BoardState.h"

#include <cstdio>
#include <cstring>

std::string FormatBoardStateText(const BoardState& state, const std::vector<SelectionItem>& items) {
  char head[80];
  snprintf(head, sizeof head, "%d,%d,%d,%d,%d,", state.sortMode, state.names, state.emphasis, state.selectColor,
           state.selectionDisplay);
  std::string selection;
  FormatSelectionItems(selection, items);
  // Counts the head and the selection together, since the limit holds for the whole text.
  if (strlen(head) + selection.size() > kBoardStateMax) {
    // A large class does not fit: the unmarked cells are what a fresh board shows anyway.
    std::vector<SelectionItem> marked;
    for (const SelectionItem& item : items)
      if (item.picked || item.colour != kNoSelectColour) marked.push_back(item);
    selection.clear();
    FormatSelectionItems(selection, marked);
  }
  return head + selection;
}

namespace {

bool ReadField(const std::string& field, int* out) {
  // Nine digits cannot overflow an int; a sign is refused by the digit test.
  if (field.empty() || field.size() > 9) return false;
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *out = value;
  return true;
}

}  // namespace

void ParseBoardStateText(const char* text, BoardState& state) {
  // Cleared before the null test, so a missing text also switches the selection display off.
  state.selectionDisplay = 0;
  state.taken = 0;
  if (!text) return;
  std::vector<std::string> fields;
  const char* p = text;
  while (*p) {
    const char* end = strchr(p, ',');
    if (!end) end = p + strlen(p);
    // Dropping an empty field moves the later ones forward: "2,,1" sets the sort mode to 2 and
    // names to 1.
    if (end > p) fields.emplace_back(p, end);
    if (!*end) break;
    p = end + 1;
  }
  // The largest value of each numeric field; the sort mode takes 0 to 3 and 8 only.
  static const int kMax[5] = {8, 1, 2, 6, 1};
  int* const targets[5] = {&state.sortMode, &state.names, &state.emphasis, &state.selectColor,
                           &state.selectionDisplay};
  for (size_t i = 0; i < 5 && i < fields.size(); ++i) {
    int value;
    if (!ReadField(fields[i], &value) || value > kMax[i] || (i == 0 && value > 3 && value != 8)) continue;
    *targets[i] = value;
    state.taken |= 1u << i;
  }
  state.hasSelection = fields.size() > 5;
  if (state.hasSelection) {
    // Stored unchecked; its items are tested when ParseSelectionItems reads them.
    state.selection = fields[5];
    state.taken |= 1u << 5;
  }
}
