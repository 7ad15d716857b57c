// The stroke viewer base on its own: playback state under a test clock, the layer's
// real pixels (pen, eraser holes, a step back), the control bar's buttons and play
// position, and a window target that reports a lost device.
#include <windows.h>
#include <d2d1.h>
#include <gtest/gtest.h>
#include <wincodec.h>

#include <memory>
#include <vector>

#include "stroke/StrokeSet.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/board/strokeViewerHelper.h"

using namespace libstroke;

namespace {

constexpr uint32_t kRed = 0xFF0000FF;  // 0xAABBGGRR

class TestViewer : public strokeViewerHelper {
 public:
  std::vector<StrokeReplayCursor*> sources;
  std::vector<int> phases;
  void DrawLayer(ID2D1RenderTarget* target, int phase) override {
    phases.push_back(phase);
    if (target && phase == 0) target->Clear(D2D1::ColorF(1, 1, 1, 1));
  }
  void CollectSources(std::vector<StrokeReplayCursor*>& out) override {
    out.insert(out.end(), sources.begin(), sources.end());
  }
  void LayoutSources(ID2D1RenderTarget*, std::vector<SourcePlacement>& out) override {
    for (StrokeReplayCursor* c : sources) out.push_back({c, 0, 0, c->m_canvasWidth, c->m_canvasHeight});
  }
};

struct Pixel {
  uint8_t b, g, r, a;
  bool Clear() const { return !b && !g && !r && !a; }
  bool Red() const { return r == 0xFF && g == 0 && b == 0 && a == 0xFF; }
};

// Direct2D under Wine takes about a second to make a render target, so the suite
// shares one viewer (and its layer target) and every test starts it afresh.
class Viewer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    shared = new TestViewer;
    if (!shared->m_d2dFactory || !shared->m_wicFactory || !shared->EnsureLayerBitmap(933, 546))
      return;
    // The style is made on window creation; these tests have no window.
    const D2D1_STROKE_STYLE_PROPERTIES style = D2D1::StrokeStyleProperties(
        D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_FLAT, D2D1_LINE_JOIN_MITER, 10.0f);
    shared->m_d2dFactory->CreateStrokeStyle(style, nullptr, 0, &shared->m_strokeStyle);
    ready = true;
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }

  void SetUp() override {
    if (!ready) GTEST_SKIP() << "no Direct2D or WIC here";
    theApp.WriteProfileString("stroke", "speed", nullptr);
    v = shared;
    v->m_playing = v->m_back = v->m_finishNow = v->m_doubleSpeed = false;
    v->m_remainingSteps = 0;
    v->m_interval = 1000;
    v->m_now = [this] { return now; };
    v->m_sleep = [this](DWORD ms) { sleeps.push_back(ms); };
    cursor.Attach(&set);
    v->sources = {&cursor};
    v->RedrawLayer(false);  // a clear layer
  }
  void TearDown() override {
    if (!v) return;
    v->sources.clear();
    cursor.ReleaseBrush();
    delete v->m_controller;
    v->m_controller = nullptr;
  }

  void Line(uint32_t colour, float width, int32_t kind, int n, float x0, float y0, float dx,
            float dy, uint64_t duration) {
    Stroke* s = set.AddStroke(colour, width, kind);
    s->endTime = duration;
    for (int i = 0; i < n; ++i)
      s->AddPoint(i == 0 ? kPointDown : (i == n - 1 ? kPointUp : kPointMove), x0 + dx * i,
                  y0 + dy * i);
  }

  Pixel At(int x, int y) {
    std::vector<uint8_t> px(933 * 546 * 4);
    EXPECT_HRESULT_SUCCEEDED(v->m_layer->CopyPixels(nullptr, 933 * 4, UINT(px.size()), px.data()));
    const uint8_t* p = &px[(size_t(y) * 933 + x) * 4];
    return Pixel{p[0], p[1], p[2], p[3]};
  }

  // Idle calls until the playback stops (bounded).
  int RunToIdle(uint64_t stepMs) {
    int frames = 0;
    while (frames < 200 && v->StepAnimation()) {
      now += stepMs;
      ++frames;
    }
    return frames;
  }

  static inline TestViewer* shared = nullptr;
  static inline bool ready = false;
  TestViewer* v = nullptr;
  StrokeSet set;
  StrokeReplayCursor cursor;
  uint64_t now = 5000;
  std::vector<DWORD> sleeps;
};

