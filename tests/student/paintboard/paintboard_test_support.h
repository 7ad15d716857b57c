/*
 * Runs the paintboard scene in a real popup window and lets tests steer it with synchronous mouse
 * messages, then look at its pixels. A message goes from the window procedure to the host's
 * handler and on to the controller, which owns the scene; result codes and questions come back
 * through the controller and the fake prompts, where tests read them. The controller's settings
 * must be filled in before it is initialized, because they are applied while the scene is created.
 * The clock is one variable shared by the whole test program and moves only when a test changes
 * it.
 */
#pragma once
// The paintboard's scene hosted in a real window on the virtual display, with a clock,
// boxes and a picture chooser the tests control, and the build's button pictures.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../ui/ui_test_support.h"
#include "student/app/d2dScenePaintboard.h"
#include "student/ui/d2dSingleSceneController.h"

namespace pb_test {

using namespace ui_test;

// Nothing here resets this between hosts, so a test should advance it from its current value and
// not assume 100000.
inline uint64_t g_now = 100000;
inline uint64_t FakeNow() { return g_now; }

struct Asked {
  std::wstring title, text, first, second;
};

// Answers questions from a queue filled beforehand and keeps a record of each one. Since it is a
// member of the host, tests can fill it only once the host is built; anything asked during
// construction gets the defaults.
class FakePrompts : public IPaintboardPrompts {
 public:
  int Ask(HWND, const wchar_t* title, const wchar_t* text, const wchar_t* first, const wchar_t* second) override {
    asked.push_back({title, text, first, second ? second : L""});
    // An unexpected question gets 2 instead of blocking the test; the record in asked still shows
    // that it came.
    if (answers.empty()) return 2;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  bool ChooseBackgroundPicture(HWND, std::wstring* path) override {
    ++choices;
    // An empty path stands for a cancelled choice: the call is counted, but the caller's path is
    // left untouched.
    if (chosen.empty()) return false;
    *path = chosen;
    return true;
  }
  std::vector<Asked> asked;
  std::deque<int> answers;
  std::wstring chosen;
  int choices = 0;
};

// The build's button pictures ("PNG" resources) in a module of their own.
inline std::unique_ptr<ResourceModule> LoadButtonArt() {
  std::string dir = ART_DIR;
  std::vector<std::pair<int, std::string>> pngs;
  // Both ends are included, and a number whose file gives no bytes is skipped, so gaps in the
  // range are fine. With ART_DIR at /src/art the first path becomes Z:\src\art\402.png; Z: is
  // where Wine maps the Unix root. Widening char by char is right for ASCII directories only.
  for (int id = 402; id <= 491; ++id) {
    std::wstring path = L"Z:" + std::wstring(dir.begin(), dir.end()) + L"/" + std::to_wstring(id) + L".png";
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    std::string bytes = ReadFileBytes(path);
    if (!bytes.empty()) pngs.push_back({id, bytes});
  }
  return std::make_unique<ResourceModule>(pngs);
}

// Passes the test's settings to the scene as it is created and listens in on what the scene
// reports. The prompts pointer is borrowed and must outlive the scene.
class Controller : public d2dSingleSceneControllerT<d2dScenePaintboard> {
 public:
  D2D_DECLARE_CREATEINSTANCE(Controller)
  PaintboardConfig config;
  IPaintboardPrompts* prompts = nullptr;
  std::wstring folder;
  std::vector<int> results;  // codes the scene reported

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override {
    // Source 0 is the id the scene is given in CreateScene, so codes from other sources are not
    // recorded. The base class still gets every notification, recorded or not.
    if (source == 0) results.push_back(code);
    return d2dSingleSceneControllerT<d2dScenePaintboard>::Notify(source, code, param, data);
  }

