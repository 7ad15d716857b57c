#pragma once
// The share options of a text-marking session: which of the five marking colours and
// whether the students' names are shown to the class. Plain C++.
#include <string>

struct ShareOptions {
  bool colour[5] = {};  // red, yellow, blue, green, pink
  bool names = false;
};

// "sc1=%s,sc2=%s,sc3=%s,sc4=%s,sc5=%s,dispStudentName=%s", each "true" or "false".
std::string ShareOptionText(const ShareOptions& options);
