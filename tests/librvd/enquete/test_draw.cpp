// Questionnaire forms and result charts drawn on their own: layout values and pixels
// (boxes, bars, slices, discs), never the pixels of glyphs.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "enquete_surface.h"
#include "librvd/EnqueteForm.h"
#include "librvd/EnqueteResult.h"
#include "support/enquete_fixtures.h"

using namespace enquete_fixtures;

namespace {

// GDI+ has to be running before a form or chart is parsed, because the layout comes from measured
// text. Each test gets its own token, and a failed start ends the test before its body runs.
struct GdiplusRun : ::testing::Test {
  ULONG_PTR token = 0;
  void SetUp() override { ASSERT_TRUE(gdip::StartupForDocument(token)); }
  // Forms and charts that are locals of a test body are already destroyed when this runs, so none
  // of them outlives GDI+.
  void TearDown() override { gdip::ShutdownForDocument(token); }
};

// The pointer looks into the string's own buffer, so the string must stay alive and unchanged
// while the bytes are in use.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Dark pixels (a check mark or a radio dot) in the middle half of a box.
int DarkInside(const EnqueteSurface& surface, const RECT& box) {
  // A quarter is cut off each side so that the frame of the box is not counted. In a box 16 pixels
  // wide with left = 20, x runs from 24 to 31.
  int w = box.right - box.left, h = box.bottom - box.top, dark = 0;
  for (int y = box.top + h / 4; y < box.bottom - h / 4; ++y)
    for (int x = box.left + w / 4; x < box.right - w / 4; ++x) {
      COLORREF c = surface.Pixel(x, y);
      // All three channels must be dark, so black and dark grey count, but a strong single colour
      // such as navy (blue 128) does not.
      if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) ++dark;
    }
  return dark;
}

// Gives the box of row i by moving the first one down. The absolute top is rounded, not the
// distance: with top 20, step 17.4 and i = 2 the sum is 54.8, which rounds to 55, so dy is 35. The
// steps therefore add up without collecting rounding errors.
RECT BoxAt(const RECT& first, double step, size_t i) {
  RECT r = first;
  LONG dy = static_cast<LONG>(first.top + step * i + 0.5) - first.top;
  OffsetRect(&r, 0, dy);
  return r;
}

using EnqueteFormDraw = GdiplusRun;

TEST_F(EnqueteFormDraw, BoxesShowTheAnswerStringForBothKinds) {
  for (bool multiple : {true, false}) {
    std::string p = FormPayload(0, 0, multiple, 'a', "好きな果物は？", {"りんご", "みかん", "ぶどう"});
    EnqueteForm form;
    // The form has the letter a, so only "a2" concerns it and picks the second choice; "b1"
    // belongs to another questionnaire and must not check the first box. The answer is set before
    // Parse.
    form.m_answer = "a2b1";
    ASSERT_TRUE(form.Parse(Bytes(p), p.size()));
    EXPECT_EQ(multiple ? 1 : 0, form.m_multiple);
    // These bounds are asserted, not just expected, because the surface below is sized from them.
    ASSERT_GT(form.m_width, 0);
    ASSERT_LE(form.m_width, 480);
    ASSERT_LE(form.m_height, 320);
    EnqueteSurface surface(form.m_width + 40, form.m_height + 40);
    // The origin (20, 20) leaves a margin on each side. GetCheckBoxRect must be given the same
    // origin, or the boxes would be looked for in the wrong place.
    form.Draw(surface.dc, 20, 20, 0);
    RECT first;
    double step = 0;
    form.GetCheckBoxRect(first, step, 20, 20);
    ASSERT_GT(first.right - first.left, 4);
    // If the rows overlapped, the mark of choice 2 could be counted in its neighbours and the
    // checks below would mean nothing.
    ASSERT_GT(step, first.bottom - first.top) << "boxes do not overlap";
    for (size_t i = 0; i < 3; ++i) {
      RECT box = BoxAt(first, step, i);
      if (i == 1)
        EXPECT_GT(DarkInside(surface, box), 0) << "choice 2 checked, multiple " << multiple;
      else
        EXPECT_EQ(0, DarkInside(surface, box)) << "choice " << i + 1 << " unchecked, multiple " << multiple;
    }
    // A check box has a square frame: its corner is drawn; an option button's corner is not.
    COLORREF corner = surface.Pixel(first.left, first.top);
    // Only this corner tells the two kinds apart: the mark test is the same for both, and a round
    // button leaves the corner of its rectangle white.
    if (multiple)
      EXPECT_NE(RGB(255, 255, 255), corner);
    else
      EXPECT_EQ(RGB(255, 255, 255), corner);
    surface.Save(multiple ? "enquete_form_checkboxes.png" : "enquete_form_options.png");
  }
}

