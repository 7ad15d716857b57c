// The pen pickers (line width, eraser size, colour) run modally as the grid runs them,
// with steps acting on them once they show; the grid's pen commands store the choice in
// the right layer.
#include "board_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../connect/WindowShot.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/board/DlgSelectEraserSizeC.h"
#include "teacher/board/DlgSelectLineWidthC.h"
#include "teacher/board/PenPickers.h"
#include "teacher/board/ctrlPresentThumbnail.h"
#include "teacher/board/dlgPresentSelectColor.h"

namespace {

// Steps tried every 20 ms on the test's thread while a modal loop runs, each until it
// answers true. After 10 s of a step waiting in vain the test fails and every picker on
// the window stack is cancelled, so no modal loop outlives the test.
class Script {
 public:
  using Step = std::function<bool()>;
  // Replaces the shared run with these steps and starts a timer without a window, whose ticks are
  // dispatched by whichever message loop runs on this thread, here the picker's own modal loop.
  // The state is shared, so two scripts must not be alive at once: the second would overwrite the
  // steps of the first.
  explicit Script(std::vector<Step> steps) {
    State() = {std::move(steps), 0};
    m_timer = SetTimer(nullptr, 0, 20, &Script::Tick);
  }
  // Stops the timer before dropping the steps. The steps capture locals of the test by reference,
  // so none may be left in the static state once the test's scope ends.
  ~Script() {
    KillTimer(nullptr, m_timer);
    State().steps.clear();
  }
  // Also true after a step timed out, because giving up clears the list; the failure has been
  // recorded by then.
  bool Done() const { return State().steps.empty(); }

