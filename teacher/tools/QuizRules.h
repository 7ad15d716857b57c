#pragma once
// The quiz's choice kinds and the rules both quiz dialogs and their callers follow: radio
// positions, the number of choices, the automatic chart and the texts shown. Plain C++.
#include <string>

// The radio position (1 to 5) on which the set-up shows a stored choice kind: 1 "123",
// 2 "ABC", 3 "あいう", 4 "アイウ", 5 "○×△". "いろは" (3) has no radio and shows as "アイウ";
// a kind the dialog does not know opens on "123", so confirming always stores a known kind.
int ChoiceRadioPosition(int choiceId);
// The choice kind a confirmed radio position stores.
int ChoiceIdFromPosition(int position);
// "123", "ABC", "いろは", "あいう", "アイウ", "○×△" or "その他".
const char* ChoiceKindText(int choiceId);
// The number of choices the set-up opens with: 2 to 9, else 2; at most 5 with "○×△".
int ClampChoiceCount(int position, int count);
constexpr int kMarksPosition = 5;  // "○×△"
constexpr int kMarksMaxCount = 5;

// The running quiz's summary reply: unanswered x 1000 + total.
struct QuizSummary {
  int unanswered = 0;
  int total = 0;
};
QuizSummary SplitQuizSummary(int packed);
// The automatic chart: fewer than total x percent / 100 (integer arithmetic, 64 bits) have
// not answered. A total or percentage of 0 never opens it.
bool AutoChartDue(const QuizSummary& summary, int percent);

// The running quiz's label: "アナライザーを開始しました。\n選択方法：%s　選択数,%d 個".
std::string QuizStartText(int choiceId, int count);
