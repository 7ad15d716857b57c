// Opening a cell's work from the grid: the enlarged view (stepping on to the next work),
// the external note viewer and its windows, the cell menu, and the lookups of the board's
// zoom button.
#include <windows.h>

#include <cstring>

#include "classlib/gdi.h"
#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/ShingleView.h"
#include "teacher/board/WorkItemFiles.h"
#include "teacher/board/ctrlPresentThumbnail.h"

namespace {

const char kSource[] = "ctrlPresentThumbnailOpen.cpp";
constexpr UINT kCellMenu = 129;
constexpr UINT kOpenCommand = 32771;

// A path that cannot be queried and a path that names a folder both count as no file.
bool FileExists(const CString& path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A text-marking submission's pseudo path ("%d_lesson-reclog.action"): no file, the
// enlarged view shows its share marks from the server.
bool IsSubmissionPath(const CString& path) {
  // The path must be one or more digits followed by exactly this suffix: "57_lesson-reclog.action"
  // passes, while the suffix without a number, or with anything after it, does not.
  static const char kSuffix[] = "_lesson-reclog.action";
  const char* p = path.GetString();
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  return strcmp(p, kSuffix) == 0;
}

}  // namespace

// lParam 0: the window is asked to close; 1: it is put in front of every other window.
BOOL CALLBACK ViewerWindowEnumProc(HWND window, LPARAM mode) {
  if (mode == 0) {
    ::PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    ::PostMessageA(window, WM_CLOSE, 0, 0);
  } else {
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  // TRUE keeps the enumeration going, so all top-level windows of the viewer's thread are handled.
  return TRUE;
}

CString ctrlPresentThumbnail::ViewCaption(const ThumbnailCell& cell) const {
  CString caption;
  if (m_captionMode != 0)
    caption.Format("%s　%s", cell.m_caption.GetString(), cell.m_displayName.GetString());
  else
    caption.Format("%d 番", cell.m_seat);
  return caption;
}

CString ctrlPresentThumbnail::BoardCaption() const {
  CString caption;
  caption.Format(theApp.AreaZoomed() ? "《拡大中》%s:%s:%s" : "%s:%s:%s", m_lessonTitle.GetString(),
                 m_lessonTime.GetString(), m_lessonInfo.GetString());
  return caption;
}

// The grids whose viewers the keep-in-front timer asks about (a board has one grid).
std::vector<const ctrlPresentThumbnail*>& ctrlPresentThumbnail::Grids() {
  // One list shared by all grids, created on the first call.
  static std::vector<const ctrlPresentThumbnail*> grids;
  return grids;
}

// Viewers that have ended stay in the list until CloseViewerProcesses, so a matching id is not
// enough: a zero wait that times out shows that the thread still runs.
bool ctrlPresentThumbnail::IsRunningViewerThread(DWORD threadId) {
  for (const ctrlPresentThumbnail* grid : Grids())
    for (const ViewerProcess& viewer : grid->m_viewerProcesses)
      if (viewer.threadId == threadId && ::WaitForSingleObject(viewer.thread, 0) == WAIT_TIMEOUT) return true;
  return false;
}

// Three outcomes: nothing to open, a ".rvd" work handed to the external viewer, or a modal loop
// over enlarged views that ends when a view returns something other than "next" or no later work
// is left.
bool ctrlPresentThumbnail::OpenCell(int index) {
  std::vector<ThumbnailCell*>& shown = Shown();
  if (index < 0 || index >= static_cast<int>(shown.size()) || shown[index]->m_itemPath.IsEmpty()) return false;
  // A cell keeps the path of a work deleted since: there is nothing to open.
  int textMode;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    textMode = theApp.m_textMode;
  }
  // A submission has no file on disk, so without this exception the existence check below would
  // refuse it.
  const bool submission = textMode == 1 && IsSubmissionPath(shown[index]->m_itemPath);
  if (!submission && !FileExists(shown[index]->m_itemPath)) {
    LogWarn(FormatStdString("work gone: %s", shown[index]->m_itemPath.GetString()), kSource, "OpenCell");
    return false;
  }
  HCURSOR oldCursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  if (EqualNoCase(ExtensionOf(shown[index]->m_itemPath.GetString()), ".rvd")) {
    CString commandLine;
    commandLine.Format("\"%s\" \"%s\"", m_viewerPath.GetString(), shown[index]->m_itemPath.GetString());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEOFFFEEDBACK;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    // CreateProcessA takes the command line as a non-const pointer, so it gets a copy of its own.
    std::string line = commandLine.GetString();
    if (::CreateProcessA(m_viewerPath, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      // The thread handle stays open for the later running checks and is closed by
      // CloseViewerProcesses; the process handle is only needed for the wait below. That wait, at
      // most 8192 ms, gives the viewer time to create its windows before they are enumerated and
      // made topmost.
      m_viewerProcesses.push_back({process.hThread, process.dwThreadId});
      ::WaitForInputIdle(process.hProcess, 8192);
      ::CloseHandle(process.hProcess);
      ::EnumThreadWindows(process.dwThreadId, ViewerWindowEnumProc, 1);
    } else {
      LogWarn(FormatStdString("viewer not started (%lu): %s", ::GetLastError(), m_viewerPath.GetString()), kSource,
              "OpenCell");
      ::SetCursor(oldCursor);
      theApp.ShowBox("「ビューワー」を起動できませんでした。", MB_OK);
      return false;
    }
    ::SetCursor(oldCursor);
    // False although the viewer started: the result only tells whether the enlarged view was used.
    return false;
  }
  CString subject = m_subjectFile, lessonFolder;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_viewSubjectFile = subject;
    lessonFolder = theApp.m_lessonFolder;
  }
  ShingleView* view = nullptr;
  for (;;) {
    ThumbnailCell* cell = Shown()[index];
    // Copied, because the reopen loop below still needs this path after the modal view has run.
    const CString work = cell->m_itemPath;
    view = new ShingleView;
    view->m_pParentWnd = GetParent();
    view->m_itemPath = work;
    view->m_backgroundColour = cell->m_backgroundColour;
    view->m_captionSuffix = ViewCaption(*cell);
    CString member = GetMemberName(cell->m_seat, work);
    if (!member.IsEmpty()) view->m_backgroundPath.Format("%s\\%s", lessonFolder.GetString(), member.GetString());
    ::SetCursor(oldCursor);
    INT_PTR result = view->DoModal();
    // A reopen runs the same view object again after recording its work and redrawing the
    // thumbnails. The inner block releases the lock before the redraw and the next modal run.
    while (result == kViewReopen) {
      {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        theApp.m_viewedWork = work;
      }
      ResetThumbnails(true);
      RedrawAll();
      result = view->DoModal();
    }
    if (result != kViewNext) break;
    // The next shown cell with a work; the last one does not wrap round.
    int next = -1;
    // The list is fetched again after the modal run. With works only at 2 and 5, "next" from 2
    // goes to 5, and "next" from 5 ends the loop.
    std::vector<ThumbnailCell*>& now = Shown();
    for (int i = index + 1; i < static_cast<int>(now.size()); ++i)
      if (!now[i]->m_itemPath.IsEmpty()) {
        next = i;
        break;
      }
    // Leaving here keeps the last view for the delete after the loop; stepping on deletes it at
    // once.
    if (next < 0) break;
    delete view;
    view = nullptr;
    index = next;
  }
  delete view;
  if (CWnd* board = GetParent()) board->SetDlgItemText(1021, BoardCaption());
  return true;
}

// Closing is only requested by posted messages, without waiting for the viewers to end. Handles of
// viewers that have already ended are closed as well.
void ctrlPresentThumbnail::CloseViewerProcesses() {
  for (const ViewerProcess& viewer : m_viewerProcesses) {
    if (::WaitForSingleObject(viewer.thread, 0) == WAIT_TIMEOUT)
      ::EnumThreadWindows(viewer.threadId, ViewerWindowEnumProc, 0);
    ::CloseHandle(viewer.thread);
  }
  m_viewerProcesses.clear();
}

void ctrlPresentThumbnail::OnContextMenu(CWnd*, CPoint point) {
  if (m_selectionDisplay) ShowCellMenu(point.x, point.y, true);
}

HMENU PrepareCellMenu(HMENU bar, int tool, bool byClick, bool cellHasWork) {
  // A pointer tool chosen from a button has no menu; opened by a click it gets the third pop-up.
  if (!bar || (tool != DrawingLayer::kPen && tool != DrawingLayer::kEraser && !byClick)) return nullptr;
  HMENU popup = ::GetSubMenu(bar, tool == DrawingLayer::kPen ? 0 : tool == DrawingLayer::kEraser ? 1 : 2);
  if (!popup) return nullptr;
  // The separator goes first, by position, while "開く" still stands above it; in the reverse order
  // position 1 would be the entry after the separator.
  if (!byClick) {
    ::DeleteMenu(popup, 1, MF_BYPOSITION);
    ::DeleteMenu(popup, kOpenCommand, MF_BYCOMMAND);
  } else if (!cellHasWork) {
    ::EnableMenuItem(popup, kOpenCommand, MF_BYCOMMAND | MF_GRAYED);
  }
  return popup;
}

void ctrlPresentThumbnail::ShowCellMenu(int x, int y, bool byClick) {
  int cell = -1;
  bool hasWork = false;
  if (byClick) {
    POINT client = {x, y};
    ::ScreenToClient(m_hWnd, &client);
    cell = HitTestCell(CPoint(client));
    std::vector<ThumbnailCell*>& shown = Shown();
    hasWork = cell >= 0 && cell < static_cast<int>(shown.size()) && !shown[cell]->m_itemPath.IsEmpty();
  }
  HMENU bar = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kCellMenu));
  // The menu is loaded afresh on each call, so entries deleted or greyed here do not carry over to
  // the next one.
  HMENU popup = PrepareCellMenu(bar, m_drawingLayer.m_tool, byClick, hasWork);
  if (!popup) {
    if (bar) ::DestroyMenu(bar);
    return;
  }
  // With these flags the chosen id is returned, 0 when cancelled, and no WM_COMMAND is sent; hence
  // the post below for commands other than "開く". Destroying the bar also destroys its pop-up.
  UINT command = static_cast<UINT>(
      ::TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0, m_hWnd, nullptr));
  ::DestroyMenu(bar);
  if (command == kOpenCommand) {
    if (hasWork) OpenCell(cell);
  } else if (command != 0) {
    PostMessage(WM_COMMAND, command, 0);
  }
}

int ctrlPresentThumbnail::FindNextWork(int after, CString& path, CString* caption) {
  std::vector<ThumbnailCell*>& shown = Shown();
  // An index of -1 or lower starts at the first cell; 1 starts at cell 2.
  for (int i = after + 1 < 0 ? 0 : after + 1; i < static_cast<int>(shown.size()); ++i) {
    ThumbnailCell* cell = shown[i];
    if (cell->m_itemPath.IsEmpty()) continue;
    // An empty path takes the first work found and hands it back to the caller; a given path is
    // only compared.
    if (path.IsEmpty()) {
      path = cell->m_itemPath;
    } else if (cell->m_itemPath.CompareNoCase(path) != 0) {
      continue;
    }
    if (caption) *caption = ViewCaption(*cell);
    return i;
  }
  return -1;
}

COLORREF ctrlPresentThumbnail::FindCellBackColor(const CString& path) {
  for (ThumbnailCell* cell : Shown())
    if (cell->m_itemPath == path) return cell->m_backgroundColour;
  // All bits set, which no RGB() value can equal because its top byte is 0.
  return static_cast<COLORREF>(-1);
}