 private:
  // The steps still to do, the current one first, and the number of ticks spent on that one.
  struct Run {
    std::vector<Step> steps;
    int ticks;
  };
  // Held in a static because a timer callback gets no pointer to the object it works for.
  static Run& State() {
    static Run run;
    return run;
  }
  // Tries the front step once per tick. A step that answers false stays in front and is tried
  // again at the next tick, so a step must leave nothing half done when it answers false.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    // A modal loop inside a step dispatches this timer too. The flag makes those nested ticks
    // return at once, so a step that blocks in a loop holds up the steps after it and its waiting
    // is not counted.
    static bool running = false;  // a step may run a modal loop of its own
    Run& run = State();
    if (running || run.steps.empty()) return;
    // 500 ticks of 20 ms make the 10 s, counted anew for each step.
    if (++run.ticks > 500) {
      ADD_FAILURE() << "a step waited in vain; " << run.steps.size() << " left";
      run.steps.clear();
      // The cancels are posted, not sent, so each window handles its own after this callback has
      // returned to the message loop.
      for (const WindowStackEntry& e : theApp.CopyWindowStack())
        if (e.hwnd) PostMessage(e.hwnd, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    running = true;
    // A copy is called, so the callable stays alive even if the list changes while the step runs.
    // Anything a step counts must therefore live outside the callable, as in Wait.
    Step step = run.steps.front();
    bool done = step();
    running = false;
    // The list is checked again because it may have been emptied while the step ran; erasing from
    // an empty vector is undefined.
    if (done && !run.steps.empty()) {
      run.steps.erase(run.steps.begin());
      run.ticks = 0;
    }
  }
  // With no window given, SetTimer picks the id itself, and KillTimer needs that id.
  UINT_PTR m_timer;
};

// The picker of a window kind when it is on top of the window stack and shows.
CWnd* Shown(int kind) {
  // Only the top entry counts: while something else lies above the picker the answer is null, and
  // a step that gets null answers false and is tried again.
  std::vector<WindowStackEntry> stack = theApp.CopyWindowStack();
  if (stack.empty() || stack.back().kind != kind || !IsWindowVisible(stack.back().hwnd)) return nullptr;
  return stack.back().wnd;
}

// A step that lets the window paint first: Wine puts a new window on the screen a little
// after it shows.
Script::Step Wait(int ticks) {
  // The count is shared because Tick calls a fresh copy of the step each time; a count held by
  // value would start over at every tick. Wait(10) answers true at its tenth call, after about 200
  // ms.
  auto left = std::make_shared<int>(ticks);
  return [left] { return --*left <= 0; };
}

// The texts in the order the list holds them, so a test can check the sorting as well as the
// content.
std::vector<std::string> Items(HWND list) {
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[32] = {};
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

// The text of the selected item, or an empty string when nothing is selected.
std::string Selected(HWND list) {
  const int index = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (index == LB_ERR) return "";
  char text[32] = {};
  SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}

// A press on the item and a release at the given point of the list.
void PressAndRelease(HWND list, int item, POINT release) {
  // The item's rectangle is in the list's client coordinates, which are also those the mouse
  // messages carry. The messages go straight to the list, so the real cursor does not move.
  RECT r;
  SendMessageA(list, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&r));
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
}
// Press and release both at the middle of the item.
void TapItem(HWND list, int item) {
  RECT r;
  SendMessageA(list, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&r));
  PressAndRelease(list, item, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}
// Matches the whole text, so "1" does not find "18". The -1 starts the search at the first item; a
// text that is not listed gives LB_ERR.
int IndexOf(HWND list, const char* text) {
  return static_cast<int>(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

// A path in the build tree's screenshot folder, made when missing.
std::string ShotPath(const char* name) {
  // Wine maps drive Z: to the root of the Unix file system. The literals are joined at compile
  // time, so the macro must itself be a string literal.
  std::string dir = "Z:" SCREENSHOT_DIR "/";
  for (char& c : dir)
    if (c == '/') c = '\\';
  lesson_folder::MakeFolders(dir);
  return dir + name;
}

// Fixture for running pickers directly, with the line width setting cleared before and after and
// message boxes recorded instead of shown.
class PenPickers : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // Gives the window stack a bottom entry for the pickers to lie on; the colour test counts on
    // exactly this one being left afterwards.
    if (theApp.CopyWindowStack().empty()) theApp.PushWindow(nullptr, WindowKindToolBar);
    // A null value removes the entry, so the pickers start from the default widths unless a test
    // writes its own.
    theApp.WriteProfileString("Editer", "LineWidth", nullptr);
    Boxes().clear();
    // From here a box does not open a modal loop of its own: its text lands in Boxes(), and the
    // call that asked for it returns at once.
    g_appBoxHook = RecordBox;
  }
  void TearDown() override {
    g_appBoxHook = nullptr;
    theApp.WriteProfileString("Editer", "LineWidth", nullptr);
  }
};

}  // namespace

// Note the negative cases: -1 and INT_MIN come out as the largest size, 64, not as 1. Only 0 is
// raised to 1.
TEST(PenPickerRules, ChosenSizesAreClampedToTheNib) {
  const struct {
    int chosen, stored;
  } cases[] = {{0, 1}, {1, 1}, {3, 3}, {64, 64}, {65, 64}, {100, 64}, {-1, 64}, {INT_MIN, 64}};
  for (const auto& c : cases) EXPECT_EQ(c.stored, ClampPenSize(c.chosen)) << c.chosen;
}

// Each axis is handled on its own. With the cursor at x 900 and a width of 200 the right edge
// would be 1100, past 1000, so x becomes 1000 - 200 = 800; y 650 with a height of 150 becomes 700
// - 150 = 550. An edge that just touches the work area, as 800 + 200 = 1000, is left alone.
TEST(PenPickerRules, PickerOpensAtTheCursorInsideTheWorkArea) {
  const RECT work = {0, 0, 1000, 700};
  const SIZE size = {200, 150};
  const struct {
    POINT cursor, at;
  } cases[] = {
      {{100, 100}, {100, 100}},  // room enough
      {{900, 100}, {800, 100}},  // past the right edge: moved left
      {{100, 650}, {100, 550}},  // past the bottom: moved up
      {{990, 690}, {800, 550}},  // bottom-right corner: left of and above the cursor
      {{800, 550}, {800, 550}},  // exactly fits
  };
  for (const auto& c : cases) {
    POINT at = PickerPosition(c.cursor, size, work);
    EXPECT_EQ(c.at.x, at.x) << c.cursor.x << "," << c.cursor.y;
    EXPECT_EQ(c.at.y, at.y) << c.cursor.x << "," << c.cursor.y;
  }
}

TEST(PenPickerRules, LineWidthsFollowOneWithTheSettingsNumbers) {
  std::string many;
  // The setting built here holds the 25 numbers 31 to 55, but only 31 to 50 are expected after the
  // leading 1: at most 20 numbers of the setting are used.
  std::vector<int> first20 = {1};
  for (int i = 1; i <= 25; ++i) {
    many += (i > 1 ? "," : "") + std::to_string(i + 30);
    if (i <= 20) first20.push_back(i + 30);
  }
  // A part that is not a number counts as 0, and so does an empty one: "3," has an empty second
  // part and gives 1, 3, 0, and an empty setting still gives one 0.
  const struct {
    const char* setting;
    std::vector<int> widths;
  } cases[] = {
      {"3,5,7,9", {1, 3, 5, 7, 9}},
      {"2,4", {1, 2, 4}},
      {"", {1, 0}},
      {"3,x,12", {1, 3, 0, 12}},
      {"3,", {1, 3, 0}},
      {"100", {1, 100}},
      {many.c_str(), first20},
  };
  for (const auto& c : cases) EXPECT_EQ(c.widths, ParseLineWidths(c.setting)) << c.setting;
}

TEST(PenPickerRules, PaletteNamesColours) {
  // Button ids start at 1101 and follow the palette's order, so button 1117 has palette index 16.
  // Colours are COLORREF values with blue in the high byte: 0x800040 is red 0x40, green 0, blue
  // 0x80.
  EXPECT_STREQ("うすい黄色", ColorDisplayName(PickerPalette[1117 - 1101]));
  EXPECT_STREQ("こいむらさき", ColorDisplayName(0x800040));
  EXPECT_STREQ("白", ColorDisplayName(0xFFFFFF));
  EXPECT_STREQ("", ColorDisplayName(0x123456));
}

// ---- the colour picker ----

TEST_F(PenPickers, ColourPickerShowsNamedButtonsAndAClickChoosesTheColour) {
  dlgPresentSelectColor picker;
  picker.m_color = RGB(255, 0, 0);
  int tips = -1;
  std::string tip1128;
  std::vector<COLORREF> colours;
  // The script is declared after the variables its steps capture, so it is destroyed before them.
  // The middle step gives the picker time to paint before the screenshot.
  Script script({[&] { return Shown(WindowKindSelectColor) != nullptr; }, Wait(10), [&] {
    CWnd* shown = Shown(WindowKindSelectColor);
    if (!shown) return false;
    // The cast relies on the window kind that Shown has just checked.
    auto* p = static_cast<dlgPresentSelectColor*>(shown);
    tips = p->m_toolTip.GetToolCount();
    // Index 27 is button 1128, the last of the 28.
    tip1128 = p->m_toolTip.GetText(&p->m_colorButtons[27]).GetString();
    for (const ColorButtonC& b : p->m_colorButtons) colours.push_back(b.m_colour);
    EXPECT_TRUE(SaveWindowShot(p->m_hWnd, ShotPath("pen_colour_picker.png").c_str()));
    // The click comes last because it ends the picker; tips, colours and the screenshot must be
    // taken while its window still exists.
    SendMessageA(GetDlgItem(p->m_hWnd, 1117), BM_CLICK, 0, 0);
    return true;
  }});
  EXPECT_EQ(IDOK, picker.DoModal());
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(COLORREF(0x80FFFF), picker.m_color);
  EXPECT_EQ(28, tips);
  EXPECT_EQ("こいむらさき", tip1128);
  EXPECT_EQ(std::vector<COLORREF>(PickerPalette, PickerPalette + 28), colours);
  // The picker has taken its entry off the window stack, which leaves the one from SetUp.
  EXPECT_EQ(1u, theApp.CopyWindowStack().size());
}

namespace {

// The system colour dialog the picker opened (a dialog it owns).
HWND SystemColourDialog(HWND picker) {
  // Carries the owner into the enumeration callback and the result out of it, as the callback has
  // room for one pointer only.
  struct Find {
    HWND picker, found;
  } find = {picker, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM l) -> BOOL {
        auto* f = reinterpret_cast<Find*>(l);
        char cls[16] = {};
        GetClassNameA(w, cls, sizeof cls);
        // "#32770" is the window class of standard dialogs; checking it keeps out other windows
        // the picker may own, such as its tooltip.
        if (w != f->picker && GetWindow(w, GW_OWNER) == f->picker && lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(w)) {
          f->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

}  // namespace

TEST_F(PenPickers, OtherColourCancelledKeepsThePickerOpenAndItsOkTakesTheMixedColour) {
  dlgPresentSelectColor picker;
  picker.m_color = RGB(0x12, 0x34, 0x56);
  HWND pickerWindow = nullptr;
  Script script({
      [&] {
        CWnd* shown = Shown(WindowKindSelectColor);
        if (!shown) return false;
        pickerWindow = shown->m_hWnd;
        // Posted, not sent: the click opens the colour dialog's modal loop, and a send would not
        // return until that ended. The step would still count as running, so the next step, which
        // closes the dialog, would never be tried.
        PostMessageA(pickerWindow, WM_COMMAND, MAKEWPARAM(1129, BN_CLICKED), (LPARAM)GetDlgItem(pickerWindow, 1129));
        return true;
      },
      [&] {
        HWND colour = SystemColourDialog(pickerWindow);
        if (!colour) return false;
        PostMessageA(colour, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
      [&] {
        // Back in the picker, which stayed open: "他の色" once more, and OK there.
        if (SystemColourDialog(pickerWindow) || !IsWindowVisible(pickerWindow)) return false;
        PostMessageA(pickerWindow, WM_COMMAND, MAKEWPARAM(1129, BN_CLICKED), (LPARAM)GetDlgItem(pickerWindow, 1129));
        return true;
      },
      [&] {
        HWND colour = SystemColourDialog(pickerWindow);
        if (!colour) return false;
        PostMessageA(colour, WM_COMMAND, IDOK, 0);
        return true;
      },
  });
  EXPECT_EQ(IDOK, picker.DoModal());
  EXPECT_TRUE(script.Done());
  // The dialog started from the current colour, which its OK returns.
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), picker.m_color);
}

TEST_F(PenPickers, ColourPickerCancelLeavesTheColour) {
  dlgPresentSelectColor picker;
  picker.m_color = RGB(1, 2, 3);
  Script script({[&] {
    CWnd* shown = Shown(WindowKindSelectColor);
    if (!shown) return false;
    // Posted so that the step returns to the timer callback before the picker starts to close.
    shown->PostMessage(WM_COMMAND, IDCANCEL, 0);
    return true;
  }});
  EXPECT_EQ(IDCANCEL, picker.DoModal());
  EXPECT_EQ(RGB(1, 2, 3), picker.m_color);
}

// ---- the size pickers ----

TEST_F(PenPickers, WidthListHoldsOneAndTheSettingsWidthsSortedAsText) {
  // Sorting as text puts "12" before "3". The empty setting adds a 0 to the fixed 1, and the 0
  // sorts first.
  const struct {
    const char* setting;
    std::vector<std::string> items;
  } cases[] = {
      {nullptr, {"1", "3", "5", "7", "9"}},
      {"2,4", {"1", "2", "4"}},
      {"", {"0", "1"}},
      {"3,12", {"1", "12", "3"}},
  };
  // The setting is written before the picker is made, and each case gets a new picker, so no list
  // carries over from the case before.
  for (const auto& c : cases) {
    theApp.WriteProfileString("Editer", "LineWidth", c.setting);
    DlgSelectLineWidthC picker;
    std::vector<std::string> items;
    int height = 0;
    Script script({[&] {
      CWnd* shown = Shown(WindowKindLineWidth);
      if (!shown) return false;
      HWND list = GetDlgItem(shown->m_hWnd, 1061);
      items = Items(list);
      height = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
      shown->PostMessage(WM_COMMAND, IDCANCEL, 0);
      return true;
    }});
    // A cancelled size picker returns 0 and a choice returns 1, unlike the colour picker with its
    // IDOK and IDCANCEL.
    EXPECT_EQ(0, picker.DoModal());
    EXPECT_EQ(c.items, items) << (c.setting ? c.setting : "(default)");
    EXPECT_GE(height, 20);
  }
}

TEST_F(PenPickers, EraserItemsAreAsHighAsTheirSquares) {
  DlgSelectEraserSizeC picker;
  std::vector<std::string> items;
  std::vector<int> heights;
  Script script({[&] {
    CWnd* shown = Shown(WindowKindEraserSize);
    if (!shown) return false;
    HWND list = GetDlgItem(shown->m_hWnd, 1081);
    items = Items(list);
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
      heights.push_back(static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, i, 0)));
    shown->PostMessage(WM_COMMAND, IDCANCEL, 0);
    return true;
  }});
  EXPECT_EQ(0, picker.DoModal());
  EXPECT_EQ((std::vector<std::string>{"1", "5", "9", "18", "27"}), items);
  // The heights fit the square plus 5 pixels, but at least 20: 18 gives 23 and 27 gives 32, while
  // 1, 5 and 9 stay at 20.
  EXPECT_EQ((std::vector<int>{20, 20, 20, 23, 32}), heights);
}

TEST_F(PenPickers, CurrentSizeIsPreselectedWhenListed) {
  const struct {
    int current;
    std::string selected;
  } cases[] = {{18, "18"}, {7, ""}, {27, "27"}};
  // 7 is not among the eraser sizes, so nothing is selected, yet the cancel must still hand back 7
  // and not a listed size.
  for (const auto& c : cases) {
    DlgSelectEraserSizeC picker;
    picker.m_value = c.current;
    std::string selected = "?";
    int top = -1;
    Script script({[&] {
      CWnd* shown = Shown(WindowKindEraserSize);
      if (!shown) return false;
      HWND list = GetDlgItem(shown->m_hWnd, 1081);
      selected = Selected(list);
      top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
      shown->PostMessage(WM_COMMAND, IDCANCEL, 0);
      return true;
    }});
    EXPECT_EQ(0, picker.DoModal());
    EXPECT_EQ(c.selected, selected) << c.current;
    if (!c.selected.empty()) { EXPECT_GE(top, 0); }
    // A cancel hands back what it was given.
    EXPECT_EQ(c.current, picker.m_value);
  }
}

// A tap chooses its item; a press on an item released below the items chooses the
// pressed one too: the list reports its selection at the release.
TEST_F(PenPickers, ReleaseOnOrBelowTheItemsChoosesThePressedItem) {
  struct Case {
    const char* pressed;
    bool below;
  } cases[] = {{"27", false}, {"5", true}};
  for (const Case& c : cases) {
    DlgSelectEraserSizeC picker;
    picker.m_backBrush.CreateSolidBrush(picker.m_backColour);
    picker.m_value = 18;
    // Kept outside the steps so that the last one can tell whether this very window still exists,
    // when the window stack may no longer hold it.
    HWND window = nullptr;
    Script script({
        [&] { return Shown(WindowKindEraserSize) != nullptr; },
        Wait(10),
        [&] {
          CWnd* shown = Shown(WindowKindEraserSize);
          if (!shown) return false;
          window = shown->m_hWnd;
          HWND list = GetDlgItem(window, 1081);
          if (!c.below) {
            EXPECT_TRUE(SaveWindowShot(shown->m_hWnd, ShotPath("eraser_size_picker.png").c_str()));
            TapItem(list, IndexOf(list, c.pressed));
            return true;
          }
          RECT last, client;
          // Index 4 is the last of the five eraser sizes.
          SendMessageA(list, LB_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&last));
          GetClientRect(list, &client);
          // The release point lies 5 pixels below the last item and must still be inside the list,
          // or the case would test a release outside it.
          EXPECT_LT(last.bottom + 5, client.bottom) << "the list has no room below its items";
          PressAndRelease(list, IndexOf(list, c.pressed), {(last.left + last.right) / 2, last.bottom + 5});
          return true;
        },
        Wait(25),
        [&] {
          // Not chosen: the picker is still open.
          if (IsWindow(window)) PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
          return true;
        },
    });
    EXPECT_EQ(1, picker.DoModal()) << c.pressed;
    EXPECT_EQ(atoi(c.pressed), picker.m_value);
  }
}

// The list chooses as soon as its selection changes or an item is double-clicked: by the
// arrow keys, by a press on one item released on another, by a double click on the
// item already selected.
TEST_F(PenPickers, SelectionChangeOrDoubleClickChoosesAtOnce) {
  // All cases start with 18 selected in the list 1, 5, 9, 18, 27, so one arrow key down lands on
  // 27.
  struct Case {
    const char* name;
    std::function<void(HWND list)> act;
    int chosen;
  } cases[] = {
      {"arrow key down", [](HWND list) { SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0); }, 27},
      {"pressed on 5, released on 9",
       [](HWND list) {
         RECT from, to;
         SendMessageA(list, LB_GETITEMRECT, IndexOf(list, "5"), reinterpret_cast<LPARAM>(&from));
         SendMessageA(list, LB_GETITEMRECT, IndexOf(list, "9"), reinterpret_cast<LPARAM>(&to));
         const LPARAM down = MAKELPARAM((from.left + from.right) / 2, (from.top + from.bottom) / 2);
         const LPARAM up = MAKELPARAM((to.left + to.right) / 2, (to.top + to.bottom) / 2);
         SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, down);
         // The move with the button held takes the selection from 5 to 9 before the release, as in
         // a real drag.
         SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, up);
         SendMessageA(list, WM_LBUTTONUP, 0, up);
       },
       9},
      {"double click on the selected 18",
       [](HWND list) {
         RECT r;
         SendMessageA(list, LB_GETITEMRECT, IndexOf(list, "18"), reinterpret_cast<LPARAM>(&r));
         // The selection does not change here, so the choice has to come from the double click
         // itself.
         SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
       },
       18},
  };
  for (const Case& c : cases) {
    DlgSelectEraserSizeC picker;
    picker.m_value = 18;
    HWND window = nullptr;
    Script script({
        [&] {
          CWnd* shown = Shown(WindowKindEraserSize);
          if (!shown) return false;
          window = shown->m_hWnd;
          c.act(GetDlgItem(window, 1081));
          return true;
        },
        Wait(25),
        [&] {
          // Not chosen: the picker is still open.
          if (IsWindow(window)) PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
          return true;
        },
    });
    EXPECT_EQ(1, picker.DoModal()) << c.name;
    EXPECT_EQ(c.chosen, picker.m_value) << c.name;
  }
}

