// The object model: reference counts and parent links, events and requests going
// up, focus and tab order, messages going down, the controller's frame and requests.
#include <gtest/gtest.h>

#include <stdexcept>

#include "student/ui/d2dSingleSceneController.h"
#include "test_window.h"
#include "ui_test_support.h"

using namespace ui_test;

namespace {

// Raised in the constructors of the three probe types and lowered in their destructors;
// RecordingParent is not counted. Tests compare it with exact numbers, so an object leaked by one
// test would upset those that follow.
int g_alive = 0;  // framework objects of these tests not yet destroyed

// Logs what reaches it and answers keys and gestures as the test's flags say, so a test can follow
// a message's route and stop it at a chosen control.
struct ProbeControl : d2dControlSuper {
  D2D_DECLARE_CREATEINSTANCE(ProbeControl)
  ProbeControl() { ++g_alive; }
  ~ProbeControl() override { --g_alive; }
  void GetPreferredSize(D2D1_SIZE_F* out) override { *out = D2D1::SizeF(0, 0); }
  bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    // Logged before the answer is known, so a message the control refuses still counts as offered.
    // Apart from WM_KEYDOWN the base class decides, which leaves the real hit test and visibility
    // rules in force for mouse messages.
    messages.push_back(message);
    if (message == WM_KEYDOWN) return takesKeys;
    return d2dControlSuper::OnMessage(window, message, wParam, lParam);
  }
  bool OnGesture(HWND, int, void*) override {
    ++gestures;
    return takesGestures;
  }
  void Draw(ID2D1RenderTarget*, bool focused) override { drawnFocused = focused; }
  std::vector<UINT> messages;
  bool takesKeys = false;
  bool takesGestures = false;
  int gestures = 0;
  bool drawnFocused = false;
};

// A scene of probes; which of them can take the focus is set per test.
struct ProbeScene : d2dBackgroundScene {
  D2D_DECLARE_CREATEINSTANCE(ProbeScene)
  ProbeScene() : d2dBackgroundScene(D2D1::ColorF(0xFF0000)) { ++g_alive; }
  ~ProbeScene() override { --g_alive; }
  // Static because a controller creates its scene itself: a test has no instance to configure
  // before Initialize runs. Tests that change these two must set them before building, and the
  // fixtures reset them.
  static int s_controls;
  static bool s_fail;
  bool Initialize() override {
    // Empties the list first, so building twice does not leave two sets of controls with the same
    // ids.
    ReleaseControls();
    if (s_fail) return false;
    for (int i = 0; i < s_controls; ++i) {
      ComPtr<ProbeControl> control;
      ProbeControl::CreateInstance(&control, this, 10 + i);
      // The controls are tiles 10 units wide in one row: control 1 has id 11 and covers x from 10
      // to 20. The mouse tests aim by these numbers.
      control->SetRect(D2D1::RectF(10.0f * i, 0, 10.0f * i + 10, 10));
      // The list takes its own reference, which keeps the control alive when the local pointer
      // goes out of scope.
      m_controls.push_back(control);
    }
    return true;
  }
  // The cast is unchecked. It holds because Initialize puts nothing but ProbeControl objects in
  // the list; the index must be below s_controls.
  ProbeControl* Probe(int index) { return static_cast<ProbeControl*>(m_controls[index].Get()); }
  // Records the rectangle without moving the controls, so their tiles stay put whatever the
  // window's size.
  void Layout(const D2D1_RECT_F& rect) override {
    ++layouts;
    laidOut = rect;
  }
  void Activate(bool active) override {
    // Counts calls in both directions, activation and deactivation. The base call must stay, as it
    // is what gives a control the focus.
    ++activations;
    d2dSceneSuper::Activate(active);
  }
  bool OnDefaultAction() override {
    ++defaultActions;
    return true;
  }
  bool OnContextMenu(HWND, POINT point) override {
    menuAt = point;
    return true;
  }
  bool OnIdle() override {
    ++idles;
    return true;
  }
  bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    // Noted before the base class routes the message, so it also shows messages that no control
    // takes.
    lastMessage = message;
    return d2dSceneSuper::OnMessage(window, message, wParam, lParam);
  }
  void Draw(ID2D1RenderTarget* target, const D2D1_RECT_F* clip) override {
    ++draws;
    d2dBackgroundScene::Draw(target, clip);
  }
  UINT lastMessage = 0;
  int layouts = 0, activations = 0, defaultActions = 0, idles = 0, draws = 0;
  POINT menuAt = {0, 0};
  D2D1_RECT_F laidOut = {};
};
int ProbeScene::s_controls = 3;
bool ProbeScene::s_fail = false;

