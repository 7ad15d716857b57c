/*
 * Replays the strokes of a StrokeSet on a Direct2D target, forwards or backwards in time.
 * DrawNextSegment is the step under all drawing: it takes the next point of the set's current
 * range and joins it to the last one. StepStroke picks a stroke and a direction, then repeated
 * PlayToTime calls carry it out. Erasers paint in a key colour and widen the dirty box; the
 * ClearKeyColour functions turn pixels of that colour transparent.
 */
#include "stroke/StrokeReplayCursor.h"

#include <algorithm>
#include <cmath>

namespace {

// Due time once the range has run out; PlayToTime takes it as the end of forward play.
constexpr uint64_t kNoneLeft = UINT64_MAX;

// Backward play measures time down from the base: base 500 and time 380 give 120. A time past the
// base gives 0 instead of wrapping.
uint64_t TimeBefore(uint64_t base, uint64_t time) { return base > time ? base - time : 0; }

}  // namespace

void StrokeReplayCursor::ReleaseBrush() {
  if (m_brush) m_brush->Release();
  m_brush = nullptr;
  m_brushTarget = nullptr;
}

// Left starts far above right, so a box no eraser has touched has a negative width, and
// ClearKeyColourPixels clears nothing for it.
void StrokeReplayCursor::ResetDirtyBox() {
  m_dirtyLeft = m_dirtyTop = 3.4028235e38f;
  m_dirtyRight = m_dirtyBottom = 1.1754944e-38f;
}

