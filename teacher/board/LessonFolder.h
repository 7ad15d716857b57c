#pragma once
// The lesson folder on the share: finding the current one below the lesson roots
// ("{<}" markers, the lesson filter of [Config] ViewLesson), the newest file of a
// pattern, and a member's own background picture.
#include <windows.h>

#include <cstdint>
#include <string>

#include "classlib/cstring.h"

// One member of the lesson as the grid holds it.
struct RosterEntry {
  int userKey = 0;
  CString name;
  CString caption;  // "%s %d番" of the lesson title and the seat
  int seat = 0;
};

// The longest path the lesson-folder code builds (its buffers hold 255 bytes).
constexpr int kLessonPathLimit = 254;

// theApp.m_lessonFolder, read and replaced under the application lock (the board
// server thread and the thumbnail worker use it too).
CString CurrentLessonFolder();
void SetCurrentLessonFolder(const CString& folder);

// Replaces every "{<}" of pattern + fileName by the newest lesson folder there, then
// a remaining "*" by the newest matching file. While a screen chain from the other PC
// is being opened, out is left alone for an empty file name and is otherwise the
// current lesson folder followed by the file name. A result too long for the path
// buffer is empty (and logged).
void ResolveNewestPath(CString& out, const CString& pattern, const CString& fileName);

// The newest subfolder of the listing pattern ("...\*.*") whose Lesson.ini exists and
// passes the lesson filter: by creation time, never "." / ".." / "bg". out: the folder
// without a trailing backslash (empty when none).
bool MatchLessonFilter(const CString& pattern, CString& out, uint64_t* creationTime);
// The same, choosing the folder whose name reads as the largest number (above 0), with
// the "teacher" filter on [Class] tid.
bool MatchLessonFilterById(const CString& pattern, CString& out);
// Whether a lesson's Lesson.ini passes [Config] ViewLesson ("all", "class", "teacher")
// for the logged-in teacher; teacherKey is "teacher" or "tid".
bool LessonPassesFilter(const CString& lessonIni, const char* teacherKey);

// The current lesson folder at start of the grid and for the board's lesson commands:
// the context's lesson root resolved; when the text-marking root is set and nothing was
// found, the other context is tried (theApp.m_textMode switched, switched back when that
// finds nothing either). Returns the folder (also in theApp.m_lessonFolder) and the
// lesson picture ([Config] SubjectScreenFile resolved) in subjectFile.
CString ResolveLessonFolder(CString* subjectFile);

// A member's own background picture (relative to the lesson folder): the third field
// of the seat's [Member] record, else the last file beside the work named "s" + the
// work's name up to its last "_" with a listed extension; empty when neither.
CString GetMemberName(int seat, const CString& workPath);

// Whether a file (not a folder) exists.
bool FileExists(const char* path);
// A file's last-write time as a 64-bit count (0 when it cannot be read).
uint64_t FileWriteTime(const char* path);
uint64_t FileTimeValue(const FILETIME& time);
