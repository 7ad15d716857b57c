// The real text-marking screen (dialog 204 from the program's resources) against the
// stand-in school server, run modally on the virtual display and driven by the messages
// Windows sends it: drags of the mouse (pen and touch arrive promoted to them) in both
// text directions with the marks read back from the screen's pixels, taps on marks with
// their boxes, erase-all, text editing, sending (asked and forced), the confirmation page's
// link filter, a display change, the session's end and the recovery file across openings.
#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "../../support/ModalSteps.h"
#include "../app/app_test_support.h"
#include "../ui/box_test_support.h"
#include "standin/schoolserver/SchoolServer.h"
#include "stroke/FileMap.h"
#include "student/app/AtomicFile.h"
#include "student/app/SchoolClient.h"
#include "student/app/ServerReplies.h"
#include "student/app/TextMarks.h"
#include "student/app/appTablet.h"
#include "student/app/d2dControllerSocialReading.h"
#include "student/app/dlgSocialReading.h"
#include "student/app/resource.h"
#include "student/ui/d2dSceneApCommentBox.h"
#include "textmark_test_support.h"

using standin::RecordedRequest;
using standin::SchoolServer;

namespace {

// Colours are 0xRRGGBB: Show prints them as six hex digits and ViewPixels takes red from bits 16
// to 23, so red reads FF0000 in the expected strings.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

std::wstring W(const std::string& utf8) {
  std::wstring text;
  replies::DecodeUtf8(utf8, &text);
  return text;
}

// Answers the screen's boxes from queues. Each box is recorded first, then WhileOpen may change
// the display, and the answer is taken last, so the change arrives while the screen still waits.
// An empty queue leaves the box: 2 from Ask and EditText, -1 from Choose.
class FakePrompts : public ITextMarkPrompts {
 public:
  int Ask(HWND, const wchar_t* title, const wchar_t* text, const wchar_t*, const wchar_t*) override {
    asked.push_back(std::wstring(title) + L"/" + text);
    WhileOpen();
    return Next(&answers, 2);
  }
  int Choose(HWND, const wchar_t* title, const std::vector<std::wstring>& rows) override {
    // The record is "title/row0,row1", so a menu must have at least two rows; further rows are not
    // recorded.
    asked.push_back(std::wstring(title) + L"/" + rows[0] + L"," + rows[1]);
    WhileOpen();
    return Next(&choices, -1);
  }
  int EditText(HWND owner, bool large, int picture, const wchar_t* title, const std::wstring& caption,
               std::wstring* text) override {
    // The text is recorded as the box receives it, before an edit replaces it. A mark without a
    // comment therefore leaves a record that ends in a slash.
    asked.push_back(std::wstring(title) + L"/" + caption + L"/" + *text);
    pictures.push_back(picture);
    WhileOpen();
    // With real set, the program's own box opens and its result is passed on; the edits queue is
    // then not used.
    if (real) return real->EditText(owner, large, picture, title, caption, text);
    if (edits.empty()) return 2;
    *text = edits.front();
    edits.pop_front();
    return 1;
  }
  // Notices stay out of asked, so the question counts and the indices for displayChangeAt do not
  // shift when one is shown.
  void Notice(HWND, const wchar_t* text) override { notices.push_back(text); }

  std::vector<std::wstring> asked, notices;
  std::vector<int> pictures;
  std::deque<int> answers, choices;
  // Each entry answers one EditText box with 1 and becomes its new text.
  std::deque<std::wstring> edits;
  ITextMarkPrompts* real = nullptr;  // the program's boxes, for the comment box's picture
  // The display changes under the question of this index (0 first), sent to this window.
  size_t displayChangeAt = SIZE_MAX;
  HWND screen = nullptr;

