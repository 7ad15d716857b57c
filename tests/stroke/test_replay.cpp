// Replay of stroke sets onto a WIC-bitmap render target, checked on its pixels.
#include <gtest/gtest.h>
#include <windows.h>
#include <d2d1.h>
#include <wincodec.h>

#include <initializer_list>
#include <vector>

#include "stroke/StrokeReplayCursor.h"
#include "stroke/StrokeSet.h"

using namespace libstroke;

namespace {

constexpr UINT kWidth = 933;
constexpr UINT kHeight = 546;

struct Pixel {
  uint8_t b, g, r, a;
  bool Clear() const { return !b && !g && !r && !a; }
  bool Solid(uint8_t red, uint8_t green, uint8_t blue) const {
    return r == red && g == green && b == blue && a == 0xFF;
  }
};

// Direct2D under Wine takes about a second to make a render target, so the suite
// shares one layer and every test starts by clearing it.
class Replay : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&m_wic))) ||
        FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &m_d2d)) ||
        FAILED(m_wic->CreateBitmap(kWidth, kHeight, GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapCacheOnLoad, &m_bitmap)))
      return;
    const D2D1_STROKE_STYLE_PROPERTIES style = D2D1::StrokeStyleProperties(
        D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_FLAT, D2D1_LINE_JOIN_MITER, 10.0f);
    if (FAILED(m_d2d->CreateStrokeStyle(style, nullptr, 0, &m_style))) return;
    MakeTarget();
  }

  static void TearDownTestSuite() {
    for (IUnknown* p : std::initializer_list<IUnknown*>{m_style, m_target, m_bitmap, m_d2d, m_wic})
      if (p) p->Release();
    m_style = nullptr;
    m_target = nullptr;
    m_bitmap = nullptr;
    m_d2d = nullptr;
    m_wic = nullptr;
    CoUninitialize();
  }

  void SetUp() override {
    if (!m_target) GTEST_SKIP() << "no Direct2D render target on a WIC bitmap (no display?)";
    m_cursor.Attach(&m_set);
    Frame(true, [] {});
  }

  void TearDown() override { m_cursor.ReleaseBrush(); }

  static bool MakeTarget() {
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT,
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    return SUCCEEDED(m_d2d->CreateWicBitmapRenderTarget(m_bitmap, props, &m_target));
  }

  // One frame on the layer; `clear` empties it first, as the owners do for redraws.
  template <typename F>
  void Frame(bool clear, F draw) {
    m_target->BeginDraw();
    if (clear) m_target->Clear(D2D1::ColorF(0, 0, 0, 0));
    draw();
    ASSERT_HRESULT_SUCCEEDED(m_target->EndDraw());
    ReadPixels();
  }

  // What the layer's owner does after a frame: let go of the target, then punch the
  // eraser's key colour out of the bitmap.
  void ClearKeyPixels(bool wholeLayer) {
    m_target->Release();
    m_target = nullptr;
    if (wholeLayer)
      ASSERT_TRUE(ClearKeyColourPixels(m_bitmap));
    else
      ASSERT_TRUE(ClearKeyColourPixels(m_bitmap, m_cursor.m_dirtyLeft, m_cursor.m_dirtyTop,
                                       m_cursor.m_dirtyRight, m_cursor.m_dirtyBottom));
    ReadPixels();
    ASSERT_TRUE(MakeTarget());
  }

  void ReadPixels() {
    m_pixels.assign(kWidth * kHeight * 4, 0);
    ASSERT_HRESULT_SUCCEEDED(m_bitmap->CopyPixels(nullptr, kWidth * 4, UINT(m_pixels.size()), m_pixels.data()));
  }

  Pixel At(int x, int y) const {
    const uint8_t* p = &m_pixels[(size_t(y) * kWidth + x) * 4];
    return Pixel{p[0], p[1], p[2], p[3]};
  }

  // A straight stroke of `n` points from (x0, y) in steps of `dx`.
  Stroke* Line(uint32_t colour, float width, int32_t kind, int n, float x0, float y, float dx,
               uint64_t duration) {
    Stroke* s = m_set.AddStroke(colour, width, kind);
    s->endTime = duration;
    for (int i = 0; i < n; ++i)
      s->AddPoint(i == 0 ? kPointDown : (i == n - 1 ? kPointUp : kPointMove), x0 + dx * i, y);
    return s;
  }

  Stroke* Vertical(uint32_t colour, float width, int32_t kind, float x, float y0, float y1) {
    Stroke* s = m_set.AddStroke(colour, width, kind);
    s->AddPoint(kPointDown, x, y0);
    s->AddPoint(kPointUp, x, y1);
    return s;
  }

  static inline IWICImagingFactory* m_wic = nullptr;
  static inline ID2D1Factory* m_d2d = nullptr;
  static inline IWICBitmap* m_bitmap = nullptr;
  static inline ID2D1RenderTarget* m_target = nullptr;
  static inline ID2D1StrokeStyle* m_style = nullptr;
  StrokeSet m_set;
  StrokeReplayCursor m_cursor;
  std::vector<uint8_t> m_pixels;
};

