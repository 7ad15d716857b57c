// BMP files read by the library itself: every bit count and row order, and every
// broken file refused without reading past its data.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "dib_pixels.h"
#include "picture/image.h"
#include "support/picture_fixtures.h"
#include "support/real_clock.h"

using namespace picture_fixtures;

namespace {

const std::vector<uint32_t> kPalette16 = {
    Rgb(0, 0, 0),     Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(0, 0, 255),
    Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255), Rgb(128, 128, 128),
    Rgb(10, 20, 30),  Rgb(40, 50, 60),  Rgb(70, 80, 90),  Rgb(1, 2, 3),
    Rgb(4, 5, 6),     Rgb(7, 8, 9),     Rgb(200, 100, 50), Rgb(255, 255, 255)};

// The colour the fixture's pixel function stands for at (x, y).
uint32_t Expected(const BmpSpec& spec, int x, int y) {
  uint32_t v = spec.pixel(x, y);
  if (spec.bits <= 8) return spec.palette[v];
  if (spec.bits == 16) return Rgb(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
  return v & 0xFFFFFF;
}

uint32_t Colour(const void* dib, int bits, int x, int y) {
  if (bits == 16) {
    const DibHeader* h = static_cast<const DibHeader*>(dib);
    const uint8_t* row = DibRowFromTop(GetDibBits(h), h->biHeight, DibStride(h->biWidth, 16), y);
    unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
    return Rgb(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
  }
  return DibPixel(dib, x, y) & 0xFFFFFF;
}

BmpSpec Spec(int bits, bool topDown) {
  BmpSpec spec;
  spec.width = 13;  // odd widths exercise the row padding
  spec.height = 5;
  spec.bits = bits;
  spec.topDown = topDown;
  if (bits == 1) spec.palette = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
  if (bits == 4) spec.palette = kPalette16;
  if (bits == 8) for (int i = 0; i < 256; ++i) spec.palette.push_back(Rgb(i, 255 - i, i / 2));
  spec.pixel = [bits](int x, int y) -> uint32_t {
    switch (bits) {
      case 1: return (x + y) & 1;
      case 4: return (x * 3 + y) & 15;
      case 8: return (x * 17 + y * 40) & 255;
      case 16: return ((x * 2) << 10) | ((y * 5) << 5) | (x + y);
      default: return Rgb(x * 19, y * 50, (x * y) & 255) | (bits == 32 ? 0x7F000000u : 0);
    }
  };
  return spec;
}

}  // namespace

TEST(LoadBmp, EveryBitCountTopDownAndBottomUp) {
  for (int bits : {1, 4, 8, 16, 24, 32})
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << (topDown ? "top-down" : "bottom-up"));
      BmpSpec spec = Spec(bits, topDown);
      std::string file = MakeBmp(spec);
      Image image;
      ASSERT_TRUE(image.Load(file.data(), file.size(), false, 1));
      const BITMAPINFOHEADER* h = image.Header();
      EXPECT_EQ(13, h->biWidth);
      EXPECT_EQ(5, h->biHeight) << "the library keeps its pictures bottom-up";
      EXPECT_EQ(bits, h->biBitCount);
      EXPECT_EQ(image.m_dib.m_size, GetDibImageSize(h));
      for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
          ASSERT_EQ(Expected(spec, x, y), Colour(image.m_dib.m_data, bits, x, y)) << x << "," << y;
      EXPECT_FALSE(image.m_hasAlpha);
      EXPECT_EQ(0u, image.m_mask.m_size);
    }
}

TEST(LoadBmp, LargerHeadersAreCopiedWhole) {
  BmpSpec spec = Spec(24, false);
  spec.headerSize = 124;
  std::string file = MakeBmp(spec);
  Image image;
  ASSERT_TRUE(image.LoadBmp(file.data(), file.size()));
  EXPECT_EQ(124u, image.Header()->biSize);
  EXPECT_EQ(Expected(spec, 3, 2), DibPixel(image.m_dib.m_data, 3, 2) & 0xFFFFFF);
}

TEST(LoadBmp, BrokenFilesAreRefused) {
  std::string good = MakeBmp(Spec(8, false));
  auto with = [&](size_t offset, uint32_t value) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return s;
  };
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"54 bytes", good.substr(0, 54)},
      {"no BM", "XX" + good.substr(2)},
      {"core header", with(14, 12)},
      {"header beyond the data", with(14, 0x7FFFFFF0)},
      {"run-length compression", with(30, 1)},
      {"bit fields on 8 bits", with(30, 3)},
      {"zero width", with(18, 0)},
      {"negative width", with(18, 0xFFFFFFFE)},
      {"zero height", with(22, 0)},
      {"width above 16384", with(18, 16385)},
      {"height above 16384", with(22, 16385)},
      {"huge sides", [&] { std::string s = with(18, 0x7FFFFFFF); return s; }()},
      {"bit count 7", [&] { std::string s = good; s[28] = 7; return s; }()},
      {"colour table past the end", with(46, 1000000)},
      {"pixel offset past the end", with(10, 0xFFFFFFF0)},
      {"rows past the end", good.substr(0, good.size() - 1)},
      {"height larger than the rows", with(22, 6)},
  };
  for (const Case& c : cases) {
    Image image;
    // The buffer holds exactly the file, so any read past it would be a read of
    // freed or foreign memory.
    std::vector<char> exact(c.data.begin(), c.data.end());
    EXPECT_FALSE(image.LoadBmp(exact.data(), exact.size())) << c.name;
    EXPECT_FALSE(image.HasPicture()) << c.name;
  }
}

TEST(LoadBmp, EveryTruncationIsRefused) {
  std::string good = MakeBmp(Spec(4, true));
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<char> exact(good.begin(), good.begin() + n);
    Image image;
    EXPECT_FALSE(image.LoadBmp(exact.data(), exact.size())) << n;
  }
}

TEST(ImageLoad, AFailedLoadLeavesNothingToDraw) {
  std::string good = MakeBmp(Spec(24, false));
  Image image;
  ASSERT_TRUE(image.Load(good.data(), good.size(), false, 1));
  std::string bad = good.substr(0, good.size() - 10);
  EXPECT_FALSE(image.Load(bad.data(), bad.size(), false, 1));
  EXPECT_FALSE(image.HasPicture());
  EXPECT_EQ(0, image.Width());
}

TEST(ImageLoad, UnknownDataFailsAfterEveryAttempt) {
  std::string text(200, 'x');
  Image image;
  const unsigned long long start = RealMs();
  EXPECT_FALSE(image.Load(text.data(), text.size(), false, 2));
  EXPECT_GE(RealMs() - start, 380u) << "two attempts, 200 ms after each";
  EXPECT_FALSE(image.Load(text.data(), 0, false, 1));
}
