#pragma once
// The click sink of the result monitor's page: attached to the page's close element, it
// turns a click into the owner dialog's OK command. Its owner (the browser view) deletes
// it; the reference count only follows the browser's calls.
#include <windows.h>
#include <oaidl.h>

// The dispatch interfaces of HTML element events (the import libraries lack them).
extern const IID kHtmlElementEvents;
extern const IID kHtmlElementEvents2;

class CWebBrowserMyEvent : public IDispatch {
 public:
  CWebBrowserMyEvent() = default;
  CWebBrowserMyEvent(const CWebBrowserMyEvent&) = delete;
  CWebBrowserMyEvent& operator=(const CWebBrowserMyEvent&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  // A click (dispatch id -600) posts WM_COMMAND IDOK to m_target.
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
  virtual ~CWebBrowserMyEvent() = default;

  int m_refCount = 1;
  HWND m_target = nullptr;
};