// "OK" with nothing selected: the box belongs to the picker, so the picker takes no keys
// while it is open (no second box) and its keep-in-front timer leaves the box in front.
TEST_F(PenPickers, NoSelectionBoxIsThePickersOwnAndStaysInFront) {
  // This test needs the real box, so the recording hook set by SetUp is taken out.
  g_appBoxHook = nullptr;
  DlgSelectLineWidthC picker;
  picker.m_value = 2;  // not listed: nothing selected
  HWND window = nullptr;
  // Static because the enumeration callback may capture nothing, and its one parameter already
  // carries the picker. It is reset separately, as the value would outlast one run of the test.
  static HWND box;
  box = nullptr;
  Script script({
      [&] {
        CWnd* shown = Shown(WindowKindLineWidth);
        if (!shown) return false;
        window = shown->m_hWnd;
        // Posted because the box runs its own modal loop; a send would keep this step from
        // returning, and the next step could not answer the box.
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        return true;
      },
      [&] {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM picker) -> BOOL {
              char title[32] = {};
              GetWindowTextA(w, title, sizeof title);
              if (w != reinterpret_cast<HWND>(picker) && IsWindowVisible(w) && strcmp(title, "TavLumora") == 0) box = w;
              return box == nullptr;
            },
            reinterpret_cast<LPARAM>(window));
        if (!box) return false;
        EXPECT_EQ(window, GetWindow(box, GW_OWNER));
        EXPECT_FALSE(IsWindowEnabled(window)) << "the picker takes no keys while its box is open";
        // Sends the timer message directly, so the keep-in-front code runs now and the check below
        // need not wait for the real timer.
        SendMessageA(window, WM_TIMER, CVariableDialog::kForegroundTimer, 0);
        EXPECT_NE(window, GetForegroundWindow()) << "the timer took the front from the box";
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return true;
      },
      [&] {
        // The picker is checked only after the box is gone, when it must be enabled again and
        // still open.
        if (IsWindow(box)) return false;
        EXPECT_TRUE(IsWindowEnabled(window));
        EXPECT_TRUE(IsWindowVisible(window));
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
  });
  EXPECT_EQ(0, picker.DoModal());
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(2, picker.m_value);
}

