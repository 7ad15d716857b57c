#include "picture/membuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "picture/dib.h"

MemBuffer::~MemBuffer() { Free(); }

void MemBuffer::Free() {
  free(m_data);
  m_data = nullptr;
  m_capacity = 0;
  m_size = 0;
}

bool MemBuffer::Resize(size_t n) {
  if (m_data != nullptr && m_capacity >= n) {
    m_size = n;
    return true;
  }
  Free();
  if (n == 0) return true;
  m_data = static_cast<uint8_t*>(malloc(n));
  if (m_data == nullptr) return false;
  m_capacity = n;
  m_size = n;
  return true;
}

namespace {

// Nearest source index for target index i: min(floor(start + i x span / count + 0.5), last).
std::vector<int64_t> SampleIndices(int64_t count, int64_t start, int64_t span) {
  std::vector<int64_t> indices(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    double v = std::floor(static_cast<double>(start) +
                          static_cast<double>(i) * static_cast<double>(span) / count + 0.5);
    indices[static_cast<size_t>(i)] = std::min(static_cast<int64_t>(v), start + span - 1);
  }
  return indices;
}

}  // namespace

bool MemBuffer::ScaleDib(int width, int height, const void* source, int srcX, int srcY,
                         int srcWidth, int srcHeight) {
  if (height <= 0 || width <= 0 || source == nullptr || source == m_data) return false;
  const DibHeader* src = static_cast<const DibHeader*>(source);
  DibLayout in;
  if (!GetDibLayout(src, &in)) return false;
  int64_t srcW = src->biWidth;
  int64_t srcH = static_cast<int64_t>(in.rows);
  if (srcX < 0 || srcY < 0 || srcX >= srcW || srcY >= srcH) return false;
  int64_t spanX = (srcWidth < 0 || srcX + static_cast<int64_t>(srcWidth) > srcW) ? srcW - srcX : srcWidth;
  int64_t spanY = (srcHeight < 0 || srcY + static_cast<int64_t>(srcHeight) > srcH) ? srcH - srcY : srcHeight;
  if (spanX <= 0 || spanY <= 0) return false;

  if (srcX == 0 && srcY == 0 && width == spanX && height == spanY && spanX == srcW &&
      spanY == srcH) {
    if (!Resize(static_cast<size_t>(in.totalSize))) return false;
    memcpy(m_data, source, static_cast<size_t>(in.totalSize));
    return true;
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide) return false;

  int bits = src->biBitCount;
  uint64_t stride = DibStride(width, bits);
  uint64_t total = in.bitsOffset + stride * static_cast<uint64_t>(height);
  if (!Resize(static_cast<size_t>(total))) return false;
  memcpy(m_data, source, static_cast<size_t>(in.bitsOffset));
  DibHeader* out = reinterpret_cast<DibHeader*>(m_data);
  out->biWidth = width;
  out->biHeight = src->biHeight < 0 ? -height : height;
  out->biSizeImage = static_cast<uint32_t>(stride * static_cast<uint64_t>(height));
  uint8_t* outBits = m_data + in.bitsOffset;
  memset(outBits, 0, static_cast<size_t>(stride * static_cast<uint64_t>(height)));
  const uint8_t* inBits = static_cast<const uint8_t*>(source) + in.bitsOffset;

  std::vector<int64_t> cols = SampleIndices(width, srcX, spanX);
  std::vector<int64_t> rows = SampleIndices(height, srcY, spanY);
  for (int j = 0; j < height; ++j) {
    const uint8_t* s = DibRowFromTop(inBits, src->biHeight, in.stride, rows[static_cast<size_t>(j)]);
    uint8_t* d = DibRowFromTop(outBits, out->biHeight, stride, j);
    if (bits >= 8) {
      size_t bytes = static_cast<size_t>(bits / 8);
      for (int i = 0; i < width; ++i)
        memcpy(d + static_cast<size_t>(i) * bytes, s + static_cast<size_t>(cols[static_cast<size_t>(i)]) * bytes, bytes);
    } else {
      unsigned perByte = 8u / static_cast<unsigned>(bits);
      unsigned mask = (1u << bits) - 1;
      for (int i = 0; i < width; ++i) {
        uint64_t c = static_cast<uint64_t>(cols[static_cast<size_t>(i)]);
        unsigned shiftIn = 8u - bits * (1u + static_cast<unsigned>(c % perByte));
        unsigned value = (s[c / perByte] >> shiftIn) & mask;
        unsigned shiftOut = 8u - bits * (1u + static_cast<unsigned>(i % perByte));
        d[i / perByte] = static_cast<uint8_t>(d[i / perByte] | (value << shiftOut));
      }
    }
  }
  return true;
}
