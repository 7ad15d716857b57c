// The area tool on real windows under Wine: the frozen screen saved back from the file,
// the zoom area of a marked part of a work, marking again, closing, and the sends at the
// stand-in school server. The mouse is posted to the tool's window; the choice box and
// notices are answered when they are on top of the window stack (a polling timer, no
// sleeping). Wine has no task bar: the work area is the whole monitor there, so the
// capture with and without [Config] TaskBarCapON is the same rectangle in these tests.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "classlib/sync.h"
#include "picture/image.h"
#include "support/BoardFixture.h"
#include "support/temp_folder.h"
#include "teacher/app/BoxDriver.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/resource.h"
#include "teacher/board/board_window.h"
#include "teacher/board/strokeViewerHelper.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/connect/WindowShot.h"
#include "teacher/tools/FULLSCREEN.h"

namespace {

// --- the screens' script: each step waits for its window kind on top of the stack ---

struct Step {
  // The window kind that must be on top of the stack before the action runs. The same kind may
  // come up again in one script, as when an area is marked a second time.
  int kind;
  std::function<void(CWnd* top)> action;
};

// Drives a modal screen from inside its own message loop: the constructor loads the steps and
// starts a timer, and each tick runs at most one step. Only one Script may live at a time, because
// a second one would overwrite the shared steps and tick count.
class Script {
 public:
  explicit Script(std::vector<Step> steps) {
    Steps().assign(steps.begin(), steps.end());
    Ticks() = 0;
    // A timer without a window calls Tick from whichever message loop this thread is running, so
    // the steps go on while DoModal blocks the test. The id that comes back is needed to stop it.
    m_timer = ::SetTimer(nullptr, 0, 20, &Script::Tick);
  }
  ~Script() {
    ::KillTimer(nullptr, m_timer);
    // A step left over from a failed run may hold references to locals of its test, so none may
    // stay in the static queue.
    Steps().clear();
  }
  bool Done() const { return Steps().empty(); }

