/*
 * Gives tests a surface to draw on and read back, small generated pictures, and a way to compare
 * device context state. A DibSurface keeps its bitmap selected into its own memory context: tests
 * draw through dc(), then At and the counting methods flush GDI and read the bitmap's memory
 * directly. A DcState is a snapshot; one taken before a draw and one taken after it should compare
 * equal.
 */
#pragma once
// Drawing surfaces with readable pixels, note files on disk and pictures for the note
// library's tests.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "picture/image.h"
#include "support/note_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

// A 24-bit DIB section in a memory device context, prefilled with one colour.
class DibSurface {
 public:
  DibSurface(int width, int height, COLORREF fill) : m_width(width), m_height(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows run from bottom to top, which Pixel has to reverse.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The bits belong to the bitmap and are valid only until it is deleted.
    m_bits = static_cast<uint8_t*>(bits);
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    Fill(fill);
  }
  ~DibSurface() {
    // The bitmap must leave the context first, since GDI does not delete one that is still
    // selected.
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  HDC dc() const { return m_dc; }
  void Fill(COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r = {0, 0, m_width, m_height};
    FillRect(m_dc, &r, brush);
    DeleteObject(brush);
  }
  COLORREF At(int x, int y) const {
    GdiFlush();
    return Pixel(x, y);
  }
  // Reads memory without a flush or a range check: the caller flushes first and keeps x and y
  // inside the surface. Count therefore needs just one flush for a whole rectangle.
  COLORREF Pixel(int x, int y) const {
    // With a height of 395, y = 0 is the last stored row, 394. Each pixel is stored as blue,
    // green, red.
    const uint8_t* p = m_bits + static_cast<size_t>(m_height - 1 - y) * Stride() + 3 * x;
    return RGB(p[2], p[1], p[0]);
  }
  // Pixels of the rectangle for which the test holds.
  int Count(int left, int top, int right, int bottom, const std::function<bool(COLORREF)>& test) const {
    GdiFlush();
    int n = 0;
    // The rectangle is cut to the surface; right and bottom are exclusive, so an empty or outside
    // rectangle counts 0.
    for (int y = std::max(top, 0); y < std::min(bottom, m_height); ++y)
      for (int x = std::max(left, 0); x < std::min(right, m_width); ++x)
        if (test(Pixel(x, y))) ++n;
    return n;
  }
  int CountColour(int left, int top, int right, int bottom, COLORREF c) const {
    return Count(left, top, right, bottom, [c](COLORREF p) { return p == c; });
  }
  int CountOther(int left, int top, int right, int bottom, COLORREF c) const {
    return Count(left, top, right, bottom, [c](COLORREF p) { return p != c; });
  }
  // Saved under build/ (the test's folder) for a look.
  void Save(const std::string& name) const {
    GdiFlush();
    // The result is ignored because the folder may exist from an earlier save.
    CreateDirectoryA("pages", nullptr);
    MemBuffer dib;
    if (dib.CaptureDC(24, m_dc, 0, 0, m_width, m_height))
      WritePng(dib.m_data, ("pages\\" + name + ".png").c_str(), kNoColour);
  }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

 private:
  // Rows are padded to a multiple of 4 bytes: 618 pixels need 1854 bytes and take 1856.
  size_t Stride() const { return ((static_cast<size_t>(m_width) * 24 + 31) / 32) * 4; }
  int m_width, m_height;
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
  uint8_t* m_bits = nullptr;
};

// A solid PNG of width x height (colour 0xRRGGBB as red, green, blue samples).
inline std::string SolidPng(int width, int height, COLORREF colour) {
  picture_fixtures::PngSpec shape;
  shape.width = width;
  shape.height = height;
  // Colour type 2 is PNG's truecolour, hence three samples for each pixel.
  shape.colourType = 2;
  shape.samples = [colour](int, int) {
    return std::vector<uint32_t>{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  };
  return picture_fixtures::MakePng(shape);
}

// Left half one colour, right half another.
inline std::string TwoColourPng(int width, int height, COLORREF left, COLORREF right) {
  picture_fixtures::PngSpec shape;
  shape.width = width;
  shape.height = height;
  shape.colourType = 2;
  shape.samples = [=](int x, int) {
    // The division rounds down, so a width of 5 gives two columns on the left and three on the
    // right.
    COLORREF c = x < width / 2 ? left : right;
    return std::vector<uint32_t>{GetRValue(c), GetGValue(c), GetBValue(c)};
  };
  return picture_fixtures::MakePng(shape);
}

// A one-colour 28 x 28 bitmap, as SetRvdRedource takes it.
inline HBITMAP OneColourBitmap(COLORREF colour) {
  HDC screen = GetDC(nullptr);
  // Made for the screen's context, because a new memory context holds a monochrome bitmap and
  // would give a monochrome one.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 28, 28);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bitmap);
  HBRUSH brush = CreateSolidBrush(colour);
  RECT r = {0, 0, 28, 28};
  FillRect(mem, &r, brush);
  DeleteObject(brush);
  // The bitmap has to be deselected before the caller, who now owns it, can select it into another
  // context.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// Everything of a device context's state that a draw must leave as it was.
struct DcState {
  int mapMode, stretchMode;
  SIZE windowExt, viewportExt;
  POINT windowOrg, viewportOrg;
  RECT clip;
  int clipKind;
  explicit DcState(HDC dc) {
    mapMode = GetMapMode(dc);
    stretchMode = GetStretchBltMode(dc);
    GetWindowExtEx(dc, &windowExt);
    GetViewportExtEx(dc, &viewportExt);
    GetWindowOrgEx(dc, &windowOrg);
    GetViewportOrgEx(dc, &viewportOrg);
    // GetClipBox also returns the kind of region, so a clip that changes its shape from simple to
    // complex is noticed even when its box stays the same.
    clipKind = GetClipBox(dc, &clip);
  }
  bool operator==(const DcState& o) const {
    return mapMode == o.mapMode && stretchMode == o.stretchMode && windowExt.cx == o.windowExt.cx &&
           windowExt.cy == o.windowExt.cy && viewportExt.cx == o.viewportExt.cx &&
           viewportExt.cy == o.viewportExt.cy && windowOrg.x == o.windowOrg.x && windowOrg.y == o.windowOrg.y &&
           viewportOrg.x == o.viewportOrg.x && viewportOrg.y == o.viewportOrg.y && clipKind == o.clipKind &&
           EqualRect(&clip, &o.clip);
  }
};
