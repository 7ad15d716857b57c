/*
 * Tracks a page from navigation to its end and reports to the parent window. NavigatePage clears
 * the completed and failed flags, and the browser's callbacks set them again, which is what
 * PageEnded reads. On completion the click sink is moved to the new document's close element
 * before the parent gets its message. One sink object serves page after page and is given up when
 * the window is destroyed or, failing that, in the destructor.
 */
#include "teacher/tools/CHtmlMonitor.h"

#include <mshtmdid.h>
#include <mshtml.h>
#include <olectl.h>

#include "teacher/tools/CWebBrowserMyEvent.h"
#include "teacher/tools/MonitorAddress.h"

IMPLEMENT_DYNCREATE(CHtmlMonitor, CHtmlView)

namespace {

// The ambient property "work offline when not connected".
const DISPID kAmbientOfflineIfNotConnected = -5501;

// The page element whose click closes the monitor, as a connection point for its
// events; null when the document has no such element.
IConnectionPoint* FindCloseElementEvents(IDispatch* document) {
  IConnectionPoint* point = nullptr;
  IHTMLDocument2* html = nullptr;
  if (!document || FAILED(document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html)))) return nullptr;
  IHTMLElementCollection* all = nullptr;
  if (SUCCEEDED(html->get_all(&all)) && all) {
    VARIANT name, index;
    VariantInit(&name);
    VariantInit(&index);
    V_VT(&name) = VT_BSTR;
    V_BSTR(&name) = SysAllocString(L"pageClose");
    V_VT(&index) = VT_I4;
    // Index 0 picks the first match if several elements share the name.
    V_I4(&index) = 0;
    IDispatch* item = nullptr;
    if (SUCCEEDED(all->item(name, index, &item)) && item) {
      IConnectionPointContainer* container = nullptr;
      if (SUCCEEDED(item->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
        // The reference obtained here passes to the caller, who must release it.
        if (FAILED(container->FindConnectionPoint(kHtmlElementEvents2, &point))) point = nullptr;
        container->Release();
      }
      item->Release();
    }
    // Only the name needs clearing, since it owns a BSTR; the integer index holds no resource.
    VariantClear(&name);
    all->Release();
  }
  html->Release();
  return point;
}

}  // namespace

CHtmlMonitor::~CHtmlMonitor() { ReleaseClickSink(); }

BOOL CHtmlMonitor::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  return CHtmlView::Create(lpszClassName, lpszWindowName, dwStyle | WS_CLIPCHILDREN, rect, pParentWnd, nID, pContext);
}

BOOL CHtmlMonitor::DestroyWindow() {
  ReleaseClickSink();
  return CHtmlView::DestroyWindow();
}

void CHtmlMonitor::ReleaseClickSink() {
  // Unadvising must precede the delete, or the page element could still call a freed sink.
  DetachClickSink();
  if (m_clickSink) {
    m_clickSink->Release();
    delete m_clickSink;
    m_clickSink = nullptr;
  }
}

bool CHtmlMonitor::AttachClickSink(IConnectionPoint* point, HWND target) {
  // The previous document's element must not keep a sink that is about to be re-used.
  DetachClickSink();
  if (!point) return false;
  if (!m_clickSink) m_clickSink = new CWebBrowserMyEvent;
  m_clickSink->AddRef();
  m_clickSink->m_target = target;
  DWORD cookie = 0;
  if (FAILED(point->Advise(static_cast<IDispatch*>(m_clickSink), &cookie))) return false;
  // The caller releases its own reference right after this call, so a second one is held until
  // DetachClickSink. The member is set only once Advise succeeded: non-null therefore means there
  // is a cookie to unadvise.
  point->AddRef();
  m_sinkPoint = point;
  m_sinkCookie = cookie;
  return true;
}

void CHtmlMonitor::DetachClickSink() {
  if (!m_sinkPoint) return;
  m_sinkPoint->Unadvise(m_sinkCookie);
  m_sinkPoint->Release();
  m_sinkPoint = nullptr;
  m_sinkCookie = 0;
}

HRESULT CHtmlMonitor::NavigatePage(LPCTSTR url) {
  // Cleared before the call, so that a result arriving while Navigate2 runs is not wiped.
  m_pageCompleted = false;
  m_pageFailed = false;
  return Navigate2(url);
}

void CHtmlMonitor::OnDocumentComplete(LPCTSTR url) {
  if (IDispatch* document = GetHtmlDocument()) {
    if (IConnectionPoint* point = FindCloseElementEvents(document)) {
      CWnd* owner = GetParent();
      AttachClickSink(point, owner ? owner->m_hWnd : nullptr);
      point->Release();
    }
    document->Release();
  }
  m_pageChartKind = PageChartKindOf(url ? url : "");
  m_pageCompleted = true;
  // Sent last and synchronously: the parent's handler already finds the chart kind and the
  // completed flag set.
  if (CWnd* owner = GetParent()) owner->SendMessage(kMonitorPageCompleteMessage, 0, 0);
}

void CHtmlMonitor::OnNavigateError(LPCTSTR, LPCTSTR, DWORD, BOOL*) { m_pageFailed = true; }

HRESULT CHtmlMonitor::OnGetHostInfo(DOCHOSTUIINFO* info) {
  if (!info) return E_INVALIDARG;
  // The browser frees the style sheet with the task allocator.
  size_t bytes = (m_hostCss.size() + 1) * sizeof(wchar_t);
  // The default sheet has 16 characters, so with its terminator it takes 17 wide characters, 34
  // bytes.
  auto css = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  if (!css) return E_OUTOFMEMORY;
  memcpy(css, m_hostCss.c_str(), bytes);
  info->pchHostCss = css;
  return S_OK;
}

BOOL CHtmlMonitor::OnAmbientProperty(DISPID id, VARIANT* value) {
  if (id != kAmbientOfflineIfNotConnected || !value) return FALSE;
  V_VT(value) = VT_BOOL;
  V_BOOL(value) = VARIANT_TRUE;
  return TRUE;
}
