// A playback position over one stroke set that draws its points as Direct2D lines.
#pragma once

#include <d2d1.h>
#include <wincodec.h>

#include <cstddef>
#include <cstdint>

#include "stroke/StrokeSet.h"

// Eraser segments are drawn aliased in this colour and the owner of the layer then
// makes every pixel of exactly this colour transparent.
constexpr uint8_t kEraserKeyRed = 0x24;
constexpr uint8_t kEraserKeyGreen = 0x68;
constexpr uint8_t kEraserKeyBlue = 0xAC;
constexpr uint32_t kEraserKeyRgb = 0x2468AC;
// A pen stroke of exactly the key colour is drawn with blue one step lower: lower,
// because premultiplying an edge pixel can only lower a channel, never raise it back
// to the key.
constexpr uint8_t kKeyPenBlue = kEraserKeyBlue - 1;

class StrokeReplayCursor {
public:
  StrokeReplayCursor() = default;
  explicit StrokeReplayCursor(libstroke::StrokeSet* set) : m_set(set) {}
  StrokeReplayCursor(const StrokeReplayCursor&) = delete;
  StrokeReplayCursor& operator=(const StrokeReplayCursor&) = delete;
  ~StrokeReplayCursor() { ReleaseBrush(); }

  bool DrawNextSegment(ID2D1RenderTarget* target, ID2D1StrokeStyle* style);
  bool StepStroke(bool back);
  int PlayToTime(ID2D1RenderTarget* target, ID2D1StrokeStyle* style, uint64_t elapsed,
                 bool finish);
  void StepStrokes(ID2D1RenderTarget* target, ID2D1StrokeStyle* style, int64_t n);
  void ReleaseBrush();

  // Student program.
  void Attach(libstroke::StrokeSet* set);
  void SetPosition(bool atStart);
  void DrawAll(ID2D1RenderTarget* target, ID2D1StrokeStyle* style);

  void ResetDirtyBox();
  bool HasDirtyBox() const { return m_dirtyRight > m_dirtyLeft && m_dirtyBottom > m_dirtyTop; }

  libstroke::StrokeSet* m_set = nullptr;
  int32_t m_canvasWidth = 933;
  int32_t m_canvasHeight = 546;
  size_t m_position = 0;
  size_t m_anchor = 0;
  uint64_t m_baseTime = 0;
  uint64_t m_dueTime = 0;
  bool m_back = false;
  ID2D1SolidColorBrush* m_brush = nullptr;
  float m_lastX = 0.0f;
  float m_lastY = 0.0f;
  float m_dirtyLeft = 3.4028235e38f;
  float m_dirtyTop = 3.4028235e38f;
  float m_dirtyRight = 1.1754944e-38f;
  float m_dirtyBottom = 1.1754944e-38f;

private:
  void DrawRange(ID2D1RenderTarget* target, ID2D1StrokeStyle* style, size_t start, size_t end);
  ID2D1RenderTarget* m_brushTarget = nullptr;  // the target the cached brush belongs to
};

// Makes every pixel of the eraser key colour transparent (all four bytes 0) inside the
// rectangle (pixels; left and top truncated, width and height rounded up, clipped to the
// bitmap). Only 32-bit premultiplied BGRA bitmaps are changed. No render target may
// hold the bitmap while this runs. False when nothing could be locked.
bool ClearKeyColourPixels(IWICBitmap* bitmap, float left, float top, float right, float bottom);
// The same over the whole bitmap.
bool ClearKeyColourPixels(IWICBitmap* bitmap);
// The plain pixel pass: rows of 32-bit BGRA, `stride` bytes apart.
void ClearKeyColourBgra(uint8_t* pixels, uint32_t stride, uint32_t width, uint32_t height);
