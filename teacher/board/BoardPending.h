#pragma once
// What the board uses of work that is not in this build yet. BoardPending.cpp holds the
// stand-ins; each goes when its real code lands.
#include <windows.h>

#include "classlib/cstring.h"
#include "classlib/wnd.h"

// Tells that a feature is not in this build yet: logs a warning and shows
// "この機能はまだ使えません。", whose OK presses itself after 5 seconds.
void ShowPendingFeature(const char* feature);

// The freehand layer over the selection display ("Drawing on works, pen pickers,
// print and PNG export, text-marking draw window" brings the real one). The stand-in
// draws nothing: it keeps the tool the board chose, so the tool buttons show it, and
// the mouse acts as the pointer whatever that tool is.
class DrawingLayer {
 public:
  enum { kPen = 0, kEraser = 1, kPointer = 2 };
  // The tool chosen on the board (0 pen, 1 eraser, 2 pointer); others are ignored.
  void SetTool(int tool);
  // The tool the mouse acts with: always the pointer, as nothing is drawn.
  int ActiveTool() const { return kPointer; }
  // Nothing was drawn, so nothing is cleared.
  void Clear() {}
  // What the grid asks of the layer in its selection display: the layer's bitmaps for the
  // window (none are made), its strokes onto a device context through its mask (none),
  // the mouse messages it uses (none) and the cursor of its tool (the arrow).
  void Create(HWND window);
  void BlitTo(HDC dc);
  bool HandleMouseMessage(MSG* msg);
  void UpdateCursor();
  // Whether Create made the layer's bitmaps.
  bool IsCreated() const { return false; }

  int m_tool = kPointer;
  // Pen settings (pen pickers).
  int m_penWidth = 3;
  int m_eraserSize = 18;
  COLORREF m_penColour = 255;
};

// Draws label index of a label set (full-width digits, letters or kana) as a badge in
// rect on the layer; false when nothing was drawn (the stand-in draws nothing).
bool DrawLabelGlyph(DrawingLayer* layer, const RECT& rect, int labelSet, int index);

// --- Stand-ins of the board's commands: each screen says it is not in this build and
// returns what a cancel returns.

// The pen and eraser the teacher chose draw nothing yet: says so.
void ShowDrawingPending();

// The minimised bar (template 468, window kind 14): result 1 "一覧", 2 "初期". The
// stand-in returns 1, back to the board.
class CMiniBtn {
 public:
  explicit CMiniBtn(CWnd* parent = nullptr) : m_parent(parent) {}
  INT_PTR DoModal();
  int m_oneButton = 0;
  int m_frontPeriod = 5000;
  UINT_PTR m_frontTimer = 0;
  bool m_leftHalf = true;
  CWnd* m_parent;
};

