// The browser view: its calls before a browser exists, and, where the system has a
// browser control that loads pages, navigation, ready state, zoom and document complete.
#include <windows.h>
#include <gtest/gtest.h>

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

}  // namespace
