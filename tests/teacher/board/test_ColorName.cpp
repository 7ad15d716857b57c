// Colour names of the settings file and the select-colour button's pictures.
#include <windows.h>
#include <gtest/gtest.h>

#include "support/gdi_surface.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/board/CCButton.h"
#include "teacher/board/ColorName.h"

namespace {

TEST(ColorName, KeywordsAndHex) {
  struct Case {
    const char* text;
    COLORREF value;
  } cases[] = {
      {"black", 0x000000}, {"red", 0x0000FF},  {"blue", 0xFF0000},    {"aqua", 0xFFFF00},
      {"olive", 0x008080}, {"white", 0xFFFFFF}, {"fuchsia", 0xFF00FF},
      {"Red", 0xFF000000}, {"RED", 0xFF000000}, {" red", 0xFF000000}, {"red ", 0xFF000000},
      {"#ff0000", 0x0000FF}, {"#00FF80", 0x80FF00}, {"#FF00", 0xFF000000},
      {"#GG0000", 0x000000}, {"#1G0000", 0x000001},  // a pair counts as far as it reads
      {"#ff00000", 0xFF000000}, {"ff00000", 0xFF000000}, {"", 0xFF000000},
      {"orange", 0xFF000000},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseColorName(c.text), c.value) << "'" << c.text << "'";
  EXPECT_EQ(ParseColorName(nullptr), 0xFF000000u);
}

}  // namespace

namespace {

// The button drawn into a memory surface: its picture covers the item, or, in colour-mark
// mode, lies two pixels higher inside a sunken edge.
struct DrawnButton {
  HWND parent = nullptr, button = nullptr;
  DrawnButton() {
    parent = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    button = CreateWindowA("BUTTON", "\x81\x40", WS_CHILD | BS_OWNERDRAW, 0, 0, 30, 30, parent,
                           (HMENU)1034, nullptr, nullptr);
  }
  ~DrawnButton() { DestroyWindow(parent); }
  COLORREF Draw(CCButton& b, int x, int y) {
    Surface s(30, 30, RGB(1, 2, 3));
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.CtlID = 1034;
    item.hwndItem = button;
    item.hDC = s.dc.GetSafeHdc();
    item.rcItem = {0, 0, 30, 30};
    b.DrawItem(&item);
    return GetPixel(item.hDC, x, y);
  }
};

TEST(CCButton, EachStateShowsItsColourAndColourMarkingLooksPressed) {
  CCButton b(0);
  for (HBITMAP bitmap : b.m_bitmaps) ASSERT_NE(bitmap, nullptr);
  DrawnButton d;
  const COLORREF colours[7] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255), RGB(251, 188, 56),
                               RGB(255, 0, 255), RGB(0, 255, 255), RGB(27, 20, 100)};
  theApp.m_emphasisState = 1;
  for (int state = 0; state < 7; ++state) {
    b.m_state = state;
    EXPECT_EQ(d.Draw(b, 15, 15), colours[state]) << state;
    EXPECT_EQ(d.Draw(b, 0, 29), colours[state]) << state;  // the picture covers the edge
  }
  theApp.m_emphasisState = 2;
  b.m_state = 3;
  EXPECT_EQ(d.Draw(b, 15, 15), colours[3]);
  EXPECT_NE(d.Draw(b, 0, 29), colours[3]);  // the sunken edge shows below the picture
  b.m_state = 9;  // out of range: the picture is left out
  EXPECT_NE(d.Draw(b, 15, 15), colours[3]);
  theApp.m_emphasisState = 0;
}

TEST(CCButton, PicturesExistInEverySet) {
  for (UINT offset : {0u, 1500u, 2000u, 3000u}) {
    CCButton b(offset);
    BITMAP info = {};
    ASSERT_NE(b.m_bitmaps[6], nullptr) << offset;
    GetObject(b.m_bitmaps[6], sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 30 * (offset == 0 ? 100 : offset == 1500 ? 150 : offset == 2000 ? 200 : 300) / 100);
  }
}

}  // namespace
