#include "teacher/tools/AnalyzerHistoryText.h"

#include <cstdlib>

#include "teacher/tools/CommentChoices.h"

std::string FormatAnalyzerHistory(int practiceId, const std::string& caption, int index) {
  return std::to_string(practiceId) + "," + CutDoubleByteSafe(caption, kAnalyzerHistoryCaptionMax) + "," +
         std::to_string(index);
}

bool ParseAnalyzerHistory(const std::string& text, AnalyzerHistoryText& out) {
  out = AnalyzerHistoryText();
  size_t first = text.find(',');
  size_t last = text.rfind(',');
  if (first == std::string::npos || last == first) return false;
  out.practiceId = std::atoi(text.substr(0, first).c_str());
  out.caption = CutDoubleByteSafe(text.substr(first + 1, last - first - 1), kAnalyzerHistoryCaptionMax);
  out.index = std::atoi(text.substr(last + 1).c_str());
  return true;
}