 protected:
  void CreateScene(ComPtr<d2dSceneSuper>* out) override {
    ComPtr<d2dScenePaintboard> scene;
    d2dScenePaintboard::CreateInstance(&scene, this, 0);
    scene->SetConfig(config);
    scene->SetPrompts(prompts);
    if (!folder.empty()) scene->SetRecoveryFolder(folder);
    *out = scene;
  }
};

// A top-level window of a given client size whose messages go to a callback.
class Window {
 public:
  using Handler = std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)>;
  Window(int width, int height, Handler handler) : m_handler(std::move(handler)) {
    // A window class name can be registered only once per module, so the static keeps the atom for
    // all later windows of the process.
    static const ATOM atom = [] {
      WNDCLASSEXW wc = {sizeof wc};
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.lpszClassName = L"PaintboardTestWindow";
      return RegisterClassExW(&wc);
    }();
    RECT rect = {0, 0, width, height};
    AdjustWindowRect(&rect, WS_POPUP, FALSE);
    // Messages arrive before this call returns, while m_hwnd is still null. The handler is already
    // set by then, so it must cope with being called this early.
    m_hwnd = CreateWindowExW(0, MAKEINTATOM(atom), L"paintboard", WS_POPUP | WS_VISIBLE, 0, 0, rect.right - rect.left,
                             rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  }
  ~Window() {
    if (m_hwnd) DestroyWindow(m_hwnd);
  }
  HWND Get() const { return m_hwnd; }
  void SetHandler(Handler handler) { m_handler = std::move(handler); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the pointer given to CreateWindowExW. A message that comes before it
    // finds no object and takes the default path.
    if (message == WM_NCCREATE)
      SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->m_handler && self->m_handler(message, wParam, lParam, &result)) return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  Handler m_handler;
  HWND m_hwnd = nullptr;
};

// A 1024 x 600 client window hosting the drawing screen; canvas 957 x 522 (fit 0.82...).
class Host {
 public:
  explicit Host(const PaintboardConfig& config = PaintboardConfig(), bool strokeMode = true,
                const std::wstring& folder = L"", SIZE canvas = {957, 522})
      : window(1024, 600, [this](UINT m, WPARAM w, LPARAM l, LRESULT* r) { return Handle(m, w, l, r); }) {
    Controller::CreateInstance(&controller, nullptr, -1);
    controller->config = config;
    controller->prompts = &prompts;
    controller->folder = folder;
    controller->AttachWindow(window.Get(), WM_APP_SCENE_RESULT);
    controller->Initialize();
    scene = controller->GetTypedScene();
    // Canvas size, stroke mode and clock are all set before the scene is made active and laid out,
    // so the first layout and the first ticks already use them.
    scene->SetCanvasSize(canvas);
    scene->SetStrokeMode(strokeMode);
    canvas_ = scene->GetCanvas();
    canvas_->SetTickSource(&FakeNow);
    controller->SetActiveScene(0, true);
    controller->Layout(nullptr);
  }
  ~Host() {
    // Destroying the window sends further messages. With an empty handler they go to
    // DefWindowProcW and not to a controller that is being shut down. Members then go in reverse
    // order: window, controller, prompts.
    window.SetHandler(nullptr);
    controller->SetActiveScene(2, true);
  }

  bool Handle(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    // The window is created in the initializer list, before the constructor body makes the
    // controller, so its creation messages find this pointer null.
    if (!controller) return false;
    if (m == WM_PAINT) {
      controller->Render();
      // No BeginPaint is called, so the update region has to be cleared by hand; otherwise Windows
      // would keep sending WM_PAINT.
      ValidateRect(window.Get(), nullptr);
      *r = 0;
      return true;
    }
    if (controller->OnMessage(m, w, l)) {
      *r = controller->GetMessageResult();
      return true;
    }
    return false;
  }