TEST_F(Viewer, StepForwardPlaysAtTheClocksPace) {
  Line(kRed, 8, kStrokePen, 10, 100, 200, 50, 0, 1000);  // x 100..550 over 1 s
  Line(kRed, 8, kStrokePen, 3, 100, 300, 100, 0, 300);
  v->SeekAll(true);
  EXPECT_EQ(v->OnControllerCommand(1007, 0), 1);
  ASSERT_TRUE(v->m_playing);
  EXPECT_TRUE(v->StepAnimation());
  EXPECT_EQ(sleeps, std::vector<DWORD>{16});
  now += 500;
  EXPECT_TRUE(v->StepAnimation());
  EXPECT_TRUE(At(325, 200).Red());
  EXPECT_TRUE(At(475, 200).Clear());
  now += 600;
  RunToIdle(0);
  EXPECT_FALSE(v->m_playing);
  EXPECT_EQ(v->m_remainingSteps, 0);
  EXPECT_TRUE(At(525, 200).Red());
  EXPECT_TRUE(At(150, 300).Clear());  // one step: the second stroke waits
  EXPECT_EQ(cursor.m_position, 10u);
}

TEST_F(Viewer, AutomaticPlayWaitsItsIntervalBetweenStrokes) {
  theApp.WriteProfileString("stroke", "interval", "3");  // x 100 ms
  EXPECT_EQ(TestViewer().m_interval, 300);
  theApp.WriteProfileString("stroke", "interval", nullptr);
  EXPECT_EQ(TestViewer().m_interval, 1000);
  v->m_interval = 300;
  Line(kRed, 8, kStrokePen, 3, 100, 100, 100, 0, 200);
  Line(kRed, 8, kStrokePen, 3, 100, 300, 100, 0, 200);
  v->OnControllerCommand(1004, 0);
  EXPECT_EQ(v->m_remainingSteps, -1);
  EXPECT_EQ(v->m_pause, 300);
  // The first stroke plays; its end chains the next step, which starts with a wait.
  for (int i = 0; i < 20 && cursor.m_position < 6; ++i) {
    ASSERT_TRUE(v->StepAnimation());
    now += 250;
  }
  ASSERT_EQ(cursor.m_position, 6u);
  EXPECT_TRUE(At(150, 100).Red());
  uint64_t chained = v->m_stepStart;
  now = chained + 299;
  EXPECT_TRUE(v->StepAnimation());
  EXPECT_TRUE(At(150, 300).Clear());  // still waiting
  now = chained + 300 + 250;
  EXPECT_TRUE(v->StepAnimation());
  EXPECT_TRUE(At(150, 300).Red());
  RunToIdle(100);
  EXPECT_FALSE(v->m_playing);
  EXPECT_EQ(v->m_remainingSteps, 0);
}

TEST_F(Viewer, IntervalBelowZeroCountsAsZeroAndLargeOnesDoNotWrap) {
  const struct {
    const char* interval;
    int64_t expected;
  } cases[] = {{"-5", 0}, {"-1", 0}, {"0", 0}, {"30000000", 3000000000LL}};
  for (const auto& c : cases) {
    theApp.WriteProfileString("stroke", "interval", c.interval);
    EXPECT_EQ(TestViewer().m_interval, c.expected) << c.interval;
  }
  // Automatic play with a negative setting chains its steps at once.
  theApp.WriteProfileString("stroke", "interval", "-1");
  v->m_interval = TestViewer().m_interval;
  theApp.WriteProfileString("stroke", "interval", nullptr);
  Line(kRed, 8, kStrokePen, 3, 100, 100, 100, 0, 200);
  Line(kRed, 8, kStrokePen, 3, 100, 300, 100, 0, 200);
  v->OnControllerCommand(1004, 0);
  RunToIdle(250);
  EXPECT_FALSE(v->m_playing);
  EXPECT_EQ(cursor.m_position, 6u);
  EXPECT_TRUE(At(150, 300).Red());
}

