// Picks, colour marks, orders, refreshes and the selection display of the grid.
#include "teacher/board/ctrlPresentThumbnail.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "teacher/app/appTavLumora.h"
#include "teacher/board/presentThumbnailThread.h"
#include "teacher/connect/ActivityFolder.h"

#include "teacher/board/BoardOrder.h"
#include "teacher/board/BoardPicks.h"
#include "teacher/board/WorkItemFiles.h"

namespace {

// A cell has work exactly while its item path is not empty; clearing the path is how other methods
// turn it back into an empty cell.
bool CellHasWork(const ThumbnailCell& cell) { return !cell.m_itemPath.IsEmpty(); }

}  // namespace

// Returns the live list, not a copy: sorting it reorders the grid itself, and an index can mean
// another cell once the selection display is switched.
std::vector<ThumbnailCell*>& ctrlPresentThumbnail::Shown() {
  return m_selectionDisplay ? m_pickedCells : m_cells;
}

namespace {

bool HasSession() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return !theApp.m_sessionId.IsEmpty();
}

}  // namespace

// A value of 0 clears, -1 toggles and other values set; index -1 addresses the whole shown list.
// Up to mode 1 the pick flag changes. From mode 2 a single cell gets or loses its colour mark
// instead, while index -1 still changes picks, but just those of cells that carry a colour. The
// result is -1 in every case.
int ctrlPresentThumbnail::SelectCells(int index, int value) {
  std::vector<ThumbnailCell*>& shown = Shown();
  int mode = theApp.m_emphasisState;
  if (index >= static_cast<int>(shown.size())) return -1;
  if (mode <= 1 || index == -1) {
    if (index == -1) {
      for (ThumbnailCell* cell : shown) {
        BYTE flag = value == -1 ? !cell->m_picked : (value ? 1 : 0);
        if (mode >= 2) {
          if (cell->m_selectColour == kNoSelectColour) continue;
        } else if (value != 0) {
          // Setting or toggling the whole list skips cells without work, except that in mode 1 a
          // colour mark is enough. Clearing with 0 does not come through here and so reaches the
          // empty cells too.
          if (!CellHasWork(*cell) && (mode <= 0 || cell->m_selectColour == kNoSelectColour)) continue;
        }
        cell->m_picked = flag;
      }
      RedrawAll();
    } else {
      ThumbnailCell* cell = shown[index];
      BYTE flag = value == -1 ? !cell->m_picked : (value ? 1 : 0);
      if (flag != cell->m_picked) {
        cell->m_picked = flag;
        RECT rect;
        if (m_hWnd && GetCellRect(index, &rect) && m_backBuffer) {
          PaintCells(m_backBuffer, index, 1, false);
          ::InvalidateRect(m_hWnd, &rect, FALSE);
        }
      }
    }
  } else {
    ThumbnailCell* cell = shown[index];
    // Toggling removes whatever colour the cell has, even one that differs from m_selectColor;
    // that colour goes to a cell without a mark.
    bool set = value == -1 ? cell->m_selectColour == kNoSelectColour : value != 0;
    CString file = CurrentLessonFolder() + "select.ini";
    char key[16];
    // Keyed by seat, not by position, so a mark still belongs to its cell after the grid was
    // sorted.
    snprintf(key, sizeof key, "%d", cell->m_seat);
    if (set) {
      cell->m_selectColour = m_selectColor;
      if (HasSession()) {
        char colour[16];
        snprintf(colour, sizeof colour, "%d", m_selectColor);
        WritePrivateProfileStringA("color", key, colour, file);
      }
    } else {
      cell->m_selectColour = kNoSelectColour;
      // A null value makes the call delete the key instead of writing an empty one.
      if (HasSession()) WritePrivateProfileStringA("color", key, nullptr, file);
    }
    RECT rect;
    if (m_hWnd && GetCellRect(index, &rect) && m_backBuffer) {
      PaintCells(m_backBuffer, index, 1, false);
      ::InvalidateRect(m_hWnd, &rect, FALSE);
    }
  }
  if (m_hWnd)
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, kGridPicksChanged, 0);
  return -1;
}

