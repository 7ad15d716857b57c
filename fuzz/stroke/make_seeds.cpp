// Writes seed files for the stroke reader's fuzzer, made by the library's own writer.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/seed_file.h"
#include "stroke/StrokeSet.h"

using namespace libstroke;

namespace {

// Builds stroke sets in memory, serialises each and writes the bytes, so a set the writer refuses
// counts as a failure just like a file error. The results are gathered with &=, so a failed seed
// does not keep the later ones from being written, yet main still returns 1.
bool Save(const std::string& folder, const char* name, const StrokeSet& set) {
  std::vector<uint8_t> bytes;
  if (!set.Serialize(bytes)) return false;
  return SaveSeed(folder, name, bytes.data(), bytes.size());
}

// The first point is a pen down, the last a pen up and those between are moves. With one point, i
// == 0 wins and the stroke has no pen up. Five points run from (10, 20) to (22, 28).
void AddLine(StrokeSet& set, uint32_t colour, float width, int32_t kind, int points,
             uint64_t start, uint64_t end) {
  Stroke* s = set.AddStroke(colour, width, kind);
  s->startTime = start;
  s->endTime = end;
  for (int i = 0; i < points; ++i)
    s->AddPoint(i == 0 ? kPointDown : (i == points - 1 ? kPointUp : kPointMove),
                10.0f + 3 * i, 20.0f + 2 * i);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;

  StrokeSet empty;
  ok &= Save(folder, "empty.stk", empty);

  StrokeSet single;
  AddLine(single, 0xFF0000FF, 3, kStrokePen, 1, 0, 0);
  ok &= Save(folder, "single.stk", single);

  // Covers uneven strokes: one ends at its start time, one ends before it (2400 to 2000), and one
  // has kind 2.
  StrokeSet mixed;
  AddLine(mixed, 0xFF0000FF, 3, kStrokePen, 5, 0, 400);
  AddLine(mixed, 0xFF000000, 18, kStrokeEraser, 4, 1400, 1400);
  AddLine(mixed, 0x80AC6824, 1.5f, kStrokePen, 3, 2400, 2000);
  mixed.AddStroke(0xFF00FF00, 7, kStrokePen);  // no points
  AddLine(mixed, 0xFFFFFFFF, 64, 2, 2, 0, 10);
  ok &= Save(folder, "mixed.stk", mixed);

  StrokeSet many;
  // Every fifth stroke gets kind 1 and the point counts cycle from 1 to 7. The colour term peaks
  // at 0x274E75 for i = 39, so it never reaches the alpha byte.
  for (int i = 0; i < 40; ++i)
    AddLine(many, 0xFF000000u | (i * 0x10203u), 1.0f + i % 9, i % 5 == 4, 1 + i % 7,
            i * 1000ull, i * 1000ull + 300);
  ok &= Save(folder, "many.stk", many);

  // Puts start and end times at both limits of the 64-bit range, forwards and then backwards.
  StrokeSet timing;
  AddLine(timing, 0xFF0000FF, 3, kStrokePen, 3, 0, UINT64_MAX);
  AddLine(timing, 0xFF0000FF, 3, kStrokePen, 2, UINT64_MAX, 0);
  ok &= Save(folder, "timing.stk", timing);

  return ok ? 0 : 1;
}
