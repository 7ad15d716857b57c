// The lesson comment's prepared lines read from "comment.txt" bytes: where the list ends
// and how long lines are cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teacher/tools/CommentChoices.h"

namespace {

using Lines = std::vector<std::string>;

// Passes the length along with the bytes, so a NUL inside the text does not end it early.
Lines Read(const std::string& bytes) { return ReadCommentChoices(bytes.data(), bytes.size()); }

// An empty line ends the list even when more lines follow; as the first line it leaves the list
// empty. The last line counts without a newline too.
TEST(CommentChoices, ListEndsAtTheFirstEmptyLineOrTheEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"third line empty", "一\r\n二\r\n\r\n四\r\n", {"一", "二"}},
      {"no newline at the end", "a\nb", {"a", "b"}},
      {"empty file", "", {}},
      {"empty first line", "\r\nb\r\n", {}},
      {"a NUL stays in its line", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lines, Read(c.bytes)) << c.name;
  // Null gives an empty list even with a length of 5; the pointer must be checked before the
  // length is used.
  EXPECT_TRUE(ReadCommentChoices(nullptr, 5).empty());
}

// After 63 single bytes a double-byte character would take bytes 64 and 65, so it is dropped whole
// and 63 remain. After 62 it ends exactly at 64 and stays.
TEST(CommentChoices, LongLinesCutAt64BytesNeverInsideACharacter) {
  const std::string kanji = "\x8a\xbf";  // one double-byte character
  struct Case {
    const char* name;
    std::string line;
    std::string listed;
  } cases[] = {
      {"70 bytes", std::string(70, 'x'), std::string(64, 'x')},
      {"64 bytes", std::string(64, 'x'), std::string(64, 'x')},
      {"lead byte at byte 64", std::string(63, 'x') + kanji + "yy", std::string(63, 'x')},
      {"character ends at byte 64", std::string(62, 'x') + kanji + "yy", std::string(62, 'x') + kanji},
      {"all double-byte", [&] { std::string s; for (int i = 0; i < 40; ++i) s += kanji; return s; }(),
       [&] { std::string s; for (int i = 0; i < 32; ++i) s += kanji; return s; }()},
      {"lone lead byte at the end", std::string(10, 'x') + "\x8a", std::string(10, 'x') + "\x8a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines{c.listed}, Read(c.line + "\r\n")) << c.name;
}

}  // namespace