 private:
  void WhileOpen() {
    // The question was pushed just before, so index 0 matches at size 1. With the default SIZE_MAX
    // the sum wraps to 0, which the size can't be here, so no change is sent. SendMessageW returns
    // after the window has handled the message, thus before the box is answered.
    if (asked.size() == displayChangeAt + 1 && screen) SendMessageW(screen, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
  }
  static int Next(std::deque<int>* queue, int otherwise) {
    if (queue->empty()) return otherwise;
    const int a = queue->front();
    queue->pop_front();
    return a;
  }
};

using Screen = ModalSteps<dlgSocialReading>;

d2dControllerSocialReading* Controller(const Screen& s) { return s.GetSocialReadingController(); }
// Marking and View give null as long as a link before them is missing, so a step can test View(s)
// while the screen is still being built.
d2dSceneSocialReading* Marking(const Screen& s) { return Controller(s) ? Controller(s)->GetMarkingScene() : nullptr; }
d2dControlSocialReading* View(const Screen& s) { return Marking(s) ? Marking(s)->GetView() : nullptr; }

// One group per mark in the view's order, for example "(0,3,FF0000,memo)" for three characters
// from the first one. Comment characters outside ASCII become '?', one for each UTF-16 unit. No
// marks give "".
std::string Show(const std::vector<TextMarkRange>& marks) {
  std::string s;
  for (const TextMarkRange& m : marks) {
    char line[64];
    snprintf(line, sizeof line, "(%d,%d,%06X,", m.start, m.length, m.colour);
    s += line;
    for (char16_t c : m.comment) s += c < 0x80 ? static_cast<char>(c) : '?';
    s += ")";
  }
  return s;
}

// A drag over the text from the first half of one character to the second half of another
// (either order), as mouse messages.
bool Drag(Screen& s, int from, int to) {
  d2dControlSocialReading* view = View(s);
  POINT a, b;
  if (!view || !view->CharacterCentre(from, &a) || !view->CharacterCentre(to, &b)) return false;
  // Characters follow each other down a column in vertical text, so there the offsets go to y,
  // otherwise to x.
  const bool vertical = view->IsVertical();
  const int sign = from <= to ? 1 : -1;
  // The character's first half lies left of its centre (above it in a column).
  (vertical ? a.y : a.x) -= 8 * sign;
  (vertical ? b.y : b.x) += 8 * sign;
  s.Send(WM_LBUTTONDOWN, MK_LBUTTON, ui_test::At(a.x, a.y));
  // A move halfway comes before the move to the end, so the drag passes through a point between
  // its ends.
  s.Send(WM_MOUSEMOVE, MK_LBUTTON, ui_test::At((a.x + b.x) / 2, (a.y + b.y) / 2));
  s.Send(WM_MOUSEMOVE, MK_LBUTTON, ui_test::At(b.x, b.y));
  s.Send(WM_LBUTTONUP, 0, ui_test::At(b.x, b.y));
  return true;
}

// Press and release at one point without a move, which the screen takes as a tap and not as a
// drag. The boxes a tap opens are answered before it returns, so callers check the marks straight
// after. ASSERT_TRUE leaves just this helper when the character has no centre; the calling step
// goes on.
void Tap(Screen& s, int character) {
  POINT p;
  ASSERT_TRUE(View(s)->CharacterCentre(character, &p));
  s.Send(WM_LBUTTONDOWN, MK_LBUTTON, ui_test::At(p.x, p.y));
  s.Send(WM_LBUTTONUP, 0, ui_test::At(p.x, p.y));
}

// Presses the control of the marking scene with this id. The scene must exist, and a box the
// button opens is over when Click returns.
void Click(Screen& s, int id) {
  const POINT at = box_test::CentreOf(Marking(s), id);
  s.Send(WM_LBUTTONDOWN, MK_LBUTTON, ui_test::At(at.x, at.y));
  s.Send(WM_LBUTTONUP, 0, ui_test::At(at.x, at.y));
}

// Pixels of a colour inside the text view as the screen shows it.
int ViewPixels(Screen& s, uint32_t rgb, const wchar_t* screenshot = nullptr) {
  box_test::WindowShot shot;
  if (screenshot) box_test::SaveWindowPng(s.m_hWnd, screenshot, &shot);
  else shot = box_test::CaptureWindow(s.m_hWnd);
  RECT window;
  GetWindowRect(s.m_hWnd, &window);
  POINT origin = {0, 0};
  ClientToScreen(s.m_hWnd, &origin);
  const D2D1_RECT_F r = View(s)->GetRect();
  // Each channel may differ by up to 23, so 240 still counts as 255 but 231 does not.
  auto close = [](int a, int b) { return a - b < 24 && b - a < 24; };
  int count = 0;
  for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y)
    for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x) {
      const int sx = x + origin.x - window.left, sy = y + origin.y - window.top;
      // Points of the view outside the capture are skipped, which keeps the index below within the
      // buffer.
      if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
      // Three bytes a pixel, in the order blue, green, red, with no padding between rows. The
      // product is taken in size_t.
      const BYTE* p = &shot.bgr[(static_cast<size_t>(sy) * shot.width + sx) * 3];
      if (close(p[2], (rgb >> 16) & 0xFF) && close(p[1], (rgb >> 8) & 0xFF) && close(p[0], rgb & 0xFF)) ++count;
    }
  return count;
}

// Each test gets its own server, prompts and profile, while the folder is shared by the suite.
// Program-wide settings made in SetUp are taken back in TearDown.
class TextMarking : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Recovery files go to a folder of this test program alone.
    s_folder = ui_test::TempDir() + L"\\";
    // Windows looks at TMP before TEMP when it picks the temporary folder, so both are pointed
    // here. RecoveryFile builds its paths on the same folder.
    SetEnvironmentVariableW(L"TMP", s_folder.c_str());
    SetEnvironmentVariableW(L"TEMP", s_folder.c_str());
  }
  // The folder name carries a closing backslash for joining file names; it is cut off here because
  // the folder itself is meant.
  static void TearDownTestSuite() { ui_test::RemoveDir(s_folder.substr(0, s_folder.size() - 1)); }

  void SetUp() override {
    // The server must run before its address is handed to the program. If it does not start, the
    // test body is skipped, but TearDown still runs.
    ASSERT_TRUE(server.Start(0));
    theTabletApp.SetBaseUrl(W(server.BaseUrl()).c_str());
    profile = s_folder + L"config.ini";
    // A profile left by the test before is deleted, so the font written below is the one setting
    // in it.
    DeleteFileW(profile.c_str());
    theTabletApp.UseProfileFile(profile.c_str());
    // A font the virtual display has, for both directions.
    WritePrivateProfileStringW(L"worksheet", L"font", L"IPAGothic", profile.c_str());
    theTabletApp.m_maximize = false;
    SetDefaultTextMarkPrompts(&prompts);
    // Wine's DirectWrite has no hit tests (E_NOTIMPL): the horizontal view maps points and
    // ranges through ones computed from the layout's line and cluster metrics instead.
    SetTextLayoutHitTestsForTest(&tm_test::kMetricHitTests);
    // The folder outlives a test, so recovery files of earlier tests are deleted here; otherwise
    // an opening could find their marks. The prefix compared is nine characters long.
    for (const std::wstring& name : ui_test::FilesIn(s_folder.substr(0, s_folder.size() - 1)))
      if (name.compare(0, 9, L"pallv_tm_") == 0) DeleteFileW((s_folder + name).c_str());
  }
  void TearDown() override {
    // The program holds a pointer to this fixture's prompts, which are destroyed with it, so the
    // pointer is taken back first.
    SetDefaultTextMarkPrompts(nullptr);
    SetTextLayoutHitTestsForTest(nullptr);
    // Repeated here for a test that ends early with the failure still armed; later tests would
    // otherwise be unable to write their files.
    SetAtomicWriteFailureForTest(AtomicWriteStep::None);
    server.Stop();
    theTabletApp.ScreenMode = 0;
  }

  // Opens the screen and blocks until a step or the page ends it. The mode is set before DoModal
  // because the opening depends on it: 2 starts on the marking scene, 3 on the confirmation page.
  // The checks are EXPECTs, so the dialog's result is returned even after a failure.
  INT_PTR Run(Screen& screen, const wchar_t* query, int mode = 2) {
    EXPECT_TRUE(screen.ParseQuery(query)) << query;
    theTabletApp.ScreenMode = mode;
    const INT_PTR result = screen.DoModal();
    EXPECT_TRUE(screen.AllStepsRun());
    EXPECT_TRUE(screen.failures.empty());
    return result;
  }
  // Picks the POSTs whose field "at" is sendMark. The server's list grows over all openings of a
  // test, so a test with several compares with an earlier count.
  std::vector<RecordedRequest> Sends() const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& r : server.Requests())
      if (r.method == "POST" && r.Field("at") == "sendMark") found.push_back(r);
    return found;
  }
  // The form repeats the field "marks" once for each mark; the order is kept and a send without
  // marks gives an empty list.
  static std::vector<std::string> MarksOf(const RecordedRequest& r) {
    std::vector<std::string> marks;
    for (const auto& f : r.fields)
      if (f.first == "marks") marks.push_back(f.second);
    return marks;
  }
  std::wstring RecoveryFile(const wchar_t* encId) const { return s_folder + L"pallv_tm_" + encId + L".rcv"; }
  // The file is read into the caller's string, not a local one, so the buffer handed to ReadFile
  // is still alive when the caller follows the result's marks pointer. Keep that string as long as
  // the result.
  textmarks::Restore ReadRecovery(const wchar_t* encId, std::string* bytes) const {
    *bytes = ui_test::ReadFileBytes(RecoveryFile(encId));
    const std::wstring id = encId;
    return textmarks::ReadFile(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                               std::u16string(id.begin(), id.end()));
  }

  // Ends in a backslash; shared by all tests of the suite, unlike the members below.
  static inline std::wstring s_folder;
  SchoolServer server;
  FakePrompts prompts;
  std::wstring profile;
};

}  // namespace

