// Builds stroke file bytes field by field, so each test shows what its file holds.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace strokebytes {

// Little-endian byte builder. The writers append to the end of data and return the same object, so
// one chained expression lists a record's fields in file order.
struct Bytes {
  std::vector<uint8_t> data;

  Bytes& Tag(const char* text) {
    // strlen stops at the terminator, so Tag("ST") adds two bytes and no zero.
    data.insert(data.end(), text, text + std::strlen(text));
    return *this;
  }
  Bytes& U8(uint8_t v) {
    data.push_back(v);
    return *this;
  }
  Bytes& U16(uint16_t v) { return Le(v, 2); }
  Bytes& U32(uint32_t v) { return Le(v, 4); }
  Bytes& U64(uint64_t v) { return Le(v, 8); }
  Bytes& F32(float f) {
    uint32_t bits;
    // Copies the float's bit pattern, so 1.0f is stored as 00 00 80 3F.
    std::memcpy(&bits, &f, 4);
    return U32(bits);
  }
  Bytes& Raw(const std::vector<uint8_t>& more) {
    data.insert(data.end(), more.begin(), more.end());
    return *this;
  }
  Bytes& Zeros(size_t n) {
    data.insert(data.end(), n, 0);
    return *this;
  }
  // Writes the low n bytes of v, lowest first: Le(0x0102, 2) gives 02 01. n must not exceed 8,
  // since a shift by 64 or more is undefined.
  Bytes& Le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  size_t size() const { return data.size(); }
};

struct Pt {
  uint8_t flag;
  float x, y;
};

// "ST" run: declared length M (normally 2 + 9n), count n, then the points.
inline std::vector<uint8_t> StRun(const std::vector<Pt>& points, int64_t lengthDelta = 0,
                                  int countDelta = 0) {
  Bytes b;
  // A point takes 1 + 4 + 4 = 9 bytes, so three points give M = 29. The deltas change only the
  // declared numbers, not the points written.
  b.Tag("ST").U64(2 + 9 * points.size() + lengthDelta).U16(static_cast<uint16_t>(points.size() + countDelta));
  for (const Pt& p : points) b.U8(p.flag).F32(p.x).F32(p.y);
  return b.data;
}

struct Chunk {
  uint8_t operation = 0;
  uint8_t visible = 1;
  uint8_t blue = 0, green = 0, red = 0, alpha = 0xFF;
  float width = 3.0f;
  uint8_t kind = 0;
  uint64_t start = 0, end = 100;
  std::vector<uint8_t> body;  // sub-records after the 44 bytes of stroke fields
  int64_t lengthDelta = 0;    // added to the true L
  uint64_t length = 0;        // when not 0, L as written
};

inline std::vector<uint8_t> Oprt(const Chunk& c) {
  Bytes b;
  // The 32 covers the fixed fields after L. A non-zero length replaces the whole sum, so an L of 0
  // needs lengthDelta = -32 with an empty body.
  b.Tag("OPRT").U64(c.length ? c.length : 32 + c.body.size() + c.lengthDelta).U8(c.operation).U8(c.visible).U32(0);
  b.U8(c.blue).U8(c.green).U8(c.red).U8(c.alpha).F32(c.width).U8(c.kind).U8(0);
  b.U64(c.start).U64(c.end).Raw(c.body);
  return b.data;
}

inline std::vector<uint8_t> Strk(uint32_t count) { return Bytes().Tag("STRK").U32(count).data; }

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Line(3) gives flags 0, 1, 2 at (10,20), (11,21), (12,22). A single point gets flag 0, because
// the first-point check comes first.
inline std::vector<Pt> Line(int n, float x0 = 10, float y0 = 20) {
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i)
    pts.push_back(Pt{static_cast<uint8_t>(i == 0 ? 0 : (i == n - 1 ? 2 : 1)), x0 + i, y0 + i});
  return pts;
}

}  // namespace strokebytes
