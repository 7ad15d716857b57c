#include "student/app/dlgWLanAccessPoint.h"

#include "student/app/AccessPointList.h"
#include "student/app/appTablet.h"
#include "student/app/d2dControllerWLanAp.h"
#include "student/app/resource.h"

dlgWLanAccessPoint::dlgWLanAccessPoint(CWnd* parent)
    : dlgSceneHost(IDD_WLAN_ACCESS_POINT, parent), m_connectedInterface(GUID_NULL) {}

INT_PTR dlgWLanAccessPoint::DoModal() {
  if (!HasConfiguredAccessPoint() || !HasWlanInterface()) return 2;
  return dlgSceneHost::DoModal();
}

d2dControllerWLanAp* dlgWLanAccessPoint::GetWLanController() const {
  return static_cast<d2dControllerWLanAp*>(m_controller.Get());
}

void dlgWLanAccessPoint::CreateController(ComPtr<d2dControllerSuper>* out) {
  ComPtr<d2dControllerWLanAp> controller;
  d2dControllerWLanAp::CreateInstance(&controller, nullptr, -1);
  *out = controller;
}

void dlgWLanAccessPoint::AfterBuild() {
  if (theTabletApp.m_maximize) {
    ShowWindow(SW_MAXIMIZE);
    return;
  }
  RECT work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL dlgWLanAccessPoint::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDOK) {  // "おわる" (and Enter)
    EndDialog(6);
    return TRUE;
  }
  return dlgSceneHost::OnCommand(wParam, lParam);
}

LRESULT dlgWLanAccessPoint::OnSceneResult(WPARAM status, LPARAM payload) {
  if (status == 0) {
    const auto* choice = reinterpret_cast<const AccessPointChoice*>(payload);
    if (!choice) return 0;
    m_connectedInterface = *choice->interfaceId;
    m_accessPointUrl = choice->url->c_str();
    EndDialog(1);
  } else if (status == 1) {
    EndDialog(2);
  }
  return 0;
}

