// The playback bar driven by its real tool-bar buttons: the step menus and the counts
// they post, play and stop toggling at once, Enter and Esc, the strip by
// [stroke] ControllerSize, tips and colours, the enables a viewer sets during and after
// a step, and the selection display starting by [stroke] pikup with the bar.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board_test_app.h"
#include "print_shot.h"
#include "support/lesson_folder.h"
#include "teacher/app/ButtonArt.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/board/ctrlPresentThumbnail.h"
#include "teacher/board/dlgStrokeController.h"

using namespace libstroke;

namespace {

// The view and the bar both need dialog templates in the test's resources; this one serves the
// constructor of ViewDialog as well as Create in SetUp.
constexpr UINT kViewTemplate = 9215;

// Messages of the dialogs on the way (the bar's dialog manager first), as a modal loop
// hands them.
void Pump(int rounds = 5) {
  // Each round empties the queue, then waits up to 5 ms for more, so the default five rounds also
  // pick up messages posted in answer to earlier ones. Tests call it before reading anything that
  // arrives by PostMessage.
  MSG msg;
  for (int i = 0; i < rounds; ++i) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // With no stop window the walk goes from the message's target up through every parent, so
      // the dialog handling of Enter and Esc gets its turn as in a running program. A true result
      // means the message was used up, and dispatching it as well would handle it twice.
      if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

std::string ShotPath(const char* name) {
  std::string dir = "Z:" SCREENSHOT_DIR "/";
  for (char& c : dir)
    if (c == '/') c = '\\';
  // The folders are made before the path is returned, so a caller can write the picture at once.
  lesson_folder::MakeFolders(dir);
  return dir + name;
}

// The parent dialog of the bar. Its OnOK and OnCancel count and do not call CDialog, so a key that
// slips through the bar shows up as a number and the view stays open for the next check.
class ViewDialog : public CDialog {
 public:
  ViewDialog() : CDialog(kViewTemplate) {}
  void OnOK() override { ++oks; }
  void OnCancel() override { ++cancels; }
  int oks = 0, cancels = 0;
};

// Takes the bar's posts.
class Recorder : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    // Posts are kept as (command, count) in order of arrival. They are posted, not sent, so the
    // list fills only while the queue is pumped, and a test clears it before the click it wants to
    // judge.
    if (message == WM_STROKECONTROLLER) {
      posts.push_back({static_cast<int>(w), static_cast<int>(l)});
      return 1;
    }
    return CWnd::WindowProc(message, w, l);
  }
  std::vector<std::pair<int, int>> posts;
};

// The bar with its menu answered by the test: the items are recorded and the chosen
// one comes back as WM_COMMAND, as the real menu sends it.
class MenuBar : public dlgStrokeController {
 public:
  // Stands in for the real menu, whose modal loop would hold the test until somebody chose an
  // item. The list is cleared on each call and so describes the latest menu only.
  void TrackStepMenu(CMenu& menu, POINT at) override {
    items.clear();
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
      CString text;
      menu.GetMenuString(i, text, MF_BYPOSITION);
      items.push_back(text.GetString());
    }
    shownAt = at;
    // The choice is a position, not a command. The default of -1, or a position past the end,
    // posts nothing, like a menu closed without a choice.
    if (choice >= 0 && choice < menu.GetMenuItemCount())
      PostMessage(WM_COMMAND, menu.GetMenuItemID(choice), 0);
  }
  std::vector<std::string> items;
  POINT shownAt = {};
  int choice = -1;
};

// A viewer of plain strokes with a layer and no window target.
class BarViewer : public strokeViewerHelper {
 public:
  // The cursors belong to the test. The viewer outlives a test's locals, so a test that puts a
  // local cursor in here has to take it out before it returns.
  std::vector<StrokeReplayCursor*> sources;
  void DrawLayer(ID2D1RenderTarget*, int) override {}
  void CollectSources(std::vector<StrokeReplayCursor*>& out) override {
    out.insert(out.end(), sources.begin(), sources.end());
  }
  void LayoutSources(ID2D1RenderTarget*, std::vector<SourcePlacement>& out) override {
    // Each source sits at the origin in its own canvas size, so no scaling or offset enters the
    // playback.
    for (StrokeReplayCursor* c : sources) out.push_back({c, 0, 0, c->m_canvasWidth, c->m_canvasHeight});
  }

 protected:
  bool CreateWindowTarget() override { return false; }
};

class Bar : public BoardTest {
 protected:
  // WIC, which the viewer's layer bitmap depends on, needs COM started on the thread that uses it.
  static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

