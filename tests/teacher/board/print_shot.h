#pragma once
// A window and its visible children drawn by their own painting into a bitmap
// (WM_PRINT, one window at a time, each put where it sits), for screenshots of child
// windows: Wine's virtual display shows no tool-bar buttons in a screen grab, and its
// WM_PRINT leaves the children out.
#include <windows.h>

#include <string>

#include "picture/image.h"

inline void PrintWindowTree(HDC target, HWND window, int x, int y) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  HDC mem = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
  HGDIOBJ old = SelectObject(mem, bitmap);
  SendMessage(window, WM_PRINT, reinterpret_cast<WPARAM>(mem), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
  BitBlt(target, x, y, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT c;
    GetWindowRect(child, &c);
    PrintWindowTree(target, child, x + c.left - r.left, y + c.top - r.top);
  }
}

// The window tree printed onto a 24-bit picture (given as bottom-up rows of the
// window's size, or white) and saved as a PNG.
inline bool SavePrintedShot(HWND window, const std::string& path) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  BITMAPINFOHEADER header = {sizeof header, w, h, 1, 24};
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!dib) {
    DeleteDC(mem);
    return false;
  }
  HGDIOBJ old = SelectObject(mem, dib);
  PrintWindowTree(mem, window, 0, 0);
  SelectObject(mem, old);
  GdiFlush();
  bool ok = EncodePng(&header, bits, path.c_str(), false);
  DeleteObject(dib);
  DeleteDC(mem);
  return ok;
}
