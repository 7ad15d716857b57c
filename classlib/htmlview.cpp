#include "classlib/htmlview.h"

#include <exdispid.h>
#include <ocidl.h>
#include <oleidl.h>

#include <string>

namespace {

std::wstring Wide(LPCTSTR text) {
  if (!text) return std::wstring();
#ifdef UNICODE
  return std::wstring(text);
#else
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
  return out;
#endif
}

#ifndef UNICODE
std::string Narrow(const wchar_t* text) {
  if (!text) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr);
  return out;
}
#endif

}  // namespace

// The control's container: client site, in-place site and frame, and the sink of the
// browser's events. One object, one reference count, owned by the view.
class CHtmlViewSite : public IOleClientSite,
                      public IOleInPlaceSite,
                      public IOleInPlaceFrame,
                      public IDocHostUIHandler,
                      public IDispatch {
 public:
  explicit CHtmlViewSite(CHtmlView* view) : m_view(view) {}
  void Detach() { m_view = nullptr; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
      *out = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleInPlaceSite || riid == IID_IOleWindow)
      *out = static_cast<IOleInPlaceSite*>(this);
    else if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow)
      *out = static_cast<IOleInPlaceFrame*>(this);
    else if (riid == IID_IDocHostUIHandler)
      *out = static_cast<IDocHostUIHandler*>(this);
    else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
      *out = static_cast<IDispatch*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return n;
  }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer** c) override {
    *c = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (shared by the site and the frame)
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = m_view ? m_view->m_hWnd : nullptr;
    return *window ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *doc = nullptr;
    RECT client = {0, 0, 0, 0};
    if (m_view && m_view->m_hWnd) ::GetClientRect(m_view->m_hWnd, &client);
    *pos = client;
    *clip = client;
    info->fMDIApp = FALSE;
    info->hwndFrame = m_view ? m_view->m_hWnd : nullptr;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow / IOleInPlaceFrame
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDocHostUIHandler: the browser's defaults everywhere except the host information,
  // which the view may give. (EnableModeless serves the frame and the handler alike.)
  STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_FALSE; }
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
    if (!info) return E_INVALIDARG;
    return m_view ? m_view->OnGetHostInfo(info) : E_NOTIMPL;
  }
  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override {
    return S_FALSE;
  }
  STDMETHODIMP HideUI() override { return S_OK; }
  STDMETHODIMP UpdateUI() override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    if (key) *key = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetExternal(IDispatch** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
    if (out) *out = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** out) override {
    if (out) *out = nullptr;
    return S_FALSE;
  }

  // IDispatch: the browser's events, and its questions for ambient properties. The events
  // are the document complete and the navigation error; an ambient property is answered
  // only when the view answers it, any other id answers DISP_E_MEMBERNOTFOUND, so the
  // browser keeps its own default rather than read an empty value.
  STDMETHODIMP GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    if ((flags & DISPATCH_PROPERTYGET) && id != DISPID_DOCUMENTCOMPLETE && id != DISPID_NAVIGATEERROR) {
      if (!m_view || !result) return DISP_E_MEMBERNOTFOUND;
      VariantInit(result);
      return m_view->OnAmbientProperty(id, result) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    if (id == DISPID_NAVIGATEERROR) {
      if (!m_view) return S_OK;
      // Arguments come last first: (pDisp, URL, Frame, StatusCode, Cancel).
      if (!params || params->cArgs < 5) return S_OK;
      std::wstring url = Text(&params->rgvarg[3]), frame = Text(&params->rgvarg[2]);
      VARIANT* code = &params->rgvarg[1];
      if (V_VT(code) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(code)) code = V_VARIANTREF(code);
      DWORD status = V_VT(code) == VT_I4 ? static_cast<DWORD>(V_I4(code)) : 0;
      BOOL cancel = FALSE;
      m_view->OnNavigateError(Local(url).c_str(), Local(frame).c_str(), status, &cancel);
      VARIANT* out = &params->rgvarg[0];
      if (cancel && V_VT(out) == (VT_BYREF | VT_BOOL) && V_BOOLREF(out)) *V_BOOLREF(out) = VARIANT_TRUE;
      return S_OK;
    }
    if (id != DISPID_DOCUMENTCOMPLETE) return DISP_E_MEMBERNOTFOUND;
    if (!m_view) return S_OK;
    // Arguments come last first: (pDisp, URL) as rgvarg[1], rgvarg[0].
    std::wstring url;
    if (params && params->cArgs >= 1) url = Text(&params->rgvarg[0]);
    m_view->OnDocumentComplete(Local(url).c_str());
    return S_OK;
  }

 private:
  // A text argument, given as a text or by reference to a variant holding one.
  static std::wstring Text(VARIANT* v) {
    if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
    return V_VT(v) == VT_BSTR && V_BSTR(v) ? std::wstring(V_BSTR(v)) : std::wstring();
  }
#ifdef UNICODE
  static std::wstring Local(const std::wstring& text) { return text; }
#else
  static std::string Local(const std::wstring& text) { return Narrow(text.c_str()); }
#endif

  virtual ~CHtmlViewSite() = default;
  LONG m_refs = 1;
  CHtmlView* m_view;
};

IMPLEMENT_DYNAMIC(CHtmlView, CWnd)

CHtmlView::CHtmlView() = default;

