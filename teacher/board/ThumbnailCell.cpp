/*
 * Finds a member's newest work on disk and decides whether its cell must be drawn again. Reload
 * drives it: ResolveItemPath turns the lesson folder and user key into a search pattern,
 * FindNewestItem walks the folders, and the time and size found are compared with those the cell
 * remembers. Only a difference, or a member background not yet used, loads the strokes and colour
 * again. Setting the remembered time to 0 is how the code forces the next comparison to fail.
 * Shared settings such as the text mode are copied under the state lock first.
 */
#include "teacher/board/ThumbnailCell.h"

#include <mutex>
#include <string>
#include <vector>

#include "classlib/file.h"
#include "classlib/htmlview.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/WorkItemFiles.h"
#include "teacher/connect/ActivityFolder.h"

namespace {

const char kSource[] = "ThumbnailCell.cpp";
// Member folders are shallow; a deeper tree (or a link loop) is not searched further.
const int kMaxItemDepth = 8;

std::wstring Widen(const CString& path) {
  // The -1 makes the length include the ending zero, so the result carries it inside its size and
  // is meant to be used through c_str(). A failed conversion gives an empty C string.
  int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], length);
  return wide;
}

// The small first part of a file (enough for a background-colour line).
bool ReadFileStart(const char* path, std::vector<uint8_t>& bytes, DWORD limit) {
  // Sharing for writing lets the file be opened while another program still has it open for
  // writing.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes.resize(limit);
  DWORD read = 0;
  BOOL ok = ReadFile(file, bytes.data(), limit, &read, nullptr);
  CloseHandle(file);
  // Cut to what was really read: a 20-byte file leaves 20 bytes, a failed read none.
  bytes.resize(ok ? read : 0);
  return ok != FALSE;
}

// Looks at the files of this folder first and then at its subfolders, each by a call of its own.
// The caller must start time at 0, because a subfolder's work is compared with it even when no
// file was found here.
bool FindNewestIn(const std::string& pattern, int depth, std::string& path, uint64_t& time,
                  uint64_t& size) {
  if (static_cast<int>(pattern.size()) > kLessonPathLimit) {
    LogWarn(FormatStdString("path too long (%d bytes)", static_cast<int>(pattern.size())), kSource,
            "FindNewestItem");
    return false;
  }
  int textMode;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    textMode = theApp.m_textMode;
  }
  std::string folder = FolderOf(pattern);
  std::vector<std::string> subfolders;
  bool found = false;
  CFileFind find;
  BOOL more = find.FindFile(pattern.c_str());
  while (more) {
    // The first call moves onto the first match, so it must come before the name is read. Its
    // result tells whether another entry follows, not whether this one is valid.
    more = find.FindNextFile();
    std::string name = find.GetFileName().GetString();
    std::string full = folder + name;
    if (find.IsDirectory()) {
      // Subfolders are only collected here and searched after the find is closed, so nested calls
      // do not keep a search open at each level.
      if (!find.IsDots()) subfolders.push_back(full);
      continue;
    }
    std::string extension = ExtensionOf(name);
    bool isItem;
    if (textMode == 1)
      isItem = EqualNoCase(extension, ".ini") || EqualNoCase(extension, ".txt");
    else
      isItem = ExtensionListed(name, theApp.m_itemExtensions) &&
               FileExists(ReplaceExtension(full, ".bkc").c_str());
    if (!isItem) continue;
    FILETIME written = {};
    find.GetLastWriteTime(&written);
    uint64_t t = FileTimeValue(written);
    if (!found || IsNewerItem(t, full, time, path)) {
      path = full;
      time = t;
      size = find.GetLength();
      found = true;
    }
  }
  find.Close();
  // The starting folder is depth 0, so files are still examined at depth 8 but nothing below it.
  if (depth >= kMaxItemDepth) return found;
  for (const std::string& sub : subfolders) {
    std::string subPath;
    uint64_t subTime = 0, subSize = 0;
    // Strictly later: with 100 found here, a subfolder's 100 changes nothing and 101 replaces it.
    if (FindNewestIn(sub + "\\*.*", depth + 1, subPath, subTime, subSize) && subTime > time) {
      path = subPath;
      time = subTime;
      size = 0;
      found = true;
    }
  }
  return found;
}

// [Config] UserForm, or the default when it is unusable. Every cell asks on every reload
// tick, so the warning is given once for a lesson and value, not once a cell a tick.
std::string UsableUserForm(const std::string& lesson, const std::string& form) {
  static std::mutex reportedLock;
  static std::string reported;  // the lesson folder and the unusable value last reported
  bool usable = IsUsableUserForm(form);
  // A usable value gives an empty key, which also resets the memory: a bad value warns once, stays
  // silent while repeated, and warns again if a good one came between.
  std::string key = usable ? std::string() : lesson + '\n' + form;
  {
    std::lock_guard<std::mutex> hold(reportedLock);
    if (key == reported) return usable ? form : kDefaultUserForm;
    reported = key;
  }
  if (usable) return form;
  LogWarn(FormatStdString("UserForm \"%s\" unusable, \"%s\" used", form.c_str(), kDefaultUserForm), kSource,
          "ResolveItemPath");
  return kDefaultUserForm;
}

}  // namespace

bool FindNewestItem(const CString& pattern, CString& path, uint64_t* time, uint64_t* size) {
  std::string found;
  uint64_t t = 0, s = 0;
  bool ok = FindNewestIn(pattern.GetString(), 0, found, t, s);
  path = ok ? found.c_str() : "";
  if (time) *time = ok ? t : 0;
  if (size) *size = ok ? s : 0;
  return ok;
}

