#include "classlib/image.h"

#include <gdiplus.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

const GUID kImageFormatBmp = {0xb96b3cab, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID kImageFormatJpeg = {0xb96b3cae, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID kImageFormatPng = {0xb96b3caf, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID kImageFormatGif = {0xb96b3cb0, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID kImageFormatTiff = {0xb96b3cb1, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

namespace {

// GDI+ is started once for the process, on first use, and left running until exit.
bool StartGdiplus() {
  static const bool started = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

std::wstring WidePath(LPCTSTR path) {
#ifdef UNICODE
  return path;
#else
  int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
#endif
}

// The encoder's MIME type for the format GUID, or for the extension without one.
const wchar_t* MimeType(const std::wstring& path, REFGUID fileType) {
  if (fileType != GUID_NULL) {
    if (fileType == kImageFormatPng) return L"image/png";
    if (fileType == kImageFormatJpeg) return L"image/jpeg";
    if (fileType == kImageFormatBmp) return L"image/bmp";
    if (fileType == kImageFormatGif) return L"image/gif";
    if (fileType == kImageFormatTiff) return L"image/tiff";
    return nullptr;
  }
  size_t slash = path.find_last_of(L"\\/");
  size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return nullptr;
  std::wstring ext = path.substr(dot + 1);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
  if (ext == L"png") return L"image/png";
  if (ext == L"jpg" || ext == L"jpeg" || ext == L"jpe" || ext == L"jfif") return L"image/jpeg";
  if (ext == L"bmp" || ext == L"dib" || ext == L"rle") return L"image/bmp";
  if (ext == L"gif") return L"image/gif";
  if (ext == L"tif" || ext == L"tiff") return L"image/tiff";
  return nullptr;
}

bool FindEncoder(const wchar_t* mime, CLSID* clsid) {
  UINT count = 0, bytes = 0;
  if (Gdiplus::DllExports::GdipGetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
    return false;
  std::vector<uint8_t> block(bytes);
  Gdiplus::ImageCodecInfo* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  if (Gdiplus::DllExports::GdipGetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType != nullptr && wcscmp(codecs[i].MimeType, mime) == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

CImage::~CImage() { Destroy(); }

void CImage::Attach(HBITMAP bitmap, DIBOrientation) {
  Destroy();
  m_bitmap = bitmap;
}

HBITMAP CImage::Detach() {
  HBITMAP bitmap = m_bitmap;
  m_bitmap = nullptr;
  return bitmap;
}

void CImage::Destroy() {
  if (m_bitmap != nullptr) DeleteObject(m_bitmap);
  m_bitmap = nullptr;
}

int CImage::GetWidth() const {
  BITMAP bm;
  return m_bitmap != nullptr && GetObject(m_bitmap, sizeof bm, &bm) ? bm.bmWidth : 0;
}

int CImage::GetHeight() const {
  BITMAP bm;
  return m_bitmap != nullptr && GetObject(m_bitmap, sizeof bm, &bm) ? abs(bm.bmHeight) : 0;
}

HRESULT CImage::Save(LPCTSTR fileName, REFGUID fileType) const {
  if (m_bitmap == nullptr || fileName == nullptr) return E_FAIL;
  std::wstring path = WidePath(fileName);
  const wchar_t* mime = MimeType(path, fileType);
  if (path.empty() || mime == nullptr || !StartGdiplus()) return E_FAIL;
  CLSID encoder;
  if (!FindEncoder(mime, &encoder)) return E_FAIL;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(m_bitmap, nullptr, &bitmap) != Gdiplus::Ok)
    return E_FAIL;
  Gdiplus::Status status =
      Gdiplus::DllExports::GdipSaveImageToFile(bitmap, path.c_str(), &encoder, nullptr);
  Gdiplus::DllExports::GdipDisposeImage(bitmap);
  if (status != Gdiplus::Ok) {
    DeleteFileW(path.c_str());  // nothing half-written is left for a caller to name
    return E_FAIL;
  }
  return S_OK;
}
