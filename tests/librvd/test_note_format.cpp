// The note format and the page walk over byte ranges, through a recording handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "librvd/NoteFormat.h"
#include "librvd/NoteWalk.h"
#include "support/note_fixtures.h"

using note_fixtures::NoteBuilder;

namespace {

// Checks the plain functions of the format first, then the walk over chunks, with notes built in
// memory and nothing drawn. WalkPage takes a PageDrawState with the data range, page and mode, and
// hands what it finds to a NoteHandler; Recorder turns these calls into strings, so that a test
// can compare their order and arguments at once. The handler also writes to the state, and the
// walk uses those fields afterwards. Page offsets live outside the state and can last from one
// walk to the next. States point into the file's bytes, so the string has to outlive the walk.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The data has to reach past the header's end: more than 256 bytes with the header at offset 0,
// more than 512 with it behind the prefix. A file that is just a header gives -1.
TEST(NoteFormat, HeaderFoundAtZeroOrBehindThePrefix) {
  struct Case {
    std::string data;
    int64_t expected;
  } cases[] = {
      {std::string("NOTE") + std::string(252, '\0'), -1},        // exactly 256 bytes
      {std::string("NOTE") + std::string(253, '\0'), 0},         // 257 bytes
      {std::string(256, 'x') + "NOTE" + std::string(252, '\0'), -1},  // 512 bytes
      {std::string(256, 'x') + "NOTE" + std::string(253, '\0'), 256}, // 513 bytes
      {std::string(600, '\0'), -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindNoteHeader(Bytes(c.data), c.data.size()), c.expected) << c.data.size();
}

TEST(NoteFormat, PaletteAndLittleEndian) {
  EXPECT_EQ(PaletteColor(0), 0x000000u);
  EXPECT_EQ(PaletteColor(9), 0x0000FFu);   // red, red in the low byte
  EXPECT_EQ(PaletteColor(4), 0x800000u);   // navy
  EXPECT_EQ(PaletteColor(15), 0xFFFFFFu);
  EXPECT_EQ(PaletteColor(16), 0u);
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x84};
  EXPECT_EQ(ReadLittleEndian(bytes, 4), 0x84030201u);
  EXPECT_EQ(ReadLittleEndian(bytes, 2), 0x0201u);
}

// Sizes are scaled up or down to fit 618 x 395: 309 x 100 doubles to 618 x 200, while 800 x 800 is
// held by the height. A side of 16385 is refused; 16384 x 1 fails because 618/16384 leaves no
// whole unit of height.
TEST(NoteFormat, PageSizeKeepsProportionsAndRefusesUnusableSizes) {
  struct Case {
    uint32_t w, h;
    bool ok;
    int pw, ph;
  } cases[] = {
      {1236, 790, true, 618, 395}, {800, 800, true, 395, 395}, {309, 100, true, 618, 200},
      {618, 395, true, 618, 395},  {0, 100, false, 0, 0},      {100, 0, false, 0, 0},
      {16385, 100, false, 0, 0},   {16384, 1, false, 0, 0},  // the height would come out 0
  };
  for (const Case& c : cases) {
    // The -1 shows that a refusal leaves the caller's size unwritten.
    NoteSize page = {-1, -1};
    EXPECT_EQ(ComputePageSize(c.w, c.h, &page), c.ok) << c.w << "x" << c.h;
    if (c.ok) {
      EXPECT_EQ(page.width, c.pw) << c.w << "x" << c.h;
      EXPECT_EQ(page.height, c.ph) << c.w << "x" << c.h;
    } else {
      EXPECT_EQ(page.width, -1);
    }
  }
}

TEST(NoteFormat, MappingFitsThePageAndKeepsTheTargetsScale) {
  PageMapping m;
  // Half the width: half size in the top-left corner, or vertically centred.
  ASSERT_TRUE(ComputePageMapping({618, 395}, 0, 0, 309, 395, false, 1, 1, 1, 1, &m));
  EXPECT_EQ(m.dw, 309);
  EXPECT_EQ(m.dh, 198);
  // Compared crosswise, so the test pins the ratio of 1/2 and not the particular extents chosen
  // for it.
  EXPECT_EQ(m.windowX * 309, m.viewportX * 618);
  EXPECT_EQ(m.originX, 0);
  EXPECT_EQ(m.originY, 0);
  ASSERT_TRUE(ComputePageMapping({618, 395}, 10, 20, 309, 395, true, 1, 1, 1, 1, &m));
  EXPECT_EQ(m.originX, 10);
  // The 197 spare rows are halved to 98, which gives 118; the width has none to spare, so x stays
  // 10.
  EXPECT_EQ(m.originY, 20 + (395 - 198) / 2);
  // A target already at 2:1 keeps it: one page unit is still dw/pw of its logical units.
  ASSERT_TRUE(ComputePageMapping({618, 395}, 100, 0, 618, 395, false, 1, 1, 2, 2, &m));
  EXPECT_EQ(m.windowX, 1);
  EXPECT_EQ(m.viewportX, 2);
  // Origins are in device units: 100 logical units times the target's scale of 2.
  EXPECT_EQ(m.originX, 200);
  // Rectangles or fitted sizes below 1 are refused.
  EXPECT_FALSE(ComputePageMapping({618, 395}, 0, 0, 0, 100, false, 1, 1, 1, 1, &m));
  // Width 1 leaves 100/618 of a unit for the height, which comes out as 0.
  EXPECT_FALSE(ComputePageMapping({618, 100}, 0, 0, 1, 1, false, 1, 1, 1, 1, &m));
}

// RIFF contents win over the type name, so AVI data called mid is a movie. Without usable RIFF
// data the name decides, in any letter case, and a null or unknown name gives the plain file icon.
TEST(NoteFormat, FileIconByRiffDataAndType) {
  std::string wav = note_fixtures::RiffData("WAVE");
  std::string avi = note_fixtures::RiffData("AVI ");
  struct Case {
    std::string data;
    const char* type;
    FileIconKind expected;
  } cases[] = {
      {wav, nullptr, ICON_SOUND}, {avi, nullptr, ICON_MOVIE}, {avi, "mid", ICON_MOVIE},
      {"data", "MP4", ICON_MOVIE}, {"data", "Mid", ICON_SOUND}, {"data", "3gp", ICON_SOUND},
      {"data", "wmv", ICON_MOVIE}, {"data", "txt", ICON_FILE}, {"data", nullptr, ICON_FILE},
      {wav.substr(0, 12), nullptr, ICON_FILE},  // RIFF needs more than 12 bytes
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseFileIcon(Bytes(c.data), c.data.size(), c.type), c.expected)
        << (c.type ? c.type : "(none)") << " " << c.data.size();
}

// Records what the walk hands out.
class Recorder : public NoteHandler {
 public:
  std::vector<std::string> events;
  void ReadFont(PageDrawState&, ByteRange p) override { events.push_back("font " + std::to_string(p.size)); }
  // A usable size has to go into the state, because the walk lays out the page from there. An
  // unusable one is still recorded but leaves the earlier size.
  void ReadSize(PageDrawState& s, uint32_t w, uint32_t h) override {
    NoteSize page;
    if (ComputePageSize(w, h, &page)) {
      s.pageWidth = page.width;
      s.pageHeight = page.height;
    }
    events.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
  }
  bool SetUpPage(PageDrawState& s) override {
    events.push_back("page " + std::to_string(s.currentPage));
    return true;
  }
  bool DrawBackground(PageDrawState& s, const BackgroundChunk& c) override {
    events.push_back("background " + std::to_string(c.picture.size) + " " + std::to_string(s.backColour));
    return true;
  }
  void DrawBody(PageDrawState&, const BodyChunk& c) override {
    events.push_back(std::string("body ") + (c.hasPicture ? "picture " + std::to_string(c.picture.size)
                                                          : "colour " + std::to_string(c.colour)));
  }
  void DrawText(PageDrawState& s, ByteRange t) override {
    events.push_back("text " + std::string(reinterpret_cast<const char*>(t.data), t.size) +
                     (s.vertical ? " vertical " + std::to_string(s.vertical) : ""));
  }
  void DrawPicture(PageDrawState&, ByteRange d, int w, int h) override {
    events.push_back("picture " + std::to_string(d.size) + " " + std::to_string(w) + "x" + std::to_string(h));
  }
  void DrawEmbedded(PageDrawState&, ByteRange d, int64_t key, bool seekBar, int w, int h) override {
    events.push_back("movie " + std::to_string(d.size) + " @" + std::to_string(key) + (seekBar ? " bar " : " ") +
                     std::to_string(w) + "x" + std::to_string(h));
  }
  void DrawFileIcon(PageDrawState&, ByteRange d, const char* type) override {
    events.push_back("icon " + std::to_string(d.size) + " " + (type ? type : "-"));
  }
};

// Offsets survive from Run to Run, so a second walk can use the cache of the first; events and
// state start afresh each time.
struct Walk {
  std::vector<int64_t> offsets;
  Recorder recorder;
  WalkResult Run(const std::string& file, int page, int mode = 0) {
    recorder.events.clear();
    PageDrawState s;
    int64_t at = FindNoteHeader(Bytes(file), file.size());
    EXPECT_GE(at, 0);
    s.header = Bytes(file) + at;
    s.end = Bytes(file) + file.size();
    s.page = page;
    s.drawMode = mode;
    s.pageWidth = 618;
    s.pageHeight = 395;
    return WalkPage(s, offsets, recorder);
  }
};

std::string ThreePages(bool withEnd = true) {
  NoteBuilder b;
  b.Header(3).Page(1).Text("one").Page(2).Text("two").Page(3).Text("three").Text("four");
  if (withEnd) b.End();
  return b.Bytes();
}

TEST(NoteWalk, PagesEndAtTheNextPageAndTheLastNeedsEndd) {
  Walk w;
  std::string file = ThreePages(false);
  EXPECT_TRUE(w.Run(file, 1).ok);
  EXPECT_EQ(w.recorder.events, (std::vector<std::string>{"page 1", "text one"}));
  EXPECT_TRUE(w.Run(file, 2).ok);
  WalkResult last = w.Run(file, 3);
  EXPECT_FALSE(last.ok);  // drawn up to the file's end, but there is no ENDD
  // The text four is missing: a chunk that runs right up to the end of the data is not handed out.
  EXPECT_EQ(w.recorder.events.back(), "text three");  // the last chunk reaches the end
  EXPECT_TRUE(w.Run(ThreePages(true), 3).ok);
}

TEST(NoteWalk, MissingPageNumberEndsAtTheNextPage) {
  Walk w;
  std::string file = NoteBuilder().Header(3).Page(1).Text("a").Page(3).Text("c").End().Bytes();
  WalkResult r = w.Run(file, 2);
  // ok means that the walk ended properly, not that something was drawn: PAGE 3 stops the search
  // for page 2 with no events.
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(w.recorder.events, std::vector<std::string>{});
}

TEST(NoteWalk, PageOffsetsAreCachedAndReusedOnlyWhenTheyStillPointAtPage) {
  Walk w;
  NoteBuilder b;
  b.Header(3).Font({{12, "A"}}).Page(1).Text("one").Page(2).Text("two").Page(3).Text("three").End();
  std::string file = b.Bytes();
  ASSERT_TRUE(w.Run(file, 3).ok);
  ASSERT_EQ(w.offsets.size(), 3u);
  // Starts() counts the header as 0 and FONT as 1, so entry 2 is page 1's PAGE.
  EXPECT_EQ(w.offsets[0], static_cast<int64_t>(b.Starts()[2] - 0));
  // Page 1 again starts at its PAGE chunk: the FONT chunk before it is not read.
  ASSERT_TRUE(w.Run(file, 1).ok);
  EXPECT_EQ(w.recorder.events, (std::vector<std::string>{"page 1", "text one"}));
  // A cache from another file that does not land on PAGE is dropped and rebuilt.
  w.offsets = {5};
  ASSERT_TRUE(w.Run(file, 1).ok);
  EXPECT_EQ(w.recorder.events.front(), "font 3");
  // This offset is far past the end, so it has to be checked against the size before a PAGE is
  // looked for there.
  w.offsets = {1 << 30};
  ASSERT_TRUE(w.Run(file, 2).ok);
  EXPECT_EQ(w.offsets.size(), 3u);  // rebuilt from the first chunk up to page 3's PAGE
}

// An IMGD or EMBD holds for the chunk directly after it. FONT in between cancels the picture, and
// mp4 and xyz each follow another OBJD, so these three come out as file icons.
TEST(NoteWalk, ObjectKindComesOnlyFromTheChunkRightBeforeIt) {
  Walk w;
  std::string png = "PNG-DATA";
  std::string file = NoteBuilder()
                         .Header(1).Page(1)
                         .ImageHeader(200, 100).Object("PNG", png)   // picture, squeezed
                         .ImageHeader().Font({{12, "A"}}).Object("PNG", png)  // FONT between: icon
                         .EmbedHeader(0, 0, 4, "EMB2").Object("AVI", "movie")
                         .Object("mp4", "m").Object("xyz", "z")        // two in a row
                         .ImageHeader(7, 0).Object("PNG", "")          // short IMGD: height -1... here 0
                         .End()
                         .Bytes();
  ASSERT_TRUE(w.Run(file, 1).ok);
  std::vector<std::string> expected = {"page 1", "picture 8 200x100", "font 3", "icon 8 PNG"};
  ASSERT_GE(w.recorder.events.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(w.recorder.events.begin(), w.recorder.events.begin() + 4), expected);
  EXPECT_EQ(w.recorder.events[4].substr(0, 8), "movie 5 ");
  EXPECT_NE(w.recorder.events[4].find(" bar 0x0"), std::string::npos);
  EXPECT_EQ(w.recorder.events[5], "icon 1 mp4");
  EXPECT_EQ(w.recorder.events[6], "icon 1 xyz");
  EXPECT_EQ(w.recorder.events[7], "picture 0 7x0");
}

// Each missing field falls back by itself: IMGD with two bytes keeps width 5 and takes height -1;
// EMBD with four keeps 5 x 6 and shows no seek bar. TATE with the single byte 7 gives 1, not 7.
TEST(NoteWalk, ShortHeaderChunksGiveMissingFieldsTheirNoPayloadValues) {
  Walk w;
  std::string file = NoteBuilder().Header(1).Page(1)
                         .Chunk("IMGD", std::string("\x05\x00", 2)).Object("PNG", "p")
                         .Chunk("EMBD", std::string("\x05\x00\x06\x00", 4)).Object("AVI", "m")
                         .Chunk("OBJD", "ab")  // below 3 bytes: skipped
                         .Chunk("TATE", "\x07").Text("v")
                         .End().Bytes();
  ASSERT_TRUE(w.Run(file, 1).ok);
  EXPECT_EQ(w.recorder.events[1], "picture 1 5x-1");
  EXPECT_NE(w.recorder.events[2].find(" 5x6"), std::string::npos);
  EXPECT_EQ(w.recorder.events[2].find("bar"), std::string::npos);
  EXPECT_EQ(w.recorder.events[3], "text v vertical 1");
}

// Mode 1 leaves the text, 2 the background and body, 3 the text and objects without a background.
// Mode 4 makes the same calls as 0, so its whitening is up to the handler.
TEST(NoteWalk, DrawModesChooseTheChunks) {
  std::string file = NoteBuilder().Header(1).Page(1).Background(0x9F, 0x40).BodyColour(0x0000FF)
                         .Tate().Text("t").BitmapObject("bmp").Sound("wav").End().Bytes();
  struct Case {
    int mode;
    std::vector<std::string> events;
  } cases[] = {
      {0, {"page 1", "background 0 255", "body colour 16711680", "text t vertical 1", "picture 3 -1x-1", "icon 3 -"}},
      {1, {"page 1", "text t vertical 1"}},
      {2, {"page 1", "background 0 255", "body colour 16711680"}},
      {3, {"page 1", "text t vertical 1", "picture 3 -1x-1", "icon 3 -"}},
      {4, {"page 1", "background 0 255", "body colour 16711680", "text t vertical 1", "picture 3 -1x-1", "icon 3 -"}},
  };
  for (const Case& c : cases) {
    Walk w;
    EXPECT_TRUE(w.Run(file, 1, c.mode).ok) << c.mode;
    EXPECT_EQ(w.recorder.events, c.events) << "mode " << c.mode;
  }
}

// Peek copies the state at the moment of the background call, when the three colours are set. In
// the palette form they are four-bit indexes: 9 and F from 0x9F, 4 from the upper half of 0x40.
// The RGB form is given as 0xRRGGBB and comes out with red in the low byte, so 0x102030 becomes
// 0x302010.
TEST(NoteWalk, BackgroundColoursOfBothForms) {
  // a = 0x9F, b = 0x40: red background, white text, navy link.
  PageDrawState seen;
  struct Peek : Recorder {
    PageDrawState* out;
    bool DrawBackground(PageDrawState& s, const BackgroundChunk&) override {
      *out = s;
      return true;
    }
  } peek;
  peek.out = &seen;
  std::string file = NoteBuilder().Header(1).Page(1).Background(0x9F, 0x40).End().Bytes();
  std::vector<int64_t> offsets;
  PageDrawState s;
  s.header = Bytes(file);
  s.end = s.header + file.size();
  s.page = 1;
  s.pageWidth = 618;
  s.pageHeight = 395;
  ASSERT_TRUE(WalkPage(s, offsets, peek).ok);
  EXPECT_EQ(seen.backColour, 0x0000FFu);
  EXPECT_EQ(seen.textColour, 0xFFFFFFu);
  EXPECT_EQ(seen.linkColour, 0x800000u);
  file = NoteBuilder().Header(1).Page(1).BackgroundRgb(0x102030, 0x405060, 0x708090).End().Bytes();
  // The old state points into the previous file's bytes, and the offsets belong to that file as
  // well, so both are reset.
  s = PageDrawState();
  s.header = Bytes(file);
  s.end = s.header + file.size();
  s.page = 1;
  offsets.clear();
  ASSERT_TRUE(WalkPage(s, offsets, peek).ok);
  EXPECT_EQ(seen.backColour, 0x302010u);
  EXPECT_EQ(seen.linkColour, 0x908070u);
}

// The tails claim more than the data holds, for example a picture of 100 bytes with four there, or
// a text of 1000 with nine left. The ENDD behind that text does not save it, since it lies within
// the claimed payload.
TEST(NoteWalk, RoomChecksFailTheWalk) {
  std::string base = NoteBuilder().Header(1).Page(1).Bytes();
  struct Case {
    const char* name;
    std::string tail;
  } cases[] = {
      {"nine-byte colours cut", std::string("BAKG\x00\x80", 6) + std::string(12, '\0')},
      {"bakg picture past the end", std::string("BAKG\x00\x00", 6) + note_fixtures::Le32(100) + "abcd"},
      {"payload past the end", "TXTD" + note_fixtures::Le32(1000) + "hello" + "ENDD"},
      {"no room for a length", "XXXX" + std::string("\x01", 1)},
      {"page chunk cut", "PAGE2"},
  };
  for (const Case& c : cases) {
    Walk w;
    EXPECT_FALSE(w.Run(base + c.tail, 1).ok) << c.name;
  }
}

TEST(NoteWalk, SizeChunkSetsThePageForTheFlow) {
  struct SizeSeen : Recorder {
    int lineLength = 0;
    void DrawText(PageDrawState& s, ByteRange) override { lineLength = s.lineLength; }
  } r;
  std::string file = NoteBuilder().Header(1).Size(800, 800).Page(1).Text("x").End().Bytes();
  PageDrawState s;
  s.header = Bytes(file);
  s.end = s.header + file.size();
  s.page = 1;
  s.pageWidth = 618;
  s.pageHeight = 395;
  std::vector<int64_t> offsets;
  ASSERT_TRUE(WalkPage(s, offsets, r).ok);
  // The square page is 395 wide, and the text line is 4 units shorter. With the size chunk ignored
  // it would be 614.
  EXPECT_EQ(r.lineLength, 395 - 4);
}

TEST(NoteWalk, UsedExtentIsLineOffsetPlusLineMaximum) {
  struct Flow : Recorder {
    void DrawText(PageDrawState& s, ByteRange) override {
      s.lineOffset = 40;
      s.lineMax = 12;
    }
  } r;
  std::string file = NoteBuilder().Header(2).Page(1).Text("x").Page(2).End().Bytes();
  PageDrawState s;
  s.header = Bytes(file);
  s.end = s.header + file.size();
  s.page = 1;
  s.pageWidth = 618;
  s.pageHeight = 395;
  std::vector<int64_t> offsets;
  WalkResult result = WalkPage(s, offsets, r);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.usedExtent, 52);
}

