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
