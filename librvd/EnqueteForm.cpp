/*
 * Lays out one questionnaire question and paints it on a device context. Parse splits the payload,
 * converts the texts, measures them at natural size, fits that to the wanted size and then applies
 * m_answer, which must therefore be set beforehand. Draw uses the stored measures twice: the boxes
 * are placed in device units by arithmetic, the texts through a GDI+ transform. Both must follow
 * the same formula, or boxes and texts come apart.
 */
#include "librvd/EnqueteForm.h"

#include <algorithm>

#include "librvd/EnqueteParse.h"

using namespace gdip;

std::wstring AnsiToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The first call only asks for the length. As the byte count is passed explicitly, the result
  // has no terminating NUL to strip; a failed conversion gives an empty string.
  int n = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

EnqueteForm::EnqueteForm()
    : m_caption(L"集計結果"),
      m_questionFont(CreateGdiplusFont(L"Microsoft Sans Serif", 20, FontStyleBold)),
      m_choiceFont(CreateGdiplusFont(L"Microsoft Sans Serif", 10, FontStyleRegular)),
      m_format(TypographicNoWrap()) {}

EnqueteForm::~EnqueteForm() = default;

bool EnqueteForm::Parse(const uint8_t* payload, size_t size) {
  // Cleared before reading, so after a failed Parse no old choices remain and Draw paints nothing.
  m_choices.clear();
  m_valid = false;
  enquete::FormChunk chunk;
  if (!enquete::ParseFormChunk(payload, size, chunk)) return false;
  m_requestedWidth = chunk.requestedWidth;
  m_requestedHeight = chunk.requestedHeight;
  m_multiple = chunk.multiple;
  m_questionId = chunk.questionId;
  m_question = AnsiToWide(chunk.question);
  for (const std::string& text : chunk.choices) m_choices.push_back({AnsiToWide(text), false});
  m_valid = true;
  // The order matters: FitFormSize needs the natural size that Measure stores.
  Measure();
  enquete::FitFormSize(m_naturalWidth, m_naturalHeight, m_requestedWidth, m_requestedHeight,
                       m_width, m_height);
  LoadChecked();
  return true;
}

// Works out the layout in form units, before any scaling, on the screen's device context. The
// question's height h sets the margins and the average choice height m_d sets the row spacing.
void EnqueteForm::Measure() {
  HDC screen = GetDC(nullptr);
  GraphicsPtr graphics = GraphicsOn(screen);
  const RectF none(0, 0, 0, 0);
  // Starting values that stand in when a font or a measurement is not available.
  REAL h = 20, w = 0, choiceSize = 10;
  if (m_questionFont) GdipGetFontSize(m_questionFont.get(), &h);
  if (m_choiceFont) GdipGetFontSize(m_choiceFont.get(), &choiceSize);
  RectF box;
  if (gdip::Measure(graphics.get(), m_question, m_questionFont.get(), m_format.get(), none, box)) {
    w = std::max<REAL>(box.Width, 0);
    h = box.Height;
  }
  float widest = choiceSize, heights = 0;
  int measured = 0;
  for (const EnqueteChoice& choice : m_choices) {
    // A choice that cannot be measured is left out of the average below, but still gets its row in
    // the height.
    if (!gdip::Measure(graphics.get(), choice.text, m_choiceFont.get(), m_format.get(), none, box))
      continue;
    widest = std::max(widest, box.Width);
    heights += box.Height;
    ++measured;
  }
  m_captionWidth = m_captionHeight = 0;
  if (gdip::Measure(graphics.get(), m_caption, m_choiceFont.get(), m_format.get(), none, box)) {
    m_captionWidth = box.Width;
    m_captionHeight = box.Height;
    // The caption can only widen the form; Draw does not paint it.
    w = std::max<REAL>(w, box.Width * 1.8f * 1.05f);
  }
  // Choice texts start at 1.5 h, so with the 2 h added below at least 1.5 h stays free to the
  // right of the widest one.
  w = std::max(w, h + widest);
  m_widestChoice = widest;
  m_d = measured ? heights / measured : choiceSize;
  m_qx = h;
  m_qy = 0.5f * h;
  m_cx = 1.5f * h;
  m_cy = m_d + 1.5f * h;
  const float c = static_cast<float>(m_choices.size());
  m_naturalWidth = static_cast<int>(w + 2 * h);
  // With h = 30, m_d = 15 and 3 choices the height is 45 + 15 + 90 + 45 = 195. The rows start at
  // 60, 90 and 120, two row heights apart.
  m_naturalHeight = static_cast<int>(1.5f * h + m_d + 2 * c * m_d + 3 * m_d);
  // The GDI+ object uses the screen's device context, so it must go before that is released.
  graphics.reset();
  ReleaseDC(nullptr, screen);
}