TEST_F(PenPickers, OkWithoutSelectionAsksAndStaysOpen) {
  theApp.WriteProfileString("Editer", "LineWidth", "3,5");
  DlgSelectLineWidthC picker;
  picker.m_backBrush.CreateSolidBrush(picker.m_backColour);
  picker.m_value = 7;  // not listed: nothing selected
  HWND window = nullptr;
  Script script({
      [&] {
        CWnd* shown = Shown(WindowKindLineWidth);
        if (!shown) return false;
        window = shown->m_hWnd;
        EXPECT_EQ("", Selected(GetDlgItem(window, 1061)));
        // Sending is fine here: the hook records the box without opening one, so the call returns.
        SendMessageA(window, WM_COMMAND, IDOK, 0);
        return true;
      },
      Wait(10),
      [&] {
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_TRUE(SaveWindowShot(window, ShotPath("line_width_picker.png").c_str()));
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
  });
  EXPECT_EQ(0, picker.DoModal());
  EXPECT_EQ((std::vector<std::string>{"線の太さがえらばれていません"}), Boxes());
  EXPECT_EQ(7, picker.m_value);
}

TEST_F(PenPickers, EraserOkWithoutSelectionNamesTheEraser) {
  DlgSelectEraserSizeC picker;
  picker.m_value = 2;
  Script script({[&] {
    CWnd* shown = Shown(WindowKindEraserSize);
    if (!shown) return false;
    // OK is handled in full, with its box recorded, before the cancel is posted, so the picker is
    // still open when it is asked.
    SendMessageA(shown->m_hWnd, WM_COMMAND, IDOK, 0);
    shown->PostMessage(WM_COMMAND, IDCANCEL, 0);
    return true;
  }});
  EXPECT_EQ(0, picker.DoModal());
  EXPECT_EQ((std::vector<std::string>{"消しゴムの大きさがえらばれていません"}), Boxes());
}

TEST_F(PenPickers, PickerNearTheBottomRightCornerOpensLeftOfAndAboveTheCursor) {
  const RECT work = GetWorkArea();
  POINT target = {work.right - 5, work.bottom - 5}, before;
  GetCursorPos(&before);
  SetCursorPos(target.x, target.y);
  // Read back because a display may ignore the move; the test is skipped if the cursor is not
  // where it was put.
  POINT cursor;
  GetCursorPos(&cursor);
  // The cursor goes back where it was: tests running after this one on the same display
  // open menus and pickers at it.
  struct PutBack {
    POINT at;
    ~PutBack() { SetCursorPos(at.x, at.y); }
  } putBack{before};
  // The skip returns from the test, and the destructor above still puts the cursor back.
  if (cursor.x != target.x || cursor.y != target.y) GTEST_SKIP() << "the cursor cannot be moved on this display";
  DlgSelectLineWidthC picker;
  RECT placed = {};
  Script script({[&] {
    CWnd* shown = Shown(WindowKindLineWidth);
    if (!shown) return false;
    shown->GetWindowRect(&placed);
    shown->PostMessage(WM_COMMAND, IDCANCEL, 0);
    return true;
  }});
  EXPECT_EQ(0, picker.DoModal());
  // The cursor is 5 pixels from both edges, so a picker larger than that does not fit and is moved
  // until its edges meet those of the work area.
  EXPECT_EQ(work.right, placed.right);
  EXPECT_EQ(work.bottom, placed.bottom);
  EXPECT_LT(placed.left, cursor.x);
  EXPECT_LT(placed.top, cursor.y);
}

TEST_F(PenPickers, PickerTakesTheForegroundBackWithinASecond) {
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CRect(0, 0, 200, 100), nullptr, 0));
  DlgSelectEraserSizeC picker;
  HWND window = nullptr;
  DWORD lost = 0, tookBack = 0;
  bool back = false;
  Script script({
      [&] {
        CWnd* shown = Shown(WindowKindEraserSize);
        // Waits until the picker has the foreground; before that there is nothing to take away
        // from it.
        if (!shown || GetForegroundWindow() != shown->m_hWnd) return false;
        window = shown->m_hWnd;
        SetForegroundWindow(other.m_hWnd);
        lost = GetTickCount();
        // Answers false if the other window did not get the foreground, so the whole step,
        // including the start time, is repeated at the next tick.
        return GetForegroundWindow() == other.m_hWnd;
      },
      [&] {
        // After 2.5 s the step gives up with back still false, so the next step can close the
        // picker and the test fails on its own checks. The limit leaves slack over the one second
        // in the test's name.
        if (GetForegroundWindow() != window) return GetTickCount() - lost > 2500;
        back = true;
        tookBack = GetTickCount() - lost;
        return true;
      },
      [&] {
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        return true;
      },
  });
  EXPECT_EQ(0, picker.DoModal());
  EXPECT_TRUE(back);
  EXPECT_LE(tookBack, 2500u);
  other.DestroyWindow();
}

