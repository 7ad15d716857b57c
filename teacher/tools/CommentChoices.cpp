#include "teacher/tools/CommentChoices.h"

namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

std::string CutDoubleByteSafe(const std::string& text, size_t limit) {
  size_t at = 0;
  while (at < text.size()) {
    size_t step = IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return text.substr(0, at);
}

std::vector<std::string> ReadCommentChoices(const char* data, size_t size) {
  std::vector<std::string> choices;
  if (!data) return choices;
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    std::string line(data + start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    choices.push_back(CutDoubleByteSafe(line, kCommentChoiceMax));
    start = end + 1;
  }
  return choices;
}
