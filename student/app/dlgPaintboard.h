#pragma once
// The paintboard screen (dialog 203): reads the task from the routed page's query, hosts
// the paintboard controller over the work area, and ends with 1 once the drawing has
// been sent, 2 when the main window opens another task, 3 when the screen could not be
// built; the end of screen mode 1 (a navigation of the main browser) ends it as well.
// The drawing of the task is kept in its recovery file whenever the screen closes.
#include <string>
#include <vector>

#include "classlib/cstring.h"
#include "student/ui/GestureSuper.h"
#include "student/ui/dlgSceneHost.h"

class d2dControllerPaintboard;

class dlgPaintboard : public dlgSceneHost, public GestureSuper {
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
  CString m_encId;
  int m_extension;

  // The gesture entry: each gesture record goes to the controller.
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
  void OnDestroy();
  // Over the work area; the first placement maximises or lifts the caption off the
  // screen as the settings say, a display change only follows the new work area.
  void Place(bool firstPlacement);

  bool m_saved;
};
