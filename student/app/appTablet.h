#pragma once
// The student program's application object: start-up, settings from "config.ini",
// the browser feature values, the temporary download files, the access-point choice,
// the main window as the only main loop, and the state the whole program shares.
#include <windows.h>

#include "classlib/app.h"
#include "classlib/cstring.h"
#include "classlib/sync.h"

class dlgMainBrowser;

class appTablet : public CWinAppEx {
 public:
  appTablet();
  ~appTablet() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // OLE, control containment, the profile file, every start-up setting, the browser
  // feature values and the data-folder test; false only when OLE cannot start.
  bool LoadSettings();
  // The settings part of LoadSettings, from the current profile file.
  void ReadSettings();
  void ApplyBrowserFeatureControls(bool doctypeBased);
  // [start] url into *startUrl, then the access-point choice; false: the program ends.
  bool ChooseAccessPointAndStartUrl(CString* startUrl);
  // A path in the user's temporary folder, in one buffer shared by all calls (the
  // user-interface thread only): the folder without a prefix, folder + prefix + number +
  // suffix for a non-zero number, else a new empty file with a free pseudo-random number.
  // Null when no name fits in 260 characters or no file could be made.
  LPCTSTR MakeTempPath(LPCTSTR prefix, LPCTSTR suffix, int number);
  // A native screen's context-menu request, shown as the main window's menu.
  void ShowMainContextMenu(POINT screenPoint);
  bool IsScreenMode(int mode) const { return ScreenMode == mode; }

  // The program's leftover download files ("tbl" + digits) of the temporary folder.
  void DeleteDownloadFiles();
  // Temporary files of this program's interrupted writes (AtomicFile.h), at start-up.
  void DeleteLeftoverTempFiles();
  // The profile file: config.ini beside the program.
  void UseProfileFile(const CString& path);

  // The server base address, ending with "/"; read by the homework worker as well.
  CString GetBaseUrl() const;
  void SetBaseUrl(const CString& url);

  // 0 main browser, 1 paintboard, 2 text marking, 3 text-marking confirmation, 4 homework.
  int ScreenMode;
  GUID m_wlanInterface;
  CString m_dataFolder;
  CString m_screenshotFolder;
  bool m_pictSendPng;
  bool m_backgroundFill;
  bool m_maximize;
  CString m_keyboardExe;
  CString m_keyboardClass;
  bool m_keyboardClose;
  CString m_clientId;
  CString m_version;
  bool m_titleBar;
  bool m_hakushiGousei;
  // The running main window (null before and after its run).
  dlgMainBrowser* m_mainBrowser;

  // The information box of the data-folder test (a seam for the tests).
  static int (*s_showInfo)(LPCTSTR text);

 private:
  void TestDataFolder();

  CString m_baseUrl;
  mutable CCriticalSection m_baseLock;
  TCHAR m_tempPath[MAX_PATH + 1];

  DECLARE_MESSAGE_MAP()
};

// Browser feature values (REG_DWORD under HKEY_CURRENT_USER's FeatureControl keys) for
// a browser major version, named after the program file; versions outside 8..11 write
// nothing.
void WriteBrowserFeatureValues(int majorVersion, bool doctypeBased, LPCTSTR exeName);
// The installed browser's major version from HKLM "svcVersion", 0 when unknown.
int ReadBrowserMajorVersion();

extern appTablet theTabletApp;
