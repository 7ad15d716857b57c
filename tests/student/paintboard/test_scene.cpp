// The drawing screen: widths and colours, the boxes of clear, background and send, the
// replay states driven by idle calls, the layout, and screenshots of styles 1 and 2.
#include <gtest/gtest.h>

#include "paintboard_test_support.h"

using namespace pb_test;

namespace {

class Scene : public ::testing::Test {
 protected:
  // The button pictures are put in a module once for all the cases (it is a copy of the program).
  static void SetUpTestSuite() { art = LoadButtonArt().release(); }
  static void TearDownTestSuite() {
    delete art;
    art = nullptr;
  }
  void SetUp() override {
    g_now = 100000;
    theResourceFactory.SetResourceModule(art->Get());
  }
  void TearDown() override { theResourceFactory.SetResourceModule(nullptr); }
  static ResourceModule* art;
};
ResourceModule* Scene::art = nullptr;

void Line(Host& host, float x0, float y0, float x1, float y1, int steps, uint64_t msPerStep) {
  POINT a = host.ClientOf(x0, y0);
  host.Down(a.x, a.y);
  for (int i = 1; i <= steps; ++i) {
    g_now += msPerStep;
    POINT p = host.ClientOf(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    host.Move(p.x, p.y);
  }
  host.Up(0, 0);
}

}  // namespace

TEST_F(Scene, WidthAndColourButtonsSetPenAndEraser) {
  Host host;
  d2dScenePaintboard* s = host.scene;
  d2dControlPaintboard* c = host.canvas_;
  // Start: black pen, width 7 selected.
  EXPECT_TRUE(s->GetButton(16)->IsSelected());
  EXPECT_TRUE(s->GetButton(3)->IsSelected());
  EXPECT_EQ(c->GetPenWidth(), 7.0f);
  struct Step {
    int press;
    float width;
    bool eraser;
    uint32_t rgb;
  } steps[] = {
      {2, 3, false, 0x000000},   {10, 3, false, 0xFB82BA}, {8, 12, true, 0x008080},  // eraser keeps its own
      {2, 3, true, 0x008080},    {13, 3, false, 0xFBFB00}, {8, 3, true, 0x008080},   // width 2 stuck to the eraser
      {4, 12, true, 0x008080},   {9, 3, false, 0xFFFFFF},  {3, 7, false, 0xFFFFFF},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.press);
    host.Press(st.press);
    EXPECT_EQ(c->GetPenWidth(), st.width);
    EXPECT_EQ(c->IsEraser(), st.eraser);
    const D2D1_COLOR_F pc = c->GetPenColour();
    const uint32_t rgb = uint32_t(pc.r * 255 + 0.5f) << 16 | uint32_t(pc.g * 255 + 0.5f) << 8 | uint32_t(pc.b * 255 + 0.5f);
    EXPECT_EQ(rgb, st.rgb);
    for (int b = 8; b <= 16; ++b)
      if (st.press >= 8) {
        EXPECT_EQ(s->GetButton(b)->IsSelected(), b == st.press) << b;
      }
    EXPECT_EQ(s->GetButton(6)->IsEnabled(), !st.eraser);
  }
  EXPECT_EQ(s->SelectWidth(99), 3);  // any other id counts as 3 (width 7)
  EXPECT_EQ(c->GetPenWidth(), 7.0f);
}

TEST_F(Scene, ClearAsksAndClearsAndLeavesTheCanvasModified) {
  Host host;
  Line(host, 100, 100, 300, 100, 4, 10);
  host.prompts.answers = {2};
  host.Press(5);
  ASSERT_EQ(host.prompts.asked.size(), 1u);
  EXPECT_EQ(host.prompts.asked[0].title, L"消去確認");
  EXPECT_EQ(host.prompts.asked[0].text, L"描いている内容を消去しますが、よろしいですか？");
  EXPECT_EQ(host.prompts.asked[0].first, L"はい");
  EXPECT_EQ(host.prompts.asked[0].second, L"いいえ");
  EXPECT_EQ(host.canvas_->Strokes().GetStrokeCount(), 1u);
  host.prompts.answers = {1};
  host.Press(5);
  EXPECT_EQ(host.canvas_->Strokes().GetStrokeCount(), 0u);
  EXPECT_EQ(InkedLayerPixels(host.canvas_), 0);
  EXPECT_TRUE(host.canvas_->IsModified());  // the empty drawing replaces the old recovery file
}