  void SetUp() override {
    BoardTest::SetUp();
    // Writing a null value removes the key, so every test begins with the built-in defaults.
    // TearDown does the same, as the settings would otherwise carry over to later tests.
    for (const char* key : {"step", "ControllerSize", "interval", "pikup"}) theApp.WriteProfileString("stroke", key, nullptr);
    ASSERT_TRUE(view_.Create(kViewTemplate, nullptr));
    ASSERT_TRUE(recorder_.CreateEx(0, AfxRegisterWndClass(0), "recorder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  }
  // The bar and the viewer are children of the view and go first, the view last. The factory
  // pointer is static and is reset so that viewers made by other tests do not get a bar.
  void TearDown() override {
    if (bar_) {
      delete bar_;
      bar_ = nullptr;
    }
    if (viewer_) {
      if (viewer_->m_hWnd) viewer_->DestroyWindow();
      delete viewer_;
      viewer_ = nullptr;
    }
    strokeViewerHelper::s_createController = nullptr;
    recorder_.DestroyWindow();
    view_.DestroyWindow();
    for (const char* key : {"step", "ControllerSize", "interval", "pikup"}) theApp.WriteProfileString("stroke", key, nullptr);
  }

  // The bar on its own in the view, posting to the recorder.
  MenuBar& MakeBar() {
    // The fixture holds one bar at a time. A test that makes several in a loop deletes each one
    // and sets bar_ to null, or TearDown would delete it a second time.
    bar_ = new MenuBar;
    EXPECT_TRUE(bar_->Create(IDD_STROKECONTROLLER, &view_));
    bar_->m_receiver = &recorder_;
    bar_->m_message = WM_STROKECONTROLLER;
    bar_->ShowWindow(SW_SHOWNA);
    return *bar_;
  }

  // A viewer in the view that makes its bar through the program's factory.
  BarViewer& MakeViewer() {
    // The factory has to be set before the window is created, since the viewer's bar is expected
    // to exist as soon as this method returns.
    strokeViewerHelper::s_createController = CreateStrokeController;
    viewer_ = new BarViewer;
    EXPECT_TRUE(viewer_->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 600, 360}, &view_, 20001));
    return *viewer_;
  }

  // A real click on the button with this command.
  static void Click(dlgStrokeController& bar, int id) {
    RECT r = {};
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(bar.m_toolBar->GetRect(id, &r)) << id;
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    bar.m_toolBar->SendMessage(WM_MOUSEMOVE, 0, at);
    bar.m_toolBar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    bar.m_toolBar->SendMessage(WM_LBUTTONUP, 0, at);
    // The button's command reaches the bar during the mouse messages, but the bar passes it on by
    // a post, which arrives only here.
    Pump();
  }
  static bool Enabled(dlgStrokeController& bar, int id) {
    // Compared with zero because a negative answer must not count as enabled.
    return bar.m_toolBar->SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(id)) > 0;
  }

  ViewDialog view_;
  Recorder recorder_;
  // Both are heap objects deleted in TearDown, also when an ASSERT ends a test early.
  MenuBar* bar_ = nullptr;
  BarViewer* viewer_ = nullptr;
};

