// One pen or eraser stroke of a student's drawing and its points.
#pragma once

#include <cstdint>
#include <vector>

namespace libstroke {

// Point flags as stored in stroke files.
enum : int32_t { kPointDown = 0, kPointMove = 1, kPointUp = 2 };
// Stroke kinds; other values are kept but never played.
enum : int32_t { kStrokePen = 0, kStrokeEraser = 1 };

struct StrokePoint {
  int32_t flag;
  float x;
  float y;
};

struct Stroke {
  int32_t operation = 0;
  bool visible = true;
  int32_t reserved = 0;
  uint32_t colour = 0;  // 0xAABBGGRR
  float width = 0.0f;
  int32_t kind = kStrokePen;
  int32_t flag = 0;
  uint64_t startTime = 0;  // milliseconds
  uint64_t endTime = 0;
  std::vector<StrokePoint> points;

  StrokePoint* AddPoint(int32_t pointFlag, float x, float y);

  bool IsPlayable() const {
    return operation == 0 && visible && (kind == kStrokePen || kind == kStrokeEraser) &&
           !points.empty();
  }
  // A stroke whose end lies before its start has no duration: replay never waits on it.
  uint64_t Duration() const { return endTime > startTime ? endTime - startTime : 0; }
  // Time of point k (0-based) and the moment it has been drawn (k + 1).
  uint64_t TimeAt(uint64_t k) const;
};

// floor(duration * k / n) without overflowing 64 bits.
uint64_t ScaleDuration(uint64_t duration, uint64_t k, uint64_t n);

}  // namespace libstroke
