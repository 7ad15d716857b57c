#pragma once
// The teacher's freehand pen over a window: a colour layer and a one-bit mask at the
// window's client size, drawn into with a square nib and blitted by the owner over its
// own picture. Owners set m_tool, m_penWidth, m_eraserSize and m_penColour directly and
// call UpdateCursor after changing the tool or the eraser size.
#include <windows.h>

class DrawingLayer {
 public:
  enum { kPen = 0, kEraser = 1, kPointer = 2 };
  // The saved copies around a stroke's first dot: the largest nib plus 4 on every side.
  enum { kSavedSide = 72, kMaxNib = 64 };

  DrawingLayer();   // reads the pen settings
  ~DrawingLayer();  // writes them back and frees the layer
  DrawingLayer(const DrawingLayer&) = delete;
  DrawingLayer& operator=(const DrawingLayer&) = delete;

  // [system] PenLarge, PenColor, eraser of the settings file; sizes kept to 1-64.
  void LoadPenSettings();
  // Writes them back as "%d", then frees the bitmaps, DCs, pen and brush.
  void SavePenSettings();

  // (Re)makes layer, mask and saved copies for the window's client size; they are only
  // rebuilt when the window or its size changed. True when layer and mask exist.
  bool Create(HWND window);
  // Draws the layer through the mask at (0, 0): where the mask is 1 the layer shows.
  void BlitTo(HDC dc);
  // Empties the layer (white) and the mask (black); ends a stroke in progress.
  void Clear();
  // Draws with the mouse messages of m_window; never consumes them (false).
  bool HandleMouseMessage(MSG* msg);
  bool BeginStroke(BYTE button, int x, int y);
  bool ContinueStroke(int x, int y, WPARAM keys);
  // Ends a stroke in progress and lets the cursor go.
  void EndStroke();
  // Puts back what the last stroke's first dot covered (the first press of a double click).
  void RestoreSaved();
  // m_cursor for the tool; an eraser size without a cursor of its own becomes 18. Owners
  // call it when the tool or the size changed, so a stroke in progress ends here too.
  void UpdateCursor();
  // Layer and mask exist.
  bool IsCreated() const { return m_layerOldBitmap && m_maskOldBitmap; }

  HWND m_window = nullptr;
  HDC m_layerDC = nullptr;
  HGDIOBJ m_layerOldBitmap = nullptr;
  HDC m_maskDC = nullptr;
  HGDIOBJ m_maskOldBitmap = nullptr;
  int m_width = 0, m_height = 0;
  HDC m_savedLayerDC = nullptr;
  HGDIOBJ m_savedLayerOldBitmap = nullptr;
  HDC m_savedMaskDC = nullptr;
  HGDIOBJ m_savedMaskOldBitmap = nullptr;
  RECT m_savedRect = {0, 0, 0, 0};
  int m_tool = kPointer;
  HCURSOR m_cursor = nullptr;
  bool m_drawing = false;
  BYTE m_strokeButton = 0;
  int m_penWidth = 3;
  int m_eraserSize = 18;
  COLORREF m_penColour = RGB(255, 0, 0);
  COLORREF m_otherColour = RGB(255, 255, 255);
  HPEN m_pen = nullptr;
  HBRUSH m_brush = nullptr;
  int m_lastX = 0, m_lastY = 0;

 private:
  void ReleaseBitmaps();
};

// The choice label `index` (0-9) of quiz choice kind `kind` (1-6) over the top-left
// quarter of rect in the layer; false, drawing nothing, for any other kind or index.
bool DrawLabelGlyph(DrawingLayer* layer, const RECT& rect, int kind, int index);

// The glyph DrawLabelGlyph draws (empty outside the ranges).
const wchar_t* LabelGlyph(int kind, int index);

// The drawing cursors 361 (pen) and 362-366 (eraser 1, 5, 9, 18, 27), drawn by the program
// the first time they are asked for; null for another id.
HCURSOR DrawingCursor(UINT id);
