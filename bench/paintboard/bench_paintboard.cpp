// Paintboard speed.
// Pen to pixels: a recorded 2000-point stroke (and an eraser stroke) fed as mouse messages
// to the drawing screen in a real window, stroke mode, early paints included, beside the
// same segments drawn one by one on a WIC-bitmap target of the canvas size with a full
// render of the scene every fourth point. Goal: within 1.5x. Counters give points/s.
// Recovery file: SaveRecoveryFile of a stroke task (300 strokes x 200 points) and of a
// picture task (957 x 522) beside the same bytes written raw with one write and the same
// flush (the picture task's PNG encoding of the layer included). Goal: within 2x.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "student/app/AtomicFile.h"
#include "student/app/d2dScenePaintboard.h"
#include "student/ui/d2dResourceFactory.h"
#include "student/ui/d2dSingleSceneController.h"

namespace {

// Times pen input and recovery saves against plainer versions of the same work. Each benchmark
// builds a Screen, which opens a window, attaches a controller with its scene and publishes the
// controller in g_controller; Proc then hands window messages to it. Strokes are either sent as
// mouse messages through that window or put straight into the scene's stroke set. Setup stands
// before the timing loop, so the loop holds mainly the work compared. One Screen lives at a time,
// because g_controller has room for a single controller.
class NoPrompts : public IPaintboardPrompts {
 public:
  // Answers at once without showing a window, so a run can't stall waiting for a user.
  int Ask(HWND, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*) override { return 2; }
  bool ChooseBackgroundPicture(HWND, std::wstring*) override { return false; }
} g_noPrompts;

class Controller : public d2dSingleSceneControllerT<d2dScenePaintboard> {
 public:
  D2D_DECLARE_CREATEINSTANCE(Controller)
 protected:
  // The scene gets its prompts before it is handed out. The prompts object has static storage, so
  // the plain pointer outlasts the scene of any Screen.
  void CreateScene(ComPtr<d2dSceneSuper>* out) override {
    ComPtr<d2dScenePaintboard> scene;
    d2dScenePaintboard::CreateInstance(&scene, this, 0);
    scene->SetPrompts(&g_noPrompts);
    *out = scene;
  }
};

// Null except while a Screen is up. Proc has to test it because CreateWindowW already sends
// messages before the controller exists, and DestroyWindow sends more after it is gone.
Controller* g_controller = nullptr;

LRESULT CALLBACK Proc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (g_controller) {
    if (m == WM_PAINT) {
      g_controller->Render();
      // Render doesn't go through BeginPaint here, so the window must be validated by hand;
      // otherwise Windows keeps the area marked as dirty and goes on producing WM_PAINT.
      ValidateRect(hwnd, nullptr);
      return 0;
    }
    // A true return means the controller dealt with the message and its stored result is the
    // answer; anything else falls through to the default procedure.
    if (g_controller->OnMessage(m, w, l)) return g_controller->GetMessageResult();
  }
  return DefWindowProcW(hwnd, m, w, l);
}

struct Screen {
  Screen(bool strokeMode) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PaintboardBench";
    // From the second Screen on this call fails, because the class is still registered;
    // CreateWindowW then uses the first registration, which has the same procedure.
    RegisterClassW(&wc);
    // A popup without a border has a client area as large as the window, so 1024 x 600 leaves room
    // for the whole 957 x 522 canvas.
    hwnd = CreateWindowW(L"PaintboardBench", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 600, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
    Controller::CreateInstance(&controller, nullptr, -1);
    controller->AttachWindow(hwnd, WM_APP_SCENE_RESULT);
    controller->Initialize();
    scene = controller->GetTypedScene();
    scene->SetCanvasSize({957, 522});
    scene->SetStrokeMode(strokeMode);
    // Published before the scene is activated, so that window messages sent from then on reach the
    // controller.
    g_controller = controller.Get();
    controller->SetActiveScene(0, true);
    controller->Layout(nullptr);
  }
  ~Screen() {
    // Cleared first: the messages sent by DestroyWindow then go to DefWindowProcW and not to a
    // controller that has been released.
    g_controller = nullptr;
    controller->SetActiveScene(2, true);
    controller.Reset();
    DestroyWindow(hwnd);
  }
  HWND hwnd = nullptr;
  ComPtr<Controller> controller;
  // Taken from the controller and not released here, so use it only while the controller lives.
  d2dScenePaintboard* scene = nullptr;
};

