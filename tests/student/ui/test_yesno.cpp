// The yes/no box run modally and driven through its message queue: results by button,
// key, automatic answer and screen-mode change; the failure box; its placement.
#include "box_test_support.h"
#include "student/ui/d2dControllerApYesNoBox.h"
#include "student/ui/dlgApYesNoBox.h"
#include "support/real_clock.h"

using namespace box_test;

namespace {

CWinApp theTestApp;
using Box = Driven<dlgApYesNoBox>;
using Scene = d2dSceneApYesNoBox;

void Fill(Box& box, int style) {
  box.m_style = style;
  box.m_title = L"確認";
  box.m_message = L"パラバインを終了します。よろしいですか？";
  box.m_firstLabel = L"はい";
  box.m_secondLabel = style == 1 ? L"いいえ" : L"";
}

}  // namespace

TEST(YesNoBox, ButtonsAndKeysGiveTheirResults) {
  struct Case {
    const char* name;
    int style;
    std::function<void(HWND, d2dSceneSuper*)> input;
    INT_PTR result;
  } cases[] = {
      {"first button, two-button style", 1, [](HWND w, d2dSceneSuper* s) { PostClick(w, CentreOf(s, Scene::IdFirst)); }, 1},
      {"second button", 1, [](HWND w, d2dSceneSuper* s) { PostClick(w, CentreOf(s, Scene::IdSecond)); }, 2},
      {"one wide button", 0, [](HWND w, d2dSceneSuper* s) { PostClick(w, CentreOf(s, Scene::IdFirst)); }, 1},
      {"ENTER is the default action", 1, [](HWND w, d2dSceneSuper*) { PostKey(w, VK_RETURN); }, 1},
      {"ENTER in the one-button style", 0, [](HWND w, d2dSceneSuper*) { PostKey(w, VK_RETURN); }, 1},
      // ESC ends nothing: the press that follows it gives the result.
      {"ESC does nothing", 1,
       [](HWND w, d2dSceneSuper* s) {
         PostKey(w, VK_ESCAPE);
         PostClick(w, CentreOf(s, Scene::IdSecond));
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Box box;
    Fill(box, c.style);
    box.steps = {[&](HWND w) { c.input(w, box.Scene()); }};
    EXPECT_EQ(c.result, box.DoModal());
    EXPECT_TRUE(box.failures.empty());
  }
}

TEST(YesNoBox, StyleZeroHidesTheSecondButtonAndEmptyLabelsStayEmpty) {
  Box box;
  Fill(box, 0);
  bool secondVisible = true;
  std::wstring first = L"?", second = L"?";
  box.steps = {[&](HWND w) {
    auto* scene = box.Scene();
    secondVisible = scene->FindControl(Scene::IdSecond)->IsVisible();
    first = static_cast<d2dControlLabel*>(scene->FindControl(Scene::IdFirst))->GetText();
    second = static_cast<d2dControlLabel*>(scene->FindControl(Scene::IdSecond))->GetText();
    // The hidden button takes no press: a click where it would stand changes nothing.
    POINT right = {static_cast<LONG>(scene->FindControl(Scene::IdFirst)->GetRect().right) - 3,
                   CentreOf(scene, Scene::IdFirst).y};
    PostClick(w, right);
  }};
  EXPECT_EQ(1, box.DoModal());
  EXPECT_FALSE(secondVisible);
  EXPECT_EQ(L"はい", first);
  EXPECT_EQ(L"", second);
}

TEST(YesNoBox, TheAutomaticAnswerIsArmedOnlyFromTwoToTwentyNineSeconds) {
  struct Case {
    int seconds;
    int interval;
  } cases[] = {{0, 0}, {1, 0}, {2, 2000}, {29, 29000}, {30, 0}, {-5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    Box box;
    Fill(box, 1);
    box.m_autoAnswerSeconds = c.seconds;
    int interval = -1;
    BOOL timerExisted = TRUE;
    box.steps = {[&](HWND w) {
      auto* controller = static_cast<d2dControllerApYesNoBox*>(box.GetController());
      interval = controller->GetInterval();
      // The timer's id is the controller's address; killing it tells whether it was set.
      timerExisted = KillTimer(w, reinterpret_cast<UINT_PTR>(controller));
      PostClick(w, CentreOf(box.Scene(), Scene::IdSecond));
    }};
    EXPECT_EQ(2, box.DoModal());
    EXPECT_EQ(c.interval, interval);
    EXPECT_EQ(c.interval != 0, timerExisted != FALSE);
  }
}

TEST(YesNoBox, TwoSecondsAnswerWithTheFirstButtonByThemselves) {
  Box box;
  Fill(box, 1);
  box.m_autoAnswerSeconds = 2;
  const unsigned long long start = RealMs();
  EXPECT_EQ(1, box.DoModal());  // nothing pressed
  EXPECT_GE(RealMs() - start, 1900u);
}

TEST(YesNoBox, AChangedScreenModeEndsTheBoxWithMinusOne) {
  ScreenModeReset reset;
  SetScreenMode(1);
  Box box;
  Fill(box, 1);
  EXPECT_EQ(1, box.GetScreenModeAtConstruction());
  box.steps = {[](HWND w) { ChangeScreenMode(w); }};
  EXPECT_EQ(-1, box.DoModal());
}

TEST(YesNoBox, ABuildThatThrowsShowsTheFailureTextAndGivesThree) {
  struct Case {
    std::string error;
    bool empty;
    const wchar_t* text;
  } cases[] = {
      {"\x8f\x88\x97\x9d", false, L"処理に失敗しました。\n\n『処理』"},  // "処理" in code page 932
      {"", true, L"処理に失敗しました。"},
  };
  for (const Case& c : cases) {
    Box box;
    Fill(box, 1);
    box.throwText = c.error;
    box.throwEmpty = c.empty;
    EXPECT_EQ(3, box.DoModal());
    ASSERT_EQ(1u, box.failures.size());
    EXPECT_EQ(c.text, box.failures[0]);
  }
}

TEST(YesNoBox, IsFittedIntoTwoThirdsOfItsMonitorAndCentred) {
  const RECT fullHd = {0, 0, 1920, 1080};
  // Wider than 3:2 fills the width, taller fills the height; the aspect ratio stays.
  ApClientFit wide = FitYesNoClient(639, 138, fullHd);
  EXPECT_EQ(1280, wide.width);
  EXPECT_EQ(static_cast<int>(138 * (1280.0 / 639) + 0.5), wide.height);
  ApClientFit tall = FitYesNoClient(300, 400, fullHd);
  EXPECT_EQ(720, tall.height);
  EXPECT_EQ(540, tall.width);
  POINT at = CentreOnMonitor(1282, 278, fullHd);
  EXPECT_EQ(319, at.x);
  EXPECT_EQ(401, at.y);

  // The real box on the test display: its template's client size fitted and centred.
  Box box;
  Fill(box, 1);
  RECT client = {}, window = {}, monitor = {};
  ApClientFit expected = {};
  box.steps = {[&](HWND w) {
    RECT units = {0, 0, 426, 92};
    MapDialogRect(w, &units);
    monitor = MonitorOf(w);
    expected = FitYesNoClient(units.right, units.bottom, monitor);
    GetClientRect(w, &client);
    GetWindowRect(w, &window);
    PostKey(w, VK_RETURN);
  }};
  EXPECT_EQ(1, box.DoModal());
  EXPECT_EQ(expected.width, client.right);
  EXPECT_EQ(expected.height, client.bottom);
  POINT centred = CentreOnMonitor(window.right - window.left, window.bottom - window.top, monitor);
  EXPECT_EQ(centred.x, window.left);
  EXPECT_EQ(centred.y, window.top);
}

TEST(YesNoBox, ScreenshotsOfBothStyles) {
  for (int style : {1, 0}) {
    Box box;
    Fill(box, style);
    bool saved = false;
    WindowShot shot;
    box.steps = {[&](HWND w) {
      saved = SaveWindowPng(w, style == 1 ? L"student_yesno_two_buttons.png" : L"student_yesno_one_button.png", &shot);
      PostKey(w, VK_RETURN);
    }};
    EXPECT_EQ(1, box.DoModal());
    EXPECT_TRUE(saved);
    // The box shows on the screen: its black frame, grey band and light buttons.
    EXPECT_GT(shot.Count(0x000000), shot.width * 10);
    EXPECT_GT(shot.Count(0x9A9A9A), shot.width);
    EXPECT_GT(shot.Count(0xD5D5D5), shot.width * 10);
  }
}
