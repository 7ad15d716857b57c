#include "teacher/app/CBitmapResource.h"

#include "teacher/app/ButtonArt.h"

HBITMAP LoadProgramBitmap(UINT resourceId) {
  HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(::GetModuleHandleA(nullptr),
                                                     MAKEINTRESOURCEA(resourceId), IMAGE_BITMAP,
                                                     0, 0, LR_DEFAULTCOLOR));
  return bitmap ? bitmap : CreateButtonArt(resourceId);
}

HBITMAP ScaleBitmap(HBITMAP source, int width, int height, HDC dc) {
  BITMAP info = {};
  if (source == nullptr || ::GetObject(source, sizeof info, &info) == 0) return nullptr;
  HBITMAP scaled = ::CreateCompatibleBitmap(dc, width, height);
  if (scaled == nullptr) return nullptr;
  HDC from = ::CreateCompatibleDC(dc);
  HDC to = ::CreateCompatibleDC(dc);
  HGDIOBJ oldFrom = ::SelectObject(from, source);
  HGDIOBJ oldTo = ::SelectObject(to, scaled);
  ::StretchBlt(to, 0, 0, width, height, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  ::SelectObject(from, oldFrom);
  ::SelectObject(to, oldTo);
  ::DeleteDC(from);
  ::DeleteDC(to);
  return scaled;
}

CBitmapResource::~CBitmapResource() {
  if (m_bitmap) ::DeleteObject(m_bitmap);
}

void CBitmapResource::Load(UINT resourceId) {
  if (m_bitmap) {
    ::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
  }
  HBITMAP loaded = LoadProgramBitmap(resourceId);
  if (loaded == nullptr) return;
  HDC display = ::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  BITMAP info = {};
  ::GetObject(loaded, sizeof info, &info);
  if (display) m_bitmap = ScaleBitmap(loaded, info.bmWidth, info.bmHeight, display);
  ::DeleteObject(loaded);
  if (display) ::DeleteDC(display);
}

HBITMAP CBitmapResource::GetHandle() { return m_bitmap; }

int CBitmapResource::GetInfo(BITMAP* info) {
  return m_bitmap ? ::GetObject(m_bitmap, sizeof(BITMAP), info) : 0;
}
