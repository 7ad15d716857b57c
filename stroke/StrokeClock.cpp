/*
 * Supplies a millisecond tick count, 64 bits wide so it does not wrap.
 */
#include <windows.h>

#include "stroke/StrokeSet.h"

namespace libstroke {

uint64_t SystemTickCount() { return GetTickCount64(); }

}  // namespace libstroke
