// The text-marking session dialogs against the stand-in school server: the submissions they
// poll, the automatic list, the share options (text, "Share.ini"), share mode, stopping and
// finishing, and the rebuild they ask of the collection board.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/resource.h"
#include "teacher/tools/CTextMarkStart.h"
#include "teacher/tools/CTextMkShare.h"
#include "teacher/tools/ShareOptions.h"
#include "teacher/tools/TextMarkSession.h"
#include "tests/support/locked_member.h"
#include "tests/support/temp_folder.h"
#include "tests/teacher/app/BoxDriver.h"
#include "tests/teacher/connect/SchoolServerFixture.h"
#include "tests/teacher/tools/tools_test_support.h"

namespace {

using T = CTextMarkStart;
using M = CTextMkShare;

// Matched with find, so the name counts whatever folder part the request path carries before it.
const char kTextPath[] = "social-reading-start-async.action";


bool Checked(CWnd* box, int id) { return box->IsDlgButtonChecked(id) == BST_CHECKED; }
// SendMessage runs the dialog's timer handler before it returns, so a test can look at the result
// of the poll on the next line without waiting for the real timer.
void Tick(CWnd* box) { box->SendMessage(WM_TIMER, T::kPollTimer); }
// Reads a copy of the application's window stack. back() needs at least one entry, so this is for
// driver steps, which run while a dialog is up.
bool MessageBoxOnTop() { return theApp.CopyWindowStack().back().kind == WindowKindMessageBox; }
bool MessageBoxShown(CWnd*) { return MessageBoxOnTop(); }
bool NoMessageBoxShown(CWnd*) { return !MessageBoxOnTop(); }

// Held in a function-local static because RecordComment is installed as a plain function pointer
// and can't capture anything. SetUp empties it between tests.
std::vector<std::string>& Comments() {
  static std::vector<std::string> comments;
  return comments;
}
// Takes the place of the lesson comment while a test runs and notes only whether a parent window
// was handed over.
void RecordComment(CWnd* parent) { Comments().push_back(parent ? "with parent" : "without parent"); }

// The alternating patterns make a swapped pair of neighbours or a shift by one show up, which
// all-true or all-false options would hide.
TEST(ShareOptions, TextNamesEveryOptionInOrder) {
  struct Case {
    ShareOptions options;
    const char* text;
  } cases[] = {
      {{{false, false, false, false, false}, false},
       "sc1=false,sc2=false,sc3=false,sc4=false,sc5=false,dispStudentName=false"},
      {{{true, false, true, false, true}, true}, "sc1=true,sc2=false,sc3=true,sc4=false,sc5=true,dispStudentName=true"},
      {{{false, true, false, true, false}, false},
       "sc1=false,sc2=true,sc3=false,sc4=true,sc5=false,dispStudentName=false"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, ShareOptionText(c.options));
}

// Each test gets its own server and lesson folder, but theApp is one object for the whole program.
// What a test changes in it has to be set in SetUp and put back in TearDown, or it leaks into the
// next test.
class TextMarkTest : public ::testing::Test {
 protected:
  // If the server did not start, the fatal assertion ends SetUp and gtest skips the test body,
  // though TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(fixture.Started());
    theApp.m_windowStack.clear();
    SetLocked(&appTavLumora::m_lessonFolder, CString(lesson.Path().c_str()));
    Comments().clear();
    g_runLessonComment = &RecordComment;
  }
  // The lesson folder is cleared because the temporary folder it names belongs to this test alone,
  // and the pending window kind because the stop test sets it.
  void TearDown() override {
    theApp.m_windowStack.clear();
    SetLocked(&appTavLumora::m_lessonFolder, CString());
    SetLocked(&appTavLumora::m_pendingWindowKind, 0);
    g_runLessonComment = nullptr;
  }

  // Logged in with the activity: 0 nothing, 35 a text delivery being marked, 39 shared.
  void Session(int activity) {
    // Fatal assertions need a function returning void, so the delivery's id is handed over through
    // the member reading rather than as a result.
    ASSERT_TRUE(fixture.LogIn());
    // Both 35 and 39 pass through a started delivery, since sharing is reached only from marking;
    // activity 0 stops at the login.
    if (activity >= ActTextMarking) {
      char start[] = "1&distributionTextPath=C:\\texts\\a.txt";
      theApp.ServerRequest(31, start);  // answers 0; the reply names the delivery
      theApp.ServerRequest(0);
      reading = Locked(&appTavLumora::m_socialReadingId);
      ASSERT_FALSE(reading.IsEmpty());
      // The application keeps the delivery twice, as text and as a number, and the two must agree:
      // an id of "12" has to go with activity number 12.
      ASSERT_EQ(atoi(reading), Locked(&appTavLumora::m_activityNumber));
    }
    // Request 35 closes the delivery and moves the session on to sharing, here without any dialog
    // being involved.
    if (activity == ActTextSharing) {
      ASSERT_EQ(1, theApp.ServerRequest(35));
    }
    ASSERT_EQ(activity, Locked(&appTavLumora::m_activity));
    // Drops the requests of the set-up, so that what a test counts later comes from the dialog
    // alone.
    fixture.server.ClearRequests();
  }
  // The "at" of each text-delivery request, in order, without the look the session check
  // takes at the delivery.
  std::vector<std::string> TextRequests() {
    // A poll asks for "findLessonInfo" too, so polls don't show up in this list. The test that
    // counts them goes through the server's requests itself.
    std::vector<std::string> seen;
    for (const auto& r : fixture.server.Requests())
      if (r.path.find(kTextPath) != std::string::npos && r.Field("at") != "findLessonInfo")
        seen.push_back(r.Field("at"));
    return seen;
  }
  // There is no break on a match, so the last request wins when several fit. "(none)" means that
  // no such request came, which an empty field could not tell apart.
  std::string LastField(const char* at, const char* field) {
    std::string value = "(none)";
    for (const auto& r : fixture.server.Requests())
      if (r.path.find(kTextPath) != std::string::npos && r.Field("at") == at) value = r.Field(field);
    return value;
  }
  // Needed at the end of each turn of a case loop, because the next Session logs in again within
  // the same test. Requests are read before this call, as it ends the session with a request of
  // its own.
  void EndSession() {
    theApp.ServerRequest(39);
    SchoolServerFixture::ResetState();
  }

  SchoolServerFixture fixture;
  TempFolder lesson;
  // Id of the delivery that Session started last; Session(0) leaves it as it was.
  CString reading;
};

// One run for each activity. The buttons shown, the requests sent and the file written all depend
// on it: with no activity the settings button sends nothing and writes nothing, and while sharing
// only collecting is off.
TEST_F(TextMarkTest, ShareDialogButtonsAndCommandsFollowTheActivity) {
  struct Case {
    int activity;
    bool shareModeShown;
    bool collectShown;
    const char* button7;
    std::vector<std::string> collect;   // requests of "回収"
    std::vector<std::string> settings;  // requests of "設定"
    bool fileWritten;
    const char* shot;
  } cases[] = {
      {0, true, true, "記録情報", {}, {}, false, nullptr},
      {35, true, true, "記録情報", {"collectUserData"}, {"updateShareOption"}, true, "CTextMkShare.png"},
      {39, false, false, "終了", {}, {"updateShareOption"}, true, "CTextMkShare_share.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activity);
    Session(c.activity);
    // The row before may have left a file with sc2 and the name ticked. Without the deletion the
    // dialog would open with those boxes set, and the check that activity 0 writes no file would
    // find the old one.
    DeleteFileA((lesson / "Share.ini").c_str());
    BoxDriver driver;
    // shot starts as true so that a row without a picture name passes the check below.
    bool shareMode = false, collect = false, close = false, settings = false, shot = true;
    CString button7;
    std::vector<std::string> collected, set;
    // The step runs inside DoModal, while the dialog is alive. It only gathers values in locals,
    // and they are compared once the dialog is gone.
    driver.Then([&](CWnd* box) {
      shareMode = BoxDriver::Visible(box, M::IDC_SHARE_MODE);
      collect = BoxDriver::Visible(box, M::IDC_COLLECT);
      close = BoxDriver::Visible(box, M::IDC_CLOSE);
      settings = BoxDriver::Visible(box, M::IDC_SETTINGS);
      button7 = BoxDriver::Text(box, M::IDC_FINISH);
      if (c.shot) shot = Shot(box, c.shot);
      fixture.server.ClearRequests();
      // Sent as a command rather than clicked, because the button is hidden while sharing. The
      // handler itself must send nothing in that state.
      box->SendMessage(WM_COMMAND, MAKEWPARAM(M::IDC_COLLECT, BN_CLICKED), 0);
      collected = TextRequests();
      fixture.server.ClearRequests();
      // Ids 824 to 828 are sc1 to sc5 and 829 is the student name, so ticking 825 and 829 must
      // give sc2=true and dispStudentName=true.
      box->CheckDlgButton(825, BST_CHECKED);
      box->CheckDlgButton(829, BST_CHECKED);
      box->SendMessage(WM_COMMAND, MAKEWPARAM(M::IDC_SETTINGS, BN_CLICKED), 0);
      set = TextRequests();
      BoxDriver::Click(box, M::IDC_CLOSE);
    });
    Failsafe(driver);
    CTextMkShare dialog(0);
    dialog.DoModal();
    EXPECT_EQ(c.shareModeShown, shareMode);
    EXPECT_EQ(c.collectShown, collect);
    EXPECT_TRUE(close);
    EXPECT_TRUE(settings);
    EXPECT_STREQ(c.button7, button7);
    EXPECT_TRUE(shot);
    EXPECT_EQ(c.collect, collected);
    EXPECT_EQ(c.settings, set);
    if (!c.settings.empty()) {
      EXPECT_EQ("sc1=false,sc2=true,sc3=false,sc4=false,sc5=false,dispStudentName=true",
                LastField("updateShareOption", "shareOption"));
    }
    const std::string file = lesson.Read("Share.ini");
    EXPECT_EQ(c.fileWritten, !file.empty());
    if (c.fileWritten) {
      // The file holds the options as 0 or 1 and calls the last one "name", unlike the text for
      // the server with true, false and dispStudentName. Each line is looked for on its own, so
      // their order is left open.
      for (const char* line : {"sc1=0", "sc2=1", "sc3=0", "sc4=0", "sc5=0", "name=1"})
        EXPECT_NE(std::string::npos, file.find(line)) << line;
    }
    // The dialog must have taken its own entry off the stack again by the time DoModal returns.
    EXPECT_EQ(1u, theApp.CopyWindowStack().size());
    EndSession();
  }
}

TEST_F(TextMarkTest, ShareDialogOpensWithTheLessonsOptionsWhereOnlyOneTicks) {
  Session(ActTextMarking);
  // Written before the dialog is made, since the boxes are set when it opens. The values 2 and x
  // are there to show that anything other than 1 leaves a box clear.
  lesson.Write("Share.ini", "[Config]\r\nsc1=1\r\nsc2=2\r\nsc3=1\r\nsc4=0\r\nsc5=x\r\nname=1\r\n");
  BoxDriver driver;
  std::vector<bool> ticked;
  driver.Then([&](CWnd* box) {
    // Box 824 + i lands at index i, so the expected list reads sc1 to sc5 and then the name.
    for (int id = 824; id <= 829; ++id) ticked.push_back(Checked(box, id));
    BoxDriver::Click(box, M::IDC_CLOSE);
  });
  Failsafe(driver);
  CTextMkShare dialog(0);
  dialog.DoModal();
  EXPECT_EQ((std::vector<bool>{true, false, true, false, false, true}), ticked);
  EndSession();
}

// The lesson folder named by a path of exactly length characters with "Share.ini" added:
// the real folder with "." steps (and one "x\.." step for an odd count) put in.
std::string LessonFolderNamingShareIniAt(const std::string& real, size_t length) {
  std::string folder = real;
  // 9 is the length of "Share.ini". The length asked for must be at least real.size() + 9, and 5
  // more for an odd rest, because the subtraction is unsigned. With a real path of 40 characters,
  // 259 leaves 210, which is 105 steps of two.
  size_t rest = length - 9 - real.size();
  if (rest % 2) {
    // These five characters turn an odd rest into an even one: 260 with a 40-character path leaves
    // 211, then 206, or 103 steps. Windows resolves ".." in the text of the path, so no folder x
    // has to exist.
    folder += "x\\..\\";
    rest -= 5;
  }
  // Counts down by two and ends exactly at zero, which holds only because rest is even by now. The
  // real path must end in a backslash for the first step to attach properly.
  for (; rest; rest -= 2) folder += ".\\";
  return folder;
}

// MAX_PATH is 260 characters including the closing null, so a name of 259 is the longest that fits
// and 260 is the first that doesn't.
TEST_F(TextMarkTest, ShareIniNamesLongerThanTheBufferAreNeitherReadNorWritten) {
  struct Case {
    size_t length;  // of the whole file name
    bool used;
  } cases[] = {{259, true}, {260, false}, {300, false}};
  ShareOptions all;
  for (bool& colour : all.colour) colour = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // Put back for each row. sc1=1 then shows whether the file was read, and sc5=1 can come only
    // from WriteShareOptions.
    lesson.Write("Share.ini", "[Config]\r\nsc1=1\r\n");
    const std::string folder = LessonFolderNamingShareIniAt(lesson.Path(), c.length);
    SetLocked(&appTavLumora::m_lessonFolder, CString(folder.c_str()));
    CString path;
    EXPECT_EQ(c.used, ShareOptionsPath(path));
    // The path is filled in at full length even when the function reports that it can't be used.
    EXPECT_EQ(c.length, static_cast<size_t>(path.GetLength()));
    EXPECT_EQ(c.used, ReadShareOptions().colour[0]);
    WriteShareOptions(all);
    // Looks at the file through the short path, which names the same file as the padded one, so a
    // refused write shows as unchanged content.
    EXPECT_EQ(c.used, lesson.Read("Share.ini").find("sc5=1") != std::string::npos);
  }
}

// "Share.ini" lies in the lesson folder however its name ends; without a lesson folder the
// options are neither read nor written (a bare name is a file of the Windows folder).
TEST_F(TextMarkTest, ShareIniLiesInTheLessonFolderOrNowhere) {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string stray = std::string(windows) + "\\Share.ini";
  // A file left in the Windows folder by something else would make the check below fail for no
  // reason of this test.
  DeleteFileA(stray.c_str());
  const std::string withSlash = lesson.Path();
  struct Case {
    const char* name;
    std::string folder;
    bool used;
  } cases[] = {{"trailing backslash", withSlash, true},
               {"no trailing backslash", withSlash.substr(0, withSlash.size() - 1), true},
               {"no lesson folder", "", false}};
  ShareOptions all;
  for (bool& colour : all.colour) colour = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lesson.Write("Share.ini", "[Config]\r\nsc1=1\r\n");
    SetLocked(&appTavLumora::m_lessonFolder, CString(c.folder.c_str()));
    EXPECT_EQ(c.used, ReadShareOptions().colour[0]);
    WriteShareOptions(all);
    EXPECT_EQ(c.used, lesson.Read("Share.ini").find("sc5=1") != std::string::npos);
    // Checked after every row, because a write through a bare file name would succeed quietly in
    // the Windows folder and leave the lesson's file looking merely unchanged.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(stray.c_str()));
  }
  DeleteFileA(stray.c_str());
}

