/*
 * Turns path patterns with "{<}" and "*" into real lesson folders and files, and reads a lesson's
 * settings from its Lesson.ini. ResolveLessonFolder picks the folder for the present text mode and
 * stores it in theApp; GetMemberName and later lookups then start from that stored folder, so it
 * has to run first. The folder choice is one loop shared by two ways of ranking, by creation time
 * or by number. The lesson folder, text mode and pending window kind are shared with other
 * threads, so they are copied under m_stateLock and the lock is released before the disk is
 * searched.
 */
#include "teacher/board/LessonFolder.h"

#include <cstdlib>
#include <vector>

#include "classlib/file.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/ini.h"
#include "teacher/app/log.h"
#include "teacher/board/WorkItemFiles.h"

namespace {

const char kSource[] = "LessonFolder.cpp";

// A path the listing would otherwise get cut: refused and logged, never searched.
bool PathFits(const std::string& path, const char* function) {
  // The length is in bytes, not characters; 254 passes and 255 is refused.
  if (static_cast<int>(path.size()) <= kLessonPathLimit) return true;
  LogWarn(FormatStdString("path too long (%d bytes): %.80s...", static_cast<int>(path.size()), path.c_str()),
          kSource, function);
  return false;
}

std::string Text(const CString& s) { return s.GetString(); }

// A missing key and a value that is not a number both read as 0, which the callers treat as "not
// stated".
int ReadIniInt(const std::string& file, const char* section, const char* key) {
  char value[128] = {};
  ReadIniValue(section, key, "0", value, sizeof value, file.c_str());
  return atoi(value);
}

}  // namespace

uint64_t FileTimeValue(const FILETIME& time) {
  // The high half is widened before the shift; shifting a 32-bit value by 32 is undefined.
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool FileExists(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

uint64_t FileWriteTime(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  return FileTimeValue(data.ftLastWriteTime);
}

CString CurrentLessonFolder() {
  // The return value is built before the lock is released, so another thread cannot replace the
  // folder halfway through.
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_lessonFolder;
}

void SetCurrentLessonFolder(const CString& folder) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_lessonFolder = folder;
}

bool LessonPassesFilter(const CString& lessonIni, const char* teacherKey) {
  if (!FileExists(lessonIni)) return false;
  int userId, groupId;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    userId = theApp.m_userId;
    groupId = theApp.m_groupId;
  }
  // With nobody logged in there is nothing to compare, so each existing lesson passes.
  if (userId <= 0) return true;
  CString filter = theApp.GetProfileString("Config", "ViewLesson", "all");
  if (filter.CompareNoCase("class") == 0) {
    // A lesson without a groupid reads as 0 and fails for a teacher of group 3; the teacher filter
    // below is more lenient and lets a lesson without a teacher through.
    return groupId <= 0 || ReadIniInt(Text(lessonIni), "Class", "groupid") == groupId;
  }
  if (filter.CompareNoCase("teacher") == 0) {
    int teacher = ReadIniInt(Text(lessonIni), "Class", teacherKey);
    return teacher <= 0 || teacher == userId;
  }
  // "all" and any unknown word end here.
  return true;
}

namespace {

// The lesson folders of a listing pattern, with what the two choosers compare.
template <typename Better>
bool ChooseLessonFolder(const CString& pattern, const char* teacherKey, CString& out, Better& better) {
  out.Empty();
  if (!PathFits(Text(pattern), "MatchLessonFilter")) return false;
  CFileFind find;
  BOOL more = find.FindFile(pattern);
  bool chosen = false;
  while (more) {
    // FindNextFile makes the next entry current and tells whether another follows, so it comes
    // before the entry is looked at and the last entry is still handled.
    more = find.FindNextFile();
    if (!find.IsDirectory() || find.IsDots() || find.GetFileName().CompareNoCase("bg") == 0) continue;
    // The ranking is asked first, so Lesson.ini is opened only for folders that would win.
    if (!better(find)) continue;
    CString folder = find.GetFilePath();
    if (!PathFits(Text(folder) + "\\Lesson.ini", "MatchLessonFilter")) continue;
    if (!LessonPassesFilter(folder + "\\Lesson.ini", teacherKey)) continue;
    out = folder;
    chosen = true;
    // The best value moves only after the filter has passed; otherwise a newer lesson of another
    // class would hide an older one that fits.
    better.Take(find);
  }
  return chosen;
}

struct NewerCreation {
  uint64_t best = 0;
  bool operator()(const CFileFind& find) const {
    FILETIME created = {};
    find.GetCreationTime(&created);
    // Strictly greater, so of two equal times the one listed first stays.
    return FileTimeValue(created) > best;
  }
  void Take(const CFileFind& find) {
    FILETIME created = {};
    find.GetCreationTime(&created);
    best = FileTimeValue(created);
  }
};

struct LargerNumber {
  long long best = 0;
  // Reads leading digits only: "12_a" counts as 12, and a name without a leading number gives 0,
  // which never beats the starting best of 0.
  static long long Number(const CFileFind& find) { return _atoi64(find.GetFileName()); }
  bool operator()(const CFileFind& find) const { return Number(find) > best; }
  void Take(const CFileFind& find) { best = Number(find); }
};

}  // namespace

bool MatchLessonFilter(const CString& pattern, CString& out, uint64_t* creationTime) {
  NewerCreation newer;
  bool found = ChooseLessonFolder(pattern, "teacher", out, newer);
  // The ranking was passed by reference, so its best value is that of the chosen folder.
  if (creationTime) *creationTime = found ? newer.best : 0;
  return found;
}

