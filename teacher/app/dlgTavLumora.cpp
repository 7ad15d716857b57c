#include "teacher/app/dlgTavLumora.h"

#include <shellapi.h>

#include "classlib/gdi.h"
#include "classlib/sync.h"
#include "teacher/app/ButtonArt.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/resource.h"

namespace {

// Top of a window of height h by [Config] DlgPosition: 0 top, 2 bottom, else centred.
int TopByPosition(int position, int top, int bottom, int height) {
  if (position == 0) return top;
  if (position == 2) return bottom - height;
  return (top + bottom - height) / 2;
}

// What the bar shows follows these shared members; they are copied under the lock.
struct BarState {
  bool loggedIn;
  bool boardConnected;
  int activity;
};

BarState ReadBarState() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  BarState state;
  state.loggedIn = theApp.m_sessionId.GetLength() >= 2;
  state.boardConnected =
      !theApp.m_peerHost.IsEmpty() && theApp.m_mediaBoard == 0 && !theApp.m_boardPath.IsEmpty();
  state.activity = theApp.m_activity;
  return state;
}

}  // namespace

const UINT dlgTavLumora::kBitmapIds[BitmapCount] = {
    IDB_BAR_FLIP_LEFT, IDB_BAR_FLIP_RIGHT, IDB_BAR_AREA,    IDB_BAR_SEND,
    IDB_BAR_ANALYZER,  IDB_BAR_LIST,       IDB_BAR_END,     IDB_BAR_MINIMIZE,
    IDB_BAR_CONNECT,   IDB_BAR_ALARM,      IDB_BAR_SEND_END, IDB_BAR_AREA_COMMENT};

BEGIN_MESSAGE_MAP(dlgTavLumora, CVariableDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_COMMAND(IDC_BAR_FLIP, OnFlipSide)
  ON_COMMAND(ID_BAR_UPDATE_BUTTONS, UpdateButtons)
END_MESSAGE_MAP()

dlgTavLumora::dlgTavLumora(CWnd* parent) : CVariableDialog(IDD_TAVLUMORA_DIALOG, parent) {
  m_hIcon = theApp.LoadIcon(IDR_MAINFRAME);
  if (m_hIcon == nullptr) {
    m_hIcon = CreateAppIcon(::GetSystemMetrics(SM_CXICON));
    m_ownIcon = true;
  }
  m_toggleBtn = theApp.GetProfileString("Config", "ToggleBtn", "0").CompareNoCase("1") == 0;
}

dlgTavLumora::~dlgTavLumora() {
  if (m_ownIcon && m_hIcon) ::DestroyIcon(m_hIcon);
  if (m_pptIcon) ::DestroyIcon(m_pptIcon);
}

void dlgTavLumora::DoDataExchange(CDataExchange*) {}

LRESULT dlgTavLumora::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DISPLAYCHANGE) {
    // Keep the docking side on the new primary work area.
    UpdateMonitorFromWindow(m_hWnd);
    RECT area = {};
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    CRect window;
    GetWindowRect(window);
    int left = theApp.m_dockRight ? area.right - window.Width() : area.left;
    int top = TopByPosition(theApp.m_dlgPosition, area.top, area.bottom, window.Height());
    SetWindowPos(&wndTopMost, left, top, 0, 0, SWP_NOSIZE);
  }
  return CVariableDialog::WindowProc(message, wParam, lParam);
}