TEST_F(TextMarking, QueryNamesTheTaskAndItsForm) {
  dlgSocialReading dlg;
  // A query without encId is refused, as there is no task to open.
  EXPECT_FALSE(dlg.ParseQuery(L"?mode=V&dmode=1"));
  EXPECT_TRUE(dlg.ParseQuery(L"?mode=V&encId=A&dmode=1&ex=1"));
  EXPECT_TRUE(dlg.m_vertical);
  EXPECT_EQ(CString(L"A"), dlg.m_encId);
  EXPECT_EQ(1, dlg.m_editMode);
  EXPECT_EQ(1, dlg.m_marksIncluded);
  // The same object is parsed again to show that no value lingers: a small v is not vertical, and
  // the missing dmode and ex go back to 0.
  EXPECT_TRUE(dlg.ParseQuery(L"?mode=v&encId=B"));
  EXPECT_FALSE(dlg.m_vertical);
  EXPECT_EQ(0, dlg.m_editMode);
  EXPECT_EQ(0, dlg.m_marksIncluded);
}

TEST_F(TextMarking, HorizontalDragsTapsAndEraseAll) {
  Screen s;
  // Used up in order: the first tap takes choice 0 and the text, the second takes choice 1 and the
  // first answer, and erase-all takes the second answer.
  prompts.choices = {0, 1};
  prompts.edits = {L"memo"};
  prompts.answers = {1, 1};
  s.steps = {
      [&] { return View(s) && View(s)->HasLayout() && IsWindowVisible(s.m_hWnd); },
      [&] {
        EXPECT_EQ(0, ViewPixels(s, kRed));
        EXPECT_TRUE(Drag(s, 0, 2));  // forwards, in red
        // The third colour button is blue; marks drawn after it take that colour and the red one
        // keeps its own.
        Click(s, d2dSceneSocialReading::IdFirstColour + 2);
        EXPECT_EQ(494, Marking(s)->GetIndicatorPicture());
        EXPECT_TRUE(Drag(s, 7, 5));  // backwards, in blue
        EXPECT_EQ("(0,3,FF0000,)(5,3,0000FF,)", Show(View(s)->GetMarks()));
        EXPECT_GT(ViewPixels(s, kRed, L"student_textmark_horizontal.png"), 200);
        EXPECT_GT(ViewPixels(s, kBlue), 200);
        return true;
      },
      [&] {
        // Character 1 lies in the mark (0,3) and character 6 in (5,3), so each tap meets a
        // different mark.
        Tap(s, 1);  // comment on the red mark
        EXPECT_EQ("(0,3,FF0000,memo)(5,3,0000FF,)", Show(View(s)->GetMarks()));
        Tap(s, 6);  // erase the blue one
        EXPECT_EQ("(0,3,FF0000,memo)", Show(View(s)->GetMarks()));
        EXPECT_EQ(0, ViewPixels(s, kBlue));
        Click(s, d2dSceneSocialReading::IdEraseAll);
        EXPECT_EQ("", Show(View(s)->GetMarks()));
        s.EndScreenMode();
        return true;
      },
  };
  Run(s, L"?encId=H1");
  // The five boxes are menu, comment, menu, question for one mark and question for all marks.
  // Index 2 is the second menu.
  ASSERT_EQ(5u, prompts.asked.size());
  EXPECT_EQ(L"メニュー/コメント,消去", prompts.asked[0]);
  // The caption holds the three marked characters, and nothing follows the last slash because the
  // mark had no comment yet.
  EXPECT_EQ(L"コメント入力/吾輩は/", prompts.asked[1]);
  // The picture goes with the mark's colour: 492 for this red mark, 495 for the green one in the
  // comment box test.
  EXPECT_EQ(492, prompts.pictures[0]);
  EXPECT_EQ(L"消去確認/マークを消去しますが、よろしいですか？", prompts.asked[3]);
  EXPECT_EQ(L"消去確認/全てのマークを消去しますが、よろしいですか？", prompts.asked[4]);
  // After erase-all the closing write leaves the marks out: the next opening shows none.
  std::string bytes;
  const textmarks::Restore r = ReadRecovery(L"H1", &bytes);
  // The closing write did produce a file for this task, but one without marks, which differs from
  // no file at all.
  EXPECT_TRUE(r.matched);
  EXPECT_FALSE(r.hasMarks);
  Screen again;
  again.steps = {[&] {
    EXPECT_TRUE(View(again)->GetMarks().empty());
    again.EndScreenMode();
    return true;
  }};
  Run(again, L"?encId=H1");
}

