/*
 * Turns the choices and vote counts of a question into a drawn chart. Parse fills m_entries in
 * chunk order, SetResultData adds counts and ratios and sets the drawing order, Layout turns text
 * measurements into boxes, and Draw paints from those stored boxes. Draw does no layout of its
 * own, so Layout has to run after choices or counts change and before the next Draw. m_order holds
 * pointers into m_entries, so resizing that vector means rebuilding m_order.
 */
#include "librvd/EnqueteResult.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "librvd/EnqueteForm.h"
#include "librvd/EnqueteParse.h"

using namespace gdip;

namespace {

std::wstring Printf(const wchar_t* format, ...) {
  wchar_t text[256];
  va_list args;
  va_start(args, format);
  // A text that does not fit gives a negative result and no terminator, so the zero is set by
  // hand: at 255 after a cut, otherwise at n.
  int n = _vsnwprintf(text, 255, format, args);
  va_end(args);
  text[n < 0 ? 255 : n] = 0;
  return text;
}

void DrawTextIn(GpGraphics* graphics, const std::wstring& text, GpFont* font, const RectF& box,
                GpStringFormat* format, GpSolidFill* brush) {
  GdipDrawString(graphics, text.c_str(), static_cast<INT>(text.size()), font, &box, format, brush);
}

}  // namespace

