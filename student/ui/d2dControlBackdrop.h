#pragma once
// A fill behind a scene's controls that never takes the pointer or a gesture, so that the
// controls after it in the scene's list do (the tool columns' panels).
#include "student/ui/d2dControlStatic.h"

class d2dControlBackdrop : public d2dControlStatic {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dControlBackdrop)
  bool OnMessage(HWND, UINT, WPARAM, LPARAM) override { return false; }
  bool OnGesture(HWND, int, void*) override { return false; }
};
