#include "picture/dib.h"

#include <cstdlib>
#include <cstring>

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

unsigned CountColours(const void* pixels, int width, int height, unsigned limit) {
  if (pixels == nullptr || width <= 0 || height <= 0) return 0;
  // One bit for each of the 2^24 colours.
  uint8_t* seen = static_cast<uint8_t*>(calloc(1u << 21, 1));
  if (seen == nullptr) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(pixels);
  uint64_t total = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  unsigned count = 0;
  uint32_t previous = 0xFFFFFFFFu;  // no 24-bit key equals it
  for (uint64_t i = 0; i < total; ++i, p += 4) {
    uint32_t key = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    // Drawings repeat the colour of the pixel before most of the time.
    if (key == previous) continue;
    previous = key;
    uint8_t bit = static_cast<uint8_t>(0x80u >> (key & 7));
    uint8_t& byte = seen[key >> 3];
    if (byte & bit) continue;
    byte |= bit;
    ++count;
    if (limit != 0 && count > limit) break;
  }
  free(seen);
  return count;
}
