/*
 * Declares a popup scene that shows a message and reports which button was pressed, plus the
 * styling functions other popup scenes also call. Initialize has to come before SetContent, and
 * SetContent before the layout.
 */
#pragma once
// The yes/no box's screen: a title, a message and one wide or two side-by-side buttons.
#include <string>

#include "student/ui/ApPopupBox.h"
#include "student/ui/d2dControlButton.h"

class d2dSceneApYesNoBox : public d2dScenePopupBox {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dSceneApYesNoBox)
  enum { IdFrame = 0, IdTitle, IdSeparator, IdMessage, IdBand, IdFirst, IdSecond };

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  bool Initialize() override;
  void Layout(const D2D1_RECT_F& rect) override;
  void ReleaseControls() override;

  void SetContent(int style, const std::wstring& title, const std::wstring& message, const std::wstring& firstLabel,
                  const std::wstring& secondLabel);
  int GetStyle() const { return m_style; }

private:
  // 1 places two buttons side by side; any other value stretches the first across the box and
  // hides the second.
  int m_style = 1;
  ComPtr<d2dControlStatic> m_frame, m_separator, m_band;
  ComPtr<d2dControlLabel> m_title, m_message;
  ComPtr<d2dControlButton> m_first, m_second;
};

// The look the popup boxes share.
void SetUpBoxButton(d2dControlButton* button, const wchar_t* text);
void SetUpButtonBand(d2dControlStatic* band);
void SetUpBoxLabel(d2dControlLabel* label, float fontScale, float leftMargin);
