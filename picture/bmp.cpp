/*
 * Checks a BMP file held in memory and copies it into a packed DIB. ParseBmp sets the buffer's
 * size to 0 first, so each early return leaves it empty; the buffer is only resized after the
 * header, layout and pixel range have passed their checks against the data size.
 */
#include "picture/bmp.h"

#include <cstring>

#include "picture/dib.h"

namespace {

// Assembles the value byte by byte, so the address needs no alignment.
uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint64_t kFileHeaderSize = 14;

}  // namespace

bool ParseBmp(const uint8_t* data, size_t size, MemBuffer* dib) {
  dib->m_size = 0;
  if (data == nullptr || size < 55 || data[0] != 'B' || data[1] != 'M') return false;
  uint32_t headerSize = Read32(data + 14);
  // The sum is 64-bit, so a huge header size cannot wrap past the check.
  if (headerSize < 40 || kFileHeaderSize + headerSize > size) return false;
  DibHeader header;
  memcpy(&header, data + kFileHeaderSize, sizeof header);
  if (header.biCompression != kDibRgb && header.biCompression != kDibBitFields) return false;
  if (header.biCompression == kDibBitFields && header.biBitCount != 16 && header.biBitCount != 32)
    return false;
  DibLayout layout;
  if (!GetDibLayout(&header, &layout)) return false;
  // Header, masks and colour table are read from just after the file header.
  if (kFileHeaderSize + layout.bitsOffset > size) return false;
  uint64_t pixelOffset = Read32(data + 10);
  uint64_t pixelBytes = layout.stride * layout.rows;
  // Subtracting from size, once the offset is known to fit, avoids an overflowing sum.
  if (pixelOffset > size || pixelBytes > size - pixelOffset) return false;
  if (layout.totalSize > SIZE_MAX || !dib->Resize(static_cast<size_t>(layout.totalSize))) {
    dib->m_size = 0;
    return false;
  }
  memcpy(dib->m_data, data + kFileHeaderSize, static_cast<size_t>(layout.bitsOffset));
  DibHeader* out = reinterpret_cast<DibHeader*>(dib->m_data);
  uint8_t* bits = dib->m_data + layout.bitsOffset;
  const uint8_t* rows = data + pixelOffset;
  if (header.biHeight < 0) {
    // Keep every picture of the library bottom-up: the drawing code relies on it.
    for (uint64_t y = 0; y < layout.rows; ++y)
      memcpy(bits + (layout.rows - 1 - y) * layout.stride, rows + y * layout.stride,
             static_cast<size_t>(layout.stride));
    // The rows are now reversed, so the height must turn positive: with -2, file row 0 became
    // buffer row 1.
    out->biHeight = -header.biHeight;
  } else {
    memcpy(bits, rows, static_cast<size_t>(pixelBytes));
  }
  out->biSizeImage = static_cast<uint32_t>(pixelBytes);
  return true;
}
