#pragma once
// CImage: a bitmap handle the object owns, saved to a file whose format comes from
// the format GUID or, without one, from the file's extension (PNG, JPEG, BMP, GIF,
// TIFF), through GDI+ with the encoder's default settings.
#include <windows.h>

enum DIBOrientation { DIBOR_DEFAULT, DIBOR_BOTTOMUP, DIBOR_TOPDOWN };

// The container formats Save accepts (the values GDI+ uses for them).
extern const GUID kImageFormatBmp;
extern const GUID kImageFormatJpeg;
extern const GUID kImageFormatPng;
extern const GUID kImageFormatGif;
extern const GUID kImageFormatTiff;

class CImage {
 public:
  CImage() = default;
  ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Takes ownership of the bitmap (a previous one is destroyed).
  void Attach(HBITMAP bitmap, DIBOrientation orientation = DIBOR_DEFAULT);
  // Gives the bitmap back without destroying it.
  HBITMAP Detach();
  void Destroy();
  bool IsNull() const { return m_bitmap == nullptr; }
  int GetWidth() const;
  int GetHeight() const;
  operator HBITMAP() const { return m_bitmap; }

  // S_OK when the file was written; E_FAIL for a missing bitmap, an unknown
  // extension or format, or a failed write.
  HRESULT Save(LPCTSTR fileName, REFGUID fileType = GUID_NULL) const;

 private:
  HBITMAP m_bitmap = nullptr;
};
