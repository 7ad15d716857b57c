// The freehand layer: where its nib lands, the masked blit over the owner's picture,
// erasing, clearing, the cursors, the pen settings, the choice labels, and that the
// cursor clip of a stroke is let go on every way a stroke can end.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "board_test_app.h"
#include "support/gdi_surface.h"
#include "teacher/board/DrawingLayer.h"

namespace {

// Drives a DrawingLayer on a real window and reads back single pixels of its two surfaces, the
// layer picture and the mask, to tell ink from blank. The Layer fixture owns the window and the
// layer. Its tests set tool and sizes straight on the layer's fields, then feed it mouse messages
// through Send or call the stroke methods themselves. Pen settings in theApp's profile and the
// system's cursor clip outlast a layer, so the fixture resets both around its tests.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A borderless popup: its client is its whole size.
struct Owner {
  explicit Owner(int width = 200, int height = 150) {
    hwnd = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                           GetModuleHandle(nullptr), nullptr);
  }
  ~Owner() { DestroyWindow(hwnd); }
  HWND hwnd;
};

// Packs the point into lParam as two 16-bit halves, the way Windows delivers client coordinates.
// The message's time and screen point stay zero.
MSG Message(HWND window, UINT message, WPARAM keys, int x, int y) {
  MSG msg = {};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = keys;
  msg.lParam = MAKELPARAM(x, y);
  return msg;
}

// Whatever is not black counts as set. GetPixel gives CLR_INVALID outside the surface, which would
// count as set too, so points must lie inside the layer.
bool MaskSet(DrawingLayer& layer, int x, int y) { return GetPixel(layer.m_maskDC, x, y) != RGB(0, 0, 0); }

RECT ClipNow() {
  RECT r;
  GetClipCursor(&r);
  return r;
}

// An unclipped cursor may roam over all monitors, and GetClipCursor then reports this rectangle.
// Its left or top is negative when a monitor lies left of or above the primary one.
RECT WholeScreen() {
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

class Layer : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // A null value removes the key. This must come before the layer is made, because its
    // constructor reads these settings and would otherwise not start from its defaults.
    for (const char* key : {"PenLarge", "PenColor", "eraser"}) theApp.WriteProfileString("system", key, nullptr);
    theApp.m_pickupFullScreenMode = 0;
    layer_ = std::make_unique<DrawingLayer>();
    ASSERT_TRUE(layer_->Create(owner_.hwnd));
  }
  void TearDown() override {
    // The layer goes before the keys are removed: its destructor writes the pen settings back, and
    // in the other order they would stay behind for the next test.
    layer_.reset();
    // The clip belongs to the whole system, so a test that failed in mid-stroke would otherwise
    // leave the mouse confined.
    ClipCursor(nullptr);
    theApp.m_pickupFullScreenMode = 0;
    for (const char* key : {"PenLarge", "PenColor", "eraser"}) theApp.WriteProfileString("system", key, nullptr);
  }
  DrawingLayer& L() { return *layer_; }
  // Hands the message straight to the layer; the owner window itself does not receive it.
  void Send(UINT message, WPARAM keys, int x, int y) {
    MSG msg = Message(owner_.hwnd, message, keys, x, y);
    EXPECT_FALSE(L().HandleMouseMessage(&msg));  // never consumed
  }

  // Declared before layer_, so the window is built first and destroyed last, after the layer that
  // was created on it.
  Owner owner_;
  std::unique_ptr<DrawingLayer> layer_;
};

TEST_F(Layer, StartsAsThePointerWithTheDefaultPenAndAnEmptyLayer) {
  EXPECT_EQ(L().m_tool, DrawingLayer::kPointer);
  EXPECT_EQ(L().m_penWidth, 3);
  EXPECT_EQ(L().m_eraserSize, 18);
  EXPECT_EQ(L().m_penColour, kRed);
  EXPECT_EQ(L().m_width, 200);
  EXPECT_EQ(L().m_height, 150);
  EXPECT_EQ(GetPixel(L().m_layerDC, 50, 50), kWhite);
  EXPECT_FALSE(MaskSet(L(), 50, 50));
  // The pointer draws nothing.
  EXPECT_FALSE(L().BeginStroke(1, 20, 20));
  EXPECT_FALSE(MaskSet(L(), 20, 20));
}

