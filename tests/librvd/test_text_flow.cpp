// The TXTD tokenizer and line flow with a fake measurer: every single-byte glyph is
// 8 x 16, every double-byte glyph 16 x 16, "-" is 8 x 16 at level 0 and 8 x 32 above.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "librvd/TextFlow.h"
#include "support/note_fixtures.h"

using note_fixtures::Esc;
using note_fixtures::EscColour;
using note_fixtures::Fs;

namespace {

struct Glyph {
  std::string text;
  int x, y;
  uint32_t colour;
  int level;
  bool bold;
};

class FakeSink : public TextSink {
 public:
  std::vector<Glyph> glyphs;
  int fonts = 0;
  int level = 0;
  bool bold = false;
  int Height() const { return level == 0 ? 16 : 32; }
  void SelectFont(const PageDrawState& s, bool b, bool) override {
    ++fonts;
    level = s.vertical == 2 ? 0 : s.fontLevel;
    bold = b;
  }
  void Measure(const uint8_t*, int length, int* cx, int* cy) override {
    *cx = 8 * length;
    *cy = Height();
  }
  void DrawGlyph(int x, int y, const uint8_t* g, int length, uint32_t colour) override {
    glyphs.push_back({std::string(reinterpret_cast<const char*>(g), length), x, y, colour, level, bold});
  }
  std::string Text() const {
    std::string s;
    for (const Glyph& g : glyphs) s += g.text;
    return s;
  }
};

PageDrawState Page() {
  PageDrawState s;
  s.page = s.currentPage = 1;
  s.pageWidth = 618;
  s.pageHeight = 395;
  s.lineLength = 614;
  s.lineLimit = 395;
  return s;
}

void Flow(PageDrawState& s, const std::string& text, FakeSink& sink, TextOptions options = TextOptions()) {
  FlowText(s, reinterpret_cast<const uint8_t*>(text.data()), text.size(), options, sink);
}

TEST(TextFlow, GlyphsFlowAndLinesAdvanceByTheirTallestItem) {
  PageDrawState s = Page();
  FakeSink sink;
  Flow(s, "AB\r\nC" + Esc('1') + "D\r\n\r\nE", sink);
  ASSERT_EQ(sink.Text(), "ABCDE");
  EXPECT_EQ(sink.glyphs[0].x, 0);
  EXPECT_EQ(sink.glyphs[1].x, 8);
  EXPECT_EQ(sink.glyphs[2].x, 0);
  EXPECT_EQ(sink.glyphs[2].y, 16);
  EXPECT_EQ(sink.glyphs[3].x, 8);
  EXPECT_EQ(sink.glyphs[3].level, 1);
  // The second line holds a 32-high glyph; the empty line adds the height of "-".
  EXPECT_EQ(sink.glyphs[4].y, 16 + 32 + 32);
}

TEST(TextFlow, LinePitchRoundsTheAdvanceUp) {
  PageDrawState s = Page();
  s.linePitch = 30;
  FakeSink sink;
  Flow(s, "A\r\nB" + Esc('1') + "C\r\nD", sink);
  EXPECT_EQ(sink.glyphs[1].y, 30);       // 16 high: one pitch
  EXPECT_EQ(sink.glyphs[3].y, 30 + 60);  // 32 high: two pitches
}

TEST(TextFlow, WrapsWhenTheLineIsFullAndStopsBelowTheLimit) {
  PageDrawState s = Page();
  s.lineLength = 20;
  s.lineLimit = 40;
  FakeSink sink;
  Flow(s, "ABCDEFGHIJ", sink);
  // Two glyphs a line (8 + 8 + 8 reaches 20). G still starts while the line offset is
  // 32 and wraps to 48; after it the offset is past 40 and the text stops.
  ASSERT_EQ(sink.Text(), "ABCDEFG");
  EXPECT_EQ(sink.glyphs[2].x, 0);
  EXPECT_EQ(sink.glyphs[2].y, 16);
}

TEST(TextFlow, ColoursLinksAndModeFourGrey) {
  PageDrawState s = Page();
  s.textColour = 0x112233;
  s.linkColour = 0x0000FF;
  FakeSink sink;
  Flow(s, "a" + EscColour(255, 0, 0) + "b" + Fs('C') + "c" + Esc('A') + "\"target\"d" + Fs('A') + "e" +
              Esc('A') + "1xf" + Esc('A') + "Zg",
       sink);
  ASSERT_EQ(sink.Text(), "abcdefg");
  uint32_t expected[] = {0x112233, 0x0000FF, 0x112233, 0x0000FF, 0x112233, 0x0000FF, 0x112233};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(sink.glyphs[i].colour, expected[i]) << i;

  PageDrawState white = Page();
  white.textColour = 0xFFFFFF;
  white.drawMode = 4;
  FakeSink grey;
  Flow(white, "a" + EscColour(255, 255, 255) + "b" + Fs('C') + "c", grey);
  for (const Glyph& g : grey.glyphs) EXPECT_EQ(g.colour, 0x808080u);
}

TEST(TextFlow, AddressesBecomeLinksUpToTheirFirstSpace) {
  std::string text = "see http://a.example/x and file://s/t u";
  struct Case {
    bool autoUrl, jumpFile;
    std::string linked;
  } cases[] = {
      {true, true, "http://a.example/xfile://s/t"},
      {false, true, "file://s/t"},
      {true, false, "http://a.example/x"},
      {false, false, ""},
  };
  for (const Case& c : cases) {
    PageDrawState s = Page();
    s.linkColour = 0x0000FF;
    FakeSink sink;
    TextOptions options;
    options.autoUrlJump = c.autoUrl;
    options.jumpFile = c.jumpFile;
    Flow(s, text, sink, options);
    std::string linked;
    for (const Glyph& g : sink.glyphs)
      if (g.colour == 0x0000FF) linked += g.text;
    EXPECT_EQ(linked, c.linked) << c.autoUrl << c.jumpFile;
  }
}

TEST(TextFlow, SkippedBytesAndCodes) {
  struct Case {
    const char* name;
    std::string text;
    std::string drawn;
  } cases[] = {
      {"half-width katakana takes no room", "A\xB1" "B", "AB"},
      {"other letter with a count", Esc('Z') + std::string("\x02\x00xy", 4) + "Q", "Q"},
      {"double-byte glyph", "\x82\xA0" "A", "\x82\xA0" "A"},
      {"lone last lead byte", "A\x82", "A"},
      {"NUL ends the text", std::string("A\0B", 3), "A"},
      {"cut colour code ends the text", "A" + Esc('C') + "\x01", "A"},
      {"count past the end", "A" + Esc('Z') + std::string("\xFF\x00", 2) + "B", "A"},
      {"unclosed quote swallows the rest", "A" + Esc('A') + "\"never closed B", "A"},
      {"lone escape", "A\x1b", "A"},
      {"other FS letter", "A" + Fs('Q') + "B", "AB"},
  };
  for (const Case& c : cases) {
    PageDrawState s = Page();
    FakeSink sink;
    Flow(s, c.text, sink);
    EXPECT_EQ(sink.Text(), c.drawn) << c.name;
  }
  PageDrawState s = Page();
  FakeSink sink;
  Flow(s, "A\xB1" "B", sink);
  EXPECT_EQ(sink.glyphs[1].x, 8);
}

TEST(TextFlow, VerticalLinesRunDownAndRightToLeft) {
  PageDrawState s = Page();
  s.vertical = 1;
  s.lineLength = 395;
  s.lineLimit = 614;
  FakeSink sink;
  Flow(s, "AB\r\nC", sink);
  EXPECT_EQ(sink.glyphs[0].x, 614);
  EXPECT_EQ(sink.glyphs[0].y, 0);
  EXPECT_EQ(sink.glyphs[1].y, 8);
  EXPECT_EQ(sink.glyphs[2].x, 614 - 16);
}

TEST(TextFlow, CharPitchAndHeightForWidth) {
  PageDrawState s = Page();
  s.vertical = 2;
  s.charPitch = 20;
  s.lineLength = 395;
  s.lineLimit = 614;
  FakeSink sink;
  Flow(s, Esc('2') + "AB", sink);
  EXPECT_EQ(sink.glyphs[1].y, 20);

  PageDrawState h = Page();
  FakeSink narrow;
  TextOptions options;
  options.mojiHeight2Width = true;
  Flow(h, "A\x82\xA0" "B", narrow, options);
  EXPECT_EQ(narrow.glyphs[1].x, 8);       // (16 + 1) / 2
  EXPECT_EQ(narrow.glyphs[2].x, 8 + 16);  // a double-byte glyph advances by its height
}

TEST(TextFlow, FontIsMadeAgainOnlyWhenLevelBoldOrItalicChange) {
  PageDrawState s = Page();
  FakeSink sink;
  Flow(s, "ab" + Esc('B') + "cd" + Esc('C') + "xyz" + "e", sink);
  EXPECT_EQ(sink.fonts, 2);
  EXPECT_TRUE(sink.glyphs[2].bold);
  EXPECT_EQ(s.fontLevel, 0);
}

}  // namespace
