#pragma once
// A child window hosting the system's WebBrowser control: navigation, stop, the ready
// state, ExecWB commands (zoom), and the document-complete event. The host answers the
// control's site questions itself; nothing here waits for a page. A derived view may
// give the browser host information (a style sheet), answer ambient properties and hear
// of navigation errors.
#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <ole2.h>

#include "classlib/wnd.h"

class CHtmlViewSite;

class CHtmlView : public CWnd {
  DECLARE_DYNAMIC(CHtmlView)

 public:
  CHtmlView();
  ~CHtmlView() override;
  CHtmlView(const CHtmlView&) = delete;
  CHtmlView& operator=(const CHtmlView&) = delete;

  // The window and the browser in it; false when either cannot be made (the window is
  // then not kept).
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
              CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;
  BOOL DestroyWindow() override;

  // Starts loading the address; returns at once.
  HRESULT Navigate2(LPCTSTR url, DWORD flags = 0, LPCTSTR targetFrame = nullptr);
  void Stop();
  READYSTATE GetReadyState() const;
  HRESULT ExecWB(OLECMDID command, OLECMDEXECOPT option, VARIANT* in, VARIANT* out);
  // The browser's automation interface (not owned by the caller); null before Create.
  IWebBrowser2* GetBrowser() const { return m_browser; }
  // The browser's offline mode; false without a browser.
  BOOL GetOffline() const;
  void SetOffline(BOOL offline);
  // The loaded document's automation interface (the caller releases it); null when none.
  LPDISPATCH GetHtmlDocument() const;

  // The page (or a frame of it) has loaded; url is the document's address.
  virtual void OnDocumentComplete(LPCTSTR url);
  // A navigation failed (status: the HTTP or system status); setting *cancel stops the
  // browser's own error page. Nothing by default.
  virtual void OnNavigateError(LPCTSTR url, LPCTSTR frame, DWORD status, BOOL* cancel);
  // The browser asks the host how to show documents; E_NOTIMPL keeps its defaults.
  virtual HRESULT OnGetHostInfo(DOCHOSTUIINFO* info);
  // An ambient property the browser asks its site for; TRUE with value filled answers it,
  // FALSE leaves the browser its default.
  virtual BOOL OnAmbientProperty(DISPID id, VARIANT* value);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CHtmlViewSite;
  void ReleaseBrowser();

  CHtmlViewSite* m_site = nullptr;
  IOleObject* m_oleObject = nullptr;
  IWebBrowser2* m_browser = nullptr;
  IConnectionPoint* m_events = nullptr;
  DWORD m_eventsCookie = 0;
};
