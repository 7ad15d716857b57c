#pragma once
// What the student program's popup boxes (yes/no, selection, comment and edit,
// bookmark) share: the dialog base with the screen-mode rule and the key rule, the
// scene base whose default action reports code 0, and the placement arithmetic as
// plain functions of the monitor rectangle and work area.
//
// Keys: a box without child controls holds the focus itself, and the host's key rule
// (dlgSceneHost) dispatches the key messages addressed to it to the scene instead of the
// dialog manager: ENTER reaches the focused control or, when that does not take it, the
// scene's default action (1 in the yes/no box, "登録" in the comment and edit boxes,
// nothing in the selection box); ESC reaches nothing that ends a box. Keys aimed at a
// child window (the edit field) still go through the dialog manager. The bookmark box
// keeps the dialog manager's meaning of ENTER and ESC: OK and cancel.
#include <windows.h>

#include <string>

#include "student/ui/d2dSingleSceneController.h"
#include "student/ui/dlgSceneHost.h"

class dlgApPopupBox : public dlgSceneHost {
public:
  dlgApPopupBox(UINT templateId, CWnd* parent);

  // The class library's condition and the screen mode taken at construction.
  BOOL ContinueModal() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  int GetScreenModeAtConstruction() const { return m_screenMode; }

protected:
  // True: ENTER and ESC on the dialog window are OK and cancel (the bookmark box).
  virtual bool EnterAndEscapeEndTheBox() const { return false; }
  // The nearest monitor's rectangle and work area; false when not available.
  bool GetNearestMonitor(RECT* monitor, RECT* workArea) const;
  // Outer size of the window for a client size, from its style, menu and extended style.
  SIZE WindowSizeForClient(int clientWidth, int clientHeight) const;
  void MoveWindowTo(int x, int y, int width, int height);
  void OnOK() override {}
  void OnCancel() override {}

  int m_screenMode;
};

// A popup scene (background #606060) whose default action reports code 0. Its frame
// and button band lie under the buttons and, offered the mouse first, would take every
// button-up over them; so the mouse goes to the controls drawn on top first.
class d2dScenePopupBox : public d2dBackgroundScene {
public:
  bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnDefaultAction() override;
};

// Placement. Results are window rectangles in screen pixels (left, top, right, bottom).
struct ApClientFit {
  int width, height;
};
// The client area fitted into 2/3 of the monitor's width and height with its aspect ratio.
ApClientFit FitYesNoClient(int clientWidth, int clientHeight, const RECT& monitor);
// The window centred on the monitor rectangle (integer halves).
POINT CentreOnMonitor(int windowWidth, int windowHeight, const RECT& monitor);
// Selection box: (n x 70 + 60) high, or 0.8 of the monitor's height when that is not less.
RECT PlaceSelectBox(size_t itemCount, const RECT& monitor);
// Bookmark box: rows of 64s with s = box width / 768; the row height is returned too.
RECT PlaceBookmarkBox(size_t rowCount, const RECT& monitor, float* rowHeight);
// Edit box: the base client size (dialog units 526 x 320 in pixels) scaled into 6/7 of the
// monitor's width and the work area's height.
ApClientFit FitEditClient(int baseWidth, int baseHeight, const RECT& monitor, const RECT& workArea);
// Edit box: right of centre on its monitor, top at the monitor's top.
POINT PlaceEditBox(int windowWidth, const RECT& monitor);

// Line ends of the edit box: the native field wants CR LF, callers give and get LF.
std::wstring LfToCrLf(const std::wstring& text);
std::wstring CrLfToLf(const std::wstring& text);