// Agreeing always switches to sharing; the first argument of the dialog decides only whether the
// board is told to rebuild. Declining changes neither the session nor the board.
TEST_F(TextMarkTest, ShareModeRebuildsTheBoardUnlessItShowsItsOwnTextDisplay) {
  struct Case {
    int fromBoardTextMode;
    int answer;  // to "テキスト配信を締切り、共有モードにしますか?"
    int rebuilds;
    bool shareModeAfter;
  } cases[] = {{0, IDOK, 1, true}, {1, IDOK, 0, true}, {0, IDCANCEL, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromBoardTextMode << " " << c.answer);
    Session(ActTextMarking);
    // Static because a member function of the local struct can't use an automatic variable of the
    // test. It outlives each turn of the loop, hence the reset on the next line.
    static int rebuilds;
    rebuilds = 0;
    // Plays the collection board: a real window set as the application's main window, counting the
    // rebuild commands that reach it and passing every command on to CWnd.
    struct Board : CWnd {
      Board() {
        CreateEx(0, AfxRegisterWndClass(0), "board", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr);
      }
      ~Board() override { DestroyWindow(); }
      BOOL OnCommand(WPARAM w, LPARAM l) override {
        if (LOWORD(w) == M::kRebuildGrid) ++rebuilds;
        return CWnd::OnCommand(w, l);
      }
    } board;
    // board is destroyed at the end of this turn, so the former main window has to be back in
    // place before then.
    CWnd* mainBefore = theApp.m_pMainWnd;
    theApp.m_pMainWnd = &board;
    BoxDriver driver;
    CString question;
    bool shareButton = true;
    CString button7;
    driver.Then([&](CWnd* box) { BoxDriver::Click(box, M::IDC_SHARE_MODE); });
    driver.When(MessageBoxShown, [&](CWnd* box) {
      question = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
      BoxDriver::Click(box, c.answer);
    });
    // Looks at the same dialog after the question was answered: once sharing, the share button is
    // gone and button 7 has turned from recording into finishing.
    driver.Then([&](CWnd* box) {
      shareButton = BoxDriver::Visible(box, M::IDC_SHARE_MODE);
      button7 = BoxDriver::Text(box, M::IDC_FINISH);
      BoxDriver::Click(box, M::IDC_CLOSE);
    });
    Failsafe(driver);
    CTextMkShare dialog(c.fromBoardTextMode);
    dialog.DoModal();
    // A rebuild command that was posted may still wait in the queue when DoModal returns. Emptying
    // the queue delivers it to the board before the count is compared.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    theApp.m_pMainWnd = mainBefore;
    EXPECT_STREQ("テキスト配信を締切り、共有モードにしますか?", question);
    EXPECT_EQ(c.rebuilds, rebuilds);
    EXPECT_EQ(!c.shareModeAfter, shareButton);
    EXPECT_STREQ(c.shareModeAfter ? "終了" : "記録情報", button7);
    EXPECT_EQ(c.shareModeAfter ? int(ActTextSharing) : int(ActTextMarking), Locked(&appTavLumora::m_activity));
    EndSession();
  }
}