// The nib's squares and the swept hexagon: what is inked and what is not, in layer
// colour and in the mask.
TEST_F(Layer, NibAndSweptAreas) {
  struct Case {
    const char* name;
    int tool, width;
    POINT press;
    POINT moveTo;  // {-1, -1}: no move
    // All three points of both lists are checked, so a case must fill them: a point left out would
    // silently become (0, 0).
    POINT inked[3];
    POINT clean[3];
  } cases[] = {
      // A pen of 3 pressed at (10, 10) covers (9, 9) to (11, 11).
      {"pen dot", DrawingLayer::kPen, 3, {10, 10}, {-1, -1}, {{9, 9}, {11, 11}, {10, 10}},
       {{8, 8}, {12, 12}, {12, 10}}},
      // Corners (0, 0) to (10, 0) at width 3: the hexagon (0,0) (0,2) (2,2) (12,2) (12,0) (10,0).
      {"move right", DrawingLayer::kPen, 3, {1, 1}, {11, 1}, {{5, 1}, {12, 2}, {6, 0}},
       {{13, 1}, {5, 3}, {13, 0}}},
      // Down and right: the band between the squares, nothing beside it.
      {"move down right", DrawingLayer::kPen, 5, {22, 22}, {62, 62}, {{40, 40}, {64, 64}, {20, 20}},
       {{60, 40}, {40, 60}, {65, 65}}},
      // Up and left.
      {"move up left", DrawingLayer::kPen, 5, {100, 100}, {60, 80}, {{80, 90}, {58, 78}, {102, 102}},
       {{80, 80}, {80, 100}, {103, 103}}},
  };
  for (const Case& c : cases) {
    // The cases share one layer, so ink from the case before has to go first.
    L().Clear();
    L().m_tool = c.tool;
    // At width 5 the nib reaches 2 pixels to either side: a press at (22, 22) covers 20 to 24, and
    // the move to (62, 62) covers 60 to 64. So (20, 20) and (64, 64) are inked and (65, 65) is
    // not.
    L().m_penWidth = c.width;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, c.press.x, c.press.y);
    if (c.moveTo.x >= 0) Send(WM_MOUSEMOVE, MK_LBUTTON, c.moveTo.x, c.moveTo.y);
    Send(WM_LBUTTONUP, 0, c.moveTo.x >= 0 ? c.moveTo.x : c.press.x, c.moveTo.y >= 0 ? c.moveTo.y : c.press.y);
    for (POINT p : c.inked) {
      EXPECT_EQ(GetPixel(L().m_layerDC, p.x, p.y), kRed) << c.name << " " << p.x << "," << p.y;
      EXPECT_TRUE(MaskSet(L(), p.x, p.y)) << c.name << " " << p.x << "," << p.y;
    }
    for (POINT p : c.clean) {
      EXPECT_EQ(GetPixel(L().m_layerDC, p.x, p.y), kWhite) << c.name << " " << p.x << "," << p.y;
      EXPECT_FALSE(MaskSet(L(), p.x, p.y)) << c.name << " " << p.x << "," << p.y;
    }
  }
}

TEST_F(Layer, MovesStartAStrokeOnlyWithTheLeftButtonAlone) {
  L().m_tool = DrawingLayer::kPen;
  // The values are 0, 2, 5 and 3. The last two contain the left button's bit, so testing that bit
  // alone would wrongly start a stroke; the keys must equal MK_LBUTTON.
  for (WPARAM keys : {WPARAM(0), WPARAM(MK_RBUTTON), WPARAM(MK_LBUTTON | MK_SHIFT), WPARAM(MK_LBUTTON | MK_RBUTTON)}) {
    // Called with no press before it, as when the pointer enters the window with a button already
    // held.
    EXPECT_FALSE(L().ContinueStroke(30, 30, keys)) << keys;
    EXPECT_FALSE(L().m_drawing) << keys;
    EXPECT_FALSE(MaskSet(L(), 30, 30)) << keys;
  }
  // The left button alone starts one at the point itself.
  EXPECT_TRUE(L().ContinueStroke(30, 30, MK_LBUTTON));
  EXPECT_TRUE(L().m_drawing);
  EXPECT_TRUE(MaskSet(L(), 30, 30));
  L().EndStroke();
}

