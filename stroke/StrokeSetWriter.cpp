// The writer of the stroke file format: one STRK chunk, then one OPRT chunk per stroke.
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "stroke/StrokeSet.h"

namespace libstroke {

namespace {

constexpr size_t kRunLimit = 65535;  // points behind one ST head (16-bit count)
constexpr size_t kStrkBytes = 8;
constexpr size_t kOprtBytes = 44;    // head and stroke fields
constexpr size_t kRunHeadBytes = 12;
constexpr size_t kPointBytes = 9;
// SerializeTo's buffer: a few writes for a large drawing, small enough for the stack.
constexpr size_t kPieceBytes = 64 * 1024;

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

uint64_t Runs(size_t points) { return points == 0 ? 1 : (static_cast<uint64_t>(points) + kRunLimit - 1) / kRunLimit; }

// Fills a buffer front to back; when the buffer is full its bytes go to the output (if
// there is none, the buffer was sized for the whole file and never fills up).
class Filler {
public:
  Filler(uint8_t* buffer, size_t capacity, const StrokeOutput* output)
      : m_buffer(buffer), m_capacity(capacity), m_output(output) {}

  // `size` bytes to write at once (size <= capacity), or null when the output refused.
  uint8_t* Take(size_t size) {
    if (m_capacity - m_used < size && (!m_output || !Flush())) return nullptr;
    uint8_t* p = m_buffer + m_used;
    m_used += size;
    return p;
  }
  // Whole points that fit before the buffer must be emptied (at least one).
  size_t PointRoom() {
    if (m_capacity - m_used < kPointBytes && (!m_output || !Flush())) return 0;
    return (m_capacity - m_used) / kPointBytes;
  }
  // Hands the buffered bytes to the output; a buffer without one holds the whole file.
  bool Flush() {
    if (!m_output) return true;
    if (m_used > 0 && !(*m_output)(m_buffer, m_used)) return false;
    m_used = 0;
    return true;
  }

private:
  uint8_t* m_buffer;
  size_t m_capacity;
  const StrokeOutput* m_output;
  size_t m_used = 0;
};

bool WriteStroke(Filler& out, const Stroke& stroke) {
  const size_t n = stroke.points.size();
  uint8_t* head = out.Take(kOprtBytes);
  if (!head) return false;
  std::memset(head, 0, kOprtBytes);
  std::memcpy(head, "OPRT", 4);
  PutU64(head + 4, 32 + kRunHeadBytes * Runs(n) + kPointBytes * static_cast<uint64_t>(n));
  head[13] = 1;  // visible
  head[18] = static_cast<uint8_t>(stroke.colour >> 16);
  head[19] = static_cast<uint8_t>(stroke.colour >> 8);
  head[20] = static_cast<uint8_t>(stroke.colour);
  head[21] = static_cast<uint8_t>(stroke.colour >> 24);
  PutF32(head + 22, stroke.width);
  head[26] = static_cast<uint8_t>(stroke.kind);
  PutU64(head + 28, stroke.startTime);
  PutU64(head + 36, stroke.endTime);

  const StrokePoint* point = stroke.points.data();
  size_t done = 0;
  do {
    const size_t m = n - done < kRunLimit ? n - done : kRunLimit;
    uint8_t* run = out.Take(kRunHeadBytes);
    if (!run) return false;
    run[0] = 'S';
    run[1] = 'T';
    PutU64(run + 2, 2 + kPointBytes * static_cast<uint64_t>(m));
    PutU16(run + 10, static_cast<uint16_t>(m));
    for (size_t left = m; left > 0;) {
      size_t k = out.PointRoom();
      if (k == 0) return false;
      if (k > left) k = left;
      uint8_t* q = out.Take(k * kPointBytes);
      for (size_t i = 0; i < k; ++i, ++point, q += kPointBytes) {
        q[0] = static_cast<uint8_t>(point->flag);
        PutF32(q + 1, point->x);
        PutF32(q + 5, point->y);
      }
      left -= k;
    }
    done += m;
  } while (done < n);
  return true;
}

bool WriteAll(Filler& out, const std::vector<Stroke>& strokes) {
  uint8_t* head = out.Take(kStrkBytes);
  if (!head) return false;
  std::memcpy(head, "STRK", 4);
  PutU32(head + 4, static_cast<uint32_t>(strokes.size()));
  for (const Stroke& stroke : strokes)
    if (!WriteStroke(out, stroke)) return false;
  return out.Flush();
}

}  // namespace

uint64_t StrokeSet::SerializedSize() const {
  uint64_t size = kStrkBytes;
  for (const Stroke& stroke : m_strokes)
    size += kOprtBytes + kRunHeadBytes * Runs(stroke.points.size()) +
            kPointBytes * static_cast<uint64_t>(stroke.points.size());
  return size;
}

bool StrokeSet::Serialize(std::vector<uint8_t>& out) const {
  out.clear();
  const uint64_t size = SerializedSize();
  if (size > std::numeric_limits<size_t>::max()) return false;
  try {
    out.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  Filler filler(out.data(), out.size(), nullptr);
  return WriteAll(filler, m_strokes);
}

bool StrokeSet::SerializeTo(const StrokeOutput& output) const {
  uint8_t buffer[kPieceBytes];
  Filler filler(buffer, sizeof buffer, &output);
  return WriteAll(filler, m_strokes);
}

}  // namespace libstroke
