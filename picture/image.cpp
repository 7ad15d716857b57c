#include "picture/image.h"

#include <algorithm>
#include <cstring>

#include "picture/bmp.h"
#include "picture/filemap.h"
#include "picture/mask.h"
#include "picture/pngcodec.h"

Image::~Image() {
  if (m_picture != nullptr) m_picture->Release();
}

void Image::Reset() {
  m_dib.m_size = 0;
  m_mask.m_size = 0;
  m_hasAlpha = false;
  if (m_picture != nullptr) m_picture->Release();
  m_picture = nullptr;
  m_transparentColour = kNoColour;
}

void Image::Clear() {
  Reset();
  m_dib.Free();
  m_mask.Free();
}

bool Image::LoadFile(const char* path, bool flatten, int attempts) {
  Reset();
  FileMap map;
  if (!map.Open(path)) return false;
  bool ok = Load(map.Data(), map.m_size, flatten, attempts);
  map.Close();
  return ok;
}

bool Image::Load(const void* data, size_t size, bool flatten, int attempts) {
  Reset();
  for (int attempt = 0; attempt < attempts; ++attempt) {
    bool ok = false;
    switch (DetectPictureType(data, size)) {
      case PICTURE_BMP: ok = LoadBmp(data, size); break;
      case PICTURE_PNG: ok = DecodePng(*this, data, size, flatten); break;
      case PICTURE_GIF: ok = LoadGif(data, size, flatten); break;
      case PICTURE_JPEG: ok = LoadOlePicture(data, size, false); break;
      case PICTURE_WMF:
      case PICTURE_EMF:
      case PICTURE_ICON: ok = LoadOlePicture(data, size, true); break;
      default: break;
    }
    if (ok) return true;
    Reset();  // nothing of a failed attempt may be drawn
    Sleep(200);
  }
  return false;
}

bool Image::LoadBmp(const void* data, size_t size) {
  return ParseBmp(static_cast<const uint8_t*>(data), size, &m_dib);
}

bool DecodePng(Image& image, const void* data, size_t size, bool flatten) {
  image.m_dib.m_size = 0;
  image.m_mask.m_size = 0;
  image.m_hasAlpha = false;
  if (image.m_picture != nullptr) image.m_picture->Release();
  image.m_picture = nullptr;
  image.m_transparentColour = kNoColour;
  PngDecodeInfo info;
  if (!DecodePngData(data, size, flatten, &image.m_dib, &image.m_mask, &info)) return false;
  image.m_hasAlpha = info.hasAlpha;
  image.m_transparentColour = info.transparentColour;
  return true;
}

bool Image::LoadGif(const void* data, size_t size, bool flatten) {
  if (!LoadOlePicture(data, size, false)) return false;
  uint32_t colour;
  if (!flatten && FindGifTransparentColour(data, size, &colour)) return BuildMaskFromColour(colour);
  return true;
}

bool Image::LoadOlePicture(const void* data, size_t size, bool keepPicture) {
  if (data == nullptr || size == 0 || size > 0x7FFFFFFF) return false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return false;
  void* p = GlobalLock(block);
  if (p == nullptr) {
    GlobalFree(block);
    return false;
  }
  memcpy(p, data, size);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
    GlobalFree(block);
    return false;
  }
  IPicture* picture = nullptr;
  HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(&picture));
  stream->Release();
  if (FAILED(hr) || picture == nullptr) return false;

  bool ok = false;
  short type = PICTYPE_UNINITIALIZED;
  picture->get_Type(&type);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  if (type == PICTYPE_BITMAP) {
    OLE_HANDLE handle = 0;
    if (SUCCEEDED(picture->get_Handle(&handle)) && handle != 0) {
      HGDIOBJ old = SelectObject(mem, reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(handle)));
      ok = m_dib.CaptureDC(24, mem, 0, 0, -1, -1);
      SelectObject(mem, old);
    }
  } else {
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    picture->get_Width(&himetricWidth);
    picture->get_Height(&himetricHeight);
    int width = MulDiv(himetricWidth, GetDeviceCaps(screen, LOGPIXELSX), 2540);
    int height = MulDiv(himetricHeight, GetDeviceCaps(screen, LOGPIXELSY), 2540);
    HBITMAP section = CreateDibSection(width, height, 24);
    if (section != nullptr) {
      HGDIOBJ old = SelectObject(mem, section);
      SetBkColor(mem, RGB(255, 255, 255));
      // Icons and metafiles leave parts undrawn: those show white, not black.
      RECT all = {0, 0, width, height};
      FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
#ifdef PICTURE_NOTE_LIBRARY
      OLE_YPOS_HIMETRIC sourceY = himetricHeight - 1;  // the note library's source rectangle
#else
      OLE_YPOS_HIMETRIC sourceY = himetricHeight;
#endif
      if (SUCCEEDED(picture->Render(mem, 0, 0, width, height, 0, sourceY, himetricWidth,
                                    -himetricHeight, nullptr))) {
        GdiFlush();
        DIBSECTION info;
        if (GetObject(section, sizeof info, &info) == sizeof info) {
          uint64_t stride = DibStride(width, 24);
          uint64_t bytes = stride * static_cast<uint64_t>(height);
          if (m_dib.Resize(static_cast<size_t>(40 + bytes))) {
            BITMAPINFOHEADER header = info.dsBmih;
            header.biSize = 40;
            header.biSizeImage = static_cast<DWORD>(bytes);
            memcpy(m_dib.m_data, &header, 40);
            memcpy(m_dib.m_data + 40, info.dsBm.bmBits, static_cast<size_t>(bytes));
            ok = true;
          }
        }
      }
      SelectObject(mem, old);
      DeleteObject(section);
    }
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  if (ok && keepPicture) {
    m_picture = picture;
  } else {
    picture->Release();
    if (!ok) m_dib.m_size = 0;
  }
  return ok;
}

