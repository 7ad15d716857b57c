#pragma once
// The classroom of the tour: folders, settings files and files of both PCs, laid out as
// `scripts/run board` lays them out, below one root (Windows paths, Z: drive).
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/files.h"
#include "two_pc_files.h"

namespace tour {

// A Linux path of the build as both PCs see it.
inline std::string ZPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path.size() > 1 && path[0] == '\\' ? "Z:" + path : path;
}

inline void MakeFolders(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(path.c_str(), nullptr);
}

// Settings lines in the program's ANSI code page, CRLF, as the profile functions read them.
inline void WriteIni(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteFileText(path, text);
}

using two_pc::FilesIn;

// Every day's log of a program's work folder, oldest first (a tour may pass midnight).
inline std::string ReadLogs(const std::string& workFolder) {
  std::string text;
  for (const std::string& name : FilesIn(workFolder + "log", "tavlumora_*.log")) text += ReadFileText(workFolder + "log\\" + name);
  return text;
}

}  // namespace tour
