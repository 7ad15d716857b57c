// The board's lesson commands: which lesson folder it shows and in which mode.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "classlib/file.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/ShingleView.h"
#include "teacher/connect/ActivityFolder.h"
#include "teacher/board/dlgPresentBoard.h"

namespace {

CString ModePattern(int textMode) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return textMode == 1 ? theApp.m_textMarkPath : theApp.m_subjectScreenPath;
}

int TextMode() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_textMode;
}

void SetTextMode(int mode) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_textMode = mode;
}

}  // namespace

void dlgPresentBoard::ResetEmphasis() {
  if (theApp.m_emphasisState != 2) return;
  theApp.m_emphasisState = 1;
  if (CWnd* button = GetDlgItem(1034)) button->Invalidate();
}

void dlgPresentBoard::SwitchBoardMode(bool ask) {
  ResetEmphasis();
  m_grid.ResetPicks(false);
  CWaitCursor wait;
  CString previous = CurrentLessonFolder();
  int mode = TextMode();
  // While the other PC's screens are being opened the resolver keeps what it is given.
  CString newest = previous;
  ResolveNewestPath(newest, ModePattern(mode), "");
  bool textMarking = !ModePattern(1).IsEmpty();
  if (ask && textMarking && newest.CompareNoCase(previous) == 0 && theApp.Activity() == 0) {
    CMessageBox box(this);
    int answer = box.ShowMessage(0, mode == 1 ? "エクスチェンジボードに切替えますか?" : "テキストマーキングに切替えますか?",
                                 "いいえ");
    if (answer == 1) {
      int other = mode == 1 ? 0 : 1;
      CString switched = previous;
      ResolveNewestPath(switched, ModePattern(other), "");
      if (switched.GetLength() < 2) {
        CMessageBox refusal(this);
        refusal.ShowMessage(0, "データがまだありませんので、切替える事はできません。");
        SetCurrentLessonFolder(previous);
        return;
      }
      SetTextMode(other);
      newest = switched;
    }
  }
  SetCurrentLessonFolder(newest);
  m_grid.ReloadLesson();
  RebuildCells();
  RefitGrid();
  ApplySortMode();
  m_grid.UpdateNewMarks(false);
  m_grid.RefreshCells(false);
  m_grid.RedrawAll();
  UpdateCaption();
  UpdateCounters();
  UpdateSendButton(true);
}

int dlgPresentBoard::AcceptLessonFolder() {
  // The same filter that chooses the newest lesson, so a step never shows a refused one.
  if (LessonPassesFilter(CurrentLessonFolder() + "Lesson.ini", "teacher")) return 0;
  SetCurrentLessonFolder("");
  return -1;
}

namespace {

// The lesson commands' buttons: a click on one of them met while a lesson command drains
// the queue is dropped, so a command never runs inside itself.
bool IsLessonCommand(int id) { return id == 1035 || id == 1036 || id == 1037; }

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// The leading digits of a folder name as a number (0 when it starts with none).
long LeadingNumber(const char* name) {
  long value = 0;
  for (const char* p = name; *p >= '0' && *p <= '9' && value < 100000000; ++p) value = value * 10 + (*p - '0');
  return value;
}

struct NumberedFolder {
  long number;
  CString path;  // with its trailing backslash
};

// The numbered lesson folders below cut ("...\{<}\" cut before the marker) whose numbers
// lie in [low, high], from one listing, nearest first: ascending, or descending with down.
std::vector<NumberedFolder> NumberedFolders(const CString& cut, long low, long high, bool down) {
  std::vector<NumberedFolder> found;
  CString pattern = cut + "\\*.*";
  if (pattern.GetLength() > kLessonPathLimit) return found;
  CFileFind find;
  BOOL more = find.FindFile(pattern);
  while (more) {
    more = find.FindNextFile();
    if (!find.IsDirectory() || find.IsDots()) continue;
    CString name = find.GetFileName();
    long number = LeadingNumber(name);
    if (number < low || number > high || number <= 0) continue;
    found.push_back({number, cut + "\\" + name + "\\"});
  }
  std::stable_sort(found.begin(), found.end(), [down](const NumberedFolder& a, const NumberedFolder& b) {
    return down ? a.number > b.number : a.number < b.number;
  });
  return found;
}

// The configured lesson path of the current mode cut before its first "\{<}\"; false
// when it holds none.
bool CutLessonPath(CString& cut) {
  CString pattern = ModePattern(TextMode());
  int marker = pattern.Find("\\{<}\\");
  if (marker < 0) return false;
  cut = pattern.Left(marker);
  return true;
}

}  // namespace

