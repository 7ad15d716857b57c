#include "librvd/GdiplusStart.h"

#include <windows.h>
#include <gdiplus.h>

uint64_t StartGdiplus() {
  Gdiplus::GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  input.DebugEventCallback = nullptr;
  input.SuppressBackgroundThread = FALSE;
  input.SuppressExternalCodecs = FALSE;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 0;
  return static_cast<uint64_t>(token);
}

void StopGdiplus(uint64_t token) {
  if (token != 0) Gdiplus::GdiplusShutdown(static_cast<ULONG_PTR>(token));
}
