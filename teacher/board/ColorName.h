#pragma once
// Colours written by name in the settings file ([socialboad] framecolor).
#include <windows.h>

constexpr COLORREF kNoColour = 0xFF000000;

// One of the sixteen basic colour keywords (exact, case-sensitive) or "#rrggbb";
// kNoColour for anything else.
COLORREF ParseColorName(const char* text);
