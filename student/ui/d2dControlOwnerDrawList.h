#pragma once
// Equal cells in a grid that scrolls vertically; the parent draws every cell.
#include "student/ui/d2dControlScrollBar.h"

// Passed by pointer as the param of event 2: draw one cell (or the empty state).
struct OwnerDrawItem {
  ID2D1RenderTarget* target;
  D2D1_RECT_F cell;
  int index;  // -1: the empty state over the whole content area
  bool selected;
  bool pressed;
};

class d2dControlOwnerDrawList : public d2dControlSuper {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dControlOwnerDrawList)

  static constexpr int EventItemClicked = 0;
  static constexpr int EventDoubleClick = 1;
  static constexpr int EventDrawItem = 2;

  d2dControlOwnerDrawList();

  bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void Draw(ID2D1RenderTarget* target, bool focused) override;
  void DiscardDeviceResources() override;
  void SetRect(const D2D1_RECT_F& rect) override;
  void GetPreferredSize(D2D1_SIZE_F* out) override;

  void SetLayoutMode(int mode, bool relayout);
  void SetSpacing(const D2D1_RECT_F* margins, float horizontalGap, float verticalGap, bool redraw);
  void SetColumns(int count, float itemHeight, bool relayout);
  void SetItemCount(unsigned int count, bool relayout);
  int ItemFromPoint(float x, float y) const;
  void GetContentRect(D2D1_RECT_F* out) const;

  int GetSelectedIndex() const { return m_selectedIndex; }
  int GetPressedIndex() const { return m_pressedIndex; }
  float GetItemWidth() const { return m_itemWidth; }
  d2dControlScrollBar* GetScrollBar() const { return m_bar.Get(); }

private:
  bool IsLayoutValid() const { return m_itemCount > 0 && m_itemWidth > 0 && m_itemHeight > 0; }
  int DrawColumns() const;
  void UpdateScrollRange();

  int m_layoutMode = 0;
  float m_itemWidth = 0;
  float m_itemHeight = 0;
  unsigned int m_itemCount = 0;
  D2D1_RECT_F m_margins = {0, 0, 0, 0};
  float m_horizontalGap = 4;
  float m_verticalGap = 4;
  ComPtr<d2dControlScrollBar> m_bar;
  int m_pressedIndex = -1;
  int m_selectedIndex = -1;
};