struct ProbeController : d2dSingleSceneControllerT<ProbeScene> {
  D2D_DECLARE_CREATEINSTANCE(ProbeController)
  ProbeController() { ++g_alive; }
  ~ProbeController() override { --g_alive; }
  void DrawScene() override {
    // Counts passes, including those that draw nothing for want of a render target; the scene's
    // own draws counter tells the two apart.
    ++frames;
    d2dSingleSceneController::DrawScene();
  }
  // Looks at the member directly, because asking through GetRenderTarget would create the target
  // whose absence is being tested.
  bool HasRenderTarget() const { return m_renderTarget != nullptr; }
  int frames = 0;
};

struct SceneFixture : ::testing::Test {
  void SetUp() override {
    // Earlier tests may have changed the statics, so each test starts from three controls and a
    // build that succeeds.
    ProbeScene::s_controls = 3;
    ProbeScene::s_fail = false;
    RecordingParent::CreateInstance(&parent, nullptr, -1);
    ProbeScene::CreateInstance(&scene, parent.Get(), 0);
    ASSERT_TRUE(scene->Initialize());
  }
  // Declared before the scene and therefore destroyed after it. A child does not count its parent,
  // so the parent has to live longer.
  ComPtr<RecordingParent> parent;
  ComPtr<ProbeScene> scene;
};

}  // namespace

TEST(Bridge, LastReferenceFreesTheTreeAndChildrenNeverCountTheirParent) {
  ProbeScene::s_controls = 3;
  ProbeScene::s_fail = false;
  {
    ComPtr<ProbeController> controller;
    ProbeController::CreateInstance(&controller, nullptr, -1);
    EXPECT_EQ(-1, controller->GetId());
    EXPECT_EQ(nullptr, controller->GetParent());
    controller->Initialize();
    EXPECT_EQ(5, g_alive);  // controller, scene, three controls
    // Building the tree took no reference on the controller.
    EXPECT_EQ(2u, controller->AddRef());
    EXPECT_EQ(1u, controller->Release());
    ProbeScene* scene = controller->GetTypedScene();
    EXPECT_EQ(controller.Get(), scene->GetParent());
    EXPECT_EQ(0, scene->GetId());
    EXPECT_EQ(scene, scene->GetControl(2)->GetParent());
    EXPECT_EQ(12, scene->GetControl(2)->GetId());
    // A control kept alive by someone else outlives the tree without keeping it.
    ComPtr<d2dControlSuper> kept = scene->GetControl(0);
    // Destroys the controller, the scene and two of the controls; the third survives through the
    // reference held in kept.
    controller.Reset();
    EXPECT_EQ(1, g_alive);
    kept.Reset();
  }
  EXPECT_EQ(0, g_alive);
}

TEST(Bridge, QueryInterfaceAnswersNoInterfaceAndClearsTheOutPointer) {
  ComPtr<RecordingParent> object;
  RecordingParent::CreateInstance(&object, nullptr, 3);
  // Starts out non-null, so the check below proves that the call itself cleared it.
  void* out = object.Get();
  EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(IID_IUnknown, &out));
  EXPECT_EQ(nullptr, out);
}

