#pragma once
// The clock and the pause of the teacher tools, each read through one replaceable function
// so tests can fix the hour (a label passing midnight, a dated title, a history date), the
// seconds the server's "&istime=" stamp carries, and the passing of a wait's time limit.
#include <windows.h>

using LocalClockFn = void (*)(SYSTEMTIME& now);
// Null: the system's local time.
extern LocalClockFn g_localClock;
SYSTEMTIME LocalNow();

// Seconds since 1970 (UTC), for "&istime=". Null: the system's.
using EpochClockFn = long long (*)();
extern EpochClockFn g_epochClock;
long long EpochSeconds();

// Milliseconds from an arbitrary start, for the time limit of a wait. Null: the system's
// tick count.
using TickClockFn = unsigned long long (*)();
extern TickClockFn g_tickClock;
unsigned long long TickMs();

// The pause the tools leave the server after ending an activity before they go on
// (500 ms), through the board link's replaceable sleeper (g_boardSleep).
constexpr unsigned kToolsSettleMs = 500;
void ToolsSettle();
