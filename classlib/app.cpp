#include <winsock2.h>

#include "classlib/app.h"

#include <objbase.h>
#include <stdlib.h>

#include <vector>

namespace {
CWinApp* g_pApp = nullptr;
HINSTANCE g_hResource = nullptr;

LPTSTR DupString(LPCTSTR text) { return text ? _tcsdup(text) : nullptr; }

// The module's file name; empty on failure.
std::basic_string<TCHAR> ModulePath(HINSTANCE hInst) {
  std::vector<TCHAR> buffer(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileName(hInst, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::basic_string<TCHAR>(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}
}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)
IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_hInstance(nullptr),
      m_lpCmdLine(nullptr),
      m_nCmdShow(SW_SHOWNORMAL),
      m_pszAppName(DupString(lpszAppName)),
      m_pszExeName(nullptr),
      m_pszProfileName(nullptr),
      m_pszRegistryKey(nullptr),
      m_pszHelpFilePath(nullptr),
      m_nWaitCursorCount(0),
      m_hcurWaitCursorRestore(nullptr) {
  g_pApp = this;
  m_nThreadID = ::GetCurrentThreadId();
  m_bAutoDelete = FALSE;
  // Global objects are built before the entry runs; give them the instance already.
  m_hInstance = ::GetModuleHandle(nullptr);
}

CWinApp::~CWinApp() {
  free(const_cast<LPTSTR>(m_pszAppName));
  free(const_cast<LPTSTR>(m_pszExeName));
  free(const_cast<LPTSTR>(m_pszProfileName));
  free(const_cast<LPTSTR>(m_pszRegistryKey));
  free(const_cast<LPTSTR>(m_pszHelpFilePath));
  if (m_hDevMode) GlobalFree(m_hDevMode);
  if (m_hDevNames) GlobalFree(m_hDevNames);
  if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinApp::Run() { return CWinThread::Run(); }

// ---- profile ----

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  if (!lpszDefault) lpszDefault = TEXT("");
  if (!m_pszProfileName || !lpszSection || !lpszEntry) return CString(lpszDefault);
  std::vector<TCHAR> buffer(256);
  for (;;) {
    DWORD n = ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, buffer.data(),
                                        static_cast<DWORD>(buffer.size()), m_pszProfileName);
    if (n + 1 < buffer.size()) return CString(buffer.data(), static_cast<int>(n));
    if (buffer.size() >= 64 * 1024) return CString(buffer.data(), static_cast<int>(n));
    buffer.resize(buffer.size() * 4);  // the value filled the buffer: it may be cut
  }
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  if (!m_pszProfileName) return static_cast<UINT>(nDefault);
  return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  if (!m_pszProfileName || !lpszSection) return FALSE;
  return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  TCHAR text[16];
  wsprintf(text, TEXT("%d"), nValue);
  return WriteProfileString(lpszSection, lpszEntry, text);
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  free(const_cast<LPTSTR>(m_pszRegistryKey));
  m_pszRegistryKey = DupString(lpszRegistryKey);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  TCHAR text[256] = {};
  ::LoadString(AfxGetResourceHandle(), nIDRegistryKey, text, 256);
  SetRegistryKey(text);
}

// ---- resources ----

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const {
  return ::LoadIcon(AfxGetResourceHandle(), lpszResourceName);
}
HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }
HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const {
  return ::LoadCursor(AfxGetResourceHandle(), lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCE(nIDResource)); }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const {
  return ::LoadCursor(nullptr, lpszCursorName);
}

void CWinApp::DoWaitCursor(int nCode) {
  if (nCode > 0) {
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    if (m_nWaitCursorCount++ == 0) m_hcurWaitCursorRestore = old;
  } else if (nCode < 0) {
    if (m_nWaitCursorCount > 0 && --m_nWaitCursorCount == 0)
      ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursor(nullptr, IDC_ARROW));
  } else if (m_nWaitCursorCount > 0) {
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  }
}

CWinAppEx::CWinAppEx(BOOL bResourceSmartUpdate) : m_bResourceSmartUpdate(bResourceSmartUpdate) {}

// ---- global functions ----

CWinApp* AfxGetApp() { return g_pApp; }