// Dispatches what waits in the queue before a lesson change, dropping clicks on the lesson
// buttons; a quit met here is posted again for the modal loop.
static void DrainBeforeLessonCommand(CWnd* board) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (msg.message == WM_COMMAND && msg.hwnd == board->m_hWnd && IsLessonCommand(LOWORD(msg.wParam))) continue;
    if (IsInputMessage(msg.message) && msg.hwnd && ::GetParent(msg.hwnd) == board->m_hWnd &&
        IsLessonCommand(::GetDlgCtrlID(msg.hwnd)))
      continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

bool dlgPresentBoard::StepToNumberedLesson(int low, int high, bool down) {
  CString shown = CurrentLessonFolder();
  CString cut;
  if (CutLessonPath(cut)) {
    for (const NumberedFolder& f : NumberedFolders(cut, low, high, down)) {
      SetCurrentLessonFolder(f.path);
      if (AcceptLessonFolder() == 0) return true;
    }
  }
  // The folder shown comes back as it was (not rebuilt from its number).
  SetCurrentLessonFolder(shown);
  return false;
}

void dlgPresentBoard::OnBnClickedNextLesson() {
  ResetEmphasis();
  DrainBeforeLessonCommand(this);
  if (!m_hWnd) return;
  if (m_grid.IsSelectionDisplay()) {
    // Pages on to the next picks of the same number.
    SetSelectionMode(false);
    int count = m_grid.CountPicked();
    int end = m_grid.PickedRunEnd();
    m_grid.SelectCells(-1, 0);
    m_grid.PickNext(end, count);
    if (m_grid.CountPicked() > 0) {
      OnBnClickedSelectionDisplay();
      GetDlgItem(1033)->ShowWindow(SW_HIDE);
    }
    return;
  }
  m_grid.SelectCells(-1, 0);
  theApp.SetAreaZoomed(false);
  CWaitCursor wait;
  CString newest;
  ResolveNewestPath(newest, ModePattern(TextMode()), "");
  int last = LastPathNumber(newest.GetString());
  int current = LastPathNumber(CurrentLessonFolder().GetString());
  // None accepted: the lesson shown stays.
  if (current <= 0 || current >= last || !StepToNumberedLesson(current + 1, last, false)) {
    m_grid.ResetThumbnails(true);
    return;
  }
  m_grid.ReloadLesson();
  m_grid.EmptyAllCells();
  m_grid.ResetThumbnails(true);
  RebuildCells();
  RefitGrid();
  ApplySortMode();
  m_grid.UpdateNewMarks(false);
  m_grid.RefreshCells(false);
  m_grid.RedrawAll();
  UpdateCaption();
  UpdateCounters();
}

void dlgPresentBoard::OnBnClickedPrevLesson() {
  DrainBeforeLessonCommand(this);
  if (!m_hWnd || m_grid.IsSelectionDisplay()) return;
  CWaitCursor wait;
  ResetEmphasis();
  theApp.SetAreaZoomed(false);
  int current = LastPathNumber(CurrentLessonFolder().GetString());
  if (current <= 1) return;
  m_grid.EmptyAllCells();
  CString cut;
  // Without the numbered-lesson marker there is nothing older to look for: the lesson is
  // only read again.
  if (!CutLessonPath(cut) || StepToNumberedLesson(1, current - 1, true)) {
    m_grid.ReloadLesson();
  } else {
    CMessageBox box(this);
    box.ShowMessage(0, "これより古いレッスンは、ありません。再描画します。");
  }
  m_grid.ResetThumbnails(false);
  RebuildCells();
  RefitGrid();
  ApplySortMode();
  m_grid.UpdateNewMarks(false);
  m_grid.RefreshCells(false);
  m_grid.RedrawAll();
  UpdateCaption();
  UpdateCounters();
}

