/*
 * Works out, without touching the disk, which files a slide show needs and where each goes on the
 * board share. The path helpers split the chosen path, and PlanSlideShowCopy turns the folder
 * listing into an ordered list of copies that CopySlideShowFiles carries out.
 */
#include "teacher/app/SlideShowPlan.h"

#include <cctype>

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The last backslash of a code-page-932 path: the second byte of a double-byte
// character (as in "表") may be 0x5C and is no separator.
size_t LastSeparator(const std::string& path) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      // Steps over the second byte, so a 0x5C there is not taken for a separator.
      ++i;
      continue;
    }
    if (c == '\\') last = i;
  }
  return last;
}

std::string FolderOf(const std::string& path) {
  size_t slash = LastSeparator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string SlideFileExtension(const std::string& path) {
  const std::string name = NameOf(path);
  // A plain search is enough: no second byte of code page 932 has the value of a dot.
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::vector<SlideCopy> PlanSlideShowCopy(const std::string& chosen, const std::vector<std::string>& folderFiles,
                                         const std::string& boardPath) {
  std::vector<SlideCopy> plan;
  const std::string folder = FolderOf(chosen);
  const std::string extension = SlideFileExtension(chosen);
  bool playlist = false;
  for (const std::string& name : folderFiles) playlist = playlist || Lower(name) == "playlist.txt";
  if (playlist) {
    const std::string ownType = Lower(extension);
    static const char* const kSkipped[] = {".inf", ".manifest", ".bat", ".htm", ".exe", ".dll", ".ini", ".txt"};
    for (const std::string& name : folderFiles) {
      const std::string type = Lower(SlideFileExtension(name));
      // This also drops the chosen file itself, which is added below under its new name.
      bool skip = type == ownType;
      for (const char* skipped : kSkipped) skip = skip || type == skipped;
      if (skip) continue;
      plan.push_back({name, folder + "\\" + name, boardPath + "\\ppt_tmp\\" + name});
    }
  }
  // Must stay last, since CopySlideShowFiles returns the result of the final copy. The extension
  // keeps its case: "Show.PPTX" becomes "temp.PPTX".
  plan.push_back({NameOf(chosen), chosen, boardPath + "\\ppt_tmp\\temp" + extension});
  return plan;
}
