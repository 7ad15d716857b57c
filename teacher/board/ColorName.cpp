/*
 * Turns a colour keyword or a "#rrggbb" string into a COLORREF. Its low byte is red, so the
 * table's values read backwards against web notation: "red" is 0x0000FF.
 */
#include "teacher/board/ColorName.h"

#include <cstdlib>
#include <cstring>

namespace {

struct NamedColour {
  const char* name;
  COLORREF value;
};

const NamedColour kColours[] = {
    {"black", 0x000000},  {"maroon", 0x000080}, {"gray", 0x808080},   {"olive", 0x008080},
    {"silver", 0xC0C0C0}, {"green", 0x008000},  {"white", 0xFFFFFF},  {"teal", 0x808000},
    {"red", 0x0000FF},    {"navy", 0x800000},   {"yellow", 0x00FFFF}, {"purple", 0x800080},
    {"lime", 0x00FF00},   {"fuchsia", 0xFF00FF}, {"aqua", 0xFFFF00},  {"blue", 0xFF0000},
};

// A pair of hexadecimal digits, read as far as it is hexadecimal; its low byte.
DWORD HexPair(const char* p) {
  char pair[3] = {p[0], p[1], 0};
  return static_cast<DWORD>(strtol(pair, nullptr, 16)) & 0xFF;
}

}  // namespace

COLORREF ParseColorName(const char* text) {
  if (!text) return kNoColour;
  for (const NamedColour& c : kColours)
    if (strcmp(text, c.name) == 0) return c.value;
  // Only the length and the '#' are checked. "#FF8000" gives 0xFF | 0x80 << 8 | 0, which is
  // 0x0080FF, while "#12G4zz" is accepted as 0x000012 because a pair without a leading hexadecimal
  // digit reads as 0.
  if (strlen(text) == 7 && text[0] == '#')
    return HexPair(text + 1) | HexPair(text + 3) << 8 | HexPair(text + 5) << 16;
  return kNoColour;
}
