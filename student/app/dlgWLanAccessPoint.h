#pragma once
// The access-point choice before the main window (dialog 202). DoModal: 1 connected (the
// members hold the interface and the access point's start address), 2 skipped (nothing
// configured, no wireless interface, none chosen), 3 the screen could not be built,
// 6 the student pressed "おわる".
#include "classlib/cstring.h"
#include "student/ui/dlgSceneHost.h"

class d2dControllerWLanAp;

class dlgWLanAccessPoint : public dlgSceneHost {
 public:
  explicit dlgWLanAccessPoint(CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  d2dControllerWLanAp* GetWLanController() const;

  GUID m_connectedInterface;
  CString m_accessPointUrl;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void CreateController(ComPtr<d2dControllerSuper>* out) override;
  void AfterBuild() override;
  LRESULT OnSceneResult(WPARAM status, LPARAM payload) override;
};