// The layer goes over a blue picture only where it was drawn; the eraser and Clear take
// the ink away so the picture shows again.
TEST_F(Layer, MaskedBlitErasingAndClear) {
  L().m_tool = DrawingLayer::kPen;
  // A nib of 9 centred on y 20 inks rows 16 to 24, so (70, 20) is on the stroke and (70, 60) is
  // well below it.
  L().m_penWidth = 9;
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
  Send(WM_MOUSEMOVE, MK_LBUTTON, 120, 20);
  Send(WM_LBUTTONUP, 0, 120, 20);
  auto blit = [&](int x, int y) {
    // A fresh blue surface for each reading, so the pixel shows what the layer puts there now and
    // nothing from an earlier blit.
    Surface target(200, 150, kBlue);
    L().BlitTo(target.dc.GetSafeHdc());
    return GetPixel(target.dc.GetSafeHdc(), x, y);
  };
  EXPECT_EQ(blit(70, 20), kRed);
  EXPECT_EQ(blit(70, 60), kBlue);  // the layer's white never covers the picture
  // An eraser of 18 pressed at (60, 10) rubs out (60, 10) to (77, 27), nothing before it.
  L().m_tool = DrawingLayer::kEraser;
  // Unlike the pen, the eraser has its top left corner at the pressed point: 60 + 18 - 1 = 77 is
  // the last column rubbed out, which leaves 59 and 78 red.
  L().m_eraserSize = 18;
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 60, 10);
  Send(WM_LBUTTONUP, 0, 60, 10);
  EXPECT_EQ(blit(60, 20), kBlue);
  EXPECT_EQ(blit(77, 20), kBlue);
  EXPECT_EQ(blit(59, 20), kRed);
  EXPECT_EQ(blit(78, 20), kRed);
  // Erasing paints the layer white again as well as emptying the mask.
  EXPECT_EQ(GetPixel(L().m_layerDC, 70, 20), kWhite);
  L().Clear();
  // This point lies left of the erased square and was still inked, so it shows the effect of Clear
  // alone.
  EXPECT_EQ(blit(30, 20), kBlue);
  EXPECT_EQ(GetPixel(L().m_layerDC, 30, 20), kWhite);
  EXPECT_FALSE(MaskSet(L(), 30, 20));
}

TEST_F(Layer, DoubleClickTakesTheFirstDotBackOnlyInPickupFullScreenMode) {
  L().m_tool = DrawingLayer::kPen;
  for (int mode : {0, 1}) {
    theApp.m_pickupFullScreenMode = mode;
    L().Clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, 50);
    Send(WM_LBUTTONUP, 0, 50, 50);
    // Windows sends the double click in place of the second press, so the first press has already
    // left its dot. Mode 0 keeps that dot; mode 1 removes it from both the mask and the layer.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 50, 50);
    EXPECT_EQ(MaskSet(L(), 50, 50), mode == 0) << mode;
    EXPECT_EQ(GetPixel(L().m_layerDC, 50, 50), mode == 0 ? kRed : kWhite) << mode;
  }
}

TEST_F(Layer, CursorsFollowTheToolAndTheEraserSize) {
  struct Case {
    int tool, eraser;
    UINT cursor;  // 0: the arrow; 1: none
    int eraserAfter;
  } cases[] = {
      {DrawingLayer::kPen, 18, 361, 18},   {DrawingLayer::kEraser, 1, 362, 1},
      {DrawingLayer::kEraser, 5, 363, 5},  {DrawingLayer::kEraser, 9, 364, 9},
      {DrawingLayer::kEraser, 18, 365, 18}, {DrawingLayer::kEraser, 27, 366, 27},
      {DrawingLayer::kEraser, 7, 365, 18}, {DrawingLayer::kPointer, 18, 0, 18},
      {7, 18, 1, 18},
  };
  for (const Case& c : cases) {
    L().m_tool = c.tool;
    L().m_eraserSize = c.eraser;
    // Besides choosing the cursor this can change the eraser size: 7 has no cursor of its own, so
    // it becomes 18 with cursor 365. An unknown tool such as 7 gets no cursor and leaves the size
    // alone.
    L().UpdateCursor();
    HCURSOR expected = c.cursor == 0 ? LoadCursor(nullptr, IDC_ARROW) : c.cursor == 1 ? nullptr : DrawingCursor(c.cursor);
    EXPECT_EQ(L().m_cursor, expected) << c.tool << " " << c.eraser;
    EXPECT_EQ(L().m_eraserSize, c.eraserAfter) << c.tool << " " << c.eraser;
  }
  // The program draws its own cursors; each is a distinct one.
  for (UINT id = 361; id <= 366; ++id) {
    ASSERT_NE(DrawingCursor(id), nullptr) << id;
    for (UINT other = id + 1; other <= 366; ++other) EXPECT_NE(DrawingCursor(id), DrawingCursor(other));
  }
  EXPECT_EQ(DrawingCursor(360), nullptr);
  EXPECT_EQ(DrawingCursor(367), nullptr);
}

