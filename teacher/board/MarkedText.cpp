/*
 * Finds, reads and draws a work that consists of text with coloured marks. A pattern leads to the
 * newest text file, ReadCappedFile loads its bytes up to a limit, and the decoded text goes to
 * DrawMarkedText together with the marks parsed from their own file. The two readers treat size
 * differently: an oversized marks file is refused, while an oversized text is cut and still shown.
 */
#include "teacher/board/MarkedText.h"

#include <map>

#include "classlib/file.h"
#include "teacher/app/log.h"
#include "teacher/board/LessonFolder.h"

namespace {

const char kSource[] = "MarkedText.cpp";
// Bigger text or mark files are not student work; they are refused whole.
const DWORD kMaxMarksFile = 1 << 20;
// UTF-8 needs at most 4 bytes for a character, so for well-formed text the unit limit is reached
// before this byte limit cuts anything.
const DWORD kMaxTextBytes = 4 * (kMaxTextUnits + 1) + 3;

}  // namespace

bool ReadCappedFile(const char* path, DWORD limit, std::vector<uint8_t>& bytes, bool* tooLarge) {
  *tooLarge = false;
  // Sharing for writing lets the file be read while another program still has it open to write.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  bool ok = GetFileSizeEx(file, &size) != FALSE;
  // A file of exactly limit bytes is not too large. The size is cut before the buffer is made, so
  // limit also bounds the memory used.
  if (ok && size.QuadPart > limit) {
    *tooLarge = true;
    size.QuadPart = limit;
  }
  DWORD read = 0;
  bytes.resize(ok ? static_cast<size_t>(size.QuadPart) : 0);
  if (ok && !bytes.empty()) ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) != FALSE;
  CloseHandle(file);
  // Shrinks to what was really read, in case the file got shorter meanwhile; a failed read leaves
  // no bytes.
  bytes.resize(ok ? read : 0);
  return ok;
}

CString FindNewestFile(const std::string& pattern) {
  if (static_cast<int>(pattern.size()) > kLessonPathLimit) {
    LogWarn("search pattern too long", kSource, "FindNewestFile");
    return CString();
  }
  CString found;
  CFileFind find;
  BOOL more = find.FindFile(pattern.c_str());
  uint64_t best = 0;
  while (more) {
    more = find.FindNextFile();
    if (find.IsDirectory()) continue;
    FILETIME written = {};
    find.GetLastWriteTime(&written);
    // The first file is taken whatever its time, so one whose time reads as 0 can still be found.
    if (found.IsEmpty() || FileTimeValue(written) > best) {
      best = FileTimeValue(written);
      found = (FolderOf(pattern) + find.GetFileName().GetString()).c_str();
    }
  }
  return found;
}

CString FindShownTextFile(const CString& lessonFolder, const CString& workPath, const CString& fallback) {
  std::string pattern;
  if (!TextFilePattern(lessonFolder.GetString(), workPath.GetString(), &pattern)) return fallback;
  CString found = FindNewestFile(pattern);
  return found.IsEmpty() ? fallback : found;
}

bool ReadTextMarksFile(const CString& path, std::vector<TextMark>* marks) {
  marks->clear();
  std::vector<uint8_t> bytes;
  bool tooLarge = false;
  // A cut list of marks would colour only part of the text, so too large counts as a failure here.
  if (!ReadCappedFile(path, kMaxMarksFile, bytes, &tooLarge) || tooLarge) {
    LogWarn(FormatStdString("marks not read: %s", path.GetString()), kSource, "ReadTextMarksFile");
    return false;
  }
  if (!ParseTextMarks(bytes.data(), bytes.size(), marks)) {
    LogWarn(FormatStdString("not a marks file: %s", path.GetString()), kSource, "ReadTextMarksFile");
    // Drops whatever a failed parse may have added, so that false goes with an empty list.
    marks->clear();
    return false;
  }
  return true;
}

bool ReadShownText(const CString& path, std::u16string* text) {
  text->clear();
  std::vector<uint8_t> bytes;
  bool tooLarge = false;
  // tooLarge is not looked at: the beginning of a long text is still shown.
  if (!ReadCappedFile(path, kMaxTextBytes, bytes, &tooLarge)) {
    LogWarn(FormatStdString("text not read: %s", path.GetString()), kSource, "ReadShownText");
    return false;
  }
  *text = DecodeUtf8Text(bytes.data(), bytes.size(), kMaxTextUnits);
  return true;
}

void DrawMarkedText(HDC dc, const std::u16string& text, const std::vector<TextMark>& marks, int left, int top,
                    int right) {
  std::map<int, const TextMark*> startsAt;
  // Of several marks with the same start, emplace keeps the first. The map points into marks,
  // which must stay unchanged while drawing.
  for (const TextMark& mark : marks) startsAt.emplace(mark.start, &mark);
  double x = left, y = top;
  int remaining = 0;
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  for (size_t i = 0; i < text.size();) {
    // A surrogate pair is measured and drawn as one character; its halves alone would not give the
    // glyph.
    size_t units = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
    const wchar_t* ch = reinterpret_cast<const wchar_t*>(text.data() + i);
    SIZE extent = {};
    GetTextExtentPoint32W(dc, ch, static_cast<int>(units), &extent);
    bool lineFeed = text[i] == u'\n';
    // The line is broken at most once per character, so one wider than the whole line is still
    // drawn. A height of 20 moves y by 25.
    if (lineFeed || x + extent.cx > right) {
      x = left;
      y += extent.cy + extent.cy / 4;
    }
    auto mark = startsAt.find(static_cast<int>(i));
    if (mark != startsAt.end()) {
      remaining = mark->second->length;
      COLORREF colour = mark->second->colour;
      // TextOutW fills behind the characters only in opaque mode.
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, colour);
      SetTextColor(dc, colour == RGB(0, 0, 255) || colour == RGB(255, 0, 0) ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    // Counts characters, not units: a pair or a line feed uses up one. A mark at 2 with length 3
    // colours 2, 3 and 4, and a mark starting inside another takes over at once.
    if (remaining >= 1) {
      remaining -= 1;
    } else {
      SetBkColor(dc, RGB(255, 255, 255));
      SetTextColor(dc, RGB(0, 0, 0));
    }
    if (!lineFeed) {
      TextOutW(dc, static_cast<int>(x + 0.5), static_cast<int>(y + 0.5), ch, static_cast<int>(units));
      x += extent.cx;
    }
    i += units;
  }
}
