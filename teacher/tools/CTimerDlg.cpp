#include "teacher/tools/CTimerDlg.h"

#include <algorithm>

#include "classlib/gdi.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/tools/CountdownIds.h"
#include "teacher/tools/CountdownSound.h"

namespace {
int PendingKind() { return theApp.PendingWindowKind(); }

unsigned Value(const COLORREF* colour, unsigned& store) {
  store = static_cast<unsigned>(*colour);
  return store;
}

HFONT GothicFont(int height, const char* face) {
  return CreateFontA(-height, 0, 0, 0, FW_HEAVY, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}
}  // namespace

BEGIN_MESSAGE_MAP(CTimerDlg, CVariableDialog)
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
  ON_MESSAGE(kCountdownStateMessage, OnCountdownState)
END_MESSAGE_MAP()

static CountdownState MakeCountdown(int pending, int minutes, int bell1, int bell2, int endBell,
                                    const COLORREF* background, const COLORREF* bell1Colour,
                                    const COLORREF* bell2Colour) {
  unsigned b = 0, c1 = 0, c2 = 0;
  return CountdownState(pending, WindowKindTimerDlg, minutes, bell1, bell2, endBell,
                        background ? (Value(background, b), &b) : nullptr,
                        bell1Colour ? (Value(bell1Colour, c1), &c1) : nullptr,
                        bell2Colour ? (Value(bell2Colour, c2), &c2) : nullptr);
}

CTimerDlg::CTimerDlg(int minutes, int bell1, int bell2, int endBell, int maximize, const COLORREF* background,
                     const COLORREF* bell1Colour, const COLORREF* bell2Colour)
    : CVariableDialog(IDD_TIMER_DLG),
      m_countdown(MakeCountdown(PendingKind(), minutes, bell1, bell2, endBell, background, bell1Colour,
                                bell2Colour)),
      m_maximize(maximize),
      m_wavePath(CountdownWavePath()) {
  m_shown = m_countdown.Frame();
}

CTimerDlg::~CTimerDlg() {
  if (m_ownBrush && m_brush) DeleteObject(m_brush);
  if (m_bigFont) DeleteObject(m_bigFont);
  if (m_barFont) DeleteObject(m_barFont);
}

void CTimerDlg::GetCountdownState(int values[4], unsigned colors[3]) { m_countdown.GetState(values, colors); }

LRESULT CTimerDlg::OnCountdownState(WPARAM, LPARAM state) { return AnswerCountdownState(*this, state); }

BOOL CTimerDlg::OnInitDialog() {
  CVariableDialog::OnInitDialog();
  theApp.PushWindow(this, WindowKindTimerDlg);
  ShowWindow(SW_SHOW);
  m_brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  m_ownBrush = false;

  // Opaque with a background colour; otherwise the white background is keyed out and only
  // the text shows.
  ModifyStyleEx(0, WS_EX_LAYERED);
  if (m_countdown.Opaque())
    SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
  else
    SetLayeredWindowAttributes(m_hWnd, RGB(255, 255, 255), 0, LWA_COLORKEY);

  m_colours = ReadAlarmColours();
  SetDlgItemText(IDC_TIMER_BIGTEXT, "");
  SetBrush(m_countdown.StartColour());

  // Centred at the mouse, but wholly inside the work area of the mouse's monitor.
  POINT cursor;
  GetCursorPos(&cursor);
  RECT r;
  GetWindowRect(&r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  MONITORINFO monitor = {sizeof monitor};
  int x = cursor.x - w / 2, y = cursor.y - h / 2;
  if (GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - w));
    y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - h));
  }
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  if (m_maximize > 0) PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  // The modal loop shows it again once it goes idle.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);

  SetTimer(ID_COUNTDOWN_TIMER, 1000);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_pendingWindowKind == WindowKindTimerDlg) theApp.m_pendingWindowKind = 0;
  }
  m_statusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | SBARS_SIZEGRIP, AFX_IDW_STATUS_BAR);
  RepositionBars(0xE800, 0xE8FF, 0);
  LayoutControls();
  return TRUE;
}

