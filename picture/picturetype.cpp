#include "picture/picturetype.h"

#include <cstring>

namespace {

uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

PictureType DetectPictureType(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (p == nullptr) return PICTURE_OTHER;
  if (size > 40 && p[0] == 'B' && p[1] == 'M') return PICTURE_BMP;
  if (size > 12) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (memcmp(p, kPng, 8) == 0) return PICTURE_PNG;
    if (memcmp(p, "GIF87a", 6) == 0 || memcmp(p, "GIF89a", 6) == 0) return PICTURE_GIF;
    if (p[0] == 0xFF && p[1] == 0xD8) return PICTURE_JPEG;
  }
  if (size > 20 && Read32(p) == 0x9AC6CDD7u && Read16(p + 4) == 0 && Read32(p + 16) == 0)
    return PICTURE_WMF;
  if (size > 88 && Read32(p + 40) == 0x464D4520u && Read32(p + 58) == 0) return PICTURE_EMF;
  if (size > 6 && Read32(p) == 0x00010000u && Read16(p + 4) != 0) return PICTURE_ICON;
  return PICTURE_OTHER;
}

bool FindGifTransparentColour(const void* data, size_t size, uint32_t* colour) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (p == nullptr || size < 13) return false;
  size_t pos = 13;
  const uint8_t* table = nullptr;
  size_t tableEntries = 0;
  if (p[10] & 0x80) {
    tableEntries = 2u << (p[10] & 7);
    if (tableEntries * 3 > size - pos) return false;
    table = p + pos;
    pos += tableEntries * 3;
  }
  int transparent = -1;
  // Skips data sub-blocks from pos up to and past the zero-length one.
  auto skipSubBlocks = [&](size_t& at) -> bool {
    for (;;) {
      if (at >= size) return false;
      size_t n = p[at];
      ++at;
      if (n == 0) return true;
      if (n > size - at) return false;
      at += n;
    }
  };
  while (pos < size) {
    uint8_t b = p[pos];
    if (b == 0x21) {
      if (size - pos < 2) return false;
      if (p[pos + 1] == 0xF9) {
        if (size - pos < 3) return false;
        size_t n = p[pos + 2];
        if (n + 4 > size - pos) return false;
        if (n >= 4 && (p[pos + 3] & 1)) transparent = p[pos + 6];
        pos += n + 4;
      } else {
        pos += 2;
        if (!skipSubBlocks(pos)) return false;
      }
    } else if (b == 0x2C) {
      if (size - pos < 10) return false;
      uint8_t flags = p[pos + 9];
      if (flags & 0x80) {
        size_t entries = 2u << (flags & 7);
        if (entries * 3 > size - pos - 10) return false;
        table = p + pos + 10;
        tableEntries = entries;
      }
      if (table == nullptr || transparent < 0 || static_cast<size_t>(transparent) >= tableEntries)
        return false;
      const uint8_t* e = table + 3 * static_cast<size_t>(transparent);
      *colour = static_cast<uint32_t>(e[0]) | (static_cast<uint32_t>(e[1]) << 8) |
                (static_cast<uint32_t>(e[2]) << 16);
      return true;
    } else if (b == 0x3B) {
      return false;
    } else {
      ++pos;
      if (!skipSubBlocks(pos)) return false;
    }
  }
  return false;
}
