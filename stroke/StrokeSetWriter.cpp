// The writer of the stroke file format: one STRK chunk, then one OPRT chunk per stroke.
#include <cstring>
#include <new>

#include "stroke/StrokeSet.h"

namespace libstroke {

namespace {

constexpr size_t kRunLimit = 65535;  // points behind one ST head (16-bit count)

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutF32(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutU32(p, bits);
}

}  // namespace

bool StrokeSet::Serialize(std::vector<uint8_t>& out) const {
  out.clear();
  try {
    out.reserve(4096);
  } catch (const std::bad_alloc&) {
    return false;
  }
  StrokeSink sink(out);
  return WriteStrokes(sink);
}

bool StrokeSet::WriteStrokes(StrokeSink& sink) const {
  uint8_t head[8] = {'S', 'T', 'R', 'K'};
  PutU32(head + 4, static_cast<uint32_t>(m_strokes.size()));
  if (!sink.Append(head, sizeof head)) return false;
  for (const Stroke& stroke : m_strokes)
    if (!WriteStrokeChunk(sink, stroke)) return false;
  return true;
}

bool StrokeSet::WriteStrokeChunk(StrokeSink& sink, const Stroke& stroke) {
  const size_t n = stroke.points.size();
  const uint64_t runs = n == 0 ? 1 : (n + kRunLimit - 1) / kRunLimit;
  uint8_t head[56] = {'O', 'P', 'R', 'T'};
  PutU64(head + 4, 32 + 12 * runs + 9 * static_cast<uint64_t>(n));
  head[12] = 0;
  head[13] = 1;
  head[18] = static_cast<uint8_t>(stroke.colour >> 16);
  head[19] = static_cast<uint8_t>(stroke.colour >> 8);
  head[20] = static_cast<uint8_t>(stroke.colour);
  head[21] = static_cast<uint8_t>(stroke.colour >> 24);
  PutF32(head + 22, stroke.width);
  head[26] = static_cast<uint8_t>(stroke.kind);
  head[27] = 0;
  PutU64(head + 28, stroke.startTime);
  PutU64(head + 36, stroke.endTime);
  if (!sink.Append(head, 44)) return false;

  // Points go out in runs through a small buffer, so a long stroke costs few appends.
  uint8_t buffer[12 + 9 * 256];
  size_t done = 0;
  do {
    const size_t m = n - done < kRunLimit ? n - done : kRunLimit;
    uint8_t run[12] = {'S', 'T'};
    PutU64(run + 2, 2 + 9 * static_cast<uint64_t>(m));
    PutU16(run + 10, static_cast<uint16_t>(m));
    if (!sink.Append(run, sizeof run)) return false;
    size_t used = 0;
    for (size_t i = 0; i < m; ++i) {
      const StrokePoint& point = stroke.points[done + i];
      uint8_t* q = buffer + used;
      q[0] = static_cast<uint8_t>(point.flag);
      PutF32(q + 1, point.x);
      PutF32(q + 5, point.y);
      used += 9;
      if (used + 9 > sizeof buffer) {
        if (!sink.Append(buffer, used)) return false;
        used = 0;
      }
    }
    if (used && !sink.Append(buffer, used)) return false;
    done += m;
  } while (done < n);
  return true;
}

}  // namespace libstroke
