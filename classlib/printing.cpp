#include "classlib/printing.h"

#include "classlib/app.h"
#include "classlib/wnd.h"

namespace {

PrinterSeam g_systemPrinter;
PrinterSeam* g_printer = &g_systemPrinter;

CString DevNamesPart(HGLOBAL names, int which) {
  CString text;
  if (!names) return text;
  auto* block = static_cast<DEVNAMES*>(GlobalLock(names));
  if (!block) return text;
  WORD offset = which == 0 ? block->wDriverOffset : which == 1 ? block->wDeviceOffset : block->wOutputOffset;
  text = reinterpret_cast<LPCTSTR>(block) + offset;
  GlobalUnlock(names);
  return text;
}

HDC CreateDCFromHandles(HGLOBAL names, HGLOBAL mode) {
  if (!names) return nullptr;
  CString driver = DevNamesPart(names, 0), device = DevNamesPart(names, 1), port = DevNamesPart(names, 2);
  DEVMODE* settings = mode ? static_cast<DEVMODE*>(GlobalLock(mode)) : nullptr;
  HDC dc = g_printer->CreateDC(driver, device, port, settings);
  if (settings) GlobalUnlock(mode);
  return dc;
}

}  // namespace

PrinterSeam* GetPrinterSeam() { return g_printer; }

PrinterSeam* SetPrinterSeam(PrinterSeam* seam) {
  PrinterSeam* before = g_printer;
  g_printer = seam ? seam : &g_systemPrinter;
  return before;
}

// --- CDC: document calls

int CDC::StartDoc(LPCTSTR documentName) {
  DOCINFO info = {sizeof info};
  info.lpszDocName = documentName;
  return StartDoc(&info);
}
int CDC::StartDoc(const DOCINFO* info) { return g_printer->StartDoc(m_hDC, info); }
int CDC::StartPage() { return g_printer->StartPage(m_hDC); }
int CDC::EndPage() { return g_printer->EndPage(m_hDC); }
int CDC::EndDoc() { return g_printer->EndDoc(m_hDC); }
int CDC::AbortDoc() { return g_printer->AbortDoc(m_hDC); }
int CDC::GetDeviceCaps(int index) const { return g_printer->GetDeviceCaps(m_hDC, index); }

// --- CPrintDialog

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : m_pd(), m_pParentWnd(pParentWnd) {
  m_pd.lStructSize = sizeof m_pd;
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
  m_pd.nCopies = 1;
  m_pd.nMinPage = m_pd.nMaxPage = m_pd.nFromPage = m_pd.nToPage = 1;
}

CPrintDialog::~CPrintDialog() {
  if (m_pd.hDC) ::DeleteDC(m_pd.hDC);
}

INT_PTR CPrintDialog::DoModal() {
  if (m_pd.hDC) {
    ::DeleteDC(m_pd.hDC);
    m_pd.hDC = nullptr;
  }
  CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  m_pd.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
  m_pd.hInstance = AfxGetInstanceHandle();
  return g_printer->PrintDlg(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
  DWORD flags = m_pd.Flags;
  m_pd.Flags = (flags & ~PD_RETURNDC) | PD_RETURNDEFAULT;
  BOOL ok = g_printer->PrintDlg(&m_pd);
  m_pd.Flags = flags;
  return ok;
}

HDC CPrintDialog::CreatePrinterDC() { return CreateDCFromHandles(m_pd.hDevNames, m_pd.hDevMode); }

LPDEVMODE CPrintDialog::GetDevMode() const {
  return m_pd.hDevMode ? static_cast<LPDEVMODE>(GlobalLock(m_pd.hDevMode)) : nullptr;
}
CString CPrintDialog::GetDriverName() const { return DevNamesPart(m_pd.hDevNames, 0); }
CString CPrintDialog::GetDeviceName() const { return DevNamesPart(m_pd.hDevNames, 1); }
CString CPrintDialog::GetPortName() const { return DevNamesPart(m_pd.hDevNames, 2); }

int CPrintDialog::GetCopies() const {
  int copies = m_pd.nCopies;
  if (LPDEVMODE mode = GetDevMode()) {
    if (mode->dmFields & DM_COPIES) copies = mode->dmCopies;
    GlobalUnlock(m_pd.hDevMode);
  }
  return copies;
}

// --- CWinApp: the application's printer settings

void CWinApp::SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode, BOOL bFreeOld) {
  if (bFreeOld) {
    if (m_hDevNames && m_hDevNames != hDevNames) GlobalFree(m_hDevNames);
    if (m_hDevMode && m_hDevMode != hDevMode) GlobalFree(m_hDevMode);
  }
  m_hDevNames = hDevNames;
  m_hDevMode = hDevMode;
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLG* pd) {
  if (!m_hDevNames) {
    PRINTDLG defaults = {sizeof defaults};
    defaults.Flags = PD_RETURNDEFAULT;
    if (!g_printer->PrintDlg(&defaults)) return FALSE;
    SelectPrinter(defaults.hDevNames, defaults.hDevMode);
  }
  pd->hDevNames = m_hDevNames;
  pd->hDevMode = m_hDevMode;
  return m_hDevNames != nullptr;
}

void CWinApp::OnFilePrintSetup() {
  CPrintDialog setup(TRUE);
  // Without settings yet the dialog starts on the default printer.
  if (!m_hDevNames) {
    PRINTDLG unused = {sizeof unused};
    GetPrinterDeviceDefaults(&unused);
  }
  setup.m_pd.hDevNames = m_hDevNames;
  setup.m_pd.hDevMode = m_hDevMode;
  if (setup.DoModal() == IDOK) SelectPrinter(setup.m_pd.hDevNames, setup.m_pd.hDevMode);
}

BOOL CWinApp::CreatePrinterDC(CDC& dc) {
  HDC printer = CreateDCFromHandles(m_hDevNames, m_hDevMode);
  if (!printer) return FALSE;
  if (!dc.Attach(printer)) {
    ::DeleteDC(printer);
    return FALSE;
  }
  return TRUE;
}