  // SendMessageW to a window of the same thread calls its procedure directly, so the effects of a
  // press or move are there when this returns.
  LRESULT Send(UINT m, WPARAM w, LPARAM l) { return SendMessageW(window.Get(), m, w, l); }
  void Down(int x, int y) { Send(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y)); }
  void Move(int x, int y) { Send(WM_MOUSEMOVE, MK_LBUTTON, At(x, y)); }
  void Up(int x, int y) { Send(WM_LBUTTONUP, 0, At(x, y)); }
  void Wheel(int x, int y, int delta) {
    // Wheel messages carry screen coordinates, unlike the button and move messages. The delta sits
    // in the high word as a signed 16-bit value: -120 is sent as 0xFF88.
    POINT p = {x, y};
    ClientToScreen(window.Get(), &p);
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), At(p.x, p.y));
  }
  // A button press as the scene's buttons report it.
  void Press(int id) { scene->Notify(id, 0, 0, nullptr); }
  // Client point of a canvas point at the current zoom and scroll.
  POINT ClientOf(float cx, float cy) const {
    // Bar positions are in fit-scaled units, so they are divided by the fit scale to become canvas
    // units before zoom applies. With fit 0.82, zoom 2, left edge 20 and bar at 41, canvas x 100
    // gives 20 + (100 - 50) * 1.64 = 102. A hidden bar counts as 0, whatever position it holds.
    const D2D1_RECT_F d = canvas_->GetDisplayedRect();
    const float s = canvas_->GetFitScale() * canvas_->GetZoom();
    const float h = canvas_->GetHorizontalBar()->IsVisible() ? canvas_->GetHorizontalBar()->GetPos() : 0;
    const float v = canvas_->GetVerticalBar()->IsVisible() ? canvas_->GetVerticalBar()->GetPos() : 0;
    return {static_cast<LONG>(std::lround(d.left + (cx - h / canvas_->GetFitScale()) * s)),
            static_cast<LONG>(std::lround(d.top + (cy - v / canvas_->GetFitScale()) * s))};
  }

  // The whole scene drawn into a picture of the window's size.
  std::unique_ptr<WicCanvas> Render() {
    auto picture = std::make_unique<WicCanvas>(1024, 600);
    // Direct2D brushes and bitmaps belong to the target that made them. The window's are dropped
    // before drawing into the picture, and the picture's afterwards, so the next paint builds its
    // own.
    scene->DiscardDeviceResources();
    picture->Frame([&](ID2D1RenderTarget* t) { scene->Draw(t, nullptr); });
    scene->DiscardDeviceResources();
    return picture;
  }

  // Declared first so that it is destroyed last, as the controller and scene hold a plain pointer
  // to it.
  FakePrompts prompts;
  ComPtr<Controller> controller;  // before the window: its messages look at it
  Window window;
  // Both are borrowed from the controller and are valid only while it keeps its scene.
  d2dScenePaintboard* scene = nullptr;
  d2dControlPaintboard* canvas_ = nullptr;
};

// A layer pixel (premultiplied BGRA); ink checks look at its alpha too, since a
// transparent pixel reads as black.
inline Bgra LayerPixel(d2dControlPaintboard* canvas, int x, int y) {
  // Starts as fully transparent, so a copy that fails reads as no ink.
  Bgra c = {0, 0, 0, 0};
  WICRect rect = {x, y, 1, 1};
  canvas->GetLayer()->CopyPixels(&rect, 4, 4, reinterpret_cast<BYTE*>(&c));
  return c;
}

// The alpha limit also turns down soft stroke edges: a pixel half covered by black has alpha near
// 128 and does not count.
inline bool Ink(const Bgra& c, uint32_t rgb) { return c.a > 200 && c.Near(rgb); }

// Counts every pixel with any alpha at all, faint edges included, so the number is larger than a
// count made with Ink. Zero means that the layer is completely empty.
inline int InkedLayerPixels(d2dControlPaintboard* canvas) {
  UINT w = 0, h = 0;
  canvas->GetLayer()->GetSize(&w, &h);
  std::vector<Bgra> pixels(static_cast<size_t>(w) * h);
  WICRect rect = {0, 0, static_cast<INT>(w), static_cast<INT>(h)};
  canvas->GetLayer()->CopyPixels(&rect, w * 4, static_cast<UINT>(pixels.size() * 4), reinterpret_cast<BYTE*>(pixels.data()));
  int n = 0;
  for (const Bgra& p : pixels)
    if (p.a) ++n;
  return n;
}

// Whether Direct2D here draws a line from a point to itself with round caps as a dot
// (Windows does; Wine 8 draws nothing).
inline bool DrawsZeroLengthLines() {
  WicCanvas probe(20, 20);
  ComPtr<ID2D1Factory> factory;
  ComPtr<ID2D1StrokeStyle> style;
  theResourceFactory.GetD2DFactory(&factory);
  factory->CreateStrokeStyle(D2D1::StrokeStyleProperties(D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND), nullptr, 0, &style);
  probe.Frame([&](ID2D1RenderTarget* t) {
    ComPtr<ID2D1SolidColorBrush> brush;
    t->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), &brush);
    t->DrawLine(D2D1::Point2F(10, 10), D2D1::Point2F(10, 10), brush.Get(), 7, style.Get());
  });
  return probe.Pixel(10, 10).Near(0x000000);
}

// Builds a Wine path in the same way as the button pictures: /out and a.png give Z:\out\a.png. The
// name needs its own extension, and both parts must be ASCII.
inline std::wstring ScreenshotPath(const char* name) {
  std::string dir = SCREENSHOT_DIR;
  std::wstring wide = L"Z:" + std::wstring(dir.begin(), dir.end()) + L"/" + std::wstring(name, name + strlen(name));
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

}  // namespace pb_test
