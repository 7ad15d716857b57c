// The monitor's browser view and its click sink, called directly: the sink's interface
// answers, the click that becomes the dialog's OK, its attachment to an element's
// connection point (a fake one here), and what the view tells the browser.
// Not exercised under Wine: a real page's "pageClose" element and its document complete.
#include <windows.h>
#include <gtest/gtest.h>

#include <mshtmdid.h>
#include <mshtml.h>
#include <olectl.h>

#include <vector>

#include "classlib/msgmap.h"
#include "teacher/tools/CHtmlMonitor.h"
#include "teacher/tools/CWebBrowserMyEvent.h"

namespace {

// A connection point that records advise and unadvise calls.
class FakePoint : public IConnectionPoint {
 public:
  // Cookies in call order, so one comparison checks both which cookies were used and how often.
  std::vector<DWORD> advised, unadvised;
  IUnknown* sink = nullptr;
  // Starts at 1 for the test's own hold. The count never deletes the object, which lives on the
  // stack, so a test can read it after the view is gone.
  int refs = 1;
  // Any failure code here makes Advise return it before it takes a reference, stores the sink or
  // records a cookie.
  HRESULT refuse = S_OK;
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  STDMETHODIMP GetConnectionInterface(IID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
  STDMETHODIMP Advise(IUnknown* unknown, DWORD* cookie) override {
    if (FAILED(refuse)) return refuse;
    unknown->AddRef();
    sink = unknown;
    *cookie = 100 + static_cast<DWORD>(advised.size());
    // The cookie was numbered from the size before this push, so a point's first advise gives 100
    // and its second 101.
    advised.push_back(*cookie);
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    unadvised.push_back(cookie);
    // Gives back the reference Advise took. A repeated Unadvise finds no sink and is only
    // recorded.
    if (sink) sink->Release();
    sink = nullptr;
    return S_OK;
  }
  STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
};

TEST(CWebBrowserMyEvent, AClickPostsOkAndNothingElseDoes) {
  CWnd target;
  // A real window of this thread is needed, because the loop below reads the posted message from
  // the thread's own queue.
  ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), "target", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  CWebBrowserMyEvent sink;
  sink.m_target = target.m_hWnd;
  // An empty argument list is still a list: the click with it answers S_OK, while the click with a
  // null pointer answers E_INVALIDARG and posts nothing.
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  struct Case {
    DISPID id;
    DISPPARAMS* params;
    HRESULT answer;
    bool posted;
  } cases[] = {
      {DISPID_CLICK, &none, S_OK, true},
      {DISPID_CLICK, nullptr, E_INVALIDARG, false},
      {DISPID_DBLCLICK, &none, S_OK, false},
      {DISPID_KEYDOWN, nullptr, E_INVALIDARG, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.answer, sink.Invoke(c.id, IID_NULL, 0, DISPATCH_METHOD, c.params, nullptr, nullptr, nullptr));
    MSG msg;
    // PM_REMOVE empties the queue for the next row; otherwise the OK from the first click would
    // count for the rows that must post nothing.
    bool posted = PeekMessage(&msg, target.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE) && msg.wParam == IDOK;
    EXPECT_EQ(c.posted, posted);
  }
  target.DestroyWindow();
}

TEST(CWebBrowserMyEvent, InterfacesAndCountsButNeverDeletesItself) {
  CWebBrowserMyEvent sink;
  EXPECT_EQ(1, sink.m_refCount);
  struct Case {
    const IID* iid;
    HRESULT answer;
  } cases[] = {{&IID_IUnknown, S_OK}, {&IID_IDispatch, S_OK}, {&kHtmlElementEvents2, S_OK}, {&kHtmlElementEvents, S_OK},
               {&IID_IConnectionPoint, E_NOINTERFACE}, {&IID_IOleObject, E_NOINTERFACE}};
  for (const Case& c : cases) {
    // Starts as a non-null value, so the null expected for a refused interface proves that
    // QueryInterface cleared it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(c.answer, sink.QueryInterface(*c.iid, &out));
    // All four accepted interfaces must give the same IDispatch pointer; the cast picks that
    // base's address within the sink.
    EXPECT_EQ(c.answer == S_OK ? static_cast<void*>(static_cast<IDispatch*>(&sink)) : nullptr, out);
  }
  // One reference from construction plus four successful queries; the two refused ones add none.
  EXPECT_EQ(5, sink.m_refCount);
  for (int i = 0; i < 5; ++i) sink.Release();
  EXPECT_EQ(0, sink.m_refCount);  // still alive: the view deletes it
  UINT count = 9;
  EXPECT_EQ(S_OK, sink.GetTypeInfoCount(&count));
  EXPECT_EQ(0u, count);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(E_NOTIMPL, sink.GetTypeInfo(0, 0, &info));
  EXPECT_EQ(E_NOTIMPL, sink.GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr));
}