TEST_F(Bar, StepMenusListTheEntriesAndPostTheCountLessOne) {
  std::string many;
  // The text "1,2,...,120" must outlive the table below, which keeps a pointer into it.
  for (int i = 1; i <= 120; ++i) many += std::to_string(i) + (i < 120 ? "," : "");
  const struct {
    const char* step;
    int button;
    int choice;  // menu position
    size_t items;
    // The count posted is the number of further steps after the first. For "3,,7" the empty entry
    // is dropped and the menu reads "やめる", 3, 7; position 1 is the entry 3 and posts 2, position 2
    // is 7 and posts 6.
    std::vector<std::pair<int, int>> posts;
  } cases[] = {
      {"3,,7", 1002, 1, 3, {{1002, 2}}},
      {"3,,7", 1008, 2, 3, {{1008, 6}}},
      {"3,,7", 1002, 0, 3, {}},               // "やめる" does nothing
      {"x,1", 1008, 1, 3, {}},                // not a number: an item that does nothing
      {"x,1", 1008, 2, 3, {{1008, 0}}},       // one step: nothing chained
      {"-3,2", 1002, 1, 3, {{1002, 0}}},      // a negative entry: one step, not an endless chain
      {nullptr, 1008, 6, 9, {{1008, 9}}},     // the default list: 1,2,3,4,5,10,...
      {many.c_str(), 1002, 100, 101, {{1002, 99}}},  // only the first 100 entries
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.step ? c.step : "-").substr(0, 12) << " " << c.button << " " << c.choice);
    // The null step of the default-list row removes the key; its position 6 is the entry 10, hence
    // the 9 posted.
    theApp.WriteProfileString("stroke", "step", c.step);
    MenuBar& bar = MakeBar();
    bar.choice = c.choice;
    recorder_.posts.clear();
    Click(bar, c.button);
    // An ASSERT, because the next line reads the first item and an empty list would be out of
    // range.
    ASSERT_EQ(bar.items.size(), c.items);
    EXPECT_EQ(bar.items[0], "やめる");
    if (std::string(c.step ? c.step : "") == "3,,7") {
      EXPECT_EQ(bar.items, (std::vector<std::string>{"やめる", "3", "7"}));
    }
    // The cancel item and 100 entries make 101, so position 100 is the entry 100 and posts 99;
    // entries 101 to 120 are dropped.
    if (c.items == 101) {
      EXPECT_EQ(bar.items.back(), "100");
    }
    EXPECT_EQ(recorder_.posts, c.posts);
    // At the pressed button's top-left corner.
    RECT r = {};
    // The rectangle is in the tool bar's client coordinates while a menu is placed in screen
    // coordinates, so the corner is converted before comparing.
    bar.m_toolBar->GetRect(c.button, &r);
    POINT corner = {r.left, r.top};
    ClientToScreen(bar.m_toolBar->m_hWnd, &corner);
    EXPECT_EQ(bar.shownAt.x, corner.x);
    EXPECT_EQ(bar.shownAt.y, corner.y);
    delete bar_;
    bar_ = nullptr;
  }
}

TEST_F(Bar, ButtonsPostTheirCommandAndPlayStopToggleAtOnce) {
  MenuBar& bar = MakeBar();
  EXPECT_FALSE(Enabled(bar, 1006));
  // None of these five, 1005 included, may enable 1006, because the click on it further down has
  // to post nothing.
  for (int id : {1001, 1003, 1005, 1007, 1009}) {
    recorder_.posts.clear();
    Click(bar, id);
    EXPECT_EQ(recorder_.posts, (std::vector<std::pair<int, int>>{{id, 0}})) << id;
  }
  recorder_.posts.clear();
  Click(bar, 1006);  // disabled: nothing
  EXPECT_TRUE(recorder_.posts.empty());

  // The rows depend on their order: 1004 enables the stop button, which only then can be clicked
  // to bring play and fast play back. The receiver here merely records, so the changes must come
  // from the bar itself and not from a viewer's answer.
  const struct {
    int click;
    bool play, fast, stop;
  } steps[] = {{1004, false, false, true}, {1006, true, true, false}};
  for (const auto& s : steps) {
    recorder_.posts.clear();
    Click(bar, s.click);
    EXPECT_EQ(recorder_.posts, (std::vector<std::pair<int, int>>{{s.click, 0}}));
    EXPECT_EQ(Enabled(bar, 1004), s.play) << s.click;
    EXPECT_EQ(Enabled(bar, 1005), s.fast) << s.click;
    EXPECT_EQ(Enabled(bar, 1006), s.stop) << s.click;
  }

  // Without a receiver the buttons post nothing.
  bar.m_receiver = nullptr;
  Click(bar, 1007);
  // The one post left is that of 1006 from the last row; the click on 1007 added none.
  EXPECT_EQ(recorder_.posts.size(), 1u);
}

TEST_F(Bar, EnterAndEscCloseNeitherBarNorView) {
  MenuBar& bar = MakeBar();
  HWND box = GetDlgItem(bar.m_hWnd, IDC_STROKE_SKIP);
  ASSERT_NE(box, nullptr);
  // The keys are tried with the focus on the check box and on the tool bar, since dialog key
  // handling starts from the focused control.
  for (HWND target : {box, bar.m_toolBar->m_hWnd}) {
    for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
      SetFocus(target);
      // Posted so that it passes through Pump and its PreTranslateMessage walk; a sent message
      // would go straight to the window procedure and skip the part under test.
      PostMessage(target, WM_KEYDOWN, key, 1);
      PostMessage(target, WM_KEYUP, key, 0xC0000001);
      Pump();
      EXPECT_TRUE(IsWindow(bar.m_hWnd));
      EXPECT_TRUE(IsWindowVisible(bar.m_hWnd)) << key;
      EXPECT_TRUE(IsWindowVisible(view_.m_hWnd)) << key;
    }
  }
  EXPECT_EQ(view_.oks, 0);
  EXPECT_EQ(view_.cancels, 0);
  // Sent straight to the bar as well.
  bar.SendMessage(WM_COMMAND, IDOK, 0);
  bar.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(IsWindowVisible(bar.m_hWnd));
}

