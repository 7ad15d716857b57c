// The stroke player's frames, in one run over a 300-stroke work (every tenth stroke an
// eraser) at 933 x 546, each frame 10 segments:
// (a) an AnimateFrame layer frame against the same 10 segments drawn by the bare loop
//     of bench_stroke's BM_ReplaySegments (BeginDraw, DrawNextSegment, EndDraw);
// (b) that frame at stroke 290 against stroke 10: a forward step draws only its new
//     segments, whatever lies on the layer already;
// (c) RenderToWindow onto a bitmap target, and the eraser pass over the dirty union of
//     one eraser stroke against a pass over the whole layer.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_board_support.h"
#include "stroke/StrokeSet.h"
#include "teacher/board/wndStrokePlayer.h"

using namespace libstroke;

namespace {

constexpr int kStrokes = 300;
constexpr int kPoints = 11;  // 10 segments a stroke
constexpr int kWidth = 933, kHeight = 546;

StrokeSet MakeWork() {
  StrokeSet set;
  for (int i = 0; i < kStrokes; ++i) {
    const bool eraser = i % 10 == 5;
    Stroke* s = set.AddStroke(0xFF000000u | (i * 0x10305u), eraser ? 20.0f : 4.0f, eraser ? kStrokeEraser : kStrokePen);
    s->startTime = i * 1000ull;
    s->endTime = s->startTime + 500;
    const float y = float(20 + (i * 7) % 500);
    for (int k = 0; k < kPoints; ++k)
      s->AddPoint(k == 0 ? kPointDown : (k == kPoints - 1 ? kPointUp : kPointMove), float(40 + k * 80), y + float(k % 5));
  }
  return set;
}

// The player without a window: its layer is 933 x 546, and its window target (when
// wanted) a bitmap of the same size.
class BenchPlayer : public wndStrokePlayer {
 public:
  bool withWindow = false;
  IWICBitmap* frame = nullptr;
  ~BenchPlayer() override {
    if (frame) frame->Release();
  }

