#include "student/ui/dlgApBookmark.h"

#include "student/app/resource.h"
#include "student/ui/d2dControllerApBookmark.h"

dlgApBookmark::dlgApBookmark(CWnd* parent) : dlgApPopupBox(IDD_AP_BOOKMARK, parent) {}

void dlgApBookmark::CreateController(ComPtr<d2dControllerSuper>* out) {
  ComPtr<d2dControllerApBookmark> controller;
  d2dControllerApBookmark::CreateInstance(&controller, nullptr, -1);
  *out = controller;
}

LRESULT dlgApBookmark::OnSceneResult(WPARAM status, LPARAM payload) {
  switch (status) {
    case 0:
      PostMessage(WM_COMMAND, IDOK, 0);
      break;
    case 1:
      PostMessage(WM_COMMAND, IDCANCEL, 0);
      break;
    case 2:
      if (const RECT* box = reinterpret_cast<const RECT*>(payload))
        MoveWindowTo(box->left, box->top, box->right - box->left, box->bottom - box->top);
      break;
    default:
      break;
  }
  return 0;
}

void dlgApBookmark::OnOK() {
  if (m_controller) {
    auto* scene = static_cast<d2dControllerApBookmark*>(m_controller.Get())->GetTypedScene();
    if (scene) scene->GetSelectedUrl(&m_url);
  }
  CDialog::OnOK();
}

void dlgApBookmark::OnCancel() {
  m_url.clear();
  CDialog::OnCancel();
}