TEST_F(Bar, StripFollowsControllerSizeAndTheBarFitsAroundItsButtons) {
  const struct {
    const char* size;
    // An unknown size such as "7" and a missing key both fall back to the strip of size "1".
    UINT strip;
  } cases[] = {{"0", 459}, {"1", 471}, {"2", 472}, {"7", 471}, {nullptr, 471}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size ? c.size : "-");
    theApp.WriteProfileString("stroke", "ControllerSize", c.size);
    MenuBar& bar = MakeBar();
    // The bitmap set's offset is added to the strip's number, so the expected size comes from the
    // set in use on this machine.
    SIZE strip = ButtonArtSize(c.strip + GetBitmapSetOffset());
    int cx = 0, cy = 0;
    ASSERT_TRUE(bar.m_images.GetIconSize(&cx, &cy));
    // One strip holds the nine button pictures side by side, so a picture is a ninth of its width
    // and has its full height.
    EXPECT_EQ(cx, strip.cx / 9);
    EXPECT_EQ(cy, strip.cy);
    EXPECT_EQ(bar.m_images.GetImageCount(), 9);
    EXPECT_EQ(bar.m_toolBar->GetButtonCount(), 9);

    // Layout: the tool bar at (18, 4), the box 36 to its right, the bar 54 + both wide.
    RECT tb, box, client;
    GetWindowRect(bar.m_toolBar->m_hWnd, &tb);
    GetWindowRect(GetDlgItem(bar.m_hWnd, IDC_STROKE_SKIP), &box);
    // Window rectangles come in screen coordinates; mapping the two corners makes them relative to
    // the bar's client area, where the layout figures apply.
    MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&tb), 2);
    MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&box), 2);
    GetClientRect(bar.m_hWnd, &client);
    const int tbW = tb.right - tb.left, tbH = tb.bottom - tb.top, boxW = box.right - box.left, boxH = box.bottom - box.top;
    RECT last;
    // Index 8 is the last of the nine buttons, so its right and bottom edges give the size the
    // tool bar must shrink to.
    bar.m_toolBar->GetItemRect(8, &last);
    EXPECT_EQ(tb.left, 18);
    EXPECT_EQ(tb.top, 4);
    EXPECT_EQ(tbW, last.right);
    EXPECT_EQ(tbH, last.bottom);
    EXPECT_GE(tbH, cy);
    // 36 is the left margin of 18 plus a gap of 18; a third 18 to the right of the box gives the
    // 54 in the client width. The height adds 4 above and 4 below.
    EXPECT_EQ(box.left, tbW + 36);
    // The box is centred on the tool bar with an odd remainder rounded up: heights of 30 and 17
    // give (30 - 17 + 1) / 2 = 7, so the top is 11.
    EXPECT_EQ(box.top, (tbH - boxH + 1) / 2 + 4);
    EXPECT_EQ(client.right, boxW + tbW + 54);
    EXPECT_EQ(client.bottom, tbH + 8);

    // The strip's mask colour is transparent: a button's corner shows the bar's colour.
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32}};
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, canvas);
    // On a white ground a pixel the picture leaves out stays white, which tells transparent from
    // drawn.
    PatBlt(dc, 0, 0, cx, cy, WHITENESS);
    // Picture 3 belongs to the fourth button, 1004.
    bar.m_images.Draw(dc, 3, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, RGB(255, 255, 255));
    EXPECT_NE(GetPixel(dc, cx / 2, cy / 2) & 0xFFFFFF, RGB(255, 255, 255));  // the play picture
    // The canvas has to leave the DC before it is deleted, as GDI does not delete a selected
    // bitmap.
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    delete bar_;
    bar_ = nullptr;
  }
}