// The cells reload first, then the text-marking context asks the server. In that context the
// result speaks of the server's list alone, so it can be false although cells were reloaded.
bool ctrlPresentThumbnail::RefreshCells(bool redraw) {
  // Every cell re-reads its work, also in the text-marking context: a marks file written
  // after the board opened (shared, an older lesson, no session) comes in here.
  bool reloaded = false;
  for (ThumbnailCell* cell : m_cells)
    if (cell->Reload()) reloaded = true;
  const bool changed = theApp.m_textMode == 1 ? UpdateTextMarkingSubmissions() : reloaded;
  if (changed && m_selectionDisplay) {
    // A pick's new work replays from its start (whole while there is no playback bar).
    for (ThumbnailCell* cell : m_pickedCells)
      if (cell->m_strokes.GetStrokeCount() > 0) UpdateReplayCanvas(cell);
    if (!m_controller)
      SeekAll(false);
    else
      StepStrokesAll(0);
  }
  // A re-read cell is rendered when it is painted, whatever the result says.
  if (redraw && (changed || reloaded)) RedrawAll();
  return changed;
}

// The server names the members who have submitted for this lesson. Their cells that have no work
// yet get a path ending in .action, for which PaintCells writes a text in the grid instead of
// loading a picture.
bool ctrlPresentThumbnail::UpdateTextMarkingSubmissions() {
  if (theApp.m_textMode != 1 || !HasSession()) return false;
  theApp.ServerRequest(0);
  if (!IsActivityFolder() || theApp.Activity() != 35) return false;
  char buffer[1024] = {};
  snprintf(buffer, sizeof buffer, "%d", LastPathNumber(CurrentLessonFolder().GetString()));
  // The buffer takes the lesson number to the request and brings the comma-separated user keys
  // back.
  theApp.ServerRequest(32, buffer);
  buffer[sizeof buffer - 1] = 0;
  if (!buffer[0]) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  for (char* key = strtok(buffer, ","); key; key = strtok(nullptr, ",")) {
    int userKey = atoi(key);
    for (ThumbnailCell* cell : Shown()) {
      if (cell->m_userKey != userKey) continue;
      // Work already known keeps its path and time. For key 12 an empty cell gets
      // 12_lesson-reclog.action, dated with the time of this call.
      if (cell->m_itemPath.IsEmpty()) {
        cell->m_itemPath.Format("%d_lesson-reclog.action", userKey);
        cell->m_itemTime = FileTimeValue(now);
      }
      break;
    }
  }
  // True means that a non-empty list came back, not that a cell changed.
  return true;
}

// The first pass gathers the user keys and the second sets the flags, so several cells of one
// member share the same mark.
void ctrlPresentThumbnail::UpdateNewMarks(bool redraw) {
  // New: work written after the reference time (the start of the school year, or the
  // last "reset picks").
  m_newUsers.clear();
  for (ThumbnailCell* cell : m_cells)
    if (cell->m_itemTime > m_refTime && !cell->m_itemPath.IsEmpty()) m_newUsers.insert(cell->m_userKey);
  bool changed = false;
  for (ThumbnailCell* cell : m_cells) {
    BYTE flag = m_newUsers.count(cell->m_userKey) ? 1 : 0;
    if (flag != cell->m_new) {
      cell->m_new = flag;
      changed = true;
    }
  }
  if (redraw && changed) RedrawAll();
}

// With the reference time moved to now, older work loses its new mark. The marks are computed
// before the refresh, so work that the refresh brings in is not marked until UpdateNewMarks runs
// again.
void ctrlPresentThumbnail::ResetPicks(bool redraw) {
  SelectCells(-1, 0);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  m_refTime = FileTimeValue(now);
  UpdateNewMarks(false);
  RefreshCells(false);
  if (redraw) RedrawAll();
}

