// Text marks without a window: the rule that adds a mark, the text form the send request
// carries, the recovery file's records and the file itself, golden and broken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "student/app/TextMarks.h"

using namespace textmarks;

namespace {

// Colours are 0xRRGGBB. In the text form these three are sc1, sc2 and sc3.
constexpr uint32_t R = 0xFF0000, O = 0xFFA500, B = 0x0000FF;

struct M {
  int start, length;
  uint32_t colour;
  std::u16string comment;
};

std::vector<TextMarkRange> Make(const std::vector<M>& marks) {
  std::vector<TextMarkRange> out;
  for (const M& m : marks) out.push_back(TextMarkRange{m.start, m.length, m.colour, m.comment});
  return out;
}

// Flattens a list to one string, so a single comparison covers count, order and every field, and a
// failure prints readably: {0, 3, R, u"c"} becomes "(0,3,16711680,c)".
std::string Show(const std::vector<TextMarkRange>& marks) {
  std::string s;
  for (const TextMarkRange& m : marks) {
    s += "(" + std::to_string(m.start) + "," + std::to_string(m.length) + "," + std::to_string(m.colour) + ",";
    // Keeps the low byte of each character, so lists compared through this helper should have
    // ASCII comments; others could look equal when they are not.
    for (char16_t c : m.comment) s += static_cast<char>(c);
    s += ")";
  }
  return s;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
// Lowest byte first, as the files store numbers: 18 becomes 12 00 00 00 in hex. The braces build
// the string from a list of characters, so zero bytes are kept.
std::string U32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// The explicit 16 takes in the NUL written at the end, which is part of the magic.
const std::string kMagicBytes("PALLAVINE-TMRCV\0", 16);
// A section is a tag of six characters, padded with a space here, a four-byte length and the data.
// The id is UTF-16 with its terminator, so "T1" takes 6 bytes. The literal is split because "\0"
// directly followed by "1" would be read as one octal escape.
const std::string kIdT1 = "ENCID " + U32(6) + std::string("T\0" "1\0" "\0\0", 6);

}  // namespace

// Ranges run from start up to, but not including, start + length. The new mark wins where it
// overlaps another colour, and the leftovers keep their colour and comment: 2 to 5 laid over 0 to
// 10 leaves 0 to 2 and 5 to 10. Touching marks of one colour become one, and the joined mark loses
// both comments.
TEST(TextMarks, AddMarkCutsMergesAndKeepsTheListSortedAndApart) {
  struct Case {
    const char* name;
    std::vector<M> before;
    M added;
    std::vector<M> after;
  } cases[] = {
      {"into an empty list", {}, {0, 3, R, u"c"}, {{0, 3, R, u"c"}}},
      {"inside another colour splits it", {{0, 10, B, u"b"}}, {2, 3, R, u""},
       {{0, 2, B, u"b"}, {2, 3, R, u""}, {5, 5, B, u"b"}}},
      {"after a touching mark of its colour", {{0, 3, R, u"x"}}, {3, 2, R, u"y"}, {{0, 5, R, u""}}},
      {"before a touching mark of its colour", {{5, 2, R, u"x"}}, {3, 2, R, u"y"}, {{3, 4, R, u""}}},
      {"between two of its colour", {{0, 2, R, u""}, {4, 2, R, u""}}, {2, 2, R, u""}, {{0, 6, R, u""}}},
      {"touching another colour stays apart", {{0, 3, B, u""}}, {3, 2, R, u"k"}, {{0, 3, B, u""}, {3, 2, R, u"k"}}},
      {"over several marks", {{1, 2, B, u""}, {4, 1, O, u""}, {6, 3, B, u""}}, {2, 5, R, u""},
       {{1, 1, B, u""}, {2, 5, R, u""}, {7, 2, B, u""}}},
      {"covering a mark whole", {{2, 2, B, u""}}, {0, 9, O, u""}, {{0, 9, O, u""}}},
      {"same range replaces colour and comment", {{2, 2, B, u"old"}}, {2, 2, R, u"new"}, {{2, 2, R, u"new"}}},
      {"before all others", {{5, 2, B, u""}}, {0, 2, R, u""}, {{0, 2, R, u""}, {5, 2, B, u""}}},
      {"after all others", {{0, 2, B, u""}}, {5, 2, R, u""}, {{0, 2, B, u""}, {5, 2, R, u""}}},
      {"negative start is dropped", {{0, 2, B, u""}}, {-1, 2, R, u""}, {{0, 2, B, u""}}},
      {"zero length is dropped", {}, {3, 0, R, u""}, {}},
      {"end beyond int is dropped", {}, {0x7FFFFFFF, 1, R, u""}, {}},
  };
  for (const Case& c : cases) {
    std::vector<TextMarkRange> marks = Make(c.before);
    // A mark that is refused must leave the list as it was. That covers a negative start, a zero
    // length and an end above the int range, such as 0x7FFFFFFF + 1.
    AddMark(&marks, c.added.start, c.added.length, c.added.colour, c.added.comment);
    EXPECT_EQ(Show(marks), Show(Make(c.after))) << c.name;
  }
}

// The form is start, length, colour code and comment, parted by commas. Reading is looser than
// writing: an unknown code such as sc9 becomes R, the comment may be missing, and it ends at the
// next comma, so "a,b" gives "a".
TEST(TextMarks, TextFormBothWays) {
  EXPECT_EQ(MarkText(TextMarkRange{12, 5, O, u"abc"}), u"12,5,sc2,abc");
  EXPECT_EQ(MarkText(TextMarkRange{0, 3, R, u""}), u"0,3,sc1,");
  EXPECT_EQ(MarkText(TextMarkRange{7, 1, 0xFF00FF, u"\u3042"}), u"7,1,sc5,\u3042");
  // Numbers are cut to whole ones before the range is judged, so "2.9,3.7" gives 2 and 3, while a
  // length of 0.5 becomes 0 and is refused. The end must fit an int: 2147483646 + 1 is the last
  // that does.
  struct Case {
    std::u16string text;
    bool read;
    int start, length;
    uint32_t colour;
    std::u16string comment;
  } cases[] = {
      {u"5,2,sc9,note", true, 5, 2, R, u"note"},
      {u"3,2,sc3,a,b", true, 3, 2, B, u"a"},
      {u"0,3,sc1,", true, 0, 3, R, u""},
      {u"2.9,3.7,sc4", true, 2, 3, 0x00FF00, u""},
      {u"-0.5,1,sc2,x", true, 0, 1, O, u"x"},  // truncated towards zero: not negative
      {u"-1,2,sc1,", false},
      {u"4,0.5,sc1,", false},
      {u"4,0,sc1,", false},
      {u"nan,2,sc1,", false},
      {u"inf,2,sc1,", false},
      {u"1,1e300,sc1,", false},
      {u"2147483647,1,sc1,", false},
      {u"2147483646,1,sc1,", true, 2147483646, 1, R, u""},
      {u"5", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    TextMarkRange m;
    const bool read = ParseMarkText(c.text, &m);
    EXPECT_EQ(read, c.read) << std::string(c.text.begin(), c.text.end());
    // Rows that expect a refusal leave their other fields zero, so there is nothing to compare.
    // When the two results differ, the check above has already reported it.
    if (!read || !c.read) continue;
    EXPECT_EQ(Show({m}), Show(Make({{c.start, c.length, c.colour, c.comment}}))) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(TextMarks, RecordsGoldenAndBoundedReaders) {
  // One record is four 4-byte numbers (start, length, colour, comment bytes) and then the comment.
  // The count includes the terminator, so an empty comment still has 2 bytes and the record 18.
  EXPECT_EQ(Bytes(MarkRecords(Make({{0, 3, R, u""}}))),
            std::string("\0\0\0\0" "\3\0\0\0" "\0\0\xFF\0" "\2\0\0\0" "\0\0", 18));
  // The count is in bytes and includes the NUL: (2 + 1) * 2 = 6.
  EXPECT_EQ(Bytes(TextRecord(u"ab")), std::string("\6\0\0\0" "a\0" "b\0" "\0\0", 10));

  // The records take 16 + 6 and 16 + 2 bytes. Cutting the last byte therefore leaves the second
  // comment with 1 of its 2 bytes, and just the first mark survives.
  const std::string good = Bytes(MarkRecords(Make({{0, 2, B, u"hi"}, {4, 1, R, u""}})));
  // A damaged tail ends the reading but keeps the marks before it, whereas a record with an
  // impossible range is skipped and the next one is read. The count 0xFFFFFFF0 is chosen because
  // adding the 16 header bytes in 32 bits gives 0, which would slip past a check made on the sum.
  struct Case {
    const char* name;
    std::string bytes;
    std::string marks;
  } cases[] = {
      {"whole", good, Show(Make({{0, 2, B, u"hi"}, {4, 1, R, u""}}))},
      {"second comment cut short stops", good.substr(0, good.size() - 1), Show(Make({{0, 2, B, u"hi"}}))},
      {"fewer than 16 bytes left", good + "123456789012345", Show(Make({{0, 2, B, u"hi"}, {4, 1, R, u""}}))},
      {"comment count near 4 GiB", U32(0) + U32(1) + U32(R) + U32(0xFFFFFFF0u) + "ab", ""},
      {"comment ends at its first NUL", U32(1) + U32(1) + U32(R) + U32(6) + std::string("x\0\0\0y\0", 6),
       Show(Make({{1, 1, R, u"x"}}))},
      {"odd comment count", U32(1) + U32(1) + U32(R) + U32(3) + std::string("x\0y", 3), Show(Make({{1, 1, R, u"x"}}))},
      {"start beyond int dropped", U32(0x80000000u) + U32(1) + U32(R) + U32(0), ""},
      {"zero length dropped, next kept", U32(1) + U32(0) + U32(R) + U32(0) + U32(3) + U32(1) + U32(R) + U32(0),
       Show(Make({{3, 1, R, u""}}))},
      {"end beyond int dropped", U32(0x7FFFFFFF) + U32(1) + U32(R) + U32(0), ""},
      {"overlapping records go through the rule", U32(0) + U32(4) + U32(B) + U32(0) + U32(1) + U32(2) + U32(R) + U32(0),
       Show(Make({{0, 1, B, u""}, {1, 2, R, u""}, {3, 1, B, u""}}))},
  };
  for (const Case& c : cases) {
    std::vector<TextMarkRange> marks;
    ReadMarkRecords(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &marks);
    EXPECT_EQ(Show(marks), c.marks) << c.name;
  }

  // A count larger than the bytes that follow is refused, as are 3 bytes, too few for the count
  // itself. Within the count, the text ends at the first NUL or at the count.
  struct TextCase {
    std::string bytes;
    bool read;
    std::u16string text;
  } texts[] = {
      {std::string("\6\0\0\0" "a\0" "b\0" "\0\0", 10), true, u"ab"},
      {std::string("\4\0\0\0" "a\0" "b\0" "\0\0", 10), true, u"ab"},  // no NUL within the count: up to the count
      {std::string("\2\0\0\0" "a\0" "b\0", 8), true, u"a"},
      {std::string("\x10\0\0\0" "a\0", 6), false, u""},
      {std::string("\xF0\xFF\xFF\xFF" "a\0", 6), false, u""},
      {std::string("\0\0\0", 3), false, u""},
  };
  for (const TextCase& c : texts) {
    // The preset proves that a successful read replaces the text. After a refusal its content is
    // not checked.
    std::u16string text = u"unchanged";
    EXPECT_EQ(ReadTextRecord(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &text), c.read);
    if (c.read) { EXPECT_EQ(text, c.text); }
  }
}

TEST(TextMarks, FileGoldenAndEveryBrokenForm) {
  const std::vector<TextMarkRange> marks = Make({{0, 3, R, u""}});
  const std::u16string text = u"ab";
  std::vector<uint8_t> file;
  // Marks and text go in by pointer, and a null one leaves its section out altogether, as the
  // second call shows.
  ASSERT_TRUE(BuildFile(u"T1", &marks, &text, &file));
  const std::string tmdata = "TMDATA" + U32(18) + std::string("\0\0\0\0" "\3\0\0\0" "\0\0\xFF\0" "\2\0\0\0" "\0\0", 18);
  // Two lengths are nested here: the section's 10 covers the text record's own 4-byte count and
  // the 6 bytes it announces.
  const std::string ttdata = "TTDATA" + U32(10) + std::string("\6\0\0\0" "a\0" "b\0" "\0\0", 10);
  EXPECT_EQ(Bytes(file), kMagicBytes + kIdT1 + tmdata + ttdata);
  // The same vector is used again, so this also checks that the old content is replaced and not
  // added to.
  ASSERT_TRUE(BuildFile(u"T1", nullptr, nullptr, &file));
  EXPECT_EQ(Bytes(file), kMagicBytes + kIdT1);

  // The flags are independent. Another task's file is unmatched but not broken, and damage after
  // our id sets broken while the sections already read stay. Sections count only between our id
  // and the next one. The length 0xFFFFFFF6 plus the 10 bytes of tag and length would wrap to 0 in
  // 32 bits.
  struct Case {
    const char* name;
    std::string file;
    bool matched, broken, hasMarks, hasText;
  } cases[] = {
      {"whole", kMagicBytes + kIdT1 + tmdata + ttdata, true, false, true, true},
      {"empty", "", false, true, false, false},
      {"the paintboard's magic", std::string("PALLAVINE-PBRCV\0", 16) + kIdT1 + tmdata, false, true, false, false},
      {"another task", kMagicBytes + "ENCID " + U32(6) + std::string("T\0" "2\0" "\0\0", 6) + tmdata, false, false,
       false, false},
      {"a prefix of the task id", kMagicBytes + "ENCID " + U32(4) + std::string("T\0\0\0", 4) + tmdata, false, false,
       false, false},
      {"marks before the id", kMagicBytes + tmdata + kIdT1, false, false, false, false},
      {"marks past the end keep what came first", kMagicBytes + kIdT1 + ttdata + "TMDATA" + U32(400) + "abcd", true,
       true, false, true},
      {"length near 4 GiB", kMagicBytes + kIdT1 + "TMDATA" + U32(0xFFFFFFF6u) + "abcd", true, true, false, false},
      {"another id after ours ends the walk", kMagicBytes + kIdT1 + ttdata + "ENCID " + U32(2) + std::string("x\0", 2) + tmdata, true,
       false, false, true},
      {"empty and unknown sections are skipped", kMagicBytes + kIdT1 + "TMDATA" + U32(0) + "OTHER " + U32(1) + "z" + tmdata,
       true, false, true, false},
  };
  for (const Case& c : cases) {
    // The wanted id is T1 in every row; only the file varies.
    const Restore r = ReadFile(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), u"T1");
    EXPECT_EQ(r.matched, c.matched) << c.name;
    EXPECT_EQ(r.broken, c.broken) << c.name;
    EXPECT_EQ(r.hasMarks, c.hasMarks) << c.name;
    EXPECT_EQ(r.hasText, c.hasText) << c.name;
  }
}
