// The lesson comment dialog: the prefix by the kind of activity, the prepared lines from
// the exchange folder's "comment.txt" or the one beside the program, and what "設定" makes
// of a chosen line and a free text while the dialog stays open.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/tools/RecCommentDlg.h"
#include "tests/support/temp_folder.h"
#include "tests/teacher/app/BoxDriver.h"
#include "tests/teacher/tools/tools_test_support.h"

namespace {

using D = RecCommentDlg;

std::vector<std::string> ListLines(CWnd* box) {
  std::vector<std::string> lines;
  CWnd* list = box->GetDlgItem(D::IDC_COMMENT_CHOICES);
  int n = static_cast<int>(list->SendMessage(LB_GETCOUNT));
  for (int i = 0; i < n; ++i) {
    char text[256] = {};
    list->SendMessage(LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    lines.push_back(text);
    EXPECT_EQ(i, static_cast<int>(list->SendMessage(LB_GETITEMDATA, i))) << "line number as item data";
  }
  return lines;
}

// The dialog has no window kind (it is not on the window stack), so it runs the test's
// steps itself once it is shown.
class DrivenComment : public RecCommentDlg {
 public:
  std::function<void(CWnd*)> steps;

 protected:
  BOOL OnInitDialog() override {
    BOOL result = RecCommentDlg::OnInitDialog();
    SetTimer(kRunSteps, 20);
    return result;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == kRunSteps) {
      if (!IsWindowVisible()) return 0;  // looked at again by the next tick
      KillTimer(kRunSteps);
      if (steps) steps(this);
      return 0;
    }
    return RecCommentDlg::WindowProc(message, wParam, lParam);
  }

 private:
  static constexpr UINT_PTR kRunSteps = 77;  // timer: the steps run once the dialog shows
};

class CommentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    theApp.m_windowStack.clear();
    m_program = theApp.m_programFolder;
    theApp.m_selectImagePath = exchange.Path().substr(0, exchange.Path().size() - 1).c_str();
    theApp.m_programFolder = program.Path().substr(0, program.Path().size() - 1).c_str();
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_lessonFolder = lesson.Path().c_str();
    theApp.m_textMode = 0;
    theApp.m_comment.Empty();
  }
  void TearDown() override {
    theApp.m_programFolder = m_program;
    theApp.m_windowStack.clear();
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_comment.Empty();
    theApp.m_lessonFolder.Empty();
  }

  // Runs the dialog: picks a line (-1 none), types a text, presses "設定", reads what it
  // shows and whether it is still open, then closes it.
  struct Seen {
    std::vector<std::string> lines;
    CString shown;
    INT_PTR result = 0;  // IDCANCEL: it stayed open until "閉じる"
  };
  Seen Run(int pick, const char* text, const char* shot = nullptr) {
    Seen seen;
    DrivenComment dialog;
    dialog.steps = [&, pick, text, shot](CWnd* box) {
      seen.lines = ListLines(box);
      if (pick >= 0) box->GetDlgItem(D::IDC_COMMENT_CHOICES)->SendMessage(LB_SETCURSEL, pick);
      box->SetDlgItemText(D::IDC_COMMENT_FREE, text);
      if (shot) {
        EXPECT_TRUE(Shot(box, shot));
      }
      box->SendMessage(WM_COMMAND, IDOK, 0);
      seen.shown = BoxDriver::Text(box, D::IDC_COMMENT_CURRENT);
      BoxDriver::Click(box, IDCANCEL);
    };
    seen.result = dialog.DoModal();
    return seen;
  }

  TempFolder exchange, program, lesson;
  CString m_program;
};

TEST_F(CommentTest, PrefixChosenLineAndFreeText) {
  exchange.Write("comment.txt", "導入\r\n実験の結果\r\nまとめ\r\n");
  struct Case {
    const char* name;
    int textMode;
    const char* lessonIni;  // null: no "Lesson.ini"
    const char* before;     // the comment when the dialog opens
    int pick;
    const char* text;
    const char* comment;
  } cases[] = {
      {"text mode, line", 1, nullptr, "", 1, "", "[テキスト]実験の結果"},
      {"strokes, line and text", 0, "[Class]\r\nstroke=1\r\n", "", 0, "班ごと", "[ストローク]導入:班ごと"},
      {"pictures, no line, text", 0, "[Class]\r\nstroke=0\r\n", "", -1, "自由", "[画像]:自由"},
      {"no Lesson.ini: pictures", 0, nullptr, "", -1, "", "[画像]"},
      {"comment already set: the line alone", 0, nullptr, "[画像]前の", 2, "", "まとめ"},
      {"comment already set, text only", 0, nullptr, "[画像]前の", -1, "追記", ":追記"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA((lesson.Path() + "Lesson.ini").c_str());
    if (c.lessonIni) lesson.Write("Lesson.ini", c.lessonIni);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_textMode = c.textMode;
      theApp.m_comment = c.before;
    }
    Seen seen = Run(c.pick, c.text, c.textMode == 1 ? "RecCommentDlg.png" : nullptr);
    EXPECT_STREQ(c.comment, theApp.m_comment);
    EXPECT_STREQ(c.comment, seen.shown);
    EXPECT_EQ(IDCANCEL, seen.result) << "\"設定\" keeps the dialog open";
  }
}

