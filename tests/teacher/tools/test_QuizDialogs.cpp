// The quiz dialogs against the stand-in school server: the set-up's kinds, numbers and
// results, the running quiz's poll, automatic chart and close, and the steps the callers
// take after them towards the result monitor (reached through its replaceable opener).
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/resource.h"
#include "teacher/tools/AnalyzerHistory.h"
#include "teacher/tools/CSetAnaraizer.h"
#include "teacher/tools/CSetAnaraizerStart.h"
#include "teacher/tools/LocalClock.h"
#include "teacher/tools/QuizMonitor.h"
#include "teacher/tools/QuizRules.h"
#include "tests/support/temp_folder.h"
#include "tests/teacher/app/BoxDriver.h"
#include "tests/teacher/connect/SchoolServerFixture.h"
#include "tests/teacher/tools/tools_test_support.h"

namespace {

using S = CSetAnaraizer;
using R = CSetAnaraizerStart;

// The tests count requests by looking for these names inside the recorded path, so the folders
// before them can be left out. Setting a fault further down uses the longer route.
const char kSummaryPath[] = "check-summary-json.action";
const char kPracticePath[] = "update-practice-json.action";

bool Checked(CWnd* box, int id) { return box->IsDlgButtonChecked(id) == BST_CHECKED; }
bool Enabled(CWnd* box, int id) { return box->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
// Sent, not posted: the dialog's timer handler has finished when this returns, so a step can read
// the label or count the requests straight after it, without waiting for the real timer.
void Tick(CWnd* box) { box->SendMessage(WM_TIMER, R::kPollTimer); }

// The member is copied while the lock is held and returned by value, so the caller never keeps a
// reference to state that another thread may change.
template <class T>
T Locked(T appTavLumora::*member) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.*member;
}
// T is deduced from both arguments, so the value must have exactly the member's type. That is why
// callers write int(ActPractice) or CString(path) where a plain enumerator or char pointer would
// not compile.
template <class T>
void SetLocked(T appTavLumora::*member, T value) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.*member = value;
}

// --- the set-up ----------------------------------------------------------------------------

class QuizSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests expect exactly one entry on the stack after a dialog has closed; entries left by
    // an earlier test would spoil that count.
    theApp.m_windowStack.clear();
    SetLocked(&appTavLumora::m_lessonFolder, CString(lesson.Path().c_str()));
  }
  void TearDown() override {
    theApp.m_windowStack.clear();
    SetLocked(&appTavLumora::m_lessonFolder, CString());
    SetLocked(&appTavLumora::m_pendingWindowKind, 0);
  }
  TempFolder lesson;
};