CHtmlView::~CHtmlView() {
  ReleaseBrowser();
  if (m_hWnd) CWnd::DestroyWindow();
}

BOOL CHtmlView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  if (!CWnd::Create(lpszClassName, lpszWindowName, dwStyle | WS_CLIPCHILDREN, rect, pParentWnd,
                    nID, pContext))
    return FALSE;
  m_site = new CHtmlViewSite(this);
  bool ok = SUCCEEDED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IOleObject, reinterpret_cast<void**>(&m_oleObject))) &&
            SUCCEEDED(m_oleObject->SetClientSite(static_cast<IOleClientSite*>(m_site)));
  if (ok) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ok = SUCCEEDED(m_oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                                       static_cast<IOleClientSite*>(m_site), 0, m_hWnd, &client)) &&
         SUCCEEDED(m_oleObject->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_browser)));
  }
  if (ok) {
    IConnectionPointContainer* container = nullptr;
    if (SUCCEEDED(m_browser->QueryInterface(IID_IConnectionPointContainer,
                                            reinterpret_cast<void**>(&container)))) {
      if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &m_events)) &&
          FAILED(m_events->Advise(static_cast<IDispatch*>(m_site), &m_eventsCookie))) {
        m_events->Release();
        m_events = nullptr;
      }
      container->Release();
    }
    m_browser->put_Silent(VARIANT_TRUE);  // no script-error boxes over the grid
  }
  if (!ok) {
    ReleaseBrowser();
    CWnd::DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

void CHtmlView::ReleaseBrowser() {
  if (m_events) {
    m_events->Unadvise(m_eventsCookie);
    m_events->Release();
    m_events = nullptr;
  }
  if (m_browser) {
    m_browser->Stop();
    m_browser->Release();
    m_browser = nullptr;
  }
  if (m_oleObject) {
    m_oleObject->Close(OLECLOSE_NOSAVE);
    m_oleObject->SetClientSite(nullptr);
    m_oleObject->Release();
    m_oleObject = nullptr;
  }
  if (m_site) {
    m_site->Detach();
    m_site->Release();
    m_site = nullptr;
  }
}

BOOL CHtmlView::DestroyWindow() {
  ReleaseBrowser();
  return CWnd::DestroyWindow();
}

LRESULT CHtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE && m_oleObject) {
    IOleInPlaceObject* inPlace = nullptr;
    if (SUCCEEDED(m_oleObject->QueryInterface(IID_IOleInPlaceObject,
                                              reinterpret_cast<void**>(&inPlace)))) {
      RECT client = {0, 0, LOWORD(lParam), HIWORD(lParam)};
      inPlace->SetObjectRects(&client, &client);
      inPlace->Release();
    }
  } else if (message == WM_DESTROY) {
    ReleaseBrowser();
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

HRESULT CHtmlView::Navigate2(LPCTSTR url, DWORD flags, LPCTSTR targetFrame) {
  if (!m_browser || !url) return E_FAIL;
  VARIANT address, vflags, frame, empty;
  VariantInit(&address);
  VariantInit(&vflags);
  VariantInit(&frame);
  VariantInit(&empty);
  V_VT(&address) = VT_BSTR;
  V_BSTR(&address) = SysAllocString(Wide(url).c_str());
  V_VT(&vflags) = VT_I4;
  V_I4(&vflags) = static_cast<LONG>(flags);
  if (targetFrame) {
    V_VT(&frame) = VT_BSTR;
    V_BSTR(&frame) = SysAllocString(Wide(targetFrame).c_str());
  }
  HRESULT hr = m_browser->Navigate2(&address, &vflags, &frame, &empty, &empty);
  VariantClear(&address);
  VariantClear(&frame);
  return hr;
}

void CHtmlView::Stop() {
  if (m_browser) m_browser->Stop();
}

READYSTATE CHtmlView::GetReadyState() const {
  READYSTATE state = READYSTATE_UNINITIALIZED;
  if (m_browser && FAILED(m_browser->get_ReadyState(&state))) state = READYSTATE_UNINITIALIZED;
  return state;
}

HRESULT CHtmlView::ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in, VARIANT* out) {
  if (!m_browser) return E_FAIL;
  return m_browser->ExecWB(command, option, in, out);
}

void CHtmlView::OnDocumentComplete(LPCTSTR) {}

void CHtmlView::OnNavigateError(LPCTSTR, LPCTSTR, DWORD, BOOL*) {}

HRESULT CHtmlView::OnGetHostInfo(DOCHOSTUIINFO*) { return E_NOTIMPL; }

BOOL CHtmlView::OnAmbientProperty(DISPID, VARIANT*) { return FALSE; }

BOOL CHtmlView::GetOffline() const {
  VARIANT_BOOL offline = VARIANT_FALSE;
  if (!m_browser || FAILED(m_browser->get_Offline(&offline))) return FALSE;
  return offline != VARIANT_FALSE;
}

void CHtmlView::SetOffline(BOOL offline) {
  if (m_browser) m_browser->put_Offline(offline ? VARIANT_TRUE : VARIANT_FALSE);
}

LPDISPATCH CHtmlView::GetHtmlDocument() const {
  IDispatch* document = nullptr;
  if (!m_browser || FAILED(m_browser->get_Document(&document))) return nullptr;
  return document;
}