// tm_year counts from 1900 and tm_mon from 0, hence the additions. Time 0 in a UTC+9 zone gives
// "1970年1月1日 9:00"; a negative time is refused and gives the empty string.
std::wstring FormatResultDate(int64_t time) {
  __time64_t t = time;
  struct tm local;
  if (_localtime64_s(&local, &t) != 0) return std::wstring();
  return Printf(L"%d年%d月%d日 %d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
}

// The index is a place in m_order, not a choice number, so a choice can change colour when new
// counts reorder the pie.
ARGB EnqueteResult::SliceColour(size_t index) {
  static const ARGB colours[7] = {0xFF6495ED, 0xFFCD5C5C, 0xFF9ACD32, 0xFF9370DB,
                                  0xFFF4A460, 0xFFF5DEB3, 0xFFFFD700};
  return index < 7 ? colours[index] : 0xFFC0C0C0;
}

// Font creation needs GDI+ running, and the fonts go with this object, so it must be destroyed
// before GDI+ is shut down. The sizes are pixels, which equal design units until Draw scales them.
EnqueteResult::EnqueteResult()
    : m_titleFont(CreateGdiplusFont(L"Microsoft Sans Serif", 29, FontStyleBold)),
      m_labelFont(CreateGdiplusFont(L"Microsoft Sans Serif", 14, FontStyleRegular)),
      m_dateFont(CreateGdiplusFont(L"Microsoft Sans Serif", 21, FontStyleRegular)),
      m_format(TypographicNoWrap()) {}

EnqueteResult::~EnqueteResult() = default;

bool EnqueteResult::Parse(const uint8_t* payload, size_t size) {
  m_entries.clear();
  // These pointers would dangle once m_entries is cleared. Clearing m_valid as well makes a failed
  // parse leave an object that Draw and SetResultData turn away.
  m_order.clear();
  m_valid = false;
  enquete::ResultChunk chunk;
  if (!enquete::ParseResultChunk(payload, size, chunk)) return false;
  m_kind = chunk.kind;
  m_questionId = chunk.questionId;
  m_title = AnsiToWide(chunk.title);
  for (const std::string& text : chunk.choices) {
    ResultEntry entry;
    entry.text = AnsiToWide(text);
    m_entries.push_back(entry);
  }
  // A second loop, because push_back can move the entries while the vector still grows; addresses
  // are taken once it is complete.
  for (ResultEntry& entry : m_entries) m_order.push_back(&entry);
  m_valid = true;
  return true;
}

bool EnqueteResult::SetResultData(const std::string& data, bool setDate, bool layout) {
  if (!m_valid) return false;
  // One zero per choice, in m_entries order. The loop below reads counts and ratios by the same
  // index, so both need a value for each entry.
  std::vector<uint32_t> counts(m_entries.size(), 0);
  enquete::ReadResultCounts(data, m_questionId, counts);
  std::vector<float> ratios = enquete::ResultRatios(counts);
  for (size_t i = 0; i < m_entries.size(); ++i) {
    m_entries[i].count = counts[i];
    m_entries[i].ratio = ratios[i];
  }
  // Sorting moves pointers alone; m_entries keeps its order, so index i still means the same
  // choice at the next call.
  m_order.clear();
  if (m_kind == 1) {
    for (size_t i : enquete::PieOrder(counts)) m_order.push_back(&m_entries[i]);
  } else {
    for (ResultEntry& entry : m_entries) m_order.push_back(&entry);
  }
  if (setDate) m_date = FormatResultDate(_time64(nullptr));
  if (layout) Layout();
  return true;
}

void EnqueteResult::SetResultTime(int64_t time, bool layout) {
  m_date = FormatResultDate(time);
  if (layout) Layout();
}

// The screen's graphics serves for measuring alone. If it cannot be made, each Measure fails and
// the estimates from the font sizes stand. The column widths start afresh here, so repeated calls
// do not add up.
void EnqueteResult::Layout() {
  HDC screen = GetDC(nullptr);
  GraphicsPtr graphics = GraphicsOn(screen);
  GpGraphics* g = graphics.get();
  const RectF none(0, 0, 0, 0);
  REAL T = 29, S = 14;
  if (m_titleFont) GdipGetFontSize(m_titleFont.get(), &T);
  if (m_labelFont) GdipGetFontSize(m_labelFont.get(), &S);
  // Fractions of the design width: 30.9 is 5% of 618 and 556.2 is 90%, 123.6 is 20% and 494.4 is
  // 80%.
  m_titleBox = RectF(30.9f, 0, 556.2f, 2.1f * T);
  m_L = S;
  m_R = S;
  m_C = 3 * S;
  m_P = 2.5f * S;
  m_dateBox = RectF(123.6f, kHeight - 1.6f * T, 494.4f, 1.6f * T);
  FormatPtr format = Typographic(false, StringAlignmentNear, StringAlignmentNear);
  FormatPtr wrapping = Typographic(true, StringAlignmentNear, StringAlignmentNear);
  RectF box;

  // The size of one full-width character in the title font is the unit for the margins and gaps
  // below.
  float aw = T, ah = T;
  if (gdip::Measure(g, L"あ", m_titleFont.get(), format.get(), none, box)) {
    aw = box.Width;
    ah = box.Height;
  }
  m_titleBox.Height = 2.1f * ah;
  // Shrinks the box to the wrapped title and keeps it centred: a title 300 wide moves X from 30.9
  // to 30.9 + 256.2 / 2 = 159.
  if (gdip::Measure(g, m_title, m_titleFont.get(), wrapping.get(), m_titleBox, box)) {
    if (m_titleBox.Width > box.Width) {
      m_titleBox.X += (m_titleBox.Width - box.Width) / 2;
      m_titleBox.Width = box.Width;
    }
    if (m_titleBox.Height > box.Height) {
      m_titleBox.Y += (m_titleBox.Height - box.Height) / 2;
      m_titleBox.Height = box.Height;
    }
  }
  float heights = 0;
  int measured = 0;
  for (ResultEntry& entry : m_entries) {
    if (gdip::Measure(g, entry.text, m_labelFont.get(), format.get(), none, box)) {
      m_L = std::max(m_L, box.Width);
      entry.textWidth = box.Width;
      heights += box.Height;
      ++measured;
    } else {
      // Too wide for the label test below, so an unmeasured text is kept out of the pie; it also
      // stays out of the average row height.
      entry.textWidth = 30000;
    }
  }
  for (ResultEntry& entry : m_entries) {
    // The underscores are measured but not drawn; they reserve space between the choice text and
    // the count.
    std::wstring count = Printf(m_kind == 0 ? L"___%d票" : L"%d票", entry.count);
    if (gdip::Measure(g, count, m_labelFont.get(), format.get(), none, box))
      m_C = std::max(m_C, box.Width);
  }
  if (m_kind == 0) {
    if (gdip::Measure(g, L"_100%", m_labelFont.get(), format.get(), none, box)) m_P = box.Width;
  } else {
    for (ResultEntry* entry : m_order) {
      // The choice text joins the count in the slice if the share is at least 15% and the text at
      // most 98.88 wide, 16% of the design width. A share of 0.2 with a text 80 wide qualifies; at
      // 0.1 the count stands alone.
      entry->labelInside = entry->ratio >= 0.15f && entry->textWidth <= 98.88f;
      entry->pieLabel = entry->labelInside ? entry->text + L"\n" + Printf(L"%u", entry->count)
                                           : Printf(L"%u", entry->count);
      entry->labelWidth = entry->labelHeight = 0;
      if (gdip::Measure(g, entry->pieLabel, m_labelFont.get(), format.get(), none, box)) {
        entry->labelWidth = box.Width;
        entry->labelHeight = box.Height;
      }
    }
  }
  if (measured > 0) m_R = heights / measured;

  m_dateBox.Height = 1.6f * ah;
  m_dateBox.Y = kHeight - 1.6f * ah;
  // A fixed sample is measured instead of m_date, so a new date alone does not change the box. 80%
  // of the spare width goes to the left: a box 300 wide starts at 123.6 + 0.8 * 194.4 = 279.12.
  if (gdip::Measure(g, L"__0000年00月00日 00:00__", m_dateFont.get(), format.get(), none, box)) {
    float dw = box.Width + 4, dh = box.Height + 6;
    m_dateBox.X += 0.8f * (m_dateBox.Width - std::min(m_dateBox.Width, dw));
    m_dateBox.Y += (m_dateBox.Height - dh) / 2;
    m_dateBox.Width = dw;
    m_dateBox.Height = dh;
  }
  const float titleBottom = m_titleBox.Y + m_titleBox.Height;
  const float dateTop = m_dateBox.Y;
  const float n = static_cast<float>(m_entries.size());
  if (m_kind == 0) {
    // Too wide a row takes the excess from the text column. With a = 58, m_C = 80, m_P = 50 and
    // m_L = 450 the sum is 696, so m_L becomes 618 - 246 = 372 and the chart starts at x = 58.
    const float a = 2 * aw;
    if (a + m_L + m_C + m_P + a > kWidth)
      m_L = kWidth - (a + m_C + m_P + a);
    else if (m_L < kWidth / 2)
      m_L = kWidth / 2;
    m_chartLeft = (kWidth - (m_C + m_L + m_P)) / 2;
    m_chartTop = (titleBottom + dateTop - 2.3f * m_R * n) / 2;
  } else {
    // The legend lies in the right half, from x = 309: count column, gap B for the colour square,
    // then text. Either branch below centres the three in that half.
    m_X0 = 0.2f * aw + 309;
    const float A = 309 - 0.4f * aw, B = 1.5f * m_R;
    if (m_C + 2 * m_L > A) {
      m_L = A - (B + m_C);
      m_X0 = (309 - (B + m_C + m_L)) / 2 + 309;
    } else if (0.7f * A > m_C + 2 * m_L) {
      m_L = 0.7f * A - (B + m_C);
      m_X0 = (309 - (B + m_C + m_L)) / 2 + 309;
    }
    m_chartLeft = m_C + m_X0 + B;
    m_chartTop = (titleBottom + dateTop - 1.6f * m_R * n) / 2;
    // The pie fits between title and date, and its right edge stops 0.8 * ah before the middle:
    // with D = 280 and ah = 30 the side is 226 and the box runs from x = 59 to 285.
    const float D = std::min(dateTop - titleBottom, 309.0f);
    const float side = D - 1.8f * ah;
    m_pieBox = RectF(309 - (side + 0.8f * ah), (titleBottom + dateTop - side) / 2, side, side);
    // Labels sit at 85% of the pie's radius, at the middle angle of their slice, clockwise from
    // the top. A first slice of 0.5 has its middle at 90 degrees, so its label goes straight to
    // the right of the centre.
    const double r = 0.425 * side;
    const double cx = m_pieBox.X + side / 2.0, cy = m_pieBox.Y + side / 2.0;
    double q = 0;
    for (ResultEntry* entry : m_order) {
      const double theta = -(q + entry->ratio / 2.0) * 360 * 3.14159265 / 180;
      entry->labelX = static_cast<float>(cx - std::sin(theta) * r);
      entry->labelY = static_cast<float>(cy - std::cos(theta) * r - entry->labelHeight / 2);
      q += entry->ratio;
    }
  }
  // The graphics object was made on this context, so it has to go before the context is released.
  graphics.reset();
  ReleaseDC(nullptr, screen);
}

void EnqueteResult::Draw(HDC dc, const RECT& rect, int /*flag*/) {
  if (!m_valid) return;
  GraphicsPtr graphics = GraphicsOn(dc);
  if (!graphics) return;
  GpGraphics* g = graphics.get();
  const float width = static_cast<float>(rect.right - rect.left);
  const float height = static_cast<float>(rect.bottom - rect.top);
  // The smaller ratio keeps the proportions. A 1236 x 1000 target at the origin gives s = 2, and
  // the spare height leaves (1000 - 790) / 2 = 105 above the chart.
  const float s = std::min(width / kWidth, height / kHeight);
  GdipTranslateWorldTransform(g, static_cast<REAL>(rect.left), static_cast<REAL>(rect.top), MatrixOrderAppend);
  GdipScaleWorldTransform(g, s, s, MatrixOrderAppend);
  GdipTranslateWorldTransform(g, (width - kWidth * s) / 2, (height - kHeight * s) / 2, MatrixOrderAppend);
  GdipSetSmoothingMode(g, SmoothingModeAntiAlias);
  GdipSetTextRenderingHint(g, TextRenderingHintAntiAlias);

  BrushPtr veil = MakeBrush(0xD0FFFFFF);
  GdipFillRectangle(g, veil.get(), 0, 0, kWidth, kHeight);
  BrushPtr black = MakeBrush(0xFF000000);
  // Wrapping must match the format Layout measured with, or the title could break differently from
  // its fitted box.
  FormatPtr title = Typographic(true, StringAlignmentCenter, StringAlignmentNear);
  DrawTextIn(g, m_title, m_titleFont.get(), m_titleBox, title.get(), black.get());

  if (m_kind == 0) {
    FormatPtr left = Typographic(false, StringAlignmentNear, StringAlignmentNear);
    FormatPtr right = Typographic(false, StringAlignmentFar, StringAlignmentNear);
    BrushPtr slate = MakeBrush(0xFF2F4F4F);
    const float penWidth = 0.5f * m_R;
    PenPtr navy = MakePen(0xFF000080, penWidth);
    PenPtr lavender = MakePen(0xFFE6E6FA, penWidth);
    for (GpPen* pen : {navy.get(), lavender.get()}) {
      GdipSetPenStartCap(pen, LineCapRound);
      GdipSetPenEndCap(pen, LineCapRound);
    }
    // Round caps reach half a pen width past the line's ends, so the ends are drawn in by slightly
    // more: m_R = 16 gives a pen of 8, caps of 4 and an inset of 4.4.
    const float e = 0.55f * penWidth;
    const float barLength = m_C + m_L + m_P - 2 * e;
    RectF row(m_chartLeft, m_chartTop, m_L, m_R);
    for (ResultEntry* entry : m_order) {
      DrawTextIn(g, entry->text, m_labelFont.get(), row, left.get(), black.get());
      DrawTextIn(g, Printf(L"%u票", entry->count), m_labelFont.get(),
                 RectF(row.X + m_L, row.Y, m_C, m_R), right.get(), slate.get());
      // Each share is rounded by itself, so the rows need not add up to 100: three equal shares
      // show 33% each.
      DrawTextIn(g, Printf(L"%.0f%%", entry->ratio * 100.0), m_labelFont.get(),
                 RectF(row.X + m_L + m_C, row.Y, m_P, m_R), right.get(), slate.get());
      const float y = row.Y + 1.4f * m_R;
      GdipDrawLine(g, lavender.get(), row.X + e, y, row.X + e + barLength, y);
      if (entry->ratio > 0)
        GdipDrawLine(g, navy.get(), row.X + e, y, row.X + e + barLength * entry->ratio, y);
      row.Y += 2.3f * m_R;
    }
  } else {
    FormatPtr left = Typographic(false, StringAlignmentNear, StringAlignmentCenter);
    FormatPtr right = Typographic(false, StringAlignmentFar, StringAlignmentCenter);
    FormatPtr label = Typographic(false, StringAlignmentCenter, StringAlignmentNear);
    PenPtr outline = MakePen(0x40FFFFFF, 1);
    BrushPtr red = MakeBrush(0xFFFF0000);
    // GDI+ counts angles clockwise from the right, so -90 is the top, where Layout's label angles
    // begin too.
    float start = -90;
    bool filled = false;
    float top = m_chartTop;
    for (size_t i = 0; i < m_order.size(); ++i) {
      ResultEntry* entry = m_order[i];
      BrushPtr colour = MakeBrush(SliceColour(i));
      GpSolidFill* text = entry->count == 0 ? red.get() : black.get();
      if (entry->ratio > 0) {
        const float sweep = entry->ratio * 360;
        GdipFillPie(g, colour.get(), m_pieBox.X, m_pieBox.Y, m_pieBox.Width, m_pieBox.Height,
                    start, sweep);
        start += sweep;
        filled = true;
      }
      DrawTextIn(g, Printf(L"%u票", entry->count), m_labelFont.get(), RectF(m_X0, top, m_C, m_R),
                 right.get(), text);
      const float side = 0.75f * m_R;
      // Centres the square in the gap between count and text: m_R = 16 gives a gap of 24 and a
      // square of 12, with 6 on either side.
      const float sx = (m_X0 + m_C + m_chartLeft - side) / 2, sy = top + (m_R - side) / 2;
      GdipFillRectangle(g, colour.get(), sx, sy, side, side);
      GdipDrawRectangle(g, outline.get(), sx, sy, side, side);
      DrawTextIn(g, entry->text, m_labelFont.get(), RectF(m_chartLeft, top, m_L, m_R), left.get(),
                 text);
      top += 1.6f * m_R;
    }
    if (filled) {
      GdipDrawEllipse(g, outline.get(), m_pieBox.X, m_pieBox.Y, m_pieBox.Width, m_pieBox.Height);
      // A second pass, so that no later slice covers a label. The empty rectangle sets no bounds,
      // and centred alignment puts the text's middle at labelX.
      for (ResultEntry* entry : m_order) {
        if (entry->count < 1) continue;
        DrawTextIn(g, entry->pieLabel, m_labelFont.get(), RectF(entry->labelX, entry->labelY, 0, 0),
                   label.get(), black.get());
      }
    } else {
      // With no share above zero a translucent grey disc takes the pie's place.
      BrushPtr grey = MakeBrush(0x60808080);
      GdipFillEllipse(g, grey.get(), m_pieBox.X, m_pieBox.Y, m_pieBox.Width, m_pieBox.Height);
    }
  }
  // Far alignment on both axes ends the text at x = 608 and y = 390, wherever the date box begins.
  FormatPtr date = Typographic(false, StringAlignmentFar, StringAlignmentFar);
  DrawTextIn(g, m_date, m_dateFont.get(),
             RectF(m_dateBox.X, m_dateBox.Y, kWidth - (m_dateBox.X + 10), kHeight - (m_dateBox.Y + 5)),
             date.get(), black.get());
}