// Kind radios are 1160 + position and number radios 1164 + count, so position 4 with count 4 is
// 1164 and 1168. Stored kind 3 does not survive a confirmation: it opens at position 4, and
// position 4 is stored as 5. A position outside 1 to 5 falls back to the stored kind, so 0 with
// kind 4 opens at position 3, while an unknown kind 9 ends at position 1. Counts 1 and 10 both
// open as 2, and marks turn 9 into 5.
TEST_F(QuizSetupTest, OpensOnTheKindAndNumberItIsGivenAndStoresTheConfirmedKind) {
  struct Case {
    const char* name;
    int stored;    // appTavLumora::m_choiceId
    int position;  // the constructor's kind position
    int count;
    int kindShown;   // radio id
    int countShown;  // radio id
    bool largeEnabled;
    int storedAfter;
    int chosenCount;
    const char* shot;
  } cases[] = {
      {"いろは shows as アイウ", 3, ChoiceRadioPosition(3), 4, 1164, 1168, true, 5, 4, "CSetAnaraizer.png"},
      {"stored kind for a position out of range", 4, 0, 3, 1163, 1167, true, 4, 3, nullptr},
      {"○×△ with 9", 1, 5, 9, 1165, 1169, false, 6, 5, nullptr},
      {"count 1", 1, 2, 1, 1162, 1166, true, 2, 2, nullptr},
      {"count 10", 1, 1, 10, 1161, 1166, true, 1, 2, nullptr},
      {"unknown stored kind", 9, -1, 2, 1161, 1166, true, 1, 2, nullptr},
  };
  lesson.Write("Analyzer.ini", "[lesson]\r\nmax=1\r\n");  // "履歴" shown
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLocked(&appTavLumora::m_choiceId, c.stored);
    SetLocked(&appTavLumora::m_pendingWindowKind, int(WindowKindSetAnalyzer));
    BoxDriver driver;
    // Where a row has a fixed expectation, the start value is its opposite, so a step that never
    // ran fails the test. The exception is shot, which starts true because rows without a picture
    // never set it.
    bool kind = false, count = false, large = !c.largeEnabled, shot = true;
    int kindOnTop = -1;
    // The step runs inside DoModal, while the dialog is up. It only collects what it sees into
    // locals; the expectations follow once the dialog has closed, when its controls can no longer
    // be asked.
    driver.At(200, [&](CWnd* box) {
      kind = Checked(box, c.kindShown);
      count = Checked(box, c.countShown);
      large = Enabled(box, S::IDC_COUNT_SIX) && Enabled(box, S::IDC_COUNT_LAST);
      kindOnTop = theApp.CopyWindowStack().back().kind;
      if (c.shot) shot = Shot(box, c.shot);
      BoxDriver::Click(box, IDOK);
    });
    Failsafe(driver);
    CSetAnaraizer dialog(nullptr, c.position, c.count);
    EXPECT_EQ(S::kResultStart, dialog.DoModal());
    EXPECT_TRUE(kind);
    EXPECT_TRUE(count);
    EXPECT_EQ(c.largeEnabled, large);
    EXPECT_TRUE(shot);
    EXPECT_EQ(WindowKindSetAnalyzer, kindOnTop);
    // The pending kind set before the dialog was opened must be used up by the opening. A value
    // left behind would later be taken for a window still to come.
    EXPECT_EQ(0, Locked(&appTavLumora::m_pendingWindowKind));
    EXPECT_EQ(c.storedAfter, Locked(&appTavLumora::m_choiceId));
    EXPECT_EQ(c.chosenCount, dialog.ChosenCount());
    EXPECT_EQ(1u, theApp.CopyWindowStack().size());
  }
}

// Opens on 123 with 2, chooses 7, then marks: radio 1171 gives way to 1169, which is 5, and the
// larger numbers are disabled. Going on to ABC enables them again but does not bring the 7 back,
// so the confirmed count is 5 and the stored kind 2.
TEST_F(QuizSetupTest, MarksLowerTheNumberToFiveAndOtherKindsEnableItAgain) {
  SetLocked(&appTavLumora::m_choiceId, 1);
  BoxDriver driver;
  bool lowered = false, disabled = false, enabledAgain = false, keptFive = false;
  driver.At(200, [&](CWnd* box) {
    BoxDriver::Click(box, 1171);  // 7
    BoxDriver::Click(box, S::IDC_KIND_MARKS);
  });
  // The result of the clicks is read in a later step than the clicks themselves, so the check does
  // not depend on the dialog having handled them before Click returns.
  driver.At(500, [&](CWnd* box) {
    lowered = Checked(box, 1169) && !Checked(box, 1171);
    disabled = !Enabled(box, S::IDC_COUNT_SIX) && !Enabled(box, S::IDC_COUNT_LAST);
    BoxDriver::Click(box, 1162);  // ABC
  });
  driver.At(800, [&](CWnd* box) {
    enabledAgain = Enabled(box, S::IDC_COUNT_SIX) && Enabled(box, S::IDC_COUNT_LAST);
    keptFive = Checked(box, 1169);
    BoxDriver::Click(box, IDOK);
  });
  Failsafe(driver);
  CSetAnaraizer dialog(nullptr, 1, 2);
  EXPECT_EQ(S::kResultStart, dialog.DoModal());
  EXPECT_TRUE(lowered);
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(enabledAgain);
  EXPECT_TRUE(keptFive);
  EXPECT_EQ(2, Locked(&appTavLumora::m_choiceId));
  EXPECT_EQ(5, dialog.ChosenCount());
}

