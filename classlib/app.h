#pragma once
// CWinApp: the application object and the program entry.
//
// The library supplies WinMain (both builds; the UTF-16 build also supplies wWinMain for
// programs linked with -municode). It calls AfxWinInit, CWinApp::InitApplication, the
// application's InitInstance, then Run when InitInstance returned TRUE, else
// ExitInstance, and returns the exit code.
//
// Profile functions read and write the ini file m_pszProfileName through the
// private-profile calls. The string is owned by the object and freed with free(), so a
// constructor may replace it the usual way:
//     free((void*)m_pszProfileName);
//     m_pszProfileName = _tcsdup(iniPath);
// It defaults to "<program name>.INI" beside the program.
#include <windows.h>
#include <tchar.h>

#include <commdlg.h>

#include "classlib/cstring.h"
#include "classlib/gdi.h"
#include "classlib/thread.h"
#include "classlib/wnd.h"

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Not virtual: the library's own set-up only. An application may have a member of the
  // same name that calls it; the entry calls this one.
  BOOL InitApplication();
  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;

  HINSTANCE m_hInstance;
  LPTSTR m_lpCmdLine;
  int m_nCmdShow;
  LPCTSTR m_pszAppName;
  LPCTSTR m_pszExeName;
  LPCTSTR m_pszProfileName;
  LPCTSTR m_pszRegistryKey;
  LPCTSTR m_pszHelpFilePath;

  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  // Signed decimal values; nDefault when the key is missing. As the system reads them, a
  // value that does not begin with a number gives 0, not nDefault.
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  // lpszValue null deletes the key, lpszEntry null the whole section.
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  // Remembered only: the profile stays in the ini file.
  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);

  HICON LoadIcon(LPCTSTR lpszResourceName) const;
  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
  HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
  // 1 shows the wait cursor (nested), -1 ends one level, 0 shows it again.
  virtual void DoWaitCursor(int nCode);

  // Printing (classlib/printing.cpp): the printer the application prints with, as the
  // print dialog's device-names and settings blocks, owned here (null until chosen).
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;
  // The application's printer into pd (the default printer's when none was chosen);
  // FALSE without a printer.
  BOOL GetPrinterDeviceDefaults(PRINTDLG* pd);
  // The set-up dialog; the printer chosen there becomes the application's.
  void OnFilePrintSetup();
  // A device context for the application's printer and settings.
  BOOL CreatePrinterDC(CDC& dc);
  // Takes the blocks as the application's, freeing the ones before (when bFreeOld).
  void SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode, BOOL bFreeOld = TRUE);

 protected:
  int m_nWaitCursorCount;
  HCURSOR m_hcurWaitCursorRestore;
  friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPTSTR, int);
};

class CWinAppEx : public CWinApp {
  DECLARE_DYNAMIC(CWinAppEx)
 public:
  explicit CWinAppEx(BOOL bResourceSmartUpdate = FALSE);
  BOOL m_bResourceSmartUpdate;
};

// Shows the wait cursor from construction to destruction (nested like Begin/EndWaitCursor).
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  // Shows it again after something (a message box) changed the cursor.
  void Restore();
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
LPCTSTR AfxGetAppName();
// A plain system message box owned by the main window (or the active window).
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));
// OLE for the calling thread (apartment threaded); FALSE when it fails.
BOOL AfxOleInit();
void AfxOleTerm(BOOL bJustRevoke = FALSE);
void AfxEnableControlContainer();
// Windows Sockets 2.2; FALSE when unavailable.
BOOL AfxSocketInit(struct WSAData* lpwsaData = nullptr);
// Fills the application's handles, command line and names; called by the entry.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// The entry's body: init, InitApplication, InitInstance, Run or ExitInstance.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