 private:
  // Static because a timer callback gets no pointer to the Script object. A function-local static
  // also keeps the definition inside the class.
  static std::deque<Step>& Steps() {
    static std::deque<Step> steps;
    return steps;
  }
  static int& Ticks() {
    static int ticks;
    return ticks;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    std::vector<WindowStackEntry> stack = theApp.CopyWindowStack();
    // One entry is the base that the fixture keeps under the tool. With fewer than two, the tool
    // is not up yet or is already gone, and the tick is not counted towards the limit.
    if (stack.size() < 2) return;
    CWnd* top = stack.back().wnd;
    // The count runs over the whole script and is not set back after a step. Past the limit, each
    // further tick cancels whatever is on top, so nested screens close one after the other; the
    // steps that remain make Done() false and the test fails.
    if (++Ticks() > 1000) {  // 20 s: a step never came; end the screens rather than hang
      ::PostMessage(stack.back().hwnd, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // A screen is ready once it shows (a modal box shows when its loop first idles).
    if (Steps().empty() || stack.back().kind != Steps().front().kind || !::IsWindowVisible(stack.back().hwnd)) return;
    // The step is copied and taken off the queue before its action runs. An action that lets
    // messages through could bring another tick, which would otherwise run the same step twice.
    Step step = Steps().front();
    Steps().pop_front();
    step.action(top);
  }
  UINT_PTR m_timer;
};

// Plays one drag: press, a move to the halfway point, a move to the end, release. The messages are
// only queued here and reach the tool after the step has returned to its loop. Equal points make a
// bare click.
void PostMark(CWnd* tool, POINT from, POINT to) {
  HWND w = tool->m_hWnd;
  ::PostMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  ::PostMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
  ::PostMessage(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::PostMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

// A marking step: screen points made client points of the tool.
Step Mark(POINT from, POINT to) {
  return {WindowKindFullScreen, [=](CWnd* tool) {
            // The rectangle is read when the step runs, not when the script is built, since the
            // tool may not have captured anything before DoModal. Mouse messages carry client
            // points: with a capture that starts at (100, 50), the screen point (210, 160) becomes
            // (110, 110).
            RECT r = static_cast<FULLSCREEN*>(tool)->m_captureRect;
            PostMark(tool, {from.x - r.left, from.y - r.top}, {to.x - r.left, to.y - r.top});
          }};
}
Step Answer(int id) {
  return {WindowKindSendChoice, [=](CWnd* box) { BoxDriver::Click(box, id); }};
}

// --- windows under the freeze ---

// A borderless top window filled with one colour, or with a different colour at nearly
// every pixel (a photo, as far as the colour count goes).
class PaintedWindow {
 public:
  // Colour and noise are set in the initialiser list because the window paints during this
  // constructor. The window keeps the object's address, so the object must stay where it is for as
  // long as the window lives.
  PaintedWindow(RECT r, COLORREF colour, bool noise = false) : m_colour(colour), m_noise(noise) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &PaintedWindow::Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "AreaToolPainted";
    // From the second window on, this registration fails because the class name exists already.
    // The result is ignored, as the class from the first call serves all these windows.
    RegisterClassA(&wc);
    m_hwnd = CreateWindowExA(WS_EX_TOPMOST, "AreaToolPainted", "", WS_POPUP | WS_VISIBLE, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, this);
    // Paints at once, so that the colour is on the screen before a tool freezes it.
    UpdateWindow(m_hwnd);
    Pump();
  }
  ~PaintedWindow() { DestroyWindow(m_hwnd); }
  // UpdateWindow sends the paint message directly, so the new colour is drawn by the time this
  // returns. A test can therefore rely on the live screen having changed.
  void SetColour(COLORREF colour) {
    m_colour = colour;
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
  }
  HWND m_hwnd;

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCCREATE)
      SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
    // Null for messages that arrive before WM_NCCREATE has stored the pointer, hence the check
    // before painting.
    auto* self = reinterpret_cast<PaintedWindow*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    if (m == WM_PAINT && self) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT c;
      GetClientRect(w, &c);
      if (self->m_noise) {
        std::vector<uint32_t> px(static_cast<size_t>(c.right) * c.bottom);
        // The multiplier is odd, so its products differ in their low 24 bits for all indices below
        // 2^24. A window of 300 by 220 has 66000 pixels and thus 66000 different colours, the same
        // ones at every repaint.
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        BITMAPINFO bi = {};
        // The negative height makes the rows run from the top down, so px[0] is the top left
        // pixel. At 32 bits a pixel the rows need no padding.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), c.right, -c.bottom, 1, 32, BI_RGB};
        SetDIBitsToDevice(dc, 0, 0, c.right, c.bottom, 0, 0, 0, c.bottom, px.data(), &bi, DIB_RGB_COLORS);
      } else {
        HBRUSH b = CreateSolidBrush(self->m_colour);
        FillRect(dc, &c, b);
        DeleteObject(b);
      }
      EndPaint(w, &ps);
      return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  COLORREF m_colour;
  bool m_noise;
};

// The enlarged view's stand-in: a player without strokes.
class Player : public strokeViewerHelper {
 public:
  void DrawLayer(ID2D1RenderTarget*, int) override {}
  void CollectSources(std::vector<StrokeReplayCursor*>&) override {}
  void LayoutSources(ID2D1RenderTarget*, std::vector<SourcePlacement>&) override {}
};

// RGB of a decoded picture's pixel (bottom-up rows of 24 or 32 bits).
COLORREF PixelAt(const Image& image, int x, int y) {
  const BITMAPINFOHEADER* h = image.Header();
  // Rows are padded to whole groups of 4 bytes: 90 pixels of 24 bits are 2160 bits, (2160 + 31) /
  // 32 = 68 groups, so 272 bytes for 270 bytes of colour.
  int stride = ((h->biWidth * h->biBitCount + 31) / 32) * 4;
  // The last row of the picture is stored first, so y counted from the top is turned round. In a
  // picture 200 high, y = 0 is stored row 199.
  const uint8_t* row = GetDibBits(h) + static_cast<size_t>(h->biHeight - 1 - y) * stride;
  const uint8_t* p = row + x * (h->biBitCount / 8);
  // The bytes are stored as blue, green, red, the reverse of the order RGB takes.
  return RGB(p[2], p[1], p[0]);
}

// Compares channel by channel with the limit included; a tolerance of 0 asks for equal colours.
// The channels are widened to int before the subtraction, so a negative difference is handled
// properly.
bool Near(COLORREF a, COLORREF b, int tolerance) {
  return abs(GetRValue(a) - GetRValue(b)) <= tolerance && abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The pictures in a folder (a worksheet's marker file left aside).
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
  // A folder that does not exist gives the same empty list as a folder without files. Tests that
  // expect no picture cannot tell the two apart.
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    bool marker = name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".hwn") == 0;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !marker) names.push_back(name);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

void NoSleep(unsigned) {}

// Copies the rectangle under the lock, so that its four edges belong to the same state.
RECT Zoom() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_zoomedArea;
}
bool Zoomed() { return theApp.AreaZoomed(); }
void SetZoom(bool on, RECT area) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_areaZoomed = on;
  theApp.m_zoomedArea = area;
}

// The application as the tool finds it: nothing zoomed or running, pictures saved only
// (AutoSend 0) into a folder of the test, every choice of the box offered.
class AreaTool : public ::testing::Test {
 protected:
  // The settings live in the global theApp and outlast a test, so each value the tests depend on
  // is set here again. Derived fixtures must call this first and change values afterwards, as it
  // sets AutoSend to 0.
  void SetUp() override {
    g_boardSleep = NoSleep;
    SetCursorPos(20, 20);  // the monitor the tool freezes
    pictures_ = temp_.Path() + "pictures";
    CreateDirectoryA(pictures_.c_str(), nullptr);
    CreateDirectoryA((temp_.Path() + "root").c_str(), nullptr);
    theApp.m_selectImagePath = pictures_.c_str();
    theApp.m_distributionRoot = (temp_.Path() + "root").c_str();
    theApp.m_sendImageFormat = ".png";
    theApp.m_autoSend = 0;
    theApp.m_taskBarCapOn = 0;
    theApp.WriteProfileString("Config", "zoom_mode", "on");
    theApp.WriteProfileString("Config", "WksSend", "on");
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // Saved file names start with this id in hexadecimal, which is why a test looks for "2c_".
    theApp.m_userId = 0x2c;
    theApp.m_areaZoomed = false;
    theApp.m_zoomedArea = RECT{0, 0, 0, 0};
    theApp.m_worksheetFlag = false;
    theApp.m_strokeFlag = false;
    theApp.m_paintMode = 0;
    theApp.m_textMode = 0;
    theApp.m_activity = 0;
    theApp.m_pendingWindowKind = WindowKindFullScreen;
  }
  void TearDown() override {
    g_boardSleep = nullptr;
    theApp.WriteProfileString("Config", "zoom_mode", nullptr);
    theApp.WriteProfileString("Config", "WksSend", nullptr);
  }