TEST_F(Bar, TipsNameTheButtonsAndTheColourFollowsTheScheme) {
  MenuBar& bar = MakeBar();
  const struct {
    int id;
    const char* tip;
  } tips[] = {{1001, "開始位置へ"}, {1002, "複数ステップ戻る"}, {1003, "１ステップ戻る"},
              {1004, "自動再生"},   {1005, "倍速自動再生"},     {1006, "自動再生を停止"},
              {1007, "１ステップ進む"}, {1008, "複数ステップ進む"}, {1009, "最後へ"}};
  for (const auto& t : tips) {
    // Zeroed, so lpszText stays null if the bar gives no answer, and the ASSERT stops before the
    // comparison.
    NMTTDISPINFOA info = {};
    info.hdr.hwndFrom = bar.m_toolBar->m_hWnd;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_NEEDTEXTA;
    bar.SendMessage(WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr) << t.id;
    EXPECT_STREQ(info.lpszText, t.tip);
  }
  HWND tipWindow = reinterpret_cast<HWND>(bar.m_toolBar->SendMessage(TB_GETTOOLTIPS));
  ASSERT_NE(tipWindow, nullptr);
  EXPECT_NE(GetWindowLongA(tipWindow, GWL_STYLE) & TTS_ALWAYSTIP, 0);
  EXPECT_EQ(SendMessageA(tipWindow, TTM_GETMAXTIPWIDTH, 0, 0), 640);

  HDC dc = GetDC(bar.m_hWnd);
  for (int scheme : {0, 1}) {
    bar.SetPlayingScheme(scheme == 1);
    EXPECT_EQ(bar.IsPlayingScheme(), scheme == 1);
    // One message gives back the brush and also sets the DC's background colour; both have to
    // change with the scheme, or text would stand on patches of the other colour.
    LRESULT brush = bar.SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(bar.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(bar.m_schemeBrushes[scheme]));
    EXPECT_EQ(GetBkColor(dc), scheme ? RGB(230, 230, 250) : RGB(255, 250, 240));
  }
  ReleaseDC(bar.m_hWnd, dc);
  EXPECT_FALSE(bar.IsSkipChecked());
  CheckDlgButton(bar.m_hWnd, IDC_STROKE_SKIP, BST_CHECKED);
  EXPECT_TRUE(bar.IsSkipChecked());

  // A picture for a person to look at.
  bar.SetPlayingScheme(false);
  CheckDlgButton(bar.m_hWnd, IDC_STROKE_SKIP, BST_UNCHECKED);
  bar.EnableButton(1006, false);
  Pump();
  std::string shot = ShotPath("dlgStrokeController.png");
  EXPECT_TRUE(SavePrintedShot(bar.m_hWnd, shot));
  printf("screenshot: %s\n", shot.c_str());
}

TEST_F(Bar, ViewerEnablesTheButtonsDuringAndAfterASteps) {
  BarViewer& v = MakeViewer();
  ASSERT_NE(v.m_controller, nullptr);
  auto& bar = *static_cast<dlgStrokeController*>(v.m_controller);
  EXPECT_EQ(bar.m_receiver, &v);
  EXPECT_EQ(bar.m_message, WM_STROKECONTROLLER);
  EXPECT_FALSE(IsWindowVisible(bar.m_hWnd));  // made hidden
  // The replay checks need a layer bitmap; where none can be made the test is skipped, and
  // TearDown still removes the viewer.
  if (!v.EnsureLayerBitmap(933, 546)) GTEST_SKIP() << "no WIC here";
  StrokeSet set;
  // Three strokes of three points each, one below the other. A step plays one stroke, so there is
  // a start, a middle and an end to check.
  for (int row = 0; row < 3; ++row) {
    Stroke* s = set.AddStroke(0xFF0000FF, 6, kStrokePen);
    s->endTime = 300;
    s->AddPoint(kPointDown, 100, 100 + 100 * row);
    s->AddPoint(kPointMove, 200, 100 + 100 * row);
    s->AddPoint(kPointUp, 300, 100 + 100 * row);
  }
  StrokeReplayCursor cursor(&set);
  v.sources = {&cursor};
  uint64_t now = 1000;
  // The viewer reads the test's own clock and never really sleeps, so time passes only where now
  // is raised and the results do not depend on the machine's speed.
  v.m_now = [&] { return now; };
  v.m_sleep = [](DWORD) {};
  v.m_interval = 0;
  v.SeekAll(true);
  v.UpdateController(true);
  EXPECT_TRUE(IsWindowVisible(bar.m_hWnd));

  struct Expect {
    const char* when;
    bool back, play, stop, forward;
  };
  auto check = [&](const Expect& e) {
    SCOPED_TRACE(e.when);
    for (int id : {1001, 1002, 1003}) EXPECT_EQ(Enabled(bar, id), e.back) << id;
    for (int id : {1004, 1005}) EXPECT_EQ(Enabled(bar, id), e.play) << id;
    EXPECT_EQ(Enabled(bar, 1006), e.stop);
    for (int id : {1007, 1008, 1009}) EXPECT_EQ(Enabled(bar, id), e.forward) << id;
  };
  // Nothing lies behind the start, so the three back buttons are off while play and the forward
  // ones are on.
  check({"at the start", false, true, false, true});

  // One step forward by the button: the viewer gets it, plays, and updates the bar.
  Click(bar, 1007);
  ASSERT_TRUE(v.m_playing);
  // 150 falls short of the stroke's end time of 300, so the step is caught half way and
  // StepAnimation has more to do.
  now += 150;
  EXPECT_TRUE(v.StepAnimation());
  EXPECT_TRUE(bar.IsPlayingScheme());
  // A single step leaves play enabled and stop disabled; only automatic play, checked below, swaps
  // them.
  check({"during a step", true, true, false, true});
  // The clock is now 650 past the click, beyond the stroke's end, and the loop runs until the
  // viewer reports the step finished. Two strokes remain, so forward stays on.
  now += 500;
  while (v.StepAnimation()) now += 100;
  EXPECT_FALSE(bar.IsPlayingScheme());
  check({"after a step", true, true, false, true});

  // Automatic play to the end.
  Click(bar, 1004);
  ASSERT_TRUE(v.m_playing);
  now += 100;
  EXPECT_TRUE(v.StepAnimation());
  check({"during automatic play", true, false, true, true});
  // The limit of 100 rounds turns a playback that never ends into a failed check instead of a
  // hanging test.
  for (int i = 0; i < 100 && v.StepAnimation(); ++i) now += 200;
  EXPECT_FALSE(v.m_playing);
  check({"at the end", true, false, false, false});
  EXPECT_EQ(cursor.m_position, set.GetPointCount());
  // The cursor and its strokes are locals and go when the test returns, before TearDown destroys
  // the viewer that points to them.
  v.sources.clear();
}

