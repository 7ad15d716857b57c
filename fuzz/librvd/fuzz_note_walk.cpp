// libFuzzer target: the note walk over every page in every draw mode, with a handler
// that reads every range it is given whole (so the sanitizer sees any range outside
// the input), flows each text through a fake measurer, and runs the object-header,
// icon, page-size and mapping arithmetic on the values it meets.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "librvd/NoteFormat.h"
#include "librvd/NoteWalk.h"
#include "librvd/TextFlow.h"

#define CHECK(cond) \
  do {              \
    if (!(cond)) __builtin_trap(); \
  } while (0)

namespace {

uint32_t Touch(ByteRange r) {
  uint32_t sum = 0;
  for (size_t i = 0; i < r.size; ++i) sum += r.data[i];
  return sum;
}

// Stands in for a real font. The caller must set begin and end to the text's own bounds before the
// flow starts.
class Measurer : public TextSink {
 public:
  const uint8_t* begin;
  const uint8_t* end;
  int level = 0;
  void SelectFont(const PageDrawState& s, bool, bool) override {
    CHECK(s.fontLevel >= 0 && s.fontLevel <= 3);
    level = s.fontLevel;
  }
  // Sizes depend only on the glyph and the level, so a crash repeats: one byte is 6 to 8 wide, two
  // bytes 12 to 14, and the height runs from 12 at level 0 to 24 at level 3.
  void Measure(const uint8_t* glyph, int length, int* cx, int* cy) override {
    CHECK(length == 1 || length == 2);
    *cx = 6 * length + glyph[length - 1] % 3;
    *cy = 12 + 4 * level;
  }
  void DrawGlyph(int, int, const uint8_t* glyph, int length, uint32_t) override {
    CHECK(glyph >= begin && glyph + length <= end);
    CHECK(length == 1 || length == 2);
  }
};

class Checker : public NoteHandler {
 public:
  const uint8_t* begin;
  const uint8_t* end;
  // An empty range passes whatever its pointer is, since nothing is read from it.
  void Inside(ByteRange r) { CHECK(r.size == 0 || (r.data >= begin && r.data + r.size <= end)); Touch(r); }
  void ReadFont(PageDrawState&, ByteRange p) override { Inside(p); }
  void ReadSize(PageDrawState& s, uint32_t w, uint32_t h) override {
    NoteSize page;
    // A size that is refused leaves the page as it was, so the walk goes on with the earlier width
    // and height.
    if (ComputePageSize(w, h, &page)) {
      CHECK(page.width >= 1 && page.height >= 1);
      s.pageWidth = page.width;
      s.pageHeight = page.height;
    }
  }
  bool SetUpPage(PageDrawState& s) override {
    PageMapping m;
    NoteSize page = {s.pageWidth, s.pageHeight};
    // The window size follows from the page number, so it varies but repeats: page 1 gives 38 by
    // 54. The mapped size may exceed it by one.
    int width = 1 + (s.page * 37) % 1000, height = 1 + (s.page * 53) % 800;
    if (ComputePageMapping(page, 3, 4, width, height, s.page % 2 == 0, 3, 2, 5, 7, &m)) {
      CHECK(m.dw >= 1 && m.dh >= 1 && m.dw <= width + 1 && m.dh <= height + 1);
    }
    return true;
  }
  bool DrawBackground(PageDrawState&, const BackgroundChunk& c) override {
    Inside(c.picture);
    return true;
  }
  void DrawBody(PageDrawState&, const BodyChunk& c) override {
    Inside(c.picture);
    CHECK(c.picture.size <= c.length);
  }
  void DrawText(PageDrawState& s, ByteRange t) override {
    Inside(t);
    // The bounds are this text and not the whole note, so a glyph taken from a neighbouring chunk
    // fails too.
    Measurer m;
    m.begin = t.data;
    m.end = t.data + t.size;
    TextOptions options;
    // The options follow from the length, so all four pairings can occur: 6 bytes turns both on, 5
    // neither.
    options.autoUrlJump = t.size % 2 == 0;
    options.mojiHeight2Width = t.size % 3 == 0;
    FlowText(s, t.data, t.size, options, m);
  }
  // Moves the flow as a real drawer would, so later objects meet the position that earlier ones
  // left. The advance may be negative only if a given size is.
  void Place(PageDrawState& s, int w, int h) {
    int x, y;
    int a = AdvanceFlow(s, w, h, &x, &y, s.vertical != 0);
    CHECK(a >= 0 || w < 0 || h < 0);
    s.position += a;
  }
  void DrawPicture(PageDrawState& s, ByteRange d, int w, int h) override {
    Inside(d);
    Place(s, w > 0 ? w : 16, h > 0 ? h : 16);
  }
  void DrawEmbedded(PageDrawState& s, ByteRange d, int64_t key, bool, int w, int h) override {
    Inside(d);
    // The key is the data's offset from the note header, so header plus key must lead back to the
    // same byte.
    CHECK(key >= 0 && s.header + key == d.data);
    if (w > 0 && h > 0) Place(s, w, h);
  }
  void DrawFileIcon(PageDrawState& s, ByteRange d, const char* type) override {
    Inside(d);
    CHECK(type == nullptr || strlen(type) <= 3);
    FileIconKind kind = ChooseFileIcon(d.data, d.size, type);
    CHECK(kind == ICON_SOUND || kind == ICON_MOVIE || kind == ICON_FILE);
    Place(s, 28, 28);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t at = FindNoteHeader(data, size);
  if (at < 0) return 0;
  const uint8_t* header = data + at;
  int pages = header[240];
  std::vector<int64_t> offsets;  // kept across walks, as a document keeps it
  Checker checker;
  checker.begin = data;
  checker.end = data + size;
  // A page count of 0 walks nothing; otherwise the limit is 24 pages in 5 modes, 120 walks for an
  // input.
  for (int page = 1; page <= pages && page <= 24; ++page) {
    for (int mode = 0; mode <= 4; ++mode) {
      PageDrawState s;
      s.header = header;
      s.end = data + size;
      // With 5 pages the first round visits 1, 5, 1, 5, 1, so a far page is sought while few
      // offsets are known and a near one after that.
      s.page = (mode % 2 == 0) ? page : pages + 1 - page;  // forwards and backwards
      s.drawMode = mode;
      s.pageWidth = kDefaultPageWidth;
      s.pageHeight = kDefaultPageHeight;
      s.lineLength = s.pageWidth - 4;
      s.lineLimit = s.pageHeight;
      WalkResult r = WalkPage(s, offsets, checker);
      (void)r;
      // Offsets count from the header and not from the start of the input, so the bound is what
      // follows the header; the end itself is allowed.
      for (int64_t o : offsets) CHECK(o >= 0 && o <= static_cast<int64_t>(size) - at);
    }
  }
  return 0;
}