  // Runs the tool through the steps; every step must have run.
  INT_PTR Run(FULLSCREEN& tool, std::vector<Step> steps) {
    // The script must exist before DoModal, which does not return until the tool has ended. Its
    // steps may hold references to the caller's locals, since they run only within this call.
    Script script(std::move(steps));
    INT_PTR result = tool.DoModal();
    EXPECT_TRUE(script.Done()) << "a screen the script waited for never came";
    EXPECT_EQ(1u, theApp.CopyWindowStack().size()) << "the tool left its window-stack entry";
    return result;
  }

  BoxDriver stackBase_;  // the tool bar's entry under the tool
  TempFolder temp_;
  std::string pictures_;
};

}  // namespace

// In the plain case the picture is 400 by 300 and the selection covers 25 to 50 per cent across
// and 20 to 40 down. One per cent is added on each side, giving 24 to 51 and 19 to 41; the shorter
// side then grows to 27, so the bottom becomes 46.
TEST(ZoomArea, PerCentOfThePictureSquaredAndNested) {
  const RECT none = {0, 0, 0, 0};
  // A selection that reaches over the picture is cut to it, and a square with no room to the right
  // or below grows the other way. In the narrow case 89 to 100 across must become 52 wide like the
  // height of 9 to 61, so the left edge moves to 48.
  struct Case {
    const char* name;
    RECT picture, selection;
    bool active;
    // The zoom already active, which the new one is nested into: 24 and 51 per cent of a current
    // zoom 24 to 51 lead to 30 and 38. In a flat zoom the result stays flat, 14 wide and 6 high,
    // since the square is relative to what is shown.
    RECT current;
    bool zooms;
    RECT zoom;
  } cases[] = {
      {"plain", {100, 100, 500, 400}, {200, 160, 300, 220}, false, none, true, {24, 19, 51, 46}},
      {"nested in a square zoom", {100, 100, 500, 400}, {200, 160, 300, 220}, true, {24, 19, 51, 46}, true,
       {30, 24, 38, 32}},
      {"nested in a flat zoom", {100, 100, 500, 400}, {200, 160, 300, 220}, true, {10, 20, 60, 40}, true,
       {22, 23, 36, 29}},
      {"over the top-left edge", {0, 0, 200, 100}, {-10, -10, 50, 30}, false, none, true, {0, 0, 31, 31}},
      {"narrow at the right edge", {0, 0, 100, 100}, {90, 10, 100, 60}, false, none, true, {48, 9, 100, 61}},
      {"low at the bottom edge", {0, 0, 100, 100}, {10, 90, 60, 100}, false, none, true, {9, 48, 61, 100}},
      {"empty picture", {100, 100, 100, 400}, {200, 160, 300, 220}, false, none, false, none},
      {"no picture at all", none, {200, 160, 300, 220}, false, none, false, none},
      {"selection beside the picture", {100, 100, 500, 400}, {520, 160, 600, 220}, false, none, false, none},
      {"selection above the picture", {100, 100, 500, 400}, {200, 20, 300, 100}, false, none, false, none},
  };
  for (const Case& c : cases) {
    // A value that no case yields, so that a refused selection can be shown to leave the output
    // untouched.
    RECT zoom = {-7, -7, -7, -7};
    EXPECT_EQ(c.zooms, ComputeZoomArea(c.picture, c.selection, c.active, c.current, &zoom)) << c.name;
    RECT expected = c.zooms ? c.zoom : RECT{-7, -7, -7, -7};
    EXPECT_EQ(expected.left, zoom.left) << c.name;
    EXPECT_EQ(expected.top, zoom.top) << c.name;
    EXPECT_EQ(expected.right, zoom.right) << c.name;
    EXPECT_EQ(expected.bottom, zoom.bottom) << c.name;
  }
}