TEST_F(Viewer, DoubleSpeedMultipliesTheClockAndHasAFloor) {
  struct Case {
    const char* speed;
    double expected;
    uint64_t after;
    bool drawnAt450;
  } cases[] = {{"4", 4.0, 250, true}, {"0", 0.1, 1000, false}, {"abc", 0.1, 1000, false}};
  for (const Case& c : cases) {
    theApp.WriteProfileString("stroke", "speed", c.speed);
    set.Clear();
      Line(kRed, 8, kStrokePen, 10, 100, 200, 50, 0, 1000);
    v->SeekAll(true);
    v->OnControllerCommand(1005, 0);
    EXPECT_TRUE(v->m_doubleSpeed);
    EXPECT_DOUBLE_EQ(v->m_speed, c.expected) << c.speed;
    EXPECT_EQ(v->m_remainingSteps, -1);
    v->StepAnimation();
    now += c.after;
    v->StepAnimation();
    EXPECT_EQ(At(450, 200).Red(), c.drawnAt450) << c.speed;
    v->m_finishNow = true;
    v->m_remainingSteps = 0;
    RunToIdle(0);
  }
  theApp.WriteProfileString("stroke", "speed", nullptr);
}

TEST_F(Viewer, ACommandWhilePlayingFinishesTheStepAndDropsTheChain) {
  Line(kRed, 8, kStrokePen, 10, 100, 200, 50, 0, 1000);
  Line(kRed, 8, kStrokePen, 3, 100, 300, 100, 0, 300);
  v->SeekAll(true);
  v->OnControllerCommand(1008, 2);  // two steps forward
  EXPECT_EQ(v->m_remainingSteps, 2);
  v->StepAnimation();
  EXPECT_EQ(v->OnControllerCommand(1009, 0), 1);  // "to the end" while playing: only finishes
  EXPECT_TRUE(v->m_finishNow);
  EXPECT_EQ(v->m_remainingSteps, 0);
  EXPECT_TRUE(v->StepAnimation());  // same clock: the whole stroke at once
  EXPECT_TRUE(At(525, 200).Red());
  EXPECT_FALSE(v->StepAnimation());
  EXPECT_FALSE(v->m_playing);
  EXPECT_FALSE(v->m_finishNow);
  EXPECT_TRUE(At(150, 300).Clear());  // the chain was dropped
}

// A negative count from the bar (a negative [stroke] step) is one step: it never chains
// on without a pause until nothing can step.
TEST_F(Viewer, NegativeStepCountTakesOneStep) {
  for (int i = 0; i < 4; ++i) Line(kRed, 8, kStrokePen, 3, 100, 100 + 50.0f * i, 100, 0, 300);
  for (LPARAM count : {-1, -5}) {
    v->SeekAll(true);
    v->RedrawLayer(false);
    EXPECT_EQ(v->OnControllerCommand(1008, count), 1);
    EXPECT_EQ(v->m_remainingSteps, 0) << count;
    now += 1000;
    RunToIdle(1000);
    EXPECT_FALSE(v->m_playing);
    EXPECT_EQ(cursor.m_position, 3u) << count << ": only the first stroke";
    EXPECT_TRUE(At(150, 150).Clear()) << count;
  }
}

// The layer's target goes after every eraser frame; the next one may be made at the same
// address, and a brush of the old target would fail its frame on Windows (Wine does not
// check whose a brush is). The cursor's brush goes with the target it was made on.
TEST_F(Viewer, ACursorsBrushGoesWithTheLayerTarget) {
  Line(kRed, 8, kStrokePen, 10, 100, 200, 50, 0, 1000);
  v->SeekAll(true);
  v->OnControllerCommand(1007, 0);
  now += 300;
  ASSERT_TRUE(v->StepAnimation());
  ASSERT_NE(nullptr, cursor.m_brush) << "drawn with a brush of the layer's target";
  ASSERT_NE(nullptr, v->m_layerTarget);
  const ID2D1RenderTarget* old = v->m_layerTarget;
  v->ClearEraserPixels(0, 0, 1, 1);  // as after an eraser frame
  EXPECT_EQ(nullptr, v->m_layerTarget);
  EXPECT_EQ(nullptr, cursor.m_brush);
  now += 300;
  ASSERT_TRUE(v->StepAnimation());  // a new target, maybe at the old address
  ASSERT_NE(nullptr, v->m_layerTarget);
  EXPECT_NE(nullptr, cursor.m_brush) << "a brush made on the new target";
  if (v->m_layerTarget == old) printf("the new layer target came at the old address\n");
  RunToIdle(1000);
  EXPECT_TRUE(At(525, 200).Red());
}