TEST_F(QuizSetupTest, HistoryButtonOnlyWithHistoryAndEachButtonsResult) {
  struct Case {
    const char* name;
    int historyMax;
    int press;  // 0: the closing of screens (IDCANCEL, then command 8)
    INT_PTR result;
  } cases[] = {
      {"history", 2, S::IDC_HISTORY, S::kResultHistory},
      {"やめる", 0, IDCANCEL, S::kResultCancel},
      {"closing of screens", 1, 0, S::kResultCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one lesson folder. The file written for the first row would still show the
    // history button in the second, so a row without history has to delete it.
    if (c.historyMax > 0)
      lesson.Write("Analyzer.ini", "[lesson]\r\nmax=" + std::to_string(c.historyMax) + "\r\n");
    else
      DeleteFileA((lesson / "Analyzer.ini").c_str());
    SetLocked(&appTavLumora::m_choiceId, 2);
    BoxDriver driver;
    // Starts as the opposite of what the row expects: true when the button should be hidden, false
    // when it should show. A step that never ran is therefore noticed.
    bool history = c.historyMax == 0;
    driver.At(200, [&](CWnd* box) {
      history = BoxDriver::Visible(box, S::IDC_HISTORY);
      if (c.press)
        BoxDriver::Click(box, c.press);
      else {
        // Both commands are posted, so they queue up and arrive one after the other. The first
        // already ends the dialog; the second must not change the result from kResultCancel.
        box->PostMessage(WM_COMMAND, IDCANCEL);
        box->PostMessage(WM_COMMAND, IDCLOSE);
      }
    });
    Failsafe(driver);
    // Position 4 differs on purpose from the stored kind 2. If leaving without a start stored the
    // shown kind, m_choiceId would become 5 and the check below would fail.
    CSetAnaraizer dialog(nullptr, 4, 6);
    EXPECT_EQ(c.result, dialog.DoModal());
    EXPECT_EQ(c.historyMax > 0, history);
    EXPECT_EQ(2, Locked(&appTavLumora::m_choiceId)) << "only a start stores the kind";
    EXPECT_EQ(1u, theApp.CopyWindowStack().size());
  }
}

// --- the running quiz ----------------------------------------------------------------------

class RunningQuizTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture.Started());
    theApp.m_windowStack.clear();
    theApp.m_autoSend = 1;
  }
  // A null value deletes the profile entry, which brings back the default of 10 percent for the
  // next test. The box hook is global too and would go on answering the boxes of later tests.
  void TearDown() override {
    theApp.m_windowStack.clear();
    theApp.WriteProfileString("Analyzer", "AUTO", nullptr);
    g_appBoxHook = nullptr;
  }

  // A quiz of four choices running at the server with loggedIn students and these answers.
  void StartQuiz(int loggedIn, std::vector<int> answers) {
    // The order matters: the start needs a logged-in session, and the answers can only be attached
    // once the server has given the quiz its id. The activity and the view are then set by hand to
    // the values of a running quiz of four choices. Last, the requests made so far are dropped, so
    // that a test counts only those of its dialog.
    ASSERT_TRUE(fixture.LogIn());
    char count[] = "4";
    ASSERT_EQ(1, theApp.ServerRequest(11, count));
    practice = Locked(&appTavLumora::m_practiceId);
    ASSERT_FALSE(practice.IsEmpty());
    SetLocked(&appTavLumora::m_activity, int(ActPractice));
    SetLocked(&appTavLumora::m_analyzerView, 4);
    Answer(loggedIn, answers);
    fixture.server.ClearRequests();
  }
  // The unanswered number comes from both settings: logged-in students minus the sum of the
  // answers. With 25 logged in and {20, 3, 0, 0} it is 2.
  void Answer(int loggedIn, std::vector<int> answers) {
    fixture.server.SetClassProgress({loggedIn, 0, {}});
    ASSERT_TRUE(fixture.server.SetPracticeAnswers(practice.GetString(), answers));
  }
  // Counts the recorded requests whose path contains the given name. With "at" given, only those
  // carrying that field value count, which picks the stops out of the requests to the practice
  // path; null counts them all.
  int Requests(const char* path, const char* at = nullptr) {
    int n = 0;
    for (const auto& r : fixture.server.Requests())
      if (r.path.find(path) != std::string::npos && (!at || r.Field("at") == at)) ++n;
    return n;
  }

  SchoolServerFixture fixture;
  // Kept apart from theApp.m_practiceId because closing the quiz empties that one, while the tests
  // still have to compare ids afterwards.
  CString practice;
};

