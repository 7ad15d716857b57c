/*
 * Supplies the styling helpers that the popup scenes share, and the scene that asks a question
 * with one or two buttons. Initialize creates the controls with default button labels, SetContent
 * replaces the texts and stores the style, and Layout uses that style to decide whether the second
 * button appears. Clicks leave through Notify as report codes to the parent.
 */
#include "student/ui/d2dSceneApYesNoBox.h"

#include <stdexcept>

// Gives a button its grey fill, border and centred, unwrapped black text. The pointer is used
// unchecked, so the button must already exist.
void SetUpBoxButton(d2dControlButton* button, const wchar_t* text) {
  button->SetStyle(d2dControlStatic::StyleFill, false);
  button->SetBackgroundColor(D2D1::ColorF(0xD5D5D5), false);
  button->SetFontScale(0.4f, false);
  button->SetTextColor(D2D1::ColorF(0x000000));
  button->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER, DWRITE_PARAGRAPH_ALIGNMENT_CENTER,
                           DWRITE_WORD_WRAPPING_NO_WRAP, DWRITE_TRIMMING_GRANULARITY_NONE, false);
  button->SetText(text);
  const D2D1_COLOR_F border = D2D1::ColorF(0x808080, 0.8f);
  button->SetBorder(true, 2, &border);
}

// Sets the fill as well as the border, so it works both on a fresh control and on one that already
// has a fill.
void SetUpButtonBand(d2dControlStatic* band) {
  band->SetStyle(d2dControlStatic::StyleFill, false);
  band->SetBackgroundColor(D2D1::ColorF(0x9A9A9A), false);
  const D2D1_COLOR_F border = D2D1::ColorF(0xD3D3D3, 0.6f);
  band->SetBorder(true, 2, &border);
}

// A leftMargin of 0 leaves the label's margins as they are; the comment box's title uses this, as
// it stands beside a picture.
void SetUpBoxLabel(d2dControlLabel* label, float fontScale, float leftMargin) {
  label->SetStyle(0, false);  // no fill: the frame shows through
  label->SetFontScale(fontScale, false);
  label->SetTextColor(D2D1::ColorF(0xFFFFFF));
  if (leftMargin > 0) label->SetMargins(leftMargin, -1, -1, -1, false);
}

namespace {

// Returns a new control with a solid background; the caller's ComPtr takes over the reference.
ComPtr<d2dControlStatic> FilledStatic(IEventBridge* parent, int id, const D2D1_COLOR_F& colour) {
  ComPtr<d2dControlStatic> control;
  d2dControlStatic::CreateInstance(&control, parent, id);
  control->SetStyle(d2dControlStatic::StyleFill, false);
  control->SetBackgroundColor(colour, false);
  return control;
}

}  // namespace

// The first button reports 0 and the second 1, whatever their labels say. Other events go to the
// base scene.
LONG_PTR d2dSceneApYesNoBox::Notify(int source, int code, LONG_PTR param, void* data) {
  if (code == d2dControlButton::EventClicked && source == IdFirst) return ReportToParent(0, 0, nullptr);
  if (code == d2dControlButton::EventClicked && source == IdSecond) return ReportToParent(1, 0, nullptr);
  return d2dScenePopupBox::Notify(source, code, param, data);
}

