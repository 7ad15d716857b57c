/*
 * Runs a dialog whose client area is filled by the web browser control. On start-up the dialog
 * creates the control, gets its browser interface and goes to the stored address; from then on the
 * browser calls back along two paths. Its events arrive through the event sink map and reach the
 * navigation methods, which keep the current address up to date. Its questions about menus, keys
 * and appearance reach the control site, which passes them on to the dialog. Closing releases the
 * browser pointer before the site is destroyed.
 */
#include "classlib/html.h"

#include "classlib/gdi.h"

// ---- the dialog's control site: the browser asks it for its UI handler ----

namespace {

class CDHtmlControlSite : public COleControlSite {
 public:
  CDHtmlControlSite(COleControlContainer* pCont, CDHtmlDialog* pDlg) : COleControlSite(pCont) {
    // The handler is a plain member and can't find its owner by itself, so both pointers have to
    // be set before the browser asks for the interface.
    m_xHandler.m_site = this;
    m_xHandler.m_dlg = pDlg;
  }

 protected:
  void* GetInterfaceHook(REFIID iid) override {
    if (iid == IID_IDocHostUIHandler) return static_cast<IDocHostUIHandler*>(&m_xHandler);
    return nullptr;
  }

  // QueryInterface, AddRef and Release are passed to the site, so the handler and the site act as
  // one COM object with one lifetime.
  struct XHandler : IDocHostUIHandler {
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override { return m_site->InternalQueryInterface(iid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return m_site->InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_site->InternalRelease(); }
    STDMETHODIMP ShowContextMenu(DWORD id, POINT* pt, IUnknown* a, IDispatch* b) override {
      return m_dlg->ShowContextMenu(id, pt, a, b);
    }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override { return m_dlg->GetHostInfo(info); }
    STDMETHODIMP ShowUI(DWORD id, IOleInPlaceActiveObject* a, IOleCommandTarget* c, IOleInPlaceFrame* f,
                        IOleInPlaceUIWindow* d) override {
      return m_dlg->ShowUI(id, a, c, f, d);
    }
    STDMETHODIMP HideUI() override { return m_dlg->HideUI(); }
    STDMETHODIMP UpdateUI() override { return m_dlg->UpdateUI(); }
    STDMETHODIMP EnableModeless(BOOL f) override { return m_dlg->EnableModeless(f); }
    STDMETHODIMP OnDocWindowActivate(BOOL f) override { return m_dlg->OnDocWindowActivate(f); }
    STDMETHODIMP OnFrameWindowActivate(BOOL f) override { return m_dlg->OnFrameWindowActivate(f); }
    STDMETHODIMP ResizeBorder(LPCRECT r, IOleInPlaceUIWindow* w, BOOL f) override {
      return m_dlg->ResizeBorder(r, w, f);
    }
    STDMETHODIMP TranslateAccelerator(LPMSG m, const GUID* g, DWORD id) override {
      return m_dlg->TranslateAccelerator(m, g, id);
    }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* k, DWORD dw) override { return m_dlg->GetOptionKeyPath(k, dw); }
    STDMETHODIMP GetDropTarget(IDropTarget* t, IDropTarget** out) override { return m_dlg->GetDropTarget(t, out); }
    STDMETHODIMP GetExternal(IDispatch** out) override { return m_dlg->GetExternal(out); }
    STDMETHODIMP TranslateUrl(DWORD t, OLECHAR* in, OLECHAR** out) override { return m_dlg->TranslateUrl(t, in, out); }
    STDMETHODIMP FilterDataObject(IDataObject* d, IDataObject** out) override {
      return m_dlg->FilterDataObject(d, out);
    }
    // Plain pointers that hold no reference, so the dialog must outlive the browser's use of the
    // handler.
    CDHtmlControlSite* m_site;
    CDHtmlDialog* m_dlg;
  } m_xHandler;
};

// Event arguments can come as a BSTR or as a pointer to one. Null, another type or a null string
// gives an empty text, so the event methods don't need to check.
CString VariantText(const VARIANT* v) {
  if (v && V_VT(v) == VT_BSTR && V_BSTR(v)) return CString(V_BSTR(v));
  if (v && V_VT(v) == (VT_BSTR | VT_BYREF) && V_BSTRREF(v) && *V_BSTRREF(v)) return CString(*V_BSTRREF(v));
  return CString();
}

}  // namespace

// ---- CDHtmlDialog ----

IMPLEMENT_DYNAMIC(CDHtmlDialog, CDialog)

