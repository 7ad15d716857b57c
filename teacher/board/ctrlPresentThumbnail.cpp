/*
 * Keeps the thumbnail cells of a lesson: it reads the lesson's ini files, builds a roster, creates
 * cells from it and has their pictures rendered by a worker thread. LoadLesson fills the roster
 * that AddCell looks up, and RequestRender then posts a job carrying the cell's address, which
 * comes back to OnRenderDone. Because of that address, m_outstanding counts the replies due for a
 * cell, and a cell removed while some are due waits in m_retired instead of being deleted.
 * StartWorker must come before the first RequestRender, and StopWorker before the remaining cells
 * are freed.
 */
#include "teacher/board/ctrlPresentThumbnail.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "classlib/file.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/ini.h"
#include "teacher/app/log.h"
#include "teacher/board/WorkItemFiles.h"
#include "teacher/board/presentThumbnailThread.h"
#include "teacher/connect/ActivityFolder.h"

namespace {

const char kSource[] = "ctrlPresentThumbnail.cpp";
// "remains" gives every seat up to the highest a cell; seats are at most four digits.
const int kMaxSeat = 9999;
// Past this the stop of the worker is logged (it is still waited for).
const DWORD kSlowStopMs = 5000;

CString IniValue(const CString& file, const char* section, const char* key, const char* fallback) {
  char value[128] = {};
  ReadIniValue(section, key, fallback, value, sizeof value, file);
  return value;
}

// A folder, or the files directly in it, through the shell (a double-NUL source).
void ShellDelete(const std::string& from, bool filesOnly) {
  std::string source = from;
  // The shell reads a list of names that ends with an empty one. c_str() supplies one NUL and this
  // the second; without it the shell would read on past the string.
  source.push_back('\0');
  SHFILEOPSTRUCTA op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = source.c_str();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  // With a "*.*" source these flags leave subfolders alone, such as the "threadwork" folder handed
  // to the worker.
  if (filesOnly) op.fFlags |= FOF_FILESONLY | FOF_NORECURSION;
  SHFileOperationA(&op);
}

// A member record: user key, display name ("ユーザ%d" without a tab).
void ReadMember(const CString& file, const char* key, const char* fallback, int* userKey, CString* name) {
  CString record = IniValue(file, "Member", key, fallback);
  std::string text = record.GetString();
  size_t tab = text.find('\t');
  *userKey = atoi(text.c_str());
  if (tab == std::string::npos) {
    name->Format("ユーザ%d", *userKey);
  } else {
    // The name ends at the second tab or at the end of the record: "12\tabc\tx" gives key 12 and
    // name "abc".
    size_t end = text.find('\t', tab + 1);
    *name = text.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1).c_str();
  }
}

}  // namespace

ctrlPresentThumbnail::ctrlPresentThumbnail() {
  // The destructor takes this pointer out of the list again.
  Grids().push_back(this);
  m_cacheFolder = theApp.m_workFolder + "present\\";
  m_viewerPath.Format("%s\\varedur.exe", theApp.m_programFolder.GetString());
  if (IsCacheFolderSafe()) CreateDirectoryA(m_cacheFolder, nullptr);
  CString drag = theApp.GetProfileString("Config", "DragMove", "sort");
  // FindOneOf looks for any one of the letters x, c, h and g, not for the whole word; the default
  // "sort" contains none of them.
  m_exchangeOnDrag = drag.FindOneOf("xchg") >= 0;
  static const char* const kDefaults[8] = {"255,0,0",   "0,255,0",   "0,0,255",   "251,188,56",
                                           "255,0,255", "0,255,255", "27,20,100", "255,255,255"};
  for (int i = 0; i < 8; ++i) {
    char key[16];
    snprintf(key, sizeof key, "SelColor_%d", i);
    CString value = theApp.GetProfileString("Config", key, kDefaults[i]);
    int r = 0, g = 0, b = 0;
    // A value such as "1,2" has already overwritten r and g when it fails, so the default sets all
    // three again. The mask below keeps the low byte only, which turns 256 into 0.
    if (sscanf(value.GetString(), "%d,%d,%d", &r, &g, &b) != 3) sscanf(kDefaults[i], "%d,%d,%d", &r, &g, &b);
    m_selectColors[i] = RGB(r & 0xFF, g & 0xFF, b & 0xFF);
    m_selectBrushes[i] = CreateSolidBrush(m_selectColors[i]);
  }
  m_backgroundColour = GetSysColor(COLOR_WINDOW);
  m_backgroundBrush = CreateSolidBrush(m_backgroundColour);
}

