#pragma once
// The browser's UI handler of a host: whether the browser shows its own context menu
// and takes dropped files, the host flags and the double-click mode, the external
// object. Lives inside its owner, so it is not reference counted.
#include <windows.h>
#include <mshtmhst.h>

class CDocHostUIHandler : public IDocHostUIHandler {
 public:
  CDocHostUIHandler() = default;
  virtual ~CDocHostUIHandler();

  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 0; }

  STDMETHODIMP ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved) override;
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* pInfo) override;
  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override;
  STDMETHODIMP HideUI() override;
  STDMETHODIMP UpdateUI() override;
  STDMETHODIMP EnableModeless(BOOL) override;
  STDMETHODIMP OnDocWindowActivate(BOOL) override;
  STDMETHODIMP OnFrameWindowActivate(BOOL) override;
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override;
  STDMETHODIMP TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override;
  STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override;
  STDMETHODIMP GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) override;
  STDMETHODIMP GetExternal(IDispatch** ppDispatch) override;
  STDMETHODIMP TranslateUrl(DWORD, OLECHAR*, OLECHAR**) override;
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject**) override;

  bool m_allowContextMenu = true;
  bool m_allowDrop = true;
  DWORD m_hostFlags = 0;
  DWORD m_doubleClick = 0;
  IDispatch* m_external = nullptr;  // not owned
};
