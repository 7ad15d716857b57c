/*
 * Keeps the list of shown quizzes in an ini file of the current lesson folder, and the text of the
 * entry now open in the application object. The functions that use the file ask
 * AnalyzerHistoryPath first and give up with 0 or false when it refuses the path. [lesson] max is
 * both the count and the upper bound for reading, so it must rise with each appended section.
 * Members of theApp are copied or set under m_stateLock, and the lock is released before the file
 * is touched.
 */
#include "teacher/tools/AnalyzerHistory.h"

#include <windows.h>

#include "classlib/sync.h"
#include "teacher/app/appSettings.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/tools/LocalClock.h"

namespace {

const char kLesson[] = "lesson";
const char kMax[] = "max";
// The path must stay below this, so 255 bytes pass and 256 do not: one byte is left for the
// closing null.
const size_t kPathBuffer = 256;

void WriteNumber(const char* section, const char* key, int value, const CString& path) {
  char text[16];
  wsprintfA(text, "%d", value);
  WritePrivateProfileStringA(section, key, text, path);
}

}  // namespace

bool AnalyzerHistoryPath(CString& path) {
  std::string folder;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    folder = theApp.m_lessonFolder.GetString();
  }
  path = FolderFile(folder, "Analyzer.ini").c_str();
  return !path.IsEmpty() && static_cast<size_t>(path.GetLength()) < kPathBuffer;
}

int GetAnalyzerHistoryCount() {
  CString path;
  if (!AnalyzerHistoryPath(path)) return 0;
  return static_cast<int>(GetPrivateProfileIntA(kLesson, kMax, 0, path));
}

int AppendAnalyzerHistory(int practiceId, int choiceCount) {
  SYSTEMTIME now = LocalNow();
  char date[32];
  wsprintfA(date, "%04d/%02d/%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
            now.wSecond);
  CString path;
  if (!AnalyzerHistoryPath(path)) return 0;
  // A missing file or key reads as 0, so the first quiz of a lesson becomes entry 1.
  const int entry = static_cast<int>(GetPrivateProfileIntA(kLesson, kMax, 0, path)) + 1;
  const std::string section = AnalyzerHistorySection(entry);
  int group, teacher, choiceId;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    group = theApp.m_groupId;
    teacher = theApp.m_userId;
    choiceId = theApp.m_choiceId;
  }
  WritePrivateProfileStringA(section.c_str(), "date", date, path);
  WriteNumber(section.c_str(), "id", practiceId, path);
  WriteNumber(section.c_str(), "group", group, path);
  WriteNumber(section.c_str(), "teacher", teacher, path);
  WriteNumber(section.c_str(), "choiceid", choiceId, path);
  WriteNumber(section.c_str(), "number", choiceCount, path);
  // Raised after the entry's own keys are written: a reader that already sees the new max finds
  // the section filled.
  WriteNumber(kLesson, kMax, entry, path);
  return WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);
}

bool ReadAnalyzerHistory(int entry, int& id, CString& date) {
  // Both results are reset first, so a false return leaves 0 and an empty date, not the caller's
  // old values.
  id = 0;
  date.Empty();
  CString path;
  if (!AnalyzerHistoryPath(path)) return false;
  if (entry < 1 || entry > static_cast<int>(GetPrivateProfileIntA(kLesson, kMax, 0, path))) return false;
  const std::string section = AnalyzerHistorySection(entry);
  id = static_cast<int>(GetPrivateProfileIntA(section.c_str(), "id", 0, path));
  char text[kHistoryDateMax + 1] = {};
  DWORD length = GetPrivateProfileStringA(section.c_str(), "date", "", text, sizeof text, path);
  // The system cuts a longer value to the buffer by bytes; this drops half a double-byte character
  // left at the end.
  date = CutAnsiText(text, length, kHistoryDateMax).c_str();
  return true;
}

void SetOpenAnalyzerHistory(const AnalyzerHistoryEntry& entry) {
  const std::string text = FormatAnalyzerHistory(entry);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_analyzerHistory = text.c_str();
}

void ClearOpenAnalyzerHistory() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_analyzerHistory.Empty();
}

bool GetOpenAnalyzerHistory(AnalyzerHistoryEntry& entry) {
  CString text;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    text = theApp.m_analyzerHistory;
  }
  // Parsed from the copy, so the lock covers the read of the member alone.
  return ParseAnalyzerHistory(text.GetString(), static_cast<size_t>(text.GetLength()), entry);
}
