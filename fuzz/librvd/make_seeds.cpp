// Writes seed notes for the note walk's fuzzer, built with the tests' note builder.
#include <cstdio>
#include <string>

#include "fuzz/seed_file.h"
#include "tests/support/note_fixtures.h"
#include "tests/support/picture_fixtures.h"

using note_fixtures::Esc;
using note_fixtures::NoteBuilder;

namespace {

// Passes the size explicitly because the notes hold zero bytes, where a C string would end.
bool Save(const std::string& folder, const char* name, const std::string& bytes) {
  return SaveSeed(folder, name, bytes.data(), bytes.size());
}

std::string Bmp() {
  picture_fixtures::BmpSpec shape;
  shape.width = 3;
  shape.height = 2;
  // Gives the six pixels different values, 0 to 81, so no two are alike.
  shape.pixel = [](int x, int y) { return static_cast<uint32_t>(x * 40 + y); };
  return picture_fixtures::MakeBmp(shape);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::string bmp = Bmp();
  bool ok = true;
  // The &= does not short-circuit: after a failed write the other seeds are still written, and the
  // exit code is 1. The text with a zero byte inside needs its length of 3 given, or the string
  // would end at the zero.
  ok &= Save(folder, "rich.rvd",
             NoteBuilder().Header(3).Size(1236, 790).Font({{12, "ＭＳ ゴシック"}, {24, "a"}, {21, "b"}, {15, "c"}})
                 .Page(1).BodyPicture(1, bmp).Background(0x9F, 0x40, bmp)
                 .Text("AB\r\nC" + Esc('1') + "D" + Esc('A') + "\"t\"L" + Esc('Z') + std::string("\x01\x00q", 3) +
                       "http://x.example y \x82\xA0")
                 .ImageHeader(20, 10).Object("BMP", bmp).EmbedHeader(30, 20, 4).Object("AVI", note_fixtures::TinyAvi(2, 2, 0))
                 .Object("mp4", "m").BitmapObject(bmp).Sound(note_fixtures::RiffData("WAVE")).Chunk("ANKH", "abc")
                 .Page(2).Tate(20, 10).Text("\x82\xA0\x82\xA2\r\n\x82\xA4").BodyColour(0x00FF00).BackgroundRgb(1, 2, 3)
                 .Page(3).Tate().Text("v").End().Bytes());
  ok &= Save(folder, "prefixed.rvd", NoteBuilder().Prefix().Header(1).Page(1).Text("x").End().Bytes());
  // Page 2 is announced by the header's count but has no page of its own, so a search for it meets
  // page 3.
  ok &= Save(folder, "gap.rvd", NoteBuilder().Header(3).Page(1).Text("a").Page(3).Text("c").End().Bytes());
  ok &= Save(folder, "no_end.rvd", NoteBuilder().Header(2).Page(1).Text("a").Page(2).Text("b").Bytes());
  // The chunk claims 0xFFFFFFF0 bytes and holds three. In 32 bits that length wraps to 0 once 16
  // is added and reads as -16 when signed, so a bounds test must compare without adding.
  ok &= Save(folder, "bad_lengths.rvd",
             NoteBuilder().Header(1).Page(1).ChunkWithLength("TXTD", 0xFFFFFFF0u, "abc").End().Bytes());
  return ok ? 0 : 1;
}
