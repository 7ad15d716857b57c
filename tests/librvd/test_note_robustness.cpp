// Broken notes: every prefix of a rich note, and every chunk header overwritten with
// 00 and FF bytes, drawn in every mode. Nothing may crash or hang, and the target's
// state stays as it was.
#include <gtest/gtest.h>

#include <memory>

#include "librvd/Movie.h"
#include "librvd/NoteData.h"
#include "tests/librvd/note_test_util.h"

using note_fixtures::Esc;
using note_fixtures::NoteBuilder;

namespace {

bool NoGrab(const char*, MemBuffer*) { return false; }

std::string TinyBmp(COLORREF c) {
  picture_fixtures::BmpSpec shape;
  shape.width = 1;
  shape.height = 1;
  shape.pixel = [c](int, int) { return static_cast<uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); };
  return picture_fixtures::MakeBmp(shape);
}

// Every tag once or twice, with payloads as short as still meaningful.
NoteBuilder RichNote() {
  std::string bmp = TinyBmp(RGB(1, 2, 3));
  NoteBuilder b;
  b.Header(2).Size(124, 79).Font({{12, "x"}, {24, ""}})
      .Page(1).BodyPicture(1, bmp).Background(0x9F, 0x40, bmp)
      .Text("A\r\n" + Esc('B') + "C" + Esc('A') + "1x" + "file://y z").ImageHeader(10, 10)
      .Object("BMP", bmp).EmbedHeader(30, 40, 4).Object("AVI", "m")
      .BitmapObject(bmp).Sound("w").Chunk("ANKH", "abc").Chunk("ANKE", "f")
      .Chunk("RSLT", "r").Chunk("ZZZZ", "u").Page(2).Tate(20, 10).Text("\x82\xA0")
      .BodyColour(0x00FF00).Background(0x00, 0x10).End();
  return b;
}

class NoteRobustness : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = g_frameGrabber;
    g_frameGrabber = &NoGrab;
  }
  void TearDown() override { g_frameGrabber = saved; }
  // Opens and draws both pages in every mode; false when the file does not open.
  bool DrawAll(const std::string& bytes, DibSurface& surface) {
    folder.Write("n.rvd", bytes);
    if (!note.Open((folder / "n.rvd").c_str())) return false;
    DcState before(surface.dc());
    for (int mode = 0; mode <= 4; ++mode) {
      note.DrawPage(surface.dc(), 0, 0, 160, 120, 1, true, mode == 0, mode, nullptr);
      EXPECT_TRUE(DcState(surface.dc()) == before);
    }
    note.DrawPage(surface.dc(), 0, 0, 160, 120, 2, false, false, 0, nullptr);
      return true;
  }
  FrameGrabFunction saved = nullptr;
  TempFolder folder;
  NoteData note;  // opened again for every file, as a caller may do
};

TEST_F(NoteRobustness, EveryPrefixOfARichNote) {
  std::string rich = RichNote().Bytes();
  DibSurface surface(160, 120, RGB(255, 255, 255));
  int opened = 0;
  for (size_t n = 0; n <= rich.size(); ++n) opened += DrawAll(rich.substr(0, n), surface) ? 1 : 0;
  EXPECT_EQ(opened, static_cast<int>(rich.size() - 256));
  surface.Save("rich_note");
}

TEST_F(NoteRobustness, ChunkHeadersOverwritten) {
  NoteBuilder b = RichNote();
  const std::string& rich = b.Bytes();
  DibSurface surface(160, 120, RGB(255, 255, 255));
  for (size_t i = 1; i < b.Starts().size(); ++i) {
    for (char fill : {'\x00', '\xFF'}) {
      std::string broken = rich;
      size_t at = b.Starts()[i];
      for (size_t k = at; k < at + 8 && k < broken.size(); ++k) broken[k] = fill;
      EXPECT_TRUE(DrawAll(broken, surface)) << "chunk " << i;
    }
  }
}

}  // namespace
