// Picture kinds by their first bytes, and the GIF transparency walk.
#include <gtest/gtest.h>

#include <string>

#include "picture/picturetype.h"
#include "support/picture_fixtures.h"

using namespace picture_fixtures;

namespace {

std::string Bytes(std::string head, size_t total) {
  head.resize(total, '\0');
  return head;
}
std::string At(size_t total, size_t offset, const std::string& value, std::string base = "") {
  std::string s = base.empty() ? std::string(total, '\0') : base;
  s.resize(total, '\0');
  s.replace(offset, value.size(), value);
  return s;
}

}  // namespace

TEST(DetectPictureType, EachKindByItsFirstBytes) {
  const std::string emf = At(89, 40, " EMF");
  struct Case {
    const char* name;
    std::string data;
    PictureType type;
  } cases[] = {
      {"bmp 41 bytes", Bytes("BM", 41), PICTURE_BMP},
      {"bmp exactly 40 bytes is not one", Bytes("BM", 40), PICTURE_OTHER},
      {"png", Bytes("\x89PNG\r\n\x1a\n", 13), PICTURE_PNG},
      {"png of 12 bytes", Bytes("\x89PNG\r\n\x1a\n", 12), PICTURE_OTHER},
      {"gif87a", Bytes("GIF87a", 13), PICTURE_GIF},
      {"gif89a", Bytes("GIF89a", 13), PICTURE_GIF},
      {"gif88a", Bytes("GIF88a", 13), PICTURE_OTHER},
      {"jpeg", Bytes("\xFF\xD8\xFF\xE0", 13), PICTURE_JPEG},
      {"placeable wmf", Bytes("\xD7\xCD\xC6\x9A", 21), PICTURE_WMF},
      {"wmf with handle", At(21, 4, "\x01", Bytes("\xD7\xCD\xC6\x9A", 21)), PICTURE_OTHER},
      {"emf", emf, PICTURE_EMF},
      {"emf of 88 bytes", At(88, 40, " EMF"), PICTURE_OTHER},
      {"icon", Bytes(std::string("\0\0\1\0\1\0", 6), 7), PICTURE_ICON},
      {"icon with no images", Bytes(std::string("\0\0\1\0\0\0", 6), 7), PICTURE_OTHER},
      {"text", Bytes("hello, world", 100), PICTURE_OTHER},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.type, DetectPictureType(c.data.data(), c.data.size())) << c.name;
  EXPECT_EQ(PICTURE_OTHER, DetectPictureType(nullptr, 100));
}

TEST(FindGifTransparentColour, TakesTheEntryOfTheFirstImagesTable) {
  const std::vector<uint32_t> palette = {Rgb(1, 2, 3), Rgb(10, 20, 30), Rgb(0, 255, 0), Rgb(9, 9, 9)};
  auto index = [](int x, int y) { return (x + y) % 4; };
  uint32_t colour = 0;
  std::string gif = MakeGif(3, 2, palette, index, 1);
  ASSERT_TRUE(FindGifTransparentColour(gif.data(), gif.size(), &colour));
  EXPECT_EQ(Rgb(10, 20, 30), colour);

  std::string none = MakeGif(3, 2, palette, index, -1);
  EXPECT_FALSE(FindGifTransparentColour(none.data(), none.size(), &colour));

  // Index 6 of a 4-entry table: no colour.
  std::string outside = MakeGif(3, 2, palette, index, 6);
  EXPECT_FALSE(FindGifTransparentColour(outside.data(), outside.size(), &colour));
}

TEST(FindGifTransparentColour, SkipsExtensionsAndUsesALocalTable) {
  const std::vector<uint32_t> palette = {Rgb(1, 2, 3), Rgb(4, 5, 6)};
  std::string gif = MakeGif(2, 2, palette, [](int, int) { return 0; }, 1);
  // A comment extension before the image, and a local table of 2 entries on the image.
  size_t image = gif.find(',', 13 + 6);
  ASSERT_NE(std::string::npos, image);
  std::string comment("\x21\xFE\x03" "abc" "\x00", 7);
  gif.insert(image - 8, comment);  // before the graphic control extension
  image += comment.size();
  gif[image + 9] = '\x80';  // local table, 2 entries
  gif.insert(image + 10, std::string("\x11\x22\x33\x44\x55\x66", 6));
  uint32_t colour = 0;
  ASSERT_TRUE(FindGifTransparentColour(gif.data(), gif.size(), &colour));
  EXPECT_EQ(Rgb(0x44, 0x55, 0x66), colour);
}

TEST(FindGifTransparentColour, NeverReadsPastTheData) {
  const std::vector<uint32_t> palette = {Rgb(1, 2, 3), Rgb(4, 5, 6)};
  std::string gif = MakeGif(5, 5, palette, [](int x, int) { return x & 1; }, 1);
  uint32_t colour = 0;
  size_t descriptor = gif.find(',', 13 + 6);
  for (size_t n = 0; n < gif.size(); ++n) {
    // Each prefix lies in a buffer of exactly its size, so a read past it is caught by
    // the heap checker's neighbours at worst; the answer must follow the bytes seen.
    std::string prefix = gif.substr(0, n);
    std::vector<char> exact(prefix.begin(), prefix.end());
    bool found = FindGifTransparentColour(exact.data(), exact.size(), &colour);
    EXPECT_EQ(n >= descriptor + 10, found) << "prefix of " << n << " bytes";
  }
}
