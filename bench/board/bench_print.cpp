// PNG export of 40 works (1920 x 1080 pictures, half of them over a base picture, and 5
// marked texts) through the progress dialog and its worker, against the sum of the 40
// bare renders (base picture, RenderWork, CaptureDC, WriteDibAsPng) in the same iteration.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_board_support.h"
#include "picture/image.h"
#include "picture/membuffer.h"
#include "support/files.h"
#include "teacher/board/dlgProcessPrint.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct BenchWork {
  PrintWork work;
  std::string basePicture;  // empty: none
};

// Gives 40 works: 35 pictures, of which the first 20 get a base picture, then 5 marks files
// numbered 36 to 40. Folder and file numbers both follow i, so the path of work 1 ends in
// U001001\0412_1030_1.png.
std::vector<BenchWork> MakeWorks(const TempFolder& temp) {
  std::string lesson = MakeBenchLesson(temp, "30_print", 35, 1920, 1080, 1, 3);
  std::vector<BenchWork> works;
  std::string base = lesson_folder::MakeSolidPng(1920, 1080, picture_fixtures::Rgb(200, 230, 200));
  for (int i = 1; i <= 35; ++i) {
    BenchWork w;
    w.work.path.Format("%sU%06d\\0412_1030_%d.png", lesson.c_str(), 1000 + i, i);
    w.work.label.Format("%d番　生徒%d", i, i);
    if (i <= 20) {
      w.basePicture = lesson + "s0412_1030_" + std::to_string(i) + ".png";
      lesson_folder::WriteBytes(w.basePicture, base);
    }
    works.push_back(w);
  }
  std::string text;
  for (int i = 0; i < 60; ++i) text += "あいうえおかきくけこさしすせそたちつてと\n";
  lesson_folder::WriteBytes(lesson + "s0412_1030_x.txt", lesson_folder::ToUtf8(text));
  for (int i = 36; i <= 40; ++i) {
    lesson_folder::Work marks;
    // 1000 + i has four digits here, so work 36 becomes U001036, the same form that %06d gives
    // above.
    marks.member = "U00" + std::to_string(1000 + i);
    marks.file = "0412_1030_" + std::to_string(i) + ".ini";
    marks.bytes = lesson_folder::MarksText({{0, 40, "#FF0000"}, {100, 30, "orange"}, {300, 20, "#0000FF"}});
    marks.bkc = "-";
    BenchWork w;
    w.work.path = lesson_folder::AddWork(lesson, marks).c_str();
    w.work.label.Format("%d番　生徒%d", i, i);
    works.push_back(w);
  }
  return works;
}

void BM_PngExportOf40Works(benchmark::State& state) {
  TempFolder temp;
  std::vector<BenchWork> works = MakeWorks(temp);
  const std::string exportFolder = temp.Path() + "export\\", bareFolder = temp.Path() + "bare\\";
  theApp.WriteProfileString("config", "fileout", exportFolder.c_str());
  double exports = 0, bares = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Both folders are made anew in each iteration, so an export does not meet the files of the
    // one before.
    RemoveTree(exportFolder);
    RemoveTree(bareFolder);
    CreateDirectoryA(exportFolder.c_str(), nullptr);
    CreateDirectoryA(bareFolder.c_str(), nullptr);
    dlgProcessPrint dialog;
    dialog.m_mode = 1;
    dialog.m_showLabels = true;
    // Only the PrintWork is passed on; basePicture serves the bare loop below, which loads that
    // picture itself.
    for (const BenchWork& w : works) dialog.m_works.push_back(w.work);
    dialog.TakeApplicationInputs();
    state.ResumeTiming();
    auto begin = Clock::now();
    // Returns once the dialog has closed, so the time includes opening and closing its window.
    INT_PTR result = dialog.DoModal();
    double exported = Seconds(begin);
    state.PauseTiming();

    // The bare renders, on an object of the same kind that shows no window.
    dlgProcessPrint bare;
    bare.m_showLabels = true;
    bare.TakeApplicationInputs();
    HDC dc = CreateCompatibleDC(nullptr);
    // The page size 1162 x 680 is repeated in PatBlt and CaptureDC below and has to change in all
    // three.
    HBITMAP page = CreateDibSection(1162, 680, 24);
    HGDIOBJ old = SelectObject(dc, page);
    CDC* pageDC = CDC::FromHandle(dc);
    bool ok = true;
    auto bareStart = Clock::now();
    for (size_t i = 0; i < works.size(); ++i) {
      // One page serves all the works, so it is whitened to keep the previous one from showing
      // through.
      PatBlt(dc, 0, 0, 1162, 680, WHITENESS);
      if (!works[i].basePicture.empty()) bare.m_basePicture.LoadFile(works[i].basePicture.c_str(), false, 4);
      bare.RenderWork(*pageDC, works[i].work, false);
      // Works 21 to 40 load no base picture; without this the one of work 20 would still be loaded
      // for them.
      bare.m_basePicture.Clear();
      MemBuffer picture;
      // After the first failure ok stays false and && skips further captures and files, while the
      // rendering goes on.
      ok = ok && picture.CaptureDC(32, dc, 0, 0, 1162, 680) &&
           WriteDibAsPng(picture.m_data, (bareFolder + std::to_string(i + 1) + ".png").c_str(), false);
    }
    double rendered = Seconds(bareStart);
    // A bitmap can't be deleted while a DC holds it, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(page);
    DeleteDC(dc);
    state.ResumeTiming();
    if (result != IDOK || !ok) {
      state.SkipWithError("the export or the bare renders failed");
      break;
    }
    exports += exported;
    bares += rendered;
    state.SetIterationTime(exported);
  }
  // Totals of 6 s and 4 s over 3 iterations give export_ms 2000, bare_ms 1333 and ratio 1.5.
  if (bares > 0) {
    state.counters["export_ms"] = 1000 * exports / state.iterations();
    state.counters["bare_ms"] = 1000 * bares / state.iterations();
    state.counters["ratio"] = exports / bares;
  }
  // A null value removes the entry set above; a break out of the loop also comes through here.
  theApp.WriteProfileString("config", "fileout", nullptr);
}
BENCHMARK(BM_PngExportOf40Works)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

appTavLumora theApp(PrepareBenchProgramFolder("tavlumora_bench_print"));
