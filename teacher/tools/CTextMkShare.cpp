#include "teacher/tools/CTextMkShare.h"

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"

BEGIN_MESSAGE_MAP(CTextMkShare, CVariableDialog)
  ON_BN_CLICKED(IDC_SETTINGS, OnBnClickedSettings)
  ON_BN_CLICKED(IDC_COLLECT, OnBnClickedCollect)
  ON_BN_CLICKED(IDC_SHARE_MODE, OnStopDistribution)
  ON_BN_CLICKED(IDC_FINISH, OnFinishMarking)
  CLASSLIB_ON_VOID(WM_DESTROY, PopWindowStackOnDestroy)
END_MESSAGE_MAP()

CTextMkShare::CTextMkShare(int fromBoardTextMode) : CVariableDialog(IDD), m_fromBoardTextMode(fromBoardTextMode) {}

void CTextMkShare::DoDataExchange(CDataExchange* pDX) {
  CVariableDialog::DoDataExchange(pDX);
  ExchangeShareOptions(pDX);
}

void CTextMkShare::LoadShareOptions() {
  SetOptions(ReadShareOptions());
  UpdateData(FALSE);
}

void CTextMkShare::SaveShareOptions() {
  UpdateData(TRUE);
  WriteShareOptions(Options());
}

BOOL CTextMkShare::OnInitDialog() {
  theApp.PushWindow(this, WindowKindTextMkShare);
  CVariableDialog::OnInitDialog();
  LoadShareOptions();
  theApp.ServerRequest(0);
  if (theApp.Activity() == ActTextSharing) ShowShareMode();

  CRect window;
  GetWindowRect(window);
  CPoint at = PlaceAtCursorInPrimaryWorkArea(window.Width(), window.Height());
  SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  if (theApp.m_pendingWindowKind == WindowKindTextMkShare) theApp.m_pendingWindowKind = 0;
  return TRUE;
}

void CTextMkShare::ShowShareMode() {
  GetDlgItem(IDC_SHARE_MODE)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_COLLECT)->ShowWindow(SW_HIDE);
  SetDlgItemText(IDC_FINISH, "終了");
}

void CTextMkShare::OnBnClickedSettings() {
  UpdateData(TRUE);
  if (SendShareOptions(Options())) SaveShareOptions();
}

void CTextMkShare::OnBnClickedCollect() { CollectTextMarking(); }

void CTextMkShare::OnStopDistribution() {
  theApp.ServerRequest(0);
  if (theApp.Activity() == ActTextMarking) {
    CMessageBox box(this);
    if (box.ShowMessage(0, "テキスト配信を締切り、共有モードにしますか?", "いいえ") == IDOK) theApp.ServerRequest(35);
  }
  if (theApp.Activity() != ActTextSharing) return;
  ShowShareMode();
  if (!m_fromBoardTextMode) {
    if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER)) ::PostMessageA(owner, WM_COMMAND, kRebuildGrid, 0);
  }
}

void CTextMkShare::OnFinishMarking() {
  if (theApp.Activity() != ActTextSharing) {
    RunLessonComment(this);
    return;
  }
  theApp.ServerRequest(0);
  CMessageBox box(this);
  if (box.ShowMessage(0, "テキストマーキングを終了しますか?") != IDOK) return;
  theApp.ServerRequest(39);
  EndDialog(IDOK);
}