// The chart opens when fewer students are missing than the percentage of the total, cut to a whole
// number. 10 % of 25 gives 2, so 2 unanswered keep the dialog open and 1 opens the chart; 20 % of
// 30 gives 6, so 6 wait and 5 open it. With 0 % or a total of 0 nothing can be below the limit,
// and the chart stays closed even when everybody has answered.
TEST_F(RunningQuizTest, AutomaticChartFollowsTheConfiguredPercentage) {
  struct Case {
    const char* autoValue;  // null: the default 10
    int loggedIn;
    std::vector<int> answers;
    bool opensChart;
    const char* caption;
    const char* unanswered;
    const char* shot;
  } cases[] = {
      {nullptr, 25, {20, 3, 0, 0}, false, "未回答が10%未満でグラフ表示する　　　未回答：", "2", "CSetAnaraizerStart.png"},
      {nullptr, 25, {20, 3, 1, 0}, true, "未回答が10%未満でグラフ表示する　　　未回答：", "1", nullptr},
      {"20", 30, {10, 10, 4, 0}, false, "未回答が20%未満でグラフ表示する　　　未回答：", "6", nullptr},
      {"20", 30, {10, 10, 5, 0}, true, "未回答が20%未満でグラフ表示する　　　未回答：", "5", nullptr},
      {"0", 30, {30, 0, 0, 0}, false, "未回答が0%未満でグラフ表示する　　　未回答：", "0", nullptr},
      {nullptr, 0, {0, 0, 0, 0}, false, "未回答が10%未満でグラフ表示する　　　未回答：", "0", nullptr},  // total 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.autoValue ? c.autoValue : "default") << " " << c.loggedIn << " " << c.unanswered);
    theApp.WriteProfileString("Analyzer", "AUTO", c.autoValue);
    StartQuiz(c.loggedIn, c.answers);
    BoxDriver driver;
    CString caption, label, start;
    bool shot = true;
    int summariesOnOpening = -1;
    driver.At(200, [&](CWnd* box) {
      summariesOnOpening = Requests(kSummaryPath);
      caption = BoxDriver::Text(box, R::IDC_AUTO_GRAPH);
      start = BoxDriver::Text(box, R::IDC_START_TEXT);
      if (c.shot) shot = Shot(box, c.shot);
      // One poll by hand decides the row. If it makes the chart due, the dialog ends itself with
      // kResultGraph and must not be cancelled as well; the label can still be read in this step.
      // Otherwise the step has to close the dialog, or DoModal would not return.
      Tick(box);
      label = BoxDriver::Text(box, R::IDC_UNANSWERED);
      if (!c.opensChart) BoxDriver::Click(box, IDCANCEL);
    });
    Failsafe(driver);
    CSetAnaraizerStart dialog(QuizStartText(1, 4).c_str(), nullptr);
    const INT_PTR result = dialog.DoModal();
    EXPECT_EQ(c.opensChart ? R::kResultGraph : R::kResultStop, result);
    EXPECT_EQ(1, summariesOnOpening);
    // One summary request comes from the opening and one from the tick. Opening the chart by
    // itself asks for no third.
    EXPECT_EQ(2, Requests(kSummaryPath));
    EXPECT_STREQ(c.caption, caption);
    EXPECT_STREQ(c.unanswered, label);
    EXPECT_STREQ("アナライザーを開始しました。\n選択方法：123　選択数,4 個", start);
    EXPECT_TRUE(shot);
    EXPECT_EQ(0, Requests(kPracticePath, "stop")) << "the quiz stays open";
    EXPECT_EQ(practice, dialog.m_practiceIdCopy);
    EXPECT_EQ(1u, theApp.CopyWindowStack().size());
  }
}

