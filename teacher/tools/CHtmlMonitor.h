#pragma once
// The result monitor's browser view: gives the page a host style sheet that starts its
// body at zoom 100 %, answers that the browser may go offline when it finds no
// connection, notes how the last navigation ended, and hooks the page's close element.
#include <windows.h>
#include <ocidl.h>

#include <string>

#include "classlib/htmlview.h"

class CWebBrowserMyEvent;

// Sent to the owner window when a page completed (wParam 0, lParam 0).
constexpr UINT kMonitorPageCompleteMessage = WM_APP + 0x211;

class CHtmlMonitor : public CHtmlView {
  DECLARE_DYNCREATE(CHtmlMonitor)

 public:
  CHtmlMonitor() = default;
  ~CHtmlMonitor() override;

  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;
  BOOL DestroyWindow() override;

  void OnDocumentComplete(LPCTSTR url) override;
  // The browser's default error page stays; the owner's wait for the page ends.
  void OnNavigateError(LPCTSTR url, LPCTSTR frame, DWORD status, BOOL* cancel) override;
  HRESULT OnGetHostInfo(DOCHOSTUIINFO* info) override;
  // Offline-if-not-connected (-5501): true.
  BOOL OnAmbientProperty(DISPID id, VARIANT* value) override;

  // Points the click sink at target and advises it on point; a sink advised on an earlier
  // document is unadvised first. False when the point refuses it.
  bool AttachClickSink(IConnectionPoint* point, HWND target);
  // Unadvises the sink from its point (if it is advised).
  void DetachClickSink();

  // Starts a navigation and forgets how the previous one ended.
  HRESULT NavigatePage(LPCTSTR url);
  // The last navigation completed or failed.
  bool PageEnded() const { return m_pageCompleted || m_pageFailed; }

  std::wstring m_hostCss = L"BODY{Zoom:100%;}";
  int m_pageChartKind = 0;
  CWebBrowserMyEvent* m_clickSink = nullptr;
  bool m_pageCompleted = false;
  bool m_pageFailed = false;

 private:
  void ReleaseClickSink();

  IConnectionPoint* m_sinkPoint = nullptr;
  DWORD m_sinkCookie = 0;
};