// The marked area lies 10 pixels or more inside the window, so nothing but its colour should be
// captured. The saved size is the difference of the corners: 470 - 210 = 260 and 360 - 160 = 200.
TEST_F(AreaTool, TheFrozenAreaDecodesBackFromTheFile) {
  struct Case {
    const char* format;
    bool photo;
    const char* extension;
  } cases[] = {
      {".png", false, ".png"},
      {"auto", false, ".png"},
      {"auto", true, ".jpg"},
      {".JPG", false, ".JPG"},
  };
  const COLORREF known = RGB(200, 40, 90);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + (c.photo ? " photo" : " one colour"));
    theApp.m_sendImageFormat = c.format;
    PaintedWindow under({200, 150, 500, 370}, known, c.photo);
    FULLSCREEN tool(nullptr, nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(IDOK, Run(tool, {Mark({210, 160}, {470, 360}), Answer(IDOK)}));
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      EXPECT_EQ(1, theApp.m_paintMode);
      EXPECT_FALSE(theApp.m_strokeFlag);
      EXPECT_EQ(0, theApp.m_pendingWindowKind) << "the tool's pending kind is taken";
    }
    std::vector<std::string> files = FilesIn(pictures_);
    ASSERT_EQ(1u, files.size());
    const std::string& name = files[0];
    EXPECT_EQ(0u, name.find("2c_"));
    EXPECT_EQ(c.extension, name.substr(name.size() - strlen(c.extension)));
    Image image;
    ASSERT_TRUE(image.LoadFile((pictures_ + "\\" + name).c_str(), false, 1));
    EXPECT_EQ(260, image.Width());
    EXPECT_EQ(200, image.Height());
    if (!c.photo) {
      // PNG keeps colours exactly, while JPEG is lossy and may shift them a little. The
      // extension's second character tells the two apart, whatever the case of the JPEG one.
      int tolerance = c.extension[1] == 'p' ? 0 : 6;
      EXPECT_TRUE(Near(known, PixelAt(image, 130, 100), tolerance)) << std::hex << PixelAt(image, 130, 100);
      EXPECT_TRUE(Near(known, PixelAt(image, 2, 2), tolerance)) << "no veil and no band in the file";
    }
    // Each round expects exactly one file in the folder, so the picture must go before the next
    // format is tried.
    DeleteFileA((pictures_ + "\\" + name).c_str());
  }
}

TEST_F(AreaTool, ABareClickEndsTheToolAndTheZoom) {
  SetZoom(true, {10, 10, 40, 40});
  FULLSCREEN tool(nullptr, nullptr, 1, nullptr, nullptr);
  EXPECT_EQ(IDCANCEL, Run(tool, {Mark({300, 300}, {300, 300})}));
  EXPECT_FALSE(Zoomed());
  RECT z = Zoom();
  // The edges joined by OR are zero only if all four are zero.
  EXPECT_EQ(0, z.left | z.top | z.right | z.bottom);
  EXPECT_TRUE(FilesIn(pictures_).empty());
}