TEST_F(EnqueteFormDraw, LayoutFollowsTheMeasuredTexts) {
  std::string p = FormPayload(0, 0, true, 'a', "Q", {"one", "two"});
  EnqueteForm form;
  ASSERT_TRUE(form.Parse(Bytes(p), p.size()));
  // The other layout values are multiples of this height and of m_d. With h = 20 and m_d = 10,
  // m_qy is 10, m_cx is 30, m_cy is 40 and the natural height is 30 + 10 + 40 + 30 = 110.
  const float h = form.m_qx;  // the question's height
  EXPECT_FLOAT_EQ(0.5f * h, form.m_qy);
  EXPECT_FLOAT_EQ(1.5f * h, form.m_cx);
  EXPECT_FLOAT_EQ(form.m_d + 1.5f * h, form.m_cy);
  // The sum is cut to an integer once, at the end; cutting each term first could lose a pixel or
  // more.
  EXPECT_EQ(static_cast<int>(1.5f * h + form.m_d + 4 * form.m_d + 3 * form.m_d), form.m_naturalHeight);
  // The caption sets a lower limit for the width, so this is an inequality: other texts may make
  // the form wider.
  EXPECT_GE(form.m_naturalWidth, static_cast<int>(form.m_captionWidth * 1.8f * 1.05f));
  EXPECT_EQ(form.m_naturalWidth, form.m_width) << "a small form is not grown";

  // A question longer than every choice makes the form as wide as the text plus 2 h.
  std::string longQuestion = FormPayload(0, 0, true, 'a', std::string(40, 'W'), {"x"});
  EnqueteForm wide;
  ASSERT_TRUE(wide.Parse(Bytes(longQuestion), longQuestion.size()));
  EXPECT_GT(wide.m_naturalWidth, form.m_naturalWidth);

  // Requested size: scaled to fit it, keeping the proportions.
  std::string requested = FormPayload(600, 200, true, 'a', "Q", {"one", "two"});
  EnqueteForm fitted;
  ASSERT_TRUE(fitted.Parse(Bytes(requested), requested.size()));
  // One factor serves both sides, so one side meets its request and the other stays within it. A
  // 150 x 100 form asked for 600 x 200 has the ratios 4 and 2, takes 2 and becomes 300 x 200.
  EXPECT_TRUE(fitted.m_width == 600 || fitted.m_height == 200);
  EXPECT_LE(fitted.m_width, 600);
  EXPECT_LE(fitted.m_height, 200);
}

TEST_F(EnqueteFormDraw, ScaleMultipliesThePicture) {
  std::string p = FormPayload(0, 0, true, 'a', "Q", {"one", "two"});
  EnqueteForm form;
  form.m_answer = "a1";
  ASSERT_TRUE(form.Parse(Bytes(p), p.size()));
  RECT one, two;
  double step1, step2;
  form.GetCheckBoxRect(one, step1, 0, 0);
  // The scale is changed after Parse and takes effect at the next call, so the same form can be
  // measured at both sizes without parsing again.
  form.m_scale = 2;
  form.GetCheckBoxRect(two, step2, 0, 0);
  EXPECT_NEAR(2 * step1, step2, 0.01);
  // The rectangles hold whole pixels, so doubling a rounded width can miss the rounded double
  // width by a pixel. The step is a double and gets a much tighter tolerance.
  EXPECT_NEAR(2 * (one.right - one.left), two.right - two.left, 1);
  // The surface is sized by hand to twice the layout size, to hold the picture drawn at scale 2.
  EnqueteSurface surface(form.m_width * 2, form.m_height * 2);
  form.Draw(surface.dc, 0, 0, 0);
  EXPECT_GT(DarkInside(surface, two), 0);
  // The second row is found with the doubled step, which shows that the distance between rows
  // grows along with the boxes.
  EXPECT_EQ(0, DarkInside(surface, BoxAt(two, step2, 1)));
}