// A wandering stroke in client pixels inside the canvas: 2000 points for the pen, 200 for
// the eraser (its figure is steady at that length, and the run stays short).
std::vector<POINT> RecordedStroke(bool eraser) {
  std::vector<POINT> points;
  // x runs from 200 to 800 and y from 70 to 470, starting at (500, 470). Neighbouring points lie
  // only a few pixels apart, since one step moves x by at most about 300 * 0.013 = 3.9 and y by
  // about 200 * 0.021 = 4.2 before truncation.
  for (int i = 0; i < (eraser ? 200 : 2000); ++i)
    points.push_back({static_cast<LONG>(500 + 300 * std::sin(i * 0.013)), static_cast<LONG>(270 + 200 * std::cos(i * 0.021))});
  return points;
}

void PenThroughMessages(benchmark::State& state, bool eraser) {
  Screen screen(true);
  screen.scene->Notify(eraser ? 8 : 16, 0, 0, nullptr);
  const std::vector<POINT> stroke = RecordedStroke(eraser);
  for (auto _ : state) {
    // Each iteration starts from a cleared canvas; the clearing is inside the timed part.
    screen.scene->GetCanvas()->Clear();
    // SendMessageW calls Proc directly and returns when the message has been handled. Posted or
    // real mouse moves could be merged by Windows, and then fewer points than recorded would be
    // drawn.
    SendMessageW(screen.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(stroke[0].x, stroke[0].y));
    for (size_t i = 1; i < stroke.size(); ++i)
      SendMessageW(screen.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(stroke[i].x, stroke[i].y));
    SendMessageW(screen.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(stroke.back().x, stroke.back().y));
  }
  // The rate counts points, not segments: 2000 points make 1999 segments. PenBare counts the same
  // way, so the two figures can be compared directly.
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(stroke.size()) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}

void PenBare(benchmark::State& state, bool eraser) {
  // The segments go to a separate bitmap, not to this screen; it is here so that the Render calls
  // below have a real scene and window to paint.
  Screen screen(true);
  ComPtr<IWICImagingFactory> wic;
  ComPtr<ID2D1Factory> d2d;
  theResourceFactory.GetWICFactory(&wic);
  theResourceFactory.GetD2DFactory(&d2d);
  ComPtr<IWICBitmap> layer;
  wic->CreateBitmap(957, 522, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, &layer);
  ComPtr<ID2D1RenderTarget> target;
  d2d->CreateWicBitmapRenderTarget(
      layer.Get(),
      D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                   D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED)),
      &target);
  ComPtr<ID2D1SolidColorBrush> brush;
  target->CreateSolidColorBrush(eraser ? D2D1::ColorF(0x008080) : D2D1::ColorF(0), &brush);
  // With aliased edges a pixel is either left alone or takes the brush colour in full, with no
  // blended rim.
  if (eraser) target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
  ComPtr<ID2D1StrokeStyle> style;
  // Each segment is drawn on its own, so round caps are what close the gaps where two segments
  // meet at an angle.
  d2d->CreateStrokeStyle(D2D1::StrokeStyleProperties(D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND), nullptr, 0, &style);
  const std::vector<POINT> stroke = RecordedStroke(eraser);
  for (auto _ : state) {
    for (size_t i = 1; i < stroke.size(); ++i) {
      // A BeginDraw and EndDraw pair around each segment makes the drawing reach the bitmap piece
      // by piece, as it must when points arrive one at a time, instead of in one large batch.
      target->BeginDraw();
      target->DrawLine(D2D1::Point2F(float(stroke[i - 1].x), float(stroke[i - 1].y)),
                       D2D1::Point2F(float(stroke[i].x), float(stroke[i].y)), brush.Get(), eraser ? 12.0f : 7.0f,
                       style.Get());
      target->EndDraw();
      // Renders at i = 3, 7, 11 and so on: 500 times for the 2000-point pen stroke (last at 1999)
      // and 50 times for the 200-point eraser stroke.
      if (i % 4 == 3) screen.controller->Render();
    }
  }
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(stroke.size()) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}

void BM_PenStrokeThroughMessages(benchmark::State& state) { PenThroughMessages(state, false); }
void BM_PenStrokeBare(benchmark::State& state) { PenBare(state, false); }
void BM_EraserStrokeThroughMessages(benchmark::State& state) { PenThroughMessages(state, true); }
void BM_EraserStrokeBare(benchmark::State& state) { PenBare(state, true); }
// Iterations(1) stops the library from repeating the stroke until its minimum time is reached; one
// stroke already averages over many points.
BENCHMARK(BM_PenStrokeThroughMessages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PenStrokeBare)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EraserStrokeThroughMessages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EraserStrokeBare)->Unit(benchmark::kMillisecond)->Iterations(1);

