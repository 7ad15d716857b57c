#include "student/ui/d2dControlLabel.h"

#include "student/ui/d2dResourceFactory.h"

void d2dControlLabel::SetTextColor(const D2D1_COLOR_F& colour) {
  m_textBrush.Reset();
  m_textColor = colour;
}

void d2dControlLabel::SetTextAlignment(DWRITE_TEXT_ALIGNMENT text, DWRITE_PARAGRAPH_ALIGNMENT paragraph,
                                       DWRITE_WORD_WRAPPING wrapping, DWRITE_TRIMMING_GRANULARITY trimming,
                                       bool relayout) {
  m_textAlignment = text;
  m_paragraphAlignment = paragraph;
  m_wordWrapping = wrapping;
  m_trimming = trimming;
  if (m_textFormat)
    ApplyTextAlignment();
  else if (relayout)
    SetRect(m_rect);
}

void d2dControlLabel::SetFontScale(float scale, bool relayout) {
  m_fontScale = scale;
  if (relayout) SetRect(m_rect);
}

void d2dControlLabel::SetMargins(float left, float top, float right, float bottom, bool relayout) {
  const float values[4] = {left, top, right, bottom};
  for (int i = 0; i < 4; ++i)
    if (values[i] >= 0) m_margins[i] = values[i];
  if (relayout) SetRect(m_rect);
}

void d2dControlLabel::ApplyTextAlignment() {
  m_textFormat->SetTextAlignment(m_textAlignment);
  m_textFormat->SetParagraphAlignment(m_paragraphAlignment);
  m_textFormat->SetWordWrapping(m_wordWrapping);
  DWRITE_TRIMMING trimming = {m_trimming, 0, 0};
  m_textFormat->SetTrimming(&trimming, nullptr);
}

void d2dControlLabel::SetRect(const D2D1_RECT_F& rect) {
  d2dControlStatic::SetRect(rect);
  const float width = rect.right - rect.left, height = rect.bottom - rect.top;
  m_textRect = D2D1::RectF(rect.left + width * m_margins[0], rect.top + height * m_margins[1],
                           rect.right - width * m_margins[2], rect.bottom - height * m_margins[3]);
  m_textFormat.Reset();
  ComPtr<IDWriteFactory> factory;
  const float size = height * m_fontScale;
  if (size <= 0 || !theResourceFactory.GetDWriteFactory(&factory)) return;
  if (FAILED(factory->CreateTextFormat(kFrameworkFontFamily, nullptr, DWRITE_FONT_WEIGHT_MEDIUM,
                                       DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size, L"",
                                       &m_textFormat))) {
    m_textFormat.Reset();
    return;
  }
  ApplyTextAlignment();
}

bool d2dControlLabel::CreateDeviceResources(ID2D1RenderTarget* given) {
  if (!d2dControlStatic::CreateDeviceResources(given)) return false;
  if (m_textBrush) return true;
  ComPtr<ID2D1RenderTarget> target;
  if (!ResolveTarget(given, &target)) return false;
  return SUCCEEDED(target->CreateSolidColorBrush(m_textColor, &m_textBrush));
}

void d2dControlLabel::DiscardDeviceResources() {
  d2dControlStatic::DiscardDeviceResources();
  m_textBrush.Reset();
}

void d2dControlLabel::Draw(ID2D1RenderTarget* target, bool focused) {
  if (!m_visible) return;
  d2dControlStatic::Draw(target, focused);
  if (!target || !CreateDeviceResources(target) || m_text.empty() || !m_textFormat) return;
  target->PushAxisAlignedClip(m_textRect, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  target->DrawText(m_text.c_str(), static_cast<UINT32>(m_text.size()), m_textFormat.Get(), m_textRect,
                   m_textBrush.Get(), D2D1_DRAW_TEXT_OPTIONS_NONE, DWRITE_MEASURING_MODE_NATURAL);
  target->PopAxisAlignedClip();
}
