/*
 * Turns the bytes of a stroke file into strokes and walks their points by one index that runs over
 * all strokes. Parse collects the strokes aside through ReadChunks, swaps them in, then sets the
 * full range and rewinds. SetRange only bounds the walk; Rewind moves m_current to the start, so
 * it has to follow. NextPoint advances m_current and remembers between calls which stroke it
 * stands in. Adding a stroke leaves the range as it was, so new points play only after another
 * SetRange.
 */
#include "stroke/StrokeSet.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace libstroke {

namespace {

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Built byte by byte because fields such as the width at offset 22 are not aligned, and so that
// the lowest byte comes first whatever the machine's byte order.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t ReadU64(const uint8_t* p) {
  return static_cast<uint64_t>(ReadU32(p)) | static_cast<uint64_t>(ReadU32(p + 4)) << 32;
}

float ReadF32(const uint8_t* p) {
  const uint32_t bits = ReadU32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool IsTag(const uint8_t* p, char a, char b) { return p[0] == a && p[1] == b; }
bool IsTag(const uint8_t* p, char a, char b, char c, char d) {
  return p[0] == a && p[1] == b && p[2] == c && p[3] == d;
}

// OPRT: a 12-byte head, stroke fields up to offset 44, then sub-records; the smallest
// chunk (56 bytes) holds one empty ST run.
constexpr size_t kOprtHead = 12;
constexpr size_t kOprtFields = 44;
constexpr uint64_t kOprtMinBody = 44;
constexpr size_t kStHead = 10;
constexpr size_t kPointBytes = 9;

// Done also covers data that ends in a cut-off unknown chunk or a few spare bytes; Rejected makes
// Parse drop the strokes read so far.
enum class ReadOutcome { Done, Rejected };

// Reads the chunks into `strokes`. Every length and count from the file is compared
// with the bytes that remain before it moves an offset or sizes a buffer; offsets
// never pass `size`, so nothing can wrap on a 32-bit build.
ReadOutcome ReadChunks(const uint8_t* data, size_t size, std::vector<Stroke>& strokes,
                       bool& result) {
  size_t pos = 0;
  uint64_t declared = 0;
  uint64_t seen = 0;
  while (size - pos >= 8) {
    const uint8_t* p = data + pos;
    const size_t remain = size - pos;
    if (IsTag(p, 'S', 'T', 'R', 'K')) {
      declared = ReadU32(p + 4);
      // Room for the declared strokes, but never more than the rest of the data can hold.
      const uint64_t fits = (remain - 8) / (kOprtHead + kOprtMinBody);
      strokes.reserve(strokes.size() + static_cast<size_t>(std::min(declared, fits)));
      pos += 8;
      continue;
    }
    if (!IsTag(p, 'O', 'P', 'R', 'T')) {
      // This length counts its own four bytes but not the tag, so a length of 12 takes 16 bytes.
      // Even a length of 0 moves pos by 4, which keeps the loop from standing still.
      const uint32_t skip = ReadU32(p + 4);
      if (skip > remain - 4) break;  // the chunk runs past the data: nothing more to read
      pos += 4 + static_cast<size_t>(skip);
      continue;
    }

    // An OPRT ahead of the first STRK is refused because declared is still 0. Hidden strokes count
    // too, since seen grows before the visibility bytes are read.
    if (seen >= declared) return ReadOutcome::Rejected;
    ++seen;
    if (remain < kOprtHead) return ReadOutcome::Rejected;
    const uint64_t body = ReadU64(p + 4);
    if (body > remain - kOprtHead || body < kOprtMinBody) return ReadOutcome::Rejected;
    const size_t chunkEnd = pos + kOprtHead + static_cast<size_t>(body);
    if (p[12] != 0 || p[13] == 0) {
      pos = chunkEnd;
      continue;
    }
    // Bytes 11 22 33 FF (hex) at offsets 18 to 21 give 0xFF112233.
    const uint32_t colour = static_cast<uint32_t>(p[21]) << 24 |
                            static_cast<uint32_t>(p[18]) << 16 |
                            static_cast<uint32_t>(p[19]) << 8 | p[20];
    const float width = ReadF32(p + 22);
    const int32_t kind = p[26];
    const uint64_t start = ReadU64(p + 28);
    const uint64_t end = ReadU64(p + 36);

    size_t sub = pos + kOprtFields;
    while (chunkEnd - sub >= 6) {
      const uint8_t* s = data + sub;
      if (!IsTag(s, 'S', 'T')) {
        const uint32_t skip = ReadU32(s + 2);
        if (skip > chunkEnd - sub - 2) break;
        sub += 2 + static_cast<size_t>(skip);
        continue;
      }
      if (chunkEnd - sub < kStHead) return ReadOutcome::Rejected;
      // The run's length covers the 2-byte count and the points, so n = 3 needs exactly 2 + 9 * 3
      // = 29. The minimum of 2 keeps the count inside the chunk before it is read.
      const uint64_t runBytes = ReadU64(s + 2);
      if (runBytes > chunkEnd - sub - kStHead || runBytes < 2) return ReadOutcome::Rejected;
      const uint16_t n = ReadU16(s + 10);
      if (runBytes != 2 + static_cast<uint64_t>(kPointBytes) * n) return ReadOutcome::Rejected;
      // A run with points becomes a stroke of its own: 70000 points written as runs of 65535 and
      // 4465 come back as two strokes.
      if (n > 0) {
        if (strokes.size() >= StrokeSet::kMaxStrokes) return ReadOutcome::Rejected;
        strokes.emplace_back();
        Stroke& stroke = strokes.back();
        stroke.colour = colour;
        stroke.width = width;
        stroke.kind = kind;
        stroke.startTime = 0;
        // Times are the writer's word only: an end before the start, or a duration so
        // long that the time model would overflow, leaves the stroke with no duration.
        uint64_t duration;
        // Equal times give 20 ms a point, so 50 points last 1000 ms. The division below is defined
        // because n > 0 here, and its test keeps duration * n within 64 bits.
        if (end == start)
          duration = 20ull * n;
        else if (end < start || end - start > UINT64_MAX / n)
          duration = 0;
        else
          duration = end - start;
        stroke.endTime = duration;
        stroke.points.resize(n);
        const uint8_t* q = s + kStHead + 2;
        for (StrokePoint& point : stroke.points) {
          point.flag = q[0];
          point.x = ReadF32(q + 1);
          point.y = ReadF32(q + 5);
          q += kPointBytes;
        }
      }
      // One well-formed run is enough, even an empty one, so Parse can return true for a set
      // without strokes. A file of hidden strokes only never gets here and gives false.
      result = true;
      sub += kStHead + static_cast<size_t>(runBytes);
    }
    pos = chunkEnd;
  }
  return ReadOutcome::Done;
}

}  // namespace

