#pragma once
// BMP files read into packed DIBs, every size checked against the data first.
#include <cstddef>
#include <cstdint>

#include "picture/membuffer.h"

// Copies header, masks, colour table and rows of a BMP file into the buffer as a
// bottom-up packed DIB (top-down files are turned over). False, with the buffer's size
// 0, for anything that is not an uncompressed or bit-field BMP lying wholly inside the
// data.
bool ParseBmp(const uint8_t* data, size_t size, MemBuffer* dib);
