#include "student/ui/dlgApSelectBox.h"

#include "student/app/resource.h"
#include "student/ui/d2dControllerApSelectBox.h"

dlgApSelectBox::dlgApSelectBox(CWnd* parent) : dlgApPopupBox(IDD_AP_SELECT, parent) {}

INT_PTR dlgApSelectBox::DoModal() {
  // Without a row and without a cancel the box could never close.
  if (m_items.empty()) return -1;
  return dlgApPopupBox::DoModal();
}

void dlgApSelectBox::CheckBeforeBuild() {
  RECT monitor;
  if (!GetNearestMonitor(&monitor, nullptr)) return;
  const RECT box = PlaceSelectBox(m_items.size(), monitor);
  MoveWindowTo(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

void dlgApSelectBox::CreateController(ComPtr<d2dControllerSuper>* out) {
  ComPtr<d2dControllerApSelectBox> controller;
  d2dControllerApSelectBox::CreateInstance(&controller, nullptr, -1);
  *out = controller;
}

void dlgApSelectBox::SetUpController(d2dControllerSuper* controller) {
  static_cast<d2dControllerApSelectBox*>(controller)->SetContent(m_title, m_items.data(), m_items.size());
}

LRESULT dlgApSelectBox::OnSceneResult(WPARAM status, LPARAM payload) {
  if (status == 0) EndDialog(static_cast<INT_PTR>(payload));
  return 0;
}