TEST_F(SceneFixture, EventsCarryTheChildsIdAndRequestsCarryMinusOne) {
  ProbeControl* control = scene->Probe(1);
  int marker = 0;
  EXPECT_EQ(0, control->ReportToParent(7, 42, &marker));  // the base scene ignores events
  scene->ReportToParent(8, 43, &marker);
  // One event, not two: the control's own report ended at the scene and was not passed on.
  ASSERT_EQ(1u, parent->Events().size());
  // Zero is the id the fixture gave the scene, and an event carries its sender's id as the source.
  EXPECT_EQ(0, parent->Events()[0].source);
  EXPECT_EQ(8, parent->Events()[0].code);
  EXPECT_EQ(43, parent->Events()[0].param);
  EXPECT_EQ(&marker, parent->Events()[0].data);

  // A request of a control passes through the scene to the top, with source -1.
  parent->Clear();
  EXPECT_EQ(1, control->RequestParent(BridgeRequestWindow, 0, nullptr));
  ASSERT_EQ(1u, parent->calls.size());
  EXPECT_EQ(-1, parent->calls[0].source);
  EXPECT_EQ(BridgeRequestWindow, parent->calls[0].code);

  // The focus request is answered by the scene itself.
  parent->Clear();
  // For this request the parameter is the id of the control to focus, here control 1.
  EXPECT_EQ(1, control->RequestParent(BridgeRequestSetFocus, 11, nullptr));
  EXPECT_EQ(11, scene->GetFocusId());
  EXPECT_TRUE(parent->Requests(BridgeRequestSetFocus).empty());

  // Without a parent there is nobody to ask, and both ways up answer 0.
  ComPtr<ProbeControl> orphan;
  ProbeControl::CreateInstance(&orphan, nullptr, 5);
  EXPECT_EQ(0, orphan->RequestParent(BridgeRequestWindow, 0, nullptr));
  EXPECT_EQ(0, orphan->ReportToParent(1, 0, nullptr));
}

