// The readers of the lesson folder's small files and names, as tables of inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "teacher/board/WorkItemFiles.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(WorkItemFiles, BackgroundColourFileNeedsHashAndSixHexDigitsOnTheFirstLine) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t colour;
  } cases[] = {
      {"#FF8000", true, RgbColour(255, 128, 0)},
      {"#ff8000\r\nanything", true, RgbColour(255, 128, 0)},
      {"#0000FF\n", true, RgbColour(0, 0, 255)},
      {"#FF80", false, 0},          // four digits
      {"FF8000", false, 0},         // no "#"
      {"#FF8000 ", false, 0},       // more than six characters follow
      {"#FF80ZZ", false, 0},        // not hexadecimal
      {"\n#FF8000", false, 0},      // only the first line counts
      {"", false, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Bytes(c.text);
    uint32_t colour = 0xDEAD;
    EXPECT_EQ(ParseBackgroundColourFile(bytes.data(), bytes.size(), &colour), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(colour, c.colour) << c.text;
    }
  }
}

TEST(WorkItemFiles, ArrivalKeyIsTheNumberAfterTheFileNamesLastUnderscore) {
  struct Case {
    const char* path;
    int key;
  } cases[] = {
      {"C:\\l\\U000001\\x_0012.png", 12},
      {"C:\\l\\U000001\\x_9.png", 9},
      {"C:\\l\\U000001\\x_10.png", 10},
      {"C:\\l\\U000001\\a_b_7.png", 7},
      {"C:\\l\\U000001\\x.png", kNoArrivalKey},
      {"C:\\l_5\\U000001\\x.png", kNoArrivalKey},       // the folder's "_" is not the work's
      {"", kNoArrivalKey},
      {"C:\\l\\x_99999999999999.png", 2147483647},      // computed, not overflowed
      {"C:\\l\\x_abc.png", 0},
      {"C:\\l\\表_3.png", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(ArrivalKey(c.path), c.key) << c.path;
}

TEST(WorkItemFiles, ExtensionsMatchWithOrWithoutTheirDotInAnyCase) {
  struct Case {
    std::vector<std::string> list;
    const char* path;
    bool listed;
  } cases[] = {
      {{"rvd"}, "a\\w_1.rvd", true},  // the default, written without a dot
      {{".png", ".jpg"}, "a\\w_1.PNG", true},
      {{".png", ".jpg"}, "a\\w_1.jpg", true},
      {{"png"}, "a\\w_1.png", true},
      {{".png"}, "a\\w_1.bkc", false},
      {{".png"}, "a.png\\w_1", false},  // a dot of the folder is no extension
      {{""}, "a\\w_1.png", false},
      {{".png"}, "a\\w_1.png.txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtensionListed(c.path, c.list), c.listed) << c.path;
}

TEST(WorkItemFiles, UserFormNeedsExactlyOneIntegerConversion) {
  struct Case {
    const char* form;
    bool usable;
    const char* formatted;  // with key 123
  } cases[] = {
      {"U%06d\\*", true, "U000123\\*"},
      {"%d\\*", true, "123\\*"},
      {"100%%\\U%d\\*", true, "100%\\U123\\*"},
      {"U%s\\*", false, "U000123\\*"},
      {"U%d%d\\*", false, "U000123\\*"},
      {"U\\*", false, "U000123\\*"},
      {"U%lld\\*", false, "U000123\\*"},
      {"U%n\\*", false, "U000123\\*"},
      {"U%06d%", false, "U000123\\*"},
      {"U\xFC%0", false, "U000123\\*"},  // "%" after a lead byte is still a conversion
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUsableUserForm(c.form), c.usable) << c.form;
    EXPECT_EQ(FormatUserForm(c.form, 123), c.formatted) << c.form;
  }
}

TEST(WorkItemFiles, MemberBackgroundNamesStayInsideTheLessonFolder) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"bg\\back_3.png", true},   {"back.png", true},      {"..\\x.png", false},
      {"bg\\..\\..\\x.png", false}, {"C:\\x.png", false},    {"\\\\server\\x.png", false},
      {"\\x.png", false},          {"/x.png", false},       {"a:b.png", false},
      {"", false},                 {"a..b.png", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeMemberFileName(c.name), c.safe) << c.name;
}

TEST(WorkItemFiles, CompanionAndTextPatternsCutAtTheFileNamesLastUnderscore) {
  std::string pattern;
  ASSERT_TRUE(MemberCompanionPattern("L\\U000012\\0412_1030_7.png", &pattern));
  EXPECT_EQ(pattern, "L\\U000012\\s0412_1030_*.*");
  EXPECT_FALSE(MemberCompanionPattern("L_1\\U000012\\work.png", &pattern));  // never the folder's "_"

  ASSERT_TRUE(TextFilePattern("L\\", "L\\U1\\t_5_2.ini", &pattern));
  EXPECT_EQ(pattern, "L\\st_5_*.txt");
  ASSERT_TRUE(TextFilePattern("L\\", "L\\U1\\st_5.ini", &pattern));
  EXPECT_EQ(pattern, "L\\st_*.txt");
  EXPECT_FALSE(TextFilePattern("L_1\\", "L_1\\U1\\marks.ini", &pattern));
}

TEST(WorkItemFiles, MarksFileGivesColoursAndCapsItsCount) {
  std::string text =
      "\xEF\xBB\xBF[Data]\r\nmax=5\r\n1=3\t2\torange\t0\r\n2=10\t4\t#0000FF\t0\r\n3=20\t1\tpurple\t0\r\n"
      "4=30\t1\r\n5=40\t2\t#FF0000\r\n[Other]\r\n6=50\t1\t#00FF00\r\n";
  std::vector<uint8_t> bytes = Bytes(text);
  std::vector<TextMark> marks;
  ASSERT_TRUE(ParseTextMarks(bytes.data(), bytes.size(), &marks));
  ASSERT_EQ(marks.size(), 4u);  // entry 4 has two fields only
  EXPECT_EQ(marks[0].start, 3);
  EXPECT_EQ(marks[0].length, 2);
  EXPECT_EQ(marks[0].colour, RgbColour(255, 165, 0));
  EXPECT_EQ(marks[1].colour, RgbColour(0, 0, 255));
  EXPECT_EQ(marks[2].colour, RgbColour(0, 0, 255));  // an unknown word keeps the previous colour
  EXPECT_EQ(marks[3].start, 40);
  EXPECT_EQ(marks[3].colour, RgbColour(255, 0, 0));

  std::vector<uint8_t> huge = Bytes("[Data]\nmax=99999999999\n1=0\t1\torange\n");
  ASSERT_TRUE(ParseTextMarks(huge.data(), huge.size(), &marks));
  EXPECT_EQ(marks.size(), 1u);  // max capped, not looped
  std::vector<uint8_t> none = Bytes("\x89PNG\r\n[Dat");
  EXPECT_FALSE(ParseTextMarks(none.data(), none.size(), &marks));
  EXPECT_FALSE(ParseTextMarks(nullptr, 0, &marks));
}

TEST(WorkItemFiles, TextIsUtf8WithoutItsMarkAndCutAt10239Units) {
  std::vector<uint8_t> bytes = Bytes("\xEF\xBB\xBF" "a\r\n\xE3\x81\x82\xF0\x9F\x98\x80\xFF" "b");
  std::u16string text = DecodeUtf8Text(bytes.data(), bytes.size(), kMaxTextUnits);
  EXPECT_EQ(text, std::u16string(u"a\n\u3042\U0001F600\uFFFDb"));

  std::string long15000(15000, 'x');
  std::vector<uint8_t> many = Bytes(long15000);
  EXPECT_EQ(DecodeUtf8Text(many.data(), many.size(), kMaxTextUnits).size(), 10239u);
}

TEST(WorkItemFiles, ThumbnailFitsTheBaseCanvas) {
  struct Case {
    int w, h, tw, th;
  } cases[] = {{200, 200, 200, 117}, {933, 546, 933, 546}, {400, 100, 171, 100}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    PixelSize size = FitThumbnail(c.w, c.h);
    EXPECT_EQ(size.width, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(size.height, c.th) << c.w << "x" << c.h;
  }
}

TEST(WorkItemFiles, ZoomAreaIsUsedOnlyWithinItsBounds) {
  struct Case {
    ZoomArea area;
    bool usable;
  } cases[] = {
      {{50, 0, 50, 50}, true}, {{0, 0, 100, 100}, true}, {{100, 0, 10, 10}, false}, {{-1, 0, 10, 10}, false},
      {{0, 99, 1, 1}, true},   {{0, 0, 0, 10}, false},   {{0, 0, 10, 101}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ZoomAreaUsable(c.area), c.usable) << c.area.left << "," << c.area.top;

  DrawPart part;
  ASSERT_TRUE(ZoomWorkPart({50, 0, 50, 50}, 933, 546, 1866, 1092, &part));  // top-right quarter
  EXPECT_EQ(part.sx, 933);
  EXPECT_EQ(part.sy, 0);
  EXPECT_EQ(part.sw, 933);
  EXPECT_EQ(part.sh, 546);
  EXPECT_EQ(part.dw, 933);
  EXPECT_EQ(part.dh, 546);
  EXPECT_FALSE(ZoomWorkPart({50, 0, 50, 50}, 933, 546, 0, 10, &part));
  EXPECT_FALSE(ZoomWorkPart({99, 0, 1, 1}, 10, 10, 1, 1, &part));  // nothing of a pixel left
}

TEST(WorkItemFiles, NewestItemIsByTimeThenArrivalKeyThenName) {
  EXPECT_TRUE(IsNewerItem(2, "x_1.png", 1, "x_9.png"));
  EXPECT_TRUE(IsNewerItem(1, "x_10.png", 1, "x_9.png"));  // "x_10" lists before "x_9"
  EXPECT_FALSE(IsNewerItem(1, "x_9.png", 1, "x_10.png"));
  EXPECT_TRUE(IsNewerItem(1, "b.png", 1, "a.png"));
}

TEST(WorkItemFiles, DoubledBackslashesCollapseButNotAShareNameOrAKanji) {
  EXPECT_EQ(CollapseDoubledBackslashes("C:\\a\\\\b.png"), "C:\\a\\b.png");
  EXPECT_EQ(CollapseDoubledBackslashes("\\\\srv\\a\\\\b"), "\\\\srv\\a\\b");
  // "表" is 0x95 0x5C in code page 932: its second byte followed by a backslash stays.
  EXPECT_EQ(CollapseDoubledBackslashes("C:\\表\\b"), "C:\\表\\b");
  EXPECT_EQ(FolderOf("C:\\表"), "C:\\");
  EXPECT_EQ(FileNameOf("C:\\a\\表"), "表");
}

}  // namespace
