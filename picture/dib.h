#pragma once
// Packed device-independent bitmaps as plain bytes: the header layout, the checked
// size arithmetic, and row addressing. Free of Windows headers so that the parsers
// built on it can be compiled and fuzzed anywhere.
#include <cstddef>
#include <cstdint>

// Same layout as BITMAPINFOHEADER (checked where both are visible).
struct DibHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(DibHeader) == 40, "DIB header is 40 bytes");

constexpr uint32_t kDibRgb = 0;        // BI_RGB
constexpr uint32_t kDibBitFields = 3;  // BI_BITFIELDS
// Largest picture side the library accepts from any source.
constexpr int32_t kMaxPictureSide = 16384;
// "No colour" in the library's colour values (red in the low byte).
constexpr uint32_t kNoColour = 0xFF000000u;

// Where the parts of a packed DIB lie, computed with 64-bit arithmetic.
struct DibLayout {
  uint64_t headerSize;   // the header as its biSize says
  uint64_t maskBytes;    // 12 for a 40-byte header with bit fields, else 0
  uint64_t colourCount;  // colour-table entries
  uint64_t bitsOffset;   // header + masks + colour table
  uint64_t stride;       // bytes a row, padded to 4
  uint64_t rows;         // |height|
  uint64_t totalSize;    // bitsOffset + stride x rows
};

// Fills the layout; false for sizes no picture of this library may have (zero or
// negative width, zero height, a side above kMaxPictureSide, a bit count other than
// 1, 4, 8, 16, 24 or 32, a header below 40 bytes or a colour table above 65536).
bool GetDibLayout(const DibHeader* header, DibLayout* layout);

inline uint64_t DibStride(int64_t width, int bitCount) {
  return ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount) + 31) / 32) * 4;
}

// Header, masks, colour table and all rows in bytes; 0 when the header is unusable.
uint32_t GetDibImageSize(const DibHeader* header);
// The first pixel row in memory (after header, masks and colour table).
uint8_t* GetDibBits(const DibHeader* header);
// Colour-table entries: the used-colour count, or 2^bits for up to 8 bits, else none.
uint32_t GetDibColourCount(const DibHeader* header);

// Row y counted from the top of the picture, for bottom-up and top-down DIBs alike.
inline uint8_t* DibRowFromTop(uint8_t* bits, int32_t height, uint64_t stride, int64_t y) {
  int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  int64_t index = height < 0 ? y : rows - 1 - y;
  return bits + static_cast<uint64_t>(index) * stride;
}
inline const uint8_t* DibRowFromTop(const uint8_t* bits, int32_t height, uint64_t stride,
                                    int64_t y) {
  return DibRowFromTop(const_cast<uint8_t*>(bits), height, stride, y);
}

// Number of distinct colours among width x height 32-bit pixels (blue, green, red,
// unused), rows one after the other. Counting stops once a non-zero limit is passed.
// 0 when the 2 MB table cannot be allocated.
unsigned CountColours(const void* pixels, int width, int height, unsigned limit);
