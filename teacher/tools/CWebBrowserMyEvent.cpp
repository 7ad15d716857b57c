#include "teacher/tools/CWebBrowserMyEvent.h"

#include <mshtmdid.h>
#include <mshtml.h>

const IID kHtmlElementEvents = {0x3050f33c, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};
const IID kHtmlElementEvents2 = {0x3050f60f, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};

STDMETHODIMP CWebBrowserMyEvent::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDispatch && riid != kHtmlElementEvents2 &&
      riid != kHtmlElementEvents)
    return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CWebBrowserMyEvent::AddRef() { return static_cast<ULONG>(++m_refCount); }

STDMETHODIMP_(ULONG) CWebBrowserMyEvent::Release() { return static_cast<ULONG>(--m_refCount); }

STDMETHODIMP CWebBrowserMyEvent::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

STDMETHODIMP CWebBrowserMyEvent::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserMyEvent::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CWebBrowserMyEvent::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                        UINT*) {
  if (!params) return E_INVALIDARG;
  if (id == DISPID_CLICK && m_target) ::PostMessage(m_target, WM_COMMAND, IDOK, 0);
  return S_OK;
}
