// The hosting dialog: a screen that cannot be built shows its failure text and ends
// with 3; a built one paints through its controller, passes results on, and frees
// its object tree when the window goes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "student/ui/d2dControlButton.h"
#include "student/ui/d2dControlListBox.h"
#include "student/ui/d2dSingleSceneController.h"
#include "student/ui/dlgSceneHost.h"
#include "ui_test_support.h"

using namespace ui_test;

namespace {

int g_alive = 0;
std::string g_buildError;  // non-empty: the scene's build throws this (ANSI text)
bool g_sceneRefuses = false;
int g_pressAndHoldLeftOf = 0;  // client x below which the scene wants press-and-hold

struct HostScene : d2dBackgroundScene {
  D2D_DECLARE_CREATEINSTANCE(HostScene)
  HostScene() { ++g_alive; }
  ~HostScene() override { --g_alive; }
  bool Initialize() override {
    if (!g_buildError.empty()) throw std::runtime_error(g_buildError);
    return !g_sceneRefuses;
  }
  bool AllowsPressAndHold(POINT point) override { return point.x >= 0 && point.x < g_pressAndHoldLeftOf; }
};

struct HostController : d2dSingleSceneControllerT<HostScene> {
  D2D_DECLARE_CREATEINSTANCE(HostController)
  HostController() { ++g_alive; }
  ~HostController() override { --g_alive; }
  void DrawScene() override {
    ++frames;
    d2dSingleSceneController::DrawScene();
  }
  int frames = 0;
};

// A borderless popup template built in memory.
std::vector<WORD> PopupTemplate() {
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
  auto* t = reinterpret_cast<DLGTEMPLATE*>(words.data());
  t->style = WS_POPUP | WS_VISIBLE | DS_MODALFRAME;
  t->cx = 120;
  t->cy = 80;
  return words;  // no menu, default class, empty title
}

struct TestHost : dlgSceneHost {
  void CreateController(ComPtr<d2dControllerSuper>* out) override {
    ComPtr<HostController> controller;
    HostController::CreateInstance(&controller, nullptr, -1);
    *out = controller;
  }
  void AfterBuild() override {
    // The screen answers at once, as a controller would after the student's choice.
    PostMessage(WM_APP_SCENE_RESULT, 5, 0);
  }
  LRESULT OnSceneResult(WPARAM status, LPARAM) override {
    UpdateWindow();  // the pending WM_PAINT goes through the controller
    frames = static_cast<HostController*>(m_controller.Get())->frames;
    EndDialog(static_cast<INT_PTR>(status));
    return 0;
  }
  void ShowFailure(const std::wstring& text) override { shown.push_back(text); }
  std::vector<std::wstring> shown;
  int frames = 0;
};

INT_PTR RunHost(TestHost& host) {
  std::vector<WORD> words = PopupTemplate();
  host.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(words.data()));
  return host.DoModal();
}

}  // namespace

TEST(Host, AScreenThatThrowsWhileBuiltShowsTheTextAndEndsWithThree) {
  struct Case {
    std::string error;
    bool refuses;
    const wchar_t* text;
  } cases[] = {
      // "絵がありません" in the ANSI code page 932
      {"\x8a\x47\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1", false,
       L"処理に失敗しました。\n\n『絵がありません』"},
      {"", true, L"処理に失敗しました。"},
  };
  for (const Case& c : cases) {
    g_buildError = c.error;
    g_sceneRefuses = c.refuses;
    TestHost host;
    EXPECT_EQ(3, RunHost(host));
    ASSERT_EQ(1u, host.shown.size());
    EXPECT_EQ(c.text, host.shown[0]);
    EXPECT_EQ(nullptr, host.GetController());
    EXPECT_EQ(0, g_alive);
  }
  g_buildError.clear();
  g_sceneRefuses = false;
}