TEST_F(TextMarkTest, ButtonSevenFinishesInShareModeElseRecordsTheComment) {
  struct Case {
    int activity;
    int answer;  // to "テキストマーキングを終了しますか?", 0 when none comes
    bool closes;
    std::vector<std::string> comments;
    int finishes;
  } cases[] = {
      {ActTextSharing, IDOK, true, {}, 1},
      {ActTextSharing, IDCANCEL, false, {}, 0},
      {ActTextMarking, 0, false, {"without parent"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.activity << " " << c.answer);
    Session(c.activity);
    Comments().clear();
    BoxDriver driver;
    CString question;
    bool open = false;
    driver.Then([&](CWnd* box) { BoxDriver::Click(box, M::IDC_FINISH); });
    // With answer 0 no step for a question is set up, and question must stay empty.
    if (c.answer)
      driver.When(MessageBoxShown, [&](CWnd* box) {
        question = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
        BoxDriver::Click(box, c.answer);
      });
    // Reached only if the dialog outlives the button. When finishing was confirmed the dialog is
    // already closed, the step never runs and open stays false.
    driver.When(NoMessageBoxShown, [&](CWnd* box) {  // still open
      open = true;
      BoxDriver::Click(box, M::IDC_CLOSE);
    });
    Failsafe(driver);
    CTextMkShare dialog(0);
    dialog.DoModal();
    EXPECT_STREQ(c.answer ? "テキストマーキングを終了しますか?" : "", question);
    EXPECT_EQ(!c.closes, open);
    const std::vector<std::string> requests = TextRequests();
    // Counted before EndSession, so that ending the session for the next row can't be taken for
    // the button's doing.
    EXPECT_EQ(c.finishes, static_cast<int>(std::count(requests.begin(), requests.end(), "finish")));
    EXPECT_EQ(c.comments.size(), Comments().size());
    EndSession();
  }
}

// The list comes by itself only if the box is ticked, someone is logged in and the submissions
// equal the logged-in count. 11/12 falls short, and 0/0 is equal but must not list for an empty
// class.
TEST_F(TextMarkTest, EverySubmissionOfTheLoggedInListsByItself) {
  struct Case {
    int loggedIn;
    int submitted;
    bool autoList;
    const char* label;
    bool lists;
    const char* shot;
  } cases[] = {
      {12, 12, true, "12/12", true, nullptr},
      {12, 11, true, "11/12", false, "CTextMarkStart.png"},
      {12, 12, false, "12/12", false, nullptr},
      {0, 0, true, "0/0", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Session(ActTextMarking);
    std::vector<std::string> ids;
    // Makes ids s1, s2 and so on, one per submission; their number is the first figure of the
    // label and loggedIn the second.
    for (int i = 0; i < c.submitted; ++i) ids.push_back("s" + std::to_string(i + 1));
    fixture.server.SetClassProgress({c.loggedIn, 0, ids});
    BoxDriver driver;
    CString label;
    bool shot = true, stillOpen = false;
    driver.Then([&](CWnd* box) {
      if (c.autoList) BoxDriver::Click(box, T::IDC_AUTO_LIST);
    });
    // A separate step after the click on the automatic box, so the poll already finds the choice
    // made. The label is read straight after the poll.
    driver.Then([&](CWnd* box) {
      Tick(box);
      label = BoxDriver::Text(box, T::IDC_SUBMITTED);
      if (c.shot) shot = Shot(box, c.shot);
    });
    // If the list came by itself the dialog is gone and neither this step nor the next one runs.
    // Otherwise cancelling brings up the stop question, which the next step confirms to end the
    // run.
    driver.When(NoMessageBoxShown, [&](CWnd* box) {  // nothing may ask here
      stillOpen = true;
      box->SendMessage(WM_COMMAND, IDCANCEL);
    });
    driver.When(MessageBoxShown, [&](CWnd* box) {
      BoxDriver::Click(box, IDOK);  // "テキスト配信を中止しますか?"
    });
    Failsafe(driver);
    CTextMarkStart dialog;
    const INT_PTR result = dialog.DoModal();
    EXPECT_STREQ(c.label, label);
    EXPECT_TRUE(shot);
    EXPECT_EQ(std::string(reading.GetString()), LastField("findLessonInfo", "socialReadingId"));
    EXPECT_EQ(c.lists ? T::kResultList : T::kResultStop, result);
    EXPECT_EQ(!c.lists, stillOpen);
    // The automatic list also switches the session to sharing, and does so without the question
    // that the list button asks.
    EXPECT_EQ(c.lists, Locked(&appTavLumora::m_activity) == ActTextSharing);
    EXPECT_EQ(c.lists ? 1 : 0, dialog.m_automatic);
    EndSession();
  }
}

TEST_F(TextMarkTest, NoPollStartsWhileTheLastOneWaits) {
  Session(ActTextMarking);
  // The failure box pumps the dialog's messages: its timer comes again while it is up.
  static int boxes;
  // Kept so that the fixture's own handling of message boxes can be put back once the dialog has
  // closed.
  const AppBoxHook fixtureHook = g_appBoxHook;
  // Called in place of the failure box, from within the failing poll. It sends another timer
  // message at that very moment, as a real box would let through. boxes is static because a lambda
  // used as a function pointer can't capture.
  g_appBoxHook = [](const char*, unsigned) {
    ++boxes;
    if (CWnd* top = BoxDriver::TopBox()) Tick(top);
    return IDOK;
  };
  BoxDriver driver;
  // Stays at -1 if the step never ran, which differs from a run that sent no poll.
  int polls = -1;
  driver.Then([&](CWnd* box) {
    standin::Fault fault;
    fault.kind = standin::Fault::Kind::Status;
    fixture.server.SetFault("classworkteacher/social-reading-start-async.action", fault);
    fixture.server.ClearRequests();
    boxes = 0;
    // When this returns, the poll, its failure box and the timer message sent from within the box
    // are all over, so the requests can be counted.
    Tick(box);
    polls = 0;
    for (const auto& r : fixture.server.Requests()) polls += r.Field("at") == "findLessonInfo";
    // The fault would otherwise also hit the requests that follow while the dialog is being
    // closed.
    fixture.server.ClearFaults();
    BoxDriver::Click(box, T::IDC_LIST);
  });
  driver.When(MessageBoxShown, [&](CWnd* box) { BoxDriver::Click(box, IDCANCEL); });
  Failsafe(driver);
  CTextMarkStart dialog;
  EXPECT_EQ(T::kResultList, dialog.DoModal());
  g_appBoxHook = fixtureHook;
  // A second poll would have failed as well and raised a second box, so both counts have to be
  // one.
  EXPECT_EQ(1, polls);
  EXPECT_EQ(1, boxes);
  EndSession();
}

// Declining the question keeps the delivery open for marking but still ends with the list. A
// session that is already shared has nothing to close and gets no question.
TEST_F(TextMarkTest, ListAsksUnlessAutomaticAndEndsWithTheListEitherWay) {
  struct Case {
    int activity;
    int answer;  // 0: no question comes
    int sharingAfter;
  } cases[] = {{ActTextMarking, IDOK, ActTextSharing}, {ActTextMarking, IDCANCEL, ActTextMarking}, {ActTextSharing, 0, ActTextSharing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.activity << " " << c.answer);
    Session(c.activity);
    BoxDriver driver;
    CString question, cancelCaption;
    driver.Then([&](CWnd* box) { BoxDriver::Click(box, T::IDC_LIST); });
    if (c.answer)
      driver.When(MessageBoxShown, [&](CWnd* box) {
        question = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
        cancelCaption = BoxDriver::Text(box, IDCANCEL);
        BoxDriver::Click(box, c.answer);
      });
    Failsafe(driver);
    CTextMarkStart dialog;
    EXPECT_EQ(T::kResultList, dialog.DoModal());
    EXPECT_STREQ(c.answer ? "テキスト配信を締切り、共有モードにしますか?" : "", question);
    EXPECT_STREQ(c.answer ? "いいえ" : "", cancelCaption);
    EXPECT_EQ(c.sharingAfter, Locked(&appTavLumora::m_activity));
    EndSession();
  }
}

// The question and the "finish" request belong to a stop by the teacher in a running session. In
// the other rows the dialog closes silently and the session is left alone, though the result is
// the same kResultStop.
TEST_F(TextMarkTest, StopAsksInASessionAndOnlyClosesForThePeerOrTheClosingOfScreens) {
  struct Case {
    const char* name;
    int activity;
    int pendingAtOpen;    // the peer's screen being mirrored
    int pendingAtCancel;  // set by the closing of screens
    int answer;           // to "テキスト配信を中止しますか?", 0 when none may come
    bool closes;
    int finishes;
  } cases[] = {
      {"session, yes", ActTextMarking, 0, 0, IDOK, true, 1},
      {"session, cancel stays open", ActTextSharing, 0, 0, IDCANCEL, false, 0},
      {"no session closes at once", ActNone, 0, 0, 0, true, 0},
      {"mirror of the peer", ActTextMarking, WindowKindTextMarkStart, 0, 0, true, 0},
      {"closing of screens", ActTextMarking, 0, WindowKindCapScreen, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session(c.activity);
    SetLocked(&appTavLumora::m_pendingWindowKind, c.pendingAtOpen);
    BoxDriver driver;
    CString question;
    bool open = false;
    int pendingAfterOpen = -1;
    driver.Then([&](CWnd* box) {
      // The dialog must have taken the pending kind on opening, so 0 is expected here. Only then
      // is the value for the cancel put in place.
      pendingAfterOpen = Locked(&appTavLumora::m_pendingWindowKind);
      SetLocked(&appTavLumora::m_pendingWindowKind, c.pendingAtCancel);
      // Posted, not sent, so this step returns before the dialog handles the cancel. Posted
      // messages keep their order, so IDCLOSE arrives after IDCANCEL.
      box->PostMessage(WM_COMMAND, IDCANCEL);
      if (c.pendingAtCancel) box->PostMessage(WM_COMMAND, IDCLOSE);
    });
    if (c.answer)
      driver.When(MessageBoxShown, [&](CWnd* box) {
        question = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
        BoxDriver::Click(box, c.answer);
      });
    // Only the row that declines to stop gets here. It runs in sharing, where the list button asks
    // nothing, so one click is enough to close the dialog.
    driver.When(NoMessageBoxShown, [&](CWnd* box) {  // still open
      open = true;
      BoxDriver::Click(box, T::IDC_LIST);
    });
    Failsafe(driver);
    CTextMarkStart dialog;
    const INT_PTR result = dialog.DoModal();
    SetLocked(&appTavLumora::m_pendingWindowKind, 0);
    EXPECT_EQ(0, pendingAfterOpen);
    EXPECT_STREQ(c.answer ? "テキスト配信を中止しますか?" : "", question);
    EXPECT_EQ(!c.closes, open);
    EXPECT_EQ(c.closes ? T::kResultStop : T::kResultList, result);
    const std::vector<std::string> requests = TextRequests();
    EXPECT_EQ(c.finishes, static_cast<int>(std::count(requests.begin(), requests.end(), "finish")));
    EXPECT_EQ(1u, theApp.CopyWindowStack().size());
    EndSession();
  }
}

TEST_F(TextMarkTest, ControlOfTheSessionCollectsSetsAndRecords) {
  Session(ActTextMarking);
  DeleteFileA((lesson / "Share.ini").c_str());
  BoxDriver driver;
  std::vector<std::string> collected, set;
  driver.Then([&](CWnd* box) {
    // The request list is still empty of text requests at this point, as Session cleared it and
    // opening adds none that TextRequests reports.
    box->SendMessage(WM_COMMAND, MAKEWPARAM(T::IDC_COLLECT, BN_CLICKED), 0);
    collected = TextRequests();
    fixture.server.ClearRequests();
    // 828 is the fifth colour, so the server must get sc5=true and the file sc5=1, with everything
    // else off.
    box->CheckDlgButton(828, BST_CHECKED);
    box->SendMessage(WM_COMMAND, MAKEWPARAM(T::IDC_SETTINGS, BN_CLICKED), 0);
    set = TextRequests();
    box->SendMessage(WM_COMMAND, MAKEWPARAM(T::IDC_RECORD_INFO, BN_CLICKED), 0);
    // Leaves through the list, with its question declined by the step below; the result is still
    // kResultList.
    BoxDriver::Click(box, T::IDC_LIST);
  });
  driver.When(MessageBoxShown, [&](CWnd* box) { BoxDriver::Click(box, IDCANCEL); });
  Failsafe(driver);
  CTextMarkStart dialog;
  EXPECT_EQ(T::kResultList, dialog.DoModal());
  EXPECT_EQ((std::vector<std::string>{"collectUserData"}), collected);
  EXPECT_EQ((std::vector<std::string>{"updateShareOption"}), set);
  EXPECT_EQ("sc1=false,sc2=false,sc3=false,sc4=false,sc5=true,dispStudentName=false",
            LastField("updateShareOption", "shareOption"));
  EXPECT_NE(std::string::npos, lesson.Read("Share.ini").find("sc5=1"));
  EXPECT_EQ((std::vector<std::string>{"with parent"}), Comments());
  EndSession();
}

}  // namespace