TEST_F(Layer, PenSettingsAreReadClampedAndWrittenBack) {
  // The fixture's layer writes its own settings when it ends, so it goes before the loop stores
  // the values to be read.
  layer_.reset();
  struct Case {
    const char *large, *eraser;
    // Both sizes are held within 1 to 64: "200" becomes 64, "0" and "-5" become 1.
    int width, size;
  } cases[] = {{"200", "0", 64, 1}, {"-5", "65", 1, 64}, {"12", "27", 12, 27}};
  for (const Case& c : cases) {
    theApp.WriteProfileString("system", "PenLarge", c.large);
    theApp.WriteProfileString("system", "eraser", c.eraser);
    // A COLORREF is kept as a decimal number with red in the lowest byte: 65280 is 0x00FF00,
    // green, and the 16711680 expected below is 0xFF0000, blue.
    theApp.WriteProfileString("system", "PenColor", "65280");
    {
      // The inner scope makes the destructor run before the stored texts are checked.
      DrawingLayer layer;
      EXPECT_EQ(layer.m_penWidth, c.width) << c.large;
      EXPECT_EQ(layer.m_eraserSize, c.size) << c.eraser;
      EXPECT_EQ(layer.m_penColour, RGB(0, 255, 0));
      layer.m_penColour = RGB(0, 0, 255);
    }
    // What the layer held goes back on destruction.
    EXPECT_EQ(std::string(theApp.GetProfileString("system", "PenLarge", "").GetString()), std::to_string(c.width));
    // The clamped size is what gets stored, not the text that was read.
    EXPECT_EQ(std::string(theApp.GetProfileString("system", "eraser", "").GetString()), std::to_string(c.size));
    EXPECT_EQ(std::string(theApp.GetProfileString("system", "PenColor", "").GetString()), "16711680");
  }
}

TEST_F(Layer, RebuildOnlyOnResizeAndThenEmpty) {
  L().m_tool = DrawingLayer::kPen;
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 40, 40);
  Send(WM_LBUTTONUP, 0, 40, 40);
  ASSERT_TRUE(L().Create(owner_.hwnd));  // same size: kept
  EXPECT_TRUE(MaskSet(L(), 40, 40));
  SetWindowPos(owner_.hwnd, nullptr, 0, 0, 300, 220, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(L().Create(owner_.hwnd));
  EXPECT_EQ(L().m_width, 300);
  EXPECT_EQ(L().m_height, 220);
  EXPECT_EQ(GetPixel(L().m_layerDC, 40, 40), kWhite);
  // The last pixel of the new size lies outside the old 200 x 150, so it shows that the added area
  // was blanked too.
  EXPECT_EQ(GetPixel(L().m_layerDC, 299, 219), kWhite);
  EXPECT_FALSE(MaskSet(L(), 40, 40));
  EXPECT_FALSE(MaskSet(L(), 299, 219));
  EXPECT_FALSE(L().Create(nullptr));
}