ctrlPresentThumbnail::~ctrlPresentThumbnail() {
  std::vector<const ctrlPresentThumbnail*>& grids = Grids();
  grids.erase(std::remove(grids.begin(), grids.end(), this), grids.end());
  // The window has to go while this object is still complete; in the base class destructor its own
  // message handlers would no longer be reached.
  if (m_hWnd) DestroyWindow();
  // Waits for the thread to end before the cells are deleted below, because posted jobs hold their
  // addresses. It also comes before the cache folder is removed, since the worker was given a
  // folder inside it.
  StopWorker();
  for (HBRUSH& b : m_selectBrushes)
    if (b) DeleteObject(b);
  if (m_backgroundBrush) DeleteObject(m_backgroundBrush);
  if (m_solidPen) DeleteObject(m_solidPen);
  if (m_dottedPen) DeleteObject(m_dottedPen);
  if (m_captionFont) DeleteObject(m_captionFont);
  for (ThumbnailCell* cell : m_cells) delete cell;
  m_cells.clear();
  if (IsCacheFolderSafe()) {
    std::string folder = m_cacheFolder.GetString();
    // Without the files-only flags the folder itself goes, together with its subfolders. Its final
    // backslash is cut off the name first.
    ShellDelete(folder.substr(0, folder.size() - 1), false);
  }
}

// Deletions stay inside "present\" of an absolute work folder (a drive or a share).
bool ctrlPresentThumbnail::IsCacheFolderSafe() const {
  std::string folder = m_cacheFolder.GetString();
  bool absolute = (folder.size() > 3 && folder[1] == ':' && folder[2] == '\\') ||
                  (folder.size() > 3 && folder[0] == '\\' && folder[1] == '\\' && folder[2] != '\\');
  const std::string tail = "\\present\\";
  return absolute && folder.size() > tail.size() && EqualNoCase(folder.substr(folder.size() - tail.size()), tail) &&
         folder.find("\\..\\") == std::string::npos && folder.find('*') == std::string::npos &&
         folder.find('?') == std::string::npos;
}

void ctrlPresentThumbnail::DeleteCacheFiles() {
  if (!IsCacheFolderSafe()) {
    LogWarn(FormatStdString("cache folder not emptied: %s", m_cacheFolder.GetString()), kSource, "ClearCells");
    return;
  }
  ShellDelete(std::string(m_cacheFolder.GetString()) + "*.*", true);
}

CString ctrlPresentThumbnail::FindLessonFolder() { return ResolveLessonFolder(&m_subjectFile); }

