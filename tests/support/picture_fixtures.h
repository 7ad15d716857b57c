#pragma once
// Small picture files built byte by byte for the tests: BMP, PNG (with its own
// deflate through zlib, so the library's decoder is checked against an independent
// writer), GIF, icons. Pixels come from a function of (x, y).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace picture_fixtures {

inline void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
inline void PutBe32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Colour as the library keeps it: red in the low byte.
inline uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (b << 16); }

struct BmpSpec {
  int width = 4;
  int height = 3;
  int bits = 24;         // 1, 4, 8, 16, 24, 32
  bool topDown = false;  // negative height in the file
  std::vector<uint32_t> palette;  // colours (Rgb) for up to 8 bits
  // Index (up to 8 bits), 0x7FFF-style 5-5-5 value (16 bits), or Rgb colour plus
  // alpha in the high byte (24 and 32 bits) of the pixel at (x, y), y from the top.
  std::function<uint32_t(int, int)> pixel;
  uint32_t headerSize = 40;
  // Red, green and blue bit-field masks (compression 3): after a 40-byte header, inside
  // a larger one (V4, V5) at its offset 40. Empty: no compression.
  std::vector<uint32_t> masks;
};

inline std::string MakeBmp(const BmpSpec& spec) {
  int colours = spec.bits <= 8 ? static_cast<int>(spec.palette.size()) : 0;
  uint32_t stride = ((spec.width * spec.bits + 31) / 32) * 4;
  uint32_t maskBytes = !spec.masks.empty() && spec.headerSize == 40 ? 12 : 0;
  uint32_t offset = 14 + spec.headerSize + maskBytes + 4 * colours;
  std::string s = "BM";
  Put32(s, offset + stride * spec.height);
  Put32(s, 0);
  Put32(s, offset);
  Put32(s, spec.headerSize);
  Put32(s, static_cast<uint32_t>(spec.width));
  Put32(s, static_cast<uint32_t>(spec.topDown ? -spec.height : spec.height));
  Put16(s, 1);
  Put16(s, static_cast<uint32_t>(spec.bits));
  Put32(s, spec.masks.empty() ? 0 : 3);  // BI_RGB or BI_BITFIELDS
  Put32(s, stride * spec.height);
  Put32(s, 2835);
  Put32(s, 2835);
  Put32(s, static_cast<uint32_t>(colours));
  Put32(s, 0);
  size_t headerEnd = s.size() + (spec.headerSize - 40);
  for (uint32_t m : spec.masks) Put32(s, m);
  if (s.size() < headerEnd) s.append(headerEnd - s.size(), '\0');
  for (int i = 0; i < colours; ++i) {
    uint32_t c = spec.palette[i];
    s.push_back(static_cast<char>((c >> 16) & 0xFF));
    s.push_back(static_cast<char>((c >> 8) & 0xFF));
    s.push_back(static_cast<char>(c & 0xFF));
    s.push_back('\0');
  }
  for (int row = 0; row < spec.height; ++row) {
    int y = spec.topDown ? row : spec.height - 1 - row;
    std::string line(stride, '\0');
    for (int x = 0; x < spec.width; ++x) {
      uint32_t v = spec.pixel(x, y);
      switch (spec.bits) {
        case 1: if (v & 1) line[x / 8] = static_cast<char>(line[x / 8] | (0x80 >> (x % 8))); break;
        case 4: line[x / 2] = static_cast<char>(line[x / 2] | ((v & 15) << ((x % 2) ? 0 : 4))); break;
        case 8: line[x] = static_cast<char>(v); break;
        case 16: line[2 * x] = static_cast<char>(v & 0xFF); line[2 * x + 1] = static_cast<char>((v >> 8) & 0xFF); break;
        default: {
          int n = spec.bits / 8;
          line[n * x] = static_cast<char>((v >> 16) & 0xFF);
          line[n * x + 1] = static_cast<char>((v >> 8) & 0xFF);
          line[n * x + 2] = static_cast<char>(v & 0xFF);
          if (n == 4) line[n * x + 3] = static_cast<char>((v >> 24) & 0xFF);
        }
      }
    }
    s += line;
  }
  return s;
}

