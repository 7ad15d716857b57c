// The grid's full repaint: 40 cells whose thumbnails are ready, painted into the back
// buffer (each cache PNG decoded and drawn, frames, captions, check boxes), measured
// against decoding the same 40 cache files alone in the same run.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_board_support.h"
#include "picture/image.h"
#include "teacher/board/ctrlPresentThumbnail.h"

namespace {

constexpr int kMembers = 40;

// Builds the window once and waits for its thumbnails. An early return leaves ready false, as does
// running out of waits, so ready has to be tested before grid is used. temp is declared first and
// so destroyed last, after the grid and its parent.
struct ReadyGrid {
  TempFolder temp;
  CWnd parent;
  ctrlPresentThumbnail grid;
  bool ready = false;
  ReadyGrid() {
    MakeBenchLesson(temp, "50_grid", kMembers, 933, 546, 20, 1);
    if (!parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1600, 900, nullptr,
                         nullptr))
      return;
    if (!grid.CreateGrid(&parent, RECT{0, 0, 1600, 900})) return;
    std::vector<int> keys = grid.m_rosterOrder;
    for (int key : keys) grid.AddCell(key);
    grid.SetGridSize(true, 8, 5, true);
    // Messages are dispatched before the cells are counted, so whatever is queued for this
    // thread's windows is handled first. Each wait ends at new input or after 10 ms, which keeps
    // the 3000 waits to roughly 30 s in all.
    for (int i = 0; i < 3000; ++i) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      int pending = 0;
      for (ThumbnailCell* c : grid.m_cells) pending += c->m_state != ThumbnailReady;
      if (pending == 0) {
        ready = true;
        break;
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
};

ReadyGrid& Grid() {
  // Built on the first call, which BM_GridRedrawAll makes before its loop, so the setup stays out
  // of the timing.
  static ReadyGrid grid;
  return grid;
}

double DecodeCacheFiles() {
  auto start = std::chrono::steady_clock::now();
  for (ThumbnailCell* cell : Grid().grid.m_cells) {
    Image image;
    if (!image.LoadFile(cell->m_thumbnailPath.GetString(), true, 1)) return -1;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GridRedrawAll(benchmark::State& state) {
  ReadyGrid& g = Grid();
  if (!g.ready) {
    state.SkipWithError("the grid's thumbnails were not rendered");
    return;
  }
  double paint = 0, decodes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    g.grid.RedrawAll();
    // GDI may hold drawing calls in a batch; flushing before the clock is read counts them in this
    // paint.
    GdiFlush();
    double p = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double d = DecodeCacheFiles();
    if (d < 0) {
      state.SkipWithError("a cache file did not decode");
      break;
    }
    paint += p;
    decodes += d;
    state.SetIterationTime(p);
  }
  // Still 0 if the first decode failed, and the ratio would then divide by zero.
  if (decodes > 0) {
    state.counters["redraw_ms"] = 1000 * paint / state.iterations();
    state.counters["decodes_ms"] = 1000 * decodes / state.iterations();
    state.counters["ratio"] = paint / decodes;
  }
}
BENCHMARK(BM_GridRedrawAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

appTavLumora theApp(PrepareBenchProgramFolder("tavlumora_bench_grid"));
