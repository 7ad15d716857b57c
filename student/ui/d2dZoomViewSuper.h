#pragma once
// Base of the controls that show their content fitted in a view the user zooms (wheel,
// pinch, two-finger tap) and scrolls with two bars: the zoom, the anchor it zooms about,
// the view centre and the bars. The control says how large its content is, what the bars
// scroll over and where the view starts.
#include "student/ui/d2dControlScrollBar.h"

class d2dZoomViewSuper : public d2dControlSuper {
public:
  bool OnGesture(HWND window, int kind, void* data) override;
  void DiscardDeviceResources() override;

  void SetZoom(float value, bool relative, bool smooth);
  void SetZoomAnchor(const POINT* clientPoint);
  void UpdateScrollBars(const D2D1_POINT_2F* centre);
  void GetContentRect(D2D1_RECT_F* out) const;
  float GetZoom() const { return m_zoom; }
  float GetFitScale() const { return m_fitScale; }
  D2D1_POINT_2F GetViewCentre() const { return m_viewCentre; }
  D2D1_POINT_2F GetAnchor() const { return m_anchor; }
  d2dControlScrollBar* GetHorizontalBar() const { return m_hbar.Get(); }
  d2dControlScrollBar* GetVerticalBar() const { return m_vbar.Get(); }

protected:
  // How a length in view units becomes whole bar units: the picture control adds a half
  // and truncates, the paintboard rounds to nearest. They part at float ties, past 2^23
  // and below zero.
  enum BarRounding { BarRoundAddHalf, BarRoundNearest };

  explicit d2dZoomViewSuper(BarRounding rounding);

  // The bars along the bottom and the right edge of the control's rectangle.
  void PlaceScrollBars(const D2D1_RECT_F& rect);
  bool PassToScrollBars(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void DrawScrollBars(ID2D1RenderTarget* target);
  // A wheel notch takes a fifth off the zoom (turning towards the user zooms in).
  void ZoomByWheel(WPARAM wParam, const POINT* clientPoint);
  float HPos() const { return m_hbar->IsVisible() ? static_cast<float>(m_hbar->GetPos()) : 0; }
  float VPos() const { return m_vbar->IsVisible() ? static_cast<float>(m_vbar->GetPos()) : 0; }

  // The content's size at the current zoom; a bar shows where it overflows the control.
  virtual D2D1_SIZE_F GetZoomedContentSize() const = 0;
  // What the bars scroll over at zoom 1; its middle is the view centre while no bar shows.
  virtual D2D1_SIZE_F GetScrollExtent() const = 0;
  // The client point where the scrolled-to part of the content starts.
  virtual D2D1_POINT_2F GetViewOrigin() const = 0;
  // After the bars were shown or hidden, before the control is repainted.
  virtual void OnScrollBarsUpdated() {}

  ComPtr<d2dControlScrollBar> m_hbar;
  ComPtr<d2dControlScrollBar> m_vbar;
  float m_zoom = 1.0f;
  float m_fitScale = 1.0f;
  D2D1_POINT_2F m_viewCentre = {0, 0};
  D2D1_POINT_2F m_anchor = {0, 0};

private:
  int BarUnits(float length, float zoom) const;

  BarRounding m_rounding;
  float m_zoomAtGestureStart = 1.0f;
  float m_distanceAtGestureStart = 0.0f;
};