TEST_F(TextMarking, VerticalColumnsRunFromTheRightAndTakeMarks) {
  Screen s;
  s.steps = {
      [&] { return View(s) && View(s)->HasLayout() && IsWindowVisible(s.m_hWnd); },
      [&] {
        d2dControlSocialReading* view = View(s);
        EXPECT_TRUE(view->IsVertical());
        POINT first, second;
        EXPECT_TRUE(view->CharacterCentre(0, &first));
        EXPECT_TRUE(view->CharacterCentre(1, &second));
        const D2D1_RECT_F area = view->GetTextArea();
        EXPECT_GT(first.x, (area.left + area.right) / 2);  // the first column at the right
        EXPECT_EQ(first.x, second.x);                       // going down
        EXPECT_GT(second.y, first.y);
        POINT nextLine;
        // The line feed is character 16, so 17 is the first character of the second line.
        EXPECT_TRUE(view->CharacterCentre(17, &nextLine));  // after the line feed: further left
        EXPECT_LT(nextLine.x, first.x);
        // The backwards drag covers 0 to 2 and the next one 3 to 5. They touch and have the same
        // colour, so they become one mark of 3 + 3 = 6 characters.
        EXPECT_TRUE(Drag(s, 2, 0));
        EXPECT_TRUE(Drag(s, 3, 5));
        EXPECT_EQ("(0,6,FF0000,)", Show(view->GetMarks()));
        EXPECT_GT(ViewPixels(s, kRed, L"student_textmark_vertical.png"), 200);
        s.EndScreenMode();
        return true;
      },
  };
  Run(s, L"?mode=V&encId=V1");
}

TEST_F(TextMarking, CommentBoxShowsTheMarkedCharacters) {
  Screen s;
  // Clearing the default first brings the program's own prompts back, so the next line gets those
  // and not the fake. The fake then goes in again: it answers the menu from its queue and passes
  // EditText on to the real box.
  SetDefaultTextMarkPrompts(nullptr);
  prompts.real = GetDefaultTextMarkPrompts();
  SetDefaultTextMarkPrompts(&prompts);
  prompts.choices = {0};
  std::unique_ptr<app_test::Steps> boxSteps;
  s.steps = {
      [&] { return View(s) && View(s)->HasLayout() && IsWindowVisible(s.m_hWnd); },
      [&] {
        // The mark covers characters 3 to 6, so the tap on 4 hits it and the caption shows these
        // four.
        View(s)->AddMark(3, 4, 0x00FF00, nullptr);
        // Created just before the tap, because Tap does not come back until the box is closed;
        // these steps have to run while it is open.
        boxSteps.reset(new app_test::Steps({
            [&] {
              HWND box = GetLastActivePopup(s.m_hWnd);
              // GetLastActivePopup gives the window itself when it owns no popup, so that result
              // means the box is not up yet and the step is tried again.
              if (!box || box == s.m_hWnd || !IsWindowVisible(box)) return false;
              EXPECT_TRUE(box_test::SaveWindowPng(box, L"student_textmark_comment.png"));
              // FromHandlePermanent gives null for a window without a lasting MFC object. The cast
              // of null is null too, and the step waits on.
              auto* host = dynamic_cast<dlgSceneHost*>(CWnd::FromHandlePermanent(box));
              if (!host || !host->GetController()) return false;
              box_test::PostClick(box, box_test::CentreOf(host->GetController()->GetActiveSceneObject(),
                                                          d2dSceneApCommentBox::IdRegister));
              return true;
            },
        }));
        Tap(s, 4);
        EXPECT_TRUE(boxSteps->Done());
        EXPECT_EQ(495, prompts.pictures.at(0));
        EXPECT_EQ(L"コメント入力/猫である/", prompts.asked.at(1));
        s.EndScreenMode();
        return true;
      },
  };
  Run(s, L"?encId=C1");
}

TEST_F(TextMarking, EditModeSendsTheEditedTextWithTheMarks) {
  Screen s;
  prompts.edits = {L"あいうえお\nかきくけこ"};
  // Used by the question before sending; the edit box takes its text from edits and asks nothing
  // more.
  prompts.answers = {1};
  s.steps = {
      [&] { return View(s) && View(s)->HasLayout() && IsWindowVisible(s.m_hWnd); },
      [&] {
        View(s)->AddMark(0, 2, kRed, nullptr);
        EXPECT_NE(nullptr, Marking(s)->GetToolControl(d2dSceneSocialReading::IdEditText));
        Click(s, d2dSceneSocialReading::IdEditText);
        EXPECT_EQ(L"あいうえお\nかきくけこ", View(s)->GetText());
        EXPECT_TRUE(View(s)->GetMarks().empty());  // an edit removes every mark
        std::string bytes;
        // Read while the screen is still open, so the file can't come from the closing write.
        const textmarks::Restore r = ReadRecovery(L"E1", &bytes);  // saved at once
        EXPECT_TRUE(r.hasText);
        EXPECT_FALSE(r.hasMarks);
        EXPECT_TRUE(Drag(s, 1, 2));
        Click(s, d2dSceneSocialReading::IdSend);
        // The click has already run through the question and the send: scene 1 is the confirmation
        // page, and the screen mode has followed to 3.
        EXPECT_EQ(1, Controller(s)->GetActiveScene());
        EXPECT_EQ(3, theTabletApp.ScreenMode);
        return true;
      },
      [&] {
        EXPECT_TRUE(box_test::SaveWindowPng(s.m_hWnd, L"student_textmark_confirm.png"));
        s.EndScreenMode();
        return true;
      },
  };
  Run(s, L"?encId=E1&dmode=1");
  EXPECT_EQ(L"送信/送信します。良いですか？", prompts.asked.back());
  const std::vector<RecordedRequest> sends = Sends();
  ASSERT_EQ(1u, sends.size());
  // The record is start, length, colour class and comment. The drag over characters 1 and 2 gives
  // start 1 and length 2, with sc1 for red and an empty comment.
  EXPECT_EQ(std::vector<std::string>{"1,2,sc1,"}, MarksOf(sends[0]));
  EXPECT_EQ("あいうえお\nかきくけこ", sends[0].Field("userText"));
  std::string bytes;
  const textmarks::Restore r = ReadRecovery(L"E1", &bytes);  // written when sent, not again at the end
  EXPECT_TRUE(r.hasMarks && r.hasText);
}

