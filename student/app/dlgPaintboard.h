#pragma once
// The paintboard screen (dialog 203): reads the task from the routed page's query, hosts
// the paintboard controller over the work area, and ends with 1 once the drawing has
// been sent, 2 when the main window opens another task, 3 when the screen could not be
// built; the end of screen mode 1 (a navigation of the main browser) ends it as well.
// The drawing of the task is kept in its recovery file whenever the screen closes.
#include "student/app/dlgTaskScreen.h"

class d2dControllerPaintboard;

class dlgPaintboard : public dlgTaskScreen {
 public:
  explicit dlgPaintboard(CWnd* parent = nullptr);

  // Fills the task from a query ("?encid=...&size=...&stroke=...&type=...&dbi=...&ex=...");
  // true when it names a task.
  bool ParseQuery(const CString& query);
  // True while this screen is open and the query names another task.
  bool IsOtherEncId(const CString& query) const;

  d2dControllerPaintboard* GetPaintboardController() const;

  // The task.
  SIZE m_canvasSize;
  bool m_strokeMode;
  int m_taskType;
  bool m_download;
  int m_extension;

 protected:
  BOOL ContinueModal() override;
  void CreateController(ComPtr<d2dControllerSuper>* out) override;
  LRESULT OnSceneResult(WPARAM status, LPARAM payload) override;
  void SetParameters() override;
  void ReadRecoveryFile() override;
  void WriteRecoveryFile() override;
  std::wstring FailureText(const std::exception& error) const override;
  bool CaptionAboveScreen() const override { return true; }
  void OnForceSend() override;
  // Follows the new work area, and the controller lays out again.
  void OnDisplayChange(WPARAM wParam, LPARAM lParam) override;
  bool HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
