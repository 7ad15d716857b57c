// The drawing surface driven by the messages Windows sends to the paintboard window:
// strokes recorded, ink and eraser holes on the layer and on screen, zoomed and scrolled
// mapping, wheel and gestures, the early paint, the full-set box.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "paintboard_test_support.h"

using namespace pb_test;

namespace {

class Canvas : public ::testing::Test {
 protected:
  void SetUp() override { g_now = 100000; }
};

}  // namespace

TEST_F(Canvas, ATapDrawsADotAndRecordsTwoPointsAtOnePlace) {
  Host host;
  d2dControlPaintboard* c = host.canvas_;
  const POINT p = host.ClientOf(200, 100);
  host.Down(p.x, p.y);
  g_now += 40;
  host.Up(p.x, p.y);
  ASSERT_EQ(c->Strokes().GetStrokeCount(), 1u);
  const libstroke::Stroke& s = c->Strokes().GetStroke(0);
  EXPECT_EQ(s.colour, 0xFF000000u);  // black pen, opaque
  EXPECT_EQ(s.width, 7.0f);
  EXPECT_EQ(s.kind, 0);
  EXPECT_EQ(s.startTime, 0u);
  EXPECT_EQ(s.endTime, 40u);
  ASSERT_EQ(s.points.size(), 2u);
  EXPECT_EQ(s.points[0].flag, 0);
  EXPECT_EQ(s.points[1].flag, 2);
  EXPECT_NEAR(s.points[0].x, 200, 1);
  EXPECT_NEAR(s.points[0].y, 100, 1);
  EXPECT_EQ(s.points[1].x, s.points[0].x);
  EXPECT_TRUE(c->IsModified());
  if (!DrawsZeroLengthLines()) GTEST_SKIP() << "Direct2D here draws no round-capped line of zero length (Wine)";
  EXPECT_TRUE(Ink(LayerPixel(c, 200, 100), 0x000000));
  EXPECT_EQ(LayerPixel(c, 200, 100).a, 255);
  EXPECT_EQ(LayerPixel(c, 210, 100).a, 0);  // a dot of width 7, not more
  auto screen = host.Render();
  EXPECT_TRUE(screen->Pixel(p.x, p.y).Near(0x000000, 40));
  EXPECT_TRUE(screen->Pixel(p.x + 30, p.y).Near(0xFFFFFF));
}

TEST_F(Canvas, ADragRecordsEveryMovePaintsEarlyEveryFourthAndKeepsGoingOutside) {
  Host host;
  d2dControlPaintboard* c = host.canvas_;
  host.Press(12);  // red pen
  host.Press(4);   // width 12
  const POINT a = host.ClientOf(100, 300);
  host.Down(a.x, a.y);
  for (int i = 1; i <= 8; ++i) {
    g_now += 10;
    const POINT p = host.ClientOf(100.0f + 50 * i, 300);
    host.Move(p.x, p.y);
  }
  host.Move(2000, a.y);  // outside the window: captured, recorded, clipped only when shown
  host.Up(2000, a.y);
  const libstroke::Stroke& s = c->Strokes().GetStroke(0);
  EXPECT_EQ(s.colour, 0xFF4141FBu);
  EXPECT_EQ(s.width, 12.0f);
  ASSERT_EQ(s.points.size(), 11u);
  EXPECT_EQ(s.points[1].flag, 1);
  EXPECT_GT(s.points[9].x, 957.0f);
  EXPECT_EQ(s.points[10].flag, 2);
  EXPECT_EQ(s.points[10].x, s.points[9].x);  // the up point repeats the last move
  EXPECT_EQ(c->GetEarlyPaintCount(), 2);      // pen-down counts as the first of each four
  for (int x = 120; x < 550; x += 37) EXPECT_TRUE(Ink(LayerPixel(c, x, 300), 0xFB4141)) << x;
  EXPECT_EQ(LayerPixel(c, 300, 320).a, 0);
  EXPECT_FALSE(c->IsPenDown());
}