void CTimerDlg::LayoutControls() {
  CWnd* big = GetDlgItem(IDC_TIMER_BIGTEXT);
  CWnd* bar = GetDlgItem(IDC_TIMER_BARTEXT);
  CWnd* button = GetDlgItem(IDOK);
  if (!big || !bar || !button) return;
  RECT client, b;
  GetClientRect(&client);
  button->GetWindowRect(&b);
  const int cw = client.right, ch = client.bottom;
  const int bw = b.right - b.left, bh = b.bottom - b.top;
  const int sh = m_statusBar.Height();
  const int hc = ch - bh - sh;
  big->MoveWindow(0, hc / 6, cw, hc - hc / 3);
  bar->MoveWindow(0, hc + hc / 6 - hc / 3, cw, hc / 6);
  button->SetWindowPos(nullptr, (cw - bw) / 2, ch - bh - sh, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  DrawCountdown(true);
}

void CTimerDlg::DrawCountdown(bool force) {
  CWnd* big = GetDlgItem(IDC_TIMER_BIGTEXT);
  CWnd* bar = GetDlgItem(IDC_TIMER_BARTEXT);
  if (!big || !bar) return;
  if (m_shown.minutesPhase) {
    RECT r;
    bar->GetClientRect(&r);
    const int height = r.right / 65;
    // Made again only when the size asks for another one.
    if (!m_barFont || height != m_barFontHeight) {
      if (m_barFont) DeleteObject(m_barFont);
      m_barFont = GothicFont(height, "ＭＳ Ｐゴシック");
      m_barFontHeight = height;
      bar->SetFont(m_barFont, FALSE);
    }
    CString old;
    bar->GetWindowText(old);
    if (force || old != m_shown.bar.c_str()) bar->SetWindowText(m_shown.bar.c_str());
  }
  CString current;
  big->GetWindowText(current);
  if (!force && current == m_shown.text.c_str()) return;
  RECT r;
  big->GetClientRect(&r);
  const int height = r.bottom / 2;
  if (!m_bigFont || height != m_bigFontHeight) {
    if (m_bigFont) DeleteObject(m_bigFont);
    m_bigFont = CreateFontA(height, 0, 0, 0, FW_HEAVY, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "ＭＳ Ｐゴシック");
    m_bigFontHeight = height;
    big->SetFont(m_bigFont, FALSE);
  }
  big->SetWindowText(m_shown.text.c_str());
}

void CTimerDlg::SetBrush(CountdownColour colour) {
  COLORREF rgb;
  switch (colour) {
    case CountdownColour::First: rgb = m_colours.first; break;
    case CountdownColour::Second: rgb = m_colours.second; break;
    case CountdownColour::End: rgb = m_colours.end; break;
    default: return;
  }
  if (m_ownBrush && m_brush) DeleteObject(m_brush);
  m_brush = CreateSolidBrush(rgb);
  m_ownBrush = true;
  if (m_hWnd) Invalidate(TRUE);
}

void CTimerDlg::ApplyEvents(const CountdownEvents& events) {
  SetBrush(events.colour);
  if (events.plays > 0) CountdownSound().Play(m_wavePath, events.plays);
}

void CTimerDlg::OnTimer(UINT_PTR id) {
  if (id == ID_COUNTDOWN_TIMER) {
    CountdownFrame frame;
    CountdownEvents events;
    if (m_countdown.Tick(frame, events)) {
      m_shown = frame;
      ApplyEvents(events);
      DrawCountdown(false);
      if (frame.finished) KillTimer(ID_COUNTDOWN_TIMER);
    }
  }
  Default();
}

void CTimerDlg::OnPaint() {
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  ::EndPaint(m_hWnd, &ps);
  // Only draws: the bells and colours belong to the ticks.
  DrawCountdown(true);
}

void CTimerDlg::OnSize(UINT type, int cx, int cy) {
  CVariableDialog::OnSize(type, cx, cy);
  if (!m_statusBar.m_hWnd) return;
  RepositionBars(0xE800, 0xE8FF, 0);
  LayoutControls();
}

HBRUSH CTimerDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  const int id = wnd ? wnd->GetDlgCtrlID() : 0;
  if (kind == CTLCOLOR_STATIC && (id == IDC_TIMER_BIGTEXT || id == IDC_TIMER_BARTEXT)) {
    ::SetTextColor(dc->GetSafeHdc(), RGB(0, 0, 0));
    ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    return m_brush;
  }
  if (kind == CTLCOLOR_DLG) return m_brush;
  return CVariableDialog::OnCtlColor(dc, wnd, kind);
}

void CTimerDlg::OnOK() {
  CountdownClosingStep(this, m_countdown.m_remaining);
  EndDialog(1);
}

void CTimerDlg::OnDestroy() {
  KillTimer(ID_COUNTDOWN_TIMER);
  theApp.PopWindow(this);
  CVariableDialog::OnDestroy();
}
