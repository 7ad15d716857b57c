#pragma once
// A text-marking work as text: its text file, its marks, and the text drawn character by
// character with the marks' colours. The thumbnail worker and the enlarged view draw it
// alike through these.
#include <windows.h>

#include <string>
#include <vector>

#include "classlib/cstring.h"
#include "teacher/board/WorkItemFiles.h"

// The newest file (by last-write time, folders skipped) matching a pattern; empty when
// none matches or the pattern is longer than a lesson path may be.
CString FindNewestFile(const std::string& pattern);

// A file's bytes, at most limit of them; tooLarge tells that the file had more. False
// when it cannot be opened or read.
bool ReadCappedFile(const char* path, DWORD limit, std::vector<uint8_t>& bytes, bool* tooLarge);

// The text of a work: the newest file (by last-write time, no folder) of TextFilePattern;
// fallback when the name gives no pattern or nothing matches.
CString FindShownTextFile(const CString& lessonFolder, const CString& workPath, const CString& fallback);

// The marks of a ".ini" work; false when the file cannot be read, is too large or is not a
// marks file (marks then empty).
bool ReadTextMarksFile(const CString& path, std::vector<TextMark>* marks);

// The text file as UTF-8, at most kMaxTextUnits units; false when it cannot be read.
bool ReadShownText(const CString& path, std::u16string* text);

// Draws the text in the device context's font from (left, top): a new line at a line feed
// or before a character that would pass right; line height = character height * 5 / 4.
// A mark's characters get its colour behind them, with white text on pure blue or red.
void DrawMarkedText(HDC dc, const std::u16string& text, const std::vector<TextMark>& marks, int left, int top,
                    int right);
