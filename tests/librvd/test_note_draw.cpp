// Pages drawn by the document into prefilled memory device contexts: modes, colours,
// background and body, page size and mapping, text placement (ink inside the boxes the
// flow gives, never exact glyph pixels), and the target's state after every call.
#include <gtest/gtest.h>

#include <memory>

#include "librvd/NoteData.h"
#include "tests/librvd/note_test_util.h"

using note_fixtures::Esc;
using note_fixtures::EscColour;
using note_fixtures::NoteBuilder;

namespace {

const COLORREF kGreen = RGB(0, 200, 0);  // the target's own colour before a draw

class NoteDraw : public ::testing::Test {
 protected:
  std::unique_ptr<NoteData> OpenNote(const std::string& bytes) {
    std::string path = folder / ("note" + std::to_string(++count) + ".rvd");
    folder.Write("note" + std::to_string(count) + ".rvd", bytes);
    auto note = std::make_unique<NoteData>();
    EXPECT_TRUE(note->Open(path.c_str()));
    return note;
  }
  TempFolder folder;
  int count = 0;
};

TEST_F(NoteDraw, BackgroundFillByModeAndColourForm) {
  std::string palette = NoteBuilder().Header(1).Page(1).Background(0x9F, 0x40).End().Bytes();
  std::string rgb = NoteBuilder().Header(1).Page(1).BackgroundRgb(0x102030, 0, 0).End().Bytes();
  struct Case {
    const std::string* note;
    int mode;
    COLORREF expected;
  } cases[] = {
      {&palette, 0, RGB(255, 0, 0)}, {&palette, 2, RGB(255, 0, 0)}, {&palette, 1, kGreen},
      {&palette, 3, kGreen},         {&palette, 4, RGB(255, 255, 255)}, {&rgb, 0, RGB(0x10, 0x20, 0x30)},
  };
  for (const Case& c : cases) {
    auto note = OpenNote(*c.note);
    DibSurface surface(618, 395, kGreen);
    EXPECT_TRUE(note->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, c.mode, nullptr));
    EXPECT_EQ(surface.CountOther(0, 0, 618, 395, c.expected), 0) << "mode " << c.mode;
  }
}

