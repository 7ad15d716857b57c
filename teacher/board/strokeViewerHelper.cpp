/*
 * Turns control bar commands into stroke animation and composes the result in a window.
 * OnControllerCommand picks a step through StartStep, which only moves the cursors and notes the
 * time. The owner then calls StepAnimation repeatedly: AnimateFrame draws the moment's strokes
 * into the layer through LayerFrame, and RenderToWindow puts the layer between the subclass's two
 * phases. m_playing, m_remainingSteps and m_finishNow carry the playback from one idle call to the
 * next. The window target and the layer target are lost and rebuilt independently, and
 * EnsureLayerBitmap must have succeeded before LayerFrame can draw.
 */
#include "teacher/board/strokeViewerHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "stroke/StrokeSet.h"
#include "teacher/app/appTavLumora.h"

namespace {

constexpr int kSkipBox = 1281;
// Milliseconds slept after an animated frame, which holds the idle loop to about 60 frames a
// second.
constexpr DWORD kFrameSleep = 16;

// Nulling the pointer lets release paths overlap, such as OnDestroy followed by the destructor,
// without a second Release.
template <class T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

StrokeControllerBar* (*strokeViewerHelper::s_createController)(strokeViewerHelper*) = nullptr;
ViewerWindowTargetSeam* strokeViewerHelper::s_windowTargetSeam = nullptr;

BEGIN_MESSAGE_MAP(strokeViewerHelper, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_MESSAGE(WM_STROKECONTROLLER, OnControllerCommand)
END_MESSAGE_MAP()

strokeViewerHelper::strokeViewerHelper()
    : m_now([] { return static_cast<uint64_t>(GetTickCount64()); }),
      m_sleep([](DWORD ms) { Sleep(ms); }) {
  D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &m_d2dFactory);
  // COM must already be initialised on this thread. If the call fails the factory stays null, and
  // the layer and picture functions then return false.
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&m_wicFactory));
  // A negative setting would make the wait before each automatic step wrap to an
  // endless one; large settings must not overflow.
  const int64_t interval = static_cast<int32_t>(theApp.GetProfileInt("stroke", "interval", 10));
  // The setting counts tenths of a second: the default 10 gives 1000 ms, and -5 gives 0.
  m_interval = std::max<int64_t>(interval, 0) * 100;
}

strokeViewerHelper::~strokeViewerHelper() {
  SafeRelease(m_strokeStyle);
  // Released directly because ReleaseLayerTarget calls CollectSources, which is pure virtual once
  // the subclass part has been destroyed.
  SafeRelease(m_layerTarget);
  SafeRelease(m_layer);
  ReleaseWindowTarget();
  SafeRelease(m_wicFactory);
  SafeRelease(m_d2dFactory);
  delete m_controller;
  m_controller = nullptr;
}

D2D1_RENDER_TARGET_TYPE strokeViewerHelper::TargetType() const {
  switch (theApp.m_renderMode) {
    case 1: return D2D1_RENDER_TARGET_TYPE_SOFTWARE;
    case 2: return D2D1_RENDER_TARGET_TYPE_HARDWARE;
    default: return D2D1_RENDER_TARGET_TYPE_DEFAULT;
  }
}

// A subclass calls this first and then sets its own start position. The bar stays hidden until
// UpdateController decides whether to show it.
int strokeViewerHelper::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  // A bar that already exists is kept, so creating the window again does not make a second one.
  if (!m_controller && s_createController) m_controller = s_createController(this);
  if (m_controller && m_controller->GetHwnd())
    ::ShowWindow(m_controller->GetHwnd(), SW_HIDE);
  if (m_d2dFactory && !m_strokeStyle) {
    const D2D1_STROKE_STYLE_PROPERTIES style = D2D1::StrokeStyleProperties(
        D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_FLAT, D2D1_LINE_JOIN_MITER,
        10.0f, D2D1_DASH_STYLE_SOLID, 0.0f);
    m_d2dFactory->CreateStrokeStyle(style, nullptr, 0, &m_strokeStyle);
  }
  // The object can outlive its window, so a new window starts idle whatever the last one was
  // doing.
  m_playing = false;
  m_remainingSteps = 0;
  m_finishNow = false;
  return 0;
}

void strokeViewerHelper::OnDestroy() {
  CWnd::OnDestroy();
  // Only the window target is tied to the window handle; the layer, the stroke style and the
  // factories stay until the destructor.
  ReleaseWindowTarget();
}

