#pragma once
// The dialog side of a native screen: builds its controller in OnInitDialog, shows a
// failure box and ends with 3 when the screen cannot be built, hands messages, paints
// and gestures to the controller, and frees the object tree when the window goes.
//
// Keys: the scene draws its controls itself, so the host window has no child controls
// for the dialog manager and holds the focus itself. Its pre-translate step keeps the
// key messages addressed to the host window away from the dialog manager: they are
// translated (WM_CHAR follows WM_KEYDOWN) and dispatched to WindowProc, so TAB,
// Shift+TAB, the arrows, SPACE, ENTER and ESC reach the scene's OnMessage, and ENTER
// and ESC do not end the screen with IDOK or IDCANCEL. A screen ends through its
// scene's result (OnSceneResult) or the dialog's own OnOK / OnCancel where a dialog
// calls them. Keys for real child windows a dialog adds still go to the dialog manager.
#include <string>

#include "classlib/dialog.h"
#include "student/ui/GestureSuper.h"
#include "student/ui/d2dControllerSuper.h"

class dlgSceneHost : public CDialog {
public:
  dlgSceneHost(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}
  dlgSceneHost() = default;

  d2dControllerSuper* GetController() const { return m_controller.Get(); }

protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The dialog's own checks (and placement where it comes first); throw to refuse.
  virtual void CheckBeforeBuild() {}
  // T::CreateInstance (out, no parent, -1) of the dialog's controller class.
  virtual void CreateController(ComPtr<d2dControllerSuper>* out) = 0;
  // Content and parameters handed to the controller before it builds its scenes.
  virtual void SetUpController(d2dControllerSuper*) {}
  // Placement of dialogs that place themselves after the build.
  virtual void AfterBuild() {}
  virtual DWORD PenServiceFlags() const { return kTabletFlagsNoPressAndHold; }
  // 3 for every screen; the selection box ends with -1 instead.
  virtual INT_PTR FailureResult() const { return 3; }
  virtual void ShowFailure(const std::wstring& text);
  virtual LRESULT OnSceneResult(WPARAM, LPARAM) { return 0; }
  // Dialogs that take gestures mix in GestureSuper and return it here.
  virtual GestureSuper* GetGestureMixin() { return nullptr; }

  ComPtr<d2dControllerSuper> m_controller;
};
