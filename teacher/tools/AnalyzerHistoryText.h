#pragma once
// The quiz history's texts, plain C++ over bytes: the section name of entry n in
// "Analyzer.ini", and the text "id,date,index" naming the history entry an open result
// monitor shows, which the board link carries to the other PC. One writer and one reader
// serve every caller, so the date (a caption that may itself hold commas) always comes back
// whole: the id is what stands before the first comma, the index what follows the last.
#include <cstddef>
#include <string>

// "l_%04d": four digits at least, more when the number needs them (entry 10000: "l_10000").
std::string AnalyzerHistorySection(int entry);

// The longest date (caption) an entry text carries, in bytes.
constexpr size_t kHistoryDateMax = 127;

struct AnalyzerHistoryEntry {
  long id = 0;
  std::string date;
  int index = 0;
};

// "%d,%s,%d"; the date is cut to kHistoryDateMax bytes, never inside a double-byte character.
std::string FormatAnalyzerHistory(const AnalyzerHistoryEntry& entry);
// The reverse over size bytes of text; false (entry untouched) without a comma. Numbers are
// read as far as they are decimal digits (an optional sign first), 0 when none; the date is
// cut as above.
bool ParseAnalyzerHistory(const char* text, size_t size, AnalyzerHistoryEntry& entry);

// The first bytes of text (at most max), never ending inside a double-byte character of the
// Japanese code page.
std::string CutAnsiText(const char* text, size_t size, size_t max);