// Under a scaling mapping boxes (GDI) and texts (GDI+) scale together.
TEST_F(EnqueteFormDraw, BoxesAndTextsScaleTogetherUnderAMapping) {
  std::string p = FormPayload(0, 0, true, 'a', "Question", {"one", "two"});
  EnqueteForm form;
  form.m_answer = "a1";
  ASSERT_TRUE(form.Parse(Bytes(p), p.size()));
  EnqueteSurface surface(form.m_width * 2, form.m_height * 2);
  // The mapping is saved here and restored after drawing, so that it applies to Draw alone and not
  // to saving or reading the surface.
  int saved = SaveDC(surface.dc);
  // The mode has to be set first, because Windows ignores both extent calls in fixed modes such as
  // MM_TEXT. With extents 1 and 2, one logical unit becomes two pixels.
  SetMapMode(surface.dc, MM_ANISOTROPIC);
  SetWindowExtEx(surface.dc, 1, 1, nullptr);
  SetViewportExtEx(surface.dc, 2, 2, nullptr);
  form.Draw(surface.dc, 0, 0, 0);
  RestoreDC(surface.dc, saved);
  surface.Save("enquete_form_mapped.png");
  RECT box;
  double step;
  // The form knows nothing of the mapping: m_scale is still 1 and the rectangle is in logical
  // units. It is therefore doubled by hand to get device pixels.
  form.GetCheckBoxRect(box, step, 0, 0);
  RECT twice = {box.left * 2, box.top * 2, box.right * 2, box.bottom * 2};
  EXPECT_GT(DarkInside(surface, twice), 0) << "the checked box at twice its place";
  // The first choice's text starts right of its box, on its row, at twice the layout.
  int drawn = 0;
  // The search covers one row height from m_cy and runs from m_cx to the right edge, all doubled.
  // Text drawn without the mapping would lie at half these coordinates.
  for (int y = static_cast<int>(form.m_cy * 2); y < static_cast<int>((form.m_cy + form.m_d) * 2); ++y)
    for (int x = static_cast<int>(form.m_cx * 2); x < surface.width; ++x)
      if (surface.Pixel(x, y) != RGB(255, 255, 255)) ++drawn;
  EXPECT_GT(drawn, 0);
}

TEST_F(EnqueteFormDraw, CountMismatchDoesNotParse) {
  // The last argument overrides the declared number of choices: two are announced, but only one
  // text follows.
  std::string p = FormPayload(0, 0, true, 'a', "Q", {"one"}, 2);
  EnqueteForm form;
  EXPECT_FALSE(form.Parse(Bytes(p), p.size()));
  EXPECT_FALSE(form.m_valid);
  EnqueteSurface surface(100, 100);
  // Drawing a form that did not parse is allowed and must leave the surface untouched.
  form.Draw(surface.dc, 0, 0, 0);
  // Every seventh pixel in both directions is enough of a sample: 15 x 15 points on the 100 x 100
  // surface.
  for (int y = 0; y < 100; y += 7)
    for (int x = 0; x < 100; x += 7) ASSERT_EQ(RGB(255, 255, 255), surface.Pixel(x, y));
}

using EnqueteResultDraw = GdiplusRun;

// Navy is the part of a bar that stands for the votes, lavender the rest of it. A row without
// votes shows lavender only.
const COLORREF kNavy = RGB(0, 0, 0x80), kLavender = RGB(0xE6, 0xE6, 0xFA);

// The longest run of a colour along a row of the surface.
int ColourRun(const EnqueteSurface& s, int y, COLORREF colour, int& start) {
  // The start is written only when a run is found, so callers must give it a value beforehand.
  int best = 0, current = 0;
  for (int x = 0; x < s.width; ++x) {
    if (Near(s.Pixel(x, y), colour, 12)) {
      // The strict comparison keeps the leftmost of equally long runs. For a run over x = 5, 6, 7
      // the last step has current = 3 and gives start = 7 - 3 + 1 = 5.
      if (++current > best) {
        best = current;
        start = x - current + 1;
      }
    } else {
      current = 0;
    }
  }
  return best;
}