// True means a point was taken, not that something was drawn: with no target or no brush the
// cursor still advances.
bool StrokeReplayCursor::DrawNextSegment(ID2D1RenderTarget* target, ID2D1StrokeStyle* style) {
  if (!m_set) return false;
  const libstroke::Stroke* stroke = nullptr;
  const libstroke::StrokePoint* point = nullptr;
  const int r = m_set->NextPoint(&stroke, &point, &m_dueTime);
  if (r == -1) {
    m_dueTime = kNoneLeft;
    return false;
  }
  // A brush belongs to the target that made it, so a change of target needs a new one.
  if (r == 1 || m_brushTarget != target) ReleaseBrush();
  const bool eraser = stroke->kind == libstroke::kStrokeEraser;
  if (!m_brush && target) {
    D2D1_COLOR_F colour;
    if (eraser) {
      colour = D2D1::ColorF(kEraserKeyRed / 255.0f, kEraserKeyGreen / 255.0f,
                            kEraserKeyBlue / 255.0f, 1.0f);
    } else {
      // Red is the lowest byte: 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF. The top byte is
      // ignored and pens draw opaque.
      const uint8_t red = static_cast<uint8_t>(stroke->colour);
      const uint8_t green = static_cast<uint8_t>(stroke->colour >> 8);
      uint8_t blue = static_cast<uint8_t>(stroke->colour >> 16);
      // A pen in exactly the key colour would be cleared like an eraser's line, so its blue is
      // changed.
      if (red == kEraserKeyRed && green == kEraserKeyGreen && blue == kEraserKeyBlue)
        blue = kKeyPenBlue;
      colour = D2D1::ColorF(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
    }
    if (SUCCEEDED(target->CreateSolidColorBrush(colour, &m_brush)))
      m_brushTarget = target;
    else
      m_brush = nullptr;
  }

  if (point->flag == libstroke::kPointDown) {
    m_lastX = point->x;
    m_lastY = point->y;
    return true;
  }
  // Other flags leave the last point alone, so the next segment starts from the point before them.
  if (point->flag != libstroke::kPointMove && point->flag != libstroke::kPointUp) return true;

  if (m_brush) {
    const D2D1_POINT_2F from = D2D1::Point2F(m_lastX, m_lastY);
    const D2D1_POINT_2F to = D2D1::Point2F(point->x, point->y);
    if (eraser) {
      // Smoothed edges would mix the key colour with what lies beneath, and the exact match in
      // ClearKeyColourBgra would miss them. The caller's mode is put back afterwards.
      const D2D1_ANTIALIAS_MODE mode = target->GetAntialiasMode();
      target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
      target->DrawLine(from, to, m_brush, stroke->width, style);
      target->SetAntialiasMode(mode);
    } else {
      target->DrawLine(from, to, m_brush, stroke->width, style);
    }
  }
  if (eraser) {
    // Half the width plus a margin of 2: a width of 10 reaches 7 to each side.
    const float t = (stroke->width + 4.0f) * 0.5f;
    m_dirtyLeft = std::min(m_dirtyLeft, std::min(m_lastX, point->x) - t);
    m_dirtyTop = std::min(m_dirtyTop, std::min(m_lastY, point->y) - t);
    m_dirtyRight = std::max(m_dirtyRight, std::max(m_lastX, point->x) + t);
    m_dirtyBottom = std::max(m_dirtyBottom, std::max(m_lastY, point->y) + t);
  }
  m_lastX = point->x;
  m_lastY = point->y;
  return true;
}

bool StrokeReplayCursor::StepStroke(bool back) {
  if (!m_set) return false;
  if (back) {
    if (m_position == 0) return false;
    const size_t b = m_set->ClampPointIndex(m_position, -1);
    m_set->GetStrokeSpan(b, &m_anchor, nullptr);
    m_baseTime = m_set->TimeAtPoint(b);
  } else {
    size_t end = 0;
    m_set->GetStrokeSpan(m_position, nullptr, &end);
    if (end <= m_position) return false;
    // The range must be set while m_position still names its start; afterwards m_position already
    // stands at the stroke's end.
    m_set->SetRange(&m_position, &end);
    m_position = end;
    m_set->Rewind();
  }
  // A due time of 0 lets the first PlayToTime call act at once.
  m_dueTime = 0;
  m_back = back;
  return true;
}

// Running the range out leaves m_dueTime at kNoneLeft, so a caller that needs the old value must
// save it. m_set must not be null.
void StrokeReplayCursor::DrawRange(ID2D1RenderTarget* target, ID2D1StrokeStyle* style,
                                   size_t start, size_t end) {
  m_set->SetRange(&start, &end);
  m_set->Rewind();
  while (DrawNextSegment(target, style)) {
  }
}

// Returns 1 while the step may go on and -1 once nothing is left. A forward finish that drew
// something returns 1, and the next call -1.
int StrokeReplayCursor::PlayToTime(ID2D1RenderTarget* target, ID2D1StrokeStyle* style,
                                   uint64_t elapsed, bool finish) {
  if (!m_set) return -1;
  ResetDirtyBox();
  if (m_back) {
    const uint64_t saved = m_dueTime;
    // Drawing cannot take ink away, so each backward call redraws the earlier strokes and then
    // what remains of this one. The target must start blank for the stroke to shrink.
    if (m_anchor > 0) DrawRange(target, style, 0, m_anchor);
    if (finish || m_position <= m_anchor) {
      m_position = m_anchor;
      return -1;
    }
    DrawRange(target, style, m_anchor, m_position);
    m_dueTime = saved;
    if (elapsed < saved) return 1;
    m_position = m_set->ClampPointIndex(m_position, -1);
    if (m_position <= m_anchor) return -1;
    // With base 500 and a point at 380, the due time is 120: an elapsed time of 100 waits, 130
    // goes on.
    m_dueTime = TimeBefore(m_baseTime, m_set->TimeAtPoint(m_position));
    if (m_dueTime > elapsed) return 1;
    // A late call catches up by at most 160 further points. The position reached is drawn by the
    // next call, as drawing comes before stepping.
    for (int i = 0; i < 160; ++i) {
      if (m_position <= m_anchor + 1) return 1;
      m_position = m_set->ClampPointIndex(m_position, -1);
      m_dueTime = TimeBefore(m_baseTime, m_set->TimeAtPoint(m_position));
      if (m_dueTime > elapsed) return 1;
    }
    return 1;
  }

  if (finish) {
    if (!DrawNextSegment(target, style)) return -1;
    while (DrawNextSegment(target, style)) {
    }
    return 1;
  }
  if (elapsed < m_dueTime) return m_dueTime == kNoneLeft ? -1 : 1;
  if (!DrawNextSegment(target, style)) return -1;
  // At most 49 points are drawn per call, so a long delay is made up over several calls.
  for (int extra = 0; m_dueTime <= elapsed && extra < 48; ++extra)
    if (!DrawNextSegment(target, style)) return 1;
  return 1;
}

void StrokeReplayCursor::StepStrokes(ID2D1RenderTarget* target, ID2D1StrokeStyle* style,
                                     int64_t n) {
  if (!m_set) return;
  ResetDirtyBox();
  size_t d = m_set->FindStroke(m_position);
  if (n < 0) {
    // Adding 1 before negating keeps the lowest int64_t from overflowing: -3 becomes 2, then 3.
    // Both directions clamp instead of wrapping.
    const uint64_t back = static_cast<uint64_t>(-(n + 1)) + 1;
    d = back >= d ? 0 : d - static_cast<size_t>(back);
  } else {
    const uint64_t ahead = static_cast<uint64_t>(n);
    d = ahead > SIZE_MAX - d ? SIZE_MAX : d + static_cast<size_t>(ahead);
  }
  m_set->PointsBefore(d, &m_position);
  DrawRange(target, style, 0, m_position);
}

void StrokeReplayCursor::Attach(libstroke::StrokeSet* set) {
  ReleaseBrush();
  m_set = set;
}

void StrokeReplayCursor::SetPosition(bool atStart) {
  if (!m_set) return;
  m_position = atStart ? m_set->FirstPointIndex() : m_set->GetPointCount();
}

void StrokeReplayCursor::DrawAll(ID2D1RenderTarget* target, ID2D1StrokeStyle* style) {
  if (!m_set) return;
  ResetDirtyBox();
  // Replaces the range a StepStroke set but leaves m_position as it was.
  m_set->SetRange(nullptr, nullptr);
  m_set->Rewind();
  while (DrawNextSegment(target, style)) {
  }
}

void ClearKeyColourBgra(uint8_t* pixels, uint32_t stride, uint32_t width, uint32_t height) {
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* p = pixels + static_cast<size_t>(y) * stride;
    for (uint32_t x = 0; x < width; ++x, p += 4) {
      // Bytes lie in the order blue, green, red, alpha. Alpha is not compared, and all four become
      // 0 because premultiplied colour must vanish with its alpha.
      if (p[0] == kEraserKeyBlue && p[1] == kEraserKeyGreen && p[2] == kEraserKeyRed)
        p[0] = p[1] = p[2] = p[3] = 0;
    }
  }
}

