/*
 * Answers the browser's hosting questions from public fields that the owner sets. The context
 * menu, drop target, host flags and external object follow those fields at the moment of each
 * call; the remaining callbacks return E_NOTIMPL and leave the matter to the browser.
 */
#include "student/app/CDocHostUIHandler.h"

// The pointer is dropped without a Release, as this object never took a reference for itself.
CDocHostUIHandler::~CDocHostUIHandler() { m_external = nullptr; }

STDMETHODIMP CDocHostUIHandler::QueryInterface(REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  return E_NOTIMPL;
}

// S_FALSE lets the browser show its own menu; S_OK claims the click as handled, so no menu
// appears.
STDMETHODIMP CDocHostUIHandler::ShowContextMenu(DWORD, POINT* ppt, IUnknown*, IDispatch*) {
  if (!ppt) return E_POINTER;
  return m_allowContextMenu ? S_FALSE : S_OK;
}

STDMETHODIMP CDocHostUIHandler::GetHostInfo(DOCHOSTUIINFO* pInfo) {
  if (!pInfo) return E_POINTER;
  pInfo->cbSize = 20;
  pInfo->dwFlags = m_hostFlags;
  pInfo->dwDoubleClick = m_doubleClick;
  return S_OK;
}

STDMETHODIMP CDocHostUIHandler::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                       IOleInPlaceUIWindow*) {
  return E_NOTIMPL;
}
STDMETHODIMP CDocHostUIHandler::HideUI() { return E_NOTIMPL; }
STDMETHODIMP CDocHostUIHandler::UpdateUI() { return E_NOTIMPL; }
STDMETHODIMP CDocHostUIHandler::EnableModeless(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CDocHostUIHandler::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CDocHostUIHandler::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
STDMETHODIMP CDocHostUIHandler::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }
STDMETHODIMP CDocHostUIHandler::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CDocHostUIHandler::GetOptionKeyPath(LPOLESTR*, DWORD) { return E_NOTIMPL; }

STDMETHODIMP CDocHostUIHandler::GetDropTarget(IDropTarget*, IDropTarget** ppDropTarget) {
  // Declining here keeps the browser's own drop target in use.
  if (m_allowDrop) return E_NOTIMPL;
  // No replacement target: nothing can be dropped on the page.
  if (ppDropTarget) *ppDropTarget = nullptr;
  return S_OK;
}

STDMETHODIMP CDocHostUIHandler::GetExternal(IDispatch** ppDispatch) {
  if (!ppDispatch) return E_POINTER;
  *ppDispatch = m_external;
  if (!m_external) return E_NOTIMPL;
  // The caller receives a reference of its own and must release it. A null m_external has already
  // returned above, with the out pointer cleared.
  m_external->AddRef();
  return S_OK;
}

STDMETHODIMP CDocHostUIHandler::TranslateUrl(DWORD, OLECHAR*, OLECHAR**) { return E_NOTIMPL; }
STDMETHODIMP CDocHostUIHandler::FilterDataObject(IDataObject*, IDataObject**) { return E_NOTIMPL; }
