#pragma once
// What the homework tests share: the stand-in server with the base address set, a data
// folder and TMP/TEMP of this test program alone, and file helpers.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "../ui/ui_test_support.h"
#include "standin/schoolserver/SchoolServer.h"
#include "student/app/ServerReplies.h"
#include "student/app/appTablet.h"

namespace hw_test {

inline std::wstring W(const std::string& utf8) {
  std::wstring text;
  replies::DecodeUtf8(utf8, &text);
  return text;
}

// A file that is missing or cannot be opened reads as an empty string, so use Exists to tell it
// from an empty file.
inline std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  // Sharing for deletion lets the program replace or remove the file while it is read here.
  // Writing is not shared: a file that someone holds open for writing fails to open and reads as
  // empty.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char block[65536];
  DWORD read = 0;
  while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) bytes.append(block, read);
  CloseHandle(file);
  return bytes;
}

// Folders count as existing too.
inline bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Every file (not folder) below `folder`, relative names, sorted.
inline void ListFiles(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>* out) {
  // Appends to `out` without clearing it, so the recursion can share one list. The prefix grows
  // with the depth: "homework\" and then "homework\dl-1\" lead to "homework\dl-1\worksheet.pdf".
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    // Following these two entries would make the recursion go round in the same folder or climb
    // out of it.
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListFiles(folder + L"\\" + name, prefix + name + L"\\", out);
    else
      out->push_back(prefix + name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// The order of enumeration depends on the file system; sorting lets tests compare whole lists. A
// missing folder gives an empty list.
inline std::vector<std::wstring> FilesBelow(const std::wstring& folder) {
  std::vector<std::wstring> names;
  ListFiles(folder, L"", &names);
  std::sort(names.begin(), names.end());
  return names;
}

// Empties the folder depth first, because RemoveDirectoryW takes only empty folders. Failures are
// ignored, so a missing folder does no harm.
inline void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(find, &data));
    // Must come before the folder is removed, as an open search handle keeps it in use.
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
  // For "C:\data\a\one.png" the search starts at index 3, past the drive, and makes "C:\data" and
  // then "C:\data\a". A folder that already exists just fails to be created, and the loop goes on.
  const size_t slash = path.find_last_of(L'\\');
  if (slash != std::wstring::npos) {
    // make every folder on the way
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos && at <= slash; at = path.find(L'\\', at + 1))
      CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  }
  ui_test::WriteFileBytes(path, bytes);
}

// Bytes that look almost like the multipart framing now and then.
inline std::string AwkwardBytes(size_t size) {
  std::string bytes(size, '\0');
  // The fixed start value makes the bytes the same for a given size in each run, so a failure can
  // be repeated.
  uint32_t x = 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    // Takes bits 16 to 23, since the lowest bits of such a generator repeat after very few steps.
    bytes[i] = static_cast<char>(x >> 16);
  }
  // The closing line of the multipart body with the last letter of its boundary left out, so a
  // parser that compares too loosely would end the body here.
  const std::string framing = "\r\n---201207tabletclien--\r\n";
  // A step of 4099 puts each copy 3 bytes further into a 4096-byte block than the one before. For
  // 100000 bytes that makes 25 copies; each overwrites bytes in place, so the size stays the same.
  for (size_t at = 0; at + framing.size() < size; at += 4099) bytes.replace(at, framing.size(), framing);
  return bytes;
}

class ServerFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = ui_test::TempDir();
    // Windows looks at TMP before TEMP when asked for the temporary folder; setting both also
    // covers code that reads just one of them.
    SetEnvironmentVariableW(L"TMP", s_folder.c_str());
    SetEnvironmentVariableW(L"TEMP", s_folder.c_str());
  }
  static void TearDownTestSuite() { RemoveTree(s_folder); }

  void SetUp() override {
    // The server has to run before its address is handed to the app. If it does not start, the
    // rest of this set-up is skipped.
    ASSERT_TRUE(server.Start(0));
    theTabletApp.SetBaseUrl(W(server.BaseUrl()).c_str());
    // The counter goes up with each test and is never reset, giving data1, data2 and so on. A
    // worker still running from an earlier test thus cannot leave files in this one's folder.
    data = s_folder + L"\\data" + std::to_wstring(++s_run) + L"\\";
    CreateDirectoryW(data.c_str(), nullptr);
    theTabletApp.m_dataFolder = data.c_str();
    theTabletApp.m_maximize = false;
    theTabletApp.m_titleBar = false;
  }
  void TearDown() override {
    server.Stop();
    theTabletApp.ScreenMode = 0;
  }
  // Picks POST requests by their form field "at", not by address. The result is a copy of what had
  // arrived by now, so call it again to see later requests.
  std::vector<standin::RecordedRequest> Posts(const std::string& at) const {
    std::vector<standin::RecordedRequest> found;
    for (const standin::RecordedRequest& r : server.Requests())
      if (r.method == "POST" && r.Field("at") == at) found.push_back(r);
    return found;
  }
  // Matches the end of the path, whatever the method: "top.action" finds
  // "/slatehouse/classworkstudent/top.action". The size check comes first, because the subtraction
  // would wrap around on a shorter path.
  std::vector<standin::RecordedRequest> To(const std::string& pathEnd) const {
    std::vector<standin::RecordedRequest> found;
    for (const standin::RecordedRequest& r : server.Requests())
      if (r.path.size() >= pathEnd.size() && r.path.compare(r.path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
        found.push_back(r);
    return found;
  }
  // Plain joining: the base address brings the slash, so `below` starts without one.
  CString Url(const wchar_t* below) const { return theTabletApp.GetBaseUrl() + below; }

  static inline std::wstring s_folder;
  static inline int s_run = 0;
  standin::SchoolServer server;
  std::wstring data;  // the data folder, ending in a backslash
};

}  // namespace hw_test