// True also covers a box with nothing to clear; false means the bitmap is null, of another format
// or could not be accessed.
bool ClearKeyColourPixels(IWICBitmap* bitmap, float left, float top, float right,
                          float bottom) {
  if (!bitmap) return false;
  WICPixelFormatGUID format;
  if (FAILED(bitmap->GetPixelFormat(&format)) || format != GUID_WICPixelFormat32bppPBGRA)
    return false;
  UINT bitmapWidth = 0, bitmapHeight = 0;
  if (FAILED(bitmap->GetSize(&bitmapWidth, &bitmapHeight))) return false;
  // Work in double so that huge or odd boxes clip instead of overflowing an int.
  double x = std::trunc(static_cast<double>(left));
  double y = std::trunc(static_cast<double>(top));
  double w = std::ceil(static_cast<double>(right) - left);
  double h = std::ceil(static_cast<double>(bottom) - top);
  // Written as a negation so that NaN, which fails every comparison, also leaves here.
  if (!(w > 0) || !(h > 0)) return true;
  // The part left of the bitmap is cut off: x = -3 with w = 10 becomes x = 0 with w = 7.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  w = std::min(w, static_cast<double>(bitmapWidth) - x);
  h = std::min(h, static_cast<double>(bitmapHeight) - y);
  if (!(w >= 1) || !(h >= 1)) return true;
  const WICRect rect = {static_cast<INT>(x), static_cast<INT>(y), static_cast<INT>(w),
                        static_cast<INT>(h)};
  IWICBitmapLock* lock = nullptr;
  if (FAILED(bitmap->Lock(&rect, WICBitmapLockRead | WICBitmapLockWrite, &lock))) return false;
  UINT stride = 0, size = 0;
  BYTE* bits = nullptr;
  bool done = false;
  if (SUCCEEDED(lock->GetStride(&stride)) && SUCCEEDED(lock->GetDataPointer(&size, &bits)) &&
      bits) {
    // The data pointer is at the locked rectangle's first pixel, so rows and columns count from 0,
    // while stride still spans a full bitmap row.
    ClearKeyColourBgra(bits, stride, rect.Width, rect.Height);
    done = true;
  }
  lock->Release();
  return done;
}

bool ClearKeyColourPixels(IWICBitmap* bitmap) {
  UINT width = 0, height = 0;
  if (!bitmap || FAILED(bitmap->GetSize(&width, &height))) return false;
  return ClearKeyColourPixels(bitmap, 0.0f, 0.0f, static_cast<float>(width),
                              static_cast<float>(height));
}