TEST_F(Viewer, StopDrawsWhereTheStepWasHeadingAndGoesIdle) {
  Line(kRed, 8, kStrokePen, 10, 100, 200, 50, 0, 1000);
  v->SeekAll(true);
  v->OnControllerCommand(1004, 0);
  v->StepAnimation();
  v->OnControllerCommand(1006, 0);
  EXPECT_FALSE(v->m_playing);
  EXPECT_EQ(v->m_remainingSteps, 0);
}

TEST_F(Viewer, LayerPixelsPenEraserAndBackStep) {
  Line(kRed, 10, kStrokePen, 2, 100, 100, 200, 0, 100);    // (100,100)-(300,100)
  Line(0, 12, kStrokeEraser, 2, 200, 40, 0, 120, 100);     // x = 200, y 40..160
  v->SeekAll(false);
  EXPECT_TRUE(At(150, 100).Red());
  EXPECT_TRUE(At(200, 100).Clear());  // the eraser is a hole, not a colour
  EXPECT_TRUE(At(200, 60).Clear());
  // One step back takes the eraser stroke away: the pen line is whole again.
  v->OnControllerCommand(1003, 0);
  ASSERT_TRUE(v->m_playing);
  RunToIdle(200);
  EXPECT_EQ(cursor.m_position, 2u);
  EXPECT_TRUE(At(200, 100).Red());
  // To the start: nothing drawn.
  v->OnControllerCommand(1001, 0);
  EXPECT_TRUE(At(150, 100).Clear());
  // To the start of stroke 1 (after the pen line): the line only.
  v->SeekToStroke(1);
  EXPECT_TRUE(At(150, 100).Red());
  EXPECT_EQ(cursor.m_position, 2u);
  v->SeekToStroke(-1);
  EXPECT_TRUE(At(200, 100).Clear());
}

TEST_F(Viewer, LayerGrowsOnlyWhenTooSmall) {
  TestViewer own;  // a layer of its own: the shared one keeps its size
  ASSERT_TRUE(own.EnsureLayerBitmap(933, 546));
  IWICBitmap* first = own.m_layer;
  EXPECT_TRUE(own.EnsureLayerBitmap(400, 300));
  EXPECT_EQ(own.m_layer, first);
  EXPECT_TRUE(own.EnsureLayerBitmap(1000, 300));
  ASSERT_NE(own.m_layer, nullptr);
  UINT w = 0, h = 0;
  own.m_layer->GetSize(&w, &h);
  EXPECT_EQ(w, 1000u);
  EXPECT_EQ(h, 300u);
}

class FakeBar : public StrokeControllerBar {
 public:
  explicit FakeBar(HWND window) : m_window(window) {}
  HWND GetHwnd() const override { return m_window; }
  bool IsSkipChecked() const override { return skip; }
  bool IsPlayingScheme() const override { return playing; }
  void SetPlayingScheme(bool p) override { playing = p; }
  HWND m_window;
  bool skip = false, playing = false;
};