TEST_F(SceneFixture, MoveFocusFollowsTheTabOrderAndWraps) {
  struct Case {
    const char* name;
    std::vector<bool> canFocus;
    int focusIndex;  // -1 none
    bool forward;
    int expectIndex;  // -1 none
  } cases[] = {
      {"forward from none", {true, true, true}, -1, true, 0},
      {"backward from none", {true, true, true}, -1, false, 2},
      {"forward skips", {true, false, true}, 0, true, 2},
      {"last wraps to first", {true, true, true}, 2, true, 0},
      {"first wraps to last", {true, true, true}, 0, false, 2},
      {"only one stays", {false, true, false}, 1, true, 1},
      {"only one stays backward", {false, true, false}, 1, false, 1},
      {"none focusable", {false, false, false}, 1, true, -1},
      {"focused control lost its tab stop", {true, false, false}, 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tab stops are set before the focus. SetFocusById does not check them, which lets the last
    // case start on control 1 although it is no longer a stop.
    for (int i = 0; i < 3; ++i) scene->Probe(i)->SetTabStop(c.canFocus[i]);
    scene->SetFocusById(c.focusIndex < 0 ? -1 : 10 + c.focusIndex);
    // Setting the focus may itself have asked for a repaint; clearing here leaves just MoveFocus
    // to be counted.
    parent->Clear();
    scene->MoveFocus(c.forward);
    EXPECT_EQ(c.expectIndex < 0 ? -1 : 10 + c.expectIndex, scene->GetFocusId());
    // One repaint is requested even when the focus ends where it was, as in the cases with a
    // single focusable control.
    EXPECT_EQ(1, parent->invalidations);
  }
  ComPtr<ProbeScene> empty;
  // With no controls there is nothing to wrap round to, and the search must still end, with the
  // focus at none.
  ProbeScene::s_controls = 0;
  ProbeScene::CreateInstance(&empty, parent.Get(), 1);
  empty->Initialize();
  empty->MoveFocus(true);
  EXPECT_EQ(-1, empty->GetFocusId());
}

TEST_F(SceneFixture, SetFocusByIdTakesAnyControlAndKeepsTheFocusForAnUnknownId) {
  scene->Probe(2)->SetTabStop(false);
  scene->SetFocusById(12);  // no tab-stop check
  EXPECT_EQ(12, scene->GetFocusId());
  parent->Clear();
  scene->SetFocusById(99);
  EXPECT_EQ(12, scene->GetFocusId());
  // The unknown id changes no focus but still causes one repaint request.
  EXPECT_EQ(1, parent->invalidations);
  scene->SetFocusById(-1);
  EXPECT_EQ(-1, scene->GetFocusId());
  // Activation gives the focus to the first control that can take it.
  scene->Probe(0)->SetEnabled(false);
  // The focus was cleared just above and control 0 is disabled, so the first candidate is control
  // 1, id 11.
  scene->Activate(true);
  EXPECT_EQ(11, scene->GetFocusId());
}

TEST_F(SceneFixture, KeysGoToTheFocusedControlThenToTabAndDefaultAction) {
  HWND window = nullptr;
  scene->SetFocusById(10);
  // TAB not taken by the control moves the focus; Shift+TAB moves it back.
  EXPECT_TRUE(scene->OnMessage(window, WM_KEYDOWN, VK_TAB, 0));
  EXPECT_EQ(11, scene->GetFocusId());
  BYTE keys[256];
  GetKeyboardState(keys);
  // The high bit of an entry marks the key as held down. This sets the thread's key state table,
  // so Shift+TAB can be tested without real input.
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  EXPECT_TRUE(scene->OnMessage(window, WM_KEYDOWN, VK_TAB, 0));
  // Released again straight away, or later key tests on this thread would still see Shift held.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(10, scene->GetFocusId());
  // Control 0 was offered the first TAB before the scene moved the focus away from it.
  EXPECT_EQ(WM_KEYDOWN, scene->Probe(0)->messages.back());

  // ENTER taken by the focused control never reaches the default action.
  scene->Probe(0)->takesKeys = true;
  EXPECT_TRUE(scene->OnMessage(window, WM_KEYDOWN, VK_RETURN, 0));
  EXPECT_EQ(0, scene->defaultActions);
  scene->Probe(0)->takesKeys = false;
  EXPECT_TRUE(scene->OnMessage(window, WM_KEYDOWN, VK_RETURN, 0));
  EXPECT_EQ(1, scene->defaultActions);
  // Characters go only to the focused control; a control never focused sees no key.
  EXPECT_FALSE(scene->OnMessage(window, WM_CHAR, 'a', 0));
  EXPECT_EQ(WM_CHAR, scene->Probe(0)->messages.back());
  EXPECT_FALSE(scene->OnMessage(window, 0x0109 /* WM_UNICHAR, the end of the key range */, 'b', 0));
  EXPECT_EQ(0x0109u, scene->Probe(0)->messages.back());
  EXPECT_TRUE(scene->Probe(2)->messages.empty());
}

TEST_F(SceneFixture, ContextMenuPointIsUnsignedAndIdleReachesTheScene) {
  // A menu asked for from the keyboard arrives as 65535, 65535, never as -1, -1.
  EXPECT_TRUE(scene->OnMessage(nullptr, WM_CONTEXTMENU, 0, MAKELPARAM(0xFFFF, 0xFFFF)));
  EXPECT_EQ(65535, scene->menuAt.x);
  EXPECT_EQ(65535, scene->menuAt.y);
  EXPECT_TRUE(scene->OnMessage(nullptr, WM_KICKIDLE, 0, 0));
  EXPECT_EQ(1, scene->idles);
  // Both messages are answered by the scene alone and are not offered to the controls.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(scene->Probe(i)->messages.empty());
}

TEST_F(SceneFixture, MouseMessagesAreOfferedInOrderUntilTakenAndNeverHandled) {
  // The point lies in the second control only.
  EXPECT_FALSE(scene->OnMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(15, 5)));
  // Control 0 was asked first and declined, since x = 15 lies outside its tile of 0 to 10. Control
  // 1 took the message, yet the scene still answers false.
  EXPECT_EQ(1u, scene->Probe(0)->messages.size());
  EXPECT_EQ(1u, scene->Probe(1)->messages.size());
  EXPECT_TRUE(scene->Probe(2)->messages.empty());  // taken before it
  // An invisible control takes nothing.
  scene->Probe(1)->SetVisible(false);
  scene->OnMessage(nullptr, WM_MOUSEMOVE, 0, At(15, 5));
  // With control 1 hidden nobody takes the message, so the offer runs on to the last control.
  EXPECT_EQ(1u, scene->Probe(2)->messages.size());
  // Negative coordinates never hit.
  EXPECT_FALSE(scene->Probe(0)->HitTest(-1, 5));
}

TEST_F(SceneFixture, GesturesGoToTheFocusedControlOrToAllInOrder) {
  int data = 0;
  // The last argument chooses the route: false offers the gesture to the focused control alone,
  // true to the controls in order until one takes it.
  EXPECT_FALSE(scene->OnGesture(nullptr, 1, &data, false));  // nobody focused
  scene->SetFocusById(11);
  scene->Probe(1)->takesGestures = true;
  EXPECT_TRUE(scene->OnGesture(nullptr, 1, &data, false));
  EXPECT_EQ(0, scene->Probe(0)->gestures);
  EXPECT_TRUE(scene->OnGesture(nullptr, 1, &data, true));
  EXPECT_EQ(1, scene->Probe(0)->gestures);
  // One gesture came by focus and one in order; having taken the second, this control kept it from
  // control 2.
  EXPECT_EQ(2, scene->Probe(1)->gestures);
  EXPECT_EQ(0, scene->Probe(2)->gestures);
}

