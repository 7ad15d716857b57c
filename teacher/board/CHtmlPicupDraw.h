#pragma once
// The drawing overlay of the text-marking context: a modeless, practically invisible
// (alpha 1) popup laid exactly over the board's view so that it catches the mouse over
// the cells' browser views, carrying the transparent surface on which its layer's strokes
// show. The board's tools, pickers and labels act on that layer.
#include <windows.h>

#include "classlib/dialog.h"
#include "teacher/board/CTextMkDraw.h"
#include "teacher/board/DrawingLayer.h"

constexpr UINT IDD_HTMLPICUPDRAW = 461;

class CHtmlPicupDraw : public CDialog {
 public:
  CHtmlPicupDraw();
  ~CHtmlPicupDraw() override;

  BOOL OnInitDialog() override;
  // The layer sees the overlay's mouse messages first.
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnPaint();
  void OnDestroy();
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  void OnSize(UINT type, int cx, int cy);
  void OnMove(int x, int y);

  // The surface's layer; null without a surface.
  DrawingLayer* Layer();
  // Lays the surface over the overlay's window rectangle.
  void MoveSurface();

  int m_width = 0, m_height = 0;
  CTextMkDraw* m_surface = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()
};
