#pragma once
// Base of the windows that replay pen strokes of works with Direct2D: a transparent
// stroke layer (a WIC bitmap) that every source's replay cursor draws into, composed
// over and under what the subclass draws, and the step, multi-step and automatic
// playback its floating control bar commands. Animation runs on the owner's idle time.
#include <windows.h>
#include <d2d1.h>
#include <wincodec.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "classlib/wnd.h"
#include "stroke/StrokeReplayCursor.h"

// Commands of the control bar arrive as this message (command id, count).
constexpr UINT WM_STROKECONTROLLER = 0x8A00;

// Where the layer draws one source: the cursor's canvas scaled to fit width x height
// (aspect kept) at left, top (layer pixels).
struct SourcePlacement {
  StrokeReplayCursor* cursor = nullptr;
  int left = 0, top = 0, width = 0, height = 0;
};

// What the viewer needs of its control bar; the bar itself is a dialog (template 215)
// that posts WM_STROKECONTROLLER to the viewer.
class StrokeControllerBar {
 public:
  virtual ~StrokeControllerBar() = default;
  virtual HWND GetHwnd() const = 0;
  // Check box 1281 ("スキップ"): steps complete at once.
  virtual bool IsSkipChecked() const = 0;
  virtual bool IsPlayingScheme() const = 0;
  virtual void SetPlayingScheme(bool playing) = 0;
  // Enables or disables the bar's button with this command id (1001-1009). This default
  // serves a bar whose buttons are child windows; the tool bar of dlgStrokeController
  // has none and overrides it.
  virtual void EnableButton(int id, bool enable) {
    if (HWND button = ::GetDlgItem(GetHwnd(), id)) ::EnableWindow(button, enable);
  }
};

// Where the viewers' frames go when a program chooses other than the Direct2D window target
// on the viewer's window (the base's own). Create makes the target; each frame is drawn
// between BeginFrame and EndFrame (a target drawing through the window's DC binds it there).
class ViewerWindowTargetSeam {
 public:
  virtual ~ViewerWindowTargetSeam() = default;
  virtual bool Create(ID2D1Factory* factory, HWND window, D2D1_RENDER_TARGET_TYPE type,
                      ID2D1RenderTarget** target) = 0;
  virtual bool BeginFrame(HWND window, ID2D1RenderTarget* target) = 0;
  virtual void EndFrame(HWND window, ID2D1RenderTarget* target) = 0;
};

class strokeViewerHelper : public CWnd {
 public:
  strokeViewerHelper();
  ~strokeViewerHelper() override;
  strokeViewerHelper(const strokeViewerHelper&) = delete;
  strokeViewerHelper& operator=(const strokeViewerHelper&) = delete;

  // Makes the control bar for a viewer (its child window, hidden); null while the
  // program has no bar. Tests give a fake one.
  static StrokeControllerBar* (*s_createController)(strokeViewerHelper* viewer);
  // The window target of every viewer of the program; null: the Direct2D window target.
  static ViewerWindowTargetSeam* s_windowTargetSeam;

  // What lies under the strokes (phase 0), over them (1), or, with a null target
  // (phase 2), the window target was lost: release what was made on it.
  virtual void DrawLayer(ID2D1RenderTarget* target, int phase) = 0;
  virtual void CollectSources(std::vector<StrokeReplayCursor*>& sources) = 0;
  virtual void LayoutSources(ID2D1RenderTarget* layerTarget, std::vector<SourcePlacement>& out) = 0;

  int OnCreate(LPCREATESTRUCT create);
  void OnDestroy();
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnControllerCommand(WPARAM command, LPARAM count);

  // Keeps the layer when it is at least width x height, else makes a new one (the
  // owner then redraws it with SeekAll or SeekToStroke).
  bool EnsureLayerBitmap(UINT width, UINT height);
  // Composes the layer between the subclass's two phases and presents; true when shown.
  bool RenderToWindow();
  // One idle frame; true while more idle calls are wanted.
  bool StepAnimation();
  // Ends a running playback at once: no further steps, the current one finished fast.
  void StopPlayback();
  void SeekAll(bool toStart);
  // Every source to the start of stroke n (0 the start, n < 0 the end).
  void SeekToStroke(int64_t n);
  void UpdateController(bool evaluate);
  bool HasStrokes();
  // -1 when every source with strokes is at its end, else the furthest stroke index.
  int64_t GetPlayPosition();
  bool LoadBitmapFile(ID2D1RenderTarget* target, const wchar_t* path, ID2D1Bitmap** out);
  bool LoadWicBitmap(ID2D1RenderTarget* target, IWICBitmapSource* source, ID2D1Bitmap** out);

  bool StartStep(bool back, uint64_t wait);
  bool AnimateFrame();
  void RedrawLayer(bool drawAll);
  void StepStrokesAll(int64_t n);
  void ClearEraserPixels(float left, float top, float right, float bottom);

  StrokeControllerBar* m_controller = nullptr;
  uint32_t m_backgroundColour = 0xFFFFFF;  // 0x00RRGGBB, for subclasses that clear to it
  ID2D1Factory* m_d2dFactory = nullptr;
  IWICImagingFactory* m_wicFactory = nullptr;
  ID2D1RenderTarget* m_windowTarget = nullptr;
  ID2D1HwndRenderTarget* m_hwndTarget = nullptr;  // the same object when on a window
  bool m_seamTarget = false;  // m_windowTarget was made by s_windowTargetSeam
  IWICBitmap* m_layer = nullptr;
  ID2D1RenderTarget* m_layerTarget = nullptr;
  ID2D1StrokeStyle* m_strokeStyle = nullptr;
  bool m_playing = false;
  bool m_back = false;
  int64_t m_remainingSteps = 0;  // -1: until the end (automatic play)
  bool m_finishNow = false;
  bool m_doubleSpeed = false;
  double m_speed = 1.0;
  int64_t m_interval = 1000;  // ms between automatic steps, never negative
  int64_t m_pause = 0;        // ms before each chained step
  uint64_t m_stepStart = 0;
  uint64_t m_wait = 0;

  // The clock and the frame sleep; tests replace them.
  std::function<uint64_t()> m_now;
  std::function<void(DWORD)> m_sleep;

 protected:
  // The window target; the base makes a Direct2D target on the window. Tests may give
  // another target.
  virtual bool CreateWindowTarget();
  virtual HRESULT EndWindowDraw(ID2D1RenderTarget* target) { return target->EndDraw(); }
  void ReleaseWindowTarget();
  // Releases the layer's target and every source's brush made on it (not from the
  // destructor: the sources are gone by then).
  void ReleaseLayerTarget();
  // Render-target type from [Config] Render.
  D2D1_RENDER_TARGET_TYPE TargetType() const;

  DECLARE_MESSAGE_MAP()

 private:
  std::vector<StrokeReplayCursor*> SourcesWithStrokes();
  // One frame on the layer, the call made for every placed source with strokes; true
  // when a call returned something other than -1.
  bool LayerFrame(bool clear, const std::function<int(StrokeReplayCursor*)>& call);
  void SetBarScheme(bool playing);
  void EnableBarButton(int id, bool enable);
};

// Shows or hides a viewer's control bar (when its window exists) without activating,
// moving or resizing it; returns whether the bar was visible before. The board and the
// enlarged view hide the bar around a screen capture and restore it afterwards.
bool ShowWindowTracked(strokeViewerHelper* viewer, bool show);