// ---- the grid's pen commands ----

namespace {

// A step choosing in the picker of a command: a size by its text, or a colour button.
Script::Step Choose(UINT command, const char* choice, std::string* preselected) {
  // Captures the pointers by value, so the string behind preselected must outlive the script.
  return [=] {
    const int kind = command == kPenWidthCommand    ? WindowKindLineWidth
                     : command == kPenColourCommand ? WindowKindSelectColor
                                                    : WindowKindEraserSize;
    CWnd* shown = Shown(kind);
    if (!shown) return false;
    HWND window = shown->m_hWnd;
    // A null choice cancels and leaves preselected as it was, so the callers compare it only when
    // there is a choice.
    if (choice == nullptr) {
      PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    } else if (command == kPenColourCommand) {
      // The colour picker has no list to read a selection from, so the tables expect an empty
      // string here.
      if (preselected) *preselected = "";
      SendMessageA(GetDlgItem(window, atoi(choice)), BM_CLICK, 0, 0);
    } else {
      HWND list = GetDlgItem(window, command == kPenWidthCommand ? 1061 : 1081);
      // Read before the tap, because the tap changes the selection and closes the picker.
      if (preselected) *preselected = Selected(list);
      TapItem(list, IndexOf(list, choice));
    }
    return true;
  };
}

// The three pen values of a layer as one comparable value, so one check also shows that a command
// left the other two alone.
struct PenSettings {
  int width;
  COLORREF colour;
  int eraser;
  bool operator==(const PenSettings& o) const {
    return width == o.width && colour == o.colour && eraser == o.eraser;
  }
};
PenSettings Of(const DrawingLayer& layer) { return {layer.m_penWidth, layer.m_penColour, layer.m_eraserSize}; }
// Lets a failed comparison print the values, with the colour in hex as the tables write it.
std::ostream& operator<<(std::ostream& out, const PenSettings& s) {
  return out << "width " << s.width << " colour " << std::hex << s.colour << std::dec << " eraser " << s.eraser;
}

// Fixture for sending pen commands to the grid of a real board window.
class GridPenCommands : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    if (theApp.CopyWindowStack().empty()) theApp.PushWindow(nullptr, WindowKindToolBar);
    // The list becomes 1, 5, 9, 100; the 100 is there to go past the largest nib.
    theApp.WriteProfileString("Editer", "LineWidth", "5,9,100");
    // The grid's layer starts from the pen settings' defaults, whatever an earlier layer
    // wrote back (the settings file outlives a run whose process id comes again).
    for (const char* key : {"PenLarge", "PenColor", "eraser"}) theApp.WriteProfileString("system", key, nullptr);
  }
  void TearDown() override {
    Board::TearDown();
    theApp.WriteProfileString("Editer", "LineWidth", nullptr);
  }
};

}  // namespace

