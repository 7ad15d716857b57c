/*
 * Lets the user choose between printing and PNG output and edits the printer settings held in
 * m_printDialog. OnInitDialog fetches those settings if there are none yet, and
 * RefreshPrinterFields shows them at the start and after each printer setup. The copies reach the
 * DEVMODE only in OnOK, while the PNG check box only switches controls until then.
 */
#include "teacher/board/dlgPrint.h"

#include "teacher/app/appTavLumora.h"

namespace {

constexpr int kPrinterName = 1262;
constexpr int kPrinterSetup = 1263;
constexpr int kPngOutput = 1264;
constexpr int kCopiesSpin = 1268;
constexpr int kCopies = 1269;
// Must stay within a short, because OnOK narrows the spin position to one for dmCopies.
constexpr int kMaxCopies = 2000;

}  // namespace

BEGIN_MESSAGE_MAP(dlgPrint, CVariableDialog)
  ON_BN_CLICKED(kPrinterSetup, OnPrinterSetup)
  ON_BN_CLICKED(kPngOutput, OnPngOutputClicked)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

dlgPrint::dlgPrint(CWnd* parent) : CVariableDialog(IDD, parent), m_printDialog(TRUE, PD_RETURNDC, parent) {}

BOOL dlgPrint::OnInitDialog() {
  theApp.PushWindow(this, WindowKindPrint);
  CVariableDialog::OnInitDialog();
  m_okButton.SubclassDlgItem(IDOK, this);
  m_copiesEdit.SubclassDlgItem(kCopies, this);
  m_copiesSpin.SubclassDlgItem(kCopiesSpin, this);
  m_pngCheck.SubclassDlgItem(kPngOutput, this);
  if (!m_printDialog.m_pd.hDevNames && !theApp.GetPrinterDeviceDefaults(&m_printDialog.m_pd)) {
    theApp.ShowBox("エラーが発生しました。", MB_OK | MB_ICONEXCLAMATION);
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_copiesSpin.SetRange32(1, kMaxCopies);
  RefreshPrinterFields();
  m_pngCheck.SetCheck(BST_UNCHECKED);
  // SetCheck sends no click notification, so the caption and the enabled states are set by calling
  // the handler directly.
  OnPngOutputClicked();
  if (theApp.PendingWindowKind() == WindowKindPrint) theApp.SetPendingWindowKind(0);
  return TRUE;
}

void dlgPrint::RefreshPrinterFields() {
  SetDlgItemText(kPrinterName, m_printDialog.GetDeviceName());
  if (LPDEVMODE mode = m_printDialog.GetDevMode()) {
    mode->dmFields |= DM_ORIENTATION;
    mode->dmOrientation = DMORIENT_LANDSCAPE;
    // Balances the lock that GetDevMode took on the handle.
    GlobalUnlock(m_printDialog.m_pd.hDevMode);
  }
  m_copiesSpin.SetPos32(m_printDialog.GetCopies());
}

void dlgPrint::OnPrinterSetup() {
  theApp.OnFilePrintSetup();
  theApp.GetPrinterDeviceDefaults(&m_printDialog.m_pd);
  // This also resets the spin button, so a copy count typed before the setup is replaced by the
  // printer's.
  RefreshPrinterFields();
}

void dlgPrint::OnPngOutputClicked() {
  bool png = m_pngCheck.GetCheck() == BST_CHECKED;
  m_okButton.SetWindowText(png ? "保存する" : "印刷する");
  GetDlgItem(kPrinterName)->EnableWindow(!png);
  GetDlgItem(kPrinterSetup)->EnableWindow(!png);
  m_copiesEdit.EnableWindow(!png);
  m_copiesSpin.EnableWindow(!png);
}

void dlgPrint::OnOK() {
  // Kept in a member because the check box window is gone once the dialog has closed.
  m_pngOutput = m_pngCheck.GetCheck() == BST_CHECKED ? 1 : 0;
  if (LPDEVMODE mode = m_printDialog.GetDevMode()) {
    mode->dmFields |= DM_COPIES;
    mode->dmCopies = static_cast<short>(m_copiesSpin.GetPos32());
    GlobalUnlock(m_printDialog.m_pd.hDevMode);
  }
  EndDialog(IDOK);
}

void dlgPrint::OnDestroy() {
  theApp.PopWindow(this);
  CVariableDialog::OnDestroy();
}
