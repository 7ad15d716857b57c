/*
 * Runs the student program from start to end inside InitInstance: it clears leftover downloads,
 * loads the settings, lets the user pick an access point, and then keeps the main browser dialog
 * in a modal loop until it closes. The profile file must be set before the rest, because the start
 * address, the data folder and the switches are read from it. ScreenMode is lent to the user
 * interface by pointer. The base address is guarded by a lock because a worker reads it too, while
 * the temporary path buffer has no lock and holds just the latest result.
 */
#include "student/app/appTablet.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "student/app/AtomicFile.h"
#include "student/app/MainBrowserRules.h"
#include "student/app/NativeScreens.h"
#include "student/app/dlgMainBrowser.h"
#include "student/ui/ScreenMode.h"

namespace {

const int kMaxText = 4095;

int ShowInfoBox(LPCTSTR text) { return AfxMessageBox(text, MB_OK | MB_ICONINFORMATION); }

CString ProgramFolder() {
  TCHAR path[MAX_PATH];
  DWORD n = ::GetModuleFileName(nullptr, path, MAX_PATH);
  CString folder(path, static_cast<int>(n));
  int slash = folder.ReverseFind(_T('\\'));
  return slash >= 0 ? folder.Left(slash + 1) : CString();
}

CString ProgramFileName() {
  TCHAR path[MAX_PATH];
  DWORD n = ::GetModuleFileName(nullptr, path, MAX_PATH);
  CString full(path, static_cast<int>(n));
  return full.Mid(full.ReverseFind(_T('\\')) + 1);
}

// An empty folder stays empty, so a missing setting does not turn into the root folder.
CString WithBackslash(CString folder) {
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != _T('\\')) folder += _T('\\');
  return folder;
}

