// The line walk of the text layout over made-up character widths and break flags. No
// Windows header: these cases also build and run natively.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "student/ui/UspLineBreaker.h"

namespace {

// Shaping that adds the characters' widths; ' ' is white space, '|' after a character
// marks a soft break before the next one. Every shaped run is recorded.
class FakeShaper : public UspRunShaper {
public:
  FakeShaper(std::vector<int> widths, std::vector<unsigned char> flags) : m_widths(widths), m_flags(flags) {}
  struct Shaped {
    int item, first, count;
  };
  int ShapeRun(int item, int first, int count, int* width) override {
    if (failAfter >= 0 && static_cast<int>(shaped.size()) >= failAfter) return -1;
    *width = 0;
    for (int i = first; i < first + count; ++i) *width += m_widths[i];
    shaped.push_back({item, first, count});
    return static_cast<int>(shaped.size()) - 1;
  }
  bool GetBreaks(int run, std::vector<int>* widths, std::vector<unsigned char>* flags) override {
    const Shaped& s = shaped[run];
    widths->assign(m_widths.begin() + s.first, m_widths.begin() + s.first + s.count);
    flags->assign(m_flags.begin() + s.first, m_flags.begin() + s.first + s.count);
    return true;
  }
  std::vector<Shaped> shaped;
  int failAfter = -1;

private:
  std::vector<int> m_widths;
  std::vector<unsigned char> m_flags;
};

// Text where each character is 10 wide, ' ' white space, and a lower-case letter after
// an upper-case one... kept simple: CJK-like characters ('#') are soft breaks.
FakeShaper ShaperFor(const std::string& text, int width = 10) {
  std::vector<int> widths(text.size(), width);
  std::vector<unsigned char> flags(text.size(), 0);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') flags[i] |= UspWhiteSpace;
    if (text[i] == '#') flags[i] |= UspSoftBreak;
  }
  return FakeShaper(widths, flags);
}

