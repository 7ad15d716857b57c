#pragma once
// The paintboard task as a page's query gives it, and the stroke data sent in place of an
// empty drawing. Plain C++.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PaintboardTask {
  static constexpr uint32_t kDefaultWidth = 957;
  static constexpr uint32_t kDefaultHeight = 522;
  static constexpr uint32_t kMaxSide = 4096;  // a larger canvas would not hold a drawing

  uint32_t width = kDefaultWidth;
  uint32_t height = kDefaultHeight;
  bool strokeMode = false;
  int type = 0;           // 0 picture as background, 1 blank canvas, 2 chosen background picture
  bool download = true;   // "dbi"
  std::wstring encId;
  int extension = 0;      // "ex": 1 continues earlier work
};

// "size": decimal width, x or X, decimal height, both 1..4096, nothing after.
bool ParsePaintboardSize(const std::wstring& text, uint32_t* width, uint32_t* height);
// The task from a query's keys and values (other keys change nothing); true when it
// names a task ("encid" not empty).
bool ReadPaintboardTask(const std::map<std::wstring, std::wstring>& values, PaintboardTask* task);

// The 82-byte stroke data of a single eraser dot, sent when a drawing has no strokes, so
// that the teacher program's reader (which refuses data without points) reads it.
std::vector<uint8_t> PlaceholderStrokeData();
constexpr size_t kShortestStrokeData = 9;  // shorter stroke data is replaced by the placeholder
