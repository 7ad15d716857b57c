#include "student/ui/dlgApYesNoBox.h"

#include "student/app/resource.h"
#include "student/ui/d2dControllerApYesNoBox.h"

dlgApYesNoBox::dlgApYesNoBox(CWnd* parent) : dlgApPopupBox(IDD_AP_YESNO, parent) {}

void dlgApYesNoBox::CheckBeforeBuild() {
  RECT monitor;
  if (!GetNearestMonitor(&monitor, nullptr)) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const ApClientFit fit = FitYesNoClient(client.right, client.bottom, monitor);
  const SIZE window = WindowSizeForClient(fit.width, fit.height);
  const POINT at = CentreOnMonitor(window.cx, window.cy, monitor);
  MoveWindowTo(at.x, at.y, window.cx, window.cy);
}

void dlgApYesNoBox::CreateController(ComPtr<d2dControllerSuper>* out) {
  ComPtr<d2dControllerApYesNoBox> controller;
  d2dControllerApYesNoBox::CreateInstance(&controller, nullptr, -1);
  *out = controller;
}

void dlgApYesNoBox::SetUpController(d2dControllerSuper* controller) {
  static_cast<d2dControllerApYesNoBox*>(controller)
      ->SetContent(m_style, m_title, m_message, m_firstLabel, m_secondLabel, m_autoAnswerSeconds);
}

LRESULT dlgApYesNoBox::OnSceneResult(WPARAM status, LPARAM) {
  EndDialog(static_cast<INT_PTR>(status));
  return 0;
}
