#include "teacher/tools/ShareOptions.h"

std::string ShareOptionText(const ShareOptions& options) {
  auto flag = [](bool on) { return on ? "true" : "false"; };
  std::string text;
  for (int i = 0; i < 5; ++i) text += "sc" + std::to_string(i + 1) + "=" + flag(options.colour[i]) + ",";
  return text + "dispStudentName=" + flag(options.names);
}
