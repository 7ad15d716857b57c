// The teacher's pen on a 1600 x 900 layer: 250 moves, each drawn through the layer's
// mouse handling and blitted over the owner's picture, measured against the bare GDI work
// of the same moves (one polygon and one masked blit each) in the same run; and the grid's
// whole selection-display frame per move.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_board_support.h"
#include "teacher/board/DrawingLayer.h"
#include "teacher/board/ctrlPresentThumbnail.h"

namespace {

// Each move blits the whole surface on either side, so the count sets the run's length and
// not the ratio: 250 keep an iteration within seconds on a loaded machine under Wine.
constexpr int kWidth = 1600, kHeight = 900, kMoves = 250;

// A box the grid would show (its layer's device context failing) is counted, not shown.
int g_boxes = 0;
int CountBox(const char*, unsigned) {
  ++g_boxes;
  return IDOK;
}

POINT MovePoint(int i) { return {100 + (i * 7) % 1400, 100 + (i * 3) % 700}; }

struct PenSetup {
  CWnd owner;
  DrawingLayer layer;
  HDC target = nullptr;       // the owner's picture
  HDC bareLayer = nullptr;    // the bare loop's colour layer and mask
  HDC bareMask = nullptr;
  HBITMAP maskBitmap = nullptr;
  bool ready = false;
  PenSetup() {
    if (!owner.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                        nullptr))
      return;
    layer.m_tool = DrawingLayer::kPen;
    layer.m_penWidth = 3;
    if (!layer.Create(owner.m_hWnd)) return;
    HDC screen = GetDC(owner.m_hWnd);
    target = CreateCompatibleDC(screen);
    SelectObject(target, CreateCompatibleBitmap(screen, kWidth, kHeight));
    bareLayer = CreateCompatibleDC(screen);
    SelectObject(bareLayer, CreateCompatibleBitmap(screen, kWidth, kHeight));
    bareMask = CreateCompatibleDC(screen);
    maskBitmap = CreateBitmap(kWidth, kHeight, 1, 1, nullptr);
    ReleaseDC(owner.m_hWnd, screen);
    SelectObject(bareLayer, CreatePen(PS_INSIDEFRAME, 1, RGB(255, 0, 0)));
    SelectObject(bareLayer, CreateSolidBrush(RGB(255, 0, 0)));
    SelectObject(bareMask, GetStockObject(WHITE_PEN));
    SelectObject(bareMask, GetStockObject(WHITE_BRUSH));
    ready = true;
  }
  // The same hexagons as the layer's, straight into a DC.
  void BareMoves() {
    HGDIOBJ old = SelectObject(bareMask, maskBitmap);
    for (int i = 1; i < kMoves; ++i) {
      POINT f = MovePoint(i - 1), a = MovePoint(i);
      POINT v[6] = {{f.x, f.y}, {f.x, f.y + 2}, {a.x, a.y + 2}, {a.x + 2, a.y + 2}, {a.x + 2, a.y}, {f.x + 2, f.y}};
      Polygon(bareLayer, v, 6);
      Polygon(bareMask, v, 6);
      // MaskBlt takes the mask as a bitmap that no DC holds.
      SelectObject(bareMask, old);
      MaskBlt(target, 0, 0, kWidth, kHeight, bareLayer, 0, 0, maskBitmap, 0, 0, 0xAACC0020);
      SelectObject(bareMask, maskBitmap);
    }
    SelectObject(bareMask, old);
    GdiFlush();
  }
  void LayerMoves() {
    MSG msg = {};
    msg.hwnd = owner.m_hWnd;
    POINT p = MovePoint(0);
    msg.message = WM_LBUTTONDOWN;
    msg.wParam = MK_LBUTTON;
    msg.lParam = MAKELPARAM(p.x, p.y);
    layer.HandleMouseMessage(&msg);
    msg.message = WM_MOUSEMOVE;
    for (int i = 1; i < kMoves; ++i) {
      p = MovePoint(i);
      msg.lParam = MAKELPARAM(p.x, p.y);
      layer.HandleMouseMessage(&msg);
      layer.BlitTo(target);
    }
    msg.message = WM_LBUTTONUP;
    msg.wParam = 0;
    layer.HandleMouseMessage(&msg);
    GdiFlush();
  }
};

PenSetup& Pen() {
  static PenSetup setup;
  return setup;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PenMoves(benchmark::State& state) {
  PenSetup& s = Pen();
  if (!s.ready) {
    state.SkipWithError("no layer");
    return;
  }
  double layer = 0, bare = 0;
  for (auto _ : state) {
    s.layer.Clear();
    auto start = std::chrono::steady_clock::now();
    s.LayerMoves();
    double l = Seconds(start);
    start = std::chrono::steady_clock::now();
    s.BareMoves();
    double b = Seconds(start);
    layer += l;
    bare += b;
    state.SetIterationTime(l);
  }
  // The moves' invalidations of the owner are dropped, as its paint would take them.
  ValidateRect(s.owner.m_hWnd, nullptr);
  state.counters["layer_ms"] = 1000 * layer / state.iterations();
  state.counters["bare_ms"] = 1000 * bare / state.iterations();
  state.counters["ratio"] = bare > 0 ? layer / bare : 0;
}
BENCHMARK(BM_PenMoves)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The grid in its selection display of four works: a pen move and the whole frame the
// window gets for it (backgrounds, replayed strokes, the layer).
void BM_GridFramePerMove(benchmark::State& state) {
  static TempFolder temp;
  static CWnd parent;
  static ctrlPresentThumbnail* grid = nullptr;
  g_appBoxHook = CountBox;
  if (!grid) {
    MakeBenchLesson(temp, "51_pen", 4, 933, 546, 20, 1);
    parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                    nullptr);
    grid = new ctrlPresentThumbnail;
    if (!grid->CreateGrid(&parent, RECT{0, 0, kWidth, kHeight})) {
      state.SkipWithError("no grid");
      return;
    }
    std::vector<int> keys = grid->m_rosterOrder;
    for (int key : keys) grid->AddCell(key);
    for (int i = 0; i < 3000; ++i) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      int pending = 0;
      for (ThumbnailCell* c : grid->m_cells) pending += c->m_state != ThumbnailReady;
      if (pending == 0) break;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    for (ThumbnailCell* c : grid->m_cells) c->m_picked = 1;
    grid->SetSelectionDisplay(true, true);
    grid->SetPenTool();
  }
  constexpr int kFrames = 20;
  double total = 0;
  for (auto _ : state) {
    MSG msg = {};
    msg.hwnd = grid->m_hWnd;
    msg.wParam = MK_LBUTTON;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
      POINT p = MovePoint(i);
      msg.message = i == 0 ? WM_LBUTTONDOWN : WM_MOUSEMOVE;
      msg.lParam = MAKELPARAM(p.x, p.y);
      grid->m_drawingLayer.HandleMouseMessage(&msg);
      grid->RenderToWindow();
    }
    msg.message = WM_LBUTTONUP;
    grid->m_drawingLayer.HandleMouseMessage(&msg);
    double t = Seconds(start);
    total += t;
    state.SetIterationTime(t);
  }
  ValidateRect(grid->m_hWnd, nullptr);
  state.counters["frame_ms_per_move"] = 1000 * total / (state.iterations() * double(kFrames));
  state.counters["layer_dc_errors"] = g_boxes;
}
BENCHMARK(BM_GridFramePerMove)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

appTavLumora theApp(PrepareBenchProgramFolder("tavlumora_bench_drawing"));
