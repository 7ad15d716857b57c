#pragma once
// The paintboard's full view of the distributed picture: the picture fitted, zoomable by
// gestures, and a "閉じる" button back to the drawing.
#include <string>

#include "student/ui/d2dControlButton.h"
#include "student/ui/d2dSingleSceneController.h"

class d2dScenePaintboardConfirm : public d2dBackgroundScene {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dScenePaintboardConfirm)

  d2dScenePaintboardConfirm() : d2dBackgroundScene(D2D1::ColorF(0x808080)) {}

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Initialize() override;
  bool OnGesture(HWND window, int kind, void* data, bool toAllControls) override;
  void Activate(bool active) override;
  void Layout(const D2D1_RECT_F& rect) override;
  void ReleaseControls() override;

  void SetPicture(const std::wstring& path);
  d2dControlStatic* GetPictureControl() const { return m_picture.Get(); }
  d2dControlButton* GetCloseButton() const { return m_close.Get(); }

 private:
  void ForwardClick() { ReportToParent(0); }

  ComPtr<d2dControlStatic> m_picture;
  ComPtr<d2dControlButton> m_close;
};
