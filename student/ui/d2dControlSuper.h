#pragma once
// Base of every control on a Direct2D scene: a rectangle in client pixels, the
// visible / enabled / tab-stop switches, hit testing and default message handling.
#include "student/ui/IEventBridge.h"
#include <d2d1.h>

class d2dControlSuper : public IEventBridge {
public:
  virtual bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool OnGesture(HWND window, int kind, void* data);
  virtual void Draw(ID2D1RenderTarget* target, bool focused);
  virtual bool CreateDeviceResources(ID2D1RenderTarget* target);
  virtual void DiscardDeviceResources();
  virtual void SetRect(const D2D1_RECT_F& rect);
  virtual D2D1_RECT_F GetRect() const;
  virtual void SetVisible(bool visible);
  virtual bool IsVisible() const;
  virtual void SetEnabled(bool enabled);
  virtual bool IsEnabled() const;
  virtual void SetTabStop(bool tabStop);
  virtual bool CanFocus() const;
  virtual void GetPreferredSize(D2D1_SIZE_F* out) = 0;

  bool HitTest(float x, float y) const;
  bool IsVisibleAndEnabled() const { return m_visible && m_enabled; }

protected:
  // The render target passed in, or the host's one asked for with request 2.
  bool ResolveTarget(ID2D1RenderTarget* given, ComPtr<ID2D1RenderTarget>* out);
  void Invalidate() { RequestParent(BridgeRequestInvalidate, 0, nullptr); }
  void RequestFocus() { RequestParent(BridgeRequestSetFocus, GetId(), nullptr); }

  D2D1_RECT_F m_rect = {0, 0, 0, 0};
  bool m_visible = true;
  bool m_enabled = true;
  bool m_tabStop = true;
};

// Mouse coordinates of a window message: two sign-extended 16-bit halves.
inline int PointX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
inline int PointY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }
inline bool IsMouseMessage(UINT message) { return message >= 0x0200 && message <= 0x020E; }
