// The GDI side of the library: DIB sections, copies out of device contexts, and
// alpha blending onto them.
#include <cstring>

#include "picture/image.h"

// The positive height makes the section bottom-up. The caller owns the bitmap; the bits pointer is
// dropped here, and CaptureDC gets it back through GetObject.
HBITMAP CreateDibSection(int width, int height, int bitCount) {
  if (bitCount != 16 && bitCount != 24 && bitCount != 32) return nullptr;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Copies an area of the device context into this buffer as a packed DIB. A negative width or
// height selects the whole bitmap currently in the context, and x and y are then ignored.
bool MemBuffer::CaptureDC(int bitCount, HDC__* dc, int x, int y, int width, int height) {
  if (dc == nullptr) return false;
  if (width < 0 || height < 0) {
    BITMAP bm;
    HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
    if (selected == nullptr || GetObject(selected, sizeof bm, &bm) == 0) return false;
    width = bm.bmWidth;
    height = bm.bmHeight;
    x = y = 0;
  }
  if (width <= 0 || height <= 0) return false;
  HBITMAP section = CreateDibSection(width, height, bitCount);
  if (section == nullptr) return false;
  bool ok = false;
  HDC mem = CreateCompatibleDC(dc);
  if (mem != nullptr) {
    HGDIOBJ old = SelectObject(mem, section);
    // Pixels that the copy below does not supply keep the context's background colour.
    HBRUSH background = CreateSolidBrush(GetBkColor(dc));
    RECT all = {0, 0, width, height};
    FillRect(mem, &all, background);
    DeleteObject(background);
    BitBlt(mem, 0, 0, width, height, dc, x, y, SRCCOPY);
    // GDI may batch its drawing; the flush completes it before the section's memory is read
    // directly.
    GdiFlush();
    DIBSECTION ds;
    if (GetObject(section, sizeof ds, &ds) == sizeof ds) {
      // At 24 bits a width of 3 needs 12 bytes a row, so two rows and the header take 40 + 24 = 64
      // bytes.
      uint64_t bytes = DibStride(width, bitCount) * static_cast<uint64_t>(height);
      if (Resize(static_cast<size_t>(40 + bytes))) {
        BITMAPINFOHEADER header = ds.dsBmih;
        header.biSize = 40;
        // Plain RGB and no used colours mean no masks or colour table, so the pixels start right
        // at offset 40.
        header.biCompression = BI_RGB;
        header.biClrUsed = 0;
        header.biSizeImage = static_cast<DWORD>(bytes);
        memcpy(m_data, &header, 40);
        memcpy(m_data + 40, ds.dsBm.bmBits, static_cast<size_t>(bytes));
        ok = true;
      }
    }
    // A bitmap still selected into a context cannot be deleted, so the old one goes back first.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  DeleteObject(section);
  return ok;
}

// Blending is done in memory: the target area is captured, the source is scaled to its size, both
// are mixed, and the result is written back.
bool DrawDibAlphaBlended(HDC dc, int x, int y, int width, int height, const void* source, int srcX,
                         int srcY, int srcWidth, int srcHeight) {
  if (source == nullptr || width <= 0 || height <= 0) return false;
  const DibHeader* src = static_cast<const DibHeader*>(source);
  // 16- and 24-bit sources are refused, since their pixels have no alpha byte.
  if (src->biBitCount > 8 && src->biBitCount != 32) return false;
  MemBuffer destination;
  // Width and height are positive here, so the whole-bitmap case of CaptureDC cannot occur.
  if (!destination.CaptureDC(24, dc, x, y, width, height)) return false;
  MemBuffer scaled;
  if (!scaled.ScaleDib(width, height, source, srcX, srcY, srcWidth, srcHeight)) return false;
  const DibHeader* sh = reinterpret_cast<const DibHeader*>(scaled.m_data);
  DibLayout sl;
  if (!GetDibLayout(sh, &sl)) return false;
  const uint8_t* table = scaled.m_data + sl.headerSize + sl.maskBytes;
  const uint8_t* sBits = scaled.m_data + sl.bitsOffset;
  DibHeader* dh = reinterpret_cast<DibHeader*>(destination.m_data);
  uint8_t* dBits = destination.m_data + 40;
  uint64_t dStride = DibStride(width, 24);
  int bits = sh->biBitCount;
  for (int j = 0; j < height; ++j) {
    // Both rows are addressed from the top, so the two pictures may differ in row order.
    const uint8_t* s = DibRowFromTop(sBits, sh->biHeight, sl.stride, j);
    uint8_t* d = DibRowFromTop(dBits, dh->biHeight, dStride, j);
    for (int i = 0; i < width; ++i) {
      const uint8_t* px;
      if (bits == 32) {
        px = s + 4 * i;
      } else {
        unsigned index;
        // Packed pixels start at the high bits: the byte 0xA3 holds the 4-bit indices 10 and 3.
        if (bits == 8) index = s[i];
        else if (bits == 4) index = (s[i >> 1] >> ((i & 1) ? 0 : 4)) & 15;
        else index = (s[i >> 3] >> (7 - (i & 7))) & 1;
        // An index beyond the colour table leaves the captured pixel as it was.
        if (index >= sl.colourCount) continue;
        px = table + 4 * index;
      }
      // For palette pictures the alpha is the fourth byte of the table entry. With d = 100, s =
      // 200 and a = 128 the result is 76855 / 510 = 150.
      unsigned a = px[3];
      // round(d x (1 - a/255) + s x a/255)
      for (int c = 0; c < 3; ++c)
        d[3 * i + c] = static_cast<uint8_t>((2 * (d[3 * i + c] * (255 - a) + px[c] * a) + 255) / 510);
    }
  }
  // The context's stretch mode is borrowed for this call and restored afterwards.
  int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, x, y, width, height, 0, 0, width, height, dBits,
                reinterpret_cast<const BITMAPINFO*>(destination.m_data), DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(dc, oldMode);
  return true;
}
