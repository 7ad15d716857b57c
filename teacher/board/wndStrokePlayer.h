#pragma once
// The enlarged view's child window that replays one work's pen strokes over its
// background picture. Everything is drawn in the student canvas's base size and scaled
// to the window by one factor, so strokes and pictures stay aligned.
//
// The view, before creating it: attaches its stroke set to m_cursor
// (m_cursor.Attach(&strokes)), gives the canvas size with SetCanvasSize (the player's
// and the cursor's), and sets m_foregroundFile, m_backgroundFile and
// m_backgroundColour (0x00RRGGBB). Then CreatePlayer, and StepAnimation from its idle
// time.
#include <windows.h>

#include "classlib/cstring.h"
#include "teacher/board/strokeViewerHelper.h"

constexpr UINT IDC_STROKE_PLAYER = 20001;

class wndStrokePlayer : public strokeViewerHelper {
 public:
  wndStrokePlayer();
  ~wndStrokePlayer() override;

  // A visible child covering rect, at the bottom of its siblings, with the arrow cursor.
  BOOL CreatePlayer(CWnd* parent, const RECT& rect, UINT id = IDC_STROKE_PLAYER);
  // The base size the player draws in, for the player and its cursor alike.
  void SetCanvasSize(int width, int height);
  // The factor from the base size to a width x height area; 0 without a base size.
  float ScaleFor(float width, float height) const;

  void DrawLayer(ID2D1RenderTarget* target, int phase) override;
  void CollectSources(std::vector<StrokeReplayCursor*>& sources) override;
  void LayoutSources(ID2D1RenderTarget* layerTarget, std::vector<SourcePlacement>& out) override;

  int OnCreate(LPCREATESTRUCT create);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);

  StrokeReplayCursor m_cursor;
  int m_canvasWidth;
  int m_canvasHeight;
  CString m_foregroundFile;  // the work picture, drawn over a work without strokes
  CString m_backgroundFile;  // the distributed picture under the strokes
  ID2D1Bitmap* m_foreground = nullptr;
  ID2D1Bitmap* m_background = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  bool CursorHasStrokes() const;
  // s for the window (or, without one, for the target).
  float WindowScale(ID2D1RenderTarget* target) const;
  void ReleasePictures();
  void ReleaseLayer();
};
