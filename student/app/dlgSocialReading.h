#pragma once
// The text-marking screen (dialog 204): reads the task from the routed page's query, hosts
// the text-marking controller over the work area, and stays while the screen mode is text
// marking (2) or its confirmation page (3). The marks are kept in the task's recovery file
// whenever the screen closes, is rebuilt or the session ends without having sent them.
#include "student/app/dlgTaskScreen.h"

class d2dControllerSocialReading;

// The main window hands a routed confirmation page to an open screen with this message.
constexpr UINT WM_APP_CONFIRM_URL = WM_APP + 0x202;

class dlgSocialReading : public dlgTaskScreen {
 public:
  explicit dlgSocialReading(CWnd* parent = nullptr);

  // "mode" (V: vertical), "encid", "dmode", "ex"; true when the task is named.
  bool ParseQuery(const CString& query);
  void SetConfirmUrl(const CString& url);
  d2dControllerSocialReading* GetSocialReadingController() const;

  bool m_vertical;
  int m_marksIncluded;
  int m_editMode;
  CString m_confirmUrl;

 protected:
  BOOL ContinueModal() override;
  void CreateController(ComPtr<d2dControllerSuper>* out) override;
  LRESULT OnSceneResult(WPARAM status, LPARAM payload) override;
  void SetParameters() override;
  void ReadRecoveryFile() override;
  void WriteRecoveryFile() override;
  void AfterPlacement() override;
  void OnForceSend() override;
  // The screen is built again for the new display (the marks travel through the recovery
  // file); a sent screen keeps its page.
  void OnDisplayChange(WPARAM wParam, LPARAM lParam) override;
  bool HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