TEST_F(NoteDraw, BodyReachesThePageThroughTheBackgroundAndItsPictureTilesOver) {
  // A blue body copied onto the page by a BAKG without picture.
  auto note = OpenNote(NoteBuilder().Header(1).Page(1).BodyColour(0x0000FF).Background(0xF0, 0).End().Bytes());
  DibSurface surface(618, 395, kGreen);
  ASSERT_TRUE(note->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  EXPECT_EQ(surface.CountOther(0, 0, 618, 395, RGB(0, 0, 255)), 0);
  surface.Save("body_blue");

  // A body picture fitted and centred (twice the page's aspect: bands above and below
  // stay white), then a 10 x 10 BAKG picture with a transparent-free half tiled over.
  std::string wide = SolidPng(200, 64, RGB(255, 0, 0));
  auto fitted = OpenNote(NoteBuilder().Header(1).Page(1).BodyPicture(1, wide).Background(0xF0, 0).End().Bytes());
  DibSurface fit(618, 395, kGreen);
  ASSERT_TRUE(fitted->DrawPage(fit.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  EXPECT_EQ(fit.At(309, 197), RGB(255, 0, 0));
  EXPECT_EQ(fit.At(309, 5), RGB(255, 255, 255));
  EXPECT_EQ(fit.At(309, 390), RGB(255, 255, 255));
  fit.Save("body_fitted");

  std::string tile = TwoColourPng(10, 10, RGB(0, 0, 0), RGB(255, 255, 0));
  auto tiled = OpenNote(NoteBuilder().Header(1).Page(1).BodyColour(0x0000FF).Background(0xF0, 0, tile).End().Bytes());
  DibSurface tiles(618, 395, kGreen);
  ASSERT_TRUE(tiled->DrawPage(tiles.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  // 62 x 40 tiles: the last column and row are cut at the edge, nothing of the body shows.
  EXPECT_EQ(tiles.At(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(tiles.At(7, 2), RGB(255, 255, 0));
  EXPECT_EQ(tiles.At(612, 392), RGB(0, 0, 0));
  EXPECT_EQ(tiles.At(617, 394), RGB(255, 255, 0));
  EXPECT_EQ(tiles.CountColour(0, 0, 618, 395, RGB(0, 0, 255)), 0);
  tiles.Save("background_tiles");
}

TEST_F(NoteDraw, BackBufferOfAClosedDocumentNeverShowsInTheNext) {
  // The bitmap of a closed document's back buffer serves the next one: a transparent
  // background picture must show the new background colour under it, never the old body.
  {
    auto first = OpenNote(NoteBuilder().Header(1).Page(1).BodyColour(0x0000FF).Background(0xF0, 0).End().Bytes());
    DibSurface surface(618, 395, kGreen);
    ASSERT_TRUE(first->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
    ASSERT_EQ(surface.CountOther(0, 0, 618, 395, RGB(0, 0, 255)), 0);
  }
  picture_fixtures::PngSpec clear;
  clear.width = 16;
  clear.height = 16;
  clear.colourType = 6;
  clear.samples = [](int, int) { return std::vector<uint32_t>{0, 0, 0, 0}; };
  auto second = OpenNote(NoteBuilder().Header(1).Page(1).Background(0x9F, 0x40, picture_fixtures::MakePng(clear)).End().Bytes());
  DibSurface surface(618, 395, kGreen);
  ASSERT_TRUE(second->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  EXPECT_EQ(surface.CountOther(0, 0, 618, 395, RGB(255, 0, 0)), 0);
}

TEST_F(NoteDraw, ModeFourWhitensOnlyUniformBackgrounds) {
  auto uniform = OpenNote(NoteBuilder().Header(1).Page(1).Background(0x90, 0, SolidPng(8, 8, RGB(9, 9, 200))).End().Bytes());
  DibSurface a(618, 395, kGreen);
  ASSERT_TRUE(uniform->DrawPage(a.dc(), 0, 0, 618, 395, 1, false, false, 4, nullptr));
  EXPECT_EQ(a.CountOther(0, 0, 618, 395, RGB(255, 255, 255)), 0);
  auto two = OpenNote(NoteBuilder().Header(1).Page(1).Background(0x90, 0, TwoColourPng(8, 8, RGB(9, 9, 200), RGB(0, 0, 0))).End().Bytes());
  DibSurface b(618, 395, kGreen);
  ASSERT_TRUE(two->DrawPage(b.dc(), 0, 0, 618, 395, 1, false, false, 4, nullptr));
  EXPECT_EQ(b.At(1, 1), RGB(9, 9, 200));
  EXPECT_EQ(b.At(5, 1), RGB(0, 0, 0));
}

TEST_F(NoteDraw, SizeAndCentringPlaceThePage) {
  // 800 x 800 source: a square page of 395, drawn into 618 x 395 centred.
  auto note = OpenNote(NoteBuilder().Header(1).Size(800, 800).Page(1).Background(0x90, 0).End().Bytes());
  DibSurface surface(618, 395, kGreen);
  ASSERT_TRUE(note->DrawPage(surface.dc(), 0, 0, 618, 395, 1, true, false, 0, nullptr));
  int left = (618 - 395) / 2;
  EXPECT_EQ(surface.CountOther(left, 0, left + 395, 395, RGB(255, 0, 0)), 0);
  EXPECT_EQ(surface.CountOther(0, 0, left, 395, kGreen), 0);
  EXPECT_EQ(surface.CountOther(left + 395, 0, 618, 395, kGreen), 0);
  EXPECT_EQ(note->m_pageSize.width, 395);

  // The default page into half the width: half size in the top-left corner.
  auto plain = OpenNote(NoteBuilder().Header(1).Page(1).Background(0x90, 0).End().Bytes());
  DibSurface half(618, 395, kGreen);
  ASSERT_TRUE(plain->DrawPage(half.dc(), 0, 0, 309, 395, 1, false, false, 0, nullptr));
  EXPECT_EQ(half.CountOther(0, 0, 309, 198, RGB(255, 0, 0)), 0);
  EXPECT_EQ(half.CountOther(0, 199, 618, 395, kGreen), 0);
  EXPECT_EQ(half.CountOther(310, 0, 618, 395, kGreen), 0);

  // Rectangles too small for the page draw nothing and answer false.
  DibSurface none(618, 395, kGreen);
  EXPECT_FALSE(plain->DrawPage(none.dc(), 0, 0, 0, 395, 1, false, false, 0, nullptr));
  auto flat = OpenNote(NoteBuilder().Header(1).Size(1000, 100).Page(1).Background(0x90, 0).End().Bytes());
  EXPECT_FALSE(flat->DrawPage(none.dc(), 0, 0, 1, 1, 1, false, false, 0, nullptr));  // fitted height 0
  EXPECT_EQ(none.CountOther(0, 0, 618, 395, kGreen), 0);
}

TEST_F(NoteDraw, TextLandsWhereTheFlowPutsIt) {
  auto note = OpenNote(NoteBuilder().Header(1).Page(1).Background(0xF0, 0).Text("AB\r\nC" + EscColour(255, 0, 0) + "D").End().Bytes());
  DibSurface surface(618, 395, kGreen);
  ASSERT_TRUE(note->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  surface.Save("text_lines");
  // 12 points = 16 units a line at this scale: ink of the first line in its band,
  // of the second line below it, nothing further down or right.
  auto black = [](COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; };
  auto red = [](COLORREF c) { return GetRValue(c) > 160 && GetGValue(c) < 100 && GetBValue(c) < 100; };
  int lineHeight = 0;
  {
    HFONT font = note->CreateTextFont(PageDrawState(), false, false);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size;
    GetTextExtentPoint32A(dc, "A", 1, &size);
    lineHeight = size.cy;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
  }
  ASSERT_GT(lineHeight, 10);
  EXPECT_GT(surface.Count(0, 0, 40, lineHeight, black), 0);
  EXPECT_GT(surface.Count(0, lineHeight, 20, 2 * lineHeight, black), 0);
  EXPECT_GT(surface.Count(0, lineHeight, 40, 2 * lineHeight, red), 0);
  EXPECT_EQ(surface.Count(0, 0, 618, lineHeight, red), 0);
  EXPECT_EQ(surface.Count(0, 2 * lineHeight + 2, 618, 395, [](COLORREF c) { return c != RGB(255, 255, 255); }), 0);
}

TEST_F(NoteDraw, LinksUseTheLinkColourAndVerticalTextRunsAtTheRight) {
  auto note = OpenNote(NoteBuilder().Header(1).Page(1).BackgroundRgb(0xFFFFFF, 0x000000, 0xFF0000)
                           .Text("ab " + Esc('A') + "1xLINK").End().Bytes());
  DibSurface surface(618, 395, kGreen);
  ASSERT_TRUE(note->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  // Link colour red; the text before it black.
  auto red = [](COLORREF c) { return GetRValue(c) > 160 && GetGValue(c) < 100 && GetBValue(c) < 100; };
  EXPECT_GT(surface.Count(20, 0, 100, 20, red), 0);
  EXPECT_EQ(surface.Count(0, 0, 12, 20, red), 0);

  auto vertical = OpenNote(NoteBuilder().Header(1).Page(1).Background(0xF0, 0).Tate().Text("\x82\xA0\x82\xA2\r\n\x82\xA4").End().Bytes());
  DibSurface v(618, 395, RGB(255, 255, 255));
  ASSERT_TRUE(vertical->DrawPage(v.dc(), 0, 0, 618, 395, 1, false, false, 0, nullptr));
  v.Save("text_vertical");
  auto ink = [](COLORREF c) { return c != RGB(255, 255, 255); };
  EXPECT_GT(v.Count(560, 0, 618, 60, ink), 0);     // first line at the right edge
  EXPECT_EQ(v.Count(0, 0, 540, 395, ink), 0);      // two lines only, nothing further left
  EXPECT_EQ(v.Count(0, 80, 618, 395, ink), 0);     // two glyphs down at most
}

TEST_F(NoteDraw, DrawMemoReportsTheUsedExtent) {
  std::string text = Esc('1') + "A\r\nB\r\nC";
  auto note = OpenNote(NoteBuilder().Header(1).Page(1).Text(text).End().Bytes());
  DibSurface surface(618, 395, kGreen);
  int out[2] = {0, 0};
  ASSERT_TRUE(note->DrawPage(surface.dc(), 0, 0, 618, 395, 1, false, false, 1, out));
  EXPECT_EQ(out[0], 618);
  EXPECT_GT(out[1], 3 * 24);
  EXPECT_LT(out[1], 3 * 48);
}

TEST_F(NoteDraw, TargetStateIsTheSameAfterEveryCall) {
  std::string rich = NoteBuilder().Header(2).Size(1236, 790).Page(1).BodyColour(0x00FF00)
                         .Background(0x90, 0, SolidPng(4, 4, RGB(1, 2, 3))).Text("text").ImageHeader(20, 20)
                         .Object("PNG", SolidPng(5, 5, RGB(0, 0, 0))).Sound("x").Page(2).End().Bytes();
  auto note = OpenNote(rich);
  DibSurface surface(400, 300, kGreen);
  HDC dc = surface.dc();
  // A target that already has a scale, origins, a clip region and its own stretch mode.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 3, 3, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  SetViewportOrgEx(dc, 5, 7, nullptr);
  SetStretchBltMode(dc, COLORONCOLOR);
  HRGN region = CreateRectRgn(0, 0, 300, 200);
  SelectClipRgn(dc, region);
  DeleteObject(region);
  DcState before(dc);
  for (int mode = 0; mode <= 4; ++mode) {
    EXPECT_TRUE(note->DrawPage(dc, 10, 10, 300, 200, 1, mode % 2 == 0, mode == 3, mode, nullptr)) << mode;
    EXPECT_TRUE(DcState(dc) == before) << mode;
  }
  int out[2];
  note->DrawPage(dc, 0, 0, 100, 100, 2, true, false, 1, out);
  EXPECT_TRUE(DcState(dc) == before);
  EXPECT_FALSE(note->DrawPage(dc, 0, 0, 100, 100, 3, false, false, 0, nullptr));
  EXPECT_TRUE(DcState(dc) == before);
}

TEST_F(NoteDraw, PagesFoundInAnyOrder) {
  NoteBuilder b;
  b.Header(3).Page(1).Background(0x90, 0).Page(2).Background(0xA0, 0).Page(3).Background(0xC0, 0).End();
  auto note = OpenNote(b.Bytes());
  struct Case {
    int page;
    bool ok;
    COLORREF colour;
  } cases[] = {{3, true, RGB(0, 0, 255)}, {1, true, RGB(255, 0, 0)}, {2, true, RGB(0, 255, 0)},
               {0, false, kGreen},         {4, false, kGreen}};
  for (const Case& c : cases) {
    DibSurface surface(618, 395, kGreen);
    EXPECT_EQ(note->DrawPage(surface.dc(), 0, 0, 618, 395, c.page, false, false, 0, nullptr), c.ok) << c.page;
    EXPECT_EQ(surface.At(300, 200), c.colour) << c.page;
  }
  EXPECT_EQ(note->m_pageOffsets.size(), 3u);
}

}  // namespace