 protected:
  bool CreateWindowTarget() override {
    if (!withWindow) return false;
    if (!frame && FAILED(m_wicFactory->CreateBitmap(kWidth, kHeight, GUID_WICPixelFormat32bppPBGRA,
                                                    WICBitmapCacheOnLoad, &frame)))
      return false;
    return SUCCEEDED(m_d2dFactory->CreateWicBitmapRenderTarget(frame, D2D1::RenderTargetProperties(), &m_windowTarget));
  }
};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_PlayerFrames(benchmark::State& state) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    StrokeSet set = MakeWork();
    BenchPlayer player;
    player.SetCanvasSize(kWidth, kHeight);
    player.m_cursor.Attach(&set);
    uint64_t now = 0;
    player.m_now = [&] { return now; };
    player.m_sleep = [](DWORD) {};
    const D2D1_STROKE_STYLE_PROPERTIES styleProps = D2D1::StrokeStyleProperties(
        D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_FLAT, D2D1_LINE_JOIN_MITER, 10.0f);
    ID2D1RenderTarget* bare = nullptr;
    IWICBitmap* bareBitmap = nullptr;
    if (!player.m_d2dFactory || !player.m_wicFactory || !player.EnsureLayerBitmap(kWidth, kHeight) ||
        FAILED(player.m_d2dFactory->CreateStrokeStyle(styleProps, nullptr, 0, &player.m_strokeStyle)) ||
        FAILED(player.m_wicFactory->CreateBitmap(kWidth, kHeight, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad,
                                                 &bareBitmap)) ||
        FAILED(player.m_d2dFactory->CreateWicBitmapRenderTarget(
            bareBitmap,
            D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                         D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED)),
            &bare))) {
      state.SkipWithError("no Direct2D render target on a WIC bitmap (no display?)");
    } else {
      StrokeReplayCursor bareCursor(&set);
      // One layer frame drawing stroke n whole (its ten segments), as a forward step does.
      auto layerFrame = [&](size_t n) {
        player.m_cursor.m_position = set.PointsInFirstStrokes(n);
        player.m_playing = player.StartStep(false, 0);
        now = player.m_stepStart + 1000;  // past the stroke's end
        const auto start = Clock::now();
        player.AnimateFrame();
        return Seconds(start);
      };
      auto bareLoop = [&](size_t n) {
        size_t first = set.PointsInFirstStrokes(n), end = set.PointsInFirstStrokes(n + 1);
        set.SetRange(&first, &end);
        set.Rewind();
        const auto start = Clock::now();
        bare->BeginDraw();
        while (bareCursor.DrawNextSegment(bare, player.m_strokeStyle)) {
        }
        bare->EndDraw();
        return Seconds(start);
      };
      // The layer as it stands at stroke 290, for the eraser passes.
      player.SeekToStroke(290);
      layerFrame(10);  // the layer target made once, outside the figures
      bareLoop(10);
      double frame10 = 0, frame290 = 0, loop10 = 0, render = 0, union_ = 0, whole = 0;
      const size_t eraser = 285;
      // The window target is kept aside while the layer frames run, so AnimateFrame's
      // composition does not enter their figures; (c) measures it on its own.
      ID2D1RenderTarget* windowTarget = nullptr;
      for (auto _ : state) {
        const double f10 = layerFrame(10);
        frame10 += f10;
        frame290 += layerFrame(290);
        loop10 += bareLoop(10);
        player.withWindow = true;
        player.m_windowTarget = windowTarget;
        auto start = Clock::now();
        player.RenderToWindow();
        const double r = Seconds(start);
        if (windowTarget) render += r;  // the first one made the target
        windowTarget = player.m_windowTarget;
        player.m_windowTarget = nullptr;
        player.withWindow = false;
        // One eraser stroke's dirty box against the whole layer.
        StrokeReplayCursor& c = player.m_cursor;
        c.m_position = set.PointsInFirstStrokes(eraser);
        player.StartStep(false, 0);
        now = player.m_stepStart + 1000;
        player.AnimateFrame();  // leaves the stroke's dirty box on the cursor
        const float l = c.m_dirtyLeft, t = c.m_dirtyTop, r2 = c.m_dirtyRight, b = c.m_dirtyBottom;
        start = Clock::now();
        player.ClearEraserPixels(l, t, r2, b);
        union_ += Seconds(start);
        start = Clock::now();
        ClearKeyColourPixels(player.m_layer);
        whole += Seconds(start);
        layerFrame(10);  // the layer target the eraser pass released, made again
        state.SetIterationTime(f10);
      }
      player.m_windowTarget = windowTarget;
      render *= state.iterations() > 1 ? double(state.iterations()) / double(state.iterations() - 1) : 1.0;
      const double n = static_cast<double>(state.iterations());
      state.counters["layer_frame_us"] = 1e6 * frame10 / n;
      state.counters["bare_loop_us"] = 1e6 * loop10 / n;
      state.counters["a_frame_vs_loop"] = frame10 / loop10;            // within 2
      state.counters["b_290_vs_10"] = frame290 / frame10;              // within 1.2
      state.counters["render_us"] = 1e6 * render / n;
      state.counters["c_render_vs_frame"] = render / frame10;
      state.counters["eraser_union_us"] = 1e6 * union_ / n;
      state.counters["eraser_whole_us"] = 1e6 * whole / n;
      state.counters["c_union_vs_whole"] = union_ / whole;
      bareCursor.ReleaseBrush();
    }
    if (bare) bare->Release();
    if (bareBitmap) bareBitmap->Release();
    player.m_cursor.ReleaseBrush();
  }
  CoUninitialize();
}
BENCHMARK(BM_PlayerFrames)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

appTavLumora theApp(PrepareBenchProgramFolder("tavlumora_bench_player"));
