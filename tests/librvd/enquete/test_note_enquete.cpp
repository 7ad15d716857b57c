// Questionnaire forms and result charts on pages of builder-made notes, through the
// library's exports by ordinal; layout values come from the same classes run here.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "enquete_surface.h"
#include "librvd/EnqueteForm.h"
#include "librvd/EnqueteResult.h"
#include "librvd/librvd.h"
#include "support/enquete_fixtures.h"
#include "support/note_fixtures.h"
#include "support/temp_folder.h"

namespace {

using enquete_fixtures::FormPayload;
using enquete_fixtures::ResultPayload;
using note_fixtures::NoteBuilder;

// A view into the string, valid only as long as the string lives unchanged.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// GDI+ is started here too, not only for the notes: the tests lay out the same forms and charts
// themselves to learn where the pixels should be.
struct NotePage : ::testing::Test {
  TempFolder folder;
  ULONG_PTR token = 0;
  void SetUp() override { ASSERT_TRUE(gdip::StartupForDocument(token)); }
  void TearDown() override { gdip::ShutdownForDocument(token); }

  // Writes the note, opens it, draws page 1 at 618 x 395 (one page unit a pixel).
  bool Draw(const std::string& bytes, EnqueteSurface& surface, const std::string& data = "",
            int64_t time = 0, const char* name = "lesson\\sheet.rvd") {
    // A test may draw several times; the call then fails because the folder exists, which is
    // harmless.
    CreateDirectoryA((folder / "lesson").c_str(), nullptr);
    folder.Write(name, bytes);
    NoteData* note = OpenRvd((folder / name).c_str());
    if (!note) return false;
    SetRvdWorkFolder(note, (folder / "work").c_str(), 1);
    // Without data the option is not set at all, which is how pages with forms only are drawn.
    if (!data.empty()) {
      // Both pointers refer to this call's arguments, which live until the note has been closed. A
      // time of 0 is passed on as null, meaning no time was given.
      NoteOption option = {data.c_str(), time ? &time : nullptr};
      SetRvdOption(note, 1, &option);
    }
    int drawn = DrawRvd(note, surface.dc, 0, 0, surface.width, surface.height, 1, 0, 0, 0);
    CloseRvd(note);
    // False stands for a failed open as well as a failed drawing, so callers assert the result
    // before they read pixels.
    return drawn == 1;
  }
};

// Puts the given chunks, in their order, on a single page, so that each test names only what it is
// about.
std::string OnePage(const std::vector<std::pair<const char*, std::string>>& chunks) {
  NoteBuilder b;
  b.Header(1).Page(1);
  for (const auto& c : chunks) b.Chunk(c.first, c.second);
  return b.End().Bytes();
}

int DarkInside(const EnqueteSurface& surface, RECT box) {
  // Leaves out a quarter on each side, so the frame of the box does not count as a mark.
  int w = box.right - box.left, h = box.bottom - box.top, dark = 0;
  for (int y = box.top + h / 4; y < box.bottom - h / 4; ++y)
    for (int x = box.left + w / 4; x < box.right - w / 4; ++x) {
      COLORREF c = surface.Pixel(x, y);
      if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) ++dark;
    }
  return dark;
}

// Whether a box is drawn at the rectangle: at least a border's worth of its pixels differ
// from the white page.
bool FrameAt(const EnqueteSurface& surface, const RECT& box) {
  int drawn = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (surface.Pixel(x, y) != RGB(255, 255, 255)) ++drawn;
  // A box 14 pixels wide needs at least 14 coloured pixels, so a few stray ones do not pass. The
  // first condition is needed because an empty rectangle would otherwise succeed with 0 >= 0.
  return box.right > box.left && drawn >= box.right - box.left;
}

TEST_F(NotePage, FormsFlowAlongTheLineAndABadOneTakesNoRoom) {
  std::string a = FormPayload(0, 0, false, 'a', "Q1", {"x", "y", "z"});
  // Announces two choices but holds one, so it cannot be laid out.
  std::string bad = FormPayload(0, 0, true, 'b', "Q2", {"x"}, 2);
  std::string c = FormPayload(0, 0, true, 'c', "Q3", {"p", "q"});
  EnqueteForm first, third;
  ASSERT_TRUE(first.Parse(Bytes(a), a.size()));
  ASSERT_TRUE(third.Parse(Bytes(c), c.size()));
  // A condition of the test itself: if the line were too short, the third form would move down and
  // the position checked below would be wrong.
  ASSERT_LT(first.m_width + third.m_width, 614) << "both fit on the first line";
  EnqueteSurface surface(618, 395);
  ASSERT_TRUE(Draw(OnePage({{"ANKE", a}, {"ANKE", bad}, {"ANKE", c}}), surface));
  surface.Save("enquete_page_forms.png");
  RECT box;
  double step;
  // The first form lies in the page's corner, so its own layout at (0, 0) is already the place on
  // the page.
  first.GetCheckBoxRect(box, step, 0, 0);
  for (int i = 0; i < 3; ++i) {
    RECT r = box;
    // The top is rounded as a whole position: 10 + 17.4 * 2 + 0.5 = 45.3 gives 45, so the box
    // moves by 35.
    OffsetRect(&r, 0, static_cast<int>(box.top + step * i + 0.5) - box.top);
    EXPECT_TRUE(FrameAt(surface, r)) << "option " << i;
    EXPECT_EQ(0, DarkInside(surface, r)) << "pages show no check marks";
  }
  // The offset is the width of the first form alone. Any room kept for the bad form would push
  // this box to the right.
  third.GetCheckBoxRect(box, step, first.m_width, 0);
  EXPECT_TRUE(FrameAt(surface, box)) << "the third form follows the first directly";
}