TEST_F(EnqueteResultDraw, BarChartRunsInProportionToTheShares) {
  std::string p = ResultPayload(0, 'b', "Which one?", {"A", "B", "C"});
  EnqueteResult chart;
  ASSERT_TRUE(chart.Parse(Bytes(p), p.size()));
  // A slash separates the sections, in the order of the letters. The chart has the letter b, so it
  // takes "1.0.4" and leaves "3.5.2" alone.
  ASSERT_TRUE(chart.SetResultData("3.5.2/1.0.4", true, true));
  EXPECT_EQ(1u, chart.m_entries[0].count);
  EXPECT_EQ(0u, chart.m_entries[1].count);
  EXPECT_EQ(4u, chart.m_entries[2].count);
  // m_order holds pointers into m_entries, so addresses are compared; an equal count in another
  // entry would not pass.
  EXPECT_EQ(&chart.m_entries[0], chart.m_order[0]) << "bars keep the chunk order";
  EXPECT_GE(chart.m_L, 309.0f);
  // 309 is half the width of 618, so the row made up of m_C, m_L and m_P is centred on the page.
  EXPECT_NEAR(309.0f, chart.m_chartLeft + (chart.m_C + chart.m_L + chart.m_P) / 2, 0.01);
  EXPECT_GT(chart.m_chartTop, chart.m_titleBox.Y + chart.m_titleBox.Height - 1);
  // Three rows, each 2.3 m_R high, must end above the date. One unit of slack is allowed here and
  // below the title.
  EXPECT_LT(chart.m_chartTop + 3 * 2.3f * chart.m_R, chart.m_dateBox.Y + 1);

  // At 618 x 395 one design unit is one pixel, so layout values can be used as pixel positions
  // without scaling.
  EnqueteSurface surface(618, 395);
  RECT all = {0, 0, 618, 395};
  chart.Draw(surface.dc, all, 0);
  surface.Save("enquete_result_bar.png");
  // The line is drawn with a pen of half m_R and is pulled in by e at both ends to leave room for
  // its caps. With m_R = 20 the pen is 10 and e is 5.5, so the full row width loses 11.
  const float pen = 0.5f * chart.m_R, e = 0.55f * pen;
  const float length = chart.m_C + chart.m_L + chart.m_P - 2 * e;
  int starts[3] = {};
  int navy[3] = {};
  for (int row = 0; row < 3; ++row) {
    // This scan line crosses the bar of the row, 1.4 m_R below the row's top. With m_R = 20, row 1
    // is read 46 + 28 = 74 pixels below m_chartTop.
    int y = static_cast<int>(chart.m_chartTop + row * 2.3f * chart.m_R + 1.4f * chart.m_R);
    navy[row] = ColourRun(surface, y, kNavy, starts[row]);
    int lavenderStart = 0;
    EXPECT_GT(ColourRun(surface, y, kLavender, lavenderStart), 0) << row;
  }
  EXPECT_EQ(0, navy[1]) << "no navy for 0 votes";
  // Round caps add about the pen width to each run.
  EXPECT_NEAR(length * 0.2f + pen, navy[0], 4);
  // The votes are 1, 0 and 4 of 5, giving the shares 0.2 and 0.8. If the length is 389 and the pen
  // 10, the runs are about 88 and 321 pixels. The tolerance covers the softened edges.
  EXPECT_NEAR(length * 0.8f + pen, navy[2], 4);
  // The line begins at e, and its round cap reaches half a pen width further left.
  EXPECT_NEAR(chart.m_chartLeft + e - pen / 2, starts[0], 3);

  EnqueteSurface big(1236, 790);
  RECT bigRect = {0, 0, 1236, 790};
  chart.Draw(big.dc, bigRect, 0);
  big.Save("enquete_result_bar_large.png");
}

// The colour at an angle of the pie (degrees, clockwise from 3 o'clock), at 0.2 of its side.
COLORREF PieAt(const EnqueteSurface& s, const EnqueteResult& chart, double degrees, float scale = 1) {
  // Centre and radius are multiplied by the scale before the cut to whole pixels, so an enlarged
  // drawing is probed at the matching place.
  double cx = (chart.m_pieBox.X + chart.m_pieBox.Width / 2) * scale;
  double cy = (chart.m_pieBox.Y + chart.m_pieBox.Height / 2) * scale;
  double r = 0.2 * chart.m_pieBox.Width * scale;
  double a = degrees * 3.14159265 / 180;
  // y grows downwards on the surface, so a growing angle turns clockwise and -90 degrees points
  // straight up.
  return s.Pixel(static_cast<int>(cx + std::cos(a) * r), static_cast<int>(cy + std::sin(a) * r));
}