TEST(Host, ABuiltScreenPaintsPassesItsResultOnAndFreesItsTree) {
  TestHost host;
  EXPECT_EQ(5, RunHost(host));
  EXPECT_TRUE(host.shown.empty());
  EXPECT_GE(host.frames, 1);
  EXPECT_EQ(0, g_alive);      // WM_DESTROY released controller and scene
}

namespace {

struct GestureHost : TestHost, GestureSuper {
  GestureSuper* GetGestureMixin() override { return this; }
  void AfterBuild() override {
    LRESULT flags = SendMessage(WM_TABLET_QUERYSYSTEMGESTURESTATUS, 0, 0);
    answered = static_cast<DWORD>(flags);
    // The query's point comes in screen coordinates; the scene judges client ones.
    POINT left = {10, 10}, right = {70, 10};
    ::ClientToScreen(m_hWnd, &left);
    ::ClientToScreen(m_hWnd, &right);
    g_pressAndHoldLeftOf = 40;
    overLeft = static_cast<DWORD>(SendMessage(WM_TABLET_QUERYSYSTEMGESTURESTATUS, 0, MAKELPARAM(left.x, left.y)));
    overRight = static_cast<DWORD>(SendMessage(WM_TABLET_QUERYSYSTEMGESTURESTATUS, 0, MAKELPARAM(right.x, right.y)));
    g_pressAndHoldLeftOf = 0;
    HWND child = CreateWindowW(L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, m_hWnd, nullptr, nullptr, nullptr);
    late = GetPropW(child, L"MicrosoftTabletPenServiceProperty") != nullptr;
    own = reinterpret_cast<ULONG_PTR>(GetPropW(m_hWnd, L"MicrosoftTabletPenServiceProperty"));
    // A gesture handle the system never gave: not handled, left to the default procedure.
    LRESULT result = 0;
    gestureHandled = FilterMessage(m_hWnd, WM_GESTURE, 0, 0x1234, &result);
    // The gesture configuration request is answered here, then by the default procedure.
    notifyHandled = FilterMessage(m_hWnd, WM_GESTURENOTIFY, 0, 0, &result);
    TestHost::AfterBuild();
  }
  DWORD answered = 0, overLeft = 0, overRight = 0;
  bool late = true;
  ULONG_PTR own = 0;
  bool gestureHandled = true;
  bool notifyHandled = false;
};

}  // namespace

TEST(Host, TouchSetUpAnswersTheTabletQueryAndMarksTheWindow) {
  GestureHost host;
  EXPECT_EQ(5, RunHost(host));
  EXPECT_EQ(0x10319u, host.answered);  // the scene allows no press-and-hold
  EXPECT_EQ(0x10318u, host.overLeft);  // over a part that wants it, press-and-hold stays on
  EXPECT_EQ(0x10319u, host.overRight);
  EXPECT_EQ(0x10319u, host.own);
  EXPECT_FALSE(host.late);  // a child made afterwards carries no property
  EXPECT_FALSE(host.gestureHandled);
  EXPECT_TRUE(host.notifyHandled);
  EXPECT_TRUE(host.LoadGestureApi());
  std::vector<GESTURECONFIG> configs;
  host.GetGestureConfigs(&configs);
  ASSERT_EQ(1u, configs.size());
  EXPECT_EQ(0u, configs[0].dwWant);
  EXPECT_EQ(static_cast<DWORD>(GC_ALLGESTURES), configs[0].dwBlock);
}

