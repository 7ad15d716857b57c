// Finding and scaling the font of dialog templates held in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "teacher/app/DialogTemplateFont.h"

namespace {

// Builds a template the way the resource compiler lays one out.
class TemplateBuilder {
 public:
  // Low byte goes first and no padding is added: a point size of 9 becomes the bytes 09 00, and
  // the weight 400 becomes 90 01.
  void Word(uint16_t v) { bytes.push_back(v & 0xFF); bytes.push_back(v >> 8); }
  // The low word goes first as well, so 0x80000040 is stored as 40 00 00 80.
  void Dword(uint32_t v) { Word(v & 0xFFFF); Word(v >> 16); }
  // Writes each UTF-16 unit and then a zero word, so an empty text is a single zero word, the same
  // bytes as an absent menu or class.
  void Text(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  std::vector<uint8_t> bytes;
};

// The values of DS_SETFONT and WS_POPUP. A template holds font fields only when the first is set
// in its style.
const uint32_t kSetFont = 0x40, kPopup = 0x80000000;

// Classic layout: style, exStyle, count, x, y, cx, cy, menu, class, title, font.
std::vector<uint8_t> Classic(uint32_t style, int points, const std::u16string& className) {
  TemplateBuilder t;
  t.Dword(style);
  t.Dword(0);
  t.Word(0);
  for (int i = 0; i < 4; ++i) t.Word(10);
  t.Word(0);  // no menu
  if (className.empty()) {
    t.Word(0);
  } else {
    t.Text(className);
  }
  t.Text(u"確認");
  // Without the flag the template ends after the title, and points is ignored.
  if (style & kSetFont) {
    t.Word(static_cast<uint16_t>(points));
    t.Text(u"MS UI Gothic");
  }
  return t.bytes;
}

// Extended layout with a menu given by ordinal.
std::vector<uint8_t> Extended(int points) {
  TemplateBuilder t;
  // A version of 1 followed by 0xFFFF marks the extended layout; a classic template has its style
  // in these four bytes.
  t.Word(1);
  t.Word(0xFFFF);
  // Help id and extended style precede the style here, while the classic layout starts with the
  // style.
  t.Dword(0);
  t.Dword(0);
  t.Dword(kPopup | kSetFont);
  t.Word(0);
  for (int i = 0; i < 4; ++i) t.Word(20);
  // 0xFFFF announces an ordinal in the next word in place of text, so a parser has to skip exactly
  // two words.
  t.Word(0xFFFF);
  t.Word(7);  // menu 7
  t.Text(u"TavLumora");
  t.Text(u"");
  t.Word(static_cast<uint16_t>(points));
  // Weight, italic and character set sit between size and face in this layout only. The last two
  // are single bytes, so the face still starts on a word boundary.
  t.Word(400);
  t.bytes.push_back(0);
  t.bytes.push_back(0x80);
  t.Text(u"ＭＳ Ｐゴシック");
  return t.bytes;
}

TEST(DialogTemplateFont, FindsSizeAndFaceInBothLayouts) {
  DialogTemplateFont font;
  std::vector<uint8_t> classic = Classic(kPopup | kSetFont, 12, u"");
  ASSERT_TRUE(FindDialogTemplateFont(classic.data(), classic.size(), font));
  EXPECT_EQ(font.pointSize, 12);
  EXPECT_EQ(font.face, u"MS UI Gothic");

  std::vector<uint8_t> extended = Extended(9);
  ASSERT_TRUE(FindDialogTemplateFont(extended.data(), extended.size(), font));
  EXPECT_EQ(font.pointSize, 9);
  EXPECT_EQ(font.face, u"ＭＳ Ｐゴシック");
}

TEST(DialogTemplateFont, ScalesSizeCuttingTheFractionAndKeepsTheRest) {
  struct Case {
    int points, percent, expected;
  } cases[] = {{9, 160, 14}, {12, 150, 18}, {9, 100, 9}, {12, 80, 9}, {9, 300, 27}, {1, 50, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> tmpl = Extended(c.points);
    std::vector<uint8_t> before = tmpl;
    ASSERT_TRUE(ScaleDialogTemplateFont(tmpl, c.percent));
    DialogTemplateFont font;
    ASSERT_TRUE(FindDialogTemplateFont(tmpl.data(), tmpl.size(), font));
    EXPECT_EQ(font.pointSize, c.expected) << c.points << " at " << c.percent;
    EXPECT_EQ(font.face, u"ＭＳ Ｐゴシック");
    EXPECT_EQ(tmpl.size(), before.size());
    for (size_t i = 0; i < tmpl.size(); ++i) {
      // The size is one word overwritten in place, so only the two bytes at sizeOffset may differ.
      if (i != font.sizeOffset && i != font.sizeOffset + 1) {
        ASSERT_EQ(tmpl[i], before[i]) << i;
      }
    }
  }
}

TEST(DialogTemplateFont, RefusesTemplatesWithoutFontOrCutShort) {
  DialogTemplateFont font;
  std::vector<uint8_t> noFont = Classic(kPopup, 0, u"TavLumora");
  EXPECT_FALSE(FindDialogTemplateFont(noFont.data(), noFont.size(), font));
  EXPECT_FALSE(ScaleDialogTemplateFont(noFont, 150));

  std::vector<uint8_t> full = Extended(9);
  // Tries each length from 0 to one byte short of the whole. Losing just the last byte of the
  // face's terminator must already be refused.
  for (size_t cut = 0; cut < full.size(); ++cut)
    EXPECT_FALSE(FindDialogTemplateFont(full.data(), cut, font)) << cut;
  EXPECT_FALSE(FindDialogTemplateFont(nullptr, 0, font));
}

}  // namespace