void strokeViewerHelper::OnPaint() {
  // BeginPaint validates the update region even when nothing can be rendered; without it Windows
  // would keep sending WM_PAINT.
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  RenderToWindow();
  ::EndPaint(m_hWnd, &ps);
}

void strokeViewerHelper::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  HWND bar = m_controller ? m_controller->GetHwnd() : nullptr;
  if (bar && ::IsWindow(bar)) {
    RECT r;
    ::GetWindowRect(bar, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    int x = theApp.m_btnPosition == 1 ? 10 : cx - width - 10;
    // Puts the bar's centre at seven eighths of the client height: with cy 800 and a bar 40 high,
    // y is (5600 - 160) / 8 = 680 and the centre is 700.
    int y = (7 * cy - 4 * height) / 8;
    ::SetWindowPos(bar, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_windowTarget) {
    // A target from the seam leaves m_hwndTarget null and is not resized here; the repaint is
    // requested in both cases.
    if (m_hwndTarget) m_hwndTarget->Resize(D2D1::SizeU(cx, cy));
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
}

bool strokeViewerHelper::CreateWindowTarget() {
  if (!m_d2dFactory || !m_hWnd) return false;
  if (s_windowTargetSeam) {
    m_seamTarget = s_windowTargetSeam->Create(m_d2dFactory, m_hWnd, TargetType(), &m_windowTarget);
    return m_seamTarget;
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // At 96 dpi one Direct2D unit is one pixel, so drawing coordinates match client coordinates
  // whatever the display scaling.
  const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
      TargetType(), D2D1::PixelFormat(), 96.0f, 96.0f, D2D1_RENDER_TARGET_USAGE_GDI_COMPATIBLE);
  const D2D1_HWND_RENDER_TARGET_PROPERTIES hwndProps = D2D1::HwndRenderTargetProperties(
      m_hWnd, D2D1::SizeU(client.right - client.left, client.bottom - client.top),
      D2D1_PRESENT_OPTIONS_NONE);
  ID2D1HwndRenderTarget* target = nullptr;
  if (FAILED(m_d2dFactory->CreateHwndRenderTarget(props, hwndProps, &target))) return false;
  // Both pointers share the single reference from the creation; ReleaseWindowTarget therefore
  // clears this one and releases only m_windowTarget.
  m_hwndTarget = target;
  m_windowTarget = target;
  return true;
}

void strokeViewerHelper::ReleaseWindowTarget() {
  m_hwndTarget = nullptr;
  m_seamTarget = false;
  SafeRelease(m_windowTarget);
}

// The second attempt exists for a lost device: the first discovers the loss at EndDraw, the second
// draws the whole frame again on a new target.
bool strokeViewerHelper::RenderToWindow() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!m_windowTarget && !CreateWindowTarget()) return false;
    // Nothing would be seen while the window is covered, so the frame is skipped and reported as
    // not shown.
    if (m_hwndTarget && (m_hwndTarget->CheckWindowState() & D2D1_WINDOW_STATE_OCCLUDED))
      return false;
    ID2D1RenderTarget* target = m_windowTarget;
    // The seam frames only the targets it made (a test may hand the viewer a target of its own).
    ViewerWindowTargetSeam* seam = m_seamTarget ? s_windowTargetSeam : nullptr;
    if (seam && !seam->BeginFrame(m_hWnd, target)) return false;
    target->BeginDraw();
    DrawLayer(target, 0);
    if (m_layer) {
      ID2D1Bitmap* bitmap = nullptr;
      // The bitmap is made anew for each frame because LayerFrame changes the layer's pixels
      // between frames and this call copies them.
      if (SUCCEEDED(target->CreateBitmapFromWicBitmap(m_layer, nullptr, &bitmap))) {
        D2D1_SIZE_F size = bitmap->GetSize();
        target->DrawBitmap(bitmap, D2D1::RectF(0, 0, size.width, size.height), 1.0f,
                           D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
        bitmap->Release();
      }
    }
    DrawLayer(target, 1);
    HRESULT hr = EndWindowDraw(target);
    if (seam) seam->EndFrame(m_hWnd, target);
    if (SUCCEEDED(hr)) return true;
    // Another error would not be cured by a new target, so only the recreate code leads to a
    // retry.
    if (hr != static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) return false;
    ReleaseWindowTarget();
    // The subclass must drop its bitmaps before the retry, as they cannot be drawn on the new
    // target.
    DrawLayer(nullptr, 2);
  }
  return false;
}

