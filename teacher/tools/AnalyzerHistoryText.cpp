/*
 * Turns a history entry into one line of text and back, and cuts ANSI text at a character
 * boundary. The functions share no state, and both directions cut the date with CutAnsiText, so
 * neither gives more than kHistoryDateMax bytes.
 */
#include "teacher/tools/AnalyzerHistoryText.h"

#include <climits>
#include <cstdio>

namespace {

bool LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

long long NumberIn(const char* text, size_t size) {
  size_t i = 0;
  bool negative = false;
  if (i < size && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping at each digit keeps the next multiplication from overflowing, however long the run:
    // "99999999999" gives 2147483647.
    if (value > INT_MAX) value = INT_MAX;  // stays inside int and long alike
  }
  return negative ? -value : value;
}

}  // namespace

std::string AnalyzerHistorySection(int entry) {
  char name[24];
  std::snprintf(name, sizeof name, "l_%04d", entry);
  return name;
}

std::string CutAnsiText(const char* text, size_t size, size_t max) {
  size_t end = 0;
  while (end < size && end < max) {
    size_t step = LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    // With max 127 and a lead byte at offset 126, the step would end at 128, so the text ends at
    // 126.
    if (end + step > max || end + step > size) break;
    end += step;
  }
  return std::string(text, end);
}

std::string FormatAnalyzerHistory(const AnalyzerHistoryEntry& entry) {
  const std::string date = CutAnsiText(entry.date.data(), entry.date.size(), kHistoryDateMax);
  return std::to_string(entry.id) + "," + date + "," + std::to_string(entry.index);
}

bool ParseAnalyzerHistory(const char* text, size_t size, AnalyzerHistoryEntry& entry) {
  // size stands for "no comma found", as no real offset can equal it.
  size_t first = size, last = size;
  for (size_t i = 0; i < size; ++i) {
    // A plain byte search is enough: trail bytes of the Japanese code page start at 0x40, above
    // the comma.
    if (text[i] != ',') continue;
    if (first == size) first = i;
    last = i;
  }
  if (first == size) return false;
  entry.id = static_cast<long>(NumberIn(text, first));
  entry.index = static_cast<int>(NumberIn(text + last + 1, size - last - 1));
  // "7,a,b,3" gives id 7, date "a,b" and index 3; "7,3" has one comma, so the date is empty.
  entry.date = first == last ? std::string() : CutAnsiText(text + first + 1, last - first - 1, kHistoryDateMax);
  return true;
}
