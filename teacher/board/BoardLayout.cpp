/*
 * Computes where the controls of the board dialog go, without touching a window. Positions 1 and 3
 * stand the tools in a column at the left or right edge, 2 in a row at the bottom, and the layout
 * takes other values as a row under the caption. ComputeBoardLayout turns the design table into a
 * list of places and takes the grid from ComputeBoardGridRect; ComputeDockSwitch lists just the
 * moves that carry a column to the other side, with heights read back through a callback.
 */
#include "teacher/board/BoardLayout.h"

namespace {

struct DesignEntry {
  int id;
  RECT units;
};

const DesignEntry kDesign[] = {
    {1051, {216, 2, 234, 19}}, {1021, {236, 2, 252, 18}}, {1022, {333, 2, 339, 18}},
    {1023, {256, 1, 272, 9}},  {1024, {256, 10, 272, 11}}, {1025, {256, 11, 272, 19}},
    {1026, {0, 2, 16, 18}},    {1027, {17, 2, 33, 18}},   {1028, {34, 2, 50, 18}},
    {1029, {50, 2, 68, 18}},   {1030, {66, 2, 82, 18}},   {1031, {82, 2, 98, 18}},
    {1032, {98, 2, 114, 18}},  {1033, {98, 2, 114, 18}},  {1034, {114, 2, 130, 18}},
    {1035, {132, 2, 148, 18}}, {1036, {148, 2, 164, 18}}, {1037, {164, 2, 180, 18}},
    {1038, {180, 2, 196, 18}}, {1053, {196, 2, 212, 18}}, {1052, {212, 2, 228, 18}},
    {1039, {280, 2, 296, 18}}, {1040, {296, 2, 312, 18}}, {1041, {312, 2, 328, 18}},
    {1042, {18, 2, 34, 18}},   {1043, {34, 2, 50, 18}},   {1044, {50, 2, 66, 18}},
    {1045, {82, 2, 98, 18}},   {1046, {72, 32, 88, 48}},  {1047, {0, 31, 16, 47}},
    {1048, {0, 31, 16, 47}},   {1049, {26, 32, 42, 48}},  {1050, {50, 32, 66, 48}},
    {813, {0, 58, 48, 71}},    {815, {48, 58, 83, 71}},
};

// The row's tool controls, from 1026 to 1052 in the template's order, and the drawing
// tools that stand in the row in the selection display (left in the caption line, they
// would lie over 813 and 815).
const int kRowControls[] = {1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035,
                            1036, 1037, 1038, 1053, 1052, 1042, 1043, 1044, 1045};
// The column's tool controls; each goes down by its design left.
const int kColumnTools[] = {1026, 1027, 1042, 1028, 1043, 1029, 1044, 1030, 1031, 1045,
                            1032, 1033, 1034, 1035, 1036, 1037, 1038, 1053, 1052};

RECT Pixels(int id, const DialogUnits& du) {
  RECT r{};
  BoardDesignRectPixels(id, du, &r);
  return r;
}

int ColumnX(int position, int width, const DialogUnits& du) {
  // Both sides keep a margin of 2 units for a 16-unit button: it spans 2 to 18 at the left, and
  // ends 2 units short of the edge at the right.
  return position == 1 ? du.X(2) : width - du.X(18);
}

// The grid's y below the row (and the row's height above the bottom): 20 ux minus 2 ux.
int RowBand(const DialogUnits& du) { return du.X(20) - du.X(2); }

}  // namespace

// The same controls as kColumnTools plus 1023 to 1025 and 1039 to 1041, which ComputeBoardLayout
// also puts in the column. One missing here would stay behind when ComputeDockSwitch moves the
// column.
const int kBoardColumnControls[25] = {1026, 1027, 1037, 1028, 1035, 1030, 1034, 1032, 1033,
                                      1031, 1042, 1043, 1044, 1045, 1036, 1029, 1038, 1053,
                                      1052, 1023, 1024, 1025, 1039, 1040, 1041};

bool BoardDesignRect(int id, RECT* units) {
  for (const DesignEntry& e : kDesign) {
    if (e.id == id) {
      *units = e.units;
      return true;
    }
  }
  return false;
}

bool BoardDesignRectPixels(int id, const DialogUnits& du, RECT* pixels) {
  RECT u;
  if (!BoardDesignRect(id, &u)) return false;
  *pixels = {du.X(u.left), du.Y(u.top), du.X(u.right), du.Y(u.bottom)};
  return true;
}

int BoardCaptionHeight(const DialogUnits& du) { return du.Y(10); }

RECT ComputeBoardGridRect(const BoardLayoutInput& in) {
  const DialogUnits& du = in.units;
  int W = in.width, H = in.height, C = BoardCaptionHeight(du);
  switch (in.btnPosition) {
    case 1:
    case 3: {
      int x = in.btnPosition == 1 ? du.X(20) : du.Y(5);
      // Column and strip both come off the width. With W 1000, X(20) 40 and Y(5) 10, position 1
      // gives 40 to 990 and position 3 gives 10 to 960.
      return {x, C, x + W - du.X(20) - du.Y(5), H};
    }
    case 2:
      // C cancels out: the grid ends one RowBand above the bottom, where the row of tools stands.
      return {0, C, W, C + H - (C + RowBand(du))};
    default: {
      int y = C + RowBand(du);
      return {0, y, W, H};
    }
  }
}