// Closing the quiz on the way to a result needs the ticked box 1204 and at least one answer. With
// the box ticked and no answers a message is shown and the quiz goes on, yet the dialog still ends
// with kResultGraph. Chart and status follow the same rule and differ only in the result.
TEST_F(RunningQuizTest, ChartAndStatusCloseTheQuizOnlyWhenAskedAndSomebodyAnswered) {
  struct Case {
    const char* name;
    bool closeOnShow;  // box 1204
    std::vector<int> answers;
    int press;
    INT_PTR result;
    const char* box;  // the box shown, or null
    bool stopped;
  } cases[] = {
      {"box cleared", false, {3, 1, 0, 0}, IDOK, R::kResultGraph, nullptr, false},
      {"nobody answered", true, {0, 0, 0, 0}, IDOK, R::kResultGraph, "回答がありませんので締切れません。", false},
      {"chart", true, {3, 1, 0, 0}, IDOK, R::kResultGraph, nullptr, true},
      {"status", true, {3, 1, 0, 0}, R::IDC_STATUS, R::kResultStatus, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartQuiz(10, c.answers);
    BoxDriver driver;
    CString shown;
    driver.At(200, [&](CWnd* box) {
      if (c.closeOnShow) BoxDriver::Click(box, R::IDC_CLOSE_ON_SHOW);
      BoxDriver::Click(box, c.press);
    });
    // Only the row without answers brings up a message. It is modal, so DoModal of the quiz dialog
    // cannot return until this second step has pressed its OK.
    if (c.box)
      driver.At(600, [&](CWnd* box) {
        shown = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
        BoxDriver::Click(box, IDOK);
      });
    Failsafe(driver);
    CSetAnaraizerStart dialog(QuizStartText(1, 4).c_str(), nullptr);
    EXPECT_EQ(c.result, dialog.DoModal());
    EXPECT_STREQ(c.box ? c.box : "", shown);
    EXPECT_EQ(c.stopped ? 1 : 0, Requests(kPracticePath, "stop"));
    // A successful close resets three things together: the practice id is emptied, the view goes
    // from 4 to 0 and the activity from ActPractice to ActNone. Without a close all three keep
    // their values.
    EXPECT_EQ(c.stopped, Locked(&appTavLumora::m_practiceId).IsEmpty());
    EXPECT_EQ(c.stopped ? 0 : 4, Locked(&appTavLumora::m_analyzerView));
    EXPECT_EQ(c.stopped ? int(ActNone) : int(ActPractice), Locked(&appTavLumora::m_activity));
    EXPECT_EQ(practice, dialog.m_practiceIdCopy) << "the monitor still gets the id";
    fixture.server.ClearRequests();
    if (!c.stopped) theApp.ServerRequest(19);
  }
}

// Two failures look different in the label. A summary answered with an error is shown as 0
// unanswered, and since its total is 0 too, no chart opens. A failed session check ends the poll
// before the label is touched. On the way to the chart, neither a failed check nor a refused stop
// holds the dialog back, but the quiz still counts as running.
TEST_F(RunningQuizTest, FailedRequestsChangeNothing) {
  const char* summary = "classworkteacher/touchanalyzer/ajax/check-summary-json.action";
  const char* session = "demologin-async.action";
  const char* stop = "classworkteacher/touchanalyzer/ajax/update-practice-json.action";
  using K = standin::Fault::Kind;
  struct Case {
    const char* name;
    const char* route;
    K fault;
    bool poll;        // a poll, then "中止"; else "グラフ表示" with box 1204 ticked
    const char* label;
  } cases[] = {
      {"poll: summary answered 500 reads 0", summary, K::Status, true, "0"},
      {"poll: session check failed, no summary", session, K::CloseNoReply, true, "-"},
      {"chart: session check failed, no summary: no box, no close", session, K::CloseNoReply, false, "-"},
      {"chart: stop answered 500", stop, K::Status, false, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartQuiz(10, {3, 1, 0, 0});
    standin::Fault fault;
    fault.kind = c.fault;
    BoxDriver driver;
    CString label;
    bool open = false;
    int boxesOfOurs = 0;
    driver.At(200, [&](CWnd* box) {
      fixture.server.SetFault(c.route, fault);  // the opening's request went through
      // A text the poll would not write. With 10 logged in and 4 answers a working poll would show
      // 6, so a remaining "-" proves that the label was not set at all.
      box->SetDlgItemText(R::IDC_UNANSWERED, "-");
      if (c.poll) Tick(box);
      label = BoxDriver::Text(box, R::IDC_UNANSWERED);
      open = box->IsWindowVisible() != FALSE;
      if (!c.poll) BoxDriver::Click(box, R::IDC_CLOSE_ON_SHOW);
      BoxDriver::Click(box, c.poll ? IDCANCEL : IDOK);
    });
    // The first step has already closed the dialog, so this one should find nothing to press. A
    // count above 0 means that a message box was holding it up.
    driver.At(900, [&](CWnd* box) {
      ++boxesOfOurs;
      BoxDriver::Click(box, IDOK);
    });
    Failsafe(driver);
    CSetAnaraizerStart dialog(QuizStartText(1, 4).c_str(), nullptr);
    EXPECT_EQ(c.poll ? R::kResultStop : R::kResultGraph, dialog.DoModal());
    // Faults stay set at the server until they are cleared. They have to go before the next row
    // logs in and starts its quiz over the same routes.
    fixture.server.ClearFaults();
    EXPECT_TRUE(open) << "no automatic chart";
    EXPECT_STREQ(c.label, label);
    EXPECT_EQ(0, boxesOfOurs);
    // Even after the refused stop the view stays 4 and the activity ActPractice: the local state
    // is reset only when the server has accepted the stop.
    EXPECT_EQ(4, Locked(&appTavLumora::m_analyzerView));
    EXPECT_EQ(int(ActPractice), Locked(&appTavLumora::m_activity));
    SchoolServerFixture::ResetState();
  }
}

// The same two commands mean different things depending on m_pendingWindowKind. At 0 they are the
// teacher's cancel and give kResultStop; with another window waiting they give kResultClosed, and
// the quiz must survive, because the caller sends a stop only for kResultStop.
TEST_F(RunningQuizTest, CancelMeansStopUnlessTheBoardLinkClosesTheScreens) {
  struct Case {
    int pending;  // set by the closing of screens before its IDCANCEL and 8
    INT_PTR result;
  } cases[] = {{0, R::kResultStop}, {WindowKindCapScreen, R::kResultClosed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    StartQuiz(10, {1, 0, 0, 0});
    BoxDriver driver;
    driver.At(200, [&](CWnd* box) {
      // Set while the dialog is already up and before the commands are posted, since the dialog
      // has to find the value when IDCANCEL reaches it.
      SetLocked(&appTavLumora::m_pendingWindowKind, c.pending);
      box->PostMessage(WM_COMMAND, IDCANCEL);
      box->PostMessage(WM_COMMAND, IDCLOSE);
    });
    Failsafe(driver);
    CSetAnaraizerStart dialog(QuizStartText(1, 4).c_str(), nullptr);
    EXPECT_EQ(c.result, dialog.DoModal());
    SetLocked(&appTavLumora::m_pendingWindowKind, 0);
    // The caller's step after it: only a stop stops the quiz.
    ShowQuizResult(nullptr, static_cast<int>(c.result), dialog.m_practiceIdCopy, false);
    EXPECT_EQ(c.result == R::kResultStop ? 1 : 0, Requests(kPracticePath, "stop"));
    theApp.ServerRequest(19);
    SchoolServerFixture::ResetState();
  }
}

// With 24 of 25 answered, 1 is below the limit of 2, so a single poll getting through would open
// the chart and end the dialog. One tick comes while the box is cleared and two after it is ticked
// again; none may send a request, so ticking the box does not restart the polling.
TEST_F(RunningQuizTest, ClearedAutomaticBoxStopsThePollForGood) {
  StartQuiz(25, {24, 0, 0, 0});  // one left: the chart would open at the next poll
  BoxDriver driver;
  int polls = -1;
  bool open = false;
  driver.At(200, [&](CWnd* box) {
    // Drops the summary request of the opening, so that the later count holds polls only and 0 is
    // the right answer.
    fixture.server.ClearRequests();
    BoxDriver::Click(box, R::IDC_AUTO_GRAPH);
  });
  driver.At(500, [&](CWnd* box) {
    Tick(box);
    BoxDriver::Click(box, R::IDC_AUTO_GRAPH);  // ticked again
  });
  driver.At(800, [&](CWnd* box) {
    Tick(box);
    Tick(box);
    polls = Requests(kSummaryPath);
    open = box->IsWindowVisible() != FALSE;
    BoxDriver::Click(box, IDCANCEL);
  });
  Failsafe(driver);
  CSetAnaraizerStart dialog(QuizStartText(1, 4).c_str(), nullptr);
  EXPECT_EQ(R::kResultStop, dialog.DoModal());
  EXPECT_EQ(0, polls);
  EXPECT_TRUE(open);
}

// A poll that fails shows a box, and the timer can fire again under it. The second tick must
// return without a request. If it polled as well, it would fail in turn, show another box and so
// on without end; one request and one box show that the running poll blocks the next.
TEST_F(RunningQuizTest, NoPollStartsWhileTheLastOneWaits) {
  StartQuiz(25, {10, 0, 0, 0});
  standin::Fault fault;
  fault.kind = standin::Fault::Kind::Status;
  fixture.server.SetFault("classworkteacher/touchanalyzer/ajax/check-summary-json.action", fault);
  // The failure box pumps the dialog's messages: its timer comes again while it is up.
  static int boxes;
  // The hook's lambda captures nothing, so the counter it raises has to be static. A static keeps
  // its value between runs of the test and therefore starts from 0 here.
  boxes = 0;
  g_appBoxHook = [](const char*, unsigned) {
    ++boxes;
    // Plays the timer coming back while the box is up by sending the tick from inside the hook.
    // The hook can also be called when no dialog is on top, hence the null check.
    if (CWnd* top = BoxDriver::TopBox()) Tick(top);
    return IDOK;
  };
  BoxDriver driver;
  int polls = -1;
  driver.At(200, [&](CWnd* box) {
    fixture.server.ClearRequests();
    // The fault is in place before the dialog opens, so the summary request of the opening can
    // already have raised the counter. From here on only the poll below counts.
    boxes = 0;
    Tick(box);
    polls = Requests(kSummaryPath);
    BoxDriver::Click(box, IDCANCEL);
  });
  Failsafe(driver);
  CSetAnaraizerStart dialog(QuizStartText(1, 4).c_str(), nullptr);
  EXPECT_EQ(R::kResultStop, dialog.DoModal());
  fixture.server.ClearFaults();
  EXPECT_EQ(1, polls);
  EXPECT_EQ(1, boxes);
}

// --- after the dialogs: the caller's steps towards the result monitor -----------------------

struct MonitorCall {
  // The texts are copies, because the record is looked at after the call, when what the request
  // pointed to may be gone.
  std::string practiceId;
  int chartKind;
  std::string caption;
  int historyIndex;
  bool modeless;
  std::string openHistory;  // appTavLumora::m_analyzerHistory while it runs
};
// The recorder is installed by its address as a plain function and cannot reach the fixture's
// members, so the calls are kept in one static list. It outlives each test and has to be cleared
// before use.
std::vector<MonitorCall>& MonitorCalls() {
  static std::vector<MonitorCall> calls;
  return calls;
}
// Stands in for the monitor and only notes what it was asked for. Null texts become "(none)", as a
// std::string must not be built from null. The open history is read here, during the call, because
// it is emptied again once the monitor returns.
CCapScreen* RecordMonitor(const ResultMonitorRequest& r) {
  MonitorCalls().push_back({r.practiceId ? r.practiceId : "(none)", r.chartKind, r.caption ? r.caption : "(none)",
                            r.historyIndex, r.modeless, Locked(&appTavLumora::m_analyzerHistory).GetString()});
  return nullptr;
}

class QuizMonitorStepsTest : public RunningQuizTest {
 protected:
  void SetUp() override {
    RunningQuizTest::SetUp();
    MonitorCalls().clear();
    g_resultMonitor = &RecordMonitor;
    // A fixed clock makes the date of a new history entry predictable: these values have to be
    // written as "2026/03/09 10:05:00", with leading zeros.
    g_localClock = [](SYSTEMTIME& now) {
      now = {};
      now.wYear = 2026, now.wMonth = 3, now.wDay = 9, now.wHour = 10, now.wMinute = 5, now.wSecond = 0;
    };
    SetLocked(&appTavLumora::m_lessonFolder, CString(lesson.Path().c_str()));
  }
  // Takes down its own settings first and the base's last, the reverse of SetUp. The opener and
  // the clock are globals and would otherwise serve later tests too.
  void TearDown() override {
    g_resultMonitor = nullptr;
    g_localClock = nullptr;
    SetLocked(&appTavLumora::m_lessonFolder, CString());
    RunningQuizTest::TearDown();
  }
  TempFolder lesson;
};

// Result 1 asks for the default chart (-1) and 6 for chart kind 1. From the bar the monitor opens
// modeless and nothing is noted; from the board it opens modal and the quiz is added to the
// history, but only if it has an id. Result 2 opens nothing and stops the quiz.
TEST_F(QuizMonitorStepsTest, StartResultOpensTheMonitorAsEachCallerDoes) {
  struct Case {
    const char* name;
    int startResult;
    bool withId;
    bool fromBoard;
    bool opens;
    int chartKind;
    bool modeless;
    int historyAfter;
    int stops;
  } cases[] = {
      {"bar, chart", 1, true, false, true, -1, true, 0, 0},
      {"bar, status", 6, true, false, true, 1, true, 0, 0},
      {"board, chart", 1, true, true, true, -1, false, 1, 0},
      {"never started", 1, false, true, true, -1, false, 0, 0},
      {"stop", 2, true, false, false, 0, false, 0, 1},
      {"stop of a quiz never started", 2, false, false, false, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row must begin with an empty history, since historyAfter is the total number of
    // entries and not the number added.
    DeleteFileA((lesson / "Analyzer.ini").c_str());
    MonitorCalls().clear();
    StartQuiz(10, {1, 0, 0, 0});
    // A quiz is running at the server in every row. An empty copy makes it a quiz never started
    // for the caller, which shows that the steps go by the id handed over and not by
    // theApp.m_practiceId.
    const CString copy = c.withId ? practice : CString();
    ShowQuizResult(nullptr, c.startResult, copy, c.fromBoard);
    ASSERT_EQ(c.opens ? 1u : 0u, MonitorCalls().size());
    if (c.opens) {
      EXPECT_EQ(c.withId ? std::string(practice.GetString()) : "(none)", MonitorCalls()[0].practiceId);
      EXPECT_EQ(c.chartKind, MonitorCalls()[0].chartKind);
      EXPECT_EQ(c.modeless, MonitorCalls()[0].modeless);
    }
    EXPECT_EQ(c.historyAfter, GetAnalyzerHistoryCount());
    if (c.historyAfter) {
      int id = 0;
      CString date;
      ASSERT_TRUE(ReadAnalyzerHistory(1, id, date));
      EXPECT_EQ(atoi(practice), id);
      EXPECT_STREQ("2026/03/09 10:05:00", date);
      EXPECT_NE(std::string::npos, lesson.Read("Analyzer.ini").find("number=4"));
    }
    EXPECT_EQ(c.stops, Requests(kPracticePath, "stop"));
    if (c.stops) { EXPECT_EQ(0, Locked(&appTavLumora::m_analyzerView)); }
    theApp.ServerRequest(19);
    SchoolServerFixture::ResetState();
  }
}

TEST_F(QuizMonitorStepsTest, NewestHistoryEntryOpensWithItsDateAndNumber) {
  // No "Analyzer.ini" has been written yet. Without an entry the call returns false and must not
  // open an empty monitor.
  EXPECT_FALSE(ShowNewestQuizHistory(nullptr));
  EXPECT_TRUE(MonitorCalls().empty());
  lesson.Write("Analyzer.ini",
               "[lesson]\r\nmax=3\r\n[l_0001]\r\nid=11\r\ndate=d1\r\n[l_0002]\r\nid=12\r\ndate=d2\r\n"
               "[l_0003]\r\nid=13\r\ndate=2026/03/09 09:00:00\r\n");
  // "max" names the newest entry: 3 leads to section l_0003, whose id, date and index reach the
  // monitor. While it is open, m_analyzerHistory holds the three joined by commas; afterwards it
  // must be empty again.
  EXPECT_TRUE(ShowNewestQuizHistory(nullptr));
  ASSERT_EQ(1u, MonitorCalls().size());
  EXPECT_EQ("13", MonitorCalls()[0].practiceId);
  EXPECT_EQ(-1, MonitorCalls()[0].chartKind);
  EXPECT_EQ("2026/03/09 09:00:00", MonitorCalls()[0].caption);
  EXPECT_EQ(3, MonitorCalls()[0].historyIndex);
  EXPECT_FALSE(MonitorCalls()[0].modeless);
  EXPECT_EQ("13,2026/03/09 09:00:00,3", MonitorCalls()[0].openHistory);
  EXPECT_TRUE(Locked(&appTavLumora::m_analyzerHistory).IsEmpty());
}

// Without an installed opener even a complete modeless request yields null, so callers have to
// cope with getting no window.
TEST(QuizMonitorStandIn, WithoutTheMonitorNothingOpens) {
  g_resultMonitor = nullptr;
  ResultMonitorRequest request;
  request.practiceId = "5";
  request.modeless = true;
  EXPECT_EQ(nullptr, OpenResultMonitor(request));
}

}  // namespace
