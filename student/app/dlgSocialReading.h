#pragma once
// The text-marking screen (dialog 204): reads the task from the routed page's query, hosts
// the text-marking controller over the work area, and stays while the screen mode is text
// marking (2) or its confirmation page (3). The marks are kept in the task's recovery file
// whenever the screen closes, is rebuilt or the session ends without having sent them.
#include <vector>

#include "classlib/cstring.h"
#include "student/ui/GestureSuper.h"
#include "student/ui/dlgSceneHost.h"

class d2dControllerSocialReading;

// The main window hands a routed confirmation page to an open screen with this message.
constexpr UINT WM_APP_CONFIRM_URL = WM_APP + 0x202;

class dlgSocialReading : public dlgSceneHost, public GestureSuper {
 public:
  explicit dlgSocialReading(CWnd* parent = nullptr);

  // "mode" (V: vertical), "encid", "dmode", "ex"; true when the task is named.
  bool ParseQuery(const CString& query);
  void SetConfirmUrl(const CString& url);
  d2dControllerSocialReading* GetSocialReadingController() const;

  bool m_vertical;
  CString m_encId;
  int m_marksIncluded;
  int m_editMode;
  CString m_confirmUrl;

  bool OnGesture(const GESTUREINFO& info) override;
  void GetGestureConfigs(std::vector<GESTURECONFIG>* out) override;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL ContinueModal() override;
  void OnOK() override;
  void OnCancel() override {}
  void CreateController(ComPtr<d2dControllerSuper>* out) override;
  GestureSuper* GetGestureMixin() override { return this; }
  LRESULT OnSceneResult(WPARAM status, LPARAM payload) override;
  void OnForceSend();
  void OnConfirmUrl();
  void OnDestroy();
  void OnDisplayChange();
  void SaveRecoveryFile();
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void RebuildForDisplay();

  bool m_sent;
  int m_handlerDepth = 0;
  bool m_displayChanged = false;
};
