// The URL splitter, control containment with event sink maps, and the HTML dialog's
// browser: the WebBrowser control is created in place, its BeforeNavigate2 reaches the
// container's map (derived entries first), a handler's cancel stops the navigation, and
// the browser asks the dialog's UI handler.
#include <gtest/gtest.h>

#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>

#include <string>
#include <vector>

#include "classlib/app.h"
#include "classlib/html.h"
#include "classlib/olecontrol.h"

namespace {

class OleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { OleInitialize(nullptr); }
  void TearDown() override { OleUninitialize(); }
};
::testing::Environment* const kOle = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

// A plain container window that records the browser's events.
class Container : public CWnd {
 public:
  std::vector<std::wstring> urls;
  bool cancel = false;
  int completes = 0;
  CWnd control;

  BOOL Make() {
    return CreateEx(0, nullptr, L"container", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr);
  }
  BOOL OnBefore(IDispatch* disp, VARIANT* url, VARIANT* flags, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL* cancelOut) {
    urls.push_back(url && V_VT(url) == VT_BSTR ? V_BSTR(url) : L"?");
    EXPECT_NE(nullptr, disp);
    EXPECT_NE(nullptr, flags);
    if (cancel) *cancelOut = VARIANT_TRUE;
    return TRUE;
  }
  void OnComplete(IDispatch*, VARIANT*) { ++completes; }

