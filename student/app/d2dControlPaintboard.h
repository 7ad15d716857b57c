#pragma once
// The paintboard's drawing surface: the student's drawing in a software bitmap of the
// task's canvas size, shown fitted over a colour or a picture, zoomable and scrollable,
// with pen strokes recorded into a stroke set; export for sending and for the recovery
// file, import, redraw from the strokes and replay at the recorded pace.
#include <string>
#include <vector>

#include "stroke/StrokeReplayCursor.h"
#include "stroke/StrokeSet.h"
#include "student/app/PaintboardShared.h"
#include "student/ui/d2dZoomViewSuper.h"

class d2dControlPaintboard : public d2dZoomViewSuper {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dControlPaintboard)
  static constexpr int kId = 18;

  d2dControlPaintboard();
  ~d2dControlPaintboard() override;

  bool OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void Draw(ID2D1RenderTarget* target, bool focused) override;
  bool CreateDeviceResources(ID2D1RenderTarget* target) override;
  void DiscardDeviceResources() override;
  void SetRect(const D2D1_RECT_F& rect) override;
  void GetPreferredSize(D2D1_SIZE_F* out) override;

  bool SetCanvasSize(UINT width, UINT height);
  void SetPen(const D2D1_COLOR_F& colour, bool eraser);
  void SetPenWidth(float width);
  void Clear();
  void SetBackgroundPicture(const std::wstring* path, bool backgroundInWork);
  void SetBackgroundColour(const D2D1_COLOR_F* colour);
  void ClearColourPixels(const D2D1_COLOR_F& colour);
  void SetCentered(bool centred);
  void SetStrokeMode(bool on) { m_strokeMode = on; }
  bool IsStrokeMode() const { return m_strokeMode; }
  void SetPictureMode(bool on) { m_pictureMode = on; }
  bool IsPictureMode() const { return m_pictureMode; }
  void SetModified(bool on) { m_modified = on; }
  bool IsModified() const { return m_modified; }
  bool HasChosenBackground() const;

  // Export, import, redraw and replay.
  bool ExportDrawing(std::vector<BYTE>* picture, std::vector<BYTE>* strokes, std::vector<BYTE>* background,
                     std::wstring* colourText, bool forSending);
  bool ExportImage(std::vector<BYTE>* picture, bool flatten);
  bool ExportBackground(std::vector<BYTE>* background);
  bool ImportDrawing(const BYTE* bytes, size_t length);
  bool RedrawFromStrokes();
  // These throw the wide text kReplayFailedText (std::wstring) as the Part says.
  void StartReplay();
  bool ReplayStep();
  void DelayReplay();
  void ReplayAll();
  bool FinishReplayDraw(HRESULT endResult);

  // For the scene, the controller and the tests.
  void SetConfig(const PaintboardConfig& config) { m_config = config; }
  void SetPrompts(IPaintboardPrompts* prompts) { m_prompts = prompts; }
  void SetTickSource(libstroke::TickSource source);
  libstroke::StrokeSet& Strokes() { return m_strokes; }
  IWICBitmap* GetLayer() const { return m_layer.Get(); }
  UINT GetCanvasWidth() const { return m_canvasWidth; }
  UINT GetCanvasHeight() const { return m_canvasHeight; }
  D2D1_RECT_F GetDisplayedRect() const { return m_displayed; }
  D2D1_COLOR_F GetBackgroundColour() const { return m_backgroundColour; }
  const std::wstring& GetBackgroundPicturePath() const { return m_picturePath; }
  float GetPenWidth() const { return m_penWidth; }
  D2D1_COLOR_F GetPenColour() const { return m_penColour; }
  bool IsEraser() const { return m_eraser; }
  bool IsPenDown() const { return m_penDown; }
  int GetEarlyPaintCount() const { return m_earlyPaints; }
  D2D1_POINT_2F ClientToCanvas(float x, float y) const;
  // Whether a pen stroke of the live eraser's key colour was loaded (such strokes are
  // drawn one blue step off; a finished replay redraws them so).
  bool HasLiveKeyPenStroke() const;
  // Stand-in for Windows dropping the layer target's device (D2DERR_RECREATE_TARGET)
  // at the next end of drawing.
  void SimulateLayerLossForTest(int count) { m_simulatedLosses = count; }

 protected:
  // The view scrolls over the canvas fitted to the control and starts at its displayed rectangle.
  D2D1_SIZE_F GetZoomedContentSize() const override;
  D2D1_SIZE_F GetScrollExtent() const override;
  D2D1_POINT_2F GetViewOrigin() const override;
  void OnScrollBarsUpdated() override { UpdateDisplayedRect(); }

 private:
  bool EnsureLayerTarget();
  bool UploadLayer(ID2D1RenderTarget* target);
  bool SeedLayerTarget();
  void DropLayerTarget();
  HRESULT EndLayerDraw();
  bool DrawSegment(D2D1_POINT_2F p0, D2D1_POINT_2F p1);
  void ClearKeyPixels(const D2D1_COLOR_F& colour, int left, int top, int width, int height);
  bool PutPixelsInLayerTarget(ID2D1Bitmap* pixels, const D2D1_RECT_F& area);
  void UpdateDirtyRect(POINT client);
  void UpdateDisplayedRect();
  bool ClearLayer();
  void PenDown(POINT client);
  void PenMove(POINT client);
  void PenUp();
  void StrokeSetFull();
  bool DrawLayerInto(ID2D1RenderTarget* target, IWICBitmap* bitmap, const D2D1_COLOR_F* clearTo);
  uint64_t Now() const { return m_tickSource(); }

  bool m_modified = false;
  bool m_centred = false;
  bool m_backgroundInWork = false;
  UINT m_canvasWidth = 0;
  UINT m_canvasHeight = 0;
  float m_fittedWidth = 0;
  float m_fittedHeight = 0;
  D2D1_RECT_F m_displayed = {0, 0, 0, 0};
  ComPtr<ID2D1SolidColorBrush> m_whiteBrush;
  ComPtr<ID2D1Bitmap> m_picture;
  std::wstring m_picturePath;
  ComPtr<ID2D1SolidColorBrush> m_backgroundBrush;
  D2D1_COLOR_F m_backgroundColour = {1, 1, 1, 1};
  ComPtr<IWICBitmap> m_layer;
  ComPtr<ID2D1Bitmap> m_layerBitmap;             // device copy of the layer for the window
  ID2D1RenderTarget* m_layerBitmapTarget = nullptr;  // the target it belongs to (not counted)
  ComPtr<ID2D1RenderTarget> m_layerTarget;
  ComPtr<ID2D1SolidColorBrush> m_penBrush;
  ComPtr<ID2D1StrokeStyle> m_strokeStyle;
  D2D1_COLOR_F m_penColour = {1, 1, 1, 1};
  float m_penWidth = 1.0f;
  bool m_eraser = false;
  bool m_strokeMode = false;
  libstroke::StrokeSet m_strokes;
  bool m_penDown = false;
  D2D1_POINT_2F m_lastCanvasPoint = {0, 0};
  bool m_partialRender = false;
  D2D1_RECT_F m_dirty = {0, 0, 0, 0};
  POINT m_lastClientPoint = {0, 0};
  int m_moveCounter = 0;
  bool m_pictureMode = false;
  StrokeReplayCursor m_cursor;
  uint64_t m_replayDeadline = 0;

  PaintboardConfig m_config;
  IPaintboardPrompts* m_prompts = nullptr;
  libstroke::TickSource m_tickSource = &libstroke::SystemTickCount;
  int m_earlyPaints = 0;
  int m_simulatedLosses = 0;
};
