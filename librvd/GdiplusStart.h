#pragma once
// GDI+ start-up and shut-down for one document (input version 1, no debug callback,
// background thread and external codecs not suppressed).
#include <cstdint>

uint64_t StartGdiplus();
void StopGdiplus(uint64_t token);
