#pragma once
// The owner-drawn size lists of the pen pickers: each item's text is a size in pixels,
// drawn as what it sets (a line of that width, a square of that side). A list can choose
// on release: a click that ends on an item presses the picker's OK.
#include <windows.h>

#include <vector>

#include "classlib/controls.h"
#include "classlib/msgmap.h"

class CtrlSelListBox : public CListBox {
 public:
  // Set by the owning picker: a release on an item posts IDOK to it.
  bool m_confirmOnRelease = false;

  void CtrlSelListBoxOnLButtonUp(UINT flags, CPoint point);

 protected:
  // The number an item's text holds (0 for text that is not one).
  int ItemValue(int index) const;
  // Clears the item, draws its figure (DrawFigure) in black, or in white on the
  // highlight when selected, and the focus rectangle.
  void DrawSizeItem(LPDRAWITEMSTRUCT drawItem);
  virtual void DrawFigure(CDC& dc, const RECT& item, int value, COLORREF ink) = 0;
  // Empties the list and adds each value as "%d" with redrawing off.
  void FillValues(const std::vector<int>& values);
  DECLARE_MESSAGE_MAP()
};

// The pen widths the list offers: "1", then the number at the start of the setting and
// after each comma, at most 20 of them (text where a number belongs counts as 0).
std::vector<int> ParseLineWidths(const char* setting);

// The width list (control 1061 of the width picker): sorted as text by its template.
class CtrlSelLineWidthListBoxC : public CtrlSelListBox {
 public:
  // The widths of [Editer] LineWidth (default "3,5,7,9").
  void FillWidths();
  // Item height: the owning dialog's font height (the system font without one), at least
  // 20 pixels.
  void SetItemHeightFromFont();
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

 protected:
  void DrawFigure(CDC& dc, const RECT& item, int value, COLORREF ink) override;
};

// The eraser list (control 1081 of the eraser picker): items as high as their square.
class CtrlSelEraserSizeListBoxC : public CtrlSelListBox {
 public:
  void FillSizes();
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  // v + 5 pixels for a size v of 15 or more, else 20.
  void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;

 protected:
  void DrawFigure(CDC& dc, const RECT& item, int value, COLORREF ink) override;
};
