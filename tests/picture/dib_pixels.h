#pragma once
// Reading single pixels back out of packed DIBs, for checks on decoded pictures.
#include <cstdint>
#include <cstdlib>

#include "picture/dib.h"

// Colour (red in the low byte, alpha or reserved byte in the high byte) of pixel (x, y),
// y from the top; through the colour table for up to 8 bits.
inline uint32_t DibPixel(const void* dib, int x, int y) {
  const DibHeader* h = static_cast<const DibHeader*>(dib);
  DibLayout l;
  if (!GetDibLayout(h, &l)) return 0xDEADBEEF;
  const uint8_t* base = static_cast<const uint8_t*>(dib);
  const uint8_t* row = DibRowFromTop(base + l.bitsOffset, h->biHeight, l.stride, y);
  const uint8_t* p;
  switch (h->biBitCount) {
    case 1: p = base + l.headerSize + l.maskBytes + 4 * ((row[x / 8] >> (7 - x % 8)) & 1); break;
    case 4: p = base + l.headerSize + l.maskBytes + 4 * ((row[x / 2] >> ((x % 2) ? 0 : 4)) & 15); break;
    case 8: p = base + l.headerSize + l.maskBytes + 4 * row[x]; break;
    case 24: p = row + 3 * x; return p[2] | (p[1] << 8) | (p[0] << 16);
    case 32: p = row + 4 * x; break;
    default: return 0xDEADBEEF;
  }
  return p[2] | (p[1] << 8) | (p[0] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Index of pixel (x, y) of a DIB of up to 8 bits, y from the top.
inline unsigned DibIndex(const void* dib, int x, int y) {
  const DibHeader* h = static_cast<const DibHeader*>(dib);
  DibLayout l;
  GetDibLayout(h, &l);
  const uint8_t* row = DibRowFromTop(static_cast<const uint8_t*>(dib) + l.bitsOffset, h->biHeight, l.stride, y);
  switch (h->biBitCount) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (row[x / 2] >> ((x % 2) ? 0 : 4)) & 15;
    default: return row[x];
  }
}

// Whether mask bit (x, y) marks an opaque pixel (mask rows in the picture's order).
inline bool MaskOpaque(const void* mask, int x, int y) { return DibIndex(mask, x, y) == 1; }