TEST_F(GridPenCommands, EachCommandOpensItsPickerOnTheLayersValueAndStoresTheChoice) {
  Open(false);
  ctrlPresentThumbnail& grid = board_->m_grid;
  // Without an overlay the commands act on the grid's own layer, the one the checks below read.
  ASSERT_EQ(nullptr, grid.OverlayLayer());
  // The rows build on each other: each starts from the layer the row before left, so their order
  // matters. After "9" is chosen, the second row finds 9 preselected; its 100 is stored as 64,
  // which the later rows then carry along.
  const struct {
    UINT command;
    const char* choice;  // null: cancelled
    const char* preselected;
    PenSettings after;
  } cases[] = {
      {kPenWidthCommand, "9", "5", {9, 0x0000FF, 18}},
      {kPenWidthCommand, "100", "9", {64, 0x0000FF, 18}},  // listed, but stored as the largest nib
      {kPenWidthCommand, nullptr, "", {64, 0x0000FF, 18}},
      {kPenColourCommand, "1117", "", {64, 0x80FFFF, 18}},
      {kPenColourCommand, nullptr, "", {64, 0x80FFFF, 18}},
      {kEraserSizeCommand, "27", "18", {64, 0x80FFFF, 27}},
      {kEraserSizeCommand, nullptr, "", {64, 0x80FFFF, 27}},
  };
  grid.m_drawingLayer.m_penWidth = 5;
  const size_t screens = theApp.CopyWindowStack().size();
  for (const auto& c : cases) {
    std::string preselected;
    Script script({Choose(c.command, c.choice, &preselected)});
    // Does not return until the picker has closed, so the choice is already stored when the next
    // lines check it.
    grid.SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_TRUE(script.Done()) << c.command;
    if (c.choice) { EXPECT_EQ(c.preselected, preselected) << c.command << " " << c.choice; }
    EXPECT_EQ(c.after, Of(grid.m_drawingLayer)) << c.command << " " << (c.choice ? c.choice : "cancel");
    EXPECT_EQ(screens, theApp.CopyWindowStack().size());
  }
}