// The lines as the text they hold, checking that they follow each other without gaps.
std::vector<std::string> Lines(const std::string& text, const std::vector<UspLineSpan>& lines) {
  std::vector<std::string> out;
  int next = 0;
  for (const UspLineSpan& line : lines) {
    EXPECT_EQ(next, line.first);
    out.push_back(text.substr(static_cast<size_t>(line.first), static_cast<size_t>(line.count)));
    next = line.first + line.count;
  }
  EXPECT_EQ(static_cast<int>(text.size()), next);
  return out;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(UspLineBreaker, BreaksLikeTheWalk) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<UspItemSpan> items;  // empty: one item over the whole text
    int lineLength;
    Strings lines;
  } cases[] = {
      {"fits on one line", "abc def", {}, 70, {"abc def"}},
      {"a word longer than the line breaks at the overflowing character", "abcdefghij", {}, 40,
       {"abcd", "efgh", "ij"}},
      {"the break comes before the white space, which begins the next line", "aaa bbb ccc", {}, 60,
       {"aaa", " bbb", " ccc"}},
      // A break before a character is seen only when it is taken: the last one that
      // would still fit goes to the next line.
      {"soft breaks break before the last one that fits", "##########", {}, 35, {"##", "##", "##", "##", "##"}},
      {"a run that overflows on a line with text starts the next line, tested there", "aa bbbbb", {{0, 3}, {3, 5}},
       50, {"aa ", "bbbbb"}},
      {"a run without a break starts the next line", "aa bbbbbb", {{0, 3}, {3, 6}}, 70, {"aa ", "bbbbbb"}},
      {"a second run's break is used on the line it shares", "aa bb cc", {{0, 3}, {3, 5}}, 60, {"aa bb", " cc"}},
      {"a long word after a short one goes to the next line and breaks there", "ab cdefghijk", {}, 50,
       {"ab", " cdef", "ghijk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeShaper shaper = ShaperFor(c.text);
    std::vector<UspItemSpan> items = c.items;
    if (items.empty()) items.push_back({0, static_cast<int>(c.text.size())});
    std::vector<UspLineSpan> lines;
    ASSERT_TRUE(BreakParagraph(shaper, items, c.lineLength, &lines));
    EXPECT_EQ(c.lines, Lines(c.text, lines));
  }
}

TEST(UspLineBreaker, ACharacterWiderThanTheLineStandsAloneWithoutAnEmptyLine) {
  FakeShaper shaper({50, 50, 5}, {0, 0, 0});
  std::vector<UspLineSpan> lines;
  ASSERT_TRUE(BreakParagraph(shaper, {{0, 3}}, 20, &lines));
  EXPECT_EQ((Strings{"W", "W", "i"}), Lines("WWi", lines));
}

TEST(UspLineBreaker, AnEmptyParagraphHasOneEmptyLine) {
  FakeShaper shaper({}, {});
  std::vector<UspLineSpan> lines;
  ASSERT_TRUE(BreakParagraph(shaper, {}, 100, &lines));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(0, lines[0].count);
  EXPECT_TRUE(lines[0].runs.empty());
}

TEST(UspLineBreaker, AShapingFailureFailsTheParagraphAndLeavesNoLines) {
  for (int failAfter : {0, 1, 2, 3}) {
    FakeShaper shaper = ShaperFor("aaa bbb ccc ddd");
    shaper.failAfter = failAfter;
    std::vector<UspLineSpan> lines(2);
    EXPECT_FALSE(BreakParagraph(shaper, {{0, 15}}, 45, &lines)) << failAfter;
    EXPECT_TRUE(lines.empty());
  }
}

TEST(UspLineBreaker, TheLinesRefertoRunsThatCoverThemExactly) {
  FakeShaper shaper = ShaperFor("aaa bbb ccc");
  std::vector<UspLineSpan> lines;
  ASSERT_TRUE(BreakParagraph(shaper, {{0, 11}}, 60, &lines));
  for (const UspLineSpan& line : lines) {
    int next = line.first;
    for (int run : line.runs) {
      EXPECT_EQ(next, shaper.shaped[run].first);
      next += shaper.shaped[run].count;
    }
    EXPECT_EQ(line.first + line.count, next);
  }
}

TEST(UspLineBreaker, EveryCharacterLandsOnExactlyOneLineThatFits) {
  // Many made-up texts: mixed widths, white space and soft breaks, split into items.
  unsigned seed = 12345;
  auto next = [&seed](unsigned range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (int round = 0; round < 500; ++round) {
    const int n = 1 + static_cast<int>(next(60));
    std::vector<int> widths(static_cast<size_t>(n));
    std::vector<unsigned char> flags(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      widths[i] = 1 + static_cast<int>(next(30));
      const unsigned kind = next(6);
      flags[i] = kind == 0 ? UspWhiteSpace : kind == 1 ? UspSoftBreak : 0;
    }
    std::vector<UspItemSpan> items;
    for (int first = 0; first < n;) {
      const int count = std::min(n - first, 1 + static_cast<int>(next(20)));
      items.push_back({first, count});
      first += count;
    }
    const int lineLength = 10 + static_cast<int>(next(120));
    FakeShaper shaper(widths, flags);
    std::vector<UspLineSpan> lines;
    ASSERT_TRUE(BreakParagraph(shaper, items, lineLength, &lines));
    int expectedFirst = 0;
    for (const UspLineSpan& line : lines) {
      ASSERT_EQ(expectedFirst, line.first) << "round " << round;
      ASSERT_GT(line.count, 0) << "round " << round;
      int width = 0;
      for (int run : line.runs)
        for (int i = 0; i < shaper.shaped[run].count; ++i) width += widths[shaper.shaped[run].first + i];
      // Too long only when one character alone is wider than the line.
      if (line.count > 1) { EXPECT_LE(width, lineLength) << "round " << round; }
      expectedFirst += line.count;
    }
    ASSERT_EQ(n, expectedFirst) << "round " << round;
  }
}
