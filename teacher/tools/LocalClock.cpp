#include "teacher/tools/LocalClock.h"

#include <ctime>

#include "teacher/connect/BoardScreens.h"

LocalClockFn g_localClock = nullptr;
EpochClockFn g_epochClock = nullptr;
TickClockFn g_tickClock = nullptr;

SYSTEMTIME LocalNow() {
  SYSTEMTIME now = {};
  if (g_localClock)
    g_localClock(now);
  else
    GetLocalTime(&now);
  return now;
}

long long EpochSeconds() { return g_epochClock ? g_epochClock() : static_cast<long long>(std::time(nullptr)); }

unsigned long long TickMs() { return g_tickClock ? g_tickClock() : GetTickCount64(); }

void ToolsSettle() { BoardSleep(kToolsSettleMs); }