// A controller on a real window, driven as a hosting dialog drives it.
struct ControllerFixture : ::testing::Test {
  void SetUp() override {
    ProbeScene::s_controls = 2;
    ProbeScene::s_fail = false;
    ProbeController::CreateInstance(&controller, nullptr, -1);
    window.reset(new TestWindow(200, 120, [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                  LRESULT* result) {
      // The window can receive messages while no controller is set, during its destruction for
      // example, hence the null checks here and below.
      if (message == WM_PAINT && controller) {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region. Without it Windows would go on sending WM_PAINT.
        BeginPaint(hwnd, &ps);
        controller->Render();
        EndPaint(hwnd, &ps);
        return true;
      }
      if (controller && controller->OnMessage(message, wParam, lParam)) {
        *result = controller->GetMessageResult();
        return true;
      }
      return false;
    }));
    ASSERT_NE(nullptr, window->Get());
    // The window is attached before the scene is built, so the controller already has its window
    // when Initialize runs.
    controller->AttachWindow(window->Get(), WM_APP_SCENE_RESULT);
    controller->Initialize();
  }
  // The controller goes first, while its window still exists. Left to member order the window
  // would be destroyed first, with the controller still answering its messages.
  void TearDown() override {
    controller.Reset();
    window.reset();
  }
  // With a null rectangle the call just tells whether a repaint is pending; FALSE keeps it from
  // erasing the background.
  bool HasUpdateRegion() { return GetUpdateRect(window->Get(), nullptr, FALSE) != FALSE; }
  ComPtr<ProbeController> controller;
  std::unique_ptr<TestWindow> window;
};

TEST_F(ControllerFixture, SingleSceneActivationRepaintsAndDeactivationDoesNot) {
  ProbeScene* scene = controller->GetTypedScene();
  // This controller has one scene, at index 0, so index 1 stands for no active scene.
  EXPECT_EQ(1, controller->GetActiveScene());
  controller->DrawScene();  // no render target yet: nothing drawn, nothing created
  EXPECT_EQ(0, scene->draws);
  EXPECT_FALSE(controller->HasRenderTarget());
  controller->SetActiveScene(0, false);
  EXPECT_EQ(0, controller->GetActiveScene());
  EXPECT_EQ(1, scene->activations);
  EXPECT_EQ(1, scene->layouts);
  EXPECT_FLOAT_EQ(200, scene->laidOut.right);
  EXPECT_EQ(10, scene->GetFocusId());
  EXPECT_GE(controller->frames, 1);  // updated at once

  int frames = controller->frames;
  controller->SetActiveScene(0, false);  // again: only a repaint
  EXPECT_EQ(1, scene->activations);
  EXPECT_EQ(frames + 1, controller->frames);

  // Clears repaints left over from the activation, so a pending region found below could come only
  // from the deactivation.
  ValidateRect(window->Get(), nullptr);
  controller->SetActiveScene(1, false);
  // The second call is Activate(false), which the probe counts as well.
  EXPECT_EQ(2, scene->activations);
  EXPECT_EQ(1, controller->GetActiveScene());
  EXPECT_EQ(nullptr, controller->GetActiveSceneObject());
  EXPECT_FALSE(HasUpdateRegion());
}