bool ResolveItemPath(int userKey, CString& path, uint64_t* time, uint64_t* size) {
  std::string folder = CurrentLessonFolder().GetString();
  size_t marker = folder.find("\\{<}");
  if (marker != std::string::npos) {
    // The backslash before the placeholder is kept: "D:\a\{<}\b" is searched as "D:\a\*.*". The
    // folder chosen there replaces the whole path, including what followed the placeholder.
    CString parent = (folder.substr(0, marker + 1) + "*.*").c_str();
    CString chosen;
    if (theApp.m_placeholderOption >= 1)
      MatchLessonFilterById(parent, chosen);
    else
      MatchLessonFilter(parent, chosen, nullptr);
    folder = chosen.GetString();
  }
  std::string form = UsableUserForm(folder, theApp.m_userForm.GetString());
  // Adds a backslash only to a folder that is not empty and does not already end in one.
  std::string separator = !folder.empty() && FindLastSingle(folder, '\\') != folder.size() - 1 ? "\\" : "";
  std::string pattern = folder + separator + FormatUserForm(form, userKey);
  bool found = FindNewestItem(pattern.c_str(), path, time, size);
  int textMode;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    textMode = theApp.m_textMode;
  }
  if (!found && textMode == 1) {
    pattern = folder + separator + "s" + FormatUserForm(form, userKey);
    found = FindNewestItem(pattern.c_str(), path, time, size);
  }
  return found;
}

// m_cursor is declared before m_strokes and so is built first; at this point it may keep the
// address but not use the strokes.
ThumbnailCell::ThumbnailCell() : m_cursor(&m_strokes) {
  m_cursor.m_canvasWidth = theApp.m_canvasWidth > 0 ? theApp.m_canvasWidth : kBaseCanvasWidth;
  m_cursor.m_canvasHeight = theApp.m_canvasHeight > 0 ? theApp.m_canvasHeight : kBaseCanvasHeight;
}

ThumbnailCell::~ThumbnailCell() {
  DropTextView();
  m_strokes.Clear();
  m_cursor.ReleaseBrush();
}

void ThumbnailCell::DropTextView() {
  if (!m_textView) return;
  // The window goes before its object. Clearing the pointer afterwards makes a second call do
  // nothing.
  if (m_textView->m_hWnd) m_textView->DestroyWindow();
  delete m_textView;
  m_textView = nullptr;
}

bool ThumbnailCell::Reload() {
  int textMode, activity;
  bool loggedIn;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    textMode = theApp.m_textMode;
    activity = theApp.m_activity;
    loggedIn = !theApp.m_sessionId.IsEmpty();
  }
  // A running text-marking session is followed through the server, not the files.
  if (textMode == 1 && loggedIn && activity != ActTextSharing && IsActivityFolder()) return m_textView != nullptr;

  CString found;
  uint64_t foundTime = 0, foundSize = 0;
  if (!ResolveItemPath(m_userKey, found, &foundTime, &foundSize)) {
    m_itemTime = 0;
    m_itemSize = 0;
    m_backgroundTime = 0;
    return false;
  }
  // A work that failed to render fails again until it changes: no job on every tick.
  if (foundTime == m_failedTime && foundSize == m_failedSize && found.CompareNoCase(m_failedPath) == 0) return false;
  // The work is unchanged, but a member background now exists that was not used for it. With work
  // time 500 and background time 0, the work time becomes 0 and the background time 500. The
  // comparison below then reloads the cell, and the next tick finds 500 on both sides and leaves
  // it alone.
  if (m_itemTime >= foundTime && m_itemSize == foundSize && m_backgroundTime.load() < foundTime) {
    CString name = GetMemberName(m_seat, found);
    if (name.GetLength() > 1 && FileExists(CurrentLessonFolder() + name)) {
      m_itemTime = 0;
      m_itemSize = 0;
      m_backgroundTime = foundTime;
    }
  }
  // A changed size alone also reloads, which catches a file rewritten within the same timestamp.
  if (m_itemTime >= foundTime && m_itemSize == foundSize) return false;

  m_itemPath = found;
  m_itemTime = foundTime;
  m_itemSize = foundSize;
  m_state = ThumbnailToRender;
  std::string item = found.GetString();
  std::string strokeFile = ReplaceExtension(item, ".stk");
  // A work without strokes is normal, so only a stroke file that exists but cannot be opened is
  // logged.
  if (!m_strokes.Open(Widen(strokeFile.c_str()).c_str()) && FileExists(strokeFile.c_str()))
    LogWarn(FormatStdString("stroke file not read: %s", strokeFile.c_str()), kSource, "Reload");
  // Positions from the previous work have no meaning in the new strokes.
  m_cursor.m_position = 0;
  m_cursor.m_anchor = 0;
  m_backgroundColour = 0xFF000000;
  std::vector<uint8_t> bytes;
  // A readable file is enough for success: if its colour cannot be parsed, the cell keeps "none"
  // and is still rendered.
  if (ReadFileStart(ReplaceExtension(item, ".bkc").c_str(), bytes, 4096)) {
    uint32_t colour;
    if (ParseBackgroundColourFile(bytes.data(), bytes.size(), &colour)) m_backgroundColour = colour;
    return true;
  }
  if (textMode != 0) return true;
  // Outside the text mode a work needs its ".bkc" file. The cell is emptied and its times zeroed,
  // so the next tick tries the work again.
  m_state = ThumbnailNone;
  m_itemPath.Empty();
  m_itemTime = 0;
  m_itemSize = 0;
  m_backgroundTime = 0;
  return false;
}
