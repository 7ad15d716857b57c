#pragma once
// The process-wide holder of the Direct2D, DirectWrite and imaging factories, with
// the picture loading and encoding the student screens need.
#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>
#include <wrl/client.h>
#include <string>
#include <vector>

class d2dResourceFactory {
public:
  d2dResourceFactory() = default;
  ~d2dResourceFactory();
  d2dResourceFactory(const d2dResourceFactory&) = delete;
  d2dResourceFactory& operator=(const d2dResourceFactory&) = delete;

  // Each factory is made on first use; a failed creation is tried again next time.
  bool GetD2DFactory(ID2D1Factory** out = nullptr);
  bool GetDWriteFactory(IDWriteFactory** out = nullptr);
  bool GetWICFactory(IWICImagingFactory** out = nullptr);

  // Loaders answer false on any failure and leave the out pointer untouched.
  bool LoadBitmapFromFile(ID2D1RenderTarget* target, const std::wstring& path, ID2D1Bitmap** out);
  bool LoadBitmapFromResource(ID2D1RenderTarget* target, int resourceId, ID2D1Bitmap** out,
                              const wchar_t* resourceType = L"PNG");
  bool LoadWicBitmapFromMemory(const void* bytes, size_t count, IWICBitmap** out);
  // 0 on failure, 1 upright, 2..8 the orientation that was applied.
  int CreateBitmapSourceFromFile(const std::wstring& path, IWICBitmapSource** out);
  bool CreateBitmapSourceFromStream(HGLOBAL block, IWICBitmapSource** out);

  bool EncodePngFile(IWICBitmapSource* source, const std::wstring& path);
  bool EncodeJpegFile(IWICBitmapSource* source, const std::wstring& path);
  bool EncodePng(IWICBitmapSource* source, std::vector<BYTE>* out);
  bool EncodeJpeg(IWICBitmapSource* source, std::vector<BYTE>* out);
  bool SaveBitmapAsPng(const void* pixels, size_t byteCount, UINT width, UINT height, UINT stride,
                       const std::wstring& path);

  // Module whose "PNG" resources LoadBitmapFromResource reads; null means the class
  // library's current resource module.
  void SetResourceModule(HMODULE module) { m_resourceModule = module; }
  HMODULE GetResourceModule() const;

private:
  bool EncodeFile(IWICBitmapSource* source, const std::wstring& path, REFGUID container);
  bool EncodeMemory(IWICBitmapSource* source, std::vector<BYTE>* out, REFGUID container);
  bool EncodeToStream(IWICBitmapSource* source, IStream* stream, REFGUID container);

  Microsoft::WRL::ComPtr<ID2D1Factory> m_d2dFactory;
  Microsoft::WRL::ComPtr<IDWriteFactory> m_dwriteFactory;
  Microsoft::WRL::ComPtr<IWICImagingFactory> m_wicFactory;
  HMODULE m_resourceModule = nullptr;
};

extern d2dResourceFactory theResourceFactory;
