#pragma once
// The tool column that the text-marking screen and its confirmation page both stand their
// buttons in: its panel's fill and a picture's size in it.
#include "student/ui/d2dControlStatic.h"

namespace textmark_column {

// White fading into a grey edge on the right, as the column's panel is drawn.
void SetUpPanel(d2dControlStatic* panel);
// A picture control's size in the column: its preferred size, no wider than 86, times s.
D2D1_SIZE_F ControlSize(d2dControlSuper* control, float s);

}  // namespace textmark_column