TEST_F(Viewer, ControllerButtonsPlayPositionAndTracking) {
  Line(kRed, 8, kStrokePen, 3, 100, 100, 100, 0, 300);
  Line(kRed, 8, kStrokePen, 3, 100, 200, 100, 0, 300);
  Line(kRed, 8, kStrokePen, 3, 100, 300, 100, 0, 300);
  StrokeSet otherSet;
  StrokeReplayCursor other(&otherSet);
  Stroke* s = otherSet.AddStroke(kRed, 8, kStrokePen);
  s->AddPoint(kPointDown, 10, 10);
  s->AddPoint(kPointUp, 20, 10);
  v->sources = {&cursor, &other};

  EXPECT_EQ(v->GetPlayPosition(), 0);  // no bar
  EXPECT_FALSE(v->HasStrokes());
  HWND bar = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  for (int id = 1001; id <= 1009; ++id)
    CreateWindowA("BUTTON", "", WS_CHILD, 0, 0, 10, 10, bar, (HMENU)(INT_PTR)id, nullptr, nullptr);
  v->m_controller = new FakeBar(bar);
  EXPECT_TRUE(v->HasStrokes());

  auto enabled = [&](int id) { return IsWindowEnabled(GetDlgItem(bar, id)) != FALSE; };
  struct Case {
    size_t mine, others;
    int64_t position;
    bool back, forward;
  } cases[] = {
      {0, 0, 0, false, true},   // all at the start
      {9, 2, -1, true, false},  // all at the end
      {3, 0, 1, true, true},    // at the start of stroke 1
      {4, 2, 1, true, true},    // inside stroke 1; the other one's end is not counted first
      {0, 2, 1, true, true},    // first at start, second at end: from the second on (its stroke count)
      {9, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    cursor.m_position = c.mine;
    other.m_position = c.others;
    EXPECT_EQ(v->GetPlayPosition(), c.position) << c.mine << "/" << c.others;
    v->UpdateController(true);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(enabled(1001), c.back) << c.mine << "/" << c.others;
    EXPECT_EQ(enabled(1003), c.back);
    EXPECT_EQ(enabled(1004), c.forward);
    EXPECT_EQ(enabled(1009), c.forward);
    EXPECT_FALSE(enabled(1006));
  }
  v->m_remainingSteps = -1;
  v->UpdateController(true);
  EXPECT_TRUE(enabled(1006));
  EXPECT_FALSE(enabled(1004));
  v->m_remainingSteps = 0;

  theApp.m_areaZoomed = true;
  v->UpdateController(true);
  EXPECT_FALSE(IsWindowVisible(bar));
  theApp.m_areaZoomed = false;

  // Hidden around a capture, then put back as it was.
  v->UpdateController(true);
  EXPECT_TRUE(ShowWindowTracked(v, false));
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_FALSE(ShowWindowTracked(v, true));
  EXPECT_TRUE(IsWindowVisible(bar));
  EXPECT_FALSE(ShowWindowTracked(nullptr, true));

  // The skip box completes a step at once.
  static_cast<FakeBar*>(v->m_controller)->skip = true;
  v->sources = {&cursor};
  v->SeekAll(true);
  v->OnControllerCommand(1007, 0);
  EXPECT_TRUE(static_cast<FakeBar*>(v->m_controller)->playing);
  v->StepAnimation();
  EXPECT_TRUE(At(250, 100).Red());
  RunToIdle(0);
  EXPECT_FALSE(static_cast<FakeBar*>(v->m_controller)->playing);
  delete v->m_controller;
  v->m_controller = nullptr;
  DestroyWindow(bar);
}

// A window target that is a WIC bitmap target and reports a lost device a given number
// of times.
class LosingViewer : public TestViewer {
 public:
  int losses = 0;
  int created = 0;
  ID2D1RenderTarget* made = nullptr;  // handed out again on each creation
  bool CreateWindowTarget() override {
    ++created;
    made->AddRef();
    m_windowTarget = made;
    return true;
  }
  HRESULT EndWindowDraw(ID2D1RenderTarget* target) override {
    HRESULT hr = target->EndDraw();
    if (losses > 0) {
      --losses;
      return D2DERR_RECREATE_TARGET;
    }
    return hr;
  }
};

TEST(ViewerTarget, LostDeviceIsRetriedOnce) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  LosingViewer v;
  if (!v.m_wicFactory || !v.m_d2dFactory) GTEST_SKIP() << "no Direct2D or WIC here";
  IWICBitmap* surface = nullptr;
  ASSERT_HRESULT_SUCCEEDED(v.m_wicFactory->CreateBitmap(64, 64, GUID_WICPixelFormat32bppPBGRA,
                                                        WICBitmapCacheOnLoad, &surface));
  ASSERT_HRESULT_SUCCEEDED(v.m_d2dFactory->CreateWicBitmapRenderTarget(
      surface, D2D1::RenderTargetProperties(), &v.made));
  struct Case {
    int losses;
    bool shown;
    int created;
    std::vector<int> phases;
  } cases[] = {
      {0, true, 1, {0, 1}},
      {1, true, 2, {0, 1, 2, 0, 1}},
      {2, false, 2, {0, 1, 2, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    v.losses = c.losses;
    v.created = 0;
    v.phases.clear();
    if (v.m_windowTarget) {
      v.m_windowTarget->Release();
      v.m_windowTarget = nullptr;
    }
    EXPECT_EQ(v.RenderToWindow(), c.shown) << c.losses;
    EXPECT_EQ(v.created, c.created) << c.losses;
    EXPECT_EQ(v.phases, c.phases) << c.losses;
  }
  v.made->Release();
  surface->Release();
}

}  // namespace