// The position counts in m_cells, not in the shown list, and one out of range is ignored. The
// colour goes from memory only; select.ini keeps its entry.
void ctrlPresentThumbnail::EmptyCell(int position, bool redraw) {
  if (position < 0 || position >= static_cast<int>(m_cells.size())) return;
  ThumbnailCell* cell = m_cells[position];
  cell->m_itemPath.Empty();
  cell->m_itemTime = 0;
  cell->m_backgroundTime = 0;
  cell->m_selectColour = kNoSelectColour;
  cell->m_state = ThumbnailNone;
  cell->DropTextView();
  if (redraw) RedrawAll();
}

void ctrlPresentThumbnail::EmptyAllCells() {
  m_scrollPos = 0;
  if (m_hWnd) ::SetScrollPos(m_hWnd, SB_VERT, 0, TRUE);
  for (ThumbnailCell* cell : m_cells) {
    cell->m_thumbnailPath.Empty();
    cell->m_itemPath.Empty();
    cell->m_state = ThumbnailNone;
  }
}

// Switches between the grid and the picked cells shown large. The flag flips early because
// Shown(), and with it the sizes and the scroll range, depends on it. Surfaces, cell sizes and
// scroll bar follow, and the replay position comes last, when the cells have their final places.
void ctrlPresentThumbnail::SetSelectionDisplay(bool on, bool redraw) {
  if (on == m_selectionDisplay) return;
  // A cell being dragged is missing from m_cells, so without this it could not be found among the
  // picked ones below.
  PutBackDraggedCell();
  m_playing = false;
  m_remainingSteps = 0;
  m_finishNow = false;
  m_selectionDisplay = on;
  if (theApp.m_emphasisState > 1) {
    theApp.m_emphasisState = 1;
    if (m_hWnd && GetParent())
      if (HWND button = ::GetDlgItem(GetParent()->m_hWnd, 1034)) ::InvalidateRect(button, nullptr, TRUE);
  }
  bool shareMarks;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    shareMarks = theApp.m_textMode == 1;
  }
  if (on) m_pickedCells.clear();  // before the surfaces: nothing of the old list is painted
  PrepareSurfaces(on);
  if (!on) {
    m_pickedCells.clear();
    // SetNameLines returns early for an unchanged mode; -1 makes it measure the caption again.
    m_captionMode = -1;
    SetNameLines(m_savedCaptionMode, false);
    SetCellSize(m_savedCellWidth, m_savedCellHeight, false);
    if (m_fixedGrid) LayoutCells(m_gridCols, m_gridRows, false);
    if (shareMarks)
      for (ThumbnailCell* cell : m_cells) cell->DropTextView();
  } else {
    for (ThumbnailCell* cell : m_cells) {
      if (cell->m_picked)
        m_pickedCells.push_back(cell);
      else if (shareMarks)
        cell->DropTextView();
    }
    // Saved before the lines below alter them; leaving the selection display puts these values
    // back.
    m_savedCaptionMode = m_captionMode;
    m_savedCellWidth = m_cellWidth;
    m_savedCellHeight = m_cellHeight;
    // Names on two lines take one line while the picked works are shown large.
    int mode = m_captionMode == 2 ? 1 : m_captionMode;
    m_captionMode = -1;
    SetNameLines(mode, false);
    RECT client = {0, 0, 0, 0};
    if (m_hWnd) ::GetClientRect(m_hWnd, &client);
    int cols = 1, rows = 1;
    FitGrid(&cols, &rows, client, static_cast<int>(m_pickedCells.size()));
    // No replies while the cells change size; the queued jobs go on afterwards.
    if (m_worker) m_worker->SetPaused(true);
    LayoutCells(cols, rows, false);
    if (DrawingLayer* layer = ActiveLayer()) layer->Clear();
  }
  m_scrollPos = 0;
  if (m_hWnd) ::SetScrollPos(m_hWnd, SB_VERT, 0, TRUE);
  UpdateScrollBar(false);
  if (on) {
    // Where the replay starts: the strokes complete after colour choices were kept,
    // else by [stroke] pikup; a position from the other PC wins.
    bool fromStart;
    if (m_strokesCompleteOnNextSelection) {
      m_strokesCompleteOnNextSelection = false;
      fromStart = false;
    } else {
      fromStart = theApp.GetProfileString("stroke", "pikup", "start").CompareNoCase("start") == 0;
    }
    long long pending;
    {
      // Read and reset under one lock, so that a position is used once: -2 means none, -1 the
      // strokes whole, 0 the start, and a positive number the stroke to seek to.
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      pending = theApp.m_pendingPlaybackPos;
      theApp.m_pendingPlaybackPos = -2;
    }
    for (ThumbnailCell* cell : m_pickedCells)
      if (cell->m_strokes.GetStrokeCount() > 0) UpdateReplayCanvas(cell);
    // Without a playback bar nothing could start the replay: the strokes are shown whole.
    if (!m_controller) {
      SeekAll(false);
    } else if (pending == -1) {
      SeekAll(false);
    } else if (pending == 0) {
      SeekAll(true);
    } else if (pending > 0) {
      SeekToStroke(pending);
    } else {
      SeekAll(fromStart);
    }
  }
  UpdateController(on && HasStrokes() && !shareMarks && !theApp.AreaZoomed());
  if (m_worker) m_worker->SetPaused(false);
  if (redraw) RedrawAll();
}