// Can be run again, since it starts by releasing the old controls. m_controls is filled only once
// all seven exist, so a failure part way has just the members to release.
bool d2dSceneApYesNoBox::Initialize() {
  ReleaseControls();
  try {
    m_frame = FilledStatic(this, IdFrame, D2D1::ColorF(0x000000));
    d2dControlLabel::CreateInstance(&m_title, this, IdTitle);
    SetUpBoxLabel(m_title.Get(), 0.4f, 0.01f);
    m_separator = FilledStatic(this, IdSeparator, D2D1::ColorF(0xFFFFFF, 0.2f));
    d2dControlLabel::CreateInstance(&m_message, this, IdMessage);
    SetUpBoxLabel(m_message.Get(), 0.35f, 0.02f);
    d2dControlStatic::CreateInstance(&m_band, this, IdBand);
    SetUpButtonBand(m_band.Get());
    d2dControlButton::CreateInstance(&m_first, this, IdFirst);
    SetUpBoxButton(m_first.Get(), L"OK");
    d2dControlButton::CreateInstance(&m_second, this, IdSecond);
    SetUpBoxButton(m_second.Get(), L"キャンセル");
    // The casts give the braced list a single element type, which the loop needs. The order runs
    // from back to front: the frame comes first, and the band precedes the buttons lying on it.
    for (d2dControlSuper* control : {static_cast<d2dControlSuper*>(m_frame.Get()), static_cast<d2dControlSuper*>(m_title.Get()),
                                     static_cast<d2dControlSuper*>(m_separator.Get()),
                                     static_cast<d2dControlSuper*>(m_message.Get()), static_cast<d2dControlSuper*>(m_band.Get()),
                                     static_cast<d2dControlSuper*>(m_first.Get()), static_cast<d2dControlSuper*>(m_second.Get())})
      m_controls.push_back(control);
  } catch (const std::exception&) {
    ReleaseControls();
    return false;
  }
  return true;
}

// Texts given before Initialize are lost, though the style is kept. Set the style before the
// layout, because Layout looks at it only when the size has changed.
void d2dSceneApYesNoBox::SetContent(int style, const std::wstring& title, const std::wstring& message,
                                    const std::wstring& firstLabel, const std::wstring& secondLabel) {
  m_style = style;
  if (m_title) m_title->SetText(title);
  if (m_message) m_message->SetText(message);
  if (m_first) m_first->SetText(firstLabel);
  if (m_second) m_second->SetText(secondLabel);
}

void d2dSceneApYesNoBox::Layout(const D2D1_RECT_F& r) {
  const D2D1_SIZE_F size = D2D1::SizeF(r.right - r.left, r.bottom - r.top);
  if (!m_frame || (size.width == m_layoutSize.width && size.height == m_layoutSize.height)) return;
  m_layoutSize = size;
  // The height is divided in units of 1/166. At height 166 with r.top 0, s is 1: title 4 to 54,
  // separator to 55, message to 101, band to 162, buttons 113 to 158.
  const float s = size.height / 166, m = 4;
  m_frame->SetRect(D2D1::RectF(r.left + m, r.top + m, r.right - m, r.bottom - m));
  const float titleBottom = r.top + m + 50 * s;
  m_title->SetRect(D2D1::RectF(r.left + m, r.top + m, r.right - m, titleBottom));
  m_separator->SetRect(D2D1::RectF(r.left + m, titleBottom, r.right - m, titleBottom + s));
  const float messageBottom = titleBottom + s + 46 * s;
  m_message->SetRect(D2D1::RectF(r.left + m, titleBottom + s, r.right - m, messageBottom));
  m_band->SetRect(D2D1::RectF(r.left + m, messageBottom, r.right - m, r.bottom - m));
  const float buttonTop = messageBottom + 12 * s, buttonBottom = r.bottom - m - 4 * s;
  // For a width of 400 at s = 1 and r.left 0, two buttons span 8 to 198 and 202 to 392, while a
  // single one spans 16 to 384. Visibility is set in both branches so that a later layout can
  // switch form.
  if (m_style == 1) {
    m_first->SetRect(D2D1::RectF(r.left + m + 4 * s, buttonTop, (r.left + r.right) / 2 - 2 * s, buttonBottom));
    m_second->SetRect(D2D1::RectF((r.left + r.right) / 2 + 2 * s, buttonTop, r.right - m - 4 * s, buttonBottom));
    m_second->SetVisible(true);
  } else {
    m_first->SetRect(D2D1::RectF(r.left + m + 12 * s, buttonTop, r.right - m - 12 * s, buttonBottom));
    m_second->SetVisible(false);
  }
}

// The shared list is emptied before the members let go of their controls. With m_frame null,
// Layout returns at once.
void d2dSceneApYesNoBox::ReleaseControls() {
  m_controls.clear();
  m_frame.Reset();
  m_title.Reset();
  m_separator.Reset();
  m_message.Reset();
  m_band.Reset();
  m_first.Reset();
  m_second.Reset();
}
