#pragma once
// The freehand pen layer over the selection display (pen, eraser, pointer). Until
// drawing on works lands, the layer is a stand-in (BoardPending.cpp): it knows its tool,
// draws nothing, takes no mouse input and shows the arrow.
#include <windows.h>

class DrawingLayer {
 public:
  int m_tool = 2;  // 0 pen, 1 eraser, 2 pointer: the tool the board chose
  void SetTool(int tool) { m_tool = tool; }
  // The tool the mouse acts with (the stand-in draws nothing: always the pointer).
  int ActiveTool() const;
  // Makes the layer's bitmaps for the window's size.
  void Create(HWND window);
  // Draws the layer's strokes through its mask onto dc; nothing before Create.
  void BlitTo(HDC dc);
  void Clear();
  // True when the layer used the mouse message (a stroke began, went on or ended).
  bool HandleMouseMessage(MSG* msg);
  // The cursor of the current tool and size.
  void UpdateCursor();
  // Whether Create made the layer (the stand-in makes nothing).
  bool IsCreated() const { return m_window != nullptr; }

 private:
  HWND m_window = nullptr;
};

// Draws label index of a label set (full-width digits, letters or kana) as a badge in
// rect on the layer; false when nothing was drawn.
bool DrawLabelGlyph(DrawingLayer* layer, const RECT& rect, int labelSet, int index);