TEST_F(GridPenCommands, WidthZeroBecomesOne) {
  // An empty setting puts a 0 in the list next to the 1. Choosing it must store 1, the smallest
  // nib.
  theApp.WriteProfileString("Editer", "LineWidth", "");
  Open(false);
  Script script({Choose(kPenWidthCommand, "0", nullptr)});
  board_->m_grid.SendMessage(WM_COMMAND, kPenWidthCommand, 0);
  EXPECT_EQ(1, board_->m_grid.m_drawingLayer.m_penWidth);
}

// With the text-marking overlay the pickers act on its layer, and the grid's own layer
// gets the same choice (it outlives the overlay and saves the settings last).
TEST(PenCommandLayers, OverlayLayerIsTheOneShownAndBothKeepTheChoice) {
  if (theApp.CopyWindowStack().empty()) theApp.PushWindow(nullptr, WindowKindToolBar);
  theApp.WriteProfileString("Editer", "LineWidth", "5,7,9");
  // Unlike the grid's table, each row starts afresh from overlay 7, green, 5 and own 3, red, 18.
  // The preselected value comes from the overlay, 7 and not 3, and a choice changes that one value
  // in both layers while their other values stay different.
  const struct {
    UINT command;
    const char* choice;
    const char* preselected;
    PenSettings overlayAfter, ownAfter;
  } cases[] = {
      {kPenWidthCommand, "9", "7", {9, 0x00FF00, 5}, {9, 0x0000FF, 18}},
      {kPenColourCommand, "1101", "", {7, 0xFFFFFF, 5}, {3, 0xFFFFFF, 18}},
      {kEraserSizeCommand, "9", "5", {7, 0x00FF00, 9}, {3, 0x0000FF, 9}},
      {kEraserSizeCommand, nullptr, "", {7, 0x00FF00, 5}, {3, 0x0000FF, 18}},
  };
  for (const auto& c : cases) {
    // Layers read the pen settings when made (and write them back when gone): both start
    // from known values here.
    DrawingLayer overlay, own;
    own.m_penWidth = 3;
    own.m_penColour = 0x0000FF;
    own.m_eraserSize = 18;
    overlay.m_penWidth = 7;
    overlay.m_penColour = 0x00FF00;
    overlay.m_eraserSize = 5;
    std::string preselected;
    Script script({Choose(c.command, c.choice, &preselected)});
    // The result tells whether something was chosen: true for a choice, false for the cancelled
    // row, where both layers must keep their values.
    EXPECT_EQ(c.choice != nullptr, ChoosePenSetting(c.command, nullptr, &overlay, own));
    if (c.choice) { EXPECT_EQ(c.preselected, preselected) << c.command; }
    EXPECT_EQ(c.overlayAfter, Of(overlay)) << c.command;
    EXPECT_EQ(c.ownAfter, Of(own)) << c.command;
  }
  // This test has no fixture to clean up after it, so it removes the setting itself.
  theApp.WriteProfileString("Editer", "LineWidth", nullptr);
}