TEST_F(TextMarking, ForcedSendWithoutMarksAndMarksFromTheServer) {
  Screen s;
  s.steps = {
      [&] { return View(s) && View(s)->HasLayout(); },
      [&] {
        // The forced send takes the same way to the confirmation page as the button but opens no
        // box, even with no mark on the text.
        s.Send(WM_COMMAND, ID_FORCE_SEND, 0);
        EXPECT_EQ(1, Controller(s)->GetActiveScene());
        s.EndScreenMode();
        return true;
      },
  };
  Run(s, L"?encId=F1");
  ASSERT_EQ(1u, Sends().size());
  EXPECT_TRUE(MarksOf(Sends()[0]).empty());
  // The text goes along when it was edited, which did not happen here; the edit mode test has the
  // other case.
  EXPECT_FALSE(Sends()[0].HasField("userText"));
  EXPECT_TRUE(prompts.asked.empty());  // nobody was asked

  // The server keeps marks of the task; ex=1 brings them with the text.
  CString confirm;
  // One good record and two odd ones. A start that is no number drops its record, while the
  // unknown class sc9 keeps its mark and falls back to red, so two of the three come back.
  ASSERT_TRUE(SendMarks(L"X1", {L"1,2,sc3,c", L"nan,1,sc1,", L"9,1,sc9,"}, nullptr, &confirm, nullptr));
  Screen ex;
  ex.steps = {[&] {
    if (!View(ex) || !View(ex)->HasLayout()) return false;
    EXPECT_EQ("(1,2,0000FF,c)(9,1,FF0000,)", Show(View(ex)->GetMarks()));
    ex.EndScreenMode();
    return true;
  }};
  Run(ex, L"?encId=X1&ex=1");
}

TEST_F(TextMarking, ConfirmationPageKeepsItsOwnLinksAndHandsOthersOn) {
  Screen s;
  const std::wstring base = theTabletApp.GetBaseUrl().GetString();
  // Set before Run, since mode 3 opens straight on this address.
  s.m_confirmUrl = (base + L"slatehouse/classworkstudent/social-reading-confirm.action?encId=P1").c_str();
  // Calls the page's event handler directly with the arguments a browser would pass. The caller
  // owns the BSTR and frees it after the call. The flags are read back because the handler may
  // change them, and cancel must stay false for each address tried.
  auto navigate = [&](const std::wstring& address, long* flagsOut) {
    VARIANT url, flags;
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(address.c_str());
    flags.vt = VT_I4;
    flags.lVal = 0;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    Controller(s)->GetConfirmScene()->OnBeforeNavigate2(nullptr, &url, &flags, nullptr, nullptr, nullptr, &cancel);
    SysFreeString(url.bstrVal);
    *flagsOut = flags.lVal;
    EXPECT_EQ(VARIANT_FALSE, cancel);
  };
  s.steps = {
      [&] { return Controller(s) && Controller(s)->GetActiveScene() == 1; },
      [&] {
        long flags = 0;
        navigate(base + L"slatehouse/classworkstudent/social-reading-userlist.action?x=1", &flags);
        EXPECT_EQ(2, flags);  // no history
        // The path is that of the drawing page, but the host is another one, so the screen must
        // stay open.
        navigate(L"http://elsewhere.example/slatehouse/classworkstudent/paintboard.action", &flags);
        EXPECT_TRUE(IsWindow(s.m_hWnd));
        // The marker list runs the page's script; under Wine no page shows, so it fails.
        const POINT at = box_test::CentreOf(Controller(s)->GetConfirmScene(), 1);
        s.Send(WM_LBUTTONDOWN, MK_LBUTTON, ui_test::At(at.x, at.y));
        s.Send(WM_LBUTTONUP, 0, ui_test::At(at.x, at.y));
        // The failed script call shows one notice and leaves the screen open for the next address.
        EXPECT_EQ(std::vector<std::wstring>{L"処理に失敗しました。"}, prompts.notices);
        // On the school's own host this path closes the screen with IDOK, whatever the case of its
        // letters. The step does not end the screen itself, so the result of Run shows that the
        // address did.
        navigate(base + L"SLATEHOUSE/classworkstudent/paintboard.action?encId=Q", &flags);
        return true;
      },
  };
  EXPECT_EQ(IDOK, Run(s, L"?encId=P1", 3));
  EXPECT_TRUE(Sends().empty());
}