BOOL dlgTavLumora::OnInitDialog() {
  CVariableDialog::OnInitDialog();
  theApp.PushWindow(this, WindowKindToolBar);

  // Start at the left edge of the system work area.
  RECT area = {};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  CRect client, window;
  GetClientRect(client);
  GetWindowRect(window);
  theApp.m_dockRight = 0;
  int top = 0;
  if (theApp.m_dlgPosition == 2)
    top = area.bottom - 2 * ::GetSystemMetrics(SM_CYDLGFRAME) - client.Height() -
          ::GetSystemMetrics(SM_CYCAPTION);
  else if (theApp.m_dlgPosition != 0)
    top = (area.bottom - 2 * ::GetSystemMetrics(SM_CYDLGFRAME) - client.Height() -
           ::GetSystemMetrics(SM_CYCAPTION)) / 2;
  SetWindowPos(&wndTopMost, 0, top, window.Width(), window.Height(), SWP_SHOWWINDOW);

  SetIcon(m_hIcon, TRUE);
  SetForegroundWindow();
  SetActiveWindow();

  CString loginId;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    loginId = theApp.m_loginId;
  }
  if (theApp.m_autoSend < 1) {
    SetDlgItemText(IDOK, "保存");
  } else if (loginId.IsEmpty()) {
    SetDlgItemText(IDOK, "接続");
    GetDlgItem(IDC_BAR_RECONNECT)->ShowWindow(SW_HIDE);
  } else {
    SetDlgItemText(IDOK, "送信");
    GetDlgItem(IDC_BAR_RECONNECT)->ShowWindow(SW_SHOW);
  }

  // The slide-show button shows the shell's icon for presentations, else its caption.
  SHFILEINFOA info = {};
  CString sample = theApp.m_programFolder + "\\icon.ppt";
  if (::SHGetFileInfoA(sample, 0, &info, sizeof info, SHGFI_ICON) && info.hIcon) {
    m_pptIcon = info.hIcon;
    CWnd* ppt = GetDlgItem(IDC_BAR_POWERPOINT);
    ppt->ModifyStyle(0, BS_ICON);
    ppt->SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_pptIcon));
  }

  if (!ReadBarState().boardConnected) {
    CWnd* ppt = GetDlgItem(IDC_BAR_POWERPOINT);
    CWnd* list = GetDlgItem(IDC_BAR_LIST);
    CWnd* end = GetDlgItem(IDC_BAR_END);
    CRect pptRect, listRect, endRect;
    ppt->GetWindowRect(pptRect);
    list->GetWindowRect(listRect);
    end->GetWindowRect(endRect);
    ScreenToClient(pptRect);
    ScreenToClient(listRect);
    ScreenToClient(endRect);
    ppt->ShowWindow(SW_HIDE);
    HDWP move = ::BeginDeferWindowPos(2);
    const UINT flags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE;
    move = ::DeferWindowPos(move, list->m_hWnd, nullptr, pptRect.left, pptRect.top, 0, 0, flags);
    move = ::DeferWindowPos(move, end->m_hWnd, nullptr, endRect.left, listRect.top, 0, 0, flags);
    ::EndDeferWindowPos(move);
    SetWindowPos(&wndTopMost, 0, 0, client.Width(), client.Height() - pptRect.Height(),
                 SWP_NOMOVE | SWP_SHOWWINDOW);
  }

  SetDlgItemText(IDC_BAR_FLIP, "→");
  int offset = GetBitmapSetOffset();
  for (int i = 0; i < BitmapCount; ++i) m_bitmaps[i].Load(kBitmapIds[i] + offset);
  const struct {
    int control;
    int bitmap;
  } pictures[] = {{IDC_BAR_FLIP, BmpFlipLeft}, {IDC_BAR_AREA, BmpArea},     {IDOK, BmpSend},
                  {IDC_BAR_ANALYZER, BmpAnalyzer}, {IDC_BAR_LIST, BmpList}, {IDC_BAR_END, BmpEnd},
                  {IDC_BAR_MINIMIZE, BmpMinimize}, {IDC_BAR_CONNECT, BmpConnect},
                  {IDC_BAR_ALARM, BmpAlarm}};
  for (const auto& p : pictures)
    SendDlgItemMessage(p.control, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_bitmaps[p.bitmap].GetHandle()));

  GetDlgItem(IDOK)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_BAR_AREA)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_BAR_ANALYZER)->ShowWindow(SW_HIDE);
  if (theApp.m_tableViewBtn > 0) GetDlgItem(IDC_BAR_LIST)->ShowWindow(SW_HIDE);

  if (m_frontTimer != 0) KillTimer(m_frontTimer);
  m_frontTimer = SetTimer(kFrontTimerId, static_cast<UINT>(m_frontPeriod));

  // [Config] StartUpDlg: 1 right edge, 2 minimized, 3 both.
  if (theApp.m_startUpDlg % 2 == 1) OnFlipSide();
  if (theApp.m_startUpDlg / 2 == 1) OnMinimize();

  if (theApp.m_loginRequest > 0) {
    SendMessage(WM_COMMAND, IDC_BAR_CONNECT, 0);
    theApp.m_loginRequest = 0;
  }
  return TRUE;
}

void dlgTavLumora::OnFlipSide() {
  RECT work = GetWorkArea();
  CRect window;
  GetWindowRect(window);
  int left;
  if (window.left < (work.left + work.right) / 2) {
    left = work.right - window.Width();
    SetDlgItemText(IDC_BAR_FLIP, "←");
    SendDlgItemMessage(IDC_BAR_FLIP, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_bitmaps[BmpFlipRight].GetHandle()));
    theApp.m_dockRight = 1;
  } else {
    left = work.left;
    SetDlgItemText(IDC_BAR_FLIP, "→");
    SendDlgItemMessage(IDC_BAR_FLIP, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_bitmaps[BmpFlipLeft].GetHandle()));
    theApp.m_dockRight = 0;
  }
  int top = TopByPosition(theApp.m_dlgPosition, work.top, work.bottom, window.Height());
  SetWindowPos(&wndTopMost, left, top, 0, 0, SWP_NOSIZE);
}