void dlgPresentBoard::OnBnClickedArrival() {
  bool checked = IsDlgButtonChecked(1026) == BST_CHECKED;
  m_sortMode = (m_sortMode & 2) | (checked ? 1 : 0);
  ApplySortMode();
  m_grid.UpdateNewMarks(false);
  m_grid.RefreshCells(false);
  m_grid.RedrawAll();
}

void dlgPresentBoard::OnBnClickedSelectionOrder() {
  if (m_grid.IsSelectionDisplay()) return;
  bool checked = IsDlgButtonChecked(1031) == BST_CHECKED;
  m_sortMode = (m_sortMode & 1) | (checked ? 2 : 0);
  ApplySortMode();
  m_grid.UpdateNewMarks(false);
  m_grid.RefreshCells(false);
  m_grid.RedrawAll();
}

void dlgPresentBoard::OnBnClickedNames() {
  bool checked = IsDlgButtonChecked(1027) == BST_CHECKED;
  bool normal = m_grid.m_gridCols == m_unitCols && m_grid.m_gridRows == m_unitRows;
  m_grid.SetNameLines(checked ? 2 : 0, false);
  bool second = !normal && m_unitCols2 > 0 && m_unitRows2 > 0;
  m_grid.LayoutCells(second ? m_unitCols2 : m_unitCols, second ? m_unitRows2 : m_unitRows, true);
}

void dlgPresentBoard::OnBnClickedSelectAll() {
  if (m_grid.IsSelectionDisplay()) return;
  if ((m_sortMode & 2) != 0 || m_grid.CountPicked() > 0) {
    m_grid.SelectCells(-1, 0);
    GetDlgItem(1032)->ShowWindow(SW_SHOW);
    GetDlgItem(1033)->ShowWindow(SW_HIDE);
  } else {
    m_grid.SelectCells(-1, 1);
    GetDlgItem(1033)->ShowWindow(SW_SHOW);
    GetDlgItem(1032)->ShowWindow(SW_HIDE);
  }
  m_sortMode &= ~2;
  CheckDlgButton(1031, BST_UNCHECKED);
  ApplySortMode();
  m_grid.UpdateNewMarks(false);
  m_grid.RefreshCells(false);
  m_grid.RedrawAll();
}

void dlgPresentBoard::OnBnClickedSelectionDisplay() {
  if (m_grid.CountPicked() <= 0) {
    if (m_unitCols2 <= 0) {
      CMessageBox box(this);
      box.ShowMessage(0, "選択してから押してください。");
      return;
    }
    bool normal = m_grid.m_gridCols == m_unitCols && m_grid.m_gridRows == m_unitRows;
    CString question;
    if (normal)
      question.Format("%dx%d 表示に切り替えますか?", m_unitCols2, m_unitRows2);
    else
      question.Format("%dx%d 表示に戻しますか?", m_unitCols, m_unitRows);
    CMessageBox box(this);
    if (box.ShowMessage(0, question) == 2) return;
    if (normal)
      m_grid.SetGridSize(true, std::max(1, m_unitCols2), std::max(1, m_unitRows2), false);
    else
      m_grid.SetGridSize(true, m_unitCols, m_unitRows, false);
    m_grid.UpdateScrollBar(false);
    m_grid.ResetPicks(true);
    return;
  }
  CWaitCursor wait;
  SetSelectionMode(true);
  if (theApp.m_autoSend > 0) {
    if (theApp.ServerRequest(0) < 1) return;
  }
  UpdateSendButton(true);
  int activity = theApp.Activity();
  if (activity > 0 && theApp.m_autoNotChanges <= 0) {
    // Showing the selection closes the collection.
    int code = activity == 35 ? 39 : activity;
    if (theApp.ServerRequest(code) <= 0) {
      LogWarn(FormatStdString("ending activity %d failed", activity), "dlgPresentBoardLessons.cpp",
              "OnBnClickedSelectionDisplay");
      CMessageBox box(this);
      box.ShowMessage(0, "接続が切れました。");
      UpdateSendButton(true);
      return;
    }
    theApp.SetActivity(0);
  }
}

