// The board's lesson steps. "先へ" from a small lesson to the next one (40 members, each a
// 1920 x 1080 PNG work with its ".bkc" and a 300-stroke ".stk") until its 40th thumbnail is
// in, against the grid's own load of that lesson to its 40th reply (the path of
// BM_LessonToLastReply) in the same iteration. "前へ" from lesson 5001 over 5000 missing
// numbers to lesson 1: its walk to the lesson it shows against one listing of the lesson
// root in the same iteration (the whole command, which then loads and draws lesson 1, is
// reported beside it).
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_board_support.h"
#include "classlib/file.h"
#include "support/board_replies.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/dlgPresentBoard.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void PumpOnce() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

int Ready(ctrlPresentThumbnail& grid) {
  int ready = 0;
  for (ThumbnailCell* cell : grid.m_cells) ready += cell->m_state == ThumbnailReady;
  return ready;
}

// Pumps until `count` thumbnails are in; false after 60 s.
bool WaitForThumbnails(ctrlPresentThumbnail& grid, int count) {
  auto start = Clock::now();
  while (Ready(grid) < count) {
    if (Seconds(start) > 60) return false;
    PumpOnce();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
  return true;
}

// A lesson of `members` members without works (a step's start or end).
std::string SmallLesson(const std::string& root, const std::string& name, int created) {
  std::string folder = root + name + "\\";
  lesson_folder::LessonSpec spec;
  spec.members.push_back({1, 3001, "a", ""});
  lesson_folder::WriteLessonIni(folder, spec);
  lesson_folder::SetCreationTime(folder.substr(0, folder.size() - 1), created);
  return folder;
}

// Puts the board back on a lesson without measuring it.
void ShowLesson(dlgPresentBoard& board, const std::string& folder) {
  SetCurrentLessonFolder(folder.c_str());
  board.m_grid.ReloadLesson();
  board.RebuildCells();
  board.m_grid.RedrawAll();
  PumpOnce();
}

dlgPresentBoard* OpenBoard() {
  dlgPresentBoard* board = new dlgPresentBoard(nullptr);
  if (!board->Create(IDD_PRESENTBOARD, nullptr)) {
    delete board;
    return nullptr;
  }
  board->ShowWindow(SW_SHOW);
  PumpOnce();
  return board;
}

void CloseBoard(dlgPresentBoard* board) {
  if (board->m_hWnd) board->DestroyWindow();
  delete board;
}

void BM_NextLessonToLastThumbnail(benchmark::State& state) {
  TempFolder temp;
  std::string next = MakeBenchLesson(temp, "50_bench", 40, 1920, 1080, 300, 2);
  std::string root = temp.Path() + "pb_img\\";
  lesson_folder::SetCreationTime(next.substr(0, next.size() - 1), 500);
  std::string start = SmallLesson(root, "49_bench", 100);
  dlgPresentBoard* board = OpenBoard();
  if (!board) {
    state.SkipWithError("the board did not open");
    return;
  }
  ReplyWindow replies;
  ctrlPresentThumbnail grid;
  replies.m_grid = &grid;
  grid.StartWorker(replies.m_hwnd);
  double steps = 0, loads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ShowLesson(*board, start);
    // The next lesson the newest: a folder's creation time may follow the last change
    // inside it on this system, so one is made there now.
    lesson_folder::WriteBytes(next + "touch.tmp", "");
    DeleteFileA((next + "touch.tmp").c_str());
    lesson_folder::SetCreationTime(start.substr(0, start.size() - 1), 100);
    state.ResumeTiming();
    auto begin = Clock::now();
    board->OnBnClickedNextLesson();
    bool done = WaitForThumbnails(board->m_grid, 40);
    double step = Seconds(begin);
    state.PauseTiming();
    // The grid's own load of the same lesson, as BM_LessonToLastReply measures it, at the
    // board's cell size.
    grid.SetCellSize(board->m_grid.m_cellWidth, board->m_grid.m_cellHeight);
    grid.ClearCells();
    replies.m_replies.clear();
    auto loadStart = Clock::now();
    bool loaded = grid.LoadLesson() == 0;
    grid.ReloadLesson();
    for (int key : grid.m_rosterOrder) grid.AddCell(key);
    for (size_t i = 0; i < grid.m_cells.size(); ++i) grid.RequestRender(static_cast<int>(i));
    loaded = loaded && replies.WaitFor(40);
    double load = Seconds(loadStart);
    state.ResumeTiming();
    if (!done || !loaded || CurrentLessonFolder() != next.c_str()) {
      static char why[512];
      snprintf(why, sizeof why, "the next lesson did not come in whole: step %d (%d ready of %d), load %d, at %s",
               done, Ready(board->m_grid), static_cast<int>(board->m_grid.m_cells.size()), loaded,
               CurrentLessonFolder().GetString());
      state.SkipWithError(why);
      break;
    }
    steps += step;
    loads += load;
    state.SetIterationTime(step);
  }
  if (loads > 0) {
    state.counters["step_ms"] = 1000 * steps / state.iterations();
    state.counters["load_ms"] = 1000 * loads / state.iterations();
    state.counters["ratio"] = steps / loads;
  }
  grid.StopWorker();
  CloseBoard(board);
}
BENCHMARK(BM_NextLessonToLastThumbnail)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrevLessonOverAGap(benchmark::State& state) {
  TempFolder temp;
  MakeBenchLesson(temp, "9999_unused", 1, 64, 64, 1, 2);
  std::string root = temp.Path() + "pb_img\\";
  DeleteFileA((root + "9999_unused\\Lesson.ini").c_str());
  std::string first = SmallLesson(root, "1", 100);
  std::string last = SmallLesson(root, "5001", 200);
  SetCurrentLessonFolder(last.c_str());
  dlgPresentBoard* board = OpenBoard();
  if (!board) {
    state.SkipWithError("the board did not open");
    return;
  }
  double walks = 0, commands = 0, listings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ShowLesson(*board, last);
    state.ResumeTiming();
    // The walk over the gap to the lesson the step shows: what grows with the gap.
    auto begin = Clock::now();
    bool found = board->StepToNumberedLesson(1, 5000, true);
    double walk = Seconds(begin);
    state.PauseTiming();
    bool walked = found && CurrentLessonFolder() == first.c_str();
    ShowLesson(*board, last);
    // The whole command, which then loads and draws that lesson.
    auto commandStart = Clock::now();
    board->OnBnClickedPrevLesson();
    double command = Seconds(commandStart);
    auto listStart = Clock::now();
    int entries = 0;
    CFileFind find;
    BOOL more = find.FindFile((root + "*.*").c_str());
    while (more) {
      more = find.FindNextFile();
      ++entries;
    }
    double listing = Seconds(listStart);
    state.ResumeTiming();
    if (!walked || CurrentLessonFolder() != first.c_str() || entries == 0) {
      state.SkipWithError("the step did not reach lesson 1");
      break;
    }
    walks += walk;
    commands += command;
    listings += listing;
    state.SetIterationTime(walk);
  }
  if (listings > 0) {
    state.counters["walk_ms"] = 1000 * walks / state.iterations();
    state.counters["command_ms"] = 1000 * commands / state.iterations();
    state.counters["listing_ms"] = 1000 * listings / state.iterations();
    state.counters["ratio"] = walks / listings;
  }
  CloseBoard(board);
}
BENCHMARK(BM_PrevLessonOverAGap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

appTavLumora theApp(PrepareBenchProgramFolder("tavlumora_bench_lessons"));
