#pragma once
// The homework screen (dialog 205): runs the one transfer the routed page's task names and
// ends with 1 once it succeeded (the main window then shows the homework-end page), 2 when
// it failed (after the error box), 3 when the screen could not start; the end of screen
// mode 4 (a navigation of the main browser) ends it as well, also while the transfer runs.
#include <memory>

#include "classlib/cstring.h"
#include "student/app/d2dSceneHomework.h"
#include "student/ui/dlgSceneHost.h"

class d2dControllerHomework;

class dlgHomework : public dlgSceneHost {
 public:
  explicit dlgHomework(CWnd* parent = nullptr);

  // Takes "encid" from the query; true when it is not empty.
  bool ParseQuery(const CString& query);
  d2dControllerHomework* GetHomeworkController() const;

  CString m_encId;

  // The progress redraw while the transfer runs.
  static constexpr UINT_PTR kProgressTimer = 0x4857;

 protected:
  BOOL OnInitDialog() override;
  BOOL ContinueModal() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  void CreateController(ComPtr<d2dControllerSuper>* out) override;
  LRESULT OnSceneResult(WPARAM status, LPARAM payload) override;
  // The error box of a failed transfer.
  virtual void ShowError(const std::wstring& text);
  // A result that came after the screen ended: nothing is done with it but freeing it.
  virtual void DiscardLateResult(std::unique_ptr<HomeworkResult> result);
  void Place();
};
