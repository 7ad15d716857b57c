/*
 * Exercises reading one INI value with ReadIniValue and converting text between UTF-8 and the ANSI
 * code page. The reading tests write a small file into a TempFolder of their own, read a key into
 * a local buffer and check both the returned byte count and the text. The conversion tests need no
 * file: they measure with a null buffer, then convert into a buffer of known capacity. The
 * expected ANSI bytes hold only where the system's ANSI code page is CP932.
 */
#include "teacher/app/ini.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/temp_folder.h"

namespace {

// A file that starts with these bytes is read as UTF-8 and its value comes back as ANSI; without
// them the bytes of the value come back unchanged.
const std::string kBom = "\xEF\xBB\xBF";
// UTF-8 bytes of "国語" and its CP932 form (this file's narrow literals are CP932).
const std::string kKokugoUtf8 = "\xE5\x9B\xBD\xE8\xAA\x9E";
// Two characters of two bytes each, against three bytes each in UTF-8, hence the results 4 and 6
// in the first two cases.
const std::string kKokugoAnsi = "国語";

struct IniCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  // Counts bytes without the terminator. A missing section or key gives the length of the default,
  // so "DEF" yields 3; only an unopened file gives -1.
  int expectedResult;
  std::string expectedValue;
};

class IniReader : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniReader, ReadsValue) {
  const IniCase& c = GetParam();
  TempFolder folder;
  folder.Write("Lesson.ini", c.file);
  char out[64];
  int result = ReadIniValue(c.section, c.key, "DEF", out, sizeof out, (folder / "Lesson.ini").c_str());
  EXPECT_EQ(c.expectedResult, result);
  EXPECT_EQ(c.expectedValue, std::string(out));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniReader,
    ::testing::Values(
        IniCase{"BomHeaderOnFirstLine", kBom + "[Class]\r\nname=" + kKokugoUtf8 + "\r\n", "Class", "name", 4, kKokugoAnsi},
        IniCase{"NoBomKeepsRawUtf8", "[Class]\r\nname=" + kKokugoUtf8 + "\r\n", "Class", "name", 6, kKokugoUtf8},
        IniCase{"BlankBeforeEqualsNotFound", "[Class]\nname =x\n", "Class", "name", 3, "DEF"},
        IniCase{"EmptyValue", "[Class]\nname=\n", "Class", "name", 0, ""},
        IniCase{"HeaderWithTrailingText", "[Class] ; comment\nname=a\n", "Class", "name", 1, "a"},
        IniCase{"HeaderOtherCaseNotEntered", "[class]\nname=a\n", "Class", "name", 3, "DEF"},
        IniCase{"OtherSectionEndsSearch", "[Class]\n[Member]\nname=a\n", "Class", "name", 3, "DEF"},
        IniCase{"FirstMatchWins", "[Class]\nname=a\nname=b\n", "Class", "name", 1, "a"},
        IniCase{"KeyPrefixMustBeWhole", "[Class]\nnamex=a\nname=b\n", "Class", "name", 1, "b"},
        IniCase{"CommentNeverMatches", "[Class]\n;name=a\n", "Class", "name", 3, "DEF"},
        IniCase{"ValueNotTrimmed", "[Class]\nname= \"a\" \n", "Class", "name", 5, " \"a\" "},
        IniCase{"MissingSection", "[Other]\nname=a\n", "Class", "name", 3, "DEF"},
        IniCase{"LastLineWithoutNewline", "[Class]\nname=end", "Class", "name", 3, "end"}),
    [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

TEST(IniReaderFile, MissingFileGivesMinusOneAndDefault) {
  TempFolder folder;
  char out[16];
  EXPECT_EQ(-1, ReadIniValue("Class", "name", "DEF", out, sizeof out, (folder / "none.ini").c_str()));
  EXPECT_STREQ("DEF", out);
}

TEST(IniReaderFile, LongValueIsCutAtACharacterBoundary) {
  TempFolder folder;
  folder.Write("a.ini", kBom + "[S]\nk=a" + kKokugoUtf8 + "\n");
  char out[5];  // room for "a", the first double-byte character, and half of the second
  // A non-zero fill makes sure that the terminator found below was written by ReadIniValue.
  std::memset(out, 'z', sizeof out);
  // Five bytes leave four for text: "a" takes one and the first character two. The fourth could
  // hold only a lead byte, so it stays unused and the result is 3.
  EXPECT_EQ(3, ReadIniValue("S", "k", "", out, sizeof out, (folder / "a.ini").c_str()));
  EXPECT_EQ("a" + kKokugoAnsi.substr(0, 2), std::string(out));
}

TEST(IniReaderFile, LongLineIsReadAsOneLine) {
  // Past the old 2047-byte read, a tail looking like a header or a key must stay part of the line.
  TempFolder folder;
  std::string filler(2047 - 5, 'x');  // "note=" + filler fills one old read exactly
  // If the line were split, "[T]" would start a line of its own, end section S and hide the real
  // key.
  folder.Write("a.ini", "[S]\nnote=" + filler + "[T]\nk=real\n");
  // Here a split would make "k=fake" a key line, and it would win as the first match.
  folder.Write("b.ini", "[S]\nnote=" + filler + "k=fake\nk=real\n");
  char out[16];
  EXPECT_EQ(4, ReadIniValue("S", "k", "", out, sizeof out, (folder / "a.ini").c_str()));
  EXPECT_STREQ("real", out);
  EXPECT_EQ(4, ReadIniValue("S", "k", "", out, sizeof out, (folder / "b.ini").c_str()));
  EXPECT_STREQ("real", out);
}

TEST(IniReaderFile, LongUtf8LineConvertsWhole) {
  TempFolder folder;
  std::string value;
  for (int i = 0; i < 700; ++i) value += kKokugoUtf8;  // 4200 bytes: crosses any read boundary
  folder.Write("a.ini", kBom + "[S]\nk=" + value + "\n");
  std::vector<char> out(4000);
  EXPECT_EQ(2800, ReadIniValue("S", "k", "", out.data(), static_cast<int>(out.size()), (folder / "a.ini").c_str()));
  std::string expected;
  for (int i = 0; i < 700; ++i) expected += kKokugoAnsi;
  EXPECT_EQ(expected, std::string(out.data()));
}

TEST(CodePageConversion, MeasureThenConvert) {
  int length = 0;
  // With a null buffer the length comes back including the terminator, so empty text needs 1.
  EXPECT_TRUE(Utf8ToAnsi("", nullptr, length));
  EXPECT_EQ(1, length);

  EXPECT_TRUE(Utf8ToAnsi(kKokugoUtf8.c_str(), nullptr, length));
  EXPECT_EQ(5, length);
  char buffer[5];
  std::memset(buffer, 0, sizeof buffer);
  // The length goes in as the capacity, 5, and comes out as the bytes of text, 4, no longer
  // counting the terminator.
  EXPECT_TRUE(Utf8ToAnsi(kKokugoUtf8.c_str(), buffer, length));
  EXPECT_EQ(4, length);
  EXPECT_EQ(kKokugoAnsi, std::string(buffer, 4));

  EXPECT_TRUE(AnsiToUtf8(kKokugoAnsi.c_str(), nullptr, length));
  EXPECT_EQ(7, length);
  EXPECT_EQ(kKokugoUtf8, AnsiToUtf8(kKokugoAnsi));
  EXPECT_EQ(kKokugoAnsi, Utf8ToAnsi(kKokugoUtf8));
}

TEST(CodePageConversion, NeverWritesPastTheGivenCapacity) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  int length = 3;  // smaller than needed: cut before the second double-byte character
  EXPECT_TRUE(Utf8ToAnsi(kKokugoUtf8.c_str(), buffer, length));
  EXPECT_EQ(2, length);
  // The untouched mark shows that a cut text gets no terminator, so callers must rely on the
  // returned length.
  EXPECT_EQ('#', buffer[2]);
  EXPECT_EQ('#', buffer[3]);

  std::memset(buffer, '#', sizeof buffer);
  length = 4;  // a UTF-8 character of three bytes is never cut
  EXPECT_TRUE(AnsiToUtf8(kKokugoAnsi.c_str(), buffer, length));
  EXPECT_EQ(3, length);
  EXPECT_EQ('#', buffer[3]);
}

TEST(CodePageConversion, MissingCharacterBecomesDefaultCharacter) {
  // U+1F600 has no CP932 form.
  std::string out = Utf8ToAnsi(std::string("a\xF0\x9F\x98\x80" "b"));
  // Only a minimum is checked, which leaves open how many default characters stand for the one
  // lost.
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ('a', out.front());
  EXPECT_EQ('b', out.back());
  EXPECT_EQ(std::string::npos, out.find('\xF0'));
}

}  // namespace