TEST_F(Scene, BackgroundFillAndSendAskWithTheirTexts) {
  Host host;
  host.scene->SetBackgroundAllowed(true);
  host.Press(12);
  host.prompts.answers = {1, 1};
  host.Press(6);
  host.Press(17);
  ASSERT_EQ(host.prompts.asked.size(), 2u);
  EXPECT_EQ(host.prompts.asked[0].title, L"バックの色ぬり");
  EXPECT_EQ(host.prompts.asked[0].text, L"今選んでいるペンの色でバックをぬりますが、いいですか？");
  EXPECT_EQ(host.prompts.asked[1].title, L"送信");
  EXPECT_EQ(host.prompts.asked[1].text, L"送信します。良いですか？");
  const D2D1_COLOR_F bg = host.canvas_->GetBackgroundColour();
  EXPECT_NEAR(bg.r, 0xFB / 255.0f, 0.01);
  EXPECT_NEAR(bg.g, 0x41 / 255.0f, 0.01);
  EXPECT_EQ(host.controller->results, std::vector<int>{1});
  // Declined or closed underneath: nothing is sent.
  host.prompts.answers = {2, -1};
  host.Press(17);
  host.Press(17);
  EXPECT_EQ(host.controller->results, std::vector<int>{1});
  host.Press(1);  // view the distributed picture
  EXPECT_EQ(host.controller->results, (std::vector<int>{1, 0}));
}

TEST_F(Scene, PictureModeSendsOnlyAfterABackgroundWasChosen) {
  Host host;
  host.scene->SetBackgroundAllowed(true);
  ASSERT_TRUE(host.scene->ApplyBackground(L"", nullptr, 2, false, 0xFFFFFF));
  EXPECT_FALSE(host.scene->HasChosenBackground());
  EXPECT_FALSE(host.scene->GetButton(1)->IsVisible());
  EXPECT_TRUE(host.scene->GetButton(6)->IsVisible());
  host.prompts.chosen = L"C:\\pictures\\noextension";
  host.Press(17);  // chooser instead of the send question
  EXPECT_EQ(host.prompts.choices, 1);
  EXPECT_TRUE(host.prompts.asked.empty());
  EXPECT_FALSE(host.scene->HasChosenBackground());  // a path without extension is not a choice
  host.prompts.chosen = L"C:\\pictures\\cat.png";
  host.Press(6);
  EXPECT_TRUE(host.scene->HasChosenBackground());
  EXPECT_TRUE(host.canvas_->IsModified());
  host.prompts.answers = {1};
  host.Press(17);
  EXPECT_EQ(host.controller->results, std::vector<int>{1});
}

