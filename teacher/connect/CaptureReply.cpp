#include "teacher/connect/CaptureReply.h"

#include <cstdlib>
#include <vector>

bool IsRelativeName(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    // Separators are single bytes; a double-byte character's trail byte may be 0x5C, but
    // then the part around it is no ".." anyway.
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool SplitCaptureReply(const std::string& text, CaptureReply& reply) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (fields.size() <= 4) return false;
  auto id = [&](size_t i) { return i < fields.size() && fields[i] != "0" ? fields[i] : std::string(); };
  CaptureReply out;
  out.activity = atoi(fields[0].c_str());
  out.paintboardId = id(1);
  out.homeworkId = id(2);
  out.practiceId = id(3);
  out.socialReadingId = id(4);
  out.lessonName = id(5);
  if (!out.lessonName.empty() && !IsRelativeName(out.lessonName)) {
    out.lessonName.clear();
    out.nameRefused = true;
  }
  reply = out;
  return true;
}