constexpr uint32_t kRed = 0xFF0000FF;   // 0xAABBGGRR
constexpr uint32_t kBlue = 0xFFFF0000;

}  // namespace

TEST_F(Replay, PenPixelsAreSetAndEraserPixelsBecomeTransparent) {
  Line(kRed, 10, kStrokePen, 2, 100, 100, 200, 100);      // (100,100)-(300,100)
  Vertical(0, 12, kStrokeEraser, 200, 40, 160);
  Frame(true, [&] { m_cursor.DrawAll(m_target, m_style); });
  EXPECT_TRUE(At(150, 100).Solid(0xFF, 0, 0));
  EXPECT_TRUE(At(200, 100).Solid(0x24, 0x68, 0xAC));  // the key colour, before the pass
  EXPECT_EQ(m_cursor.m_dirtyLeft, 192.0f);
  EXPECT_EQ(m_cursor.m_dirtyTop, 32.0f);
  EXPECT_EQ(m_cursor.m_dirtyRight, 208.0f);
  EXPECT_EQ(m_cursor.m_dirtyBottom, 168.0f);

  ClearKeyPixels(false);
  EXPECT_TRUE(At(150, 100).Solid(0xFF, 0, 0));
  EXPECT_TRUE(At(250, 100).Solid(0xFF, 0, 0));
  EXPECT_TRUE(At(200, 100).Clear());  // erased through the pen stroke
  EXPECT_TRUE(At(200, 60).Clear());
  EXPECT_TRUE(At(600, 400).Clear());
}

TEST_F(Replay, PenStrokeInTheKeyColourSurvivesTheTransparencyPass) {
  const uint32_t keyColour = 0xFFAC6824;  // red 0x24, green 0x68, blue 0xAC
  Line(keyColour, 10, kStrokePen, 2, 100, 300, 200, 100);
  Vertical(0, 12, kStrokeEraser, 200, 250, 350);
  Frame(true, [&] { m_cursor.DrawAll(m_target, m_style); });
  ClearKeyPixels(true);
  EXPECT_TRUE(At(150, 300).Solid(0x24, 0x68, 0xAB));  // one step off in blue
  EXPECT_TRUE(At(280, 300).Solid(0x24, 0x68, 0xAB));
  EXPECT_TRUE(At(200, 300).Clear());
  // The data and the file keep the colour the student chose.
  EXPECT_EQ(m_set.GetStroke(0).colour, keyColour);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(m_set.Serialize(bytes));
  EXPECT_EQ(bytes[8 + 18], 0xAC);
  EXPECT_EQ(bytes[8 + 19], 0x68);
  EXPECT_EQ(bytes[8 + 20], 0x24);
}

TEST_F(Replay, DirtyBoxGrowsOnlyForEraserSegments) {
  Line(kRed, 6, kStrokePen, 3, 100, 100, 50, 100);
  Frame(true, [&] { m_cursor.DrawAll(m_target, m_style); });
  EXPECT_FALSE(m_cursor.HasDirtyBox());
  Stroke* eraser = m_set.AddStroke(0, 6, kStrokeEraser);
  eraser->AddPoint(kPointDown, 10, 10);
  eraser->AddPoint(kPointMove, 20, 30);
  Frame(true, [&] { m_cursor.DrawAll(m_target, m_style); });
  EXPECT_TRUE(m_cursor.HasDirtyBox());
  EXPECT_EQ(m_cursor.m_dirtyLeft, 5.0f);
  EXPECT_EQ(m_cursor.m_dirtyTop, 5.0f);
  EXPECT_EQ(m_cursor.m_dirtyRight, 25.0f);
  EXPECT_EQ(m_cursor.m_dirtyBottom, 35.0f);
}