std::vector<ControlPlace> ComputeBoardLayout(const BoardLayoutInput& in) {
  const DialogUnits& du = in.units;
  int W = in.width, H = in.height, C = BoardCaptionHeight(du);
  std::vector<ControlPlace> out;
  auto sized = [&](int id, int x, int y, int cx, int cy) { out.push_back({id, x, y, cx, cy, true}); };
  auto moved = [&](int id, int x, int y) { out.push_back({id, x, y, 0, 0, false}); };

  if (in.btnPosition == 1 || in.btnPosition == 3) {
    bool left = in.btnPosition == 1;
    sized(1021, left ? du.X(20) : 0, 0, W - du.X(20), C);
    sized(813, du.X(20), 0, 100, C);
    sized(815, du.X(20) + 100, 0, 100, C);
    sized(1022, left ? W - du.Y(5) : 0, C, du.Y(5), H - C);
    int x = ColumnX(in.btnPosition, W, du);
    // The height left after X(212), the design left of 1052 and so the lowest tool's offset, and
    // the Y(64) by which 1039 stands above the bottom.
    int room = H - du.X(212) - du.Y(64);
    // S is the y where the tools start. The last case is the midpoint between the counters and
    // room: counterHeights 100 and room 300 give 200.
    int S = in.dlgPosition == 0   ? 0
            : in.dlgPosition == 2 ? room
                                  : in.counterHeights + (room - in.counterHeights) / 2;
    for (int id : kColumnTools) {
      RECT u{};
      BoardDesignRect(id, &u);
      moved(id, x, S + du.X(u.left));
    }
    RECT r1023 = Pixels(1023, du), r1024 = Pixels(1024, du);
    int h1023 = r1023.bottom - r1023.top, h1024 = r1024.bottom - r1024.top;
    moved(1023, x, 0);
    moved(1024, x, h1023);
    moved(1025, x, h1023 + h1024);
    moved(1039, x, H - du.Y(64));
    moved(1040, x, H - du.Y(48) + 2);
    moved(1041, x, H - du.Y(16) - du.X(2));
  } else {
    // Has to agree with the default case of ComputeBoardGridRect, or the grid and the tools would
    // be laid out for different edges.
    bool top = in.btnPosition != 2;
    sized(1021, 0, 0, W, C);
    sized(813, 0, 0, 100, C);
    sized(815, 100, 0, 100, C);
    for (int id : kRowControls) {
      RECT p = Pixels(id, du);
      moved(id, p.left, top ? C + p.top : H - p.bottom);
    }
    RECT r1052 = Pixels(1052, du);
    // The right-hand group is spaced by the width of 1052, with a third of it as right margin in
    // the top row. With W 1000 and w 32, t is 10: 1041 goes to 958, 1040 to 926, 1039 to 894 and
    // the 1023 stack to 862.
    int w = r1052.right - r1052.left, t = w / 3;
    if (top) {
      int x = W - 4 * w - t;
      moved(1023, x, C + du.Y(2));
      moved(1024, x, C + du.Y(10));
      moved(1025, x, C + du.Y(10) + 4);
      moved(1039, W - 3 * w - t, C + du.Y(2));
      moved(1040, W - 2 * w - t, C + du.Y(2));
      moved(1041, W - w - t, C + du.Y(2));
    } else {
      // The bottom row leaves a whole button width free at the right instead of a third.
      int x = W - 5 * w;
      moved(1023, x, H - du.Y(18));
      moved(1024, x, H - du.Y(10));
      moved(1025, x, H - du.Y(10) + 4);
      moved(1039, W - 4 * w, H - du.Y(18));
      moved(1040, W - 3 * w, H - du.Y(18));
      moved(1041, W - 2 * w, H - du.Y(18));
    }
  }
  RECT g = ComputeBoardGridRect(in);
  sized(kBoardGridId, g.left, g.top, g.right - g.left, g.bottom - g.top);
  return out;
}

DockSwitch ComputeDockSwitch(int btnPosition, int width, const DialogUnits& du,
                             int (*currentY)(int id, void* context), void* context) {
  DockSwitch s{btnPosition, btnPosition == 3 ? 1 : 0, nullptr, {}};
  if (btnPosition == 0 || btnPosition == 2) return s;
  bool right = btnPosition == 1;  // the column goes to the other side
  s.newPosition = right ? 3 : 1;
  s.dockRight = right ? 1 : 0;
  // The arrow points to the side the next switch would go to.
  s.switchCaption = right ? "<" : ">";
  int C = BoardCaptionHeight(du);
  // 813 and 815 need no move, since the layout puts them at X(20) for both column positions.
  s.moves.push_back({1021, right ? 0 : du.X(20), 0});
  s.moves.push_back({1022, right ? 0 : width - du.Y(5), C});
  int x = ColumnX(s.newPosition, width, du);
  // Only x changes. The height is asked for, not computed, so the tools keep the vertical
  // arrangement they have now.
  for (int id : kBoardColumnControls) s.moves.push_back({id, x, currentY(id, context)});
  s.moves.push_back({kBoardGridId, right ? du.Y(5) : du.X(20), currentY(kBoardGridId, context)});
  return s;
}
