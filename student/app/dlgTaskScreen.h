#pragma once
// What the paintboard and text-marking screens share: a server task named by its encid,
// whose work is kept in a recovery file whenever the screen closes, is rebuilt or the
// session ends before the work was sent. The screen builds its controller over the work
// area, takes zoom and two-finger-tap gestures, the server's forced send, the main menu on
// a right click, and a display change, which waits until the outermost message handler of
// the screen has returned (a handler may be waiting on a question box over its scene).
#include <exception>
#include <string>
#include <vector>

#include "classlib/cstring.h"
#include "student/ui/GestureSuper.h"
#include "student/ui/dlgSceneHost.h"

class dlgTaskScreen : public dlgSceneHost, public GestureSuper {
 public:
  dlgTaskScreen(UINT templateId, CWnd* parent) : dlgSceneHost(templateId, parent) {}

  CString m_encId;

  bool OnGesture(const GESTUREINFO& info) override;
  void GetGestureConfigs(std::vector<GESTURECONFIG>* out) override;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override { EndDialog(IDOK); }
  void OnCancel() override {}
  GestureSuper* GetGestureMixin() override { return this; }

  // The task's parameters to the new controller, before it builds its scenes.
  virtual void SetParameters() = 0;
  virtual void ReadRecoveryFile() = 0;
  virtual void WriteRecoveryFile() = 0;
  // After the placement, before the screen shows (the text marking's confirmation page).
  virtual void AfterPlacement() {}
  virtual std::wstring FailureText(const std::exception& error) const;
  // The paintboard lifts its caption above the screen when the settings want no title bar.
  virtual bool CaptionAboveScreen() const { return false; }
  // As if the send had been confirmed: the server asked, nobody is asked again.
  virtual void OnForceSend() = 0;
  virtual void OnDisplayChange(WPARAM wParam, LPARAM lParam) = 0;
  // Handled here before the shared handling; true when handled, with *result.
  virtual bool HandleOwnMessage(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

  // Over the work area; the first placement maximises (or lifts the caption) as the
  // settings say, a display change only follows the new work area.
  void Place(bool firstPlacement);
  // The recovery file, unless the work was sent.
  void SaveRecoveryFile();
  void NavigateMainBrowser(const CString& address);

  bool m_sent = false;  // the work was sent: the recovery file is no longer written

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void RunDisplayChange();

  int m_handlerDepth = 0;
  bool m_displayChanged = false;
  WPARAM m_displayW = 0;
  LPARAM m_displayL = 0;
};