TEST_F(Replay, ForwardStepPlaysAStrokeAtTheSpeedItWasDrawn) {
  Line(kRed, 8, kStrokePen, 10, 100, 200, 50, 1000);  // x = 100 .. 550, one point per 100 ms
  EXPECT_FALSE(m_cursor.StepStroke(true));  // nothing before position 0
  ASSERT_TRUE(m_cursor.StepStroke(false));
  EXPECT_EQ(m_cursor.m_position, 10u);
  int r = 0;
  Frame(true, [&] { r = m_cursor.PlayToTime(m_target, m_style, 0, false); });
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(At(125, 200).Clear());  // only the pen-down point so far
  Frame(false, [&] { r = m_cursor.PlayToTime(m_target, m_style, 500, false); });
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(At(125, 200).Solid(0xFF, 0, 0));
  EXPECT_TRUE(At(325, 200).Solid(0xFF, 0, 0));
  EXPECT_TRUE(At(400, 200).Clear());
  Frame(false, [&] { r = m_cursor.PlayToTime(m_target, m_style, 1000, false); });
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(At(525, 200).Solid(0xFF, 0, 0));
  Frame(false, [&] { r = m_cursor.PlayToTime(m_target, m_style, 1001, false); });
  EXPECT_EQ(r, -1);
  EXPECT_FALSE(m_cursor.StepStroke(false));  // at the end
}

TEST_F(Replay, FramesAreBoundedAndFinishCompletesTheStep) {
  Line(kRed, 8, kStrokePen, 400, 100, 200, 1, 400);  // x = 100 .. 499, one point per ms
  ASSERT_TRUE(m_cursor.StepStroke(false));
  int r = 0;
  // Far behind time, a frame still draws at most 49 segments.
  Frame(true, [&] { r = m_cursor.PlayToTime(m_target, m_style, 1000000, false); });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(m_set.GetCurrentPoint(), 49u);
  EXPECT_TRUE(At(140, 200).Solid(0xFF, 0, 0));
  EXPECT_TRUE(At(170, 200).Clear());
  // Finish draws the rest of the stroke in one call, and then the step is over.
  Frame(false, [&] { r = m_cursor.PlayToTime(m_target, m_style, 0, true); });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(m_set.GetCurrentPoint(), 400u);
  EXPECT_TRUE(At(490, 200).Solid(0xFF, 0, 0));
  Frame(false, [&] { r = m_cursor.PlayToTime(m_target, m_style, 0, true); });
  EXPECT_EQ(r, -1);
  // Taking the stroke back, one frame gives back at most 161 points.
  ASSERT_TRUE(m_cursor.StepStroke(true));
  Frame(true, [&] { r = m_cursor.PlayToTime(m_target, m_style, 1000000, false); });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(m_cursor.m_position, 400u - 161);
}

TEST_F(Replay, StrokeWithUntrustedTimesStillFinishes) {
  // Read from a file whose end time lies before its start: the stroke has no duration.
  StrokeSet source;
  Stroke* s = source.AddStroke(kRed, 8, kStrokePen);
  s->startTime = 100000;
  s->endTime = 5;
  for (int i = 0; i < 5; ++i) s->AddPoint(i ? kPointMove : kPointDown, 100.0f + 50 * i, 200);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(source.Serialize(bytes));
  ASSERT_TRUE(m_set.Parse(bytes.data(), bytes.size()));
  ASSERT_TRUE(m_cursor.StepStroke(false));
  int r = 0;
  Frame(true, [&] { r = m_cursor.PlayToTime(m_target, m_style, 0, false); });
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(At(275, 200).Solid(0xFF, 0, 0));  // all of it at once
  Frame(false, [&] { r = m_cursor.PlayToTime(m_target, m_style, 0, false); });
  EXPECT_EQ(r, -1);
}