struct PngSpec {
  int width = 4;
  int height = 3;
  int colourType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<uint32_t> palette;  // Rgb
  std::string trns;               // raw tRNS chunk data, empty for none
  std::string bkgd;               // raw bKGD chunk data
  std::string extraBeforeIdat;    // whole chunks to insert (e.g. gAMA)
  // Samples of the pixel at (x, y), y from the top, in PNG channel order.
  std::function<std::vector<uint32_t>(int, int)> samples;
};

inline int PngChannels(int colourType) {
  switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

inline std::string PngChunk(const char* type, const std::string& data) {
  std::string s;
  PutBe32(s, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  s += body;
  PutBe32(s, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                         static_cast<uInt>(body.size()))));
  return s;
}

inline std::string Be16(uint32_t v) {
  return std::string{static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

// Filtered (filter 0) scan lines of the pixels in the rectangle grid given.
inline std::string PngScanlines(const PngSpec& spec, int x0, int y0, int dx, int dy) {
  std::string out;
  int channels = PngChannels(spec.colourType);
  int bitsPerPixel = channels * spec.bitDepth;
  for (int y = y0; y < spec.height; y += dy) {
    int count = 0;
    for (int x = x0; x < spec.width; x += dx) ++count;
    if (count == 0) continue;
    std::string line((static_cast<size_t>(count) * bitsPerPixel + 7) / 8, '\0');
    int i = 0;
    for (int x = x0; x < spec.width; x += dx, ++i) {
      std::vector<uint32_t> v = spec.samples(x, y);
      for (int c = 0; c < channels; ++c) {
        size_t bit = static_cast<size_t>(i) * bitsPerPixel + static_cast<size_t>(c) * spec.bitDepth;
        if (spec.bitDepth == 16) {
          line[bit / 8] = static_cast<char>((v[c] >> 8) & 0xFF);
          line[bit / 8 + 1] = static_cast<char>(v[c] & 0xFF);
        } else if (spec.bitDepth == 8) {
          line[bit / 8] = static_cast<char>(v[c]);
        } else {
          int shift = 8 - spec.bitDepth - static_cast<int>(bit % 8);
          line[bit / 8] = static_cast<char>(line[bit / 8] | ((v[c] & ((1u << spec.bitDepth) - 1)) << shift));
        }
      }
    }
    out.push_back('\0');
    out += line;
  }
  return out;
}

inline std::string MakePng(const PngSpec& spec) {
  std::string raw;
  if (spec.interlaced) {
    static const int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : kPass) raw += PngScanlines(spec, p[0], p[1], p[2], p[3]);
  } else {
    raw = PngScanlines(spec, 0, 0, 1, 1);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
            reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6);
  packed.resize(packedSize);

  std::string ihdr;
  PutBe32(ihdr, static_cast<uint32_t>(spec.width));
  PutBe32(ihdr, static_cast<uint32_t>(spec.height));
  ihdr.push_back(static_cast<char>(spec.bitDepth));
  ihdr.push_back(static_cast<char>(spec.colourType));
  ihdr.push_back('\0');
  ihdr.push_back('\0');
  ihdr.push_back(spec.interlaced ? '\1' : '\0');
  std::string s("\x89PNG\r\n\x1a\n", 8);
  s += PngChunk("IHDR", ihdr);
  s += spec.extraBeforeIdat;
  if (!spec.palette.empty()) {
    std::string plte;
    for (uint32_t c : spec.palette) {
      plte.push_back(static_cast<char>(c & 0xFF));
      plte.push_back(static_cast<char>((c >> 8) & 0xFF));
      plte.push_back(static_cast<char>((c >> 16) & 0xFF));
    }
    s += PngChunk("PLTE", plte);
  }
  if (!spec.trns.empty()) s += PngChunk("tRNS", spec.trns);
  if (!spec.bkgd.empty()) s += PngChunk("bKGD", spec.bkgd);
  s += PngChunk("IDAT", packed);
  s += PngChunk("IEND", "");
  return s;
}

// Offset of the first byte of the first IDAT chunk's data.
inline size_t PngIdatDataOffset(const std::string& png) {
  size_t at = png.find("IDAT");
  return at == std::string::npos ? 0 : at + 4;
}

// A GIF of palette indices; LZW with a clear code often enough that the code width
// never grows. transparentIndex < 0 writes no graphic control extension.
inline std::string MakeGif(int width, int height, const std::vector<uint32_t>& palette,
                           const std::function<int(int, int)>& index, int transparentIndex) {
  int tableBits = 1;
  while ((1u << tableBits) < palette.size()) ++tableBits;
  std::string s = "GIF89a";
  Put16(s, static_cast<uint32_t>(width));
  Put16(s, static_cast<uint32_t>(height));
  s.push_back(static_cast<char>(0x80 | (tableBits - 1)));
  s.push_back('\0');
  s.push_back('\0');
  for (uint32_t i = 0; i < (1u << tableBits); ++i) {
    uint32_t c = i < palette.size() ? palette[i] : 0;
    s.push_back(static_cast<char>(c & 0xFF));
    s.push_back(static_cast<char>((c >> 8) & 0xFF));
    s.push_back(static_cast<char>((c >> 16) & 0xFF));
  }
  if (transparentIndex >= 0) {
    s += std::string("\x21\xF9\x04\x01\x00\x00", 6);
    s.push_back(static_cast<char>(transparentIndex));
    s.push_back('\0');
  }
  s.push_back(',');
  Put16(s, 0);
  Put16(s, 0);
  Put16(s, static_cast<uint32_t>(width));
  Put16(s, static_cast<uint32_t>(height));
  s.push_back('\0');
  int minCode = tableBits < 2 ? 2 : tableBits;
  s.push_back(static_cast<char>(minCode));
  int clear = 1 << minCode;
  int codeBits = minCode + 1;
  std::string data;
  uint32_t acc = 0;
  int accBits = 0;
  auto emit = [&](int code) {
    acc |= static_cast<uint32_t>(code) << accBits;
    accBits += codeBits;
    while (accBits >= 8) {
      data.push_back(static_cast<char>(acc & 0xFF));
      acc >>= 8;
      accBits -= 8;
    }
  };
  int sinceClear = 0;
  emit(clear);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (sinceClear == clear - 2) {
        emit(clear);
        sinceClear = 0;
      }
      emit(index(x, y));
      ++sinceClear;
    }
  emit(clear + 1);
  if (accBits > 0) data.push_back(static_cast<char>(acc & 0xFF));
  for (size_t at = 0; at < data.size(); at += 255) {
    size_t n = std::min<size_t>(255, data.size() - at);
    s.push_back(static_cast<char>(n));
    s += data.substr(at, n);
  }
  s.push_back('\0');
  s.push_back(';');
  return s;
}