bool strokeViewerHelper::EnsureLayerBitmap(UINT width, UINT height) {
  if (m_layer) {
    UINT w = 0, h = 0;
    // Both sides must suffice: an 800 x 600 layer serves a request for 640 x 480, but 1024 x 500
    // makes a new bitmap of exactly that size.
    if (SUCCEEDED(m_layer->GetSize(&w, &h)) && w >= width && h >= height) return true;
  }
  if (!m_wicFactory) return false;
  IWICBitmap* bitmap = nullptr;
  // A minimised window can ask for 0 x 0, which WIC refuses, so each side is at least 1. On
  // failure the old layer is still in place.
  if (FAILED(m_wicFactory->CreateBitmap(std::max(1u, width), std::max(1u, height),
                                        GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad,
                                        &bitmap)))
    return false;
  // The target draws on the old bitmap and goes before it; LayerFrame makes the next one on the
  // new bitmap.
  ReleaseLayerTarget();
  SafeRelease(m_layer);
  m_layer = bitmap;
  return true;
}

// Callers dereference m_set without a check and rely on this filter having dropped null cursors,
// missing sets and empty ones.
std::vector<StrokeReplayCursor*> strokeViewerHelper::SourcesWithStrokes() {
  std::vector<StrokeReplayCursor*> all, withStrokes;
  CollectSources(all);
  for (StrokeReplayCursor* c : all)
    if (c && c->m_set && c->m_set->GetStrokeCount() > 0) withStrokes.push_back(c);
  return withStrokes;
}

// Sets up the scale, offset and clip for each source, so the call can draw in the cursor's own
// canvas units. The dirty boxes the cursors report are merged in layer pixels and cleaned up after
// the drawing has ended.
bool strokeViewerHelper::LayerFrame(bool clear, const std::function<int(StrokeReplayCursor*)>& call) {
  if (!m_layer || !m_d2dFactory) return false;
  bool result = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!m_layerTarget) {
      const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
          TargetType(), D2D1::PixelFormat(), 96.0f, 96.0f, D2D1_RENDER_TARGET_USAGE_NONE);
      if (FAILED(m_d2dFactory->CreateWicBitmapRenderTarget(m_layer, props, &m_layerTarget))) {
        m_layerTarget = nullptr;
        return false;
      }
    }
    ID2D1RenderTarget* target = m_layerTarget;
    target->BeginDraw();
    if (clear) target->Clear(D2D1::ColorF(0, 0, 0, 0));
    D2D1_MATRIX_3X2_F saved;
    target->GetTransform(&saved);
    std::vector<SourcePlacement> placements;
    LayoutSources(target, placements);
    result = false;
    // The box starts inside out, so the first dirty box replaces it whole, and with no dirty box
    // right stays below left and the clean-up is skipped.
    float left = 3.4e38f, top = 3.4e38f, right = -3.4e38f, bottom = -3.4e38f;
    for (const SourcePlacement& p : placements) {
      StrokeReplayCursor* c = p.cursor;
      if (!c || !c->m_set || c->m_set->GetStrokeCount() == 0) continue;
      float cw = static_cast<float>(c->m_canvasWidth), ch = static_cast<float>(c->m_canvasHeight);
      if (cw <= 0 || ch <= 0) continue;
      // The smaller ratio keeps the aspect: a 1000 x 500 canvas placed in 500 x 500 gets min(0.5,
      // 1.0) = 0.5 and fills 500 x 250.
      float s = std::min(p.width / cw, p.height / ch);
      // Scale applies before the offset: with s 0.5 and left 20, canvas x 100 lands at layer x 70.
      target->SetTransform(D2D1::Matrix3x2F::Scale(s, s) *
                           D2D1::Matrix3x2F::Translation(static_cast<float>(p.left),
                                                         static_cast<float>(p.top)));
      // The clip keeps strokes that leave their canvas off the neighbouring sources. The push and
      // pop must stay paired around the call, or EndDraw fails.
      target->PushAxisAlignedClip(D2D1::RectF(0, 0, cw, ch), D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
      if (call(c) != -1) result = true;
      target->PopAxisAlignedClip();
      if (c->HasDirtyBox()) {
        // Dirty boxes are in canvas units and take the same scale and offset as the drawing.
        left = std::min(left, c->m_dirtyLeft * s + p.left);
        top = std::min(top, c->m_dirtyTop * s + p.top);
        right = std::max(right, c->m_dirtyRight * s + p.left);
        bottom = std::max(bottom, c->m_dirtyBottom * s + p.top);
      }
    }
    target->SetTransform(saved);
    HRESULT hr = target->EndDraw();
    if (SUCCEEDED(hr)) {
      // Must follow EndDraw, since drawing may be buffered until then. It also drops the layer
      // target, so the next frame creates another.
      if (right > left && bottom > top) ClearEraserPixels(left, top, right, bottom);
      return result;
    }
    // Whatever the error, the failed target is not used again; only a lost device is worth a
    // second attempt.
    ReleaseLayerTarget();
    if (hr != static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) return result;
  }
  return result;
}