// The view has the same rectangle and selection as the plain and nested cases of the ZoomArea
// test, so the same numbers must come out through the real window. Choosing zoom saves no file and
// ends the tool with IDCANCEL, although the zoom was set.
TEST_F(AreaTool, AZoomAreaIsPerCentOfTheViewAndNarrowsAnActiveOne) {
  PaintedWindow view({100, 100, 500, 400}, RGB(255, 255, 255));
  CWnd* parent = CWnd::FromHandle(view.m_hwnd);
  struct Case {
    bool active;
    RECT current, zoom;
  } cases[] = {
      {false, {0, 0, 0, 0}, {24, 19, 51, 46}},
      {true, {24, 19, 51, 46}, {30, 24, 38, 32}},
  };
  for (const Case& c : cases) {
    // Each round starts from its own zoom rather than from what the round before left, so the
    // cases do not depend on their order.
    SetZoom(c.active, c.current);
    Player player;
    FULLSCREEN tool(nullptr, parent, 1, nullptr, &player);
    EXPECT_TRUE(tool.m_offerZoom);
    EXPECT_EQ(IDCANCEL, Run(tool, {Mark({200, 160}, {300, 220}), {WindowKindSendChoice, [](CWnd* box) {
                                     EXPECT_TRUE(BoxDriver::Visible(box, IDC_YNC_ZOOM));
                                     BoxDriver::Click(box, IDC_YNC_ZOOM);
                                   }}}));
    EXPECT_TRUE(Zoomed());
    RECT z = Zoom();
    EXPECT_EQ(c.zoom.left, z.left);
    EXPECT_EQ(c.zoom.top, z.top);
    EXPECT_EQ(c.zoom.right, z.right);
    EXPECT_EQ(c.zoom.bottom, z.bottom);
  }
  EXPECT_TRUE(FilesIn(pictures_).empty());
}

// The offer is settled in the constructor, so no screen is run here. Text mode must therefore be
// set before the last tool is built; with it on, even a player brings no offer.
TEST_F(AreaTool, ZoomIsOfferedOnlyWhereThereIsSomethingToZoom) {
  Player player;
  {
    FULLSCREEN plain(nullptr, nullptr, 1, nullptr, nullptr);
    EXPECT_FALSE(plain.m_offerZoom);
    FULLSCREEN view(nullptr, nullptr, 1001, nullptr, &player);
    EXPECT_TRUE(view.m_offerZoom);
    EXPECT_EQ(1, view.m_sendRequest) << "the caller's kind is taken modulo 1000";
  }
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_textMode = 1;
  }
  FULLSCREEN text(nullptr, nullptr, 1, nullptr, &player);
  EXPECT_FALSE(text.m_offerZoom);
}

