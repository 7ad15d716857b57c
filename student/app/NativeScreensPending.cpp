// Stand-ins of the native screens until their own screens are built.
#include <map>
#include <string>

#include "student/app/NativeScreens.h"
#include "student/app/ServerReplies.h"
#include "student/app/appTablet.h"
#include "student/app/resource.h"

// Messages not listed here go on to CDialog.
BEGIN_MESSAGE_MAP(PendingScreen, CDialog)
  ON_WM_PAINT()
  ON_WM_CONTEXTMENU()
  ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

PendingScreen::PendingScreen(UINT templateId, int screenMode, LPCTSTR name, CWnd* parent)
    : CDialog(templateId, parent), m_screenMode(screenMode), m_name(name) {}

// On failure the id and the detail text keep their earlier values.
bool PendingScreen::ReadEncId(const CString& query) {
  std::map<std::wstring, std::wstring> values;
  replies::ParseQueryString(std::wstring(query.GetString()), &values);
  auto it = values.find(L"encid");
  if (it == values.end() || it->second.empty()) return false;
  m_encId = it->second.c_str();
  m_detail = _T("encId: ") + m_encId;
  return true;
}

BOOL PendingScreen::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_name);
  RECT work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// The modal loop ends by itself once the application leaves this screen's mode.
BOOL PendingScreen::ContinueModal() {
  return theTabletApp.IsScreenMode(m_screenMode) && CDialog::ContinueModal();
}

void PendingScreen::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(0x60, 0x60, 0x60));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0xFF, 0xFF, 0xFF));
  CString text = m_name + _T("\n（この画面は準備中です）\n") + m_detail;
  CRect measured = client;
  // DT_CALCRECT draws nothing and changes the rectangle, so a copy is measured.
  dc.DrawText(text, &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  CRect centred = client;
  // DrawText centres vertically only for single lines, so the top is moved by hand: height 600
  // with text 100 moves it by 250.
  centred.top += (client.Height() - measured.Height()) / 2;
  dc.DrawText(text, &centred, DT_CENTER | DT_WORDBREAK);
}

void PendingScreen::OnContextMenu(CWnd*, CPoint point) { theTabletApp.ShowMainContextMenu(point); }

void PendingScreen::OnRButtonUp(UINT, CPoint point) {
  // This message carries client coordinates, while the menu is placed in screen coordinates;
  // WM_CONTEXTMENU already delivers those.
  ClientToScreen(&point);
  theTabletApp.ShowMainContextMenu(point);
}

dlgSocialReading::dlgSocialReading(CWnd* parent)
    : PendingScreen(IDD_SOCIAL_READING, 2, _T("テキストマーキング"), parent) {}

bool dlgSocialReading::ParseQuery(const CString& query) { return ReadEncId(query); }

void dlgSocialReading::SetConfirmUrl(const CString& url) {
  m_confirmUrl = url;
  // The text is rebuilt from the id each time, so repeated calls do not pile up addresses.
  m_detail = m_encId.IsEmpty() ? CString() : _T("encId: ") + m_encId;
  if (!url.IsEmpty()) m_detail += _T("\n確認: ") + url;
  // The address may be set before the window exists; the first paint then shows it.
  if (m_hWnd) Invalidate();
}

// This screen stays open in modes 2 and 3. It calls CDialog directly because the PendingScreen
// check accepts only mode 2 and would close it in mode 3.
BOOL dlgSocialReading::ContinueModal() {
  return (theTabletApp.IsScreenMode(2) || theTabletApp.IsScreenMode(3)) && CDialog::ContinueModal();
}
