#pragma once
// The access-point choice's controller: hands the scene's choice to the dialog at once
// (the choice lives on the scene's stack) and posts the cancel when no interface was chosen.
#include "student/app/d2dSceneWLanAp.h"

class d2dControllerWLanAp : public d2dSingleSceneControllerT<d2dSceneWLanAp> {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dControllerWLanAp)
  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  void Initialize() override;
  LONG_PTR PostCancel();
};
