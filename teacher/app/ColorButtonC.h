#pragma once
// A plain colour swatch button that tells its owner about a right click.
#include "classlib/controls.h"

class ColorButtonC : public CButton {
 public:
  ColorButtonC() = default;

  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  void OnRButtonDown(UINT flags, CPoint point);

  HWND m_ownerWindow = nullptr;  // window told about a right click
  UINT m_notifyMessage = 0;      // message posted to it (control id, 0)
  COLORREF m_colour = RGB(0, 0, 0);

 protected:
  void PreSubclassWindow() override;
  DECLARE_MESSAGE_MAP()
};
