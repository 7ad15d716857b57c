// Saving a packed DIB (the camera's current picture) by the capture rules: any bit
// count comes out as the same opaque pixels, by the format setting, in the folder of
// the destination; a DIB that does not fit its size saves nothing.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "picture/filemap.h"
#include "picture/image.h"
#include "support/temp_folder.h"
#include "teacher/app/screenCapture.h"

namespace {

// 3 x 2 pixels, rows from the top, as 0x00RRGGBB.
const std::vector<uint32_t> kPixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};

std::vector<uint8_t> Dib(int bitCount, bool topDown) {
  const int width = 3, height = 2;
  const size_t stride = DibStride(width, bitCount);
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = topDown ? -height : height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitCount);
  std::vector<uint8_t> dib(sizeof h + stride * height, 0);
  memcpy(dib.data(), &h, sizeof h);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dib.data() + sizeof h + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t p = kPixels[static_cast<size_t>(y) * width + x];
      memcpy(row + x * (bitCount / 8), &p, static_cast<size_t>(bitCount / 8));  // blue, green, red (alpha 0)
    }
  }
  return dib;
}

// The pixel at (x, y) from the top as 0xAARRGGBB (alpha 0xFF for pictures without one).
uint32_t PixelAt(const Image& image, int x, int y) {
  const BITMAPINFOHEADER* h = image.Header();
  const uint8_t* row = DibRowFromTop(GetDibBits(h), h->biHeight, DibStride(h->biWidth, h->biBitCount), y);
  const uint8_t* p = row + x * (h->biBitCount / 8);
  uint32_t alpha = h->biBitCount == 32 && image.m_hasAlpha ? p[3] : 0xFF;
  return alpha << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

}  // namespace

TEST(PackedDibSave, EveryBitCountComesOutAsTheSameOpaquePixels) {
  struct Case {
    int bitCount;
    bool topDown;
    const char* format;
    const char* extension;
  } cases[] = {
      {32, true, ".png", ".png"},  {32, false, ".png", ".png"}, {24, false, ".png", ".png"},
      {24, true, ".png", ".png"},  {32, false, "auto", ".png"}, {32, false, ".bmp", ".bmp"},
      {24, false, ".bmp", ".bmp"}, {32, true, "auto:3", ".jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bitCount) + (c.topDown ? " top-down " : " bottom-up ") + c.format);
    TempFolder folder;
    CaptureSettings settings;
    settings.sendImageFormat = c.format;
    settings.userId = 0x1a2b;
    settings.selectImagePath = folder.Path() + "pictures";
    CreateDirectoryA(settings.selectImagePath.c_str(), nullptr);
    std::vector<uint8_t> dib = Dib(c.bitCount, c.topDown);
    SavedCapture saved;
    ASSERT_TRUE(ScreenCapture::SavePackedDib(dib.data(), dib.size(), nullptr, settings, &saved));
    EXPECT_EQ(settings.selectImagePath + "\\" + saved.fileName, saved.path);
    EXPECT_EQ(0u, saved.fileName.find("1a2b_"));
    EXPECT_EQ(c.extension, saved.fileName.substr(saved.fileName.size() - 4));
    Image image;
    ASSERT_TRUE(image.LoadFile(saved.path.c_str(), false, 1));
    ASSERT_EQ(3, image.Width());
    ASSERT_EQ(2, image.Height());
    if (strcmp(c.extension, ".jpg") == 0) continue;  // lossy: the size is what counts
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(kPixels[static_cast<size_t>(y) * 3 + x] | 0xFF000000u, PixelAt(image, x, y)) << x << "," << y;
  }
}

// ".png" in any case is one setting: the RGBA picture of the PNG writer (colour type 6),
// as the area capture writes it.
TEST(PackedDibSave, PngSettingInAnyCaseWritesRgba) {
  for (const char* format : {".png", ".PNG", ".Png"}) {
    SCOPED_TRACE(format);
    TempFolder folder;
    CaptureSettings settings;
    settings.sendImageFormat = format;
    settings.selectImagePath = folder.Path() + "pictures";
    CreateDirectoryA(settings.selectImagePath.c_str(), nullptr);
    std::vector<uint8_t> dib = Dib(32, false);
    SavedCapture saved;
    ASSERT_TRUE(ScreenCapture::SavePackedDib(dib.data(), dib.size(), nullptr, settings, &saved));
    FileMap file;
    ASSERT_TRUE(file.Open(saved.path.c_str()));
    ASSERT_GT(file.m_size, 25u);
    EXPECT_EQ(0, memcmp(file.Data(), "\x89PNG", 4));
    EXPECT_EQ(6, file.Data()[25]);
  }
}

TEST(PackedDibSave, DibThatDoesNotFitItsSizeSavesNothing) {
  TempFolder folder;
  CaptureSettings settings;
  settings.sendImageFormat = ".png";
  settings.selectImagePath = folder.Path() + "pictures";
  std::vector<uint8_t> dib = Dib(32, false);
  SavedCapture saved;
  EXPECT_FALSE(ScreenCapture::SavePackedDib(dib.data(), dib.size() - 1, nullptr, settings, &saved));
  EXPECT_FALSE(ScreenCapture::SavePackedDib(dib.data(), 20, nullptr, settings, &saved));
  EXPECT_FALSE(ScreenCapture::SavePackedDib(nullptr, 0, nullptr, settings, &saved));
  BITMAPINFOHEADER* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
  h->biWidth = 100000;  // a side no picture may have
  EXPECT_FALSE(ScreenCapture::SavePackedDib(dib.data(), dib.size(), nullptr, settings, &saved));
  EXPECT_TRUE(saved.fileName.empty());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(settings.selectImagePath.c_str()));
}
