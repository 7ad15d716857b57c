#pragma once
// The student program's main window: a full-screen embedded browser on the school
// server's student pages. Before each navigation it routes student pages to the native
// screens; after each navigation it learns the server address and starts the status
// reports; it owns the main menu, the closing page, the logout on exit and the
// press-and-tap that opens the bookmarks.
#include <windows.h>

#include <map>
#include <string>

#include "classlib/controls.h"
#include "classlib/gdi.h"
#include "classlib/html.h"
#include "student/app/NativeScreens.h"
#include "student/app/wndWebBrowserGesture.h"

class dlgMainBrowser : public CDHtmlDialog {
 public:
  explicit dlgMainBrowser(CWnd* parent);
  ~dlgMainBrowser() override;

  // Menu 131 as a context menu at a screen point ((-1, -1): the cursor).
  void ShowMainMenu(POINT screenPoint);
  // The server's request to an open screen ("?app=eb&proc=send2force"); true when posted.
  BOOL HandleProcRelation(const CString& query);
  void ConfirmExitForClosePage();

  // Browser events (also reached directly by tests: Wine fires no NavigateComplete2).
  BOOL OnBeforeNavigate2(LPDISPATCH pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                         VARIANT* PostData, VARIANT* Headers, VARIANT_BOOL* Cancel);
  BOOL OnNavigateComplete2(LPDISPATCH pDisp, VARIANT* URL);
  void OnDocumentComplete(LPDISPATCH pDisp, LPCTSTR szUrl) override;
  HRESULT ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved) override;
  HRESULT TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override;

  HICON m_hIcon;
  wndWebBrowserGesture m_gestureWnd;
  dlgPaintboard m_paintboard;
  dlgSocialReading m_socialReading;
  dlgHomework m_homework;
  CMenu m_menu;
  CString m_routeArgument;
  CString m_lastUrl;
  bool m_serverKnown;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void OnClose();
  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);
  void OnTimer(UINT_PTR nIDEvent);
  void OnBookmark();
  void OnVersion();
  void OnScreenCapture();
  void OnAppExit();
  void OnOpenPaintboard();
  void OnOpenSocialReading();
  void OnOpenSocialReadingConfirm();
  void OnOpenHomework();
  void OnToggleKeyboard();
  void Place();
  void LearnBaseUrl(const CString& baseUrl);

  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()
};

// The routes' query splitter: keys lower-cased, values as they stand.
bool ParseQueryString(const CString& query, std::map<std::wstring, std::wstring>* out);
// Saves a window's picture (frame included; the whole screen for null) as a PNG file.
bool CaptureWindowToPng(HWND window, const CString& path);
