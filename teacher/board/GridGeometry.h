#pragma once
// Cell geometry of the thumbnail grid: pitches, hit tests, cell rectangles, the fitted
// grid for a number of cells, scrolling. Plain arithmetic on the window's numbers.
#include <windows.h>

// The student canvas whose aspect every cell keeps.
constexpr int kCanvasWidth = 933;
constexpr int kCanvasHeight = 546;
constexpr int kGridMargin = 4;

struct GridGeometry {
  int cellWidth = 0, cellHeight = 0;  // picture area of one cell
  int frameWidth = 1;
  int captionHeight = 22;
  int columns = 1;
  int clientWidth = 0, clientHeight = 0;
  int scrollPos = 0;  // in rows
  int shownCount = 0;

  int PitchX() const { return cellWidth + 2 * frameWidth + 8; }
  int PitchY() const { return cellHeight + 2 * frameWidth + captionHeight; }
  // Rows that fit the client height (the last one may be cut), at least 1.
  int VisibleRows() const;
  // Columns for a client width, at least 1 (the fixed count when given).
  static int ColumnsFor(int clientWidth, int pitchX);

  // The cell under a client point or -1; inCaption tells the point is on the caption
  // band; hit gets the cell's hit rectangle (4-pixel gaps at the sides excluded).
  int HitTest(POINT p, bool* inCaption = nullptr, RECT* hit = nullptr) const;
  // The cell's rectangle; false (empty rectangle) when its row is not visible.
  bool CellRect(int index, RECT* rect) const;
};

// The picture size of a cell for cols x rows filling the client area (aspect of the
// canvas; each at least 1).
SIZE LayoutCellSize(int clientWidth, int clientHeight, int cols, int rows, int frameWidth,
                    int captionHeight);

// The grid (columns x rows) whose cells are largest for count cells in width x height;
// 1 x 1 for no cells.
void FitGridFor(int width, int height, int count, int frameWidth, int captionHeight, int* cols,
                int* rows);

// The scroll position after a WM_VSCROLL code (thumb: the thumb position); stays for
// codes that do not scroll.
int ScrollPositionFor(int code, int pos, int maximum, int page, int thumb);

// The cells a scroll by the back buffer's block copy must paint afresh: [*first, *end).
void CellsToRepaintAfterScroll(const GridGeometry& g, int oldPos, int newPos, int* first, int* end);
