#pragma once
// Telling a picture's kind by its first bytes, and the GIF transparency lookup.
#include <cstddef>
#include <cstdint>

enum PictureType {
  PICTURE_BMP = 0,
  PICTURE_PNG = 1,
  PICTURE_GIF = 2,
  PICTURE_JPEG = 3,
  PICTURE_WMF = 4,  // placeable metafile
  PICTURE_EMF = 5,
  PICTURE_ICON = 6,
  PICTURE_OTHER = 7,
};

PictureType DetectPictureType(const void* data, size_t size);

// The colour (red in the low byte) of the first image's transparent index, when the
// GIF has a graphic control extension with one inside its colour table.
bool FindGifTransparentColour(const void* data, size_t size, uint32_t* colour);