void dlgTavLumora::UpdateButtons() {
  // A re-layout must not show the bar while the minimized bar stands in for it.
  const UINT showFlag = theApp.m_miniBar ? 0 : SWP_SHOWWINDOW;
  const BarState state = ReadBarState();

  if (m_toggleBtn) {
    bool running = state.activity > 0;
    SendDlgItemMessage(IDOK, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_bitmaps[running ? BmpSendEnd : BmpSend].GetHandle()));
    SendDlgItemMessage(IDC_BAR_AREA, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_bitmaps[running ? BmpAreaComment : BmpArea].GetHandle()));
  }

  auto dialogPoint = [this](int x, int y) {
    CRect r(x, y, x, y);
    MapDialogRect(r);
    return r.TopLeft();
  };
  CWnd* ppt = GetDlgItem(IDC_BAR_POWERPOINT);
  CWnd* list = GetDlgItem(IDC_BAR_LIST);
  CWnd* end = GetDlgItem(IDC_BAR_END);
  const UINT moveFlags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE;
  CRect size;
  HDWP move = ::BeginDeferWindowPos(3);
  if (state.boardConnected) {
    ppt->ShowWindow(SW_SHOW);
    CPoint p = dialogPoint(2, 183), l = dialogPoint(2, 216), e = dialogPoint(2, 248);
    move = ::DeferWindowPos(move, ppt->m_hWnd, nullptr, p.x, p.y, 0, 0, moveFlags);
    move = ::DeferWindowPos(move, list->m_hWnd, nullptr, l.x, l.y, 0, 0, moveFlags);
    move = ::DeferWindowPos(move, end->m_hWnd, nullptr, e.x, e.y, 0, 0, moveFlags);
    size.SetRect(0, 0, 36, 284);
  } else {
    ppt->ShowWindow(SW_HIDE);
    CPoint l = dialogPoint(2, 183), e = dialogPoint(2, 216);
    move = ::DeferWindowPos(move, list->m_hWnd, nullptr, l.x, l.y, 0, 0, moveFlags);
    move = ::DeferWindowPos(move, end->m_hWnd, nullptr, e.x, e.y, 0, 0, moveFlags);
    size.SetRect(0, 0, 36, 252);
  }
  ::EndDeferWindowPos(move);
  MapDialogRect(size);
  SetWindowPos(&wndTopMost, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | showFlag);

  auto show = [this](int id, bool visible) { GetDlgItem(id)->ShowWindow(visible ? SW_SHOW : SW_HIDE); };
  if (state.loggedIn) {
    show(IDC_BAR_CONNECT, false);
    show(IDOK, true);
    show(IDC_BAR_AREA, state.activity != ActPractice && state.activity != ActTextSharing);
    show(IDC_BAR_ANALYZER, true);
    if (theApp.m_tableViewBtn > 0) show(IDC_BAR_LIST, true);
    show(IDC_BAR_RECONNECT, true);
  } else {
    show(IDC_BAR_CONNECT, true);
    show(IDOK, false);
    show(IDC_BAR_AREA, false);
    show(IDC_BAR_ANALYZER, false);
    if (theApp.m_tableViewBtn > 0) show(IDC_BAR_LIST, false);
    show(IDC_BAR_RECONNECT, false);
    show(IDC_BAR_POWERPOINT, false);
  }
}

void dlgTavLumora::OnMinimize() {
  // The minimized bar is a screen of its own that is not built yet; until it is, the
  // bar stays where it is.
}

void dlgTavLumora::KeepInFront(CWnd* wnd, UINT_PTR timerId) {
  if (timerId != kFrontTimerId) return;
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  wnd->GetWindowPlacement(&placement);
  if (placement.showCmd == SW_SHOWMINIMIZED || !wnd->IsWindowVisible()) return;
  HWND front = ::GetForegroundWindow();
  if (front == nullptr) return;
  DWORD process = 0;
  DWORD thread = ::GetWindowThreadProcessId(front, &process);
  if (process == ::GetCurrentProcessId() && thread == ::GetCurrentThreadId()) return;
  wnd->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  wnd->SetActiveWindow();
}

void dlgTavLumora::OnTimer(UINT_PTR id) {
  KeepInFront(this, id);
  CVariableDialog::OnTimer(id);
}

void dlgTavLumora::OnOK() {
  // Enter and button 1 are the send command, which comes with the send menus.
}

void dlgTavLumora::OnCancel() {
  // Esc and the system close request do not end the program; only the end button does.
}

void dlgTavLumora::OnPaint() {
  if (!IsIconic()) {
    CVariableDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
  CRect client;
  GetClientRect(client);
  int x = (client.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  int y = (client.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR dlgTavLumora::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void dlgTavLumora::OnDestroy() {
  if (m_frontTimer != 0) {
    KillTimer(m_frontTimer);
    m_frontTimer = 0;
  }
  theApp.PopWindow();
  CVariableDialog::OnDestroy();
}