TEST_F(Scene, ReplayPlaysAtTheRecordedPacePausesResumesAndFinishesOnATap) {
  Host host;
  Line(host, 100, 100, 400, 100, 10, 30);  // 300 ms
  g_now += 5000;
  Line(host, 100, 300, 400, 300, 10, 30);
  const int full = InkedLayerPixels(host.canvas_);
  ASSERT_GT(full, 0);
  host.Press(7);
  EXPECT_EQ(host.scene->GetReplayState(), 1);
  EXPECT_TRUE(host.scene->GetButton(7)->IsSelected());
  EXPECT_TRUE(host.scene->GetButton(7)->IsEnabled());
  for (int id : {1, 2, 5, 8, 16, 17}) EXPECT_FALSE(host.scene->GetButton(id)->IsEnabled()) << id;
  EXPECT_FALSE(host.canvas_->IsEnabled());
  EXPECT_EQ(InkedLayerPixels(host.canvas_), 0);
  // One second of pause before the first stroke.
  g_now += 999;
  EXPECT_TRUE(host.scene->OnIdle());
  EXPECT_EQ(InkedLayerPixels(host.canvas_), 0);
  g_now += 151;  // half of the first stroke
  EXPECT_TRUE(host.scene->OnIdle());
  EXPECT_TRUE(Ink(LayerPixel(host.canvas_, 150, 100), 0x000000));
  EXPECT_EQ(LayerPixel(host.canvas_, 350, 100).a, 0);
  // Pause: idle calls do nothing, the button toggles back and resumes after a second.
  host.Press(7);
  EXPECT_EQ(host.scene->GetReplayState(), 3);
  EXPECT_FALSE(host.scene->GetButton(7)->IsSelected());
  EXPECT_FALSE(host.scene->OnIdle());
  host.Press(7);
  EXPECT_EQ(host.scene->GetReplayState(), 1);
  g_now += 500;
  host.scene->OnIdle();
  EXPECT_EQ(LayerPixel(host.canvas_, 350, 100).a, 0);
  // A tap on the disabled canvas draws the rest at once and stops.
  const POINT p = host.ClientOf(500, 200);
  host.Down(p.x, p.y);
  host.Up(p.x, p.y);
  EXPECT_EQ(host.scene->GetReplayState(), 2);
  EXPECT_EQ(InkedLayerPixels(host.canvas_), full);
  for (int id : {1, 2, 5, 8, 16, 17}) EXPECT_TRUE(host.scene->GetButton(id)->IsEnabled()) << id;
  EXPECT_TRUE(host.canvas_->IsEnabled());
  EXPECT_EQ(host.canvas_->Strokes().GetStrokeCount(), 2u);  // the tap drew nothing
}

TEST_F(Scene, ReplayRunsToItsEndOnIdleCallsAndKeepsDisabledControlsDisabled) {
  Host host;
  Line(host, 100, 100, 400, 100, 5, 20);
  host.Press(8);  // eraser chosen: background button disabled before the replay
  host.Press(7);
  int calls = 0;
  while (host.scene->OnIdle() && calls < 1000) {
    g_now += 50;
    ++calls;
  }
  EXPECT_LT(calls, 1000);
  EXPECT_EQ(host.scene->GetReplayState(), 2);
  EXPECT_FALSE(host.scene->GetButton(6)->IsEnabled());  // restored to what it was
  EXPECT_TRUE(host.scene->GetButton(5)->IsEnabled());
  EXPECT_TRUE(Ink(LayerPixel(host.canvas_, 250, 100), 0x000000));
}

