// CImage: a bitmap saved by its file's extension or by a format GUID.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "classlib/image.h"
#include "support/temp_folder.h"

namespace {

// A 24-bit DIB section: left half red, right half blue.
HBITMAP MakeBitmap(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  uint8_t* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
  // DIB rows are padded to whole 4-byte units: 16 pixels are 384 bits, so 48 bytes; 5 pixels would
  // be 120 bits, so 16 bytes rather than 15.
  int stride = ((width * 24 + 31) / 32) * 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = bits + y * stride + 3 * x;
      // The bytes of a 24-bit pixel lie in the order blue, green, red, so 0, 0, 255 is red.
      p[0] = x < width / 2 ? 0 : 255;
      p[1] = 0;
      p[2] = x < width / 2 ? 255 : 0;
    }
  return bitmap;
}

}  // namespace

TEST(CImage, SavesByExtensionOrFormat) {
  TempFolder temp;
  CImage image;
  EXPECT_TRUE(image.IsNull());
  EXPECT_EQ(E_FAIL, image.Save((temp / "none.png").c_str()));
  image.Attach(MakeBitmap(16, 8));
  EXPECT_EQ(16, image.GetWidth());
  EXPECT_EQ(8, image.GetHeight());

  struct Case {
    const char* name;
    const GUID* format;
    std::string magic;
  } cases[] = {
      {"a.png", nullptr, "\x89PNG"},
      {"b.JPG", nullptr, "\xFF\xD8"},
      {"c.jpeg", nullptr, "\xFF\xD8"},
      {"d.bmp", nullptr, "BM"},
      {"e.dat", &kImageFormatPng, "\x89PNG"},
      {"f.png", &kImageFormatBmp, "BM"},
  };
  for (const Case& c : cases) {
    // A given GUID decides the format over the extension: e.dat comes out as PNG and f.png as BMP.
    HRESULT hr = c.format ? image.Save((temp / c.name).c_str(), *c.format) : image.Save((temp / c.name).c_str());
    ASSERT_EQ(S_OK, hr) << c.name;
    std::string bytes = temp.Read(c.name);
    EXPECT_EQ(c.magic, bytes.substr(0, c.magic.size())) << c.name;
  }
  // The BMP holds the pixels as they were.
  std::string bmp = temp.Read("d.bmp");
  // 14 bytes of file header, 40 of info header and one 48-byte row; the reads below rely on it.
  ASSERT_GT(bmp.size(), 54u + 3 * 16);
  // Bytes 10 to 13 of a BMP file hold the offset of its pixel data.
  uint32_t offset = *reinterpret_cast<const uint32_t*>(&bmp[10]);
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  EXPECT_EQ(std::string("\x00\x00\xFF", 3), bmp.substr(offset, 3));
  EXPECT_EQ(std::string("\xFF\x00\x00", 3), bmp.substr(offset + 3 * 15, 3));
}

TEST(CImage, RefusesWhatItCannotWrite) {
  TempFolder temp;
  CImage image;
  image.Attach(MakeBitmap(4, 4));
  EXPECT_EQ(E_FAIL, image.Save((temp / "noextension").c_str()));
  EXPECT_EQ(E_FAIL, image.Save((temp / "photo.xyz").c_str()));
  // The extension is a known one here, so it is the absent folder that makes the save fail.
  EXPECT_EQ(E_FAIL, image.Save((temp / "missing\\folder\\a.jpg").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((temp / "missing\\folder\\a.jpg").c_str()));

  // Detach hands the bitmap back, so the test has to delete it.
  HBITMAP bitmap = image.Detach();
  EXPECT_TRUE(image.IsNull());
  EXPECT_TRUE(DeleteObject(bitmap)) << "a detached bitmap stays alive";
}
