#include "teacher/tools/LocalClock.h"

LocalClockFn g_localClock = nullptr;

SYSTEMTIME LocalNow() {
  SYSTEMTIME now = {};
  if (g_localClock)
    g_localClock(now);
  else
    GetLocalTime(&now);
  return now;
}