TEST_F(Scene, RestartQuestionOnlyOnThePausedReplayButton) {
  Host host;
  Line(host, 100, 100, 400, 100, 5, 20);
  const D2D1_RECT_F r = host.scene->GetButton(7)->GetRect();
  POINT on = {static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
  ClientToScreen(host.window.Get(), &on);
  EXPECT_FALSE(host.scene->OnContextMenu(host.window.Get(), on));  // stopped: the main menu
  host.Press(7);
  host.Press(7);  // paused
  POINT off = {5, 5};
  ClientToScreen(host.window.Get(), &off);
  EXPECT_FALSE(host.scene->OnContextMenu(host.window.Get(), off));
  host.prompts.answers = {1};
  EXPECT_TRUE(host.scene->OnContextMenu(host.window.Get(), on));
  ASSERT_EQ(host.prompts.asked.size(), 1u);
  EXPECT_EQ(host.prompts.asked[0].text, L"最初から再生しますか？");
  EXPECT_EQ(host.scene->GetReplayState(), 1);
  EXPECT_EQ(InkedLayerPixels(host.canvas_), 0);  // from the beginning
}

TEST_F(Scene, WithoutStrokeModeThereIsNoReplay) {
  Host host(PaintboardConfig(), false);
  EXPECT_FALSE(host.scene->GetButton(7)->IsVisible());
  EXPECT_EQ(host.scene->GetReplayState(), 0);
  host.Press(7);
  host.Press(18);
  EXPECT_EQ(host.scene->GetReplayState(), 0);
}

TEST_F(Scene, LayoutFollowsTheReferenceGridAtEachSize) {
  struct Case {
    int width, height;
  } cases[] = {{1024, 600}, {1366, 768}, {800, 600}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.width);
    Host host;
    host.scene->Layout(D2D1::RectF(0, 0, float(k.width), float(k.height)));
    const float s = std::min(k.height / 600.0f, k.width / 1024.0f);
    const float left = (k.width - 1024 * s) / 2, top = (k.height - 600 * s) / 2;
    const D2D1_RECT_F canvas = host.canvas_->GetRect();
    EXPECT_NEAR(canvas.left, left + 90 * s, 0.01);
    EXPECT_NEAR(canvas.top, top + s, 0.01);
    EXPECT_NEAR(canvas.right, left + 1024 * s - s, 0.01);
    EXPECT_NEAR(canvas.bottom, top + 600 * s - 53 * s, 0.01);
    // Column: button 1 at 24 s, button 2 24 s under it, 3 and 4 12 s apart; 8 on the bottom.
    const D2D1_RECT_F b1 = host.scene->GetButton(1)->GetRect(), b2 = host.scene->GetButton(2)->GetRect();
    const D2D1_RECT_F b3 = host.scene->GetButton(3)->GetRect(), b8 = host.scene->GetButton(8)->GetRect();
    EXPECT_NEAR(b1.top, top + 24 * s, 0.01);
    EXPECT_NEAR(b2.top, b1.bottom + 24 * s, 0.01);
    EXPECT_NEAR(b3.top, b2.bottom + 12 * s, 0.01);
    EXPECT_NEAR(b8.bottom, top + 600 * s, 0.01);
    EXPECT_NEAR((b1.left + b1.right) / 2, left + 45 * s, 0.01);
    EXPECT_LE(b1.right - b1.left, 90 * s + 0.01);
    // Colour row: 4 s apart from the column on; send button 36 pixels in from the right.
    const D2D1_RECT_F c9 = host.scene->GetButton(9)->GetRect(), c10 = host.scene->GetButton(10)->GetRect();
    EXPECT_NEAR(c9.left, left + 94 * s, 0.01);
    EXPECT_NEAR(c10.left, c9.right + 4 * s, 0.01);
    EXPECT_LE(c9.bottom - c9.top, 53 * s + 0.01);
    EXPECT_NEAR(host.scene->GetButton(17)->GetRect().right, left + 1024 * s - 36, 0.01);
    // Press and hold is off over the canvas only.
    EXPECT_FALSE(host.scene->AllowsPressAndHold({static_cast<LONG>(canvas.left + 10), static_cast<LONG>(canvas.top + 10)}));
    EXPECT_TRUE(host.scene->AllowsPressAndHold({static_cast<LONG>(b1.left + 2), static_cast<LONG>(b1.top + 2)}));
  }
}

TEST_F(Scene, ScreenshotsOfStylesOneAndTwoWithADrawing) {
  CreateDirectoryW(ScreenshotPath("").c_str(), nullptr);
  for (int style : {1, 2}) {
    PaintboardConfig config;
    config.style = style;
    Host host(config);
    host.scene->SetBackgroundAllowed(true);
    host.scene->ApplyBackground(L"", nullptr, 1, false, 0xFFFFFF);
    host.Press(11);
    host.Press(4);
    Line(host, 120, 120, 420, 260, 12, 20);
    host.Press(12);
    host.Press(2);
    Line(host, 500, 100, 820, 400, 12, 20);
    host.Press(14);
    host.Press(3);
    Line(host, 200, 400, 700, 420, 12, 20);
    host.Press(8);
    Line(host, 300, 150, 300, 260, 6, 20);
    auto picture = host.Render();
    // The panel colour of the style shows beside the tool column.
    const uint32_t panel = style == 1 ? 0x006837 : 0xA0B9CD;
    EXPECT_TRUE(picture->Pixel(2, 590).Near(panel)) << picture->Pixel(2, 590);
    const std::string name = "paintboard_style" + std::to_string(style) + ".png";
    EXPECT_TRUE(theResourceFactory.EncodePngFile(picture->Bitmap(), ScreenshotPath(name.c_str())));
    std::printf("screenshot: %s/%s\n", SCREENSHOT_DIR, name.c_str());
  }
}
