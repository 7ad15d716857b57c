#pragma once
// The board's select-colour button (1034): shows the colour the teacher marks cells
// with, one picture per select colour, pressed-looking while colour marking is on.
#include <windows.h>

#include "classlib/controls.h"

class CCButton : public CButton {
 public:
  // Loads the seven pictures of the bitmap set (offset from GetBitmapSetOffset).
  explicit CCButton(UINT bitmapSetOffset);
  ~CCButton() override;
  CCButton(const CCButton&) = delete;
  CCButton& operator=(const CCButton&) = delete;

  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

  COLORREF m_textColour = 0;
  COLORREF m_faceColour = 0xC8C8C8;
  int m_state = 0;  // select colour shown, 0 to 6
  HBITMAP m_bitmaps[7] = {};
  HDC m_memoryDC = nullptr;
};