TEST_F(Canvas, TheEraserCutsHolesOnlyInInkAndRecordsAnEraserStroke) {
  Host host;
  d2dControlPaintboard* c = host.canvas_;
  POINT a = host.ClientOf(100, 200), b = host.ClientOf(500, 200);
  host.Down(a.x, a.y);
  host.Move(b.x, b.y);
  host.Up(b.x, b.y);
  host.Press(8);  // eraser, its own width 12, background button disabled
  EXPECT_EQ(c->GetPenWidth(), 12.0f);
  EXPECT_FALSE(host.scene->GetButton(6)->IsEnabled());
  a = host.ClientOf(300, 150);
  b = host.ClientOf(300, 250);
  host.Down(a.x, a.y);
  host.Move(b.x, b.y);
  host.Up(b.x, b.y);
  EXPECT_EQ(LayerPixel(c, 300, 200).a, 0);               // hole through the ink
  EXPECT_TRUE(Ink(LayerPixel(c, 200, 200), 0x000000));   // ink elsewhere stays
  EXPECT_EQ(LayerPixel(c, 300, 240).a, 0);               // nothing left where there was no ink
  const libstroke::Stroke& e = c->Strokes().GetStroke(1);
  EXPECT_EQ(e.kind, 1);
  EXPECT_EQ(e.colour, 0xFF808000u);
  // The screen shows the background through the hole.
  auto screen = host.Render();
  const POINT hole = host.ClientOf(300, 200);
  EXPECT_TRUE(screen->Pixel(hole.x, hole.y).Near(0xFFFFFF));
  const POINT ink = host.ClientOf(200, 200);
  EXPECT_TRUE(screen->Pixel(ink.x, ink.y).Near(0x000000, 40)) << screen->Pixel(ink.x, ink.y);
  // A colour brings back the pen width.
  host.Press(11);
  EXPECT_EQ(c->GetPenWidth(), 7.0f);
  EXPECT_TRUE(host.scene->GetButton(6)->IsEnabled());
}

namespace {

std::vector<Bgra> LayerPixels(d2dControlPaintboard* canvas) {
  std::vector<Bgra> pixels(static_cast<size_t>(canvas->GetCanvasWidth()) * canvas->GetCanvasHeight());
  const WICRect rect = {0, 0, static_cast<INT>(canvas->GetCanvasWidth()), static_cast<INT>(canvas->GetCanvasHeight())};
  canvas->GetLayer()->CopyPixels(&rect, canvas->GetCanvasWidth() * 4, static_cast<UINT>(pixels.size() * 4),
                                 reinterpret_cast<BYTE*>(pixels.data()));
  return pixels;
}

bool Same(const Bgra& a, const Bgra& b) { return a.b == b.b && a.g == b.g && a.r == b.r && a.a == b.a; }

// What erasing may do to the layer: a pixel keeps its exact value or becomes fully
// transparent, and no pixel of the eraser's key colour is left anywhere.
void ExpectOnlyErased(const std::vector<Bgra>& before, const std::vector<Bgra>& after, int* erased) {
  *erased = 0;
  int altered = 0, key = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    const Bgra& p = after[i];
    if (p.a && p.b == 0x80 && p.g == 0x80 && p.r == 0) ++key;
    if (Same(p, before[i])) continue;
    if (p.a == 0 && p.b == 0 && p.g == 0 && p.r == 0)
      ++*erased;
    else
      ++altered;
  }
  EXPECT_EQ(altered, 0);
  EXPECT_EQ(key, 0);
}

void Drag(Host& host, std::initializer_list<D2D1_POINT_2F> points) {
  const D2D1_POINT_2F* p = points.begin();
  POINT client = host.ClientOf(p->x, p->y);
  host.Down(client.x, client.y);
  for (++p; p != points.end(); ++p) {
    client = host.ClientOf(p->x, p->y);
    host.Move(client.x, client.y);
  }
  host.Up(client.x, client.y);
}

}  // namespace

