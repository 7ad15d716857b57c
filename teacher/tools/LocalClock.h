#pragma once
// The local clock of the teacher tools, read through one replaceable function so tests can
// fix the hour (a label passing midnight, a dated title, a history date).
#include <windows.h>

using LocalClockFn = void (*)(SYSTEMTIME& now);
// Null: the system's local time.
extern LocalClockFn g_localClock;
SYSTEMTIME LocalNow();
