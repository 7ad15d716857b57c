#include "teacher/app/CMiniBtn.h"

#include "classlib/sync.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/resource.h"

BEGIN_MESSAGE_MAP(CMiniBtn, CVariableDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMiniBtn::CMiniBtn(CWnd* parent) : CVariableDialog(IDD, parent) {}

BOOL CMiniBtn::OnInitDialog() {
  CVariableDialog::OnInitDialog();
  theApp.PushWindow(this, WindowKindMiniBar);

  // On the side where the tool bar was docked, at the bar's height setting.
  const RECT work = GetWorkArea();
  CRect window, client;
  GetWindowRect(window);
  GetClientRect(client);
  int top;
  if (theApp.m_dlgPosition == 0)
    top = work.top;
  else if (theApp.m_dlgPosition == 2)
    top = work.bottom - client.Height();
  else
    top = (work.top + work.bottom - client.Height()) / 2;
  const int left = theApp.m_dockRight == 1 ? work.right - window.Width() : work.left;
  SetWindowPos(&wndTopMost, left, top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow();
  SetActiveWindow();

  const int offset = GetBitmapSetOffset();
  m_bitmaps[0].Load(IDB_BAR_LIST + offset);
  m_bitmaps[1].Load(IDB_MINI_RESET + offset);
  SendDlgItemMessage(IDOK, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_bitmaps[0].GetHandle()));
  SendDlgItemMessage(IDCANCEL, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_bitmaps[1].GetHandle()));

  if (m_oneButton > 0) {
    CWnd* list = GetDlgItem(IDOK);
    CRect listRect;
    list->GetWindowRect(listRect);
    list->ShowWindow(SW_HIDE);
    GetDlgItem(IDCANCEL)->MoveWindow(0, 0, listRect.Width(), listRect.Height());
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - listRect.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  if (m_frontTimer != 0) KillTimer(m_frontTimer);
  m_frontTimer = SetTimer(kFrontTimerId, static_cast<UINT>(m_frontPeriod));

  if (theApp.PendingWindowKind() == WindowKindMiniBar) theApp.SetPendingWindowKind(0);
  return TRUE;
}

void CMiniBtn::OnTimer(UINT_PTR id) {
  dlgTavLumora::KeepInFront(this, id);
  CVariableDialog::OnTimer(id);
}

void CMiniBtn::OnDestroy() {
  // The teacher may have dragged the bar to another monitor or half: the tool bar
  // comes back there.
  UpdateMonitorFromWindow(m_hWnd);
  const RECT monitor = GetMonitorRect();
  CRect window;
  GetWindowRect(window);
  m_leftHalf = window.left < (monitor.left + monitor.right) / 2;
  if (m_frontTimer != 0) {
    KillTimer(m_frontTimer);
    m_frontTimer = 0;
  }
  theApp.PopWindow(this);
  CVariableDialog::OnDestroy();
}
