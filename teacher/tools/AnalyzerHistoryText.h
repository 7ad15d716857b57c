#pragma once
// The monitor's history text (the application's analyzer history, carried to the peer PC
// in the screen-state record): "id,caption,index". One writer and one reader, so both
// PCs agree on it. Plain text work.
#include <string>

// Longest caption (the entry's date) kept, in bytes.
constexpr size_t kAnalyzerHistoryCaptionMax = 127;

struct AnalyzerHistoryText {
  int practiceId = 0;
  std::string caption;
  int index = 0;
};

// "%d,%s,%d" with the caption cut to 127 bytes.
std::string FormatAnalyzerHistory(int practiceId, const std::string& caption, int index);
// The id before the first comma, the index after the last, the caption between (commas
// in it kept, cut to 127 bytes). False for a text without two commas.
bool ParseAnalyzerHistory(const std::string& text, AnalyzerHistoryText& out);
