#pragma once
// One per hosting dialog: owns the window's Direct2D render target, shows one scene
// at a time, answers the requests that come up from scenes and controls.
#include "student/ui/IEventBridge.h"
#include <d2d1.h>

class d2dSceneSuper;

// A controller's result to its hosting dialog: status in wParam, payload in lParam
// (a heap payload is freed by the dialog).
constexpr UINT WM_APP_SCENE_RESULT = WM_APP + 0x201;

class d2dControllerSuper : public IEventBridge {
public:
  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;

  // Builds the scenes; a scene that cannot be built throws a standard exception.
  virtual void Initialize() = 0;
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool OnGesture(HWND window, int kind, void* data, bool toAllControls);
  virtual void Render();
  virtual void SetActiveScene(int index, bool force) = 0;
  virtual int GetActiveScene() = 0;
  virtual bool CreateDeviceResources();
  virtual void DiscardDeviceResources();
  virtual void DrawScene() = 0;
  virtual void Layout(d2dSceneSuper* scene);

  void AttachWindow(HWND window, UINT notifyMessage);
  HWND GetWindow() const { return m_hwnd; }
  int GetRenderTarget(ID2D1HwndRenderTarget** out);
  LONG_PTR HandleRequest(int code, LONG_PTR param, void* data);
  LRESULT GetMessageResult() const { return m_messageResult; }
  bool AllowsPressAndHold(POINT clientPoint);
  d2dSceneSuper* GetActiveSceneObject() const { return m_activeScene; }

protected:
  HWND m_hwnd = nullptr;
  UINT m_notifyMessage = 0;
  ComPtr<ID2D1HwndRenderTarget> m_renderTarget;
  D2D1_RECT_F m_clipRect = {0, 0, 0, 0};  // one frame's clip; none while left equals right
  d2dSceneSuper* m_activeScene = nullptr;  // not counted: subclasses own their scenes
  LRESULT m_messageResult = 0;
};
