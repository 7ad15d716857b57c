// The slide-show copy of the tool bar: listing the presentation's folder, planning and
// copying a 100 MB presentation with 20 companions and a playlist onto the board share,
// next to bare CopyFileA calls for the same files in the same run. The plan should stay
// within 1.2x of the bare copies: it must add no pass over the data of its own.
#include <windows.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "teacher/app/SlideShowPlan.h"

namespace {

struct Deck {
  std::string source, board;
  std::vector<std::string> names;  // what goes: the companions, then the presentation
};

std::string MakeFolder(const char* leaf) {
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  std::string path = std::string(base) + leaf;
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

void WriteFileOfSize(const std::string& path, size_t size) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131);
  DWORD written = 0;
  for (size_t left = size; left > 0;) {
    DWORD piece = static_cast<DWORD>(left < block.size() ? left : block.size());
    WriteFile(file, block.data(), piece, &written, nullptr);
    left -= piece;
  }
  CloseHandle(file);
}

const Deck& TheDeck() {
  static Deck deck = [] {
    Deck d;
    d.source = MakeFolder("bench_slides");
    d.board = MakeFolder("bench_board");
    CreateDirectoryA((d.board + "\\ppt_tmp").c_str(), nullptr);
    WriteFileOfSize(d.source + "\\playlist.txt", 200);
    for (int i = 0; i < 20; ++i) {
      std::string name = "clip" + std::to_string(i) + (i % 2 ? ".wmv" : ".png");
      WriteFileOfSize(d.source + "\\" + name, 512 * 1024);
      d.names.push_back(name);
    }
    WriteFileOfSize(d.source + "\\deck.pptx", 100u << 20);
    return d;
  }();
  return deck;
}

void BM_SlideShowCopyPlan(benchmark::State& state) {
  const Deck& deck = TheDeck();
  for (auto _ : state) {
    std::vector<SlideCopy> plan =
        PlanSlideShowCopy(deck.source + "\\deck.pptx", ListFolderFiles(deck.source), deck.board);
    if (!CopySlideShowFiles(plan, [](const std::string&) {})) state.SkipWithError("copy failed");
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_SlideShowCopyPlan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareCopyFile(benchmark::State& state) {
  const Deck& deck = TheDeck();
  for (auto _ : state) {
    for (const std::string& name : deck.names)
      CopyFileA((deck.source + "\\" + name).c_str(), (deck.board + "\\ppt_tmp\\" + name).c_str(), FALSE);
    if (!CopyFileA((deck.source + "\\deck.pptx").c_str(), (deck.board + "\\ppt_tmp\\temp.pptx").c_str(), FALSE))
      state.SkipWithError("copy failed");
  }
}
BENCHMARK(BM_BareCopyFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