TEST_F(TextMarking, DisplayChangeKeepsTheMarksSentOrNot) {
  Screen s;
  s.steps = {
      [&] { return View(s) && View(s)->HasLayout(); },
      [&] {
        View(s)->AddMark(2, 3, kBlue, nullptr);
        const ComPtr<d2dControlSocialReading> before(View(s));  // held: its address stays its own
        s.Send(WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
        EXPECT_NE(before.Get(), View(s));  // built again
        EXPECT_EQ("(2,3,0000FF,)", Show(View(s)->GetMarks()));
        EXPECT_EQ(0, Controller(s)->GetActiveScene());
        // The mark sent here went through the rebuild, so the request at the end also shows that
        // the new view holds the real marks.
        s.Send(WM_COMMAND, ID_FORCE_SEND, 0);
        EXPECT_EQ(1, Controller(s)->GetActiveScene());
        const std::wstring page = Controller(s)->GetConfirmScene()->GetUrl();
        // The same message on the confirmation page: the rebuild has to return to that page and
        // address instead of the marking scene.
        s.Send(WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
        EXPECT_EQ(1, Controller(s)->GetActiveScene());
        EXPECT_EQ(page, Controller(s)->GetConfirmScene()->GetUrl());
        EXPECT_EQ(3, theTabletApp.ScreenMode);
        s.EndScreenMode();
        return true;
      },
  };
  Run(s, L"?encId=D1");
  // One send in all: rebuilding after the send does not post the marks again.
  ASSERT_EQ(1u, Sends().size());
  EXPECT_EQ(std::vector<std::string>{"2,3,sc3,"}, MarksOf(Sends()[0]));
}

TEST_F(TextMarking, DisplayChangeUnderAnOpenBoxRebuildsOnceTheBoxIsAnswered) {
  // The tablet turns while a question box of the marking screen is open: the scene that
  // asked goes on with the answer, then the screen is built again with the result.
  struct Case {
    const char* name;
    const wchar_t* query;
    std::function<void(Screen&)> act;
    // Index of the box under which the display changes, 0 for the first. A tap on a mark opens the
    // menu first, so its comment or erase box has index 1.
    size_t changeAt;
    std::deque<int> answers, choices;
    std::deque<std::wstring> edits;
    const char* marks;      // after the rebuild
    const wchar_t* text;    // after the rebuild, null: unchanged
    int scene;              // the active scene after the rebuild
  };
  // The mark set in the step below covers characters 2 to 4, so a tap on 3 opens its menu.
  const auto tapMark = [](Screen& s) { Tap(s, 3); };
  // The task ids differ from case to case, so no case finds the recovery file of another.
  const Case cases[] = {
      {"erase all", L"?encId=B1", [](Screen& s) { Click(s, d2dSceneSocialReading::IdEraseAll); }, 0, {1}, {}, {},
       "", nullptr, 0},
      {"mark menu left", L"?encId=B2", tapMark, 0, {}, {-1}, {}, "(2,3,0000FF,)", nullptr, 0},
      {"comment box", L"?encId=B3", tapMark, 1, {}, {0}, {L"memo"}, "(2,3,0000FF,memo)", nullptr, 0},
      {"erase one mark", L"?encId=B4", tapMark, 1, {1}, {1}, {}, "", nullptr, 0},
      {"edit text", L"?encId=B5&dmode=1", [](Screen& s) { Click(s, d2dSceneSocialReading::IdEditText); }, 0, {}, {},
       {L"あいうえお"}, "", L"あいうえお", 0},
      {"send", L"?encId=B6", [](Screen& s) { Click(s, d2dSceneSocialReading::IdSend); }, 0, {1}, {}, {},
       "(2,3,0000FF,)", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned in place, so the address given to SetDefaultTextMarkPrompts stays valid while
    // records and queues start empty.
    prompts = FakePrompts();
    prompts.answers = c.answers;
    prompts.choices = c.choices;
    prompts.edits = c.edits;
    prompts.displayChangeAt = c.changeAt;
    // The server is shared by the cases and keeps its requests, so the send is checked as a
    // difference.
    const size_t sendsBefore = Sends().size();
    Screen s;
    s.steps = {
        [&] { return View(s) && View(s)->HasLayout() && IsWindowVisible(s.m_hWnd); },
        [&] {
          View(s)->AddMark(2, 3, kBlue, nullptr);
          const ComPtr<d2dControlSocialReading> before(View(s));  // held: its address stays its own
          // The window exists only now. Until this is set, WhileOpen has nowhere to send the
          // change.
          prompts.screen = s.m_hWnd;
          c.act(s);
          // The box under which the display changed is the last one of its case, so the rebuild
          // neither repeats a question nor adds one.
          EXPECT_EQ(c.changeAt + 1, prompts.asked.size());
          EXPECT_TRUE(IsWindow(s.m_hWnd));
          EXPECT_EQ(c.scene, Controller(s)->GetActiveScene());
          EXPECT_NE(before.Get(), View(s));  // built again after the box
          EXPECT_EQ(c.marks, Show(View(s)->GetMarks()));
          if (c.text) {
            EXPECT_EQ(c.text, View(s)->GetText());
          }
          s.EndScreenMode();
          return true;
        },
    };
    Run(s, c.query);
    EXPECT_EQ(sendsBefore + (c.scene == 1 ? 1 : 0), Sends().size());
  }
}

TEST_F(TextMarking, RecoveryFileAcrossOpeningsSessionEndAndFailures) {
  // Another task's file goes at the opening; this task's is read and kept.
  std::vector<uint8_t> other, own;
  const std::vector<TextMarkRange> marks = {TextMarkRange{1, 2, kBlue, u"k"}};
  ASSERT_TRUE(textmarks::BuildFile(u"OTHER", &marks, nullptr, &other));
  ASSERT_TRUE(textmarks::BuildFile(u"R1", &marks, nullptr, &own));
  // Written after SetUp has cleared the folder and before the opening, which is when the screen
  // looks for these files.
  ASSERT_TRUE(WriteFileAtomically(RecoveryFile(L"OTHER"), other.data(), other.size()));
  ASSERT_TRUE(WriteFileAtomically(RecoveryFile(L"R1"), own.data(), own.size()));
  Screen s;
  s.steps = {
      [&] { return View(s) && View(s)->HasLayout(); },
      [&] {
        EXPECT_EQ("(1,2,0000FF,k)", Show(View(s)->GetMarks()));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(RecoveryFile(L"OTHER").c_str()));
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(RecoveryFile(L"R1").c_str()));
        View(s)->AddMark(5, 1, kRed, nullptr);
        // TRUE means that the session really ends. The file is read with the screen still open, so
        // the marks must be on disk without the closing write.
        s.Send(WM_ENDSESSION, TRUE, 0);  // written now: a shutdown destroys nothing
        std::string bytes;
        const textmarks::Restore r = ReadRecovery(L"R1", &bytes);
        std::vector<TextMarkRange> read;
        textmarks::ReadMarkRecords(r.marks, r.marksSize, &read);
        EXPECT_EQ("(1,2,0000FF,k)(5,1,FF0000,)", Show(read));
        // A write that fails leaves the last file whole.
        View(s)->AddMark(8, 1, kRed, nullptr);
        // Armed after the session-end write and just before the screen closes, so it hits the
        // closing write, the one that would have added the mark at 8.
        SetAtomicWriteFailureForTest(AtomicWriteStep::Write);
        s.EndScreenMode();
        return true;
      },
  };
  Run(s, L"?encId=R1");
  // WriteFileAtomically below uses the same failure switch, so it has to be off again before the
  // broken file is written.
  SetAtomicWriteFailureForTest(AtomicWriteStep::None);
  std::string bytes;
  textmarks::Restore r = ReadRecovery(L"R1", &bytes);
  std::vector<TextMarkRange> read;
  textmarks::ReadMarkRecords(r.marks, r.marksSize, &read);
  // The mark at 8 is missing and the two from the session's end are whole.
  EXPECT_EQ("(1,2,0000FF,k)(5,1,FF0000,)", Show(read));
  // The failed write must not leave its temporary file in the folder either.
  for (const std::wstring& name : ui_test::FilesIn(s_folder.substr(0, s_folder.size() - 1)))
    EXPECT_FALSE(IsAtomicTempName(name)) << std::string(name.begin(), name.end());

  // A broken file of the task: a box says so, nothing is restored, the file goes.
  const std::string broken = std::string("PALLAVINE-TMRCV\0", 16) + "ENCID ";
  // The 16 header bytes, closing zero included, and then six bytes of a section name where the
  // file breaks off. The explicit length in the string above keeps the zero from ending it.
  std::vector<uint8_t> cut(broken.begin(), broken.end());
  ASSERT_TRUE(WriteFileAtomically(RecoveryFile(L"R1"), cut.data(), cut.size()));
  Screen b;
  b.steps = {[&] {
    if (!View(b)) return false;
    EXPECT_TRUE(View(b)->GetMarks().empty());
    b.EndScreenMode();
    return true;
  }};
  Run(b, L"?encId=R1");
  ASSERT_FALSE(prompts.asked.empty());
  // No answer is queued, so the box is left with 2; the file goes all the same, and closing
  // without marks writes no new one.
  EXPECT_EQ(L"確認/前回のマークを復元できませんでした。", prompts.asked.front());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(RecoveryFile(L"R1").c_str()));
}