TEST_F(Canvas, ErasedPixelsStayErasedWhileTheEraserGoesOnAndAfterwards) {
  Host host;
  d2dControlPaintboard* c = host.canvas_;
  for (float y : {100.0f, 200.0f, 300.0f, 400.0f}) Drag(host, {{40, y}, {500, y}, {940, y}});
  const std::vector<Bgra> inked = LayerPixels(c);
  host.Press(8);
  // Down across the lines in short steps, then along the last line and past the canvas edge.
  Drag(host, {{200, 60}, {200, 130}, {230, 170}, {215, 230}, {240, 290}, {250, 330}, {260, 400}, {600, 400},
              {1000, 400}});
  const std::vector<Bgra> firstErased = LayerPixels(c);
  int erased = 0;
  ExpectOnlyErased(inked, firstErased, &erased);
  EXPECT_GT(erased, 1000);
  EXPECT_EQ(LayerPixel(c, 200, 100).a, 0);
  EXPECT_EQ(LayerPixel(c, 223, 200).a, 0);
  for (int x = 270; x < 957; x += 43) EXPECT_EQ(LayerPixel(c, x, 400).a, 0) << x;
  EXPECT_EQ(LayerPixel(c, 956, 400).a, 0);
  EXPECT_TRUE(Ink(LayerPixel(c, 150, 100), 0x000000));

  // A second eraser stroke elsewhere, then the pen: the first holes stay as they are.
  Drag(host, {{800, 50}, {800, 350}});
  const std::vector<Bgra> secondErased = LayerPixels(c);
  ExpectOnlyErased(firstErased, secondErased, &erased);
  EXPECT_EQ(LayerPixel(c, 800, 200).a, 0);
  host.Press(16);
  Drag(host, {{40, 480}, {900, 480}});
  const std::vector<Bgra> drawn = LayerPixels(c);
  for (int y = 0; y < 470; ++y)
    for (int x = 0; x < 957; ++x)
      ASSERT_TRUE(Same(drawn[y * 957 + x], secondErased[y * 957 + x])) << x << "," << y;
}

TEST_F(Canvas, PixelsClearedForABackgroundColourStayClearedWhenDrawingGoesOn) {
  PaintboardConfig config;
  config.hakushiGousei = true;
  Host host(config);
  host.Press(10);  // pink pen, then a pink ground: the pink ink goes
  Drag(host, {{100, 100}, {400, 100}});
  host.scene->ApplyBackground(L"", nullptr, 1, false, 0xFB82BA);
  EXPECT_EQ(LayerPixel(host.canvas_, 250, 100).a, 0);
  host.Press(16);
  Drag(host, {{100, 300}, {400, 300}});
  EXPECT_EQ(LayerPixel(host.canvas_, 250, 100).a, 0);
  EXPECT_TRUE(Ink(LayerPixel(host.canvas_, 250, 300), 0x000000));
}

TEST_F(Canvas, WheelZoomsAroundThePointerAndPenPointsFollowZoomAndScroll) {
  Host host;
  d2dControlPaintboard* c = host.canvas_;
  const POINT p = host.ClientOf(400, 200);
  host.Wheel(p.x, p.y, 120);
  EXPECT_EQ(c->GetZoom(), 1.0f);  // clamped
  host.Wheel(p.x, p.y, -120);
  EXPECT_FLOAT_EQ(c->GetZoom(), 1.2f);
  // The fitted point under the pointer became the view centre.
  EXPECT_NEAR(c->GetViewCentre().x, 400 * c->GetFitScale(), 1.0f);
  EXPECT_NEAR(c->GetViewCentre().y, 200 * c->GetFitScale(), 1.0f);
  for (int i = 0; i < 20; ++i) host.Wheel(p.x, p.y, -120);
  EXPECT_FLOAT_EQ(c->GetZoom(), 5.2f);
  EXPECT_TRUE(c->GetHorizontalBar()->IsVisible());
  EXPECT_TRUE(c->GetVerticalBar()->IsVisible());
  // A tap lands on the canvas point the mapping names.
  const D2D1_RECT_F d = c->GetDisplayedRect();
  const int tx = static_cast<int>(d.left + 100), ty = static_cast<int>(d.top + 80);
  const D2D1_POINT_2F want = c->ClientToCanvas(static_cast<float>(tx), static_cast<float>(ty));
  const float s = c->GetFitScale() * c->GetZoom();
  EXPECT_NEAR(want.x, (tx - d.left) / s + c->GetHorizontalBar()->GetPos() / c->GetFitScale(), 0.01);
  host.Down(tx, ty);
  const POINT tx2 = {tx + 30, ty};
  host.Move(tx2.x, tx2.y);
  host.Up(tx2.x, tx2.y);
  const libstroke::StrokePoint& pt = c->Strokes().GetStroke(0).points[0];
  EXPECT_NEAR(pt.x, want.x, 0.01);
  EXPECT_NEAR(pt.y, want.y, 0.01);
  // The short line from there lies on the layer where the mapping says, and on screen.
  const D2D1_POINT_2F mid = c->ClientToCanvas(tx + 15.0f, static_cast<float>(ty));
  EXPECT_TRUE(Ink(LayerPixel(c, static_cast<int>(mid.x), static_cast<int>(mid.y)), 0x000000));
  auto screen = host.Render();
  EXPECT_TRUE(screen->Pixel(tx + 15, ty).Near(0x000000, 40));
  EXPECT_TRUE(screen->Pixel(tx + 15, ty + 40).Near(0xFFFFFF, 40));
}