// The keys are gathered per cell. Only the manual order reads sorting.ini, which costs a file
// access for each cell; other comparators get position 0.
void ctrlPresentThumbnail::SortShown(CellComparator compare) {
  CString sortingIni = CurrentLessonFolder() + "sorting.ini";
  bool manual = compare == CompareBySortingIni;
  SortCellList(Shown(), compare, [&](const ThumbnailCell& c) {
    CellOrderKeys k;
    k.seat = c.m_seat;
    k.hasWork = CellHasWork(c);
    k.arrival = k.hasWork ? ArrivalKey(c.m_itemPath.GetString()) : kNoArrivalKey;
    k.background = c.m_backgroundColour;
    k.picked = c.m_picked != 0;
    k.colour = c.m_selectColour;
    k.sortingPosition = manual ? ReadSortingPosition(sortingIni, c.m_seat) : 0;
    return k;
  });
}

// An unknown mode yields no comparator and leaves the order as it is. A dragged cell goes back
// first so that it is sorted with the others.
void ctrlPresentThumbnail::SortCells(int mode) {
  PutBackDraggedCell();
  if (CellComparator compare = GridSortComparator(mode)) SortShown(compare);
}

int ctrlPresentThumbnail::CountPicked() { return CountPickedCells(Shown(), CellHasWork); }

int ctrlPresentThumbnail::CountSubmitted() {
  int n = 0;
  for (ThumbnailCell* c : Shown()) n += CellHasWork(*c) ? 1 : 0;
  return n;
}

int ctrlPresentThumbnail::FirstPickedIndex() { return FirstPickedCell(Shown(), CellHasWork); }
bool ctrlPresentThumbnail::AllPickedEmpty() { return AllPickedCellsEmpty(Shown(), CellHasWork); }
int ctrlPresentThumbnail::PickedRunEnd() { return PickedCellRunEnd(Shown(), CellHasWork); }

int ctrlPresentThumbnail::CollectColourChoices() {
  return CollectCellColourChoices(Shown(), m_colourChoices, CellHasWork);
}

// A count of 0 is just a question: nothing is redrawn and the parent is not told.
int ctrlPresentThumbnail::PickNext(int start, int count) {
  int picked = PickNextCells(Shown(), start, count, CellHasWork);
  if (count == 0) return picked;
  RedrawAll();
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, 1048, 0);
  return picked;
}

// The flag makes the next selection display show the strokes complete, whatever the profile says
// about the start.
void ctrlPresentThumbnail::KeepColourChoices(bool addFirstUnpicked) {
  KeepCellColourChoices(Shown(), m_colourChoices, addFirstUnpicked);
  m_strokesCompleteOnNextSelection = true;
  RedrawAll();
}

int ctrlPresentThumbnail::FormatSelectionState(CString& text) {
  std::string s = text.GetString();
  int n = FormatCellSelectionState(s, Shown());
  text = s.c_str();
  return n;
}

int ctrlPresentThumbnail::ApplySelectionState(const char* text) {
  return ApplyCellSelectionState(Shown(), text);
}
