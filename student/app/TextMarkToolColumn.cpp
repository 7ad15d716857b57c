/*
 * Fills a panel with a fixed gradient and fits a control's preferred size to a column 86 units
 * wide before scaling it.
 */
#include "student/app/TextMarkToolColumn.h"

namespace textmark_column {

void SetUpPanel(d2dControlStatic* panel) {
  panel->SetStyle(d2dControlStatic::StyleFill, false);
  const D2D1_GRADIENT_STOP stops[] = {{0.94f, D2D1::ColorF(0xFFFFFF, 1.0f)},
                                      {0.95f, D2D1::ColorF(0xC0C0C0, 0.5f)},
                                      {1.0f, D2D1::ColorF(0xC0C0C0, 0.0f)}};
  panel->SetGradient(2, stops, 3, false);
}

D2D1_SIZE_F ControlSize(d2dControlSuper* control, float s) {
  D2D1_SIZE_F size = {0, 0};
  control->GetPreferredSize(&size);
  if (size.width > 86.0f && size.width > 0) {
    // The height shrinks in the same ratio before s applies: 172 x 100 at s 1.5 becomes 86 x 50,
    // then 129 x 75.
    size.height = size.height * 86.0f / size.width;
    size.width = 86.0f;
  }
  return D2D1::SizeF(size.width * s, size.height * s);
}

}  // namespace textmark_column