// "Lesson.ini" is read from the lesson folder however its name ends; without a lesson
// folder none is read (a bare name is a file of the working folder).
TEST_F(CommentTest, LessonIniIsReadFromTheLessonFolderOnly) {
  TempFolder working;
  working.Write("Lesson.ini", "[Class]\r\nstroke=1\r\n");
  lesson.Write("Lesson.ini", "[Class]\r\nstroke=1\r\n");
  char before[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryA(working.Path().c_str()));
  const std::string withSlash = lesson.Path();
  struct Case {
    const char* name;
    std::string folder;
    const char* comment;
  } cases[] = {{"trailing backslash", withSlash, "[ストローク]"},
               {"no trailing backslash", withSlash.substr(0, withSlash.size() - 1), "[ストローク]"},
               {"no lesson folder", "", "[画像]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_lessonFolder = c.folder.c_str();
      theApp.m_comment.Empty();
    }
    EXPECT_STREQ(c.comment, Run(-1, "").shown);
  }
  SetCurrentDirectoryA(before);
}

// The comment is shared with the blackboard PC's board thread: "設定" writes it only under
// the application's lock. Another thread holds the lock and watches whether the comment
// changes meanwhile (up to a bound), then lets go.
TEST_F(CommentTest, CommentIsWrittenUnderTheApplicationsLock) {
  exchange.Write("comment.txt", "導入\r\n");
  struct Holder {
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE armed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool changedWhileHeld = false;
    static DWORD WINAPI Run(void* self) {
      Holder& h = *static_cast<Holder*>(self);
      WaitForSingleObject(h.armed, 10000);
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      const CString before = theApp.m_comment;
      SetEvent(h.held);
      for (DWORD start = GetTickCount(); GetTickCount() - start < 1000 && !h.changedWhileHeld; Sleep(10))
        h.changedWhileHeld = theApp.m_comment.GetLength() != before.GetLength();
      return 0;
    }
  } holder;
  HANDLE thread = CreateThread(nullptr, 0, &Holder::Run, &holder, 0, nullptr);
  DrivenComment dialog;
  dialog.steps = [&](CWnd* box) {
    box->GetDlgItem(D::IDC_COMMENT_CHOICES)->SendMessage(LB_SETCURSEL, 0);
    SetEvent(holder.armed);
    WaitForSingleObject(holder.held, 10000);
    box->SendMessage(WM_COMMAND, IDOK, 0);  // waits for the lock
    BoxDriver::Click(box, IDCANCEL);
  };
  dialog.DoModal();
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  CloseHandle(holder.held);
  CloseHandle(holder.armed);
  EXPECT_FALSE(holder.changedWhileHeld);
  EXPECT_STREQ("[画像]導入", theApp.m_comment);
}

TEST_F(CommentTest, ChoicesComeFromTheExchangeFolderElseBesideTheProgram) {
  const std::string seventy(70, 'x');
  struct Case {
    const char* name;
    const char* exchangeFile;  // null: none
    const char* programFile;
    std::vector<std::string> lines;
  } cases[] = {
      {"exchange folder's file, third line empty", "一\r\n二\r\n\r\n四\r\n", "別\r\n", {"一", "二"}},
      {"exchange folder's file missing", nullptr, "別\r\n", {"別"}},
      {"exchange folder's file gives no line", "\r\n一\r\n", "別\r\n", {"別"}},
      {"neither", nullptr, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA((exchange.Path() + "comment.txt").c_str());
    DeleteFileA((program.Path() + "comment.txt").c_str());
    if (c.exchangeFile) exchange.Write("comment.txt", c.exchangeFile);
    if (c.programFile) {
      program.Write("comment.txt", c.programFile);
    }
    EXPECT_EQ(c.lines, Run(-1, "").lines);
  }
  exchange.Write("comment.txt", seventy + "\r\n");
  EXPECT_EQ(std::vector<std::string>{std::string(64, 'x')}, Run(-1, "").lines) << "a 70-byte line is cut to 64";
}

}  // namespace
