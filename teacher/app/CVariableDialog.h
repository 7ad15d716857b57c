#pragma once
// The base of most of the teacher program's dialogs: its modal run enlarges the
// template's font by the dialog scale (window rate and dots per inch), so the whole
// dialog grows with it on large or high-resolution displays.
#include "classlib/dialog.h"
#include "classlib/msgmap.h"

#define ON_KEEP_FOREGROUND_TIMER()                                      \
  CLASSLIB_MSG_ENTRY(WM_TIMER, using F = void (ThisClass::*)(UINT_PTR); \
                     CLASSLIB_CALL(F, KeepForegroundTimer)(static_cast<UINT_PTR>(_w)))

class CVariableDialog : public CDialog {
 public:
  CVariableDialog() = default;
  explicit CVariableDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
  explicit CVariableDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr)
      : CDialog(lpszTemplateName, pParentWnd) {}

  // Runs the dialog on a copy of its template whose font is scaled by
  // GetDialogScalePercent(); the template id is restored afterwards.
  INT_PTR DoModal() override;

  // The WM_DESTROY handler several screens share: drops the dialog's own window-stack
  // entry (never the main tool bar's), then the class library's handling. Enter it in a
  // message map with CLASSLIB_ON_VOID(WM_DESTROY, PopWindowStackOnDestroy).
  void PopWindowStackOnDestroy();

  // The WM_TIMER handler several screens share (enter it with ON_KEEP_FOREGROUND_TIMER()):
  // on timer 2001, a window that is not the foreground window is made topmost and active
  // again, unless the foreground is a box it owns; every timer then takes the default
  // handling.
  enum { kForegroundTimer = 2001 };
  void KeepForegroundTimer(UINT_PTR id);

 protected:
  // Command 8 (IDCLOSE), which the board link's closing of screens sends, ends the
  // dialog as cancel does, unless EndsOnCloseCommand says the screen stays open.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // False for screens that outlive the closing of screens (a running worksheet
  // distribution, the camera): command 8 then does nothing.
  virtual bool EndsOnCloseCommand() const { return true; }
};
