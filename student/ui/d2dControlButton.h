#pragma once
// A label with a normal and a pressed picture that clicks by mouse, pen, touch,
// ENTER or SPACE; it can also act as a toggle or a one-way selector.
#include "student/ui/d2dControlLabel.h"

class d2dControlButton : public d2dControlLabel {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dControlButton)

  enum Mode { ModePush = 0, ModeToggle = 1, ModeSelect = 2 };
  static constexpr int EventClicked = 0;

  bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool CreateDeviceResources(ID2D1RenderTarget* target) override;
  void DiscardDeviceResources() override;
  bool CustomDraw(ID2D1RenderTarget* target, bool focused) override;

  void SetImages(int normalId, int pressedId);
  void SetMode(int mode);
  int GetMode() const { return m_mode; }
  void SetSelected(bool selected, bool redraw);
  bool IsSelected() const { return m_mode != ModePush && m_selected; }
  bool IsPressedLook() const { return m_pressedLook; }
  bool IsTracking() const { return m_tracking; }

private:
  void ApplyClick();
  void SetPressedLook(bool on);

  int m_pressedId = 0;
  ComPtr<ID2D1Bitmap> m_pressedPicture;
  int m_mode = ModePush;
  bool m_selected = false;
  bool m_tracking = false;
  bool m_pressedLook = false;
};
