/*
 * Turns the two grid size settings into column and row counts that are in range. Text that does
 * not parse gives way to the fitted grid, and a flag records that choice.
 */
#include "teacher/board/BoardSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool ParseGridSize(const char* text, int* cols, int* rows) {
  if (!text) return false;
  char buffer[33];
  strncpy(buffer, text, sizeof buffer - 1);
  buffer[sizeof buffer - 1] = 0;
  long values[2];
  int parts = 0;
  char* context = nullptr;
  for (char* part = strtok_r(buffer, "x", &context); part; part = strtok_r(nullptr, "x", &context)) {
    if (parts == 2) return false;
    char* end = nullptr;
    long v = strtol(part, &end, 10);
    // The number must fill its part, so "8x6a" fails. Zero and negative numbers pass here and are
    // raised to the minimum by the caller.
    if (end == part || *end != 0) return false;
    values[parts++] = v;
  }
  if (parts != 2) return false;
  *cols = static_cast<int>(std::max(-1000000L, std::min(values[0], 1000000L)));
  *rows = static_cast<int>(std::max(-1000000L, std::min(values[1], 1000000L)));
  return true;
}

BoardGridSizes ResolveBoardGridSizes(const char* unitmax, const char* unitmax2, bool portrait,
                                     int fittedCols, int fittedRows, int fitted2Cols,
                                     int fitted2Rows) {
  BoardGridSizes s;
  int c, r;
  if (ParseGridSize(unitmax, &c, &r)) {
    // On a portrait screen "8x6" becomes 6 columns and 8 rows; fitted sizes and the second grid
    // are taken as given.
    if (portrait) std::swap(c, r);
  } else {
    c = fittedCols;
    r = fittedRows;
    s.autoNormal = true;
  }
  s.cols = std::clamp(c, 1, 50);
  s.rows = std::clamp(r, 1, 50);
  // The shortest complete size, such as "8x6", has three characters.
  if (unitmax2 && strlen(unitmax2) > 2) {
    if (!ParseGridSize(unitmax2, &c, &r)) {
      c = fitted2Cols;
      r = fitted2Rows;
      s.autoSecond = true;
    }
    s.cols2 = std::clamp(c, 1, 50);
    s.rows2 = std::clamp(r, 2, 50);
  }
  return s;
}
