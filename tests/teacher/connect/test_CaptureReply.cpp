// The blackboard PC's capture reply: its fields, the "0" placeholders, and lesson
// folder names that must stay below the lesson root.
#include <gtest/gtest.h>

#include "teacher/connect/CaptureReply.h"

// These cases pass comma-separated text to SplitCaptureReply and check the struct it fills. Too
// few commas make it return false, but a refused lesson name still returns true, with lessonName
// empty and nameRefused set, so a caller has to look at both.
TEST(CaptureReply, FieldsAndPlaceholders) {
  CaptureReply r;
  ASSERT_TRUE(SplitCaptureReply("9,77,0,0,0,20261217_1", r));
  EXPECT_EQ(9, r.activity);
  EXPECT_EQ("77", r.paintboardId);
  EXPECT_EQ("", r.homeworkId);
  EXPECT_EQ("", r.practiceId);
  EXPECT_EQ("", r.socialReadingId);
  EXPECT_EQ("20261217_1", r.lessonName);

  // The struct is reused, so the empty lessonName also shows that the earlier value was cleared.
  ASSERT_TRUE(SplitCaptureReply("35,0,0,0,88", r));  // four commas: no lesson folder
  EXPECT_EQ(35, r.activity);
  EXPECT_EQ("88", r.socialReadingId);
  EXPECT_EQ("", r.lessonName);
  ASSERT_TRUE(SplitCaptureReply("9,1,0,0,0,0", r));
  EXPECT_EQ("", r.lessonName);
}

TEST(CaptureReply, ThreeCommasOrFewerIsNoReply) {
  CaptureReply r;
  // A marker value: a rejected text must leave it alone.
  r.activity = 5;
  for (const char* text : {"", "bad", "9,1,2,3", "9,,,"}) {
    EXPECT_FALSE(SplitCaptureReply(text, r)) << text;
    EXPECT_EQ(5, r.activity);
  }
}

TEST(CaptureReply, LessonNamesLeavingTheRootAreRefused) {
  // In Shift-JIS the second byte of 表 equals a backslash, yet that name must be kept.
  struct Case {
    const char* name;
    bool kept;
  } cases[] = {{"lesson_1", true},      {"sub\\lesson", true}, {"表\\x", true},     {"..", false},
               {"..\\..\\Windows", false}, {"a\\..\\b", false}, {"\\\\srv\\share", false},
               {"C:\\temp", false},     {"/etc", false},        {"a/../b", false}};
  for (const Case& c : cases) {
    CaptureReply r;
    ASSERT_TRUE(SplitCaptureReply(std::string("9,1,0,0,0,") + c.name, r));
    EXPECT_EQ(c.kept ? std::string(c.name) : std::string(), r.lessonName) << c.name;
    EXPECT_EQ(!c.kept, r.nameRefused) << c.name;
  }
}
