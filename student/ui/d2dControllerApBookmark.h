#pragma once
// The bookmark box's controller: OK (0), cancel (1) and the window rectangle (2) go to
// the dialog.
#include "student/ui/d2dSceneApBookmark.h"

class d2dControllerApBookmark : public d2dSingleSceneControllerT<d2dSceneApBookmark> {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dControllerApBookmark)

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  void Initialize() override;
};
