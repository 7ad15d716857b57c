#pragma once
// Printing: the print dialog, and the seam every printer call of the library goes
// through (the printer's defaults and set-up dialog, its device context, its device
// capabilities and the document calls), so a test can stand in for a printer.
#include <windows.h>

#include <commdlg.h>

#include "classlib/cstring.h"
#include "classlib/gdi.h"

class CWnd;

class PrinterSeam {
 public:
  virtual ~PrinterSeam() = default;
  // The default printer (PD_RETURNDEFAULT) or the dialog; FALSE when cancelled or without
  // a printer (CommDlgExtendedError tells which).
  virtual BOOL PrintDlg(PRINTDLG* pd) { return ::PrintDlg(pd); }
  virtual HDC CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const DEVMODE* mode) {
    return ::CreateDC(driver, device, output, mode);
  }
  virtual int GetDeviceCaps(HDC dc, int index) { return ::GetDeviceCaps(dc, index); }
  virtual int StartDoc(HDC dc, const DOCINFO* info) { return ::StartDoc(dc, info); }
  virtual int StartPage(HDC dc) { return ::StartPage(dc); }
  virtual int EndPage(HDC dc) { return ::EndPage(dc); }
  virtual int EndDoc(HDC dc) { return ::EndDoc(dc); }
  virtual int AbortDoc(HDC dc) { return ::AbortDoc(dc); }
};

// The seam in use (the system's unless one was set).
PrinterSeam* GetPrinterSeam();
// Sets the seam (null: the system's again); returns the one before.
PrinterSeam* SetPrinterSeam(PrinterSeam* seam);

// The common print dialog. The set-up form (bPrintSetupOnly) chooses a printer and its
// settings; with PD_RETURNDC it also returns a device context, which the object deletes.
// Handles in m_pd belong to whoever set them (the application's printer settings).
class CPrintDialog {
 public:
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  virtual ~CPrintDialog();
  CPrintDialog(const CPrintDialog&) = delete;
  CPrintDialog& operator=(const CPrintDialog&) = delete;

  // IDOK or IDCANCEL.
  virtual INT_PTR DoModal();
  // The default printer's settings into m_pd without a dialog; FALSE without a printer.
  BOOL GetDefaults();
  // A device context for the chosen printer and settings (the caller deletes it), or null.
  HDC CreatePrinterDC();

  LPDEVMODE GetDevMode() const;  // locked: GlobalUnlock(m_pd.hDevMode) when done
  CString GetDriverName() const;
  CString GetDeviceName() const;
  CString GetPortName() const;
  int GetCopies() const;

  PRINTDLG m_pd;
  CWnd* m_pParentWnd;
};
