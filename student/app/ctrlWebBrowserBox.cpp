#include "student/app/ctrlWebBrowserBox.h"

#include <mshtml.h>

#include "student/app/COleControlSiteEx.h"
#include "student/ui/GestureSuper.h"

namespace {
const UINT kControlId = 1;
}

STDMETHODIMP ctrlWebBrowserBox::CDocHostUIHandlerEx::TranslateAccelerator(LPMSG lpMsg, const GUID*, DWORD) {
  if (::GetKeyState(VK_MENU) < 0) return S_OK;
  if (lpMsg && lpMsg->message == WM_KEYDOWN && ::GetKeyState(VK_CONTROL) < 0) return S_OK;
  return S_FALSE;
}

IMPLEMENT_DYNAMIC(ctrlWebBrowserBox, CWnd)

BEGIN_MESSAGE_MAP(ctrlWebBrowserBox, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(ctrlWebBrowserBox, CWnd)
  ON_EVENT(ctrlWebBrowserBox, kControlId, 250, OnBeforeNavigate2,
           VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
  ON_EVENT(ctrlWebBrowserBox, kControlId, 259, OnDocumentComplete, VTS_DISPATCH VTS_PVARIANT)
END_EVENTSINK_MAP()

ctrlWebBrowserBox::ctrlWebBrowserBox() {
  m_uiHandler.m_allowContextMenu = false;
  m_uiHandler.m_allowDrop = false;
  m_uiHandler.m_hostFlags = DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_THEME;
  m_uiHandler.m_doubleClick = DOCHOSTUIDBLCLK_DEFAULT;
}

ctrlWebBrowserBox::~ctrlWebBrowserBox() {
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  if (m_browser) {
    m_browser->Release();
    m_browser = nullptr;
  }
}

BOOL ctrlWebBrowserBox::CreateControlSite(COleControlContainer* pContainer, COleControlSite** ppSite, UINT,
                                          REFCLSID) {
  if (!ppSite) return FALSE;
  auto* site = new (std::nothrow) COleControlSiteEx(pContainer);
  if (!site) return FALSE;
  site->SetUIHandler(&m_uiHandler);
  *ppSite = site;
  return TRUE;
}

BOOL ctrlWebBrowserBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(WS_EX_CONTROLPARENT, nullptr, nullptr, style | WS_CHILD | WS_CLIPCHILDREN, rect, parent, id);
}

int ctrlWebBrowserBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  RECT client = {0, 0, lpCreateStruct->cx, lpCreateStruct->cy};
  if (!m_control.CreateControl(CLSID_WebBrowser, nullptr, WS_CHILD | WS_VISIBLE, client, this, kControlId))
    return -1;
  IUnknown* unknown = m_control.GetControlUnknown();
  if (!unknown || FAILED(unknown->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_browser)))) {
    m_browser = nullptr;
    return -1;
  }
  m_browser->put_Silent(VARIANT_TRUE);
  m_browser->put_RegisterAsDropTarget(VARIANT_FALSE);
  return 0;
}

void ctrlWebBrowserBox::OnDestroy() {
  CWnd::OnDestroy();
  if (m_gestureWnd.m_hWnd) m_gestureWnd.Release();
  if (m_browser) {
    m_browser->Release();
    m_browser = nullptr;
  }
  if (m_pCtrlCont && m_control.m_pCtrlSite) m_pCtrlCont->DestroySite(m_control.m_pCtrlSite);
  if (m_control.m_hWnd) m_control.DestroyWindow();
}

void ctrlWebBrowserBox::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (m_control.m_pCtrlSite) {
    RECT rect = {0, 0, cx, cy};
    ::SetWindowPos(m_control.m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    m_control.m_pCtrlSite->MoveWindow(rect);
  }
}

void ctrlWebBrowserBox::OnBeforeNavigate2(IDispatch* pDisp, VARIANT* url, VARIANT* flags, VARIANT* targetFrame,
                                          VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel) {
  if (m_eventSink) m_eventSink->OnBeforeNavigate2(pDisp, url, flags, targetFrame, postData, headers, cancel);
}

void ctrlWebBrowserBox::OnDocumentComplete(IDispatch* pDisp, VARIANT* url) {
  if (m_gestureWnd.m_hWnd && !::IsWindow(m_gestureWnd.m_hWnd)) m_gestureWnd.Detach();
  HWND server = FindBrowserServerWindow(m_control.m_hWnd);
  if (server && server != m_gestureWnd.m_hWnd) {
    SetTabletPenServiceProperty(m_control.m_hWnd, kTabletFlagsNoPressAndHold, false);
    ::DragAcceptFiles(server, FALSE);
    m_gestureWnd.Release();
    m_gestureWnd.SubclassWindow(server);
  }
  if (m_eventSink) m_eventSink->OnDocumentComplete(pDisp, url);
}

void ctrlWebBrowserBox::Navigate(LPCTSTR address) {
  if (!m_browser || !address) return;
  BSTR url = SysAllocString(address);
  VARIANT empty;
  VariantInit(&empty);
  m_browser->Navigate(url, &empty, &empty, &empty, &empty);
  SysFreeString(url);
}

bool ctrlWebBrowserBox::ExecScript(LPCTSTR script) {
  if (!m_browser || !script) return false;
  IDispatch* documentDispatch = nullptr;
  if (FAILED(m_browser->get_Document(&documentDispatch)) || !documentDispatch) return false;
  IHTMLDocument2* document = nullptr;
  HRESULT hr = documentDispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document));
  documentDispatch->Release();
  if (FAILED(hr) || !document) return false;
  IHTMLWindow2* window = nullptr;
  hr = document->get_parentWindow(&window);
  document->Release();
  if (FAILED(hr) || !window) return false;
  BSTR code = SysAllocString(script);
  BSTR language = SysAllocString(L"javascript");
  VARIANT result;
  VariantInit(&result);
  hr = window->execScript(code, language, &result);
  VariantClear(&result);
  SysFreeString(code);
  SysFreeString(language);
  window->Release();
  return SUCCEEDED(hr);
}
