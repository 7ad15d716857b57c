#pragma once
// File helpers shared by the tests: whole-file text, folder trees, shortcut files.
// Paths are narrow (ANSI code page).
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <fstream>
#include <sstream>
#include <string>

// Deletes a folder tree (test folders only).
inline void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Wine maps file names to the host's through its locale; without a Japanese one it
// cannot make files with Japanese names, which Windows always can.
inline bool JapaneseFileNamesWork(const std::string& folder) {
  std::string probe = folder + "\\名前.txt";
  HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  DeleteFileA(probe.c_str());
  return true;
}

// What a shortcut file holds, read back through the shell link object.
struct LinkContents {
  bool loaded = false;
  std::string target, description, workingFolder, iconFile;
  int iconIndex = -1;
};

inline LinkContents ReadLink(const std::string& linkFile) {
  LinkContents contents;
  HRESULT com = CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    wchar_t widePath[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, linkFile.c_str(), -1, widePath, MAX_PATH - 1);
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(widePath, STGM_READ))) {
        contents.loaded = true;
        char text[1024] = {};
        if (link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH) == S_OK) contents.target = text;
        text[0] = '\0';
        if (SUCCEEDED(link->GetDescription(text, sizeof text))) contents.description = text;
        text[0] = '\0';
        if (SUCCEEDED(link->GetWorkingDirectory(text, sizeof text))) contents.workingFolder = text;
        text[0] = '\0';
        if (SUCCEEDED(link->GetIconLocation(text, sizeof text, &contents.iconIndex))) contents.iconFile = text;
      }
      file->Release();
    }
    link->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return contents;
}
