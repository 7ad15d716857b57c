#pragma once
// What goes to the blackboard PC for a slide show: the chosen presentation as
// "<board>\ppt_tmp\temp<.ext>" and, when its folder holds "playlist.txt", the folder's
// companion files (movies, pictures...) under their own names beside it.
#include <functional>
#include <string>
#include <vector>

struct SlideCopy {
  std::string name;    // the file's name, for the notice
  std::string source;  // full path
  std::string target;  // full path on the board share
};

// The extension of a path's file name with its dot ("" when it has none).
std::string SlideFileExtension(const std::string& path);

// chosen: the presentation's full path; folderFiles: the names of the plain files of its
// folder; boardPath: the blackboard PC's shared folder. The presentation comes last.
// Without "playlist.txt" in the folder only the presentation goes. Companions skip the
// chosen file's own type and types that are no part of a show (".inf", ".manifest",
// ".bat", ".htm", ".exe", ".dll", ".ini", ".txt"), compared without regard to case.
std::vector<SlideCopy> PlanSlideShowCopy(const std::string& chosen, const std::vector<std::string>& folderFiles,
                                         const std::string& boardPath);

// The names of the plain files (not folders) of a folder.
std::vector<std::string> ListFolderFiles(const std::string& folder);
// Copies each entry of the plan in order, overwriting; notice(name) runs before each
// copy. A companion that fails is skipped. True when the presentation (the last
// entry) was copied.
bool CopySlideShowFiles(const std::vector<SlideCopy>& plan, const std::function<void(const std::string&)>& notice);