bool MatchLessonFilterById(const CString& pattern, CString& out) {
  LargerNumber larger;
  return ChooseLessonFolder(pattern, "tid", out, larger);
}

void ResolveNewestPath(CString& out, const CString& pattern, const CString& fileName) {
  int pending;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    pending = theApp.m_pendingWindowKind;
  }
  if (pending != 0) {
    // With an empty file name out keeps what the caller put in; ResolveLessonFolder relies on this
    // and passes the current folder in.
    if (!fileName.IsEmpty()) out = CurrentLessonFolder() + fileName;
    return;
  }
  std::string path = Text(pattern) + Text(fileName);
  if (!PathFits(path, "ResolveNewestPath")) {
    out.Empty();
    return;
  }
  for (;;) {
    // Each pass settles the leftmost marker, so a second "{<}" is searched inside the folder
    // chosen for the first.
    size_t marker = path.find("{<}");  // "{", "<" and "}" are never second bytes
    if (marker == std::string::npos) break;
    std::string rest = path.substr(marker + 3);
    CString folder;
    CString listing = (path.substr(0, marker) + "*.*").c_str();
    if (theApp.m_placeholderOption > 0)
      MatchLessonFilterById(listing, folder);
    else
      MatchLessonFilter(listing, folder, nullptr);
    // The chosen folder is a full path and replaces everything before the marker. When none was
    // found only the rest remains, so a root ending in "{<}\" becomes a lone "\".
    path = Text(folder) + rest;
    if (!PathFits(path, "ResolveNewestPath")) {
      out.Empty();
      return;
    }
  }
  if (FindFirstSingle(path, '*') != std::string::npos) {
    std::string folder = FolderOf(path);
    CFileFind find;
    BOOL more = find.FindFile(path.c_str());
    uint64_t best = 0;
    std::string newest;
    while (more) {
      more = find.FindNextFile();
      if (find.IsDirectory()) continue;
      FILETIME written = {};
      find.GetLastWriteTime(&written);
      if (FileTimeValue(written) > best) {
        best = FileTimeValue(written);
        newest = folder + Text(find.GetFileName());
      }
    }
    // With no match the path goes out with its "*" still in it.
    if (!newest.empty()) path = newest;
  }
  out = path.c_str();
}

CString ResolveLessonFolder(CString* subjectFile) {
  int textMode;
  CString textPath, subjectPath;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    textMode = theApp.m_textMode;
    textPath = theApp.m_textMarkPath;
    subjectPath = theApp.m_subjectScreenPath;
  }
  CString folder = CurrentLessonFolder();
  CString pattern = textMode == 1 ? textPath : subjectPath;
  ResolveNewestPath(folder, pattern, "");
  // Fewer than 2 characters means nothing was found, as a failed marker can leave a single
  // backslash.
  if (!textPath.IsEmpty() && folder.GetLength() < 2) {
    int other = textMode == 1 ? 0 : 1;
    CString otherPattern = other == 1 ? textPath : subjectPath;
    CString otherFolder = folder;
    ResolveNewestPath(otherFolder, otherPattern, "");
    // The text mode changes only when the other root gave a folder; otherwise the mode and the
    // first result both stay. The pattern changes along with it, so the lesson picture below comes
    // from the same root.
    if (otherFolder.GetLength() >= 2) {
      folder = otherFolder;
      pattern = otherPattern;
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_textMode = other;
    }
  }
  SetCurrentLessonFolder(folder);
  if (subjectFile) {
    CString subject;
    ResolveNewestPath(subject, pattern, theApp.m_subjectScreenFile);
    *subjectFile = subject;
  }
  return folder;
}

CString GetMemberName(int seat, const CString& workPath) {
  std::string lesson = Text(CurrentLessonFolder());
  char record[256] = {};
  char key[16];
  snprintf(key, sizeof key, "%d", seat);
  // The name is joined without a separator, so the stored lesson folder must end in a backslash.
  ReadIniValue("Member", key, "", record, sizeof record, (lesson + "Lesson.ini").c_str());
  // Runs of tabs count as one separator.
  std::vector<std::string> parts;
  std::string text = record;
  size_t at = 0;
  while (at < text.size()) {
    size_t tab = text.find('\t', at);
    if (tab == std::string::npos) tab = text.size();
    if (tab > at) parts.push_back(text.substr(at, tab - at));
    at = tab + 1;
  }
  // Empty fields are gone by now, so this is the third filled one: "5", two tabs, "A", tab,
  // "b.jpg" gives "b.jpg". A refused name does not end the method; the search beside the work
  // follows.
  if (parts.size() >= 3) {
    if (IsSafeMemberFileName(parts[2])) return parts[2].c_str();
    LogWarn(FormatStdString("seat %d: background name refused", seat), kSource, "GetMemberName");
  }
  std::string pattern;
  if (!MemberCompanionPattern(Text(workPath), &pattern) || !PathFits(pattern, "GetMemberName"))
    return CString();
  CString result;
  CFileFind find;
  BOOL more = find.FindFile(pattern.c_str());
  while (more) {
    more = find.FindNextFile();
    if (find.IsDirectory()) continue;
    // Each match overwrites the one before, so listing order decides, not the file time.
    if (ExtensionListed(Text(find.GetFileName()), theApp.m_itemExtensions)) result = find.GetFileName();
  }
  return result;
}