StrokeSet::StrokeSet() : m_tickSource(&SystemTickCount) {}

// The pointer holds only until m_strokes next grows or is cleared, since growth may move the
// strokes.
Stroke* StrokeSet::AddStroke(uint32_t colour, float width, int32_t kind) {
  if (m_strokes.size() >= kMaxStrokes) return nullptr;
  m_strokes.emplace_back();
  Stroke& stroke = m_strokes.back();
  stroke.colour = colour;
  stroke.width = width;
  stroke.kind = kind;
  stroke.points.reserve(64);
  return &stroke;
}

Stroke* StrokeSet::LastStroke() { return m_strokes.empty() ? nullptr : &m_strokes.back(); }

void StrokeSet::ResetClock() { m_clock = RecordingClock(); }

void StrokeSet::Clear() {
  m_strokes.clear();
  ResetClock();
  m_current = m_rangeStart = m_rangeEnd = 0;
  m_timeOffset = 0;
  m_walkStroke = m_walkBefore = 0;
}

bool StrokeSet::Parse(const uint8_t* bytes, size_t size) {
  Clear();
  if (!bytes) size = 0;
  // Read aside and keep only a whole file: a refused or unfinished read leaves the set empty.
  std::vector<Stroke> strokes;
  bool result = false;
  ReadOutcome outcome;
  try {
    outcome = ReadChunks(bytes, size, strokes, result);
  } catch (const std::bad_alloc&) {
    outcome = ReadOutcome::Rejected;
  } catch (const std::length_error&) {
    outcome = ReadOutcome::Rejected;
  }
  if (outcome == ReadOutcome::Rejected) {
    result = false;
  } else {
    m_strokes.swap(strokes);
  }
  // The range comes first because Rewind starts from m_rangeStart.
  SetRange(nullptr, nullptr);
  Rewind();
  return result;
}

size_t StrokeSet::GetPointCount() const {
  size_t total = 0;
  for (const Stroke& stroke : m_strokes) total += stroke.points.size();
  return total;
}

size_t StrokeSet::PointsInFirstStrokes(size_t n) const {
  const size_t count = std::min(n, m_strokes.size());
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) total += m_strokes[i].points.size();
  return total;
}

void StrokeSet::PointsBefore(size_t n, size_t* count) const {
  if (count) *count = PointsInFirstStrokes(n);
}

