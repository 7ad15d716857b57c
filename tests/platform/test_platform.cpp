// The ground every other test stands on: code page 932, CP932 literals, Japanese
// resources and fonts, and windows on the virtual display.
#include <windows.h>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "platform_res.h"

TEST(Platform, AnsiCodePageIs932) { EXPECT_EQ(932u, GetACP()); }

TEST(Platform, NarrowLiteralsAreCp932) {
  const char* text = "ソ";
  ASSERT_EQ(2u, std::strlen(text));
  EXPECT_EQ(0x83, static_cast<unsigned char>(text[0]));
  EXPECT_EQ(0x5C, static_cast<unsigned char>(text[1]));
}

TEST(Platform, ResourceStringsComeBackInJapanese) {
  wchar_t wide[64] = {};
  ASSERT_GT(LoadStringW(GetModuleHandleW(nullptr), IDS_PLATFORM_SAMPLE, wide, 64), 0);
  EXPECT_STREQ(L"電子黒板表示", wide);
  char narrow[64] = {};
  ASSERT_GT(LoadStringA(GetModuleHandleA(nullptr), IDS_PLATFORM_SAMPLE, narrow, 64), 0);
  EXPECT_STREQ("電子黒板表示", narrow);
}

TEST(Platform, DialogCaptionFromTemplateIsJapanese) {
  HWND dlg = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PLATFORM_SAMPLE),
                                nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(nullptr, dlg);
  char caption[64] = {};
  GetWindowTextA(dlg, caption, sizeof caption);
  EXPECT_STREQ("画像配信", caption);
  wchar_t button[64] = {};
  GetDlgItemTextW(dlg, IDOK, button, 64);
  EXPECT_STREQ(L"終了する", button);
  DestroyWindow(dlg);
}

TEST(Platform, JapaneseFontNamesResolveToAJapaneseFace) {
  HDC dc = GetDC(nullptr);
  for (const wchar_t* face : {L"MS UI Gothic", L"MS Gothic", L"ＭＳ ゴシック", L"Meiryo", L"MS Mincho"}) {
    LOGFONTW lf = {};
    lf.lfHeight = -16;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcscpy(lf.lfFaceName, face);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    // A face with Japanese glyphs maps every character of this text.
    WORD glyphs[3] = {};
    GetGlyphIndicesW(dc, L"電子板", 3, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    for (WORD g : glyphs) EXPECT_NE(0xFFFF, g) << "face " << static_cast<const void*>(face);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, dc);
}