int ctrlPresentThumbnail::LoadLesson() {
  m_roster.clear();
  m_seatKeys.clear();
  CString folder = CurrentLessonFolder();
  int lessonNumber = LastPathNumber(folder.GetString());
  CString file = folder + "Lesson.ini";
  // On this path the roster and seat table are already empty and the current lesson folder is
  // reset, so AddCell finds nobody afterwards.
  if (folder.IsEmpty() || !FileExists(file) || !LessonPassesFilter(file, "teacher")) {
    SetCurrentLessonFolder("");
    return -1;
  }

  CString mode = IniValue(file, "Class", "mode", "left");
  int type = atoi(IniValue(file, "Class", "type", "0"));
  int displayMode = mode == "left" ? 1 : mode == "none" ? 3 : 2;
  // Only a lesson without a type of its own and with mode "none" is reclassified: 2 when it names
  // no subject, 4 when it does.
  if (type == 0 && mode == "none") type = IniValue(file, "Class", "subject", "").IsEmpty() ? 2 : 4;
  int textMode, activity;
  CString pattern;
  {
    // Takes copies under the lock, so that the path search and ini reads below do not hold it.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_boardDisplayMode = displayMode;
    textMode = theApp.m_textMode;
    activity = theApp.m_activity;
    pattern = textMode == 1 ? theApp.m_textMarkPath : theApp.m_subjectScreenPath;
  }
  theApp.m_lessonType = type;

  CString comment = IniValue(file, "Class", "coment", "");
  if (activity > 0) {
    CString running = folder;
    ResolveNewestPath(running, pattern, "");
    // The comment held in memory replaces the stored one only when the running activity resolves
    // to this very folder; an older lesson keeps the comment from its file.
    if (running.CompareNoCase(folder) == 0) comment = theApp.m_comment;
  }
  if (comment.IsEmpty()) comment = "･･･";
  const char* kind = textMode == 1 ? "テキスト" : atoi(IniValue(file, "Class", "stroke", "0")) != 0 ? "ストローク" : "画像";
  m_lessonInfo.Format("(%d)：[%s]%s", lessonNumber, kind, comment);

  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExA(file, GetFileExInfoStandard, &data))
    GetFileAttributesExA(folder, GetFileExInfoStandard, &data);
  CTime written(data.ftLastWriteTime);
  m_lessonTime.Format("%d/%d %d:%d", written.GetMonth(), written.GetDay(), written.GetHour(), written.GetMinute());

  int max = atoi(IniValue(file, "Class", "max", "40"));
  m_lessonTitle = IniValue(file, "Class", "name", "情報がありません");
  m_rosterOrder.clear();
  // Chooses between two layouts: "packed" lists only seats that have a user, while the default
  // gives every seat from 1 to the highest an entry.
  bool packed = theApp.GetProfileString("socialboad", "empty_number", "remains").CompareNoCase("packed") == 0;

  auto insert = [this](int userKey, const CString& name, int seat) {
    RosterEntry entry;
    entry.userKey = userKey;
    entry.name = name;
    entry.caption.Format("%s %d番", m_lessonTitle, seat);
    entry.seat = seat;
    m_roster.emplace(userKey, entry);  // a key seen before keeps its first entry
    // Unlike the roster, this and the order list also take a repeated user key. A user listed on
    // two seats therefore appears twice in m_rosterOrder but has one roster entry, with the first
    // seat's caption.
    m_seatKeys[seat] = userKey;
    m_rosterOrder.push_back(userKey);
  };

  char keys[2048] = {};
  // A null key name returns all key names of the section, each ended by a NUL and the list by
  // another. The loop steps by strlen + 1 and stops at the empty name.
  GetPrivateProfileStringA("Member", nullptr, "", keys, sizeof keys, file);
  int taken = 0;
  int largestSeat = 0;
  for (const char* key = keys; *key && key - keys < 2047 && taken < max + 1; key += strlen(key) + 1) {
    int seat = atoi(key);
    if (packed) {
      int userKey;
      CString name;
      ReadMember(file, key, "0", &userKey, &name);
      // Skips the record before it is counted, so entries without a user do not use up the limit
      // on taken.
      if (userKey < 1) continue;
      insert(userKey, name, seat);
    }
    largestSeat = std::max(largestSeat, seat);
    ++taken;
  }
  if (!packed) {
    // The highest key drives the loop below, so one stray huge number would otherwise create an
    // entry for every seat up to it.
    if (largestSeat > kMaxSeat) {
      LogWarn(FormatStdString("seat %d above %d ignored", largestSeat, kMaxSeat), kSource, "LoadLesson");
      largestSeat = kMaxSeat;
    }
    for (int seat = 1; seat <= largestSeat; ++seat) {
      char key[16];
      snprintf(key, sizeof key, "%d", seat);
      int userKey;
      CString name;
      ReadMember(file, key, "0", &userKey, &name);
      // With keys 1 and 3 in the file, seat 2 reads the fallback "0" and becomes an empty place
      // whose user key is its seat number, 2.
      if (userKey < 1) insert(seat, "空番号", seat);
      else insert(userKey, name, seat);
    }
  }
  return 0;
}

CString ctrlPresentThumbnail::ReloadLesson() {
  // Has to run first: it may reset the current lesson folder, which the next line searches.
  LoadLesson();
  ResolveNewestPath(m_subjectFile, CurrentLessonFolder(), theApp.m_subjectScreenFile);
  return m_subjectFile;
}

int ctrlPresentThumbnail::AddCell(int userKey) {
  auto found = m_roster.find(userKey);
  // An unknown user gets no cell; otherwise the result is the new cell's index in m_cells.
  if (found == m_roster.end()) return -1;
  ThumbnailCell* cell = new ThumbnailCell;
  cell->m_userKey = userKey;
  cell->m_caption = found->second.caption;
  cell->m_displayName = found->second.name;
  cell->m_seat = found->second.seat;
  // The file name depends on the user key alone: key 12 gives U000012.png in the cache folder.
  cell->m_thumbnailPath.Format("%sU%06d.png", m_cacheFolder, userKey);
  cell->m_new = m_newUsers.count(userKey) ? 1 : 0;
  cell->Reload();
  m_cells.push_back(cell);
  return static_cast<int>(m_cells.size()) - 1;
}

