#pragma once
// Where the collection board puts its tool controls and the grid, for each of the four
// tool-bar positions (0 row at the top, 1 column at the left, 2 row at the bottom,
// 3 column at the right). Plain arithmetic on the client size and the dialog's base
// units, so every position can be checked without a window.
#include <windows.h>

#include <vector>

constexpr int kBoardGridId = 801;

// Dialog units to pixels, rounded as MapDialogRect rounds (horizontal: x * baseX / 4,
// vertical: y * baseY / 8).
struct DialogUnits {
  int baseX = 4;
  int baseY = 8;
  int X(int v) const { return MulDiv(v, baseX, 4); }
  int Y(int v) const { return MulDiv(v, baseY, 8); }
};

// The template's rectangle of a board control in dialog units; false for an id that is
// not one of the board's.
bool BoardDesignRect(int id, RECT* units);
// The same mapped to pixels.
bool BoardDesignRectPixels(int id, const DialogUnits& du, RECT* pixels);

struct ControlPlace {
  int id;
  int x, y;
  int cx = 0, cy = 0;
  bool size = false;  // false: moved only, keeps its size
};

struct BoardLayoutInput {
  int width = 0, height = 0;  // client size W x H
  int btnPosition = 0;         // [Config] BtnPosition
  int dlgPosition = 0;         // [Config] DlgPosition (columns only)
  int counterHeights = 0;      // summed pixel heights of 1023, 1024, 1025
  DialogUnits units;
};

// The caption line's height C.
int BoardCaptionHeight(const DialogUnits& du);
// Every move of one layout, the grid (801) last.
std::vector<ControlPlace> ComputeBoardLayout(const BoardLayoutInput& in);
// The grid's area alone (also the starting rectangle set up when the board opens).
RECT ComputeBoardGridRect(const BoardLayoutInput& in);

// The column controls the side switch moves, in the order it moves them.
extern const int kBoardColumnControls[25];
// The side switch (button 1022): the new position (1 <-> 3; 0 and 2 stay, with no moves)
// and the moves: the caption, the switch itself, the column and the grid's x. Controls
// keep their y (taken from currentY, by id) and the grid its size.
struct DockSwitch {
  int newPosition;
  int dockRight;
  const char* switchCaption;  // "<" at the right, ">" at the left
  std::vector<ControlPlace> moves;
};
DockSwitch ComputeDockSwitch(int btnPosition, int width, const DialogUnits& du,
                             int (*currentY)(int id, void* context), void* context);
