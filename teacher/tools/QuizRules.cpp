#include "teacher/tools/QuizRules.h"

#include <cstdint>
#include <cstdio>

int ChoiceRadioPosition(int choiceId) {
  if (choiceId < 1 || choiceId > 6) return 1;
  if (choiceId == 3) return 4;
  return choiceId >= 3 ? choiceId - 1 : choiceId;
}

int ChoiceIdFromPosition(int position) { return position > 2 ? position + 1 : position; }

const char* ChoiceKindText(int choiceId) {
  switch (choiceId) {
    case 1: return "123";
    case 2: return "ABC";
    case 3: return "いろは";
    case 4: return "あいう";
    case 5: return "アイウ";
    case 6: return "○×△";
    default: return "その他";
  }
}

int ClampChoiceCount(int position, int count) {
  if (count < 2 || count > 9) count = 2;
  if (position == kMarksPosition && count > kMarksMaxCount) count = kMarksMaxCount;
  return count;
}

QuizSummary SplitQuizSummary(int packed) {
  QuizSummary s;
  s.unanswered = packed / 1000;
  s.total = packed % 1000;
  return s;
}

bool AutoChartDue(const QuizSummary& summary, int percent) {
  const int64_t threshold = static_cast<int64_t>(summary.total) * percent / 100;
  return summary.total > 0 && summary.unanswered < threshold;
}

std::string QuizStartText(int choiceId, int count) {
  char text[160];
  std::snprintf(text, sizeof text, "アナライザーを開始しました。\n選択方法：%s　選択数,%d 個", ChoiceKindText(choiceId), count);
  return text;
}