TEST_F(ControllerFixture, RequestsAreAnsweredByTheController) {
  controller->SetActiveScene(0, false);
  ProbeControl* control = controller->GetTypedScene()->Probe(0);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(window->Get()), control->RequestParent(BridgeRequestWindow));
  ID2D1HwndRenderTarget* target = nullptr;
  // The parameter carries the address of the pointer to fill. The target comes back with a
  // reference of its own, so the caller has to release it.
  ASSERT_EQ(1, control->RequestParent(BridgeRequestRenderTarget, reinterpret_cast<LONG_PTR>(&target)));
  ASSERT_NE(nullptr, target);
  EXPECT_EQ(window->Get(), target->GetHwnd());
  target->Release();
  ValidateRect(window->Get(), nullptr);
  EXPECT_EQ(1, control->RequestParent(BridgeRequestInvalidate, 0));
  EXPECT_TRUE(HasUpdateRegion());
  int frames = controller->frames;
  D2D1_RECT_F clip = D2D1::RectF(0, 0, 50, 50);
  EXPECT_EQ(1, control->RequestParent(BridgeRequestRenderClip, reinterpret_cast<LONG_PTR>(&clip)));
  // The clip is drawn within the request itself, not left to a later WM_PAINT.
  EXPECT_EQ(frames + 1, controller->frames);
  // A request code the controller does not know is answered with 0.
  EXPECT_EQ(0, control->RequestParent(42));
}

TEST_F(ControllerFixture, EraseIsSwallowedAndSizeLaysOutWithoutMakingATarget) {
  ProbeController* c = controller.Get();
  c->SetActiveScene(0, false);
  // Activation created a render target; dropping it sets up the state in which WM_SIZE must not
  // make a new one.
  c->DiscardDeviceResources();
  ProbeScene* scene = c->GetTypedScene();
  int layouts = scene->layouts;
  // No message has the value 0 in this test, so a 0 afterwards means that nothing was passed to
  // the scene.
  scene->lastMessage = 0;
  EXPECT_TRUE(c->OnMessage(WM_ERASEBKGND, 0, 0));
  EXPECT_EQ(0u, scene->lastMessage);  // never offered to the scene
  EXPECT_FALSE(c->OnMessage(WM_SIZE, 0, MAKELPARAM(200, 120)));
  EXPECT_EQ(layouts + 1, scene->layouts);
  EXPECT_EQ(static_cast<UINT>(WM_SIZE), scene->lastMessage);  // laid out, then passed on
  EXPECT_FALSE(c->HasRenderTarget());  // only an existing target is resized
  EXPECT_EQ(0, c->GetMessageResult());
  int draws = scene->draws;
  c->DrawScene();
  EXPECT_EQ(draws, scene->draws);  // drawn without a target: a no-op
  EXPECT_FALSE(c->HasRenderTarget());
  // Mouse messages are passed down but answered as not handled.
  EXPECT_FALSE(c->OnMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5)));
  EXPECT_EQ(WM_LBUTTONDOWN, c->GetTypedScene()->Probe(0)->messages.back());
}

namespace {

// Makes EndDraw of one render target report a lost device a given number of times,
// by giving the object a copy of its function table with that slot replaced.
constexpr int kEndDrawSlot = 49;  // IUnknown 3, ID2D1Resource 1, then ID2D1RenderTarget's order
using EndDrawFn = HRESULT(STDMETHODCALLTYPE*)(ID2D1RenderTarget*, D2D1_TAG*, D2D1_TAG*);
// The original function, which LosingEndDraw still calls. LoseDeviceOn has to store it before a
// frame is drawn on the patched target.
EndDrawFn g_realEndDraw = nullptr;
// How many more calls will report a loss. LosingEndDraw counts it down and passes the real result
// through once it reaches 0.
int g_lostFrames = 0;
// Static storage, because the patched target keeps pointing here long after LoseDeviceOn has
// returned.
void* g_patchedTable[64];

HRESULT STDMETHODCALLTYPE LosingEndDraw(ID2D1RenderTarget* self, D2D1_TAG* a, D2D1_TAG* b) {
  // The real EndDraw runs first in either case, so the BeginDraw before it is properly closed;
  // just the result is replaced.
  HRESULT hr = g_realEndDraw(self, a, b);
  if (g_lostFrames > 0) {
    --g_lostFrames;
    return D2DERR_RECREATE_TARGET;
  }
  return hr;
}

// Expects a target not patched before: on a patched one the saved function would be LosingEndDraw
// itself, and it would call itself without end.
void LoseDeviceOn(ID2D1HwndRenderTarget* target, int frames) {
  // A COM object begins with the pointer to its function table. Exchanging this pointer affects
  // the one object, while other targets go on using the original table.
  void** table = *reinterpret_cast<void***>(target);
  // The whole table is copied, because every later call on this target, not just EndDraw, goes
  // through the copy.
  std::copy(table, table + 60, g_patchedTable);
  g_realEndDraw = reinterpret_cast<EndDrawFn>(table[kEndDrawSlot]);
  g_patchedTable[kEndDrawSlot] = reinterpret_cast<void*>(&LosingEndDraw);
  *reinterpret_cast<void***>(target) = g_patchedTable;
  g_lostFrames = frames;
}

}  // namespace