namespace {

// Two buttons and a list, all tab stops, on a screen that asks for no key of its own.
struct KeyScene : d2dBackgroundScene {
  D2D_DECLARE_CREATEINSTANCE(KeyScene)
  bool Initialize() override {
    ReleaseControls();
    for (int i = 0; i < 2; ++i) {
      d2dControlButton::CreateInstance(&buttons[i], this, 2 + i);
      buttons[i]->SetTabStop(true);
      m_controls.push_back(buttons[i]);
    }
    d2dControlListBoxText::CreateInstance(&list, this, 4);
    list->SetItems({{L"一", L"1"}, {L"二", L"2"}, {L"三", L"3"}});
    m_controls.push_back(list);
    return true;
  }
  void Layout(const D2D1_RECT_F& r) override {
    buttons[0]->SetRect(D2D1::RectF(r.left, r.top, r.left + 40, r.top + 20));
    buttons[1]->SetRect(D2D1::RectF(r.left + 50, r.top, r.left + 90, r.top + 20));
    list->SetRect(D2D1::RectF(r.left, r.top + 30, r.right, r.bottom));
    list->SetVisibleRows(5, 10);  // more rows than items: no bar takes the arrows
  }
  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override {
    if ((source == 2 || source == 3) && code == d2dControlButton::EventClicked) clicks.push_back(source);
    return d2dBackgroundScene::Notify(source, code, param, data);
  }
  ComPtr<d2dControlButton> buttons[2];
  ComPtr<d2dControlListBoxText> list;
  std::vector<int> clicks;
};

struct KeyController : d2dSingleSceneControllerT<KeyScene> {
  D2D_DECLARE_CREATEINSTANCE(KeyController)
};

// Keys are posted to the host's queue, as the keyboard would deliver them to the focus
// window, and go through the class library's modal loop.
struct KeyHost : dlgSceneHost {
  enum { ShiftDown = WM_APP + 1, ShiftUp, Snapshot };
  void CreateController(ComPtr<d2dControllerSuper>* out) override {
    ComPtr<KeyController> controller;
    KeyController::CreateInstance(&controller, nullptr, -1);
    *out = controller;
  }
  KeyScene* Scene() { return static_cast<KeyScene*>(m_controller->GetActiveSceneObject()); }
  void Key(UINT key) {
    PostMessage(WM_KEYDOWN, key, 1);
    PostMessage(WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  }
  void ShiftTab() {
    PostMessage(ShiftDown, 0, 0);
    Key(VK_TAB);
    PostMessage(ShiftUp, 0, 0);
  }
  void AfterBuild() override {
    PostMessage(Snapshot, 0, 0);
    for (int i = 0; i < 3; ++i) {
      Key(VK_TAB);
      PostMessage(Snapshot, 0, 0);
    }
    for (int i = 0; i < 2; ++i) {
      ShiftTab();
      PostMessage(Snapshot, 0, 0);
    }
    Key(VK_RETURN);  // the second button
    Key(VK_SPACE);   // again, on release
    ShiftTab();
    Key(VK_RETURN);  // the first button
    ShiftTab();      // round to the list
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_ESCAPE);
    PostMessage(WM_APP_SCENE_RESULT, 7, 0);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == ShiftDown || message == ShiftUp) {
      BYTE keys[256];
      GetKeyboardState(keys);
      keys[VK_SHIFT] = message == ShiftDown ? 0x80 : 0;
      SetKeyboardState(keys);
      return 0;
    }
    if (message == Snapshot) {
      focus.push_back(Scene()->GetFocusId());
      return 0;
    }
    return dlgSceneHost::WindowProc(message, wParam, lParam);
  }
  LRESULT OnSceneResult(WPARAM status, LPARAM) override {
    clicks = Scene()->clicks;
    selection = Scene()->list->GetSelection();
    EndDialog(static_cast<INT_PTR>(status));
    return 0;
  }
  std::vector<int> focus, clicks;
  int selection = -2;
};

}  // namespace

TEST(Host, KeysReachTheSceneAndOnlyItsResultEndsTheScreen) {
  KeyHost host;
  std::vector<WORD> words = PopupTemplate();
  host.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(words.data()));
  // ENTER would end the screen with 1 and ESC with 2 if the dialog manager had them.
  EXPECT_EQ(7, host.DoModal());
  // TAB walks the tab stops round, Shift+TAB walks them back.
  EXPECT_EQ((std::vector<int>{2, 3, 4, 2, 4, 3}), host.focus);
  EXPECT_EQ((std::vector<int>{3, 3, 2}), host.clicks);
  EXPECT_EQ(1, host.selection);  // Down from no selection: the first row, then the second
}
