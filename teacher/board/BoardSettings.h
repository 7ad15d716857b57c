#pragma once
// The board's grid sizes from the settings file ([socialboad] unitmax and unitmax2).

// "<columns>x<rows>": exactly two numbers, each read to its end. false for anything else
// (empty, one part, a third part, characters after a number): the grid is then computed.
bool ParseGridSize(const char* text, int* cols, int* rows);

struct BoardGridSizes {
  int cols = 1, rows = 1;    // normal grid
  bool autoNormal = false;
  int cols2 = 0, rows2 = 0;  // second grid; 0 x 0 when there is none
  bool autoSecond = false;
};

// The two grids as the board sets them up. fitted / fitted2 are the automatic grids
// for the roster and half the roster (FitGrid), used where the settings give none.
// A portrait screen swaps a given normal grid. Columns 1..50; rows 1..50, the second
// grid's 2..50. The second grid exists only for a unitmax2 longer than 2 characters.
BoardGridSizes ResolveBoardGridSizes(const char* unitmax, const char* unitmax2, bool portrait,
                                     int fittedCols, int fittedRows, int fitted2Cols,
                                     int fitted2Rows);