// The alpha byte is dropped and the order of the channels turned round, since a COLORREF keeps red
// in its lowest byte. 0xFF6495ED becomes RGB(100, 149, 237).
COLORREF FromArgb(uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

TEST_F(EnqueteResultDraw, PieSlicesLargestFirstClockwiseFromTheTop) {
  std::string p = ResultPayload(1, 'a', "Pie", {"A", "B", "C"});
  EnqueteResult chart;
  ASSERT_TRUE(chart.Parse(Bytes(p), p.size()));
  ASSERT_TRUE(chart.SetResultData("3.5.2/1.0.4", true, true));
  // The size is asserted first because the next lines index the vector up to 2.
  ASSERT_EQ(3u, chart.m_order.size());
  EXPECT_EQ(&chart.m_entries[1], chart.m_order[0]);  // 5
  EXPECT_EQ(&chart.m_entries[0], chart.m_order[1]);  // 3
  EXPECT_EQ(&chart.m_entries[2], chart.m_order[2]);  // 2
  EXPECT_TRUE(chart.m_order[0]->labelInside);
  EXPECT_TRUE(chart.m_order[2]->labelInside) << "20% with a narrow text";
  EXPECT_GT(chart.m_pieBox.Width, 100.0f);
  EXPECT_LE(chart.m_pieBox.X + chart.m_pieBox.Width, 309.0f);

  EnqueteSurface surface(618, 395);
  RECT all = {0, 0, 618, 395};
  chart.Draw(surface.dc, all, 0);
  surface.Save("enquete_result_pie.png");
  // 50% from -90 to 90, 30% from 90 to 198, 20% from 198 to 270.
  struct Probe {
    double degrees;
    uint32_t colour;
  } probes[] = {{-45, 0xFF6495ED}, {45, 0xFF6495ED}, {120, 0xFFCD5C5C}, {170, 0xFFCD5C5C},
                {215, 0xFF9ACD32}, {255, 0xFF9ACD32}};
  for (const Probe& probe : probes)
    EXPECT_TRUE(Near(FromArgb(probe.colour), PieAt(surface, chart, probe.degrees)))
        << probe.degrees << " degrees: " << std::hex << PieAt(surface, chart, probe.degrees);
}

TEST_F(EnqueteResultDraw, PieLabelsInsideFromFifteenPercent) {
  // 15 of 100 gets text and count inside; 14 the count only; a wide text stays outside.
  std::string p = ResultPayload(1, 'a', "Pie", {"A", "B", std::string(60, 'W'), "D"});
  EnqueteResult chart;
  ASSERT_TRUE(chart.Parse(Bytes(p), p.size()));
  // The counts add up to 100, so each one is also its percentage and the limit of 15 can be read
  // directly.
  ASSERT_TRUE(chart.SetResultData("15.14.50.21", false, true));
  EXPECT_TRUE(chart.m_entries[0].labelInside);
  EXPECT_EQ(L"A\n15", chart.m_entries[0].pieLabel);
  EXPECT_FALSE(chart.m_entries[1].labelInside);
  EXPECT_EQ(L"14", chart.m_entries[1].pieLabel);
  EXPECT_FALSE(chart.m_entries[2].labelInside) << "text wider than 98.88";
  EXPECT_TRUE(chart.m_date.empty()) << "no date asked for";
}

TEST_F(EnqueteResultDraw, EqualCountsKeepTheChunkOrder) {
  std::string p = ResultPayload(1, 'a', "Pie", {"A", "B", "C"});
  EnqueteResult chart;
  ASSERT_TRUE(chart.Parse(Bytes(p), p.size()));
  ASSERT_TRUE(chart.SetResultData("2.2.2", false, true));
  // Sorting by votes must be stable: without that, ties could change places, and with them slices
  // and colours.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(&chart.m_entries[i], chart.m_order[i]);
}

// Red pixels inside a rectangle of the design space.
int RedIn(const EnqueteSurface& s, float left, float top, float width, float height) {
  int red = 0;
  for (int y = static_cast<int>(top); y < static_cast<int>(top + height); ++y)
    for (int x = static_cast<int>(left); x < static_cast<int>(left + width); ++x) {
      COLORREF c = s.Pixel(x, y);
      // The limits also keep the second slice colour out: 0xCD5C5C has green and blue at 92, just
      // above the limit, so only real red counts.
      if (GetRValue(c) > 200 && GetGValue(c) < 90 && GetBValue(c) < 90) ++red;
    }
  return red;
}

TEST_F(EnqueteResultDraw, ZeroVotesAreListedInRedWithoutSlice) {
  std::string p = ResultPayload(1, 'a', "Pie", {"Alpha", "Beta", "Gamma"});
  EnqueteResult chart;
  ASSERT_TRUE(chart.Parse(Bytes(p), p.size()));
  // Beta has no votes. It is the second entry but sorts behind both others, into the third row of
  // the list.
  ASSERT_TRUE(chart.SetResultData("4.0.4", true, true));
  EnqueteSurface surface(618, 395);
  RECT all = {0, 0, 618, 395};
  chart.Draw(surface.dc, all, 0);
  surface.Save("enquete_result_pie_zero.png");
  // Drawing order 4, 4, 0: the third legend row is red, the others are not.
  for (int row = 0; row < 3; ++row) {
    float top = chart.m_chartTop + row * 1.6f * chart.m_R;
    // Rows lie 1.6 m_R apart, but only the first m_R of each is searched, so that red text of one
    // row is not counted in the next.
    int red = RedIn(surface, chart.m_X0, top, chart.m_chartLeft + chart.m_L - chart.m_X0, chart.m_R);
    if (row == 2)
      EXPECT_GT(red, 0);
    else
      EXPECT_EQ(0, red) << row;
  }
  // Two halves: the right one blue, the left one red; no third colour.
  EXPECT_TRUE(Near(FromArgb(0xFF6495ED), PieAt(surface, chart, 0)));
  // With 4 of 8 votes each, the slices run from -90 to 90 and from 90 to 270 degrees; the probes
  // hit their middles.
  EXPECT_TRUE(Near(FromArgb(0xFFCD5C5C), PieAt(surface, chart, 180)));
}

TEST_F(EnqueteResultDraw, NoVotesDrawAGreyDisc) {
  std::string p = ResultPayload(1, 'c', "Pie", {"A", "B"});
  EnqueteResult chart;
  ASSERT_TRUE(chart.Parse(Bytes(p), p.size()));
  // The data has sections for a and b only. A missing section is no failure: the call succeeds and
  // the counts are 0.
  ASSERT_TRUE(chart.SetResultData("3.5.2/1.0.4", true, true));  // no section c
  EXPECT_EQ(0u, chart.m_entries[0].count);
  EXPECT_EQ(0u, chart.m_entries[1].count);
  EnqueteSurface surface(618, 395);
  RECT all = {0, 0, 618, 395};
  chart.Draw(surface.dc, all, 0);
  surface.Save("enquete_result_pie_grey.png");
  // 0x60808080 over white.
  COLORREF expected = RGB(207, 207, 207);
  for (double degrees : {0.0, 90.0, 200.0}) EXPECT_TRUE(Near(expected, PieAt(surface, chart, degrees), 4));
}

// Drawn into page units under a scaling mapping (a thumbnail), the row texts still show:
// a row box is one measured line high, and a scaled line may come out a little taller.
TEST_F(EnqueteResultDraw, RowTextsShowUnderAScalingMapping) {
  std::string p = ResultPayload(0, 'a', "Which one?", {"A", "B", "C"});
  EnqueteResult chart;
  ASSERT_TRUE(chart.Parse(Bytes(p), p.size()));
  ASSERT_TRUE(chart.SetResultData("1.2.3", true, true));
  // The two factors differ, about 1.51 across and 1.38 down, so the text is stretched unevenly as
  // well as enlarged.
  EnqueteSurface surface(933, 546);
  int saved = SaveDC(surface.dc);
  SetMapMode(surface.dc, MM_ANISOTROPIC);
  SetWindowExtEx(surface.dc, 618, 395, nullptr);
  SetViewportExtEx(surface.dc, 933, 546, nullptr);
  RECT page = {0, 0, 618, 395};
  chart.Draw(surface.dc, page, 0);
  RestoreDC(surface.dc, saved);
  surface.Save("enquete_result_bar_thumbnail.png");
  const double sx = 933.0 / 618, sy = 546.0 / 395;
  for (int row = 0; row < 3; ++row) {
    float top = chart.m_chartTop + row * 2.3f * chart.m_R;
    int drawn = 0;
    // The band ends m_R below the row's top, above the level of 1.4 m_R where the bar is read, and
    // it begins right of m_L, so it covers the place of the count and the share.
    for (int y = static_cast<int>(top * sy); y < static_cast<int>((top + chart.m_R) * sy); ++y)
      for (int x = static_cast<int>((chart.m_chartLeft + chart.m_L) * sx);
           x < static_cast<int>((chart.m_chartLeft + chart.m_L + chart.m_C + chart.m_P) * sx); ++x)
        if (surface.Pixel(x, y) != RGB(255, 255, 255)) ++drawn;
    EXPECT_GT(drawn, 0) << "count and share of row " << row;
  }
}

TEST_F(EnqueteResultDraw, DateFromAGivenTimeOrNow) {
  std::string p = ResultPayload(0, 'a', "T", {"A"});
  EnqueteResult chart;
  ASSERT_TRUE(chart.Parse(Bytes(p), p.size()));
  struct tm when = {};
  // tm_year counts from 1900 and tm_mon from 0, so 2 means March.
  when.tm_year = 2024 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  // With -1 the runtime decides whether daylight saving applies, so 14:07 comes back as 14:07 in
  // any time zone.
  when.tm_isdst = -1;
  __time64_t t = _mktime64(&when);
  chart.SetResultTime(t, true);
  EXPECT_EQ(L"2024年3月5日 14:07", chart.m_date);
  // New data that asks for a date replaces the one set above with the current time.
  ASSERT_TRUE(chart.SetResultData("1", true, true));
  // Only the first eight characters are compared. They end before the clock time, so a minute that
  // passes between the two calls does no harm.
  EXPECT_EQ(FormatResultDate(_time64(nullptr)).substr(0, 8), chart.m_date.substr(0, 8));
  EXPECT_TRUE(FormatResultDate(-1).empty()) << "a time local time cannot give shows no date";
  EnqueteResult unparsed;
  // Without a parsed chart there are no entries to receive the votes, so the data is refused.
  EXPECT_FALSE(unparsed.SetResultData("1", true, true));
}

}  // namespace

