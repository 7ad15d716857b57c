/*
 * Writes the picks of the cells as text and reads such text back. Each item is checked on its own,
 * so a broken one costs just itself and the rest still count.
 */
#include "teacher/board/BoardPicks.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

int FormatSelectionItems(std::string& text, const std::vector<SelectionItem>& items) {
  char item[48];
  for (const SelectionItem& s : items) {
    if (!text.empty()) text += ':';
    // User key 12, picked, colour 3 gives "12+1+3". Colours 0 to 7 look the same in hex and
    // decimal, so the decimal reader below takes them back.
    snprintf(item, sizeof item, "%d+%d+%x", s.userKey, s.picked, static_cast<unsigned>(s.colour));
    text += item;
  }
  return static_cast<int>(items.size());
}

namespace {

// A whole decimal number (optional leading '-' only for the user key) in [begin, end).
bool ReadNumber(const char* begin, const char* end, bool allowSign, long* out) {
  if (begin == end) return false;
  const char* p = begin;
  if (allowSign && *p == '-') ++p;
  // Ten digits at most keep the sum within long long; the int range is tested afterwards.
  if (p == end || end - p > 10) return false;
  for (const char* q = p; q < end; ++q)
    if (*q < '0' || *q > '9') return false;
  long long v = 0;
  for (const char* q = p; q < end; ++q) v = v * 10 + (*q - '0');
  if (p != begin) v = -v;
  if (v < -2147483647LL - 1 || v > 2147483647LL) return false;
  *out = static_cast<long>(v);
  return true;
}

}  // namespace

std::vector<SelectionItem> ParseSelectionItems(const char* text) {
  std::vector<SelectionItem> items;
  if (!text) return items;
  const char* p = text;
  while (true) {
    const char* end = strchr(p, ':');
    if (!end) end = p + strlen(p);
    // The searches stop at the item's end, so "6+1:7+0+2" cannot borrow a plus from its neighbour:
    // the first item is dropped and 7 is kept.
    const char* plus1 = static_cast<const char*>(memchr(p, '+', end - p));
    const char* plus2 = plus1 ? static_cast<const char*>(memchr(plus1 + 1, '+', end - plus1 - 1)) : nullptr;
    const char* plus3 = plus2 ? static_cast<const char*>(memchr(plus2 + 1, '+', end - plus2 - 1)) : nullptr;
    long key, picked, colour;
    if (plus2 && !plus3 && ReadNumber(p, plus1, true, &key) &&
        ReadNumber(plus1 + 1, plus2, false, &picked) && ReadNumber(plus2 + 1, end, false, &colour) &&
        (picked == 0 || picked == 1) && colour >= 0 && colour <= 7) {
      items.push_back({static_cast<int>(key), static_cast<int>(picked), static_cast<int>(colour)});
    }
    if (*end == '\0') break;
    p = end + 1;
  }
  return items;
}
