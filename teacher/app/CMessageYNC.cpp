#include "teacher/app/CMessageYNC.h"

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/resource.h"

namespace {

bool IsOn(const CString& value) { return value.CompareNoCase("on") == 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CMessageYNC, CVariableDialog)
  ON_COMMAND_RANGE(IDC_YNC_STROKE, IDC_YNC_IMAGE_ONLY, OnChoice)
  ON_BN_CLICKED(IDC_YNC_RETRY, OnRetry)
  CLASSLIB_ON_VOID(WM_DESTROY, PopWindowStackOnDestroy)
END_MESSAGE_MAP()

CMessageYNC::CMessageYNC(LPCTSTR message, int zoomAllowed, CWnd* parent)
    : CVariableDialog(IDD_MESSAGEYNC, parent), m_message(message), m_zoomAllowed(zoomAllowed) {}

void CMessageYNC::DoDataExchange(CDataExchange* pDX) {
  CVariableDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_MESSAGE_TEXT, m_message);
}

BOOL CMessageYNC::OnInitDialog() {
  if (m_message.IsEmpty()) GetDlgItemText(IDC_MESSAGE_TEXT, m_message);
  CVariableDialog::OnInitDialog();
  theApp.PushWindow(this, WindowKindSendChoice);

  SetDlgItemText(IDOK, theApp.m_autoSend <= 0 ? "保存" : "画像送信");
  if (theApp.GetProfileString("Config", "SendImageBtn", "3") == "0")
    GetDlgItem(IDC_YNC_STROKE)->ShowWindow(SW_HIDE);
  if (!IsOn(theApp.GetProfileString("Config", "WksSend", "off")))
    GetDlgItem(IDC_YNC_WORKSHEET)->ShowWindow(SW_HIDE);
  if (!IsOn(theApp.GetProfileString("Config", "zoom_mode", "off")) || m_zoomAllowed == 0)
    GetDlgItem(IDC_YNC_ZOOM)->ShowWindow(SW_HIDE);

  CRect window;
  GetWindowRect(window);
  CPoint at = PlaceAtCursor(window.Width(), window.Height());
  SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  bool noBoard;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_pendingWindowKind == WindowKindSendChoice) theApp.m_pendingWindowKind = 0;
    noBoard = theApp.m_peerHost.IsEmpty() || theApp.m_mediaBoard != 0 || theApp.m_boardPath.IsEmpty();
  }
  if (noBoard) GetDlgItem(IDC_YNC_BOARD)->ShowWindow(SW_HIDE);
  return TRUE;
}

void CMessageYNC::OnChoice(UINT id) {
  switch (id) {
    case IDC_YNC_STROKE:
    case IDC_YNC_WORKSHEET:
    case IDC_YNC_BOARD:
    case IDC_YNC_ZOOM:
    case IDC_YNC_IMAGE_ONLY:
      EndDialog(id);
      break;
    default:
      break;
  }
}

void CMessageYNC::OnRetry() { EndDialog(4); }