bool Image::BuildMaskFromColour(uint32_t colour) {
  m_mask.m_size = 0;
  if (!HasPicture()) return false;
  return BuildDibMaskFromColour(m_dib.m_data, colour, &m_mask);
}

bool Image::BuildMaskFromColours(const int* indices, int count) {
  m_mask.m_size = 0;
  if (!HasPicture()) return false;
  return BuildDibMaskFromIndices(m_dib.m_data, indices, count, &m_mask);
}

void Image::Draw(HDC dc, int x, int y, int width, int height, int fit, int srcX, int srcY,
                 int srcWidth, int srcHeight) const {
  if (!HasPicture() || dc == nullptr) return;
  const BITMAPINFOHEADER* h = Header();
  int dibWidth = h->biWidth;
  int dibHeight = abs(h->biHeight);
  if (srcX < 0 || srcY < 0 || srcX >= dibWidth || srcY >= dibHeight) return;
  if (fit > 0 && width > 0 && height > 0) {
    double r = std::min(static_cast<double>(width) / (dibWidth - srcX),
                        static_cast<double>(height) / (dibHeight - srcY));
    width = static_cast<int>((dibWidth - srcX) * r + 0.5);
    height = static_cast<int>((dibHeight - srcY) * r + 0.5);
  }
  if (srcWidth < 0 || srcX + static_cast<int64_t>(srcWidth) > dibWidth) srcWidth = dibWidth - srcX;
  if (srcHeight < 0 || srcY + static_cast<int64_t>(srcHeight) > dibHeight) srcHeight = dibHeight - srcY;
  if (width == -1) width = srcWidth;
  if (height == -1) height = srcHeight;

  if (m_picture != nullptr) {
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    if (SUCCEEDED(m_picture->get_Height(&himetricHeight))) {
      int dpiX = 96, dpiY = 96;
      if (HDC screen = GetDC(nullptr)) {
        dpiX = GetDeviceCaps(screen, LOGPIXELSX);
        dpiY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
      }
      if (SUCCEEDED(m_picture->Render(dc, x, y, width, height, MulDiv(srcX, 2540, dpiX),
                                      himetricHeight - MulDiv(srcY, 2540, dpiY),
                                      MulDiv(srcWidth, 2540, dpiX), -MulDiv(srcHeight, 2540, dpiY),
                                      nullptr)))
        return;
    }
  }

  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(m_dib.m_data);
  const void* bits = GetDibBits(h);
  int bottomUpY = dibHeight - srcY - srcHeight;
  int oldMode;
  if (m_mask.m_size != 0) {
    oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    const BITMAPINFOHEADER* mh = reinterpret_cast<const BITMAPINFOHEADER*>(m_mask.m_data);
    StretchDIBits(dc, x, y, width, height, srcX, bottomUpY, srcWidth, srcHeight, bits, info,
                  DIB_RGB_COLORS, SRCINVERT);
    StretchDIBits(dc, x, y, width, height, srcX, bottomUpY, srcWidth, srcHeight, GetDibBits(mh),
                  reinterpret_cast<const BITMAPINFO*>(m_mask.m_data), DIB_RGB_COLORS, SRCAND);
    StretchDIBits(dc, x, y, width, height, srcX, bottomUpY, srcWidth, srcHeight, bits, info,
                  DIB_RGB_COLORS, SRCINVERT);
    SetStretchBltMode(dc, oldMode);
    return;
  }
  if (m_hasAlpha &&
      DrawDibAlphaBlended(dc, x, y, width, height, m_dib.m_data, srcX, srcY, srcWidth, srcHeight))
    return;
  oldMode = SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, x, y, width, height, srcX, bottomUpY, srcWidth, srcHeight, bits, info,
                DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(dc, oldMode);
}
