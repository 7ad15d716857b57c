/*
 * Gives a test a canvas whose pixels it can check: the constructor creates and fills the bitmap,
 * drawing goes through dc, and Pixel or Save reads the result. The struct owns the context and the
 * bitmap until its destructor, so a copy would release both twice.
 */
#pragma once
// A white 32-bit top-down DIB section in a memory device context, for drawing tests
// that read pixels back; saved as PNG for a look.
#include <windows.h>

#include <cstdint>
#include <string>

#include "picture/image.h"
#include "picture/membuffer.h"

struct EnqueteSurface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int width, height;
  EnqueteSurface(int w, int h, COLORREF fill = RGB(255, 255, 255)) : width(w), height(h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // The negative height puts row 0 at the top, so Pixel finds a point at y * width + x without
    // flipping.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all = {0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~EnqueteSurface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // As a COLORREF (red in the low byte).
  COLORREF Pixel(int x, int y) const {
    // GDI may still hold batched drawing calls, which must reach the bitmap before its memory is
    // read directly.
    GdiFlush();
    uint32_t v = bits[static_cast<size_t>(y) * width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  bool Save(const std::string& path) const {
    MemBuffer dib;
    return dib.CaptureDC(24, dc, 0, 0, width, height) && WriteDibAsPng(dib.m_data, path.c_str(), false);
  }
};

// Each channel is compared by itself: 6 off in all three still passes, 7 off in one fails.
inline bool Near(COLORREF a, COLORREF b, int tolerance = 6) {
  return abs(GetRValue(a) - GetRValue(b)) <= tolerance && abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}
