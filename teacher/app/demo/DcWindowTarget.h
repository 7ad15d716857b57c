#pragma once
// The stroke viewers' frames drawn through a Direct2D DC render target bound to the viewer's
// window DC each frame, for the run scripts' twin of the program (TavLumora_demo.exe). Under
// Wine a window target on a child window never reaches the X display: each present is copied
// onto the child's DC, which has no X drawable of its own, and the copy is refused. A DC
// target draws into the window's DC and shows.
#include <windows.h>
#include <d2d1.h>

#include "teacher/board/strokeViewerHelper.h"

class DcWindowTarget : public ViewerWindowTargetSeam {
 public:
  // B8G8R8A8 with alpha ignored, GDI-compatible (the board blits its pen layer through the
  // target's DC).
  bool Create(ID2D1Factory* factory, HWND window, D2D1_RENDER_TARGET_TYPE type, ID2D1RenderTarget** target) override;
  // Binds the target to the window's DC over its client area; false when there is no DC.
  bool BeginFrame(HWND window, ID2D1RenderTarget* target) override;
  void EndFrame(HWND window, ID2D1RenderTarget* target) override;

 private:
  // Frames do not nest: one viewer draws at a time on the window thread.
  HDC m_dc = nullptr;
};
