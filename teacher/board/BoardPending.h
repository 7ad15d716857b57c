#pragma once
// What the board uses of work that is not in this build yet. BoardPending.cpp holds the
// stand-ins; each goes when its real code lands.
#include <windows.h>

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

  int m_tool = kPointer;
};
