#pragma once
// The screen's scale in per cent, for layouts that follow the display's dots per inch.

// 100 x horizontal dots per inch / 96, rounded; read from the screen once and kept.
int GetDpiScalePercent();
// The same rule for a given dots-per-inch value.
int DpiScalePercentFor(int dotsPerInch);