std::wstring BenchFolder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  // GetTempPathW returns a path ending in a backslash, so the name can be appended as it is. If
  // the folder already exists, CreateDirectoryW fails and the existing one is used.
  std::wstring folder = std::wstring(base) + L"pbbench\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

void RawWrite(const std::wstring& path, const std::vector<BYTE>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Without the flush the time would cover little more than a copy into the system's file cache.
  FlushFileBuffers(file);
  CloseHandle(file);
}

void FillStrokes(d2dScenePaintboard* scene) {
  libstroke::StrokeSet& set = scene->GetCanvas()->Strokes();
  for (int s = 0; s < 300; ++s) {
    libstroke::Stroke* stroke = set.AddStroke(0xFF000000, 7, 0);
    // The first point gets kind 0, the last kind 2 and those between kind 1. Each stroke is a
    // vertical line from y = 0 to 398 in its own column 3 pixels from the last, up to x = 897, so
    // all 60,000 points lie inside the canvas.
    for (int p = 0; p < 200; ++p) stroke->AddPoint(p == 0 ? 0 : p == 199 ? 2 : 1, float(s * 3 % 900), float(p * 2));
  }
  // The strokes bypass the mouse handling, so the scene is told explicitly that it has changed.
  scene->SetModified(true);
}

void BM_SaveRecoveryStrokeTask(benchmark::State& state) {
  Screen screen(true);
  screen.scene->SetRecoveryFolder(BenchFolder());
  FillStrokes(screen.scene);
  for (auto _ : state) screen.scene->SaveRecoveryFile(L"BENCH");
}
void BM_RawWriteStrokeTask(benchmark::State& state) {
  Screen screen(true);
  FillStrokes(screen.scene);
  std::vector<BYTE> bytes;
  // Serialised once before the loop, which leaves only the write and its flush to be timed.
  screen.scene->GetCanvas()->Strokes().Serialize(bytes);
  const std::wstring path = BenchFolder() + L"raw.bin";
  for (auto _ : state) RawWrite(path, bytes);
}
void BM_SaveRecoveryPictureTask(benchmark::State& state) {
  Screen screen(false);
  screen.scene->SetRecoveryFolder(BenchFolder());
  // Draws 50 slanted lines, the last from (835, 100) to (855, 450), all inside the canvas. The
  // commas join the three messages into one statement, so each pass sends a full press, move and
  // release.
  for (int i = 0; i < 50; ++i)
    SendMessageW(screen.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100 + i * 15, 100)),
        SendMessageW(screen.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120 + i * 15, 450)),
        SendMessageW(screen.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(120 + i * 15, 450));
  for (auto _ : state) screen.scene->SaveRecoveryFile(L"BENCH");
}
void BM_RawWritePictureTask(benchmark::State& state) {
  Screen screen(false);
  for (int i = 0; i < 50; ++i)
    SendMessageW(screen.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100 + i * 15, 100)),
        SendMessageW(screen.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120 + i * 15, 450)),
        SendMessageW(screen.hwnd, WM_LBUTTONUP, 0, MAKELPARAM(120 + i * 15, 450));
  const std::wstring path = BenchFolder() + L"raw.bin";
  for (auto _ : state) {
    // The encoding stays inside the loop on purpose of the comparison: the time covers both making
    // the PNG and writing it.
    std::vector<BYTE> png;
    theResourceFactory.EncodePng(screen.scene->GetCanvas()->GetLayer(), &png);
    RawWrite(path, png);
  }
}
// The floor under the stroke task's save: the same bytes through the atomic write alone
// (a new file, flushed, moved over the old one).
void BM_AtomicWriteStrokeTask(benchmark::State& state) {
  Screen screen(true);
  FillStrokes(screen.scene);
  std::vector<BYTE> bytes;
  screen.scene->GetCanvas()->Strokes().Serialize(bytes);
  const std::wstring path = BenchFolder() + L"atomic.bin";
  // Same bytes as in BM_RawWriteStrokeTask, so the difference between the two is the price of
  // replacing the file atomically.
  for (auto _ : state) WriteFileAtomically(path, bytes.data(), bytes.size());
}
BENCHMARK(BM_SaveRecoveryStrokeTask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWriteStrokeTask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtomicWriteStrokeTask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRecoveryPictureTask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWritePictureTask)->Unit(benchmark::kMillisecond);

}  // namespace
