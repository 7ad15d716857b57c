#pragma once
// A panel that fills itself with a colour or a linear gradient, shows a picture
// (stretched, or fitted in a zoomable and scrollable view) and draws a border.
#include "student/ui/d2dZoomViewSuper.h"
#include <string>
#include <vector>

class d2dControlStatic : public d2dZoomViewSuper {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dControlStatic)

  enum Style { StyleFill = 1, StylePicture = 2 };

  d2dControlStatic();

  bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnGesture(HWND window, int kind, void* data) override;
  void Draw(ID2D1RenderTarget* target, bool focused) override;
  bool CreateDeviceResources(ID2D1RenderTarget* target) override;
  void DiscardDeviceResources() override;
  void SetRect(const D2D1_RECT_F& rect) override;
  void GetPreferredSize(D2D1_SIZE_F* out) override;
  // True replaces the fill and the picture (the border and a label's text still draw).
  virtual bool CustomDraw(ID2D1RenderTarget* target, bool focused);

  void SetStyle(int bits, bool redraw);
  int GetStyle() const { return m_style; }
  void SetBackgroundColor(const D2D1_COLOR_F& colour, bool redraw);
  void SetGradient(int direction, const D2D1_GRADIENT_STOP* stops, UINT count, bool redraw);
  void SetImage(int resourceId, bool fit);
  void SetImageFile(const std::wstring& path, bool fit);
  void SetBorder(bool on, float width, const D2D1_COLOR_F* colour);
  void GetGradientPoints(D2D1_POINT_2F* start, D2D1_POINT_2F* end) const {
    *start = m_gradientStart;
    *end = m_gradientEnd;
  }

  void GetDrawnSize(UINT* width, UINT* height) const {
    *width = m_drawnWidth;
    *height = m_drawnHeight;
  }

protected:
  void ApplyGradientDirection();
  void DrawFitted(ID2D1RenderTarget* target);
  float PictureOpacity() const { return m_enabled ? 1.0f : kDisabledOpacity; }
  // The fitted picture is scrolled over the control's own size.
  D2D1_SIZE_F GetZoomedContentSize() const override;
  D2D1_SIZE_F GetScrollExtent() const override;
  D2D1_POINT_2F GetViewOrigin() const override;

  static constexpr float kDisabledOpacity = 0.2f;

  int m_style = StyleFill;
  D2D1_COLOR_F m_fillColor = {0, 0, 0, 1};
  int m_gradientDirection = 0;
  D2D1_POINT_2F m_gradientStart = {0, 0};
  D2D1_POINT_2F m_gradientEnd = {0, 0};
  std::vector<D2D1_GRADIENT_STOP> m_gradientStops;
  ComPtr<ID2D1SolidColorBrush> m_solidBrush;
  ComPtr<ID2D1LinearGradientBrush> m_gradientBrush;
  ComPtr<ID2D1Brush> m_fillBrush;
  int m_imageId = 0;
  std::wstring m_imageFile;
  bool m_fit = false;
  ComPtr<ID2D1Bitmap> m_picture;
  bool m_border = false;
  float m_borderWidth = 1.0f;
  D2D1_COLOR_F m_borderColor = {0, 0, 0, 1};
  ComPtr<ID2D1SolidColorBrush> m_borderBrush;

  UINT m_drawnWidth = 0;
  UINT m_drawnHeight = 0;
  POINT m_lastPointer = {0, 0};
};
