/*
 * Runs the pen size list as a small dialog that opens at the mouse and closes on the first choice.
 * OnInitDialog selects the size held in m_value, a click in the list is turned into a posted OK,
 * and OnOK writes the chosen number back to m_value. That number is stored as read; limiting it
 * with ClampPenSize is a separate step. The timer and the window stack entry made at the start are
 * taken back in OnDestroy.
 */
#include "teacher/board/PenPickers.h"

#include <cstdlib>

#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"

int ClampPenSize(int chosen) {
  // 0 becomes 1, while -5 turns into a huge unsigned number and becomes 64, as 65 does.
  if (chosen == 0) return 1;
  // Compared unsigned: a negative choice is as bad as a huge one.
  return static_cast<unsigned>(chosen) > 64u ? 64 : chosen;
}

POINT PickerPosition(POINT cursor, SIZE window, const RECT& workArea) {
  POINT at = cursor;
  // Moved back just enough to fit: a cursor at 1800 with a window 200 wide and a right edge of
  // 1920 gives 1720.
  if (at.x + window.cx > workArea.right) at.x = workArea.right - window.cx;
  if (at.y + window.cy > workArea.bottom) at.y = workArea.bottom - window.cy;
  return at;
}

void PlacePickerAtCursor(CWnd& picker) {
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  RECT window;
  picker.GetWindowRect(&window);
  POINT at = PickerPosition(cursor, {window.right - window.left, window.bottom - window.top}, GetWorkArea());
  picker.SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void PickerOnDestroy(CVariableDialog& picker) {
  picker.KillTimer(CVariableDialog::kForegroundTimer);
  picker.PopWindowStackOnDestroy();
}

// ---- PenSizePicker ----

BEGIN_MESSAGE_MAP(PenSizePicker, CVariableDialog)
  ON_WM_CTLCOLOR()
  ON_WM_DESTROY()
  ON_KEEP_FOREGROUND_TIMER()
END_MESSAGE_MAP()

PenSizePicker::PenSizePicker(UINT templateId, CWnd* parent, int windowKind, int listId, const char* noSelectionText)
    : CVariableDialog(templateId, parent),
      m_windowKind(windowKind),
      m_listId(listId),
      m_noSelectionText(noSelectionText) {}

void PenSizePicker::DoDataExchange(CDataExchange* pDX) {
  CVariableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, m_listId, List());
}

BOOL PenSizePicker::OnInitDialog() {
  // Comes first because the list control is attached through DoDataExchange; List() has no window
  // before that.
  CVariableDialog::OnInitDialog();
  theApp.PushWindow(this, m_windowKind);
  List().m_confirmOnRelease = true;
  FillList();
  CString current;
  current.Format("%d", m_value);
  // An exact match is needed, as a prefix search for "1" could stop at "18". A size not in the
  // list leaves nothing selected.
  int index = List().FindStringExact(-1, current);
  if (index != LB_ERR) {
    List().SetCurSel(index);
    List().SetTopIndex(index);
  }
  PlacePickerAtCursor(*this);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // Cleared only if this picker is the one waited for. While the value is not 0,
    // ResolveNewestPath skips its search.
    if (theApp.m_pendingWindowKind == m_windowKind) theApp.m_pendingWindowKind = 0;
  }
  SetTimer(kForegroundTimer, 1000);
  return TRUE;
}

BOOL PenSizePicker::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == m_listId && (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK)) {
    // Posted rather than called, so the list box finishes its own message before the dialog ends.
    // Setting the selection from code sends no such notice, so opening the picker does not close
    // it.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
  }
  return CVariableDialog::OnCommand(wParam, lParam);
}

void PenSizePicker::OnOK() {
  int index = List().GetCurSel();
  if (index == LB_ERR) {
    // The picker owns its box: the keep-in-front timer leaves a box of its own in front,
    // and the picker takes no keys (no second box) until the box is closed.
    if (g_appBoxHook)
      g_appBoxHook(m_noSelectionText, MB_OK);
    else
      ::MessageBoxA(m_hWnd, m_noSelectionText, "TavLumora", MB_OK | MB_SETFOREGROUND);
    // The dialog stays open for another try.
    return;
  }
  CString text;
  List().GetText(index, text);
  m_value = static_cast<int>(std::strtol(text.GetString(), nullptr, 10));
  EndDialog(1);
}

// m_value keeps the old size; the result 0 tells the caller so.
void PenSizePicker::OnCancel() { EndDialog(0); }

HBRUSH PenSizePicker::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  HBRUSH brush = CVariableDialog::OnCtlColor(dc, wnd, kind);
  dc->SetTextColor(RGB(0, 0, 0));
  // The list box keeps the base class's brush. The text background is set to the brush's colour,
  // or the labels would stand in boxes of another shade.
  if ((kind == CTLCOLOR_BTN || kind == CTLCOLOR_DLG || kind == CTLCOLOR_STATIC) && m_backBrush.GetSafeHandle()) {
    dc->SetBkColor(m_backColour);
    return static_cast<HBRUSH>(m_backBrush.GetSafeHandle());
  }
  return brush;
}

void PenSizePicker::OnDestroy() { PickerOnDestroy(*this); }