BEGIN_MESSAGE_MAP(CDHtmlDialog, CDialog)
  ON_WM_DESTROY()
  ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CDHtmlDialog, CDialog)
  ON_EVENT(CDHtmlDialog, AFX_IDC_BROWSER, 250, _OnBeforeNavigate2,
           VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
  ON_EVENT(CDHtmlDialog, AFX_IDC_BROWSER, 252, _OnNavigateComplete2, VTS_DISPATCH VTS_PVARIANT)
  ON_EVENT(CDHtmlDialog, AFX_IDC_BROWSER, 259, _OnDocumentComplete, VTS_DISPATCH VTS_PVARIANT)
END_EVENTSINK_MAP()

CDHtmlDialog::CDHtmlDialog() : m_pBrowserApp(nullptr), m_dwHostFlags(0), m_nHtmlResID(0) {}

CDHtmlDialog::CDHtmlDialog(UINT nIDTemplate, UINT nHtmlResID, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd), m_pBrowserApp(nullptr), m_dwHostFlags(0), m_nHtmlResID(nHtmlResID) {}

CDHtmlDialog::~CDHtmlDialog() { DestroyBrowser(); }

BOOL CDHtmlDialog::CreateControlSite(COleControlContainer* pContainer, COleControlSite** ppSite, UINT nID,
                                     REFCLSID) {
  // FALSE is kept for a missing out pointer. A control with another ID gets a null site and still
  // TRUE.
  if (!ppSite) return FALSE;
  *ppSite = nID == AFX_IDC_BROWSER ? new CDHtmlControlSite(pContainer, this) : nullptr;
  return TRUE;
}

BOOL CDHtmlDialog::CreateBrowser() {
  RECT client;
  GetClientRect(&client);
  if (!m_wndBrowser.CreateControl(CLSID_WebBrowser, nullptr, WS_CHILD | WS_VISIBLE, client, this,
                                  AFX_IDC_BROWSER))
    return FALSE;
  IUnknown* unknown = m_wndBrowser.GetControlUnknown();
  // The control is of use only if it also offers IWebBrowser2; otherwise DestroyBrowser removes it
  // again. Success adds a reference, which DestroyBrowser releases later.
  if (!unknown || FAILED(unknown->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pBrowserApp)))) {
    m_pBrowserApp = nullptr;
    DestroyBrowser();
    return FALSE;
  }
  return TRUE;
}

// Called after a failed creation, on WM_DESTROY and from the destructor, so each part is checked
// first. Setting the pointer to null keeps a later call from releasing it twice.
void CDHtmlDialog::DestroyBrowser() {
  if (m_pBrowserApp) {
    m_pBrowserApp->Release();
    m_pBrowserApp = nullptr;
  }
  if (m_pCtrlCont && m_wndBrowser.m_pCtrlSite) m_pCtrlCont->DestroySite(m_wndBrowser.m_pCtrlSite);
}

BOOL CDHtmlDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // An address stored before the dialog opens is loaded here. If the browser can't be created, the
  // dialog still opens, without a page.
  if (CreateBrowser() && !m_strCurrentUrl.IsEmpty()) Navigate(m_strCurrentUrl);
  return TRUE;
}

void CDHtmlDialog::Navigate(LPCTSTR lpszURL, DWORD dwFlags, LPCTSTR lpszTargetFrameName, LPCTSTR lpszHeaders,
                            LPVOID lpvPostData, DWORD dwPostDataLen) {
  // Before the browser exists the request is dropped, not queued; an address for the start belongs
  // in m_strCurrentUrl.
  if (!m_pBrowserApp || !lpszURL) return;
  CStringW url(lpszURL);
  BSTR bstrUrl = SysAllocString(url.GetString());
  VARIANT flags, target, post, headers;
  VariantInit(&flags);
  VariantInit(&target);
  VariantInit(&post);
  VariantInit(&headers);
  V_VT(&flags) = VT_I4;
  V_I4(&flags) = static_cast<LONG>(dwFlags);
  // An argument that isn't given stays VT_EMPTY from VariantInit, which the browser takes as left
  // out.
  if (lpszTargetFrameName) {
    V_VT(&target) = VT_BSTR;
    V_BSTR(&target) = SysAllocString(CStringW(lpszTargetFrameName).GetString());
  }
  if (lpszHeaders) {
    V_VT(&headers) = VT_BSTR;
    V_BSTR(&headers) = SysAllocString(CStringW(lpszHeaders).GetString());
  }
  if (lpvPostData && dwPostDataLen) {
    // The browser takes the body as an array of bytes. A body of 3 bytes gives elements 0 to 2.
    // Once stored in post, the array is freed by VariantClear.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, dwPostDataLen);
    if (bytes) {
      void* data = nullptr;
      if (SUCCEEDED(SafeArrayAccessData(bytes, &data))) {
        memcpy(data, lpvPostData, dwPostDataLen);
        SafeArrayUnaccessData(bytes);
      }
      V_VT(&post) = VT_ARRAY | VT_UI1;
      V_ARRAY(&post) = bytes;
    }
  }
  m_pBrowserApp->Navigate(bstrUrl, &flags, &target, &post, &headers);
  // In COM the caller frees the strings it passes in. flags holds a plain number and needs no
  // VariantClear.
  SysFreeString(bstrUrl);
  VariantClear(&target);
  VariantClear(&post);
  VariantClear(&headers);
}