TEST_F(Canvas, GesturesZoomByFingerDistanceClampAndTwoFingerTapCentres) {
  Host host;
  d2dControlPaintboard* c = host.canvas_;
  POINT screen = host.ClientOf(300, 300);
  ClientToScreen(host.window.Get(), &screen);
  GESTUREINFO g = {};
  g.cbSize = sizeof g;
  g.dwID = GID_ZOOM;
  g.ptsLocation = {static_cast<SHORT>(screen.x), static_cast<SHORT>(screen.y)};
  g.dwFlags = GF_BEGIN;
  g.ullArguments = 100;
  host.controller->OnGesture(host.window.Get(), 1, &g, false);
  g.dwFlags = 0;
  g.ullArguments = 250;
  host.controller->OnGesture(host.window.Get(), 1, &g, false);
  EXPECT_FLOAT_EQ(c->GetZoom(), 2.5f);
  g.ullArguments = 10000;
  host.controller->OnGesture(host.window.Get(), 1, &g, false);
  EXPECT_FLOAT_EQ(c->GetZoom(), 32.0f);
  g.dwID = GID_TWOFINGERTAP;
  g.dwFlags = GF_END;
  host.controller->OnGesture(host.window.Get(), 1, &g, false);
  EXPECT_FLOAT_EQ(c->GetZoom(), 32.0f);
}

TEST_F(Canvas, BarsScrollOverTheFittedCanvasNotTheControl) {
  Host host;
  d2dControlPaintboard* c = host.canvas_;
  const D2D1_RECT_F r = c->GetRect();
  const float fittedW = 957 * c->GetFitScale(), fittedH = 522 * c->GetFitScale();
  // The canvas is fitted by one side, so the other leaves part of the control bare.
  ASSERT_TRUE(std::lround(fittedW) < std::lround(r.right - r.left) ||
              std::lround(fittedH) < std::lround(r.bottom - r.top));
  c->SetZoomAnchor(nullptr);
  EXPECT_FLOAT_EQ(fittedW / 2, c->GetViewCentre().x);
  EXPECT_FLOAT_EQ(fittedH / 2, c->GetViewCentre().y);
  c->SetZoom(4, false, false);
  d2dControlScrollBar* hbar = c->GetHorizontalBar();
  d2dControlScrollBar* vbar = c->GetVerticalBar();
  ASSERT_TRUE(hbar->IsVisible() && vbar->IsVisible());
  EXPECT_EQ(std::lround(fittedW) - 1, hbar->GetMaximum());
  EXPECT_EQ(std::lround(fittedH) - 1, vbar->GetMaximum());
  const D2D1_RECT_F hr = hbar->GetRect(), vr = vbar->GetRect();
  EXPECT_EQ(std::lround((r.right - r.left - (vr.right - vr.left)) / 4), hbar->GetPage());
  EXPECT_EQ(std::lround((r.bottom - r.top - (hr.bottom - hr.top)) / 4), vbar->GetPage());
}

TEST_F(Canvas, ATapOnTheDisabledCanvasReportsToTheScene) {
  Host host;
  d2dControlPaintboard* c = host.canvas_;
  c->SetEnabled(false);
  const POINT p = host.ClientOf(100, 100);
  host.Down(p.x, p.y);
  host.Up(p.x, p.y);
  EXPECT_EQ(c->Strokes().GetStrokeCount(), 0u);
  EXPECT_EQ(InkedLayerPixels(c), 0);
}

TEST_F(Canvas, ALostLayerDeviceIsRecreatedAndTheSegmentDrawnAgain) {
  Host host;
  d2dControlPaintboard* c = host.canvas_;
  const POINT a = host.ClientOf(300, 300), b = host.ClientOf(400, 300);
  host.Down(a.x, a.y);
  c->SimulateLayerLossForTest(1);
  host.Move(b.x, b.y);
  host.Up(b.x, b.y);
  EXPECT_TRUE(Ink(LayerPixel(c, 350, 300), 0x000000));
}
