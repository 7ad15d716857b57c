#pragma once
// One member's cell of the thumbnail grid: which file is the member's newest work in
// the lesson folder, its strokes and background colour, and whether a thumbnail is to
// be rendered. Cells live on the user-interface thread; the thumbnail worker writes only
// the background time, as one atomic 64-bit store.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "classlib/cstring.h"
#include "stroke/StrokeReplayCursor.h"
#include "stroke/StrokeSet.h"

class CHtmlView;

enum ThumbnailState {
  ThumbnailToRender = 0,
  ThumbnailReady = 1,
  ThumbnailNone = 2,  // nothing to show, or a render was requested
};

class ThumbnailCell {
 public:
  ThumbnailCell();
  ~ThumbnailCell();
  ThumbnailCell(const ThumbnailCell&) = delete;
  ThumbnailCell& operator=(const ThumbnailCell&) = delete;

  // True when the cell changed and must be repainted (with state 0: re-rendered).
  bool Reload();
  // Closes and frees the share-mark view (its window goes with it).
  void DropTextView();

  // First member, so that a cell pointer serves as a replay source.
  StrokeReplayCursor m_cursor;
  CString m_thumbnailPath;
  CString m_itemPath;
  CString m_caption;
  CString m_displayName;
  int m_userKey = 0;
  int m_seat = 0;
  uint64_t m_itemTime = 0;                     // last-write time of the work (0 = none)
  std::atomic<uint64_t> m_backgroundTime{0};  // work time the member background was used for
  uint64_t m_itemSize = 0;
  BYTE m_new = 0;
  BYTE m_picked = 0;
  int m_selectColour = 0;
  int m_state = ThumbnailNone;
  COLORREF m_backgroundColour = 0xFF000000;  // 0xFF000000: none
  libstroke::StrokeSet m_strokes;
  // The work (path and time) the replay canvas size was last read from.
  CString m_canvasSource;
  uint64_t m_canvasSourceTime = 0;
  CHtmlView* m_textView = nullptr;  // text-marking share marks, owned (a child of the grid)
  // The work whose thumbnail failed (path, time, size): not tried again until it changes.
  CString m_failedPath;
  uint64_t m_failedTime = 0;
  uint64_t m_failedSize = 0;
};

// The member's newest work below the lesson folder (a "{<}" in it resolved with the
// lesson filter) in the folder [Config] UserForm names for the user key; in the
// text-marking context also in the same folder with an "s" in front.
bool ResolveItemPath(int userKey, CString& path, uint64_t* time, uint64_t* size);
// The newest work of a folder pattern: a file with a listed extension and a ".bkc" file
// beside it (text-marking context: a ".ini" or ".txt" file), the latest last-write time
// winning (ties: the higher arrival key, then the name); a subfolder's work replaces it
// only when written later, and is reported with size 0.
bool FindNewestItem(const CString& pattern, CString& path, uint64_t* time, uint64_t* size);