// A pending job holds the cell's address, both for its reply and for the background time. Deleting
// the cell now would leave that address dangling, so it is set aside until OnRenderDone sees the
// last reply or StopWorker has ended the thread.
void ctrlPresentThumbnail::ReleaseCell(ThumbnailCell* cell) {
  if (m_outstanding.count(cell))
    m_retired.push_back(cell);
  else
    delete cell;
}

void ctrlPresentThumbnail::ClearCells() {
  // A cell being dragged is not in m_cells, so it is put back first; otherwise the loop below
  // would miss it.
  PutBackDraggedCell();
  m_pickedCells.clear();
  for (ThumbnailCell* cell : m_cells) ReleaseCell(cell);
  m_cells.clear();
  DeleteCacheFiles();
}

void ctrlPresentThumbnail::LoadSelectColors() {
  CString file = CurrentLessonFolder() + "select.ini";
  for (ThumbnailCell* cell : m_cells) {
    char key[16], value[4] = {};
    snprintf(key, sizeof key, "%d", cell->m_seat);
    // A seat without an entry reads as 7, the same index that replaces values out of range.
    GetPrivateProfileStringA("color", key, "7", value, sizeof value, file);
    int index = atoi(value);
    cell->m_selectColour = index >= 0 && index <= 7 ? index : 7;  // the brushes are 0 to 7
  }
}

int ctrlPresentThumbnail::CountColourMarks() {
  CString file = CurrentLessonFolder() + "select.ini";
  int count = 0;
  for (ThumbnailCell* cell : m_cells) {
    char key[16], value[8] = {};
    snprintf(key, sizeof key, "%d", cell->m_seat);
    // Here the fallback is -1, so that only seats with an entry count. With the 7 used by
    // LoadSelectColors every unmarked seat would be counted too.
    GetPrivateProfileStringA("color", key, "-1", value, sizeof value, file);
    if (atoi(value) >= 0) ++count;
  }
  return count;
}

void ctrlPresentThumbnail::SaveSortingOrder() {
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_sessionId.IsEmpty()) return;
  }
  // Keys have three digits at most: a lesson with a higher seat keeps no manual order.
  for (ThumbnailCell* cell : m_cells)
    if (cell->m_seat < 0 || cell->m_seat > 999) return;
  // All seats were checked before this point, so an unsuitable one stops the save before anything
  // is written.
  CString file = CurrentLessonFolder() + "sorting.ini";
  int position = 1;
  // The order of m_cells is what gets saved: seats 3, 1, 2 are written as 3=1, 1=2, 2=3.
  for (ThumbnailCell* cell : m_cells) {
    char key[16], value[16];
    snprintf(key, sizeof key, "%d", cell->m_seat);
    snprintf(value, sizeof value, "%d", position++);
    WritePrivateProfileStringA("Member", key, value, file);
  }
}

CString ctrlPresentThumbnail::GetCellMemberName(int index) {
  std::vector<ThumbnailCell*>& shown = Shown();
  // The index refers to the cells as shown, which need not be the numbering of m_cells that
  // RequestRender uses.
  if (index < 0 || index >= static_cast<int>(shown.size())) return CString();
  return GetMemberName(shown[index]->m_seat, shown[index]->m_itemPath);
}

bool ctrlPresentThumbnail::StartWorker(HWND replyWindow) {
  // A second call keeps the running worker and the reply window of the first.
  if (m_worker) return true;
  m_replyWindow = replyWindow;
  // Created suspended so that the settings below are in place before the thread runs.
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(presentThumbnailThread), THREAD_PRIORITY_NORMAL, 0,
                                      CREATE_SUSPENDED);
  if (!thread) return false;
  // By default MFC deletes the thread object when the thread ends. StopWorker still needs its
  // handle to wait on and deletes the object itself.
  thread->m_bAutoDelete = FALSE;
  m_worker = static_cast<presentThumbnailThread*>(thread);
  m_worker->SetSource(theApp.m_pszProfileName, m_cacheFolder + "threadwork\\");
  m_worker->m_backgroundColour = GetSysColor(COLOR_WINDOW);
  m_worker->ResumeThread();
  return true;
}

