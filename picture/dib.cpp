#include "picture/dib.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

bool GetDibLayout(const DibHeader* header, DibLayout* layout) {
  if (header == nullptr || header->biSize < 40) return false;
  int64_t width = header->biWidth;
  int64_t height = header->biHeight;
  int64_t rows = height < 0 ? -height : height;
  if (width <= 0 || rows == 0 || width > kMaxPictureSide || rows > kMaxPictureSide)
    return false;
  switch (header->biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (header->biSize > 4096) return false;  // no real header is that large
  uint64_t colours = GetDibColourCount(header);
  if (colours > 65536) return false;
  DibLayout l;
  l.headerSize = header->biSize;
  l.maskBytes = (header->biSize == 40 && header->biCompression == kDibBitFields) ? 12 : 0;
  l.colourCount = colours;
  l.bitsOffset = l.headerSize + l.maskBytes + 4 * colours;
  l.stride = DibStride(width, header->biBitCount);
  l.rows = static_cast<uint64_t>(rows);
  l.totalSize = l.bitsOffset + l.stride * l.rows;
  *layout = l;
  return true;
}

uint32_t GetDibColourCount(const DibHeader* header) {
  if (header->biClrUsed != 0) return header->biClrUsed;
  if (header->biBitCount <= 8) return 1u << header->biBitCount;
  return 0;
}

uint32_t GetDibImageSize(const DibHeader* header) {
  DibLayout layout;
  if (!GetDibLayout(header, &layout) || layout.totalSize > 0xFFFFFFFFull) return 0;
  return static_cast<uint32_t>(layout.totalSize);
}

uint8_t* GetDibBits(const DibHeader* header) {
  uint64_t offset = header->biSize;
  if (header->biSize == 40 && header->biCompression == kDibBitFields) offset += 12;
  offset += 4ull * GetDibColourCount(header);
  return const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(header)) + offset;
}

namespace {

// Marks one colour; true when it had not been seen.
inline bool MarkColour(uint8_t* seen, uint32_t key) {
  uint8_t bit = static_cast<uint8_t>(0x80u >> (key & 7));
  uint8_t& byte = seen[key >> 3];
  if (byte & bit) return false;
  byte = static_cast<uint8_t>(byte | bit);
  return true;
}

}  // namespace

unsigned CountColours(const void* pixels, int width, int height, unsigned limit) {
  if (pixels == nullptr || width <= 0 || height <= 0) return 0;
  // One bit for each of the 2^24 colours. Each thread keeps its table: fresh pages
  // from the system cost more to fault in than clearing warm ones.
  thread_local std::unique_ptr<uint8_t[]> table;
  if (!table) table.reset(new (std::nothrow) uint8_t[1u << 21]);
  uint8_t* seen = table.get();
  if (seen == nullptr) return 0;
  memset(seen, 0, 1u << 21);
  const uint8_t* p = static_cast<const uint8_t*>(pixels);
  uint64_t total = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  uint64_t i = 0;
  unsigned count = 0;
  uint32_t previous = 0xFFFFFFFFu;  // no 24-bit key equals it
#ifdef __SSE2__
  // Drawings repeat the colour before them most of the time: four pixels equal to it
  // are passed over with one comparison.
  const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
  while (i + 4 <= total) {
    __m128i four = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * i)), colourMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, _mm_set1_epi32(static_cast<int>(previous)))) == 0xFFFF) {
      i += 4;
      continue;
    }
    alignas(16) uint32_t keys[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(keys), four);
    for (int k = 0; k < 4; ++k) {
      if (keys[k] != previous && MarkColour(seen, keys[k]) && ++count > limit && limit != 0) {
        return count;
      }
      previous = keys[k];
    }
    i += 4;
  }
#endif
  for (; i < total; ++i) {
    uint32_t v;
    memcpy(&v, p + 4 * i, 4);
    uint32_t key = v & 0xFFFFFFu;  // blue, green, red; the fourth byte is not looked at
    if (key != previous && MarkColour(seen, key) && ++count > limit && limit != 0) break;
    previous = key;
  }
  return count;
}
