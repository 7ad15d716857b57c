#pragma once
// A scroll bar for pen and touch: two large arrows, a translucent track and a thick
// thumb line. It lives as the child of another control and reports no events.
#include "student/ui/d2dControlSuper.h"

class d2dControlScrollBar : public d2dControlSuper {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dControlScrollBar)

  enum Part { PartNone = -1, PartFirstArrow = 0, PartSecondArrow = 1, PartThumb = 2, PartTrack = 3 };

  bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void Draw(ID2D1RenderTarget* target, bool focused) override;
  bool CreateDeviceResources(ID2D1RenderTarget* target) override;
  void DiscardDeviceResources() override;
  void SetRect(const D2D1_RECT_F& rect) override;
  void GetPreferredSize(D2D1_SIZE_F* out) override;

  void SetOrientation(int orientation, bool reversed, bool relayout);
  void SetRange(int a, int b, int page, bool redraw);
  void SetPos(int position, bool redraw);
  int GetPos() const;
  int GetPage() const { return m_page; }
  void Scroll(int action, int position, int count);
  void SetPageRelativeSteps(bool on) { m_pageRelativeSteps = on; }

  bool IsVertical() const { return m_orientation == 1; }
  bool IsReversed() const { return m_reversed; }
  int GetStoredPos() const { return m_position; }
  int GetMinimum() const { return m_minimum; }
  int GetMaximum() const { return m_maximum; }
  int GetLineStep() const;
  int GetPageStep() const;
  D2D1_RECT_F GetPartRect(int part) const { return m_parts[part]; }
  int PartFromPoint(float x, float y) const;
  int GetHotPart() const { return m_hotPart; }

private:
  void LayoutParts();
  void PlaceThumb();
  void BuildGlyphs();
  void ScrollStep(bool forward, bool page);
  void TrackThumb(float pointer);
  void UpdateTrackBrushPoints();

  int m_orientation = 0;
  bool m_reversed = false;
  int m_position = 0;
  int m_minimum = 0;
  int m_maximum = 0;
  int m_page = 1;
  bool m_pageRelativeSteps = true;
  int m_trackedPart = PartNone;
  int m_hotPart = PartNone;
  int m_grabOffset = 0;
  D2D1_RECT_F m_parts[4] = {};
  ComPtr<ID2D1PathGeometry> m_glyphs[2];
  ComPtr<ID2D1LinearGradientBrush> m_trackBrush;
  ComPtr<ID2D1SolidColorBrush> m_grooveBrush, m_thumbBrush, m_innerOutlineBrush, m_outerOutlineBrush,
      m_faceBrush, m_facePressedBrush, m_glyphBrush;
};
