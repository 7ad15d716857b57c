#pragma once
// The floating playback bar of a stroke viewer: nine tool-bar buttons, the skip box and
// the step menus. It only turns its buttons and menus into messages posted to the
// viewer; the viewer places it, shows it and enables its buttons.
#include <windows.h>

#include <vector>

#include "classlib/cmnctrl.h"
#include "classlib/controls.h"
#include "classlib/gdi.h"
#include "teacher/app/CVariableDialog.h"
#include "teacher/board/strokeViewerHelper.h"

constexpr UINT IDD_STROKECONTROLLER = 215;
constexpr int IDC_STROKE_SKIP = 1281;
constexpr int IDC_STROKE_TOOLBAR = 101;

class dlgStrokeController : public CVariableDialog, public StrokeControllerBar {
 public:
  dlgStrokeController();
  ~dlgStrokeController() override;

  // StrokeControllerBar
  HWND GetHwnd() const override { return m_hWnd; }
  bool IsSkipChecked() const override;
  bool IsPlayingScheme() const override { return m_scheme == 1; }
  void SetPlayingScheme(bool playing) override { m_scheme = playing ? 1 : 0; }
  void EnableButton(int id, bool enable) override;

  BOOL OnInitDialog() override;
  // Enter and Esc never close the bar.
  void OnOK() override {}
  void OnCancel() override {}

  // Builds (again) the tool bar, its strip by [stroke] ControllerSize, and lays out the
  // bar around it.
  void BuildToolBar();

  CImageList m_images;
  CWnd* m_receiver = nullptr;  // the viewer
  UINT m_message = 0;          // posted to it: command id, count
  CToolBarCtrl* m_toolBar = nullptr;
  COLORREF m_schemeColours[2] = {RGB(255, 250, 240), RGB(230, 230, 250)};  // idle, playing
  CBrush m_schemeBrushes[2];
  int m_scheme = 0;
  std::vector<CString> m_steps;  // [stroke] step

 protected:
  // Opens the step menu at a screen point; the choice comes back as WM_COMMAND.
  virtual void TrackStepMenu(CMenu& menu, POINT at);

  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnLButtonDown(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnNeedText(UINT id, NMHDR* header, LRESULT* result);
  void OnNeedTextW(UINT id, NMHDR* header, LRESULT* result);
  void OnButton(UINT id);
  void OnMenuNone() {}
  void OnStepsBack(UINT id);
  void OnStepsForward(UINT id);

  DECLARE_MESSAGE_MAP()

 private:
  void Post(int command, int count);
  void OpenStepMenu(int button);
  void PostSteps(int button, size_t entry);
};

// The bar for a viewer, made as its hidden child with the viewer as receiver of
// WM_STROKECONTROLLER; null when it cannot be made.
StrokeControllerBar* CreateStrokeController(strokeViewerHelper* viewer);
