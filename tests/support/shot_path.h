#pragma once
// Where a board test saves a screenshot for a person to look at: the build's screenshots
// folder (SCREENSHOT_DIR of the test's target, made when missing), as a Windows path.
#include <string>

#include "support/lesson_folder.h"

inline std::string ShotPath(const char* name) {
  std::string dir = "Z:" SCREENSHOT_DIR "/";
  for (char& c : dir)
    if (c == '/') c = '\\';
  lesson_folder::MakeFolders(dir);
  return dir + name;
}
