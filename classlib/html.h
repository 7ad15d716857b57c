#pragma once
// CDHtmlDialog: a dialog whose client area is an embedded WebBrowser control.
//
// OnInitDialog creates the browser over the whole client area and navigates to
// m_strCurrentUrl when it is not empty. The browser's BeforeNavigate2 (250),
// NavigateComplete2 (252) and DocumentComplete (259) reach this class's event sink map;
// a derived class may add entries of its own for control id AFX_IDC_BROWSER (its
// handler answering FALSE lets this class's entry run as well). The browser asks the
// dialog's IDocHostUIHandler virtuals for its context menu, host flags and keys.
#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <wininet.h>

#include "classlib/cstring.h"
#include "classlib/internet.h"  // AfxParseURL
#include "classlib/dialog.h"
#include "classlib/olecontrol.h"

#ifndef AFX_IDC_BROWSER
#define AFX_IDC_BROWSER 0xE804
#endif

// Element events of the page (not used by the programs; kept as the dialog's base).
class CDHtmlEventSink {
 public:
  virtual ~CDHtmlEventSink() = default;
};

class CDHtmlDialog : public CDialog, public CDHtmlEventSink {
  DECLARE_DYNAMIC(CDHtmlDialog)
 public:
  CDHtmlDialog();
  explicit CDHtmlDialog(UINT nIDTemplate, UINT nHtmlResID = 0, CWnd* pParentWnd = nullptr);
  ~CDHtmlDialog() override;

  // The address shown; the start address before the dialog opens.
  CString m_strCurrentUrl;
  // The browser (no reference of the caller's), null before OnInitDialog and after WM_DESTROY.
  IWebBrowser2* m_pBrowserApp;
  CWnd m_wndBrowser;

  // DOCHOSTUIFLAG_* bits the browser receives from GetHostInfo.
  void SetHostFlags(DWORD dwFlags) { m_dwHostFlags = dwFlags; }
  DWORD GetHostFlags() const { return m_dwHostFlags; }
  // Navigates the browser; headers and post data go with the request when given.
  void Navigate(LPCTSTR lpszURL, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = nullptr,
                LPCTSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Browser events as this class receives them.
  virtual void OnBeforeNavigate(LPDISPATCH pDisp, LPCTSTR szUrl);
  virtual void OnNavigateComplete(LPDISPATCH pDisp, LPCTSTR szUrl);
  virtual void OnDocumentComplete(LPDISPATCH pDisp, LPCTSTR szUrl);

  // IDocHostUIHandler, answered for the browser.
  virtual HRESULT ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved);
  virtual HRESULT GetHostInfo(DOCHOSTUIINFO* pInfo);
  virtual HRESULT ShowUI(DWORD dwID, IOleInPlaceActiveObject* pActiveObject, IOleCommandTarget* pCommandTarget,
                         IOleInPlaceFrame* pFrame, IOleInPlaceUIWindow* pDoc);
  virtual HRESULT HideUI();
  virtual HRESULT UpdateUI();
  virtual HRESULT EnableModeless(BOOL fEnable);
  virtual HRESULT OnDocWindowActivate(BOOL fActivate);
  virtual HRESULT OnFrameWindowActivate(BOOL fActivate);
  virtual HRESULT ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow);
  virtual HRESULT TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID);
  virtual HRESULT GetOptionKeyPath(LPOLESTR* pchKey, DWORD dw);
  virtual HRESULT GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget);
  virtual HRESULT GetExternal(IDispatch** ppDispatch);
  virtual HRESULT TranslateUrl(DWORD dwTranslate, OLECHAR* pchURLIn, OLECHAR** ppchURLOut);
  virtual HRESULT FilterDataObject(IDataObject* pDO, IDataObject** ppDORet);

  BOOL CreateControlSite(COleControlContainer* pContainer, COleControlSite** ppSite, UINT nID,
                         REFCLSID clsid) override;

 protected:
  DWORD m_dwHostFlags;
  UINT m_nHtmlResID;

  // Event sink entries of this class.
  BOOL _OnBeforeNavigate2(LPDISPATCH pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                          VARIANT* PostData, VARIANT* Headers, VARIANT_BOOL* Cancel);
  BOOL _OnNavigateComplete2(LPDISPATCH pDisp, VARIANT* URL);
  BOOL _OnDocumentComplete(LPDISPATCH pDisp, VARIANT* URL);

  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);
  // Creates the browser over the client area; FALSE when it cannot.
  BOOL CreateBrowser();
  void DestroyBrowser();

  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()
};
