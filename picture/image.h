#pragma once
// One decoded picture as a packed DIB, with an optional colour-key mask, per-pixel or
// per-entry alpha, or (metafiles and icons) the system picture that draws itself.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstddef>
#include <cstdint>

#include "picture/dib.h"
#include "picture/membuffer.h"
#include "picture/picturetype.h"

static_assert(sizeof(BITMAPINFOHEADER) == sizeof(DibHeader), "DIB header layouts agree");

class Image {
 public:
  Image() = default;
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Maps the file and decodes it by its first bytes. flatten composites transparency
  // onto a background instead of keeping a mask or alpha; attempts is the number of
  // tries, 200 ms apart.
  bool LoadFile(const char* path, bool flatten, int attempts);
  bool Load(const void* data, size_t size, bool flatten, int attempts);
#ifdef PICTURE_NOTE_LIBRARY
  // The note library's loaders: one try and no pause; icons are not pictures there, and
  // no transparent colour is recorded.
  bool LoadFile(const char* path);
  bool Load(const void* data, size_t size);
  // Draws the whole picture into the rectangle (-1: the picture's own width or height):
  // metafiles render themselves, alpha goes through GDI+, the rest in the device
  // context's own stretch mode.
  void Draw(HDC dc, int x, int y, int width, int height) const;
  void Draw(HDC dc, int x, int y, int width, int height, int fit, int srcX, int srcY,
            int srcWidth, int srcHeight) const;
#else
  // Draws a part of the picture; -1 for width or height means the source size, -1 for
  // srcWidth or srcHeight means to the picture's edge; fit > 0 keeps the proportions.
  void Draw(HDC dc, int x, int y, int width, int height, int fit = 0, int srcX = 0, int srcY = 0,
            int srcWidth = -1, int srcHeight = -1) const;
#endif
  void Clear();

  bool LoadBmp(const void* data, size_t size);
  bool LoadGif(const void* data, size_t size, bool flatten);
  bool LoadOlePicture(const void* data, size_t size, bool keepPicture);
  bool BuildMaskFromColour(uint32_t colour);
  bool BuildMaskFromColours(const int* indices, int count);

  bool HasPicture() const { return m_dib.m_data != nullptr && m_dib.m_size != 0; }
  const BITMAPINFOHEADER* Header() const {
    return reinterpret_cast<const BITMAPINFOHEADER*>(m_dib.m_data);
  }
  int Width() const { return HasPicture() ? Header()->biWidth : 0; }
  int Height() const { return HasPicture() ? abs(Header()->biHeight) : 0; }

  MemBuffer m_dib;
  MemBuffer m_mask;
  bool m_hasAlpha = false;
  IPicture* m_picture = nullptr;
  uint32_t m_transparentColour = kNoColour;

 private:
  void Reset();  // as Clear, but keeps both blocks for reuse
};

// PNG from memory into the image (see pngcodec.h for what a broken-off file gives).
bool DecodePng(Image& image, const void* data, size_t size, bool flatten);
#ifdef PICTURE_NOTE_LIBRARY
// The note library's decoding: no flattening, and palette pictures with tRNS become
// 32-bit blue-green-red-alpha pictures.
bool DecodePng(Image& image, const void* data, size_t size);
// A packed DIB of up to 8, 24 or 32 bits as a PNG file (folders made first); a
// transparent colour other than kNoColour is written as tRNS. No file is left on failure.
bool WritePng(const void* dib, const char* path, uint32_t transparentColour);
// The area (0, 0, width, height) of a device context as a 24-bit PNG file.
bool SaveDcAsPng(HDC dc, int width, int height, const char* path, uint32_t transparentColour);
#endif
// A DIB given as its header (colour table after it) and a separate pixel pointer, written
// as a PNG file; the folders of the path are made first. withAlpha needs 32 bits. On
// any failure no file is left behind.
bool EncodePng(const BITMAPINFOHEADER* header, const void* pixels, const char* path, bool withAlpha,
               uint32_t transparentColour = kNoColour);
// EncodePng for a packed DIB.
bool WriteDibAsPng(const void* dib, const char* path, bool withAlpha);

// A bottom-up DIB section of 16, 24 or 32 bits, or null.
HBITMAP CreateDibSection(int width, int height, int bitCount);
inline uint32_t GetDibImageSize(const BITMAPINFOHEADER* header) {
  return GetDibImageSize(reinterpret_cast<const DibHeader*>(header));
}
inline uint8_t* GetDibBits(const BITMAPINFOHEADER* header) {
  return GetDibBits(reinterpret_cast<const DibHeader*>(header));
}
// Blends a part of a DIB of up to 8 bits (alpha in the colour table) or 32 bits onto
// the device context.
bool DrawDibAlphaBlended(HDC dc, int x, int y, int width, int height, const void* source, int srcX,
                         int srcY, int srcWidth, int srcHeight);