TEST_F(Replay, BackStepTakesTheLastStrokeBackPointByPoint) {
  Line(kBlue, 8, kStrokePen, 3, 100, 100, 100, 300);  // an earlier stroke stays
  Line(kRed, 8, kStrokePen, 10, 100, 200, 50, 1000);
  m_cursor.SetPosition(false);
  ASSERT_EQ(m_cursor.m_position, 13u);
  ASSERT_TRUE(m_cursor.StepStroke(true));
  EXPECT_EQ(m_cursor.m_anchor, 3u);
  int r = 0;
  Frame(true, [&] { r = m_cursor.PlayToTime(m_target, m_style, 0, false); });
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(At(525, 200).Solid(0xFF, 0, 0));  // the whole stroke is still shown
  EXPECT_EQ(m_cursor.m_position, 11u);
  Frame(true, [&] { r = m_cursor.PlayToTime(m_target, m_style, 500, false); });
  EXPECT_EQ(r, 1);
  EXPECT_TRUE(At(425, 200).Solid(0xFF, 0, 0));  // points up to x = 450 still shown
  EXPECT_TRUE(At(475, 200).Clear());
  EXPECT_EQ(m_cursor.m_position, 6u);  // points due back by 500 ms are taken
  Frame(true, [&] { r = m_cursor.PlayToTime(m_target, m_style, 500, true); });  // skip
  EXPECT_EQ(r, -1);
  EXPECT_EQ(m_cursor.m_position, 3u);
  EXPECT_TRUE(At(250, 100).Solid(0, 0, 0xFF));
  EXPECT_TRUE(At(125, 200).Clear());
}

TEST_F(Replay, StepStrokesJumpsToStrokeBoundariesAndRedraws) {
  Line(kRed, 8, kStrokePen, 3, 100, 100, 100, 300);
  Line(kRed, 8, kStrokePen, 3, 100, 200, 100, 300);
  Line(kRed, 8, kStrokePen, 3, 100, 300, 100, 300);
  Frame(true, [&] { m_cursor.StepStrokes(m_target, m_style, 1); });
  EXPECT_EQ(m_cursor.m_position, 3u);
  EXPECT_TRUE(At(150, 100).Solid(0xFF, 0, 0));
  EXPECT_TRUE(At(150, 200).Clear());
  Frame(true, [&] { m_cursor.StepStrokes(m_target, m_style, 1); });
  EXPECT_EQ(m_cursor.m_position, 6u);
  EXPECT_TRUE(At(150, 200).Solid(0xFF, 0, 0));
  EXPECT_TRUE(At(150, 300).Clear());
  Frame(true, [&] { m_cursor.StepStrokes(m_target, m_style, -5); });
  EXPECT_EQ(m_cursor.m_position, 0u);
  EXPECT_TRUE(At(150, 100).Clear());
  m_cursor.m_position = 6;  // in the last stroke's first point
  Frame(true, [&] { m_cursor.StepStrokes(m_target, m_style, 1); });
  EXPECT_EQ(m_cursor.m_position, 9u);
  EXPECT_TRUE(At(150, 300).Solid(0xFF, 0, 0));
}

TEST_F(Replay, StrokeStartingWithAMoveIsDrawnFromThePreviousStrokesEnd) {
  Line(kRed, 8, kStrokePen, 2, 100, 100, 200, 100);  // ends at (300, 100)
  Stroke* s = m_set.AddStroke(kRed, 8, kStrokePen);
  s->AddPoint(kPointMove, 300, 200);
  Frame(true, [&] { m_cursor.DrawAll(m_target, m_style); });
  EXPECT_TRUE(At(300, 150).Solid(0xFF, 0, 0));
}

TEST(ReplayCursor, WithoutASetNothingIsDrawn) {
  StrokeReplayCursor cursor;
  EXPECT_FALSE(cursor.DrawNextSegment(nullptr, nullptr));
  EXPECT_FALSE(cursor.StepStroke(false));
  EXPECT_EQ(cursor.PlayToTime(nullptr, nullptr, 0, false), -1);
  cursor.StepStrokes(nullptr, nullptr, 1);
  cursor.DrawAll(nullptr, nullptr);
  EXPECT_FALSE(cursor.HasDirtyBox());
}
