// The strokes of one student work: reading and writing the stroke file format,
// the recording clock and the time-ordered point walk used for replay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "stroke/Stroke.h"

namespace libstroke {

// Millisecond tick source of the recording clock; tests inject their own.
using TickSource = uint64_t (*)();
// The system's 64-bit millisecond tick count (the default source).
uint64_t SystemTickCount();

// Takes the writer's bytes in file order, piece by piece; false stops the writing.
using StrokeOutput = std::function<bool(const uint8_t* bytes, size_t size)>;

struct RecordingClock {
  bool started = false;
  uint64_t base = 0;    // tick of the clock's zero
  uint64_t offset = 0;
  uint32_t gap = 1000;  // pause put between a loaded drawing and the next stroke
};

class StrokeSet {
public:
  static constexpr size_t kMaxStrokes = 0x7FFFFFFF;

  StrokeSet();

  // Strokes.
  Stroke* AddStroke(uint32_t colour, float width, int32_t kind);
  Stroke* LastStroke();
  size_t GetStrokeCount() const { return m_strokes.size(); }
  Stroke& GetStroke(size_t i) { return m_strokes[i]; }
  const Stroke& GetStroke(size_t i) const { return m_strokes[i]; }
  const std::vector<Stroke>& Strokes() const { return m_strokes; }
  void Clear();

  // Reading. A file that fails a check leaves the set empty with false.
  bool Open(const wchar_t* path);
  bool Parse(const uint8_t* bytes, size_t size);

  // Writing. The file is SerializedSize() bytes; Serialize sizes `out` once and fills it,
  // SerializeTo hands the same bytes over in pieces of a small buffer, so a large set
  // can go to a file without a copy of the whole file in memory.
  uint64_t SerializedSize() const;
  bool Serialize(std::vector<uint8_t>& out) const;
  bool SerializeTo(const StrokeOutput& output) const;

  // Recording clock.
  void StampTime(bool isStart);
  void SetTickSource(TickSource source) { m_tickSource = source ? source : &SystemTickCount; }
  const RecordingClock& Clock() const { return m_clock; }

  // Point indices count over all points of all strokes in stroke order.
  size_t SetRange(const size_t* start, const size_t* end);
  void Rewind();
  int NextPoint(const Stroke** stroke, const StrokePoint** point, uint64_t* dueTime);
  size_t GetPointCount() const;
  size_t PointsInFirstStrokes(size_t n) const;
  void PointsBefore(size_t n, size_t* count) const;
  void GetStrokeSpan(size_t index, size_t* first, size_t* end) const;
  size_t ClampPointIndex(size_t index, int64_t delta) const;
  uint64_t TimeAtPoint(size_t index, uint64_t* time = nullptr) const;
  size_t FindStroke(size_t index, size_t* offset = nullptr) const;
  size_t FirstPointIndex() const { return 0; }

  size_t GetCurrentPoint() const { return m_current; }
  size_t GetRangeStart() const { return m_rangeStart; }
  size_t GetRangeEnd() const { return m_rangeEnd; }
  uint64_t GetTimeOffset() const { return m_timeOffset; }

private:
  void ResetClock();

  std::vector<Stroke> m_strokes;
  RecordingClock m_clock;
  TickSource m_tickSource;
  size_t m_current = 0;
  size_t m_rangeStart = 0;
  size_t m_rangeEnd = 0;
  uint64_t m_timeOffset = 0;
  // Where the walk stands, so each step does not scan the strokes from the first.
  size_t m_walkStroke = 0;
  size_t m_walkBefore = 0;
};

}  // namespace libstroke
