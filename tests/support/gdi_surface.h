#pragma once
// A memory device context with a bitmap selected, filled with one colour, for drawing
// tests that read pixels back.
#include "classlib/gdi.h"

struct Surface {
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
  Surface(int width, int height, COLORREF fill = RGB(255, 255, 255)) {
    CClientDC screen(nullptr);
    dc.CreateCompatibleDC(&screen);
    bitmap.CreateCompatibleBitmap(&screen, width, height);
    old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, fill);
  }
  ~Surface() { dc.SelectObject(old); }
};