void strokeViewerHelper::ClearEraserPixels(float left, float top, float right, float bottom) {
  // The layer's pixels cannot be locked while a target draws on it.
  ReleaseLayerTarget();
  if (m_layer) ClearKeyColourPixels(m_layer, left, top, right, bottom);
}

void strokeViewerHelper::ReleaseLayerTarget() {
  if (!m_layerTarget) return;
  // A cursor's cached brush belongs to the target it was made on, and the next target
  // may come at the same address: the brushes go with the target.
  std::vector<StrokeReplayCursor*> sources;
  CollectSources(sources);
  for (StrokeReplayCursor* c : sources)
    if (c) c->ReleaseBrush();
  SafeRelease(m_layerTarget);
}

// Every source steps, without stopping at the first success, so that works shown together advance
// together. Nothing is drawn here, and when no cursor can step the clock, wait and direction stay
// as they were.
bool strokeViewerHelper::StartStep(bool back, uint64_t wait) {
  bool stepped = false;
  for (StrokeReplayCursor* c : SourcesWithStrokes())
    if (c->StepStroke(back)) stepped = true;
  if (stepped) {
    m_back = back;
    m_stepStart = m_now();
    m_wait = wait;
  }
  return stepped;
}

void strokeViewerHelper::SetBarScheme(bool playing) {
  // AnimateFrame calls this on each frame, so the bar is repainted only when the scheme really
  // changes.
  if (!m_controller || m_controller->IsPlayingScheme() == playing) return;
  m_controller->SetPlayingScheme(playing);
  if (HWND bar = m_controller->GetHwnd()) ::InvalidateRect(bar, nullptr, TRUE);
}

// Returns true while the wait still runs or a cursor is still animating; false means that the
// current step is complete.
bool strokeViewerHelper::AnimateFrame() {
  uint64_t elapsed = m_now() - m_stepStart;
  if (elapsed < m_wait) return true;
  // Stroke time starts after the wait: 1250 ms after the step began with a wait of 1000, t is 250,
  // and a speed of 4 makes that 1000.
  uint64_t t = elapsed - m_wait;
  bool finish = m_finishNow || (m_controller && m_controller->IsSkipChecked());
  SetBarScheme(true);
  if (m_doubleSpeed) t = static_cast<uint64_t>(static_cast<double>(t) * m_speed);
  // A backward step clears the layer first, because strokes already in the pixels cannot be taken
  // out singly; a forward one draws over what is there. The lambda reads m_layerTarget when it is
  // called, as LayerFrame may just have created it.
  bool result = LayerFrame(m_back, [&](StrokeReplayCursor* c) {
    return c->PlayToTime(m_layerTarget, m_strokeStyle, t, finish);
  });
  // The last forward frame is not presented here; a following step's frames or the repaint
  // requested at the end of StepAnimation show it.
  if (result || m_back) RenderToWindow();
  return result;
}

bool strokeViewerHelper::StepAnimation() {
  if (!m_playing) return false;
  if (AnimateFrame()) {
    UpdateController(true);
    m_sleep(kFrameSleep);
    return true;
  }
  SetBarScheme(false);
  if (m_remainingSteps != 0) {
    // -1 is never counted down, so automatic play ends only when StartStep finds no cursor left to
    // step.
    if (m_remainingSteps != -1) --m_remainingSteps;
    if (StartStep(m_back, static_cast<uint64_t>(m_pause))) {
      UpdateController(true);
      // A playback being finished goes to its next frame without the delay.
      m_sleep(m_finishNow ? 0 : kFrameSleep);
      return true;
    }
  }
  m_playing = false;
  m_remainingSteps = 0;
  m_finishNow = false;
  // Comes after the resets because the buttons' state depends on m_remainingSteps.
  UpdateController(true);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return false;
}

