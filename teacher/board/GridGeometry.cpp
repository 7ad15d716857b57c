/*
 * Turns the grid's numbers into positions and back: a client point into a cell index, an index
 * into a rectangle, and a cell count into columns and rows. Hit tests and rectangles share the
 * same pitches and a scroll position counted in rows, so a cell's index is columns * (scrollPos +
 * row) + column. Nothing here draws or keeps state between calls, so the GridGeometry fields must
 * be up to date before a question is asked.
 */
#include "teacher/board/GridGeometry.h"

#include <algorithm>
#include <cmath>

int GridGeometry::VisibleRows() const {
  int pitch = PitchY();
  if (pitch <= 0) return 1;
  // Rounded up so that a partly visible last row counts: height 500 with pitch 200 gives (500 +
  // 199) / 200 = 3.
  return std::max(1, (clientHeight + pitch - 1) / pitch);
}

int GridGeometry::ColumnsFor(int clientWidth, int pitchX) {
  if (pitchX <= 0) return 1;
  return std::max(1, (clientWidth - kGridMargin) / pitchX);
}

int GridGeometry::HitTest(POINT p, bool* inCaption, RECT* hit) const {
  if (inCaption) *inCaption = false;
  if (p.x < kGridMargin || p.y < kGridMargin || p.x >= clientWidth || p.y >= clientHeight) return -1;
  int px = PitchX(), py = PitchY();
  if (px <= 0 || py <= 0) return -1;
  int x = p.x - kGridMargin, y = p.y - kGridMargin;
  int column = x / px, row = y / py;
  if (column >= columns || row >= VisibleRows()) return -1;
  int index = columns * (scrollPos + row) + column;
  if (index >= shownCount) return -1;
  // The outer 4 pixels on each side of a cell hit nothing: with a pitch of 100, column 0 answers
  // for x from 4 to 95, the margin already taken off.
  if (x < column * px + 4 || x >= (column + 1) * px - 4) return -1;
  if (inCaption) *inCaption = (y % py) >= cellHeight + 2 * frameWidth;
  if (hit) *hit = {column * px + 4, row * py, (column + 1) * px - 4, (row + 1) * py};
  return index;
}

bool GridGeometry::CellRect(int index, RECT* rect) const {
  *rect = {0, 0, 0, 0};
  // Only the row is checked, not shownCount, so an index past the last cell still gets a rectangle
  // while its row is in view.
  if (columns <= 0 || index < 0) return false;
  int first = columns * scrollPos;
  int end = columns * (scrollPos + VisibleRows());
  if (index < first || index >= end) return false;
  rect->left = PitchX() * (index % columns) + kGridMargin;
  rect->right = rect->left + PitchX();
  rect->top = PitchY() * ((index - columns * scrollPos) / columns) + kGridMargin;
  rect->bottom = rect->top + PitchY();
  return true;
}

SIZE LayoutCellSize(int clientWidth, int clientHeight, int cols, int rows, int frameWidth,
                    int captionHeight) {
  cols = std::max(1, cols);
  rows = std::max(1, rows);
  double byHeight = ((clientHeight - 4) / static_cast<double>(rows) - (captionHeight + 2 * frameWidth)) /
                    kCanvasHeight;
  double byWidth = ((clientWidth - 4) / static_cast<double>(cols) - (2 * frameWidth + 8)) / kCanvasWidth;
  // The tighter direction sets one scale for both sides, which keeps the aspect. A 1004 x 598 area
  // with 2 x 2 cells, frame 1 and caption 22 allows 0.5 by height and about 0.525 by width, giving
  // 466 x 273.
  double scale = std::min(byHeight, byWidth);
  // A window too small for any picture still gets cells of one pixel.
  return {std::max(1, static_cast<int>(scale * kCanvasWidth)),
          std::max(1, static_cast<int>(scale * kCanvasHeight))};
}

namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }
int Round(double v) { return static_cast<int>(v + 0.5); }