TEST_F(Bar, SelectionDisplayWithTheBarStartsByPikup) {
  SetLesson(lesson_folder::MakeDemoLesson(root_, "12_demo", 4, 933, 546, 3));
  // Set before the grid is created, as the grid must have its bar by the time the cells are in.
  strokeViewerHelper::s_createController = CreateStrokeController;
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "selection", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                              1000, 700, nullptr, nullptr));
  auto* grid = new ctrlPresentThumbnail;
  ASSERT_TRUE(grid->CreateGrid(&parent, RECT{0, 0, 1000, 700}));
  for (int key : grid->m_rosterOrder) grid->AddCell(key);
  ASSERT_NE(grid->m_controller, nullptr);
  auto& bar = *static_cast<dlgStrokeController*>(grid->m_controller);
  // Only the picked cell is shown in the selection display, so the bar's buttons follow this one
  // cell's cursor.
  grid->m_cells[1]->m_picked = 1;
  ThumbnailCell* cell = grid->m_cells[1];
  const size_t end = cell->m_strokes.GetPointCount();
  // With no points the start and the end would be the same position and the rows below could not
  // be told apart.
  ASSERT_GT(end, 0u);
  const struct {
    const char* pikup;
    size_t position;
    bool back, forward;
  } cases[] = {{nullptr, 0, false, true}, {"start", 0, false, true}, {"all", end, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pikup ? c.pikup : "-");
    // The same grid serves every row, so the key must be read again each time the selection
    // display starts, not once at creation.
    theApp.WriteProfileString("stroke", "pikup", c.pikup);
    grid->SetSelectionDisplay(true, false);
    EXPECT_EQ(cell->m_cursor.m_position, c.position);
    EXPECT_TRUE(IsWindowVisible(bar.m_hWnd));
    EXPECT_EQ(Enabled(bar, 1001), c.back);
    EXPECT_EQ(Enabled(bar, 1009), c.forward);
    EXPECT_EQ(Enabled(bar, 1004), c.forward);
    EXPECT_FALSE(Enabled(bar, 1006));
    // Leaving the display hides the bar, which makes its showing in the next row a real change.
    grid->SetSelectionDisplay(false, false);
    EXPECT_FALSE(IsWindowVisible(bar.m_hWnd));
  }
  // The grid's window goes before the object and before the parent, whose destruction would
  // otherwise take the child window with it.
  grid->DestroyWindow();
  delete grid;
  parent.DestroyWindow();
}

}  // namespace
