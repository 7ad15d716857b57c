// Reading a large stroke file (against just reading its bytes) and replaying segments.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <d2d1.h>
#include <wincodec.h>

#include <string>
#include <vector>

#include "stroke/StrokeReplayCursor.h"
#include "stroke/StrokeSet.h"

using namespace libstroke;

namespace {

// Measures stroke files and stroke drawing on generated data. MakeSet builds a repeatable
// StrokeSet; BigFile serialises a large one to a temporary file the first time it is called, and
// the reading benchmarks share that file. They compare loading its plain bytes with
// StrokeSet::Open, while the others time Serialize and a StrokeReplayCursor that draws a smaller
// set onto a bitmap. Building the set and writing the file happen before the timed loops.
StrokeSet MakeSet(int strokes, int points) {
  StrokeSet set;
  for (int i = 0; i < strokes; ++i) {
    // The OR keeps the top byte at FF even when the product grows past 24 bits for large i. Widths
    // cycle from 1 to 12, and every tenth stroke (i = 9, 19, ...) has the last argument true.
    Stroke* s = set.AddStroke(0xFF000000u | (i * 0x10305u), 1.0f + i % 12, i % 10 == 9);
    // Strokes start 1500 apart and last 900, so they never overlap: stroke 2 runs from 3000 to
    // 3900. The ull suffix makes the product 64-bit.
    s->startTime = i * 1500ull;
    s->endTime = s->startTime + 900;
    const float y = float(20 + (i * 7) % 500);
    // The first point is tested first, so a stroke of one point would get kPointDown and no
    // kPointUp. x stays within 10 to 909 and y within 20 to 535, which fits the 933 x 546 bitmap
    // used for replay.
    for (int k = 0; k < points; ++k)
      s->AddPoint(k == 0 ? kPointDown : (k == points - 1 ? kPointUp : kPointMove),
                  float(10 + (k * 4 + i) % 900), y + float(k % 17));
  }
  return set;
}

// The file of 2000 strokes x 200 points, written once by the writer.
const std::wstring& BigFile() {
  static std::wstring path;
  // The path doubles as the flag for the work being done: once it is set, later calls return it
  // without building the 400,000 points again.
  if (path.empty()) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    path = std::wstring(folder) + L"bench_stroke_2000x200.stk";
    std::vector<uint8_t> bytes;
    MakeSet(2000, 200).Serialize(bytes);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  return path;
}

// Returns the number of bytes read, or 0 when the file can't be opened.
size_t ReadWholeFile(const std::wstring& path, std::vector<uint8_t>& out) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  // With a null second argument GetFileSize gives only the low 32 bits, so this suits files under
  // 4 GB.
  out.resize(GetFileSize(file, nullptr));
  DWORD read = 0;
  ReadFile(file, out.data(), DWORD(out.size()), &read, nullptr);
  CloseHandle(file);
  return read;
}

double Seconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  // For example, 50,000 ticks at 10,000,000 ticks per second are 0.005 s.
  return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

// Just the bytes into memory: the yardstick for the reader.
void BM_ReadFileBytes(benchmark::State& state) {
  const std::wstring& path = BigFile();
  size_t bytes = 0;
  for (auto _ : state) {
    // Created anew each time, so the allocation counts as part of the reading.
    std::vector<uint8_t> data;
    bytes = ReadWholeFile(path, data);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

// StrokeSet::Open: map the file and parse it into strokes.
void BM_OpenStrokeFile(benchmark::State& state) {
  const std::wstring& path = BigFile();
  std::vector<uint8_t> probe;
  // This read before the loop only supplies the byte count for the throughput.
  const size_t bytes = ReadWholeFile(path, probe);
  for (auto _ : state) {
    StrokeSet set;
    if (!set.Open(path.c_str())) state.SkipWithError("stroke file not read");
    benchmark::DoNotOptimize(set.GetStrokeCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_OpenStrokeFile)->Unit(benchmark::kMillisecond);

// Both in the same iterations, with the ratio the reader must keep below 3.
void BM_ParseAgainstRead(benchmark::State& state) {
  const std::wstring& path = BigFile();
  double readTime = 0, parseTime = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    std::vector<uint8_t> data;
    bytes = ReadWholeFile(path, data);
    // Ends the read and starts the parse. The plain read always goes first, so Open works on a
    // file whose bytes have just been read, and the ratio reflects parsing more than disk speed.
    QueryPerformanceCounter(&t1);
    StrokeSet set;
    set.Open(path.c_str());
    QueryPerformanceCounter(&t2);
    benchmark::DoNotOptimize(set.GetStrokeCount());
    readTime += Seconds(t0, t1);
    parseTime += Seconds(t1, t2);
  }
  const double mb = double(bytes) * double(state.iterations()) / 1e6;
  state.counters["read_MBps"] = mb / readTime;
  state.counters["parse_MBps"] = mb / parseTime;
  // Total parse time over total read time: 5 ms of parsing against 2 ms of reading gives 2.5.
  state.counters["parse_over_read"] = parseTime / readTime;
}
BENCHMARK(BM_ParseAgainstRead)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
  const StrokeSet set = MakeSet(2000, 200);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    set.Serialize(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

// Segments drawn per second onto the stroke layer's kind of target.
void BM_ReplaySegments(benchmark::State& state) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // All start as null because the chain below stops at the first failure; the cleanup then
  // releases just those that were created.
  IWICImagingFactory* wic = nullptr;
  ID2D1Factory* d2d = nullptr;
  IWICBitmap* bitmap = nullptr;
  ID2D1RenderTarget* target = nullptr;
  ID2D1StrokeStyle* style = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&wic))) ||
      FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &d2d)) ||
      FAILED(wic->CreateBitmap(933, 546, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad,
                               &bitmap)) ||
      FAILED(d2d->CreateWicBitmapRenderTarget(
          bitmap,
          D2D1::RenderTargetProperties(
              D2D1_RENDER_TARGET_TYPE_DEFAULT,
              D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED)),
          &target)) ||
      FAILED(d2d->CreateStrokeStyle(
          D2D1::StrokeStyleProperties(D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND,
                                      D2D1_CAP_STYLE_FLAT, D2D1_LINE_JOIN_MITER, 10.0f),
          nullptr, 0, &style))) {
    state.SkipWithError("no Direct2D render target on a WIC bitmap (no display?)");
  } else {
    StrokeSet set = MakeSet(static_cast<int>(state.range(0)), 200);
    // The cursor keeps working on this set, so the set is declared first and destroyed last.
    StrokeReplayCursor cursor(&set);
    int64_t segments = 0;
    for (auto _ : state) {
      target->BeginDraw();
      target->Clear(D2D1::ColorF(0, 0, 0, 0));
      set.SetRange(nullptr, nullptr);
      // The previous iteration ran the cursor to the end; without going back to the start the next
      // one would find nothing to draw.
      set.Rewind();
      while (cursor.DrawNextSegment(target, style)) ++segments;
      target->EndDraw();
    }
    state.counters["segments_per_s"] =
        benchmark::Counter(double(segments), benchmark::Counter::kIsRate);
    // Gives up the cursor's brush while the render target still exists; the target is released
    // further down.
    cursor.ReleaseBrush();
  }
  if (style) style->Release();
  if (target) target->Release();
  if (bitmap) bitmap->Release();
  if (d2d) d2d->Release();
  if (wic) wic->Release();
  // Comes after the releases, since COM objects must be let go before COM is shut down on the
  // thread.
  CoUninitialize();
}
BENCHMARK(BM_ReplaySegments)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