// The pitch of I columns and K rows: limited by the height or by the width.
void PitchFor(int I, int K, double w, int o, int m, int t, int r, double A, int* O, int* P) {
  if (w >= static_cast<double>((I * o) / (K * m))) {
    *P = r / K;
    *O = Round(*P * A);
  } else {
    *O = t / I;
    *P = Round(*O / A);
  }
}

}  // namespace

void FitGridFor(int width, int height, int count, int frameWidth, int captionHeight, int* cols,
                int* rows) {
  int n = count;
  // Without this, k or c would start at zero and be divided by.
  if (n <= 0) {
    *cols = *rows = 1;
    return;
  }
  int o = 2 * frameWidth + 188;
  int m = captionHeight + 2 * frameWidth + 106;
  int t = std::max(1, width - 4), r = std::max(1, height - 4);
  double w = static_cast<double>(t) / r;
  double A = static_cast<double>(o) / m;
  int c, k;
  if (w >= A) {
    k = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    c = CeilDiv(n, k);
    int E = r / k;
    int G = Round(E * A);
    int H = c * G;
    for (int guard = 0; guard < 10000; ++guard) {
      int I = c + 1;
      int K = CeilDiv(n, I);
      // A further column replaces the grid when it saves a row and both pitches grow: 5 cells
      // start as 2 columns by 3 rows and are tried as 3 by 2.
      if (k > 1 && K < k) {
        int O, P;
        PitchFor(I, K, w, o, m, t, r, A, &O, &P);
        if (O > G && P > E) {
          c = I;
          k = K;
          G = O;
          E = P;
          H = I * O;
          continue;
        }
      }
      // Otherwise columns of the present pitch are added while they stay narrower than t, even
      // with no cell to fill them. One cell in 1004 x 104 with frame 1 and caption 22 has G = 146;
      // H stops at 1022, leaving 6 columns.
      H += G;
      if (H >= t || G <= 0) break;
      c = I;
    }
  } else {
    // A narrow window is handled the other way round: F is the row pitch, G the height in use, and
    // rows are added instead of columns.
    c = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    k = CeilDiv(n, c);
    int F = Round((t / c) / A);
    int G = k * F;
    for (int guard = 0; guard < 10000; ++guard) {
      int H = k + 1;
      int I = CeilDiv(n, H);
      if (c > 1 && I < c) {
        int O, P;
        PitchFor(I, H, w, o, m, t, r, A, &O, &P);
        if (O > F && P > F) {
          c = I;
          k = H;
          F = P;
          G = H * P;
          continue;
        }
      }
      G += F;
      if (G >= r || F <= 0) break;
      k = H;
    }
  }
  *cols = c;
  *rows = k;
}

int ScrollPositionFor(int code, int pos, int maximum, int page, int thumb) {
  // The last position that still fills a page: maximum 9 and page 4 give 6. It is kept at 0 or
  // more, which clamp below also relies on.
  int highest = std::max(0, maximum - page + 1);
  switch (code) {
    case SB_LINEUP: return std::max(0, pos - 1);
    case SB_LINEDOWN: return std::min(pos + 1, highest);
    case SB_PAGEUP: return std::max(0, pos - page);
    case SB_PAGEDOWN: return std::min(pos + page, highest);
    case SB_TOP: return 0;
    case SB_BOTTOM: return highest;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return std::clamp(thumb, 0, highest);
    default: return pos;
  }
}

void CellsToRepaintAfterScroll(const GridGeometry& g, int oldPos, int newPos, int* first, int* end) {
  // Scrolling up uncovers whole rows at the top: from 5 to 3 with 4 columns, cells 12 to 19 are
  // painted.
  if (newPos < oldPos) {
    *first = g.columns * newPos;
    *end = std::min(g.shownCount, *first + g.columns * (oldPos - newPos));
  } else if (newPos > oldPos) {
    // From the last row seen before: a row cut at the bottom was only partly painted.
    *first = g.columns * (oldPos + g.VisibleRows() - 1);
    *end = g.shownCount;
  } else {
    *first = *end = 0;
  }
  if (*first > *end) *first = *end;
}
