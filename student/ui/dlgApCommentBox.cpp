#include "student/ui/dlgApCommentBox.h"

#include "student/app/resource.h"
#include "student/ui/d2dControllerApCommentBox.h"

dlgApTextBoxBase::dlgApTextBoxBase(CWnd* parent, int large)
    : dlgApPopupBox(IDD_AP_COMMENT, parent), m_large(large) {}

void dlgApTextBoxBase::CreateController(ComPtr<d2dControllerSuper>* out) {
  ComPtr<d2dControllerApCommentBox> controller;
  d2dControllerApCommentBox::CreateInstance(&controller, nullptr, -1);
  *out = controller;
}

void dlgApTextBoxBase::SetUpController(d2dControllerSuper* controller) {
  static_cast<d2dControllerApCommentBox*>(controller)->SetContent(
      m_icon, m_title, m_caption, m_large ? LfToCrLf(m_text) : m_text, m_large);
  // The field gets CR LF (it needs them); the member stays as given until "登録".
}

LRESULT dlgApTextBoxBase::OnSceneResult(WPARAM status, LPARAM) {
  if (status == 1 && m_controller) {
    auto* controller = static_cast<d2dControllerApCommentBox*>(m_controller.Get());
    if (controller->GetTypedScene()) controller->GetTypedScene()->GetText(&m_text);
  }
  EndDialog(static_cast<INT_PTR>(status));
  return 0;
}

void dlgApCommentBox::CheckBeforeBuild() {
  RECT monitor;
  if (!GetNearestMonitor(&monitor, nullptr)) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const ApClientFit fit = FitYesNoClient(client.right, client.bottom, monitor);
  const SIZE window = WindowSizeForClient(fit.width, fit.height);
  // Centred across its own monitor, top at that monitor's top.
  const POINT at = CentreOnMonitor(window.cx, window.cy, monitor);
  MoveWindowTo(at.x, monitor.top, window.cx, window.cy);
}
