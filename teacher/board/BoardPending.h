#pragma once
// What the board uses of work that is not in this build yet. BoardPending.cpp holds the
// stand-ins; each goes when its real code lands.
#include <windows.h>

#include "classlib/cstring.h"
#include "classlib/wnd.h"
// The board minimises itself to the tool bar's minimized bar.
#include "teacher/app/CMiniBtn.h"

// Tells that a feature is not in this build yet: logs a warning and shows
// "この機能はまだ使えません。", whose OK presses itself after 5 seconds.
void ShowPendingFeature(const char* feature);

// --- Stand-ins of the board's commands: each screen says it is not in this build and
// returns what a cancel returns.