TEST_F(AreaTool, MarkAgainKeepsTheFrozenPicture) {
  const COLORREF before = RGB(30, 160, 60);
  PaintedWindow under({200, 150, 500, 370}, before);
  SetCursorPos(900, 400);  // the box opens at the cursor, away from the marked area
  FULLSCREEN tool(nullptr, nullptr, 1, nullptr, nullptr);
  // Filled in by the script's steps while the tool is open and compared only after Run has
  // returned.
  COLORREF veiled = 0, clear = 0;
  INT_PTR result = Run(tool, {Mark({210, 160}, {300, 250}),
                              {WindowKindSendChoice,
                               [&](CWnd* box) {
                                 CreateDirectoryA(SCREENSHOT_DIR, nullptr);
                                 EXPECT_TRUE(SaveWindowShot(tool.m_hWnd, SCREENSHOT_DIR "/FULLSCREEN.png"));
                                 under.SetColour(RGB(0, 0, 255));  // the live screen changes under the tool
                                 BoxDriver::Click(box, IDC_YNC_RETRY);
                               }},
                              {WindowKindFullScreen,
                               [&](CWnd* t) {
                                 // Repainted whole: from the freeze, not from the changed screen.
                                 ::RedrawWindow(t->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                                 HDC dc = ::GetDC(t->m_hWnd);  // what the tool shows, under any box
                                 // This point lies in the first selection but outside the second,
                                 // so it must be veiled after the retry. Client and screen points
                                 // agree here as long as the capture starts at the screen's
                                 // origin.
                                 veiled = GetPixel(dc, 250, 200);  // the first selection, veiled again
                                 ::ReleaseDC(t->m_hWnd, dc);
                                 PostMark(t, {380, 280}, {470, 360});
                               }},
                              {WindowKindSendChoice,
                               [&](CWnd* box) {
                                 HDC dc = ::GetDC(tool.m_hWnd);
                                 clear = GetPixel(dc, 420, 320);
                                 ::ReleaseDC(tool.m_hWnd, dc);
                                 BoxDriver::Click(box, IDOK);
                               }}});
  EXPECT_EQ(IDOK, result);
  // The veil is an even mix with white: (30, 160, 60) becomes (142, 207, 157). A veil over the
  // changed blue screen would give (127, 127, 255), far outside the tolerance of 2.
  const COLORREF half = RGB((30 + 255) / 2, (160 + 255) / 2, (60 + 255) / 2);
  EXPECT_TRUE(Near(half, veiled, 2)) << std::hex << veiled;
  EXPECT_EQ(before, clear) << "the marked area shows the frozen picture, clear";
  std::vector<std::string> files = FilesIn(pictures_);
  ASSERT_EQ(1u, files.size());
  Image image;
  ASSERT_TRUE(image.LoadFile((pictures_ + "\\" + files[0]).c_str(), false, 1));
  // The width of the second selection, 470 - 380. The first one is also 90 wide, so it is the
  // colour below and not this number that ties the file to the freeze.
  EXPECT_EQ(90, image.Width());
  EXPECT_EQ(before, PixelAt(image, 45, 40)) << "saved from the freeze, not the live screen";
}

TEST_F(AreaTool, ClosingOfScreensEndsItWithCancelThenEight) {
  struct Case {
    const char* name;
    bool marking;
  } cases[] = {{"idle", false}, {"while marking", true}};
  for (const Case& c : cases) {
    FULLSCREEN tool(nullptr, nullptr, 1, nullptr, nullptr);
    bool marking = c.marking;
    EXPECT_EQ(IDCANCEL, Run(tool, {{WindowKindFullScreen, [marking](CWnd* t) {
                                      // A press without a release leaves the tool in the middle of
                                      // a drag when the cancel arrives. IDCLOSE, which is 8, is
                                      // queued behind it and must not replace the result.
                                      if (marking) ::PostMessage(t->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
                                      ::PostMessage(t->m_hWnd, WM_COMMAND, IDCANCEL, 0);
                                      ::PostMessage(t->m_hWnd, WM_COMMAND, IDCLOSE, 0);
                                    }}}))
        << c.name;
  }
  EXPECT_TRUE(FilesIn(pictures_).empty());
}

TEST_F(AreaTool, EnterSendsNothing) {
  FULLSCREEN tool(nullptr, nullptr, 1, nullptr, nullptr);
  // IDOK is the command a dialog gets for the Enter key. If it ended the tool, the result would be
  // IDOK; IDCANCEL shows that the tool stayed open until the second command.
  EXPECT_EQ(IDCANCEL, Run(tool, {{WindowKindFullScreen, [](CWnd* t) {
                                    ::PostMessage(t->m_hWnd, WM_COMMAND, IDOK, 0);
                                    ::PostMessage(t->m_hWnd, WM_COMMAND, IDCANCEL, 0);
                                  }}}));
}

TEST_F(AreaTool, TheBlackboardPcIsToldTheSavedPicture) {
  OneShotPeer peer("OK");
  const std::string board = temp_.Path() + "board";
  CreateDirectoryA(board.c_str(), nullptr);
  CreateDirectoryA((board + "\\bd_img").c_str(), nullptr);
  theApp.m_boardPath = board.c_str();
  theApp.m_mediaBoard = 0;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost = "127.0.0.1";
    // The peer's port is known only once the peer exists, so the address is set after it has been
    // built.
    theApp.m_peerPort.Format("%d", peer.m_port);
  }
  PaintedWindow under({200, 150, 500, 370}, RGB(10, 20, 30));
  FULLSCREEN tool(nullptr, nullptr, 1, nullptr, nullptr);
  EXPECT_EQ(IDCANCEL, Run(tool, {Mark({210, 160}, {300, 250}), Answer(IDC_YNC_BOARD)}));
  EXPECT_EQ(900, tool.m_sendRequest);
  std::vector<std::string> files = FilesIn(board + "\\bd_img");
  ASSERT_EQ(1u, files.size());
  EXPECT_TRUE(FilesIn(pictures_).empty());
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  // The peer answers one request only, so its address is taken out of the global state before
  // later tests run.
  theApp.m_peerHost.Empty();
  theApp.m_peerPort.Empty();
  lock.Unlock();
  EXPECT_NE(std::string::npos, peer.m_request.find("350")) << peer.m_request;
  EXPECT_NE(std::string::npos, peer.m_request.find(files[0])) << "the name alone, no folder: " << peer.m_request;
  EXPECT_EQ(std::string::npos, peer.m_request.find("bd_img")) << peer.m_request;
}

// --- sending ---

class AreaToolSend : public AreaTool {
 protected:
  void SetUp() override {
    AreaTool::SetUp();
    ASSERT_TRUE(fixture_.Started());
    theApp.m_autoSend = 1;
  }
  void TearDown() override {
    theApp.m_autoSend = 0;
    AreaTool::TearDown();
  }
  SchoolServerFixture fixture_;
};

TEST_F(AreaToolSend, SendsThePictureOrWorksheetAndUndoesAFailedSend) {
  struct Case {
    const char* name;
    int answer;
    bool loggedIn;
    bool requestFails;
    INT_PTR result;
    const char* path;  // the request's path
    const char* field;  // the field that names the file
    const char* folder;
    // The two successful sends leave their own activity running, and the failed ones must put back
    // the earlier value.
    int activity;  // -1: what it was before the send
    bool worksheet;
  } cases[] = {
      {"picture", IDOK, true, false, IDOK, "/slatehouse/classworkteacher/paintboard-start-async.action",
       "distributionImgPath", "pictures", ActPaintboard, false},
      {"worksheet", IDC_YNC_WORKSHEET, true, false, IDOK,
       "/slatehouse/classworkteacher/homework-distribution-async.action", "distributionFileName", "root\\dist",
       ActHomework, true},
      {"not logged in", IDC_YNC_WORKSHEET, false, false, IDCANCEL, nullptr, nullptr, "root\\dist", -1, false},
      {"request refused", IDOK, true, true, IDCANCEL, nullptr, nullptr, "pictures", -1, false},
  };
  PaintedWindow under({200, 150, 500, 370}, RGB(10, 20, 30));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchoolServerFixture::ResetState();
    SchoolServerFixture::Boxes().clear();
    CreateDirectoryA((temp_.Path() + "root\\dist").c_str(), nullptr);
    if (c.loggedIn) {
      ASSERT_TRUE(fixture_.LogIn());
    }
    standin::Fault fault;
    if (c.requestFails) fault.kind = standin::Fault::Kind::Status;
    // Set in every round, also with an untouched fault, so that a refusal from an earlier case
    // does not carry over.
    fixture_.server.SetFault("slatehouse/classworkteacher/paintboard-start-async.action", fault);
    // Drops the requests of the login, so that the list holds only what the tool asks.
    fixture_.server.ClearRequests();
    const int activityBefore = theApp.Activity();  // a login may take up the server's running work
    FULLSCREEN tool(nullptr, nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(c.result, Run(tool, {Mark({210, 160}, {300, 250}), Answer(c.answer)}));
    std::vector<std::string> files = FilesIn(temp_.Path() + c.folder);
    ASSERT_EQ(1u, files.size()) << "the file stays also when the send failed";
    if (c.path) {
      bool asked = false;
      std::string seen;
      for (const auto& r : fixture_.server.Requests()) {
        seen += r.path + " " + r.Field(c.field) + "\n";
        // The other requests are passed over. If the path was asked more than once, the last
        // request decides.
        if (r.path == c.path) asked = r.Field(c.field) == files[0];
      }
      EXPECT_TRUE(asked) << "the request names the file " << files[0] << "; asked:\n" << seen;
      EXPECT_TRUE(SchoolServerFixture::Boxes().empty());
    } else if (!c.loggedIn) {
      ASSERT_EQ(1u, SchoolServerFixture::Boxes().size());
      EXPECT_EQ("この先生はログインしていません。", SchoolServerFixture::Boxes()[0]);
    }
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_EQ(c.activity < 0 ? activityBefore : c.activity, theApp.m_activity);
    EXPECT_EQ(c.worksheet, theApp.m_worksheetFlag);
    lock.Unlock();
    // Each round counts the files in its folder, and a folder may serve more than one case.
    DeleteFileA((temp_.Path() + c.folder + "\\" + files[0]).c_str());
  }
}

// The teacher is told which folder failed, in a box over the tool.
TEST_F(AreaTool, AFailedSaveEndsWithCancelAndClearsTheWorksheetFlag) {
  // A file where the worksheet folder should be: nothing can be saved there.
  temp_.Write("root\\dist", "x");
  FULLSCREEN tool(nullptr, nullptr, 1, nullptr, nullptr);
  CString said;
  // The notice comes after the choice box has been answered, so it needs its own step; without it
  // the script would wait until its limit.
  EXPECT_EQ(IDCANCEL, Run(tool, {Mark({210, 160}, {300, 250}), Answer(IDC_YNC_WORKSHEET),
                                 {WindowKindMessageBox, [&](CWnd* box) {
                                    said = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
                                    EXPECT_EQ(tool.m_hWnd, ::GetWindow(box->m_hWnd, GW_OWNER));
                                    BoxDriver::Click(box, IDOK);
                                  }}}));
  EXPECT_EQ("画像を保存できません。\n( " + temp_.Path() + "root\\dist )\n保存先のフォルダとアクセス権を確認してください。",
            std::string(said.GetString()));
  // The lambda is called on the spot and holds the lock just for the one read.
  EXPECT_FALSE([] {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    return theApp.m_worksheetFlag;
  }());
}

TEST_F(AreaTool, ACallersWorksheetKindSavesIntoTheWorksheetFolder) {
  CreateDirectoryA((temp_.Path() + "root\\dist").c_str(), nullptr);
  // 1021 modulo 1000 is 21, and with this kind a plain OK saves into the worksheet folder. The
  // same answer with kind 1 saves into the pictures folder. Sending is off here, so no server is
  // needed.
  FULLSCREEN tool(nullptr, nullptr, 1021, nullptr, nullptr);
  EXPECT_EQ(IDOK, Run(tool, {Mark({210, 160}, {300, 250}), Answer(IDOK)}));
  EXPECT_EQ(1u, FilesIn(temp_.Path() + "root\\dist").size());
  EXPECT_TRUE(FilesIn(pictures_).empty());
}

// --- over the collection board ---

class AreaOverBoard : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    g_boardSleep = NoSleep;
    theApp.WriteProfileString("Config", "zoom_mode", "on");
    SetZoom(false, {0, 0, 0, 0});
  }
  void TearDown() override {
    g_boardSleep = nullptr;
    theApp.WriteProfileString("Config", "zoom_mode", nullptr);
    Board::TearDown();
  }
  // The point is passed by value and converted in the copy, so the caller's grid point stays
  // usable.
  POINT GridToScreen(POINT p) {
    ::ClientToScreen(board_->m_grid.m_hWnd, &p);
    return p;
  }
  BoxDriver stackBase_;
};

