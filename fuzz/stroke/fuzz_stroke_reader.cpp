// libFuzzer target: the stroke file reader, the point walk over what it read, and the
// writer's round trip of it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stroke/StrokeSet.h"

using libstroke::Stroke;
using libstroke::StrokePoint;
using libstroke::StrokeSet;

#define CHECK(cond) \
  do {              \
    if (!(cond)) __builtin_trap(); \
  } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StrokeSet set;
  const bool result = set.Parse(data, size);
  const size_t total = set.GetPointCount();
  if (!result) CHECK(set.GetStrokeCount() == 0);
  CHECK(!set.Clock().started);

  for (size_t i = 0; i < set.GetStrokeCount(); ++i) {
    const Stroke& s = set.GetStroke(i);
    CHECK(!s.points.empty() && s.startTime == 0);
  }

  // The walk visits each point at most once and in time order within a stroke.
  set.SetRange(nullptr, nullptr);
  set.Rewind();
  const Stroke* stroke = nullptr;
  const Stroke* last = nullptr;
  const StrokePoint* point = nullptr;
  uint64_t due = 0, previous = 0;
  size_t visited = 0;
  int r;
  while ((r = set.NextPoint(&stroke, &point, &due)) != -1) {
    CHECK(++visited <= total);
    if (stroke == last) CHECK(r == 0 && due >= previous);
    CHECK(due <= stroke->endTime);
    last = stroke;
    previous = due;
  }
  // A range in the middle and the index queries stay inside the set.
  const size_t start = total / 3, end = total - total / 4;
  set.SetRange(&start, &end);
  set.Rewind();
  while (set.NextPoint(nullptr, nullptr, nullptr) != -1) {
  }
  size_t first = 0, spanEnd = 0, offset = 0;
  set.GetStrokeSpan(start, &first, &spanEnd);
  CHECK(first <= start || start == total);
  CHECK(spanEnd <= total);
  CHECK(set.FindStroke(start, &offset) <= set.GetStrokeCount());
  set.TimeAtPoint(end);
  CHECK(set.ClampPointIndex(start, -1) <= total);

  // What was read writes out and reads back to the same points.
  if (result && total > 0) {
    std::vector<uint8_t> bytes;
    CHECK(set.Serialize(bytes));
    StrokeSet again;
    CHECK(again.Parse(bytes.data(), bytes.size()));
    CHECK(again.GetStrokeCount() == set.GetStrokeCount());
    CHECK(again.GetPointCount() == total);
    for (size_t i = 0; i < set.GetStrokeCount(); ++i) {
      const Stroke& a = set.GetStroke(i);
      const Stroke& b = again.GetStroke(i);
      CHECK(a.colour == b.colour && a.kind == b.kind && a.points.size() == b.points.size());
    }
  }
  return 0;
}
