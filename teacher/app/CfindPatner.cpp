#include "teacher/app/CfindPatner.h"

#include "classlib/gdi.h"
#include "teacher/app/resource.h"

CfindPatner::CfindPatner(int kind) : CDialog(IDD_FINDPATNER, nullptr), m_kind(kind) {}

void CfindPatner::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_MESSAGE_TEXT, m_text);
}

BOOL CfindPatner::OnInitDialog() {
  CDialog::OnInitDialog();
  // One more line of room: the notices run to two lines.
  CClientDC dc(this);
  CFont* font = GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  CSize letter = dc.GetTextExtent(CString("あ"));
  if (old) dc.SelectObject(old);

  CRect window;
  GetWindowRect(window);
  SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + letter.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  CRect margin(0, 0, 7, 0);
  MapDialogRect(margin);
  CRect client;
  GetClientRect(client);
  client.DeflateRect(margin.Width(), margin.Width());
  GetDlgItem(IDC_MESSAGE_TEXT)->MoveWindow(client);
  return TRUE;
}
