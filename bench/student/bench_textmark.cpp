// Text-marking speed: one step of a drag over a 20,000-character Japanese text, that is a
// mouse move that changes the pending selection and the frame it asks for, against one
// bare draw of the same layout on the same render target (DrawTextLayout horizontally,
// UspTextLayout::Draw on the GDI interop device context vertically). Within 2x.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "student/app/d2dControllerSocialReading.h"
#include "student/textmark/textmark_test_support.h"

namespace {

std::wstring MakeText() {
  const std::wstring sentence =
      L"むかしむかし、ある山のふもとに、おじいさんとおばあさんが住んでいました。"
      L"「きょうはいい天気ですね。」と、おばあさんは言いました。";
  std::wstring text;
  while (text.size() < 20000) {
    std::wstring paragraph;
    while (paragraph.size() < 400) paragraph += sentence;
    paragraph.resize(399);
    text += paragraph + L"\n";
  }
  text.resize(20000);
  return text;
}

// Wine's DirectWrite has no hit tests: the metric ones, computed once per layout here so
// that the move costs what a system hit test would rather than a walk of 20,000 clusters.
std::unique_ptr<tm_test::Geometry> g_geometry;
IDWriteTextLayout* g_geometryOf = nullptr;
tm_test::Geometry& GeometryOf(IDWriteTextLayout* layout) {
  if (layout != g_geometryOf || !g_geometry) {
    g_geometry.reset(new tm_test::Geometry(layout));
    g_geometryOf = layout;
  }
  return *g_geometry;
}
HRESULT CachedPoint(IDWriteTextLayout* layout, FLOAT x, FLOAT y, BOOL* trailing, BOOL* inside,
                    DWRITE_HIT_TEST_METRICS* m) {
  tm_test::Geometry& g = GeometryOf(layout);
  const tm_test::Geometry::Line* line = &g.lines.back();
  for (const tm_test::Geometry::Line& l : g.lines)
    if (y < l.top + l.height) {
      line = &l;
      break;
    }
  *inside = TRUE;
  for (UINT32 i = 0; i + 1 < line->x.size(); ++i)
    if (x < line->x[i + 1]) {
      *trailing = x >= (line->x[i] + line->x[i + 1]) / 2;
      tm_test::Fill(*line, line->first + i, 1, m);
      return S_OK;
    }
  *trailing = TRUE;
  tm_test::Fill(*line, line->first + line->length - 1, 1, m);
  return S_OK;
}
HRESULT CachedPosition(IDWriteTextLayout* layout, UINT32 position, BOOL trailing, FLOAT* x, FLOAT* y,
                       DWRITE_HIT_TEST_METRICS* m) {
  tm_test::Geometry& g = GeometryOf(layout);
  const tm_test::Geometry::Line* line = g.LineOf(position);
  if (!line) return E_INVALIDARG;
  tm_test::Fill(*line, position, 1, m);
  *x = m->left + (trailing ? m->width : 0);
  *y = m->top;
  return S_OK;
}
HRESULT CachedRange(IDWriteTextLayout* layout, UINT32 position, UINT32 length, FLOAT, FLOAT,
                    DWRITE_HIT_TEST_METRICS* metrics, UINT32 capacity, UINT32* count) {
  tm_test::Geometry& g = GeometryOf(layout);
  UINT32 n = 0;
  const UINT32 end = position + length;
  for (const tm_test::Geometry::Line& l : g.lines) {
    const UINT32 a = std::max(position, l.first), b = std::min(end, l.first + l.length);
    if (a >= b) continue;
    if (n < capacity) tm_test::Fill(l, a, b - a, &metrics[n]);
    ++n;
  }
  *count = n;
  return n <= capacity ? S_OK : HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}
const TextLayoutHitTests kCachedHitTests = {CachedPoint, CachedPosition, CachedRange};

class Screen {
 public:
  explicit Screen(bool vertical) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TextMarkBench";
    RegisterClassW(&wc);
    hwnd = CreateWindowW(L"TextMarkBench", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr, nullptr,
                         wc.hInstance, nullptr);
    d2dControllerSocialReading::CreateInstance(&controller, nullptr, -1);
    controller->AttachWindow(hwnd, WM_APP_SCENE_RESULT);
    controller->SetParameters(vertical, L"bench", 0, 0);
    controller->Initialize();  // no server: the view stays empty until the text below
    controller->SetActiveScene(0, false);
    controller->GetMarkingScene()->SetText(MakeText());
    view = controller->GetMarkingScene()->GetView();
  }
  ~Screen() {
    controller.Reset();
    DestroyWindow(hwnd);
  }
  POINT At(int character) {
    POINT p = {0, 0};
    view->CharacterCentre(character, &p);
    return p;
  }
  void Message(UINT message, WPARAM wParam, POINT p) {
    controller->OnMessage(message, wParam, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
  }

  HWND hwnd = nullptr;
  ComPtr<d2dControllerSocialReading> controller;
  d2dControlSocialReading* view = nullptr;
};

// One bare draw of the view's layout where the view draws it.
bool BareDraw(Screen& s, ID2D1HwndRenderTarget* target, ID2D1SolidColorBrush* black) {
  d2dControlSocialReading* view = s.view;
  const D2D1_RECT_F area = view->GetTextArea();
  target->BeginDraw();
  target->Clear(D2D1::ColorF(0xFBFBF5));
  if (!view->IsVertical()) {
    target->DrawTextLayout(D2D1::Point2F(area.left, area.top - view->GetScrollOffset()), view->GetTextLayout(), black);
  } else {
    ComPtr<ID2D1GdiInteropRenderTarget> gdi;
    HDC dc = nullptr;
    if (FAILED(target->QueryInterface(__uuidof(ID2D1GdiInteropRenderTarget), reinterpret_cast<void**>(gdi.GetAddressOf()))) ||
        FAILED(gdi->GetDC(D2D1_DC_INITIALIZE_MODE_COPY, &dc))) {
      target->EndDraw();
      return false;
    }
    const int saved = SaveDC(dc);
    SelectObject(dc, view->GetVerticalFont());
    SetBkMode(dc, TRANSPARENT);
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM turn = {std::cos(1.5707964f), std::sin(1.5707964f), -std::sin(1.5707964f), std::cos(1.5707964f),
                  area.right + view->GetScrollOffset(), area.top};
    SetWorldTransform(dc, &turn);
    view->GetUspLayout().Draw(dc, 0, 0);
    RestoreDC(dc, saved);
    gdi->ReleaseDC(nullptr);
  }
  return SUCCEEDED(target->EndDraw());
}

void DragStep(benchmark::State& state, bool vertical) {
  SetTextLayoutHitTestsForTest(&kCachedHitTests);
  {
    Screen s(vertical);
    if (!s.view || !s.view->HasLayout()) {
      state.SkipWithError("no layout");
      return;
    }
    ComPtr<ID2D1HwndRenderTarget> target;
    ID2D1HwndRenderTarget* raw = nullptr;
    s.controller->GetRenderTarget(&raw);
    target = raw;
    raw->Release();
    ComPtr<ID2D1SolidColorBrush> black;
    target->CreateSolidColorBrush(D2D1::ColorF(0), &black);
    const POINT from = s.At(5), ends[2] = {s.At(120), s.At(260)};
    s.Message(WM_LBUTTONDOWN, MK_LBUTTON, from);
    // One step before timing: the first frame makes the brushes and pictures.
    s.Message(WM_MOUSEMOVE, MK_LBUTTON, ends[1]);
    s.controller->Render();
    BareDraw(s, target.Get(), black.Get());
    LARGE_INTEGER frequency, t0, t1, t2;
    QueryPerformanceFrequency(&frequency);
    double moveSeconds = 0, drawSeconds = 0;
    int step = 0, selected = 0;
    for (auto _ : state) {
      QueryPerformanceCounter(&t0);
      s.Message(WM_MOUSEMOVE, MK_LBUTTON, ends[step++ & 1]);
      s.controller->Render();
      QueryPerformanceCounter(&t1);
      if (!BareDraw(s, target.Get(), black.Get())) state.SkipWithError("bare draw failed");
      QueryPerformanceCounter(&t2);
      moveSeconds += static_cast<double>(t1.QuadPart - t0.QuadPart) / frequency.QuadPart;
      drawSeconds += static_cast<double>(t2.QuadPart - t1.QuadPart) / frequency.QuadPart;
      selected = s.view->GetPendingLength();
    }
    s.Message(WM_LBUTTONUP, 0, ends[0]);
    state.counters["selected"] = selected;
    state.counters["move_ms"] = moveSeconds * 1000 / state.iterations();
    state.counters["draw_ms"] = drawSeconds * 1000 / state.iterations();
    state.counters["ratio"] = drawSeconds > 0 ? moveSeconds / drawSeconds : 0;  // within 2
  }
  SetTextLayoutHitTestsForTest(nullptr);
}

void BM_DragHorizontal(benchmark::State& state) { DragStep(state, false); }
void BM_DragVertical(benchmark::State& state) { DragStep(state, true); }
BENCHMARK(BM_DragHorizontal)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_DragVertical)->Unit(benchmark::kMillisecond);

}  // namespace