void EnqueteForm::LoadChecked() {
  if (m_answer.empty()) return;
  std::vector<bool> checked = enquete::CheckedChoices(m_answer, m_questionId, m_choices.size());
  // The vector was made with one entry per choice, so the index fits both.
  for (size_t i = 0; i < m_choices.size(); ++i) m_choices[i].checked = checked[i];
}

// Places the first box left of its text and centres it in the row. With both scales 1, m_d = 20,
// m_cx = 47 and x = y = 0, u is 20, left is 45 - 20 = 25, the side is 18 and the top is m_cy + 1;
// the step is 40.
void EnqueteForm::GetCheckBoxRect(RECT& box, double& step, int x, int y) const {
  const double s = m_naturalWidth > 0 ? static_cast<double>(m_width) / m_naturalWidth : 1.0;
  const double k = m_scale;
  const double u = s * m_d * k;
  const double left = ((m_cx - 2) * s + x) * k - u;
  const double top = (s * m_cy + y) * k + (u - 0.9 * u) / 2;
  const double side = 0.9 * u;
  box.left = static_cast<LONG>(left + 0.5);
  box.top = static_cast<LONG>(top + 0.5);
  box.right = box.left + static_cast<LONG>(side + 0.5);
  box.bottom = box.top + static_cast<LONG>(side + 0.5);
  step = 2 * u;
}

void EnqueteForm::Draw(HDC dc, int x, int y, int /*flag*/) {
  if (!dc || !m_valid) return;
  RECT first;
  double step = 0;
  GetCheckBoxRect(first, step, x, y);
  // Each box is rounded on its own, so the rows do not drift.
  const double s = m_naturalWidth > 0 ? static_cast<double>(m_width) / m_naturalWidth : 1.0;
  const double k = m_scale;
  const double u = s * m_d * k;
  const double left = ((m_cx - 2) * s + x) * k - u;
  const double top = (s * m_cy + y) * k + (u - 0.9 * u) / 2;
  const LONG side = static_cast<LONG>(0.9 * u + 0.5);
  for (size_t i = 0; i < m_choices.size(); ++i) {
    RECT box;
    box.left = static_cast<LONG>(left + 0.5);
    // With top 10.3 and step 20.4 the boxes start at 10, 31 and 51; adding a rounded step of 20
    // would give 10, 30 and 50.
    box.top = static_cast<LONG>(top + step * i + 0.5);
    box.right = box.left + side;
    box.bottom = box.top + side;
    UINT state = m_multiple ? DFCS_BUTTONCHECK : DFCS_BUTTONRADIO;
    if (m_choices[i].checked) state |= DFCS_CHECKED;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
  }

  GraphicsPtr graphics = GraphicsOn(dc);
  // The boxes are already painted at this point; only the texts are missing when GDI+ fails.
  if (!graphics) return;
  // Appending applies the steps in the order written, giving (p * s + x) * k, the formula used for
  // the boxes. The default order would apply them in reverse and shift the texts.
  GdipScaleWorldTransform(graphics.get(), static_cast<REAL>(s), static_cast<REAL>(s), MatrixOrderAppend);
  GdipTranslateWorldTransform(graphics.get(), static_cast<REAL>(x), static_cast<REAL>(y), MatrixOrderAppend);
  GdipScaleWorldTransform(graphics.get(), static_cast<REAL>(k), static_cast<REAL>(k), MatrixOrderAppend);
  GdipSetTextRenderingHint(graphics.get(), TextRenderingHintAntiAlias);
  BrushPtr black = MakeBrush(0xFF000000);
  // A layout rectangle of zero size sets only the starting point and does not limit the text.
  RectF at(m_qx, m_qy, 0, 0);
  GdipDrawString(graphics.get(), m_question.c_str(), static_cast<INT>(m_question.size()),
                 m_questionFont.get(), &at, m_format.get(), black.get());
  for (size_t i = 0; i < m_choices.size(); ++i) {
    // Rows lie 2 * m_d apart in form units, which the transform turns into the boxes' step of 2 *
    // s * m_d * k.
    RectF row(m_cx, m_cy + 2 * m_d * static_cast<float>(i), 0, 0);
    GdipDrawString(graphics.get(), m_choices[i].text.c_str(),
                   static_cast<INT>(m_choices[i].text.size()), m_choiceFont.get(), &row,
                   m_format.get(), black.get());
  }
}
