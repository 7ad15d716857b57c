#pragma once
// Milliseconds on the performance counter. Wine's GetTickCount reads a counter its server
// moves on a timer: under load it was seen 1.2 s behind a test that slept 400 ms. Lower
// bounds on how long something waited are measured on this clock instead.
#include <chrono>

inline unsigned long long RealMs() {
  return static_cast<unsigned long long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}