// A one-image icon file with a 32-bit picture (Rgb plus alpha in the high byte).
inline std::string MakeIcon(int size, const std::function<uint32_t(int, int)>& pixel) {
  std::string image;
  Put32(image, 40);
  Put32(image, static_cast<uint32_t>(size));
  Put32(image, static_cast<uint32_t>(2 * size));
  Put16(image, 1);
  Put16(image, 32);
  for (int i = 0; i < 6; ++i) Put32(image, 0);
  for (int row = size - 1; row >= 0; --row)
    for (int x = 0; x < size; ++x) {
      uint32_t v = pixel(x, row);
      image.push_back(static_cast<char>((v >> 16) & 0xFF));
      image.push_back(static_cast<char>((v >> 8) & 0xFF));
      image.push_back(static_cast<char>(v & 0xFF));
      image.push_back(static_cast<char>((v >> 24) & 0xFF));
    }
  uint32_t maskStride = ((size + 31) / 32) * 4;
  image.append(maskStride * size, '\0');
  std::string s;
  Put16(s, 0);
  Put16(s, 1);
  Put16(s, 1);
  s.push_back(static_cast<char>(size));
  s.push_back(static_cast<char>(size));
  s.push_back('\0');
  s.push_back('\0');
  Put16(s, 1);
  Put16(s, 32);
  Put32(s, static_cast<uint32_t>(image.size()));
  Put32(s, 22);
  return s + image;
}

}  // namespace picture_fixtures
