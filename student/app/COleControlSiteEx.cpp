/*
 * Puts a replaceable UI handler between a hosted browser control and its owner. The browser asks
 * the site for the interface and gets the embedded handler object, which looks up m_uiHandler
 * afresh on each call, so the owner may set, change or clear it while the control is running.
 */
#include "student/app/COleControlSiteEx.h"

COleControlSiteEx::COleControlSiteEx(COleControlContainer* pCtrlCont) : COleControlSite(pCtrlCont) {
  // The embedded object reaches everything through this pointer, so it must be set before the
  // interface can be requested.
  m_xDocHostUIHandler.m_site = this;
}

// Our interface is checked before the base class is asked. It is offered even while no owner
// handler is set.
void* COleControlSiteEx::GetInterfaceHook(REFIID iid) {
  if (iid == IID_IDocHostUIHandler) return static_cast<IDocHostUIHandler*>(&m_xDocHostUIHandler);
  return COleControlSite::GetInterfaceHook(iid);
}

using X = COleControlSiteEx::XDocHostUIHandler;

// Identity and reference count belong to the site: the embedded object is a member and has no
// lifetime of its own.
STDMETHODIMP X::QueryInterface(REFIID iid, void** ppv) { return m_site->InternalQueryInterface(iid, ppv); }
STDMETHODIMP_(ULONG) X::AddRef() { return m_site->InternalAddRef(); }
STDMETHODIMP_(ULONG) X::Release() { return m_site->InternalRelease(); }

// Each call goes to the owner's handler unchanged; without one the browser uses its own.
#define FORWARD(call) \
  IDocHostUIHandler* h = m_site->m_uiHandler; \
  return h ? h->call : E_NOTIMPL;

// FORWARD declares a local and returns, so it has to be the whole body of a method. Without a
// handler the out parameters are left untouched.
STDMETHODIMP X::ShowContextMenu(DWORD id, POINT* pt, IUnknown* a, IDispatch* b) { FORWARD(ShowContextMenu(id, pt, a, b)) }
STDMETHODIMP X::GetHostInfo(DOCHOSTUIINFO* info) { FORWARD(GetHostInfo(info)) }
STDMETHODIMP X::ShowUI(DWORD id, IOleInPlaceActiveObject* a, IOleCommandTarget* c, IOleInPlaceFrame* f,
                       IOleInPlaceUIWindow* d) { FORWARD(ShowUI(id, a, c, f, d)) }
STDMETHODIMP X::HideUI() { FORWARD(HideUI()) }
STDMETHODIMP X::UpdateUI() { FORWARD(UpdateUI()) }
STDMETHODIMP X::EnableModeless(BOOL f) { FORWARD(EnableModeless(f)) }
STDMETHODIMP X::OnDocWindowActivate(BOOL f) { FORWARD(OnDocWindowActivate(f)) }
STDMETHODIMP X::OnFrameWindowActivate(BOOL f) { FORWARD(OnFrameWindowActivate(f)) }
STDMETHODIMP X::ResizeBorder(LPCRECT r, IOleInPlaceUIWindow* w, BOOL f) { FORWARD(ResizeBorder(r, w, f)) }
STDMETHODIMP X::TranslateAccelerator(LPMSG m, const GUID* g, DWORD id) { FORWARD(TranslateAccelerator(m, g, id)) }
STDMETHODIMP X::GetOptionKeyPath(LPOLESTR* k, DWORD dw) { FORWARD(GetOptionKeyPath(k, dw)) }
STDMETHODIMP X::GetDropTarget(IDropTarget* t, IDropTarget** out) { FORWARD(GetDropTarget(t, out)) }
STDMETHODIMP X::GetExternal(IDispatch** out) { FORWARD(GetExternal(out)) }
STDMETHODIMP X::TranslateUrl(DWORD t, OLECHAR* in, OLECHAR** out) { FORWARD(TranslateUrl(t, in, out)) }
STDMETHODIMP X::FilterDataObject(IDataObject* d, IDataObject** out) { FORWARD(FilterDataObject(d, out)) }
