// A page with one questionnaire form, one bar chart and one pie chart (result data set,
// no server) drawn through the note library at 933 x 546, beside GDI+ measuring and
// drawing the same texts and shapes directly.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <gdiplus.h>

#include <string>
#include <vector>

#include "librvd/librvd.h"
#include "support/enquete_fixtures.h"
#include "support/note_fixtures.h"

namespace {

// Times one page made in two ways on the same kind of canvas. The library way writes a note to the
// temp folder, opens it once and times only repeated draws; the direct way measures its texts and
// then issues GDI and GDI+ calls at fixed positions. Both clear the canvas in each iteration, so
// that cost is in both figures. The library way has to keep its order: write, open, set the
// option, draw, close, delete.
constexpr int kWidth = 933, kHeight = 546;

struct Canvas {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  Canvas() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
    // with it would be monochrome too.
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Clear() { PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS); }
};

// Used by the form, both results and the direct drawing. The direct side indexes arrays of 4
// counts and 4 shares by choice, so a fifth entry here needs a fifth one there.
const std::vector<std::string> kChoices = {"りんご", "みかん", "ぶどう", "もも"};

std::string NotePath() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  return std::string(base) + "bench_enquete.rvd";
}

void WriteNote(const std::string& path) {
  using namespace enquete_fixtures;
  std::string bytes = note_fixtures::NoteBuilder()
                          .Header(1)
                          .Page(1)
                          .Enquete(FormPayload(0, 0, true, 'a', "好きな果物は？", kChoices))
                          .Result(ResultPayload(0, 'a', "好きな果物", kChoices))
                          .Result(ResultPayload(1, 'a', "好きな果物", kChoices))
                          .End()
                          .Bytes();
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

void BM_NotePageWithQuestionnaires(benchmark::State& state) {
  std::string path = NotePath();
  WriteNote(path);
  NoteData* note = OpenRvd(path.c_str());
  NoteOption data = {"3.5.2.1", nullptr};
  SetRvdOption(note, 1, &data);
  Canvas canvas;
  for (auto _ : state) {
    canvas.Clear();
    benchmark::DoNotOptimize(DrawRvd(note, canvas.dc, 0, 0, kWidth, kHeight, 1, 0, 0, 0));
  }
  CloseRvd(note);
  DeleteFileA(path.c_str());
}
BENCHMARK(BM_NotePageWithQuestionnaires)->Unit(benchmark::kMillisecond);

std::wstring Wide(const std::string& s) {
  // The first call only counts: "りんご" is 6 bytes in code page 932 and gives n = 3. The length is
  // passed, so no terminator is counted; an empty string gives 0 and comes back empty.
  int n = MultiByteToWideChar(932, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(932, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

// The same texts measured and drawn, the same bars, slices and boxes, straight with GDI+:
// the page's fonts made once a draw, each text measured once as the layouts need it.
void BM_DirectGdiplus(benchmark::State& state) {
  using namespace Gdiplus;
  ULONG_PTR token;
  GdiplusStartupInput input;
  // Has to run before the first GDI+ object is made. Those objects all live inside the loop body,
  // so they are gone before GdiplusShutdown.
  GdiplusStartup(&token, &input, nullptr);
  {
    Canvas canvas;
    std::vector<std::wstring> texts;
    for (const std::string& c : kChoices) texts.push_back(Wide(c));
    const std::wstring counts[4] = {L"3票", L"5票", L"2票", L"1票"};
    // The counts as parts of their sum, 3 + 5 + 2 + 1 = 11: 3 / 11 is 27%, 5 / 11 is 45%. Rounded,
    // the four add up to 99.
    const std::wstring shares[4] = {L"27%", L"45%", L"18%", L"9%"};
    // The GDI+ drawing is laid out on 618 x 395 units. 546 / 395 is about 1.38, which fills the
    // height and makes 618 units about 854 pixels, inside the 933.
    const float scale = kHeight / 395.0f;
    for (auto _ : state) {
      canvas.Clear();
      FontFamily family(L"Microsoft Sans Serif");
      FontFamily fallback(L"Tahoma");
      const FontFamily* use = family.GetLastStatus() == Ok ? &family : &fallback;
      Font question(use, 20, FontStyleBold, UnitPixel), choice(use, 10, FontStyleRegular, UnitPixel);
      Font title(use, 29, FontStyleBold, UnitPixel), label(use, 14, FontStyleRegular, UnitPixel),
          date(use, 21, FontStyleRegular, UnitPixel);
      StringFormat format(StringFormat::GenericTypographic());
      // NoWrap keeps a text on one line in the boxes 40 units wide; with LineLimit left on, a line
      // that does not fit its box in full height would not be drawn at all.
      format.SetFormatFlags((format.GetFormatFlags() | StringFormatFlagsNoWrap) & ~StringFormatFlagsLineLimit);
      SolidBrush black(Color(255, 0, 0, 0));
      HDC screen = GetDC(nullptr);
      {
        // In a block of its own so that the Graphics is destroyed before ReleaseDC gives back the
        // DC it works on.
        Graphics measure(screen);
        measure.SetPageUnit(UnitPixel);
        RectF box;
        measure.MeasureString(L"好きな果物は？", -1, &question, PointF(0, 0), &format, &box);
        for (const std::wstring& t : texts) measure.MeasureString(t.c_str(), -1, &choice, PointF(0, 0), &format, &box);
        measure.MeasureString(L"集計結果", -1, &choice, PointF(0, 0), &format, &box);
        // The first chart measures 12 texts and the second 15, as it takes the four counts again
        // in place of "_100%". With the form's 6 that is 33 a draw.
        for (int chart = 0; chart < 2; ++chart) {
          measure.MeasureString(L"あ", -1, &title, PointF(0, 0), &format, &box);
          measure.MeasureString(L"好きな果物", -1, &title, RectF(30.9f, 0, 556.2f, 60), &format, &box);
          for (const std::wstring& t : texts) measure.MeasureString(t.c_str(), -1, &label, PointF(0, 0), &format, &box);
          for (const std::wstring& c : counts) measure.MeasureString(c.c_str(), -1, &label, PointF(0, 0), &format, &box);
          if (chart == 0) measure.MeasureString(L"_100%", -1, &label, PointF(0, 0), &format, &box);
          else for (const std::wstring& c : counts) measure.MeasureString(c.c_str(), -1, &label, PointF(0, 0), &format, &box);
          measure.MeasureString(L"__0000年00月00日 00:00__", -1, &date, PointF(0, 0), &format, &box);
        }
      }
      ReleaseDC(nullptr, screen);
      // The form's boxes with GDI, its texts with GDI+.
      for (int i = 0; i < 4; ++i) {
        // Device pixels: the scale set on the Graphics below does not reach GDI. The boxes stand
        // 30 pixels apart, at 60, 90, 120 and 150.
        RECT r = {40, 60 + 30 * i, 52, 72 + 30 * i};
        DrawFrameControl(canvas.dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK);
      }
      Graphics g(canvas.dc);
      g.SetPageUnit(UnitPixel);
      g.ScaleTransform(scale, scale);
      g.SetTextRenderingHint(TextRenderingHintAntiAlias);
      g.DrawString(L"好きな果物は？", -1, &question, PointF(20, 10), &format, &black);
      for (size_t i = 0; i < texts.size(); ++i) g.DrawString(texts[i].c_str(), -1, &choice, PointF(30, 40 + 26.0f * i), &format, &black);
      g.SetSmoothingMode(SmoothingModeAntiAlias);
      Pen navy(Color(255, 0, 0, 128), 7), lavender(Color(255, 230, 230, 250), 7);
      navy.SetStartCap(LineCapRound);
      navy.SetEndCap(LineCapRound);
      lavender.SetStartCap(LineCapRound);
      lavender.SetEndCap(LineCapRound);
      Pen outline(Color(64, 255, 255, 255), 1);
      const Color colours[4] = {Color(255, 100, 149, 237), Color(255, 205, 92, 92), Color(255, 154, 205, 50),
                                Color(255, 147, 112, 219)};
      for (int chart = 0; chart < 2; ++chart) {
        // 208 of 255 is about 82% white, so what lies beneath still shows faintly: a black pixel
        // of the form becomes 208 under the first chart's veil and about 246 under the second's.
        SolidBrush veil(Color(208, 255, 255, 255));
        g.FillRectangle(&veil, 0, 0, 618, 395);
        g.DrawString(L"好きな果物", -1, &title, PointF(200, 10), &format, &black);
        float start = -90;
        for (size_t i = 0; i < texts.size(); ++i) {
          float y = 100 + 30.0f * i;
          g.DrawString(texts[i].c_str(), -1, &label, PointF(150, y), &format, &black);
          g.DrawString(counts[i].c_str(), -1, &label, RectF(400, y, 40, 16), &format, &black);
          if (chart == 0) {
            g.DrawString(shares[i].c_str(), -1, &label, RectF(450, y, 40, 16), &format, &black);
            // The pale track goes first. Both pens are opaque and equally wide, so in the other
            // order the track would cover the bar.
            g.DrawLine(&lavender, 150.0f, y + 20, 480.0f, y + 20);
            g.DrawLine(&navy, 150.0f, y + 20, 250.0f, y + 20);
          } else {
            SolidBrush slice(colours[i]);
            // Angles run clockwise from three o'clock, so -90 starts at the top; the starts -90,
            // 0, 90 and 180 close the circle.
            g.FillPie(&slice, 40.0f, 80.0f, 250.0f, 250.0f, start, 90.0f);
            start += 90;
            g.FillRectangle(&slice, 380.0f, y, 10.0f, 10.0f);
            g.DrawRectangle(&outline, 380.0f, y, 10.0f, 10.0f);
            g.DrawString(counts[i].c_str(), -1, &label, PointF(120.0f + 20 * i, 150.0f), &format, &black);
          }
        }
        if (chart == 1) g.DrawEllipse(&outline, 40.0f, 80.0f, 250.0f, 250.0f);
        g.DrawString(L"2026年1月1日 10:00", -1, &date, RectF(400, 340, 200, 40), &format, &black);
      }
    }
  }
  GdiplusShutdown(token);
}
BENCHMARK(BM_DirectGdiplus)->Unit(benchmark::kMillisecond);

}  // namespace
