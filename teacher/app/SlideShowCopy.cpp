// The file side of the slide-show copy: listing the presentation's folder and copying
// the plan onto the board share.
#include <windows.h>

#include "teacher/app/SlideShowPlan.h"

std::vector<std::string> ListFolderFiles(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
  return names;
}

bool CopySlideShowFiles(const std::vector<SlideCopy>& plan, const std::function<void(const std::string&)>& notice) {
  bool copied = false;
  for (const SlideCopy& entry : plan) {
    if (notice) notice(entry.name);
    copied = ::CopyFileA(entry.source.c_str(), entry.target.c_str(), FALSE) != FALSE;
  }
  return copied;
}