namespace {

// The library-wide format and family outlive no GDI+: released with the last document
// and made again for the next one.
TEST(GdiplusShared, SharedObjectsFollowTheDocuments) {
  ULONG_PTR first = 0, second = 0;
  ASSERT_TRUE(gdip::StartupForDocument(first));
  // The two documents overlap, so closing the first must not release what the second still uses.
  ASSERT_TRUE(gdip::StartupForDocument(second));
  EXPECT_NE(nullptr, gdip::TypographicNoWrap());
  EXPECT_NE(nullptr, CreateGdiplusFont(L"no such family here", 12, 0)) << "the generic family stands in";
  gdip::ShutdownForDocument(first);
  EXPECT_NE(nullptr, gdip::TypographicNoWrap()) << "still one document open";
  gdip::ShutdownForDocument(second);
  // Starting again after the last shutdown shows that the shared objects are made anew. The second
  // round checks that this works repeatedly, not just once.
  for (int round = 0; round < 2; ++round) {
    ULONG_PTR again = 0;
    ASSERT_TRUE(gdip::StartupForDocument(again));
    EXPECT_NE(nullptr, gdip::TypographicNoWrap());
    EXPECT_NE(nullptr, CreateGdiplusFont(L"no such family here", 12, 0));
    std::string p = enquete_fixtures::FormPayload(0, 0, true, 'a', "Q", {"x"});
    EnqueteForm form;
    EXPECT_TRUE(form.Parse(reinterpret_cast<const uint8_t*>(p.data()), p.size()));
    // A natural width above 0 shows that text can really be measured after the restart; a non-null
    // pointer alone would not prove that.
    EXPECT_GT(form.m_naturalWidth, 0);
    gdip::ShutdownForDocument(again);
  }
}

}  // namespace
