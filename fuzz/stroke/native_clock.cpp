// The recording clock's tick source for the native (non-Windows) fuzz build.
#include <chrono>

#include "stroke/StrokeSet.h"

namespace libstroke {

uint64_t SystemTickCount() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace libstroke
