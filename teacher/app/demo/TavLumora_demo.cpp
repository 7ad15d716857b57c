// The teacher program for the run scripts under Wine: its stroke viewers (the enlarged view's
// replay, the collection board's grid and selection display) draw through a DC render target
// (DcWindowTarget.h says why), so their strokes show on the virtual display. Nothing else
// differs from TavLumora.exe, whose application object comes from main.cpp as there.
#include "teacher/app/demo/DcWindowTarget.h"

namespace {
DcWindowTarget g_dcWindowTarget;

struct DcWindowTargetHook {
  DcWindowTargetHook() { strokeViewerHelper::s_windowTargetSeam = &g_dcWindowTarget; }
} g_dcWindowTargetHook;
}  // namespace
