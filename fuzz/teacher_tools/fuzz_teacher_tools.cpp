// libFuzzer target: the teacher tools' readers of outside input over arbitrary bytes: the
// lesson comment's "comment.txt", the result monitor's page address (settings, session and
// practice id from outside; never longer than its buffer), and the history text the
// blackboard PC receives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "teacher/tools/AnalyzerHistoryText.h"
#include "teacher/tools/CommentChoices.h"
#include "teacher/tools/MonitorAddress.h"

#define CHECK(cond) \
  do {              \
    if (!(cond)) __builtin_trap(); \
  } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);

  // "comment.txt": each choice is a non-empty start of one line, at most 64 bytes.
  std::vector<std::string> lines = ReadCommentChoices(text, size);
  const std::string whole(text, size);
  size_t from = 0;
  for (const std::string& line : lines) {
    CHECK(!line.empty() && line.size() <= kCommentChoiceMax);
    CHECK(line.find('\n') == std::string::npos);
    CHECK(whole.compare(from, line.size(), line) == 0);
    from = whole.find('\n', from);
    CHECK(from != std::string::npos || &line == &lines.back());
    if (from != std::string::npos) ++from;
  }

  // The page address from fields split at byte 1: kind and time come from the first bytes.
  std::vector<std::string> fields(6);
  size_t field = 0;
  for (size_t i = size > 9 ? 9 : size; i < size; ++i) {
    if (data[i] == 1 && field + 1 < fields.size())
      ++field;
    else
      fields[field] += text[i];
  }
  MonitorAddressInput in;
  if (size >= 9) {
    in.chartKind = static_cast<int8_t>(data[0]);
    int64_t seconds = 0;
    std::memcpy(&seconds, data + 1, sizeof seconds);
    in.seconds = seconds;
    in.history = (data[0] & 0x80) != 0;
    in.historyId = static_cast<int>(seconds >> 20);
  }
  in.serverUrl = fields[0];
  in.serverBaseUrl = fields[1];
  in.sessionId = fields[2];
  in.practiceText = fields[3];
  in.defaultChart = fields[4];
  std::string address;
  const bool fits = BuildMonitorAddress(in, address);
  CHECK(fits == (address.size() <= kMonitorAddressMax));
  CHECK(address.find("&istime=") != std::string::npos);
  int kind = PageChartKindOf(address);
  CHECK(kind >= 0 && kind <= 2);

  // The history text: what is read is written back the same way.
  AnalyzerHistoryEntry history;
  if (ParseAnalyzerHistory(reinterpret_cast<const char*>(data), size, history)) {
    CHECK(history.date.size() <= kHistoryDateMax);
    AnalyzerHistoryEntry again;
    const std::string text = FormatAnalyzerHistory(history);
    CHECK(ParseAnalyzerHistory(text.data(), text.size(), again));
    CHECK(again.id == history.id && again.date == history.date && again.index == history.index);
  }
  return 0;
}