TEST_F(NotePage, FormSizesFitTheirBoxes) {
  std::vector<std::string> many;
  // Twenty choices make the form too tall; the eighty letters of the next case make it too wide,
  // so each limit is reached from its own side.
  for (int i = 0; i < 20; ++i) many.push_back("choice " + std::to_string(i));
  struct Case {
    const char* name;
    std::string payload;
    int maxWidth, maxHeight;
  } cases[] = {
      {"tall form shrinks into 480 x 320", FormPayload(0, 0, true, 'a', "Q", many), 480, 320},
      {"wide form shrinks into 480 x 320", FormPayload(0, 0, true, 'a', std::string(80, 'W'), {"x"}), 480, 320},
      {"requested 600 x 200", FormPayload(600, 200, true, 'a', "Q", {"x", "y"}), 600, 200},
  };
  for (const Case& c : cases) {
    EnqueteForm form;
    ASSERT_TRUE(form.Parse(Bytes(c.payload), c.payload.size())) << c.name;
    EXPECT_LE(form.m_width, c.maxWidth) << c.name;
    EXPECT_LE(form.m_height, c.maxHeight) << c.name;
    // A form either touches one of its limits or has kept its natural size. This rules out one
    // that was shrunk more than necessary.
    EXPECT_TRUE(form.m_width == c.maxWidth || form.m_height == c.maxHeight ||
                (form.m_width == form.m_naturalWidth && form.m_height == form.m_naturalHeight))
        << c.name;
    EnqueteSurface surface(618, 395);
    ASSERT_TRUE(Draw(OnePage({{"ANKE", c.payload}}), surface)) << c.name;
    RECT box;
    double step;
    // The box comes from the fitted layout, so finding it on the page shows that the page uses the
    // same reduced size.
    form.GetCheckBoxRect(box, step, 0, 0);
    EXPECT_TRUE(FrameAt(surface, box)) << c.name;
  }
}

// The longest run of a colour along a row.
int ColourRun(const EnqueteSurface& s, int y, COLORREF colour) {
  int best = 0, current = 0;
  for (int x = 0; x < s.width; ++x) {
    // A pixel of another colour sets the run back to 0, so only unbroken stretches count.
    current = Near(s.Pixel(x, y), colour, 12) ? current + 1 : 0;
    best = std::max(best, current);
  }
  return best;
}

