// The browser view: its calls before a browser exists, the ids its site answers, and, where
// the system has a browser control that loads pages, navigation, ready state, zoom and
// document complete.
#include <windows.h>
#include <gtest/gtest.h>

#include <exdispid.h>
#include <mshtmdid.h>
#include <olectl.h>

#include <string>

#include "classlib/htmlview.h"

namespace {

class RecordingView : public CHtmlView {
 public:
  int completes = 0;
  CString lastUrl;
  void OnDocumentComplete(LPCTSTR url) override {
    ++completes;
    lastUrl = url;
  }
};

bool RunningOnWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

TEST(CHtmlView, WithoutABrowserEveryCallFailsQuietly) {
  RecordingView view;
  EXPECT_EQ(view.GetBrowser(), nullptr);
  EXPECT_EQ(view.Navigate2(_T("about:blank")), E_FAIL);
  EXPECT_EQ(view.GetReadyState(), READYSTATE_UNINITIALIZED);
  EXPECT_EQ(view.ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr), E_FAIL);
  view.Stop();
  EXPECT_EQ(view.completes, 0);
}

TEST(CHtmlView, NavigatesZoomsAndReportsTheLoadedDocument) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), _T("parent"), WS_POPUP | WS_VISIBLE, 0, 0,
                              400, 300, nullptr, nullptr));
  OleInitialize(nullptr);
  {
    RecordingView view;
    ASSERT_TRUE(view.Create(AfxRegisterWndClass(0), _T(""), WS_CHILD | WS_VISIBLE,
                            RECT{0, 0, 400, 300}, &parent, 1));
    ASSERT_NE(view.GetBrowser(), nullptr);
    ASSERT_HRESULT_SUCCEEDED(view.Navigate2(_T("about:blank")));
    if (RunningOnWine()) {
      view.Stop();
      view.DestroyWindow();
      EXPECT_EQ(view.GetBrowser(), nullptr);
      parent.DestroyWindow();
      OleUninitialize();
      GTEST_SKIP() << "Wine's browser control loads no page without its Gecko engine: no "
                      "document complete, and zoom is refused before a document exists";
    }
    MSG msg;
    for (int i = 0; i < 500 && view.completes == 0; ++i) {
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    EXPECT_GE(view.completes, 1);
    EXPECT_EQ(view.GetReadyState(), READYSTATE_COMPLETE);
    VARIANT zoom;
    VariantInit(&zoom);
    V_VT(&zoom) = VT_I4;
    V_I4(&zoom) = 50;
    EXPECT_HRESULT_SUCCEEDED(
        view.ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &zoom, nullptr));
    view.DestroyWindow();
  }
  parent.DestroyWindow();
  OleUninitialize();
}

TEST(CHtmlView, ItsSiteAnswersTheDocumentCompleteAndNoOtherId) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), _T("parent"), WS_POPUP, 0, 0, 400, 300, nullptr,
                              nullptr));
  OleInitialize(nullptr);
  {
    RecordingView view;
    ASSERT_TRUE(view.Create(AfxRegisterWndClass(0), _T(""), WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &parent,
                            1));
    // The browser asks its ambient properties through the same dispatch as its events.
    IOleObject* object = nullptr;
    IOleClientSite* clientSite = nullptr;
    IDispatch* site = nullptr;
    ASSERT_HRESULT_SUCCEEDED(view.GetBrowser()->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)));
    ASSERT_HRESULT_SUCCEEDED(object->GetClientSite(&clientSite));
    ASSERT_NE(clientSite, nullptr);
    ASSERT_HRESULT_SUCCEEDED(clientSite->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&site)));
    VARIANT args[2];  // the arguments, last first: the address, then the browser
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = SysAllocString(L"about:blank");
    struct Case {
      const char* name;
      DISPID id;
      UINT args;
      HRESULT answer;
    } cases[] = {
        {"document complete", DISPID_DOCUMENTCOMPLETE, 2, S_OK},
        {"before navigate", DISPID_BEFORENAVIGATE2, 0, DISP_E_MEMBERNOTFOUND},
        {"download control", DISPID_AMBIENT_DLCONTROL, 0, DISP_E_MEMBERNOTFOUND},
        {"user mode", DISPID_AMBIENT_USERMODE, 0, DISP_E_MEMBERNOTFOUND},
        {"any other id", 4321, 0, DISP_E_MEMBERNOTFOUND},
    };
    for (const Case& c : cases) {
      DISPPARAMS params = {c.args ? args : nullptr, nullptr, c.args, 0};
      VARIANT result;
      VariantInit(&result);
      EXPECT_EQ(site->Invoke(c.id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params,
                             &result, nullptr, nullptr),
                c.answer)
          << c.name;
      EXPECT_EQ(V_VT(&result), VT_EMPTY) << c.name;
    }
    EXPECT_EQ(view.completes, 1);
    EXPECT_EQ(view.lastUrl, CString(_T("about:blank")));
    VariantClear(&args[0]);
    site->Release();
    clientSite->Release();
    object->Release();
    view.DestroyWindow();
  }
  parent.DestroyWindow();
  OleUninitialize();
}