BOOL CDHtmlDialog::PreTranslateMessage(MSG* pMsg) {
  // Keys go to the page first, which asks TranslateAccelerator of this dialog.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_wndBrowser.m_pCtrlSite &&
      m_wndBrowser.m_pCtrlSite->m_pActiveObject && m_wndBrowser.m_hWnd &&
      (pMsg->hwnd == m_wndBrowser.m_hWnd || ::IsChild(m_wndBrowser.m_hWnd, pMsg->hwnd))) {
    // S_OK means the key has been used up. With any other result the base dialog gets its turn.
    if (m_wndBrowser.m_pCtrlSite->m_pActiveObject->TranslateAccelerator(pMsg) == S_OK) return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// The cancel flag isn't passed on, so OnBeforeNavigate can watch a navigation but not stop it.
BOOL CDHtmlDialog::_OnBeforeNavigate2(LPDISPATCH pDisp, VARIANT* URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                                      VARIANT_BOOL*) {
  OnBeforeNavigate(pDisp, VariantText(URL));
  return TRUE;
}

BOOL CDHtmlDialog::_OnNavigateComplete2(LPDISPATCH pDisp, VARIANT* URL) {
  CString url = VariantText(URL);
  OnNavigateComplete(pDisp, url);
  return TRUE;
}

BOOL CDHtmlDialog::_OnDocumentComplete(LPDISPATCH pDisp, VARIANT* URL) {
  CString url = VariantText(URL);
  // Stored before the call, so OnDocumentComplete already finds the new address.
  m_strCurrentUrl = url;
  OnDocumentComplete(pDisp, url);
  return TRUE;
}

void CDHtmlDialog::OnBeforeNavigate(LPDISPATCH, LPCTSTR) {}
void CDHtmlDialog::OnNavigateComplete(LPDISPATCH, LPCTSTR szUrl) {
  // OnInitDialog reads this field, so opening the same dialog object again starts at the last
  // page.
  if (szUrl) m_strCurrentUrl = szUrl;
}
void CDHtmlDialog::OnDocumentComplete(LPDISPATCH, LPCTSTR) {}

void CDHtmlDialog::OnDestroy() {
  // The control has to go while the dialog's window still exists, so this comes before the base
  // class.
  DestroyBrowser();
  CDialog::OnDestroy();
}

void CDHtmlDialog::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can come before OnInitDialog has created the browser.
  if (m_wndBrowser.m_pCtrlSite) {
    RECT rect = {0, 0, cx, cy};
    ::SetWindowPos(m_wndBrowser.m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The site gets the same rectangle as the control's window, so that both agree on the new
    // size.
    m_wndBrowser.m_pCtrlSite->MoveWindow(rect);
  }
}

// S_FALSE tells the browser to show its own menu; S_OK would suppress it.
HRESULT CDHtmlDialog::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_FALSE; }
HRESULT CDHtmlDialog::GetHostInfo(DOCHOSTUIINFO* pInfo) {
  if (!pInfo) return E_POINTER;
  pInfo->cbSize = sizeof(DOCHOSTUIINFO);
  // The browser reads these flags when it asks for the host's settings, so they should be set
  // before the page loads.
  pInfo->dwFlags = m_dwHostFlags;
  pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  return S_OK;
}
HRESULT CDHtmlDialog::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                             IOleInPlaceUIWindow*) {
  return S_FALSE;
}
HRESULT CDHtmlDialog::HideUI() { return E_NOTIMPL; }
HRESULT CDHtmlDialog::UpdateUI() { return E_NOTIMPL; }
HRESULT CDHtmlDialog::EnableModeless(BOOL) { return E_NOTIMPL; }
HRESULT CDHtmlDialog::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
HRESULT CDHtmlDialog::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
HRESULT CDHtmlDialog::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }
// S_FALSE means the key wasn't handled here, so the browser treats it in its usual way.
HRESULT CDHtmlDialog::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }
HRESULT CDHtmlDialog::GetOptionKeyPath(LPOLESTR*, DWORD) { return E_NOTIMPL; }
HRESULT CDHtmlDialog::GetDropTarget(IDropTarget*, IDropTarget**) { return E_NOTIMPL; }
HRESULT CDHtmlDialog::GetExternal(IDispatch** ppDispatch) {
  // An out pointer is cleared even on failure, so that the caller doesn't pick up a stray value.
  if (ppDispatch) *ppDispatch = nullptr;
  return E_NOTIMPL;
}
HRESULT CDHtmlDialog::TranslateUrl(DWORD, OLECHAR*, OLECHAR** ppchURLOut) {
  if (ppchURLOut) *ppchURLOut = nullptr;
  // S_FALSE says the address wasn't translated, and the browser goes on with the one it had.
  return S_FALSE;
}
HRESULT CDHtmlDialog::FilterDataObject(IDataObject*, IDataObject** ppDORet) {
  if (ppDORet) *ppDORet = nullptr;
  // Here S_FALSE leaves the browser's own data object in use.
  return S_FALSE;
}
