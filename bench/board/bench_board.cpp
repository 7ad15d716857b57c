// The collection board's path from a lesson folder to its thumbnails: Lesson.ini read,
// 40 cells added (newest work, strokes, background colour), 40 jobs rendered by the
// worker until the 40th reply, measured against decoding the 40 works alone in the
// same run. The lesson is made by the benchmark: 40 members, each a 1920 x 1080 PNG
// work with its ".bkc" and a 300-stroke ".stk", and a 1920 x 1080 lesson picture.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_board_support.h"
#include "support/board_replies.h"
#include "teacher/board/ctrlPresentThumbnail.h"

namespace {

const int kMembers = 40;

struct BenchLesson {
  TempFolder temp;
  std::string lesson;
  std::vector<std::string> works;
  BenchLesson() {
    lesson = MakeBenchLesson(temp, "50_bench", kMembers, 1920, 1080, 300, 2);
    for (int i = 1; i <= kMembers; ++i) {
      char path[64];
      snprintf(path, sizeof path, "U%06d\\0412_1030_%d.png", 1000 + i, i);
      works.push_back(lesson + path);
    }
  }
};

BenchLesson& Lesson() {
  static BenchLesson lesson;
  return lesson;
}

// LoadLesson to the 40th reply, on a grid whose worker is already running.
double LoadToLastReply(ctrlPresentThumbnail& grid, ReplyWindow& replies) {
  grid.ClearCells();
  replies.m_replies.clear();
  auto start = std::chrono::steady_clock::now();
  if (grid.LoadLesson() != 0) return -1;
  grid.ReloadLesson();
  for (int key : grid.m_rosterOrder) grid.AddCell(key);
  for (size_t i = 0; i < grid.m_cells.size(); ++i) grid.RequestRender(static_cast<int>(i));
  if (!replies.WaitFor(kMembers)) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WorkDecodes(benchmark::State& state) {
  Lesson();
  for (auto _ : state) {
    double seconds = DecodeAll(Lesson().works);
    if (seconds < 0) state.SkipWithError("a work did not decode");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_WorkDecodes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Both in the same iteration; the ratio is the board's time over the decodes' time.
void BM_LessonToLastReply(benchmark::State& state) {
  Lesson();
  ReplyWindow replies;
  ctrlPresentThumbnail grid;
  replies.m_grid = &grid;
  grid.StartWorker(replies.m_hwnd);
  grid.SetCellSize(240, 240);
  double board = 0, decodes = 0;
  for (auto _ : state) {
    double b = LoadToLastReply(grid, replies);
    state.PauseTiming();
    double d = DecodeAll(Lesson().works);
    state.ResumeTiming();
    if (b < 0 || d < 0) {
      state.SkipWithError("the lesson did not render");
      break;
    }
    int ready = 0;
    for (ThumbnailCell* cell : grid.m_cells) ready += cell->m_state == ThumbnailReady;
    if (ready != kMembers) state.SkipWithError("not every thumbnail was rendered");
    board += b;
    decodes += d;
    state.SetIterationTime(b);
  }
  if (decodes > 0) {
    state.counters["board_ms"] = 1000 * board / state.iterations();
    state.counters["decodes_ms"] = 1000 * decodes / state.iterations();
    state.counters["ratio"] = board / decodes;
  }
}
BENCHMARK(BM_LessonToLastReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

appTavLumora theApp(PrepareBenchProgramFolder("tavlumora_bench"));