TEST_F(Layer, LabelGlyphsDrawOnlyKnownKindsAndIndexes) {
  EXPECT_STREQ(LabelGlyph(3, 8), L"り");
  EXPECT_STREQ(LabelGlyph(1, 9), L"０");
  EXPECT_STREQ(LabelGlyph(6, 0), L"○");
  RECT rect = {10, 10, 110, 110};
  // Kinds also come from the other PC.
  struct Bad {
    int kind, index;
  } bad[] = {{0, 0}, {7, 0}, {-1, 3}, {1, -1}, {1, 10}, {6, 100}};
  for (const Bad& b : bad) {
    EXPECT_FALSE(DrawLabelGlyph(&L(), rect, b.kind, b.index)) << b.kind << " " << b.index;
    // An unknown kind or index gives an empty string, never null, so the caller can use the result
    // without a check.
    EXPECT_STREQ(LabelGlyph(b.kind, b.index), L"");
  }
  int shown = 0;
  for (int y = 10; y < 110; ++y)
    for (int x = 10; x < 110; ++x) shown += MaskSet(L(), x, y);
  // The refused calls must have left no ink; the count then goes on from 0 for the real glyph.
  EXPECT_EQ(shown, 0);
  ASSERT_TRUE(DrawLabelGlyph(&L(), rect, 3, 8));
  int red = 0;
  for (int y = 10; y < 110; ++y)
    for (int x = 10; x < 110; ++x) {
      shown += MaskSet(L(), x, y);
      red += GetPixel(L().m_layerDC, x, y) == kRed;
    }
  EXPECT_GT(shown, 20);  // the glyph shows, in the pen colour
  EXPECT_GT(red, 20);
  // Only the glyph: nothing beside the rectangle.
  EXPECT_FALSE(MaskSet(L(), 150, 50));
  // A layer without Create has no surfaces to draw on, so the call is refused.
  DrawingLayer unmade;
  EXPECT_FALSE(DrawLabelGlyph(&unmade, rect, 1, 1));
  EXPECT_FALSE(DrawLabelGlyph(nullptr, rect, 1, 1));
}

// While a stroke runs the cursor stays in the window; every end of a stroke lets it go.
TEST_F(Layer, CursorClipNeverOutlivesAStroke) {
  RECT screen = WholeScreen();
  RECT client;
  GetClientRect(owner_.hwnd, &client);
  // Treats the rectangle as two points and turns them into screen coordinates, which is what the
  // cursor clip uses.
  MapWindowPoints(owner_.hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  struct Path {
    const char* name;
    std::function<void()> end;
  } paths[] = {
      {"left button up", [&] { Send(WM_LBUTTONUP, 0, 60, 60); }},
      {"move without the button", [&] { Send(WM_MOUSEMOVE, 0, 70, 70); }},
      {"clear", [&] { L().Clear(); }},
      {"tool change", [&] {
         // Setting the field runs no code, so the stroke can end only in the UpdateCursor call
         // that follows.
         L().m_tool = DrawingLayer::kEraser;
         L().UpdateCursor();
       }},
      {"rebuilding create", [&] {
         // The new size forces a rebuild; with an unchanged size Create would keep the layer as it
         // is.
         SetWindowPos(owner_.hwnd, nullptr, 0, 0, 190, 140, SWP_NOMOVE | SWP_NOZORDER);
         L().Create(owner_.hwnd);
       }},
      {"destruction", [&] { layer_.reset(); }},
  };
  for (const Path& p : paths) {
    if (!layer_) layer_ = std::make_unique<DrawingLayer>();
    ASSERT_TRUE(L().Create(owner_.hwnd));
    // Set again for each path, because the tool change leaves the eraser selected.
    L().m_tool = DrawingLayer::kPen;
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, 50);
    ASSERT_TRUE(L().m_drawing) << p.name;
    RECT during = ClipNow();
    // Measured anew because the rebuilding path leaves the window at 190 x 140.
    GetClientRect(owner_.hwnd, &client);
    MapWindowPoints(owner_.hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_TRUE(EqualRect(&during, &client)) << p.name << " " << during.left << "," << during.top << ","
                                             << during.right << "," << during.bottom;
    p.end();
    RECT after = ClipNow();
    EXPECT_TRUE(EqualRect(&after, &screen)) << p.name << " " << after.left << "," << after.top << ","
                                            << after.right << "," << after.bottom;
    // After the destruction path there is no layer left to ask.
    if (layer_) {
      EXPECT_FALSE(L().m_drawing) << p.name;
    }
  }
}

}  // namespace
