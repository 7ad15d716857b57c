/*
 * Declares a control site with a UI handler object embedded in it. The browser holds the embedded
 * object, which passes calls through its back pointer to whatever handler SetUIHandler last
 * stored.
 */
#pragma once
// A control site that answers the browser's request for a UI handler by forwarding
// every call to the handler its owner gives it.
#include <windows.h>
#include <mshtmhst.h>

#include "classlib/olecontrol.h"

class COleControlSiteEx : public COleControlSite {
 public:
  explicit COleControlSiteEx(COleControlContainer* pCtrlCont);
  // Takes no reference: the handler must outlive the site or be cleared with null first.
  void SetUIHandler(IDocHostUIHandler* handler) { m_uiHandler = handler; }
  IDocHostUIHandler* m_uiHandler = nullptr;  // not owned

 protected:
  void* GetInterfaceHook(REFIID iid) override;

 public:
  // A separate object, so that its methods do not mix with the site's own COM interfaces; its
  // reference calls count on the site.
  struct XDocHostUIHandler : IDocHostUIHandler {
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override;
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO*) override;
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override;
    STDMETHODIMP HideUI() override;
    STDMETHODIMP UpdateUI() override;
    STDMETHODIMP EnableModeless(BOOL) override;
    STDMETHODIMP OnDocWindowActivate(BOOL) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL) override;
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override;
    STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override;
    STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override;
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override;
    STDMETHODIMP GetExternal(IDispatch**) override;
    STDMETHODIMP TranslateUrl(DWORD, OLECHAR*, OLECHAR**) override;
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override;
    // Set by the site's constructor and used by every method here without a null check.
    COleControlSiteEx* m_site;
  } m_xDocHostUIHandler;
};
