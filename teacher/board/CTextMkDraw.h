#pragma once
// The drawing overlay's surface: a layered popup (colour key white) laid over the overlay,
// holding the overlay's drawing layer. White is transparent to the eye and to the mouse,
// so only the strokes show and catch the mouse; their mouse messages go to the layer as
// if the overlay had received them.
#include <windows.h>

#include "classlib/dialog.h"
#include "teacher/board/DrawingLayer.h"

constexpr UINT IDD_TEXTMKDRAW = 109;

class CTextMkDraw : public CDialog {
 public:
  CTextMkDraw();
  // The layer writes the pen settings back before the window object goes.
  ~CTextMkDraw() override;

  // Popup, visible, layered, of the class "CTextMkDraw" (no class style, cursor,
  // background or icon: no double-click style, so a quick double click reaches the layer
  // as two presses).
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The mouse over the strokes goes to the layer as the owner's; consumed.
  BOOL PreTranslateMessage(MSG* msg) override;
  int OnCreate(LPCREATESTRUCT create);
  void OnPaint();

  DrawingLayer m_drawingLayer;

 protected:
  DECLARE_MESSAGE_MAP()
};