void SetFeature(LPCTSTR feature, LPCTSTR exeName, DWORD value) {
  CString key = CString(_T("Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\")) + feature;
  HKEY hkey = nullptr;
  if (::RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hkey, nullptr) !=
      ERROR_SUCCESS)
    return;
  ::RegSetValueEx(hkey, exeName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  ::RegCloseKey(hkey);
}

}  // namespace

int (*appTablet::s_showInfo)(LPCTSTR text) = ShowInfoBox;

BEGIN_MESSAGE_MAP(appTablet, CWinAppEx)
END_MESSAGE_MAP()

appTablet::appTablet()
    : CWinAppEx(TRUE),
      ScreenMode(0),
      m_wlanInterface(GUID_NULL),
      m_pictSendPng(false),
      m_backgroundFill(false),
      m_maximize(false),
      m_keyboardClose(false),
      m_titleBar(false),
      m_hakushiGousei(false),
      m_mainBrowser(nullptr) {
  m_tempPath[0] = 0;
  // The popup boxes and screens of student/ui read this object's screen mode.
  BindScreenMode(&ScreenMode);
}

// The user interface holds a pointer to ScreenMode, which must not outlive this object.
appTablet::~appTablet() { BindScreenMode(nullptr); }

CString appTablet::GetBaseUrl() const {
  CSingleLock lock(&m_baseLock, TRUE);
  CString copy(m_baseUrl.GetString());  // a real copy, made while the lock is held
  return copy;
}

void appTablet::SetBaseUrl(const CString& url) {
  CSingleLock lock(&m_baseLock, TRUE);
  // Built from the characters, as in GetBaseUrl, so the member shares no buffer with the caller's
  // string.
  m_baseUrl = CString(url.GetString());
}

BOOL appTablet::InitInstance() {
  INITCOMMONCONTROLSEX icc = {sizeof icc, 0xFF};
  ::InitCommonControlsEx(&icc);
  CWinApp::InitInstance();
  DeleteDownloadFiles();
  if (!LoadSettings()) return FALSE;
  DeleteLeftoverTempFiles();
  ScreenMode = 0;
  dlgMainBrowser* browser = new dlgMainBrowser(nullptr);
  CString startUrl;
  if (!ChooseAccessPointAndStartUrl(&startUrl)) {
    delete browser;
    return FALSE;
  }
  browser->m_strCurrentUrl = startUrl;
  m_pMainWnd = browser;
  m_mainBrowser = browser;
  browser->DoModal();
  DeleteDownloadFiles();
  // Both pointers are cleared before the delete, so that ShowMainContextMenu and the framework do
  // not reach a destroyed dialog.
  m_mainBrowser = nullptr;
  m_pMainWnd = nullptr;
  delete browser;
  // FALSE even after a normal run: DoModal was the message loop, so the framework skips its own
  // and goes on to ExitInstance.
  return FALSE;
}

int appTablet::ExitInstance() {
  if (m_wlanInterface != GUID_NULL) DisconnectWlan(m_wlanInterface);
  AfxOleTerm(FALSE);
  return CWinAppEx::ExitInstance();
}

void appTablet::UseProfileFile(const CString& path) {
  // The framework allocates this name with _tcsdup and releases it with free, so the replacement
  // must use the same pair.
  free(const_cast<LPTSTR>(m_pszProfileName));
  m_pszProfileName = _tcsdup(path);
}

bool appTablet::LoadSettings() {
  if (!AfxOleInit()) return false;
  AfxEnableControlContainer();
  UseProfileFile(ProgramFolder() + _T("config.ini"));
  ReadSettings();
  return true;
}

void appTablet::ReadSettings() {
  // A missing key reads as empty, so the on/off switches below stay off unless the value is
  // exactly "on", in lower case.
  auto text = [this](LPCTSTR section, LPCTSTR key) { return GetProfileString(section, key).Left(kMaxText); };
  CString doctype = text(_T("config"), _T("DOCTYPE"));
  ApplyBrowserFeatureControls(doctype == _T("based"));

  // Set or defaulted, the folder ends in a backslash, so names can be appended directly.
  m_dataFolder = text(_T("worksheet"), _T("datapath"));
  if (m_dataFolder.IsEmpty()) {
    TCHAR documents[MAX_PATH] = {};
    ::SHGetFolderPath(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
    m_dataFolder = WithBackslash(documents) + _T("pallvdata\\");
  } else {
    m_dataFolder = WithBackslash(m_dataFolder);
  }
  m_screenshotFolder = WithBackslash(text(_T("config"), _T("screenshot")));

  m_backgroundFill = text(_T("worksheet"), _T("background_fill")) == _T("on");
  m_pictSendPng = text(_T("config"), _T("pictSendPng")) == _T("on");
  m_maximize = text(_T("config"), _T("screen")) == _T("maximize");
  m_titleBar = text(_T("config"), _T("titlebar")) == _T("on");
  m_keyboardExe = text(_T("config"), _T("keyAppExe"));
  m_keyboardClass = text(_T("config"), _T("KeyAppCls"));
  // The keyboard program and its window class count only as a pair; one alone clears both.
  if (m_keyboardExe.IsEmpty() || m_keyboardClass.IsEmpty()) {
    m_keyboardExe.Empty();
    m_keyboardClass.Empty();
  }
  m_keyboardClose = text(_T("config"), _T("KeyAppClose")) == _T("on");
  m_hakushiGousei = text(_T("config"), _T("HakushiGousei")) == _T("on");

  // Runs last because it needs m_dataFolder; a missing key also runs it.
  if (text(_T("worksheet"), _T("test")) != _T("off")) TestDataFolder();
}

// Tries the folder by creating it and writing a small file that is deleted again. A failure only
// shows a message: the settings stay and start-up goes on.
void appTablet::TestDataFolder() {
  CString folder = m_dataFolder;
  while (!folder.IsEmpty() && folder[folder.GetLength() - 1] == _T('\\')) folder.Delete(folder.GetLength() - 1);
  folder += _T('\\');
  // ERROR_SUCCESS means this call made the folder, which decides the removal at the end; the two
  // "exists" codes mean it was already there.
  int result = ::SHCreateDirectoryEx(nullptr, folder, nullptr);
  if (result != ERROR_SUCCESS && result != ERROR_FILE_EXISTS && result != ERROR_ALREADY_EXISTS) {
    CString message;
    message.Format(_T("ワークシート用フォルダ(%s)が作成（またはアクセス）できませんのでワークシート機能は利用できません。"),
                   m_dataFolder.GetString());
    s_showInfo(message);
    return;
  }
  CString probe = folder + _T("_test_.__test");
  HANDLE file = ::CreateFile(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool written = false;
  if (file != INVALID_HANDLE_VALUE) {
    static const char kProbe[] = "test";
    DWORD done = 0;
    written = ::WriteFile(file, kProbe, 4, &done, nullptr) && done == 4;
    ::CloseHandle(file);
    ::DeleteFile(probe);
  }
  if (!written) {
    CString message;
    message.Format(_T("ワークシート用フォルダ(%s)にファイルが作成できませんのでワークシート機能は利用できません。"),
                   m_dataFolder.GetString());
    s_showInfo(message);
  }
  // Takes away just the folder made here; one that existed before stays.
  if (result == ERROR_SUCCESS) ::RemoveDirectory(folder);
}

int ReadBrowserMajorVersion() {
  HKEY hkey = nullptr;
  if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, _T("SOFTWARE\\Microsoft\\Internet Explorer"), 0, KEY_QUERY_VALUE,
                     &hkey) != ERROR_SUCCESS)
    return 0;
  TCHAR value[64] = {};
  // One character is held back so that value stays terminated even if the stored string is not.
  DWORD type = 0, size = sizeof value - sizeof(TCHAR);
  LONG status = ::RegQueryValueEx(hkey, _T("svcVersion"), nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  ::RegCloseKey(hkey);
  if (status != ERROR_SUCCESS || type != REG_SZ) return 0;
  int major = 0;
  // Stops at the first character that is not a digit, so 11.0.1 gives 11. The limit keeps a long
  // run of digits from overflowing.
  for (const TCHAR* p = value; *p >= _T('0') && *p <= _T('9') && major < 1000; ++p) major = major * 10 + (*p - _T('0'));
  return major;
}

void WriteBrowserFeatureValues(int majorVersion, bool doctypeBased, LPCTSTR exeName) {
  if (majorVersion < 8 || majorVersion > 11) return;
  static const DWORD kEmulation[4][2] = {{8888, 8000}, {9999, 9000}, {10001, 10000}, {11001, 11000}};
  // Row by version counted from 8, column by document type: version 9 gives 9999, or 9000 when
  // doctypeBased is true.
  SetFeature(_T("FEATURE_BROWSER_EMULATION"), exeName, kEmulation[majorVersion - 8][doctypeBased ? 1 : 0]);
  if (majorVersion == 8) return;
  SetFeature(_T("FEATURE_USE_LEGACY_JSCRIPT"), exeName, 0);
  SetFeature(_T("FEATURE_GPU_RENDERING"), exeName, 1);
}

void appTablet::ApplyBrowserFeatureControls(bool doctypeBased) {
  WriteBrowserFeatureValues(ReadBrowserMajorVersion(), doctypeBased, ProgramFileName());
}

bool appTablet::ChooseAccessPointAndStartUrl(CString* startUrl) {
  // Cleared first, so ExitInstance disconnects only an interface that this choice returned.
  m_wlanInterface = GUID_NULL;
  *startUrl = GetProfileString(_T("start"), _T("url")).Left(kMaxText);
  dlgWLanAccessPoint chooser(nullptr);
  INT_PTR result = chooser.DoModal();
  // Answer 1 brings an interface and perhaps an address of its own, which replaces the profile's.
  // Answer 6 ends the program, and any other goes on with the profile's address.
  if (result == 1) {
    m_wlanInterface = chooser.m_connectedInterface;
    if (!chooser.m_accessPointUrl.IsEmpty()) *startUrl = chooser.m_accessPointUrl;
  } else if (result == 6) {
    return false;
  }
  return true;
}

LPCTSTR appTablet::MakeTempPath(LPCTSTR prefix, LPCTSTR suffix, int number) {
  TCHAR folder[MAX_PATH + 1] = {};
  DWORD n = ::GetTempPath(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  if (folder[n - 1] != _T('\\')) {
    // n is at most 259 here, so the backslash and the terminator fit the MAX_PATH + 1 buffer.
    folder[n++] = _T('\\');
    folder[n] = 0;
  }
  auto fits = [](const CString& path) { return path.GetLength() < MAX_PATH; };
  auto store = [this](const CString& path) {
    lstrcpyn(m_tempPath, path, MAX_PATH);
    return static_cast<LPCTSTR>(m_tempPath);
  };
  CString base(folder);
  if (!prefix) return store(base);
  CString tail = suffix ? CString(suffix) : CString();
  if (number != 0) {
    CString path;
    path.Format(_T("%s%s%d%s"), base.GetString(), prefix, number, tail.GetString());
    return fits(path) ? store(path) : nullptr;
  }
  for (int attempt = 0; attempt < 256; ++attempt) {
    CString path;
    path.Format(_T("%s%s%d%s"), base.GetString(), prefix, std::rand(), tail.GetString());
    if (!fits(path)) return nullptr;
    // CREATE_NEW fails when the name exists, so a success both finds a free name and claims it;
    // the empty file stays for the caller. Any failure uses up one of the 256 tries.
    HANDLE file = ::CreateFile(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    ::CloseHandle(file);
    return store(path);
  }
  return nullptr;
}

void appTablet::DeleteDownloadFiles() {
  LPCTSTR folder = MakeTempPath(nullptr, nullptr, 0);
  if (!folder) return;
  // Copied out of the shared buffer, which the next MakeTempPath call overwrites.
  CString base(folder);
  WIN32_FIND_DATA found;
  HANDLE find = ::FindFirstFile(base + _T("tbl*"), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<CString> names;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (browser_rules::IsDownloadFileName(found.cFileName)) names.push_back(found.cFileName);
  } while (::FindNextFile(find, &found));
  ::FindClose(find);
  // Deleted after the search is closed, so the listing is not changed while it is read.
  for (const CString& name : names) ::DeleteFile(base + name);
}

void appTablet::DeleteLeftoverTempFiles() {
  // Writes cut short by a crash: recovery files and downloads in the temporary folder, and
  // homework files (data folder\homework\<task>\...) below the data folder.
  if (LPCTSTR folder = MakeTempPath(nullptr, nullptr, 0)) DeleteAtomicLeftovers(folder, 0);
  if (!m_dataFolder.IsEmpty()) DeleteAtomicLeftovers(std::wstring(m_dataFolder.GetString()), 4);
}

void appTablet::ShowMainContextMenu(POINT screenPoint) {
  // A request that comes while the main window does not exist is ignored.
  if (m_mainBrowser && m_mainBrowser->GetSafeHwnd()) m_mainBrowser->ShowMainMenu(screenPoint);
}