// Drops the alpha byte and moves red to the low end, where a COLORREF keeps it.
COLORREF FromArgb(uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

COLORREF PieAt(const EnqueteSurface& s, const EnqueteResult& chart, double degrees) {
  double cx = chart.m_pieBox.X + chart.m_pieBox.Width / 2, cy = chart.m_pieBox.Y + chart.m_pieBox.Height / 2;
  // A fifth of the side keeps the probe well within the disc. Angles grow clockwise because y
  // points down.
  double r = 0.2 * chart.m_pieBox.Width, a = degrees * 3.14159265 / 180;
  return s.Pixel(static_cast<int>(cx + std::cos(a) * r), static_cast<int>(cy + std::sin(a) * r));
}

TEST_F(NotePage, BarChartsFromTheResultData) {
  struct Case {
    const char* data;
    char id;
    // The expected share of each row in chunk order: "1.0.4" has 5 votes and gives 0.2, 0 and 0.8.
    // Data that cannot be read and a letter without a section both give zeros.
    std::vector<float> shares;
  } cases[] = {
      {"3.5.2/1.0.4", 'b', {0.2f, 0.0f, 0.8f}},
      {"3.5.2/1.0.4", 'a', {0.3f, 0.5f, 0.2f}},
      {"4x2", 'a', {0, 0, 0}},
      {"2.2.2", 'a', {1 / 3.f, 1 / 3.f, 1 / 3.f}},
      {"3.5.2/1.0.4", 'c', {0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::string payload = ResultPayload(0, c.id, "Bars", {"A", "B", "C"});
    EnqueteResult chart;
    ASSERT_TRUE(chart.Parse(Bytes(payload), payload.size()));
    // This chart supplies only the geometry; the pixels come from the page, which receives the
    // same data through the library.
    ASSERT_TRUE(chart.SetResultData(c.data, true, true));
    EnqueteSurface surface(618, 395);
    // A text stands before the chart, yet the rows are looked for at the chart's own coordinates:
    // the chart takes the whole page and does not flow along the line like a form.
    ASSERT_TRUE(Draw(OnePage({{"TXTD", "x"}, {"RSLT", payload}}), surface, c.data)) << c.data;
    const float pen = 0.5f * chart.m_R, e = 0.55f * pen;
    // The drawn line is shorter than the row by e at each end, and its round caps add about one
    // pen width again, hence the + pen below.
    const float length = chart.m_C + chart.m_L + chart.m_P - 2 * e;
    for (int row = 0; row < 3; ++row) {
      int y = static_cast<int>(chart.m_chartTop + row * 2.3f * chart.m_R + 1.4f * chart.m_R);
      int navy = ColourRun(surface, y, RGB(0, 0, 0x80));
      // The zeros in the table are exact, so comparing with == is fine. Such a row must have no
      // navy at all, not even the caps.
      if (c.shares[row] == 0)
        EXPECT_EQ(0, navy) << c.data << " " << c.id << " row " << row;
      else
        EXPECT_NEAR(length * c.shares[row] + pen, navy, 4) << c.data << " " << c.id << " row " << row;
      EXPECT_GT(ColourRun(surface, y, RGB(0xE6, 0xE6, 0xFA)), 0);
    }
  }
}

TEST_F(NotePage, PieChartsSlicesDiscAndRedEntries) {
  std::string payload = ResultPayload(1, 'a', "Pie", {"A", "B", "C"});
  {
    EnqueteResult chart;
    ASSERT_TRUE(chart.Parse(Bytes(payload), payload.size()));
    ASSERT_TRUE(chart.SetResultData("3.5.2/1.0.4", true, true));
    EnqueteSurface surface(618, 395);
    ASSERT_TRUE(Draw(OnePage({{"RSLT", payload}}), surface, "3.5.2/1.0.4"));
    surface.Save("enquete_page_pie.png");
    EXPECT_TRUE(Near(FromArgb(0xFF6495ED), PieAt(surface, chart, 0)));
    // The probes sit in the middle of the slices: 50% runs from -90 to 90, 30% from 90 to 198 with
    // its middle at 144, and 20% from 198 to 270 with its middle at 234.
    EXPECT_TRUE(Near(FromArgb(0xFFCD5C5C), PieAt(surface, chart, 144)));
    EXPECT_TRUE(Near(FromArgb(0xFF9ACD32), PieAt(surface, chart, 234)));
  }
  {
    EnqueteResult chart;
    ASSERT_TRUE(chart.Parse(Bytes(payload), payload.size()));
    // Here the section exists but adds up to 0. There are no shares to divide, so the disc stands
    // in for the slices.
    ASSERT_TRUE(chart.SetResultData("0.0.0", true, true));
    EnqueteSurface surface(618, 395);
    ASSERT_TRUE(Draw(OnePage({{"RSLT", payload}}), surface, "0.0.0"));
    for (double degrees : {0.0, 144.0, 234.0})
      EXPECT_TRUE(Near(RGB(207, 207, 207), PieAt(surface, chart, degrees), 4)) << "grey disc";
    // Every entry has 0 votes: all listed in red.
    int red = 0;
    // The area covers three list rows of 1.6 m_R each, from m_X0 to the page's right edge.
    for (int y = static_cast<int>(chart.m_chartTop); y < chart.m_chartTop + 3 * 1.6f * chart.m_R; ++y)
      for (int x = static_cast<int>(chart.m_X0); x < 618; ++x) {
        COLORREF p = surface.Pixel(x, y);
        if (GetRValue(p) > 200 && GetGValue(p) < 90 && GetBValue(p) < 90) ++red;
      }
    EXPECT_GT(red, 0);
  }
}

TEST_F(NotePage, ChartDateComesFromTheResultTime) {
  // Drawn twice at the same time: same pixels; at another time: the date area differs.
  std::string payload = ResultPayload(0, 'a', "T", {"A"});
  struct tm when = {};
  when.tm_year = 2020 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 2;
  when.tm_hour = 3;
  when.tm_min = 4;
  // Leaves the question of daylight saving to the runtime.
  when.tm_isdst = -1;
  int64_t t1 = _mktime64(&when);
  // 400 days after 2 January 2020 is 5 February 2021, so year, month and day all change in the
  // printed date.
  int64_t t2 = t1 + 3600 * 24 * 400;
  EnqueteSurface first(618, 395), again(618, 395), other(618, 395);
  ASSERT_TRUE(Draw(OnePage({{"RSLT", payload}}), first, "1", t1));
  ASSERT_TRUE(Draw(OnePage({{"RSLT", payload}}), again, "1", t1));
  ASSERT_TRUE(Draw(OnePage({{"RSLT", payload}}), other, "1", t2));
  // Both count differing pixels: same between the two drawings with equal times, so it must be 0,
  // and differ between the drawings with different times.
  int same = 0, differ = 0;
  // Only the lowest 95 rows are compared, the part of the page where the date stands.
  for (int y = 300; y < 395; ++y)
    for (int x = 0; x < 618; ++x) {
      if (first.Pixel(x, y) != again.Pixel(x, y)) ++same;
      if (first.Pixel(x, y) != other.Pixel(x, y)) ++differ;
    }
  EXPECT_EQ(0, same);
  EXPECT_GT(differ, 0);
}

}  // namespace