// A view that answers what the base leaves to the browser.
class AnsweringView : public CHtmlView {
 public:
  CString errorUrl;
  DWORD errorStatus = 0;
  bool cancelError = false;
  void OnNavigateError(LPCTSTR url, LPCTSTR, DWORD status, BOOL* cancel) override {
    errorUrl = url;
    errorStatus = status;
    if (cancelError) *cancel = TRUE;
  }
  HRESULT OnGetHostInfo(DOCHOSTUIINFO* info) override {
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
    return S_OK;
  }
  BOOL OnAmbientProperty(DISPID id, VARIANT* value) override {
    if (id != -5501) return FALSE;
    V_VT(value) = VT_BOOL;
    V_BOOL(value) = VARIANT_TRUE;
    return TRUE;
  }
};

TEST(CHtmlView, ItsSiteAsksTheViewForHostInformationAmbientsAndNavigationErrors) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), _T("parent"), WS_POPUP, 0, 0, 400, 300, nullptr,
                              nullptr));
  OleInitialize(nullptr);
  {
    AnsweringView view;
    EXPECT_TRUE(view.IsKindOf(RUNTIME_CLASS(CHtmlView)));
    EXPECT_FALSE(view.GetOffline());
    EXPECT_EQ(view.GetHtmlDocument(), nullptr);
    ASSERT_TRUE(view.Create(AfxRegisterWndClass(0), _T(""), WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &parent,
                            1));
    view.SetOffline(TRUE);
    EXPECT_TRUE(view.GetOffline());
    view.SetOffline(FALSE);
    EXPECT_FALSE(view.GetOffline());

    IOleObject* object = nullptr;
    IOleClientSite* clientSite = nullptr;
    IDispatch* site = nullptr;
    IDocHostUIHandler* handler = nullptr;
    ASSERT_HRESULT_SUCCEEDED(view.GetBrowser()->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)));
    ASSERT_HRESULT_SUCCEEDED(object->GetClientSite(&clientSite));
    ASSERT_HRESULT_SUCCEEDED(clientSite->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&site)));
    ASSERT_HRESULT_SUCCEEDED(clientSite->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler)));

    DOCHOSTUIINFO info = {};
    info.cbSize = sizeof info;
    EXPECT_EQ(S_OK, handler->GetHostInfo(&info));
    EXPECT_EQ(static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER), info.dwFlags);
    EXPECT_EQ(E_INVALIDARG, handler->GetHostInfo(nullptr));

    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(S_OK, site->Invoke(-5501, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                 nullptr));
    EXPECT_EQ(VT_BOOL, V_VT(&result));
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&result));
    VariantInit(&result);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, site->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, LOCALE_USER_DEFAULT,
                                                  DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));

    // NavigateError(pDisp, URL, Frame, StatusCode, Cancel), last first.
    for (bool cancel : {false, true}) {
      view.cancelError = cancel;
      VARIANT url, frame, code, args[5];
      VariantInit(&url);
      VariantInit(&frame);
      VariantInit(&code);
      V_VT(&url) = VT_BSTR;
      V_BSTR(&url) = SysAllocString(L"http://127.0.0.1:1/none");
      V_VT(&frame) = VT_BSTR;
      V_BSTR(&frame) = SysAllocString(L"");
      V_VT(&code) = VT_I4;
      V_I4(&code) = 404;
      VARIANT_BOOL cancelled = VARIANT_FALSE;
      for (VARIANT& a : args) VariantInit(&a);
      V_VT(&args[0]) = VT_BYREF | VT_BOOL;
      V_BOOLREF(&args[0]) = &cancelled;
      V_VT(&args[1]) = VT_BYREF | VT_VARIANT;
      V_VARIANTREF(&args[1]) = &code;
      V_VT(&args[2]) = VT_BYREF | VT_VARIANT;
      V_VARIANTREF(&args[2]) = &frame;
      V_VT(&args[3]) = VT_BYREF | VT_VARIANT;
      V_VARIANTREF(&args[3]) = &url;
      DISPPARAMS params = {args, nullptr, 5, 0};
      EXPECT_EQ(S_OK, site->Invoke(DISPID_NAVIGATEERROR, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                   nullptr, nullptr, nullptr));
      EXPECT_EQ(CString(_T("http://127.0.0.1:1/none")), view.errorUrl);
      EXPECT_EQ(404u, view.errorStatus);
      EXPECT_EQ(cancel ? VARIANT_TRUE : VARIANT_FALSE, cancelled);
      VariantClear(&url);
      VariantClear(&frame);
    }
    handler->Release();
    site->Release();
    clientSite->Release();
    object->Release();
    view.DestroyWindow();
  }
  parent.DestroyWindow();
  OleUninitialize();
}

}  // namespace
