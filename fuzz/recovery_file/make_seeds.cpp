// Writes seed files for the recovery-file fuzzer, made by the writer itself.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/seed_file.h"
#include "student/app/RecoveryFile.h"

namespace {

// Fills one content struct, lets the recovery writer turn it into bytes and saves them, first with
// a colour and stroke data, then with a background path and picture data. The struct holds bare
// pointers into local strings, so those must live until the build calls are done.
bool Save(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes) {
  return SaveSeed(folder, name, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  const std::string strokes("STRK\1\0\0\0OPRT", 12), png("\x89PNG\r\n\x1a\n", 8);
  recovery::PaintboardContent c;
  c.taskId = u"T1";
  c.hasColour = true;
  c.colour = 0xFB82BA;
  c.drawing = reinterpret_cast<const uint8_t*>(strokes.data());
  c.drawingSize = strokes.size();
  std::vector<uint8_t> a, b;
  if (!recovery::BuildPaintboardFile(c, &a) || !Save(folder, "strokes.rcv", a)) return 1;
  // The struct is reused: the task id and the colour value carry over, and only this flag marks
  // the colour as absent.
  c.hasColour = false;
  c.backgroundPathAnsi = "C:\\Users\\student\\Pictures\\cat.png";
  c.drawing = reinterpret_cast<const uint8_t*>(png.data());
  c.drawingSize = png.size();
  if (!recovery::BuildPaintboardFile(c, &b) || !Save(folder, "picture.rcv", b)) return 1;
  // The whole file is saved already; dropping its last three bytes gives a seed that ends early.
  b.resize(b.size() - 3);
  return Save(folder, "cut.rcv", b) ? 0 : 1;
}