void strokeViewerHelper::StopPlayback() {
  m_remainingSteps = 0;
  // Set before the call below, which passes it on to the cursors as their finish flag; with the
  // count already 0, no further step is chained.
  m_finishNow = true;
  if (m_playing) StepAnimation();
}

LRESULT strokeViewerHelper::OnControllerCommand(WPARAM command, LPARAM count) {
  m_doubleSpeed = false;
  int id = static_cast<int>(command);
  // During playback a command other than 1006 only hurries the current step to its end and is not
  // itself carried out. Returning here also keeps m_finishNow set, which the end of this method
  // would clear.
  if (m_playing && id != 1006) {
    m_finishNow = true;
    m_remainingSteps = 0;
    return 1;
  }
  auto toIdle = [&] {
    m_playing = false;
    UpdateController(true);
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  };
  switch (id) {
    case 1001:
      SeekAll(true);
      toIdle();
      break;
    case 1009:
      SeekAll(false);
      toIdle();
      break;
    case 1003:
    case 1007:
      if (m_remainingSteps != 0)
        m_remainingSteps = 0;
      else
        m_playing = StartStep(id == 1003, 0);
      break;
    case 1002:
    case 1008:
      m_playing = StartStep(id == 1002, 0);
      // The steps chained after the first; a negative count (a negative [stroke] step)
      // would chain without end and without a pause.
      m_remainingSteps = std::max<int64_t>(static_cast<int64_t>(count), 0);
      // With no pause, a count of 4 plays up to five strokes back to back: the one started above
      // and four chained ones.
      m_pause = 0;
      break;
    case 1005: {
      m_doubleSpeed = true;
      CString speed = theApp.GetProfileString("stroke", "speed", "4");
      // Text that is not a number reads as 0, and a speed of 0 would hold stroke time at 0, so 0.1
      // is the floor.
      m_speed = std::max(0.1, atof(speed));
      m_playing = StartStep(false, 0);
      m_remainingSteps = -1;
      // The pause is in real time: AnimateFrame applies the speed only to the time after the wait.
      m_pause = m_interval;
      break;
    }
    case 1004:
      if (m_remainingSteps == 0) {
        m_playing = StartStep(false, 0);
        m_remainingSteps = -1;
        m_pause = m_interval;
      }
      break;
    case 1006:
      // Cleared before toIdle, whose UpdateController enables button 1006 only while steps remain.
      m_remainingSteps = 0;
      if (m_playing) {
        StepStrokesAll(-1);
        toIdle();
      }
      break;
    default:
      break;
  }
  SetBarScheme(m_playing);
  // Lets the step just started animate at its normal pace.
  m_finishNow = false;
  return 1;
}

// Without drawAll this only empties the layer. The -1 tells LayerFrame that nothing is animating.
void strokeViewerHelper::RedrawLayer(bool drawAll) {
  LayerFrame(true, [&](StrokeReplayCursor* c) {
    if (drawAll) c->DrawAll(m_layerTarget, m_strokeStyle);
    return -1;
  });
}

// With n 0 the cursors keep their positions and the cleared layer is filled again, as after a
// resize or a seek.
void strokeViewerHelper::StepStrokesAll(int64_t n) {
  LayerFrame(true, [&](StrokeReplayCursor* c) {
    c->StepStrokes(m_layerTarget, m_strokeStyle, n);
    return -1;
  });
}

// Positions count points, not strokes. They change even when there is no layer to draw on, and
// presenting the result is left to the caller.
void strokeViewerHelper::SeekAll(bool toStart) {
  for (StrokeReplayCursor* c : SourcesWithStrokes())
    c->m_position = toStart ? 0 : c->m_set->GetPointCount();
  RedrawLayer(!toStart);
}

void strokeViewerHelper::SeekToStroke(int64_t n) {
  for (StrokeReplayCursor* c : SourcesWithStrokes()) {
    if (n == 0)
      c->m_position = 0;
    else if (n < 0)
      c->m_position = c->m_set->GetPointCount();
    else
      c->m_position = c->m_set->PointsInFirstStrokes(static_cast<size_t>(n));
  }
  // The positions are already set, so a step of 0 just redraws the layer to match.
  StepStrokesAll(0);
}

