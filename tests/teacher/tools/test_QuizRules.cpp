// The quiz's rules as plain functions: choice kinds and radio positions both ways, the
// number of choices the set-up opens with, the automatic chart and the running quiz's label.
#include <gtest/gtest.h>

#include <climits>

#include "teacher/tools/QuizRules.h"

namespace {

TEST(QuizRules, ChoiceKindsMapToRadioPositionsAndBack) {
  struct Case {
    int choiceId;
    int position;       // shown on opening
    int confirmedId;    // stored when confirmed unchanged
    const char* text;
  } cases[] = {
      {1, 1, 1, "123"},   {2, 2, 2, "ABC"},   {3, 4, 5, "いろは"}, {4, 3, 4, "あいう"},
      {5, 4, 5, "アイウ"}, {6, 5, 6, "○×△"},  {0, 1, 1, "その他"}, {7, 1, 1, "その他"},
      {-3, 1, 1, "その他"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choiceId);
    EXPECT_EQ(c.position, ChoiceRadioPosition(c.choiceId));
    EXPECT_EQ(c.confirmedId, ChoiceIdFromPosition(ChoiceRadioPosition(c.choiceId)));
    EXPECT_STREQ(c.text, ChoiceKindText(c.choiceId));
  }
}

TEST(QuizRules, OpeningCountIsTwoToNineAndAtMostFiveWithMarks) {
  struct Case {
    int position, count, opens;
  } cases[] = {
      {1, 2, 2}, {1, 9, 9}, {1, 1, 2}, {1, 10, 2}, {1, -5, 2}, {1, INT_MAX, 2},
      {5, 9, 5}, {5, 5, 5}, {5, 3, 3}, {5, 1, 2},  {5, 10, 2}, {4, 9, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.opens, ClampChoiceCount(c.position, c.count)) << c.position << "/" << c.count;
}

TEST(QuizRules, AutomaticChartOpensBelowThePercentageOfTheTotal) {
  struct Case {
    int packed;  // unanswered x 1000 + total
    int percent;
    bool due;
  } cases[] = {
      {2025, 10, false}, {1025, 10, true},  {0 * 1000 + 25, 10, true},  // 10 % of 25: fewer than 2
      {6030, 20, false}, {5030, 20, true},                              // 20 % of 30: 5 or fewer
      {0 * 1000 + 30, 0, false}, {1, 0, false},                         // AUTO 0: never
      {0, 10, false},                                                    // total 0: never
      {0, 100, false},
      {-1, 10, false},   {-1000, 10, false},                             // failed requests
      {998999, INT_MAX, true},                                           // no overflow in 64 bits
      {1030, -20, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.due, AutoChartDue(SplitQuizSummary(c.packed), c.percent)) << c.packed << " at " << c.percent;
}

TEST(QuizRules, StartTextNamesTheKindAndTheCount) {
  EXPECT_EQ("アナライザーを開始しました。\n選択方法：○×△　選択数,5 個", QuizStartText(6, 5));
  EXPECT_EQ("アナライザーを開始しました。\n選択方法：その他　選択数,2 個", QuizStartText(9, 2));
}

}  // namespace
