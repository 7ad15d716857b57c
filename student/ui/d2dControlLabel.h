#pragma once
// A static with one line (or block) of DirectWrite text whose size follows the
// rectangle's height.
#include "student/ui/d2dControlStatic.h"
#include <dwrite.h>

class d2dControlLabel : public d2dControlStatic {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dControlLabel)

  void Draw(ID2D1RenderTarget* target, bool focused) override;
  bool CreateDeviceResources(ID2D1RenderTarget* target) override;
  void DiscardDeviceResources() override;
  void SetRect(const D2D1_RECT_F& rect) override;

  void SetText(const std::wstring& text) { m_text = text; }
  const std::wstring& GetText() const { return m_text; }
  void SetTextColor(const D2D1_COLOR_F& colour);
  void SetTextAlignment(DWRITE_TEXT_ALIGNMENT text, DWRITE_PARAGRAPH_ALIGNMENT paragraph,
                        DWRITE_WORD_WRAPPING wrapping, DWRITE_TRIMMING_GRANULARITY trimming, bool relayout);
  void SetFontScale(float scale, bool relayout);
  void SetMargins(float left, float top, float right, float bottom, bool relayout);

  D2D1_RECT_F GetTextRect() const { return m_textRect; }
  float GetFontSize() const { return m_textFormat ? m_textFormat->GetFontSize() : 0.0f; }

protected:
  void ApplyTextAlignment();

  float m_fontScale = 0.5f;
  DWRITE_TEXT_ALIGNMENT m_textAlignment = DWRITE_TEXT_ALIGNMENT_LEADING;
  DWRITE_PARAGRAPH_ALIGNMENT m_paragraphAlignment = DWRITE_PARAGRAPH_ALIGNMENT_CENTER;
  DWRITE_WORD_WRAPPING m_wordWrapping = DWRITE_WORD_WRAPPING_NO_WRAP;
  DWRITE_TRIMMING_GRANULARITY m_trimming = DWRITE_TRIMMING_GRANULARITY_NONE;
  float m_margins[4] = {0, 0, 0, 0};
  D2D1_RECT_F m_textRect = {0, 0, 0, 0};
  ComPtr<IDWriteTextFormat> m_textFormat;
  ComPtr<ID2D1SolidColorBrush> m_textBrush;
  std::wstring m_text;
  D2D1_COLOR_F m_textColor = D2D1::ColorF(0x4D4D4D);
};

// The face every framework text asks for.
constexpr const wchar_t* kFrameworkFontFamily = L"Microsoft Sans Serif";