TEST_F(ControllerFixture, ALostDeviceIsRebuiltAndTheFrameDrawnAgainOnce) {
  controller->SetActiveScene(0, false);
  for (int lost : {1, 2}) {
    SCOPED_TRACE(lost);
    ID2D1HwndRenderTarget* first = nullptr;
    ASSERT_EQ(1, controller->GetRenderTarget(&first));
    LoseDeviceOn(first, lost);
    // Gives back the reference from GetRenderTarget, so the controller's own reference decides
    // when the patched target dies.
    first->Release();
    int frames = controller->frames;
    D2D1_RECT_F clip = D2D1::RectF(0, 0, 20, 20);
    controller->HandleRequest(BridgeRequestRenderClip, reinterpret_cast<LONG_PTR>(&clip), nullptr);
    // With one loss, the first pass ends in the reported loss and the second draws on a new target
    // with the ordinary table, which makes two passes.
    EXPECT_EQ(frames + 2, controller->frames);  // never more than one repetition
    // The first target is gone; after one loss the second pass made a new one.
    ID2D1HwndRenderTarget* now = nullptr;
    ASSERT_EQ(1, controller->GetRenderTarget(&now));
    // Compares function tables, not object addresses, since a new target may be allocated where
    // the old one was.
    EXPECT_NE(reinterpret_cast<void*>(g_patchedTable), *reinterpret_cast<void**>(now));
    now->Release();
    // Drops any loss not used up, so none is carried over into another frame.
    g_lostFrames = 0;
  }
}

TEST_F(ControllerFixture, ADisabledWindowIsVeiledInHalfBlack) {
  controller->SetActiveScene(0, false);
  controller->Render();
  HDC dc = GetDC(window->Get());
  // The point lies outside the tiles, which cover 20 by 10 units here, so it shows the scene's red
  // background.
  COLORREF plain = GetPixel(dc, 150, 100);
  ReleaseDC(window->Get(), dc);
  if (plain != RGB(255, 0, 0)) GTEST_SKIP() << "window pixels of Direct2D frames are not readable through GDI here";
  EnableWindow(window->Get(), FALSE);
  controller->Render();
  dc = GetDC(window->Get());
  COLORREF veiled = GetPixel(dc, 150, 100);
  ReleaseDC(window->Get(), dc);
  // Enabled again before the checks, so the window is back in its normal state whatever they find.
  EnableWindow(window->Get(), TRUE);
  // Black at half opacity over red 255 leaves 127.5; the tolerance of 3 allows for rounding.
  EXPECT_NEAR(128, GetRValue(veiled), 3);
  EXPECT_EQ(0, GetGValue(veiled));
}

TEST(Controller, ASceneThatCannotBeBuiltThrowsAndLeavesNothingBehind) {
  ProbeScene::s_controls = 2;
  ProbeScene::s_fail = true;
  ComPtr<ProbeController> controller;
  ProbeController::CreateInstance(&controller, nullptr, -1);
  EXPECT_THROW(controller->Initialize(), std::exception);
  EXPECT_EQ(nullptr, controller->GetScene());
  // The one object left is the controller held here: the scene whose build failed has been
  // destroyed.
  EXPECT_EQ(1, g_alive);
  // These tests have no fixture to reset the static, so it is put back by hand for whichever test
  // comes next.
  ProbeScene::s_fail = false;
}

TEST(Controller, FailureTextQuotesTheExceptionOrStandsAlone) {
  // An empty exception text leaves just the general sentence, without the blank line and the
  // quotation marks.
  EXPECT_EQ(L"処理に失敗しました。", SceneFailureText(std::runtime_error("")));
  // The exception's text is in the ANSI code page (932 here).
  EXPECT_EQ(L"処理に失敗しました。\n\n『画像がありません』", SceneFailureText(std::runtime_error("\x89\xe6\x91\x9c\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1")));
  // The same 3 that the bookmark box returns from DoModal when its scene cannot be built.
  EXPECT_EQ(3, SceneBuildFailedResult);
}