void ctrlPresentThumbnail::StopWorker() {
  if (m_worker) {
    // Set before the message is posted, so the flag is already true when the thread takes the
    // message.
    m_worker->m_stopping = true;
    m_worker->PostThreadMessage(WM_THUMBNAIL_QUIT, 0, 0);
    DWORD started = GetTickCount();
    if (WaitForSingleObject(m_worker->m_hThread, kSlowStopMs) == WAIT_TIMEOUT) {
      // Waits without limit, because the object must not be deleted under a thread that is still
      // running; the log entry only reports how long it took.
      WaitForSingleObject(m_worker->m_hThread, INFINITE);
      LogWarn(FormatStdString("worker stopped after %lu ms", GetTickCount() - started), kSource, "StopWorker");
    }
    delete m_worker;
    m_worker = nullptr;
  }
  // Replies that never came: the worker is gone, so nothing holds these cells.
  for (ThumbnailCell* cell : m_retired) delete cell;
  m_retired.clear();
  m_outstanding.clear();
}

bool ctrlPresentThumbnail::RequestRender(int index, const CString* given) {
  if (!m_worker || index < 0 || index >= static_cast<int>(m_cells.size())) return false;
  ThumbnailCell* cell = m_cells[index];
  // Posting sets the state to ThumbnailNone below, so a second call for the same cell does nothing
  // until it is marked for rendering again. A failed post leaves the state alone, and a later call
  // can retry.
  if (cell->m_state != ThumbnailToRender || cell->m_itemPath.IsEmpty()) return false;
  CString background = m_subjectFile;
  // The background is the caller's if given, else the member's own picture, else the lesson's
  // common subject file.
  if (given) {
    background = *given;
  } else {
    CString name = GetMemberName(cell->m_seat, cell->m_itemPath);
    if (!name.IsEmpty()) background.Format("%s\\%s", CurrentLessonFolder(), name);
  }
  if (!m_worker->PostJob(cell->m_itemPath, background, cell->m_thumbnailPath, m_replyWindow, WM_APP,
                         reinterpret_cast<LPARAM>(cell), cell->m_backgroundColour, cell->m_itemTime,
                         &cell->m_backgroundTime))
    return false;
  // Counted only once the job is accepted; a refused job sends no reply, and a count for it would
  // keep the cell in m_retired until the worker stops.
  ++m_outstanding[cell];
  cell->m_state = ThumbnailNone;
  return true;
}

void ctrlPresentThumbnail::OnRenderDone(WPARAM success, LPARAM param) {
  ThumbnailCell* cell = reinterpret_cast<ThumbnailCell*>(param);
  // Up to the checks below the address serves only as a lookup key and is not followed, as the
  // cell may no longer be one of this grid's.
  auto outstanding = m_outstanding.find(cell);
  if (outstanding != m_outstanding.end() && --outstanding->second <= 0) m_outstanding.erase(outstanding);
  auto retired = std::find(m_retired.begin(), m_retired.end(), cell);
  if (retired != m_retired.end()) {
    // With two jobs posted for a cleared cell, the first reply leaves a count of 1 and the cell
    // stays; the second removes the count and the cell is deleted.
    if (!m_outstanding.count(cell)) {
      delete cell;
      m_retired.erase(retired);
    }
    return;
  }
  // A cell cleared meanwhile is ignored. The cell being dragged is out of m_cells but
  // alive: it takes its reply (it is painted when dropped).
  if (!cell || (cell != m_draggedCell && std::find(m_cells.begin(), m_cells.end(), cell) == m_cells.end())) return;
  if (success) {
    cell->m_state = ThumbnailReady;
  } else {
    // The failed file's path, time and size are copied before the item fields are emptied, since
    // they are the only record of which version failed.
    cell->m_failedPath = cell->m_itemPath;
    cell->m_failedTime = cell->m_itemTime;
    cell->m_failedSize = cell->m_itemSize;
    cell->m_itemPath.Empty();
    cell->m_itemTime = 0;
    cell->m_itemSize = 0;
    cell->m_backgroundTime = 0;
    cell->m_selectColour = 7;
    cell->m_state = ThumbnailNone;
    cell->DropTextView();
    if (m_hWnd) {
      NMHDR notice = {m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), 1};
      if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, notice.idFrom, reinterpret_cast<LPARAM>(&notice));
    }
  }
  if (!m_hWnd) return;
  // Looked up after the notice, because SendMessage returns only when the parent has handled it
  // and the parent may have changed what is shown. A cell that is not shown gives a negative index
  // and is not painted.
  int index = FindShownIndex(cell);
  RECT rect;
  if (index >= 0 && GetCellRect(index, &rect) && m_backBuffer) {
    // Redraws this one cell in the back buffer, and only its rectangle is then invalidated,
    // without erasing, so the other cells are not repainted for each reply.
    PaintCells(m_backBuffer, index, 1, false);
    ::InvalidateRect(m_hWnd, &rect, FALSE);
  }
}