 protected:
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(Container, CWnd)
  ON_EVENT(Container, 5, 250, OnBefore,
           VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
  ON_EVENT(Container, 5, 259, OnComplete, VTS_DISPATCH VTS_PVARIANT)
END_EVENTSINK_MAP()

IWebBrowser2* BrowserOf(CWnd& control) {
  IWebBrowser2* browser = nullptr;
  if (IUnknown* unknown = control.GetControlUnknown())
    unknown->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
  return browser;
}

void NavigateTo(IWebBrowser2* browser, const wchar_t* url) {
  BSTR address = SysAllocString(url);
  VARIANT empty;
  VariantInit(&empty);
  browser->Navigate(address, &empty, &empty, &empty, &empty);
  SysFreeString(address);
}

// A dialog template in memory: a popup with no controls.
struct Template {
  DLGTEMPLATE dlg;
  WORD menu, cls, title;
};

class HtmlDialog : public CDHtmlDialog {
 public:
  std::vector<std::wstring> before;
  int translated = 0;
  BOOL OnBefore(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL*) {
    before.push_back(V_VT(url) == VT_BSTR ? V_BSTR(url) : L"?");
    return FALSE;  // the base entry runs as well
  }
  std::vector<std::wstring> baseHeard;
  void OnBeforeNavigate(LPDISPATCH, LPCTSTR url) override { baseHeard.push_back(url); }
  BOOL OnInitDialog() override {
    BOOL result = CDHtmlDialog::OnInitDialog();
    PostMessage(WM_COMMAND, IDCANCEL, 0);
    return result;
  }
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(HtmlDialog, CDHtmlDialog)
  ON_EVENT(HtmlDialog, AFX_IDC_BROWSER, 250, OnBefore,
           VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
END_EVENTSINK_MAP()

}  // namespace

TEST(Html_AfxParseURL, SplitsAddresses) {
  struct {
    const wchar_t* url;
    BOOL ok;
    DWORD service;
    const wchar_t* server;
    const wchar_t* object;
    INTERNET_PORT port;
  } cases[] = {
      {L"http://host/slatehouse/a.action?x=1", TRUE, AFX_INET_SERVICE_HTTP, L"host", L"/slatehouse/a.action?x=1", 80},
      {L"http://127.0.0.1:8080/", TRUE, AFX_INET_SERVICE_HTTP, L"127.0.0.1", L"/", 8080},
      {L"HTTPS://Host", TRUE, AFX_INET_SERVICE_HTTPS, L"Host", L"/", 443},
      {L"https://h:8443/p", TRUE, AFX_INET_SERVICE_HTTPS, L"h", L"/p", 8443},
      {L"http://user:pw@h/p", TRUE, AFX_INET_SERVICE_HTTP, L"h", L"/p", 80},
      {L"ftp://f/x", FALSE, 0, L"", L"", 0},
      {L"about:blank", FALSE, 0, L"", L"", 0},
      {L"http://", FALSE, 0, L"", L"", 0},
      {L"http://h:99999/", FALSE, 0, L"", L"", 0},
      {L"http://h:8x/", FALSE, 0, L"", L"", 0},
      {L"/relative/path", FALSE, 0, L"", L"", 0},
      {L"", FALSE, 0, L"", L"", 0},
  };
  for (const auto& c : cases) {
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    EXPECT_EQ(c.ok, AfxParseURL(c.url, service, server, object, port)) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(c.service, service) << c.url;
    EXPECT_EQ(CString(c.server), server) << c.url;
    EXPECT_EQ(CString(c.object), object) << c.url;
    EXPECT_EQ(c.port, port) << c.url;
  }
  DWORD service;
  CString server, object;
  INTERNET_PORT port;
  EXPECT_FALSE(AfxParseURL(nullptr, service, server, object, port));
}

TEST(Html_ControlContainment, BrowserEventsReachTheSinkMapAndCancelStops) {
  Container container;
  ASSERT_TRUE(container.Make());
  RECT rect = {0, 0, 300, 200};
  ASSERT_TRUE(container.control.CreateControl(CLSID_WebBrowser, nullptr, WS_CHILD | WS_VISIBLE, rect, &container, 5));
  ASSERT_NE(nullptr, container.control.GetControlUnknown());
  ASSERT_NE(nullptr, container.m_pCtrlCont);
  EXPECT_EQ(container.control.m_pCtrlSite, container.m_pCtrlCont->FindItem(5));
  EXPECT_TRUE(IsWindow(container.control.m_hWnd));
  EXPECT_EQ(container.m_hWnd, GetParent(container.control.m_hWnd));
  EXPECT_EQ(5, GetDlgCtrlID(container.control.m_hWnd));

  IWebBrowser2* browser = BrowserOf(container.control);
  ASSERT_NE(nullptr, browser);
  container.cancel = true;
  NavigateTo(browser, L"http://127.0.0.1:9/first?x=%E3%81%82");
  ASSERT_EQ(1u, container.urls.size());
  EXPECT_EQ(L"http://127.0.0.1:9/first?x=%E3%81%82", container.urls[0]);
  READYSTATE state = READYSTATE_UNINITIALIZED;
  browser->get_ReadyState(&state);
  EXPECT_NE(READYSTATE_COMPLETE, state);
  browser->Release();
  container.DestroyWindow();
  EXPECT_EQ(nullptr, container.control.m_pCtrlSite);
  EXPECT_EQ(nullptr, container.control.GetControlUnknown());
}

TEST(Html_CDHtmlDialog, StartAddressHostFlagsAndBothEntries) {
  Template t = {};
  t.dlg.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.dlg.cx = 200;
  t.dlg.cy = 120;
  HtmlDialog dialog;
  dialog.m_strCurrentUrl = L"http://127.0.0.1:9/start.html";
  dialog.SetHostFlags(0x40001);
  ASSERT_TRUE(dialog.InitModalIndirect(&t.dlg));
  dialog.DoModal();
  ASSERT_EQ(1u, dialog.before.size());
  EXPECT_EQ(L"http://127.0.0.1:9/start.html", dialog.before[0]);
  ASSERT_EQ(1u, dialog.baseHeard.size());  // the derived entry answered FALSE
  EXPECT_EQ(L"http://127.0.0.1:9/start.html", dialog.baseHeard[0]);
  EXPECT_EQ(nullptr, dialog.m_pBrowserApp);  // released with the window

  DOCHOSTUIINFO info = {};
  EXPECT_EQ(S_OK, dialog.GetHostInfo(&info));
  EXPECT_EQ(0x40001u, info.dwFlags);
  EXPECT_EQ(E_POINTER, dialog.GetHostInfo(nullptr));
  EXPECT_EQ(S_FALSE, dialog.TranslateAccelerator(nullptr, nullptr, 0));
}

TEST(Html_CWaitCursor, ShowsTheWaitCursorWhileAlive) {
  HCURSOR before = GetCursor();
  {
    CWaitCursor wait;
    EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), GetCursor());
  }
  EXPECT_EQ(before ? before : LoadCursor(nullptr, IDC_ARROW), GetCursor());
}