void dlgPresentBoard::OnBnClickedEmphasis() {
  int state = theApp.m_emphasisState;
  int next;
  if (state == 0) {
    next = m_grid.CountColourMarks() < 1 ? 2 : 1;
  } else if (state == 2) {
    next = m_grid.CountColourMarks() < 1 ? 0 : 1;
    if (CWnd* button = GetDlgItem(1034)) button->Invalidate();
  } else {
    next = 0;
  }
  theApp.m_emphasisState = next;
  m_grid.RedrawAll();
  m_grid.m_selectColor = 0;
  // The button shows the grid's colour in every state (from 2 it showed the old one).
  if (m_selectColorButton) m_selectColorButton->m_state = m_grid.m_selectColor;
  if (next > 0) {
    GetDlgItem(1034)->ShowWindow(SW_SHOW);
    if (m_grid.CountPicked() <= 0) {
      GetDlgItem(1033)->ShowWindow(SW_HIDE);
      GetDlgItem(1032)->ShowWindow(SW_SHOW);
    }
  } else {
    GetDlgItem(1034)->ShowWindow(SW_HIDE);
  }
}

void dlgPresentBoard::OnBnClickedSelectColor() {
  if (theApp.m_emphasisState == 1)
    theApp.m_emphasisState = 2;
  else
    m_grid.m_selectColor = (m_grid.m_selectColor + 1) % 7;
  if (m_selectColorButton) m_selectColorButton->m_state = m_grid.m_selectColor;
  if (CWnd* button = GetDlgItem(1034)) button->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void dlgPresentBoard::OnBnClickedZoom() {
  CString path;
  COLORREF background = kCellNoColour;
  int pending = theApp.PendingWindowKind();
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    path = pending != 0 ? theApp.m_viewedWork : theApp.m_viewSubjectFile;
  }
  if (pending != 0 && !path.IsEmpty()) {
    // The other PC names its work by the file name joined to the lesson folder, while works
    // lie in the member folders below it: a path no cell has is taken by its file name.
    CString probe = path;
    if (m_grid.FindNextWork(-1, probe, nullptr) < 0) {
      const CString name = path.Mid(path.ReverseFind('\\') + 1);
      for (ThumbnailCell* cell : m_grid.Shown()) {
        const CString& item = cell->m_itemPath;
        if (!item.IsEmpty() && item.Mid(item.ReverseFind('\\') + 1).CompareNoCase(name) == 0) {
          path = item;
          break;
        }
      }
    }
  }
  if (pending != 0) {
    COLORREF colour = m_grid.FindCellBackColor(path);
    if (colour != static_cast<COLORREF>(-1)) background = colour;
  }
  CString caption;
  int index = m_grid.FindNextWork(-1, path, &caption);
  ShingleView* view = new ShingleView;
  view->m_pParentWnd = this;
  while (index >= 0) {
    view->m_itemPath = path;
    view->m_backgroundColour = background;
    view->m_captionSuffix = caption;
    CString member = m_grid.GetCellMemberName(index);
    if (!member.IsEmpty()) view->m_backgroundPath = CurrentLessonFolder() + member;
    INT_PTR result = view->DoModal();
    while (result == kViewReopen) {
      {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        theApp.m_viewedWork = view->m_itemPath;
      }
      m_grid.ResetThumbnails(true);
      result = view->DoModal();
    }
    if (result != kViewNext) break;
    path.Empty();
    caption.Empty();
    index = m_grid.FindNextWork(index, path, &caption);
    if (index < 0) break;
    // The next work lies on its own cell's colour, as when the grid opens it (white: none).
    const COLORREF colour = m_grid.FindCellBackColor(path);
    background = colour != static_cast<COLORREF>(-1) ? colour : kCellNoColour;
    delete view;
    view = new ShingleView;
    view->m_pParentWnd = this;
  }
  delete view;
  UpdateSendButton(true);
}

void dlgPresentBoard::OnBack() {
  if (theApp.m_autoNotChanges <= 0) return;
  if (!m_grid.IsSelectionDisplay()) {
    SwitchBoardMode(false);
  } else if (theApp.m_autoSend > 0) {
    // The end command of the send commands ends the selection display.
    SendMessage(WM_COMMAND, 1041, 0);
  }
}