void strokeViewerHelper::EnableBarButton(int id, bool enable) {
  if (m_controller && m_controller->GetHwnd()) m_controller->EnableButton(id, enable);
}

// With evaluate false, or with no strokes, both flags stay true, which disables the buttons for
// stepping and playing.
void strokeViewerHelper::UpdateController(bool evaluate) {
  bool allAtStart = true, allAtEnd = true;
  if (evaluate) {
    for (StrokeReplayCursor* c : SourcesWithStrokes()) {
      allAtStart = allAtStart && c->m_position == 0;
      allAtEnd = allAtEnd && c->m_position >= c->m_set->GetPointCount();
      // One source off the start and one off the end settle both answers; for example, one at its
      // start and another at its end leave both directions enabled.
      if (!allAtStart && !allAtEnd) break;
    }
  }
  HWND bar = m_controller ? m_controller->GetHwnd() : nullptr;
  if (!bar) return;
  ::SetWindowPos(bar, nullptr, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                     (evaluate && !theApp.AreaZoomed() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  for (int id : {1001, 1002, 1003}) EnableBarButton(id, !allAtStart);
  for (int id : {1004, 1005}) EnableBarButton(id, m_remainingSteps == 0 && !allAtEnd);
  EnableBarButton(1006, m_remainingSteps != 0);
  for (int id : {1007, 1008, 1009}) EnableBarButton(id, !allAtEnd);
}

bool strokeViewerHelper::HasStrokes() {
  return m_controller && !SourcesWithStrokes().empty();
}

// Uses the convention SeekToStroke accepts: 0 for the start, -1 for the end. With a bar but no
// strokes the result is -1; without a bar it is 0.
int64_t strokeViewerHelper::GetPlayPosition() {
  if (!m_controller) return 0;
  bool allAtStart = true, allAtEnd = true, taking = false;
  int64_t largest = 0;
  for (StrokeReplayCursor* c : SourcesWithStrokes()) {
    allAtStart = allAtStart && c->m_position == 0;
    allAtEnd = allAtEnd && c->m_position >= c->m_set->GetPointCount();
    if (!allAtStart && !allAtEnd) taking = true;
    if (taking)
      largest = std::max<int64_t>(largest, static_cast<int64_t>(c->m_set->FindStroke(c->m_position)));
  }
  return allAtEnd ? -1 : largest;
}

bool strokeViewerHelper::LoadWicBitmap(ID2D1RenderTarget* target, IWICBitmapSource* source,
                                       ID2D1Bitmap** out) {
  *out = nullptr;
  if (!m_wicFactory || !target || !source) return false;
  IWICFormatConverter* converter = nullptr;
  // Direct2D needs premultiplied BGRA, so other formats are converted first. The chain stops at
  // the first failure, and the clean-up below handles whatever was made by then.
  bool ok = SUCCEEDED(m_wicFactory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA,
                                            WICBitmapDitherTypeNone, nullptr, 0.0,
                                            WICBitmapPaletteTypeMedianCut)) &&
            SUCCEEDED(target->CreateBitmapFromWicBitmap(converter, nullptr, out));
  SafeRelease(converter);
  if (!ok) SafeRelease(*out);
  return ok;
}

bool strokeViewerHelper::LoadBitmapFile(ID2D1RenderTarget* target, const wchar_t* path,
                                        ID2D1Bitmap** out) {
  *out = nullptr;
  if (!m_wicFactory || !path) return false;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  // Only the first frame of the file is used. The bitmap belongs to the given target, and the
  // caller must release it when that target is lost.
  bool ok = SUCCEEDED(m_wicFactory->CreateDecoderFromFilename(
                path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnLoad, &decoder)) &&
            SUCCEEDED(decoder->GetFrame(0, &frame)) && LoadWicBitmap(target, frame, out);
  SafeRelease(frame);
  SafeRelease(decoder);
  return ok;
}

bool ShowWindowTracked(strokeViewerHelper* viewer, bool show) {
  HWND bar = viewer && viewer->m_controller ? viewer->m_controller->GetHwnd() : nullptr;
  if (!bar || !::IsWindow(bar)) return false;
  // Must be read before the change below. It is also false when a parent window is hidden.
  bool wasVisible = ::IsWindowVisible(bar) != FALSE;
  ::SetWindowPos(bar, nullptr, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                     (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  return wasVisible;
}