// Bounds past the end are clamped to the total. A start above the end is kept and gives an empty
// walk.
size_t StrokeSet::SetRange(const size_t* start, const size_t* end) {
  const size_t total = GetPointCount();
  m_rangeStart = start ? std::min(*start, total) : 0;
  m_rangeEnd = end ? std::min(*end, total) : total;
  return total;
}

// m_timeOffset takes the time at the range's first point, which NextPoint subtracts from its due
// times, so a range that starts inside a stroke does not wait for the points before it.
void StrokeSet::Rewind() {
  m_current = m_rangeStart;
  m_walkStroke = m_walkBefore = 0;
  size_t offset = 0;
  const size_t i = FindStroke(m_rangeStart, &offset);
  m_timeOffset = i < m_strokes.size() ? m_strokes[i].TimeAt(offset) : 0;
}

// Returns 1 for a stroke's first point, 0 for a later one and -1 when the range is used up. With
// strokes of 3 and 2 playable points, index 3 passes the first stroke (before = 3) and returns 1.
int StrokeSet::NextPoint(const Stroke** stroke, const StrokePoint** point, uint64_t* dueTime) {
  if (m_strokes.empty()) return -1;
  size_t i = m_walkStroke;
  size_t before = m_walkBefore;
  // The remembered place serves only while it lies at or before m_current; otherwise the scan
  // restarts at the first stroke. It relies on the strokes already passed keeping their point
  // counts.
  if (i > m_strokes.size() || before > m_current) i = before = 0;
  while (m_current < m_rangeEnd && i < m_strokes.size()) {
    const Stroke& s = m_strokes[i];
    const size_t n = s.points.size();
    if (m_current - before < n) {
      if (s.IsPlayable()) {
        const size_t offset = m_current - before;
        const uint64_t due = s.TimeAt(offset + 1);
        if (stroke) *stroke = &s;
        if (point) *point = &s.points[offset];
        // A point due before the range's first point never runs time backwards.
        if (dueTime) *dueTime = due > m_timeOffset ? due - m_timeOffset : 0;
        ++m_current;
        m_walkStroke = i;
        m_walkBefore = before;
        return offset == 0 ? 1 : 0;
      }
      // An unplayable stroke still uses up its indices. The jump can land past m_rangeEnd, and the
      // loop's < test then ends the walk.
      m_current = before + n;
    }
    before += n;
    ++i;
  }
  m_walkStroke = i;
  m_walkBefore = before;
  return -1;
}

// The span is half open: with strokes of 3 and 4 points, index 3 gives 3 and 7. An index past the
// last point gives the total twice, an empty span.
void StrokeSet::GetStrokeSpan(size_t index, size_t* first, size_t* end) const {
  size_t before = 0;
  for (const Stroke& stroke : m_strokes) {
    const size_t n = stroke.points.size();
    if (index < before + n) {
      if (first) *first = before;
      if (end) *end = before + n;
      return;
    }
    before += n;
  }
  if (first) *first = before;
  if (end) *end = before;
}

size_t StrokeSet::ClampPointIndex(size_t index, int64_t delta) const {
  const size_t total = GetPointCount();
  size_t moved;
  if (delta < 0) {
    // Adding 1 before negating lets INT64_MIN through, whose plain negation would overflow.
    const uint64_t back = static_cast<uint64_t>(-(delta + 1)) + 1;
    moved = index < back ? 0 : static_cast<size_t>(index - back);
  } else {
    const uint64_t ahead = static_cast<uint64_t>(delta);
    // Saturates before the clamp, since a wrapped sum would land near the start instead of the
    // end.
    moved = ahead > SIZE_MAX - index ? SIZE_MAX : index + static_cast<size_t>(ahead);
  }
  return std::min(moved, total);
}

uint64_t StrokeSet::TimeAtPoint(size_t index, uint64_t* time) const {
  uint64_t value = 0;
  size_t offset = 0;
  const size_t i = FindStroke(index, &offset);
  if (i < m_strokes.size())
    value = m_strokes[i].TimeAt(offset);
  else if (!m_strokes.empty())
    value = m_strokes.back().endTime;
  if (time) *time = value;
  return value;
}

// With strokes of 3 and 4 points, index 5 gives stroke 1 and offset 2. When nothing is found the
// stroke count comes back and offset stays untouched, so callers set it beforehand.
size_t StrokeSet::FindStroke(size_t index, size_t* offset) const {
  for (size_t i = 0; i < m_strokes.size(); ++i) {
    const size_t n = m_strokes[i].points.size();
    if (index < n) {
      if (offset) *offset = index;
      return i;
    }
    index -= n;
  }
  return m_strokes.size();
}

}  // namespace libstroke
