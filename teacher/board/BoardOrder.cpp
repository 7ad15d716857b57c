/*
 * Ranks two cells of the thumbnail grid by their keys and turns a sort mode number into the
 * ranking to use. The grid and the board number their modes differently, so each has its own
 * chooser, and null leaves the cells unsorted. The two ini readers supply the manual position and
 * tell whether a lesson has one.
 */
#include "teacher/board/BoardOrder.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Compares instead of subtracting, because a - b could overflow with keys as large as 2147483647.
int Diff(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int CompareBySeatNumber(const CellOrderKeys& a, const CellOrderKeys& b) {
  return Diff(a.seat, b.seat);
}

int CompareByArrival(const CellOrderKeys& a, const CellOrderKeys& b) {
  if (!a.hasWork && !b.hasWork) return Diff(a.seat, b.seat);
  return Diff(a.arrival, b.arrival);
}

int CompareByKeyThenSeat(const CellOrderKeys& a, const CellOrderKeys& b) {
  // Compared unsigned: as an int, 0xFF000000 (no colour) would be negative and sort before the
  // coloured cells, not after them.
  if (a.background != b.background) return a.background < b.background ? -1 : 1;
  if (a.hasWork != b.hasWork) return a.hasWork ? -1 : 1;
  return Diff(a.seat, b.seat);
}

int CompareBySelection(const CellOrderKeys& a, const CellOrderKeys& b) {
  if (a.picked != b.picked) return a.picked ? -1 : 1;
  // Both cells agree on picked here, so colour ranks picked cells and having a work ranks the
  // unpicked ones.
  if (a.picked) {
    if (a.colour != b.colour) return Diff(a.colour, b.colour);
  } else if (a.hasWork != b.hasWork) {
    return a.hasWork ? -1 : 1;
  }
  return Diff(a.seat, b.seat);
}

int CompareBySelectionThenArrival(const CellOrderKeys& a, const CellOrderKeys& b) {
  if (a.picked != b.picked) return a.picked ? -1 : 1;
  if (a.picked && a.colour != b.colour) return Diff(a.colour, b.colour);
  if (!a.picked && !a.hasWork && !b.hasWork) return Diff(a.seat, b.seat);
  return CompareByArrival(a, b);
}

int CompareBySortingIni(const CellOrderKeys& a, const CellOrderKeys& b) {
  return Diff(a.sortingPosition, b.sortingPosition);
}

CellComparator GridSortComparator(int mode) {
  switch (mode) {
    case 0: return CompareBySeatNumber;
    case 1: return CompareByArrival;
    case 2: return CompareByKeyThenSeat;
    case 3: return CompareBySelection;
    case 4: return CompareBySelectionThenArrival;
    case 5: return CompareBySortingIni;
    default: return nullptr;
  }
}

CellComparator BoardSortComparator(int sortMode, bool hasSortingIni) {
  int mode = sortMode;
  // With a saved manual order, modes 2 and 3 both become 4; without one, mode 2 picks what the
  // grid calls mode 3.
  if ((mode == 2 || mode == 3) && hasSortingIni) mode = 4;
  switch (mode) {
    case 0: return CompareBySeatNumber;
    case 1: return CompareByArrival;
    case 2: return CompareBySelection;
    case 3: return CompareBySelectionThenArrival;
    case 4: return CompareBySortingIni;
    default: return nullptr;
  }
}

int ReadSortingPosition(const char* sortingIni, int seat) {
  char key[16], fallback[16], value[4];
  snprintf(key, sizeof key, "%d", seat);
  snprintf(fallback, sizeof fallback, "%d", seat);
  GetPrivateProfileStringA("Member", key, fallback, value, sizeof value, sortingIni);
  return atoi(value);
}

bool HasSortingIni(const CString& lessonFolder) {
  // A bare file name would make the profile call look in the Windows directory. The folder must
  // end with its separator, as the name is simply appended.
  if (lessonFolder.IsEmpty()) return false;
  CString file = lessonFolder + "sorting.ini";
  char value[4];
  GetPrivateProfileStringA("Member", "1", "-1", value, sizeof value, file);
  return atoi(value) > 0;
}