TEST(NoteFlow, LineAdvanceAndObjectPlacement) {
  PageDrawState s;
  s.lineLength = 100;
  s.lineLimit = 300;
  s.linePitch = 30;
  s.lineMax = 16;
  // Lines advance in whole pitches: 16 fits one pitch of 30; 31 needs two, so 30 + 60 gives 90.
  LineAdvance(s);
  EXPECT_EQ(s.lineOffset, 30);
  s.lineMax = 31;
  LineAdvance(s);
  EXPECT_EQ(s.lineOffset, 90);
  s = PageDrawState();
  s.lineLength = 100;
  s.lineLimit = 300;
  s.charPitch = 10;
  int x, y;
  EXPECT_EQ(AdvanceFlow(s, 28, 28, &x, &y, false), 30);  // a char pitch of 10 rounds 28 up
  // 80 + 30 passes the line length of 100, so the object goes to a new line, below the object 28
  // high that came before.
  s.position = 80;
  AdvanceFlow(s, 28, 20, &x, &y, false);  // wraps
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 28);
  s = PageDrawState();
  s.lineLength = 395;
  s.lineLimit = 614;
  s.position = 5;
  // The first vertical line stands at the right edge: with an offset of 0, x is 614 - 0 - 40 =
  // 574.
  AdvanceFlow(s, 40, 30, &x, &y, true);  // vertical: (limit - offset - width, position)
  EXPECT_EQ(x, 614 - 40);
  EXPECT_EQ(y, 5);
}

}  // namespace
