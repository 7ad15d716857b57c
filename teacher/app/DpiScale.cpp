#include "teacher/app/DpiScale.h"

#include <windows.h>

namespace {

struct ScaleCache {
  bool read = false;
  int dpiX = 96;
  int dpiY = 96;
};
ScaleCache g_scaleCache;

}  // namespace

int DpiScalePercentFor(int dotsPerInch) { return ::MulDiv(100, dotsPerInch, 96); }

int GetDpiScalePercent() {
  if (!g_scaleCache.read) {
    HDC screen = ::GetDC(nullptr);
    if (screen) {
      g_scaleCache.dpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
      g_scaleCache.dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
      ::ReleaseDC(nullptr, screen);
    }
    g_scaleCache.read = true;
  }
  return DpiScalePercentFor(g_scaleCache.dpiX);
}
