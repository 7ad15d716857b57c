#pragma once
// A child window hosting the WebBrowser control with its own control site and UI
// handler (no context menu, no drops, no browser shortcuts), reporting navigation to
// an owner through IWbbEventSink.
#include <windows.h>
#include <exdisp.h>

#include "classlib/olecontrol.h"
#include "classlib/wnd.h"
#include "student/app/CDocHostUIHandler.h"
#include "student/app/wndWebBrowserGesture.h"

// The owner's side of a box's events (not reference counted).
class IWbbEventSink {
 public:
  virtual void OnBeforeNavigate2(IDispatch* pDisp, VARIANT* url, VARIANT* flags, VARIANT* targetFrame,
                                 VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel) = 0;
  virtual void OnDocumentComplete(IDispatch* pDisp, VARIANT* url) = 0;

 protected:
  ~IWbbEventSink() = default;
};

class ctrlWebBrowserBox : public CWnd {
  DECLARE_DYNAMIC(ctrlWebBrowserBox)
 public:
  // Swallows the keys of browser shortcuts: everything while Alt is held, key-downs
  // while Ctrl is held.
  class CDocHostUIHandlerEx : public CDocHostUIHandler {
   public:
    STDMETHODIMP TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override;
  };

  ctrlWebBrowserBox();
  ~ctrlWebBrowserBox() override;

  BOOL CreateControlSite(COleControlContainer* pContainer, COleControlSite** ppSite, UINT nID,
                         REFCLSID clsid) override;
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  virtual void OnBeforeNavigate2(IDispatch* pDisp, VARIANT* url, VARIANT* flags, VARIANT* targetFrame,
                                 VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel);
  virtual void OnDocumentComplete(IDispatch* pDisp, VARIANT* url);

  void Navigate(LPCTSTR address);
  bool ExecScript(LPCTSTR script);

  IWbbEventSink* m_eventSink = nullptr;
  CDocHostUIHandlerEx m_uiHandler;
  CWnd m_control;
  IWebBrowser2* m_browser = nullptr;
  wndWebBrowserGesture m_gestureWnd;

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);

  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()
};
