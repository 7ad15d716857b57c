#include "student/ui/dlgApEditBox.h"

void dlgApEditBox::CheckBeforeBuild() {
  RECT monitor, workArea;
  if (GetNearestMonitor(&monitor, &workArea)) {
    RECT base = {0, 0, 526, 320};
    MapDialogRect(&base);
    const ApClientFit fit = FitEditClient(base.right - base.left, base.bottom - base.top, monitor, workArea);
    const SIZE window = WindowSizeForClient(fit.width, fit.height);
    const POINT at = PlaceEditBox(window.cx, monitor);
    MoveWindowTo(at.x, at.y, window.cx, window.cy);
  }
}

LRESULT dlgApEditBox::OnSceneResult(WPARAM status, LPARAM payload) {
  LRESULT result = dlgApTextBoxBase::OnSceneResult(status, payload);
  if (status == 1) m_text = CrLfToLf(m_text);
  return result;
}