TEST_F(AreaOverBoard, AnAreaOverSeveralWorksAsksForOneAndThenZoomsIntoIt) {
  Open();
  ctrlPresentThumbnail& grid = board_->m_grid;
  RECT first, second;
  ASSERT_TRUE(grid.GetCellRect(0, &first));
  ASSERT_TRUE(grid.GetCellRect(1, &second));
  ASSERT_EQ(first.top, second.top) << "two cells side by side";
  SetCursorPos(GridToScreen({first.left + 5, first.top + 5}).x, GridToScreen({first.left + 5, first.top + 5}).y);
  // Both corners off the cells: the grid's margin and the gap before the second cell.
  POINT across1 = GridToScreen({1, 1});
  // The drag from the margin to here crosses the first cell, with neither corner inside a work.
  // The tool must then ask for an area within one item.
  POINT across2 = GridToScreen({second.left + 1, first.top + 40});
  // The picture area as the cells are painted: inside the frame, 4 pixels from the cell's
  // side; the selection is its middle.
  RECT picture = {first.left + grid.m_frameWidth + 4, first.top + grid.m_frameWidth, 0, 0};
  picture.right = picture.left + grid.m_cellWidth;
  picture.bottom = picture.top + grid.m_cellHeight;
  RECT expectedPicture;
  ASSERT_TRUE(grid.GetPictureRect(0, &expectedPicture));
  EXPECT_EQ(picture.left, expectedPicture.left);
  EXPECT_EQ(picture.bottom, expectedPicture.bottom);
  const int w = grid.m_cellWidth, h = grid.m_cellHeight;
  POINT inside1 = GridToScreen({picture.left + w / 2, picture.top + h / 2});
  POINT inside2 = GridToScreen({picture.left + 3 * w / 4, picture.top + 3 * h / 4});
  // A quarter of the cell must be at least the smallest selection, or the second mark might not
  // count as an area.
  ASSERT_GE(inside2.x - inside1.x, kFullScreenMinSelection);
  ASSERT_GE(inside2.y - inside1.y, kFullScreenMinSelection);

  std::string notice;
  FULLSCREEN tool(nullptr, board_, 1, &grid, nullptr);
  ASSERT_TRUE(tool.m_offerZoom);
  // Built directly because Run belongs to the other fixture. It is declared after the notice and
  // the tool, so its timer stops before they are destroyed. The second mark goes to the same tool,
  // which returns to marking after the notice.
  Script script({Mark(across1, across2), Answer(IDC_YNC_ZOOM),
                 {WindowKindMessageBox,
                  [&](CWnd* box) {
                    // The cast holds because the step runs only for a window of the message box
                    // kind.
                    notice = static_cast<CMessageBox*>(box)->m_message.GetString();
                    BoxDriver::Click(box, IDOK);
                  }},
                 Mark(inside1, inside2), Answer(IDC_YNC_ZOOM)});
  EXPECT_EQ(IDCANCEL, tool.DoModal());
  EXPECT_TRUE(script.Done());
  EXPECT_EQ("複数の画面が領域に入っています。1個のアイテム内で拡大表示したい領域を指定してください。", notice);
  EXPECT_TRUE(theApp.AreaZoomed());
  // Middle to three quarters of the picture: 49 or 50 to 76 or 77, made square.
  RECT z = Zoom();
  EXPECT_NEAR(49, z.left, 1);
  EXPECT_NEAR(49, z.top, 1);
  // The square must be exact, while position and size may be off by one, because halves and
  // quarters of the cell are cut to whole pixels.
  EXPECT_EQ(z.right - z.left, z.bottom - z.top);
  EXPECT_NEAR(27, z.right - z.left, 1);
}