TEST(CHtmlMonitor, TheSinkIsUnadvisedBeforeANewDocumentAndBeforeItIsDeleted) {
  // Declared outside the block so that both points outlive the view, whose destruction still calls
  // Unadvise on the second.
  FakePoint first, second;
  {
    CHtmlMonitor view;
    // A made-up handle is enough, since it is only stored and compared; no click is fired here.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    ASSERT_TRUE(view.AttachClickSink(&first, owner));
    ASSERT_NE(nullptr, view.m_clickSink);
    CWebBrowserMyEvent* sink = view.m_clickSink;
    EXPECT_EQ(owner, sink->m_target);
    // The braces make a list holding the single cookie 100, not a hundred zeros.
    EXPECT_EQ(std::vector<DWORD>{100}, first.advised);
    // The next document's element: the first one lets go of the sink first.
    ASSERT_TRUE(view.AttachClickSink(&second, owner));
    EXPECT_EQ(sink, view.m_clickSink) << "created once";
    EXPECT_EQ(std::vector<DWORD>{100}, first.unadvised);
    EXPECT_EQ(nullptr, first.sink);
    // Each point numbers its own cookies, so 100 here is the second point's first advise and not
    // the first point's cookie carried over.
    EXPECT_EQ(std::vector<DWORD>{100}, second.advised);
    EXPECT_TRUE(second.unadvised.empty());
  }
  EXPECT_EQ(std::vector<DWORD>{100}, second.unadvised) << "unadvised before the view deleted it";
  EXPECT_EQ(nullptr, second.sink);
  // Back at the test's own hold: every reference the view took on a point has been released.
  EXPECT_EQ(1, first.refs);
  EXPECT_EQ(1, second.refs);

  FakePoint refusing;
  refusing.refuse = E_FAIL;
  CHtmlMonitor view;
  EXPECT_FALSE(view.AttachClickSink(&refusing, nullptr));
  EXPECT_FALSE(view.AttachClickSink(nullptr, nullptr));
}

TEST(CHtmlMonitor, GivesTheHostStyleSheetAndGoesOfflineWhenNotConnected) {
  CHtmlMonitor* view = static_cast<CHtmlMonitor*>(RUNTIME_CLASS(CHtmlMonitor)->CreateObject());
  ASSERT_NE(nullptr, view) << "made by dynamic creation";
  EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CHtmlView)));
  DOCHOSTUIINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_EQ(S_OK, view->OnGetHostInfo(&info));
  // Stops the test on null, because the comparison below reads the string. The caller owns it and
  // frees it with the COM task allocator.
  ASSERT_NE(nullptr, info.pchHostCss);
  EXPECT_STREQ(L"BODY{Zoom:100%;}", info.pchHostCss);
  CoTaskMemFree(info.pchHostCss);

  VARIANT value;
  VariantInit(&value);
  EXPECT_TRUE(view->OnAmbientProperty(-5501 /* offline if not connected */, &value));
  EXPECT_EQ(VT_BOOL, V_VT(&value));
  EXPECT_EQ(VARIANT_TRUE, V_BOOL(&value));
  // Back to VT_EMPTY before reuse; a VT_BOOL owns no memory, so nothing has to be freed first.
  VariantInit(&value);
  EXPECT_FALSE(view->OnAmbientProperty(DISPID_AMBIENT_USERMODE, &value));

  // How the last navigation ended: a failure ends the owner's wait as a completion does.
  EXPECT_FALSE(view->PageEnded());
  view->OnNavigateError("http://x/", "", 404, nullptr);
  EXPECT_TRUE(view->PageEnded());
  // Even a navigation that fails at once clears the ended state set by the error above, so an old
  // result is not taken for the new page's.
  EXPECT_EQ(E_FAIL, view->NavigatePage("http://x/")) << "no browser before Create";
  EXPECT_FALSE(view->PageEnded());
  delete view;
}

}  // namespace
