#include "librvd/GdiplusStart.h"

#include "librvd/GdiplusShared.h"

// Counted per document, so that the library-wide GDI+ objects go before the last shutdown.
uint64_t StartGdiplus() {
  ULONG_PTR token = 0;
  if (!gdip::StartupForDocument(token)) return 0;
  return static_cast<uint64_t>(token);
}

void StopGdiplus(uint64_t token) {
  if (token != 0) gdip::ShutdownForDocument(static_cast<ULONG_PTR>(token));
}
