#pragma once
// Folder listings shared by the two-PC drivers (paths on drive Z: reach both PCs' files).
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace two_pc {

// The names of the files (not folders) in a folder matching a pattern such as "*.png",
// sorted.
inline std::vector<std::string> FilesIn(const std::string& folder, const char* pattern = "*") {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace two_pc