CWnd* AfxGetMainWnd() {
  CWinThread* pThread = AfxGetThread();
  if (pThread) return pThread->GetMainWnd();
  return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
  if (g_pApp && g_pApp->m_hInstance) return g_pApp->m_hInstance;
  return ::GetModuleHandle(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return g_hResource ? g_hResource : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE hInstResource) { g_hResource = hInstResource; }

LPCTSTR AfxGetAppName() {
  return g_pApp && g_pApp->m_pszAppName ? g_pApp->m_pszAppName : TEXT("");
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
  HWND hOwner = CWnd::GetSafeOwner_(nullptr, nullptr);
  if (!hOwner) hOwner = ::GetActiveWindow();
  return ::MessageBox(hOwner, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text(MAKEINTRESOURCE(nIDPrompt));
  return AfxMessageBox(text, nType, nIDHelp);
}

BOOL AfxOleInit() {
  HRESULT hr = ::OleInitialize(nullptr);
  return SUCCEEDED(hr);
}
void AfxOleTerm(BOOL) { ::OleUninitialize(); }
void AfxEnableControlContainer() {}

BOOL AfxSocketInit(WSADATA* lpwsaData) {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return FALSE;
  if (lpwsaData) *lpwsaData = data;
  return TRUE;
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
  CWinApp* pApp = g_pApp;
  if (!pApp) return TRUE;
  pApp->m_hInstance = hInstance;
  pApp->m_lpCmdLine = lpCmdLine;
  pApp->m_nCmdShow = nCmdShow;
  pApp->m_nThreadID = ::GetCurrentThreadId();
  std::basic_string<TCHAR> path = ModulePath(hInstance);
  size_t slash = path.find_last_of(TEXT("\\/"));
  std::basic_string<TCHAR> file = slash == path.npos ? path : path.substr(slash + 1);
  std::basic_string<TCHAR> stem = file.substr(0, file.find_last_of(TEXT('.')));
  if (!pApp->m_pszExeName) pApp->m_pszExeName = DupString(stem.c_str());
  if (!pApp->m_pszAppName) pApp->m_pszAppName = DupString(stem.c_str());
  if (!pApp->m_pszProfileName) {
    // Beside the program, so a profile never lands in the Windows folder.
    std::basic_string<TCHAR> ini = path.substr(0, path.size() - file.size()) + stem + TEXT(".INI");
    pApp->m_pszProfileName = DupString(ini.c_str());
  }
  return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow) {
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return -1;
  int nReturnCode = -1;
  if (!AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return nReturnCode;
  if (!pApp->InitApplication()) return nReturnCode;
  if (!pApp->InitInstance()) {
    if (pApp->m_pMainWnd && pApp->m_pMainWnd->GetSafeHwnd()) pApp->m_pMainWnd->DestroyWindow();
    return pApp->ExitInstance();
  }
  return pApp->Run();
}

namespace {
// The command line without the program name (quoted or not) and the blanks after it.
LPTSTR CommandLineArguments() {
  LPTSTR p = ::GetCommandLine();
  if (*p == TEXT('"')) {
    ++p;
    while (*p && *p != TEXT('"')) ++p;
    if (*p == TEXT('"')) ++p;
  } else {
    while (*p > TEXT(' ')) ++p;
  }
  while (*p && *p <= TEXT(' ')) ++p;
  return p;
}

int RunEntry(HINSTANCE hInstance, HINSTANCE hPrevInstance, int nCmdShow) {
  STARTUPINFO si = {};
  si.cb = sizeof(si);
  ::GetStartupInfo(&si);
  if (si.dwFlags & STARTF_USESHOWWINDOW) nCmdShow = si.wShowWindow;
  return AfxWinMain(hInstance, hPrevInstance, CommandLineArguments(), nCmdShow);
}
}  // namespace

// The entry lives here, with CWinApp, so a program that defines its application
// object pulls it in from the static library.
extern "C" int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int nCmdShow) {
  return RunEntry(hInstance, hPrevInstance, nCmdShow);
}

#ifdef UNICODE
extern "C" int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR, int nCmdShow) {
  return RunEntry(hInstance, hPrevInstance, nCmdShow);
}
#endif

CWaitCursor::CWaitCursor() { CCmdTarget().BeginWaitCursor(); }
CWaitCursor::~CWaitCursor() { CCmdTarget().EndWaitCursor(); }
void CWaitCursor::Restore() { CCmdTarget().RestoreWaitCursor(); }