TEST_F(TextMarking, ZoomStaysWithinItsLimitsAndLongTextsScroll) {
  Screen s;
  // A wheel message carries screen coordinates, unlike the button messages, so the view's middle
  // is converted first. The keys go in the low word and the turn in the high word; the casts
  // through short and WORD keep the sign, so -120 travels as 0xFF88.
  auto wheel = [&](int delta, bool ctrl) {
    const D2D1_RECT_F r = View(s)->GetRect();
    POINT p = {static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
    ClientToScreen(s.m_hWnd, &p);
    s.Send(WM_MOUSEWHEEL, MAKEWPARAM(ctrl ? MK_CONTROL : 0, static_cast<WORD>(static_cast<short>(delta))),
           ui_test::At(p.x, p.y));
  };
  s.steps = {
      [&] { return View(s) && View(s)->HasLayout(); },
      [&] {
        d2dControlSocialReading* view = View(s);
        // Two short lines fit: no scroll bar shows.
        EXPECT_FALSE(view->GetScrollBar(0)->IsVisible());
        EXPECT_FALSE(view->GetScrollBar(1)->IsVisible());
        wheel(120, true);
        // One notch forwards with Ctrl makes the text smaller, from 1 to 0.8.
        EXPECT_NEAR(0.8f, view->GetZoom(), 1e-5);
        // Ten more notches would pass the lower limit, so the zoom stops at 0.5.
        for (int i = 0; i < 10; ++i) wheel(120, true);
        EXPECT_FLOAT_EQ(0.5f, view->GetZoom());
        // Fifty notches in one message, -6000, still fit the 16 bits of the turn and stop at the
        // upper limit of 8.
        wheel(-120 * 50, true);
        EXPECT_FLOAT_EQ(8.0f, view->GetZoom());
        // Back to the normal size, so the line positions below do not depend on the zoom tests.
        view->SetZoom(1.0f, false);
        std::wstring text;
        for (int i = 0; i < 60; ++i) text += L"吾輩は猫である。名前はまだ無い。\n";
        Marking(s)->SetText(text);
        EXPECT_TRUE(view->GetScrollBar(1)->IsVisible());  // lines run down: the vertical bar
        EXPECT_FALSE(view->GetScrollBar(0)->IsVisible());
        POINT before;
        // Starts from the top, because the positions below count lines from there.
        view->GetScrollBar(1)->SetPos(0, false);
        EXPECT_TRUE(view->CharacterCentre(0, &before));
        wheel(-120, false);  // one line on
        EXPECT_EQ(1, view->GetScrollBar(1)->GetPos());
        // A turn of 360 is three notches of 120, so the position goes from 1 to 4.
        wheel(-360, false);  // three more
        EXPECT_EQ(4, view->GetScrollBar(1)->GetPos());
        wheel(120, false);
        EXPECT_EQ(3, view->GetScrollBar(1)->GetPos());
        POINT after;
        EXPECT_TRUE(view->CharacterCentre(0, &after));
        // The bar stands at 3, so the first character has moved up in the client area by the lines
        // scrolled past.
        EXPECT_LT(after.y, before.y);
        s.EndScreenMode();
        return true;
      },
  };
  Run(s, L"?encId=Z1");
}

TEST_F(TextMarking, EraseAllIsNotUndoneByTheKeptFile) {
  // The restored file stays on disk until replaced; erasing every mark must replace it.
  const std::vector<TextMarkRange> marks = {TextMarkRange{0, 2, kRed, u""}, TextMarkRange{30, 10, kBlue, u""}};
  std::vector<uint8_t> file;
  // A null text leaves the text out of the file, so the screen restores marks onto the server's
  // text.
  ASSERT_TRUE(textmarks::BuildFile(u"K1", &marks, nullptr, &file));
  ASSERT_TRUE(WriteFileAtomically(RecoveryFile(L"K1"), file.data(), file.size()));
  prompts.answers = {1};
  Screen s;
  s.steps = {
      [&] { return View(s) && View(s)->HasLayout() && IsWindowVisible(s.m_hWnd); },
      [&] {
        // A mark reaching past the text's 34 characters is kept, and only its text shows.
        EXPECT_EQ("(0,2,FF0000,)(30,10,0000FF,)", Show(View(s)->GetMarks()));
        // The mark runs from 30 to 39, but the text ends at 33, so these pixels come from its last
        // four characters.
        EXPECT_GT(ViewPixels(s, kBlue), 100);
        Click(s, d2dSceneSocialReading::IdEraseAll);
        EXPECT_TRUE(View(s)->GetMarks().empty());
        s.EndScreenMode();
        return true;
      },
  };
  // Closing must replace the file even though no mark is left to save; the second opening would
  // otherwise bring both marks back.
  Run(s, L"?encId=K1");
  Screen again;
  again.steps = {[&] {
    if (!View(again)) return false;
    EXPECT_EQ("", Show(View(again)->GetMarks()));
    again.EndScreenMode();
    return true;
  }};
  Run(again, L"?encId=K1");
}

TEST_F(TextMarking, ALineFeedAloneTakesNoMarkAndAMarkPastTheEndStillOpensItsMenu) {
  // The stand-in's text is 34 characters, its line feed at 16; the kept mark (30, 10) runs
  // six characters past the end.
  const std::vector<TextMarkRange> marks = {TextMarkRange{30, 10, kBlue, u""}};
  std::vector<uint8_t> file;
  ASSERT_TRUE(textmarks::BuildFile(u"L1", &marks, nullptr, &file));
  ASSERT_TRUE(WriteFileAtomically(RecoveryFile(L"L1"), file.data(), file.size()));
  prompts.choices = {0};
  prompts.edits = {L"end"};
  Screen s;
  std::wstring tail;
  s.steps = {
      [&] { return View(s) && View(s)->HasLayout() && IsWindowVisible(s.m_hWnd); },
      [&] {
        EXPECT_EQ(34u, View(s)->GetText().size());
        // The four characters 30 to 33, the part of the mark that has text under it.
        tail = View(s)->GetText().substr(30);
        EXPECT_EQ(L'\n', View(s)->GetText().at(16));
        // The line feed has a centre, so the drag is really sent, but it covers no visible
        // character and the marks stay as they were.
        EXPECT_TRUE(Drag(s, 16, 16));
        EXPECT_EQ("(30,10,0000FF,)", Show(View(s)->GetMarks()));
        Tap(s, 32);
        // The comment is added without cutting the mark: its length stays 10 although only four
        // characters exist.
        EXPECT_EQ("(30,10,0000FF,end)", Show(View(s)->GetMarks()));
        s.EndScreenMode();
        return true;
      },
  };
  Run(s, L"?encId=L1");
  // The menu and the comment box, both from the tap; the drag over the line feed opened nothing.
  ASSERT_EQ(2u, prompts.asked.size());
  // The comment box names the marked characters there are.
  EXPECT_EQ(L"コメント入力/" + tail + L"/", prompts.asked[1]);
}

TEST_F(TextMarking, AFailedTextRequestLeavesAnEmptyViewAndSaysNothing) {
  standin::Fault broken;
  broken.kind = standin::Fault::Kind::Status;
  broken.status = 500;
  // Set before the opening, because the screen asks for the text then.
  server.SetFault("classworkstudent/social-reading-async.action", broken);
  Screen s;
  // The wait leaves out HasLayout, which the other tests use, because no text arrives here to lay
  // out.
  s.steps = {[&] {
    if (!View(s) || !IsWindowVisible(s.m_hWnd)) return false;
    EXPECT_TRUE(View(s)->GetText().empty());
    EXPECT_TRUE(View(s)->GetMarks().empty());
    EXPECT_EQ(0, Controller(s)->GetActiveScene());
    s.EndScreenMode();
    return true;
  }};
  Run(s, L"?encId=T1");
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_TRUE(prompts.notices.empty());
  EXPECT_TRUE(s.failures.empty());
}

TEST_F(TextMarking, OpeningOnTheConfirmationPageKeepsTheRecoveryFiles) {
  // Mode 3 shows marks already sent: the task's file and the others stay as they are.
  const std::vector<TextMarkRange> marks = {TextMarkRange{1, 2, kBlue, u"k"}};
  std::vector<uint8_t> own, other;
  ASSERT_TRUE(textmarks::BuildFile(u"M3", &marks, nullptr, &own));
  ASSERT_TRUE(textmarks::BuildFile(u"OTHER3", &marks, nullptr, &other));
  ASSERT_TRUE(WriteFileAtomically(RecoveryFile(L"M3"), own.data(), own.size()));
  ASSERT_TRUE(WriteFileAtomically(RecoveryFile(L"OTHER3"), other.data(), other.size()));
  Screen s;
  const std::wstring base = theTabletApp.GetBaseUrl().GetString();
  s.m_confirmUrl = (base + L"slatehouse/classworkstudent/social-reading-confirm.action?encId=M3").c_str();
  s.steps = {[&] {
    // Scene 1 shows that the confirmation page came up directly; no marking step runs before the
    // screen ends.
    if (!Controller(s) || Controller(s)->GetActiveScene() != 1) return false;
    s.EndScreenMode();
    return true;
  }};
  Run(s, L"?encId=M3", 3);
  // Whole files are compared byte for byte, so a rewrite with other content would show as well as
  // a deletion.
  EXPECT_EQ(std::string(own.begin(), own.end()), ui_test::ReadFileBytes(RecoveryFile(L"M3")));
  EXPECT_EQ(std::string(other.begin(), other.end()), ui_test::ReadFileBytes(RecoveryFile(L"OTHER3")));
}
