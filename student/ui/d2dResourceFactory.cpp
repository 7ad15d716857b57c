#include "student/ui/d2dResourceFactory.h"

#include <cstring>

#include "classlib/app.h"

using Microsoft::WRL::ComPtr;

d2dResourceFactory theResourceFactory;

namespace {

// Owns a moveable global block until it is handed back.
class GlobalBlock {
public:
  GlobalBlock(const void* bytes, size_t count) {
    if (!bytes || count == 0) return;
    m_block = GlobalAlloc(GMEM_MOVEABLE, count);
    if (!m_block) return;
    void* dest = GlobalLock(m_block);
    if (!dest) {
      GlobalFree(m_block);
      m_block = nullptr;
      return;
    }
    std::memcpy(dest, bytes, count);
    GlobalUnlock(m_block);
  }
  ~GlobalBlock() {
    if (m_block) GlobalFree(m_block);
  }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  HGLOBAL Get() const { return m_block; }

private:
  HGLOBAL m_block = nullptr;
};

bool ConvertToPremultiplied(IWICImagingFactory* factory, IWICBitmapSource* frame,
                            ComPtr<IWICFormatConverter>* out) {
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter))) return false;
  if (FAILED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeMedianCut)))
    return false;
  *out = converter;
  return true;
}

// Exif orientation read from the frame's metadata; 1 when there is none.
int ReadOrientation(IWICBitmapFrameDecode* frame) {
  ComPtr<IWICMetadataQueryReader> reader;
  if (FAILED(frame->GetMetadataQueryReader(&reader)) || !reader) return 1;
  PROPVARIANT value;
  PropVariantInit(&value);
  HRESULT hr = reader->GetMetadataByName(L"/app1/ifd/{ushort=274}", &value);
  if (FAILED(hr)) {
    PropVariantClear(&value);
    hr = reader->GetMetadataByName(L"/ifd/{ushort=274}", &value);
  }
  int orientation = 1;
  if (SUCCEEDED(hr)) orientation = value.vt == VT_UI2 ? value.uiVal : 0;
  PropVariantClear(&value);
  return orientation;
}

// The flip-rotator option that shows a picture of this Exif orientation upright
// (the rotation is applied before the flip).
WICBitmapTransformOptions UprightTransform(int orientation) {
  switch (orientation) {
    case 2: return WICBitmapTransformFlipHorizontal;
    case 3: return WICBitmapTransformRotate180;
    case 4: return WICBitmapTransformFlipVertical;
    case 5: return static_cast<WICBitmapTransformOptions>(WICBitmapTransformRotate90 | WICBitmapTransformFlipHorizontal);
    case 6: return WICBitmapTransformRotate90;
    case 7: return static_cast<WICBitmapTransformOptions>(WICBitmapTransformRotate270 | WICBitmapTransformFlipHorizontal);
    default: return WICBitmapTransformRotate270;  // 8
  }
}

std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

bool IsEmptyRect(UINT width, UINT height) { return width == 0 || height == 0; }

}  // namespace

d2dResourceFactory::~d2dResourceFactory() {
  m_wicFactory.Reset();
  m_dwriteFactory.Reset();
  m_d2dFactory.Reset();
}

bool d2dResourceFactory::GetD2DFactory(ID2D1Factory** out) {
  if (!m_d2dFactory) {
    ComPtr<ID2D1Factory> factory;
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, factory.GetAddressOf()))) return false;
    m_d2dFactory = factory;
  }
  if (out) {
    *out = m_d2dFactory.Get();
    (*out)->AddRef();
  }
  return true;
}

bool d2dResourceFactory::GetDWriteFactory(IDWriteFactory** out) {
  if (!m_dwriteFactory) {
    ComPtr<IUnknown> unknown;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), &unknown)))
      return false;
    ComPtr<IDWriteFactory> factory;
    if (FAILED(unknown.As(&factory))) return false;
    m_dwriteFactory = factory;
  }
  if (out) {
    *out = m_dwriteFactory.Get();
    (*out)->AddRef();
  }
  return true;
}

bool d2dResourceFactory::GetWICFactory(IWICImagingFactory** out) {
  if (!m_wicFactory) {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&factory))))
      return false;
    m_wicFactory = factory;
  }
  if (out) {
    *out = m_wicFactory.Get();
    (*out)->AddRef();
  }
  return true;
}

HMODULE d2dResourceFactory::GetResourceModule() const {
  return m_resourceModule ? m_resourceModule : AfxGetResourceHandle();
}

bool d2dResourceFactory::LoadBitmapFromFile(ID2D1RenderTarget* target, const std::wstring& path,
                                            ID2D1Bitmap** out) {
  if (!target || !out) return false;
  ComPtr<IWICBitmapSource> source;
  if (CreateBitmapSourceFromFile(path, &source) <= 0) return false;
  ComPtr<ID2D1Bitmap> bitmap;
  if (FAILED(target->CreateBitmapFromWicBitmap(source.Get(), nullptr, &bitmap))) return false;
  *out = bitmap.Detach();
  return true;
}

bool d2dResourceFactory::LoadBitmapFromResource(ID2D1RenderTarget* target, int resourceId,
                                                ID2D1Bitmap** out, const wchar_t* resourceType) {
  if (!target || !out || !resourceType) return false;
  HMODULE module = GetResourceModule();
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(resourceId), resourceType);
  if (!info) return false;
  DWORD size = SizeofResource(module, info);
  if (size == 0) return false;
  HGLOBAL loaded = LoadResource(module, info);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return false;
  GlobalBlock block(bytes, size);
  if (!block.Get()) return false;
  ComPtr<IWICBitmapSource> source;
  if (!CreateBitmapSourceFromStream(block.Get(), &source)) return false;
  ComPtr<ID2D1Bitmap> bitmap;
  if (FAILED(target->CreateBitmapFromWicBitmap(source.Get(), nullptr, &bitmap))) return false;
  *out = bitmap.Detach();
  return true;
}

bool d2dResourceFactory::LoadWicBitmapFromMemory(const void* bytes, size_t count, IWICBitmap** out) {
  if (!out) return false;
  ComPtr<IWICImagingFactory> factory;
  if (!GetWICFactory(&factory)) return false;
  GlobalBlock block(bytes, count);
  if (!block.Get()) return false;
  ComPtr<IWICBitmapSource> source;
  if (!CreateBitmapSourceFromStream(block.Get(), &source)) return false;
  // Cache on load copies the pixels, so the block may go when we return.
  ComPtr<IWICBitmap> bitmap;
  if (FAILED(factory->CreateBitmapFromSource(source.Get(), WICBitmapCacheOnLoad, &bitmap))) return false;
  *out = bitmap.Detach();
  return true;
}

int d2dResourceFactory::CreateBitmapSourceFromFile(const std::wstring& path, IWICBitmapSource** out) {
  if (!out) return 0;
  ComPtr<IWICImagingFactory> factory;
  if (!GetWICFactory(&factory)) return 0;
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnLoad, &decoder)))
    return 0;
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return 0;
  int orientation = ReadOrientation(frame.Get());
  ComPtr<IWICFormatConverter> converter;
  if (!ConvertToPremultiplied(factory.Get(), frame.Get(), &converter)) return 0;
  if (orientation < 2 || orientation > 8) {
    *out = converter.Detach();
    return 1;
  }
  ComPtr<IWICBitmapFlipRotator> rotator;
  if (FAILED(factory->CreateBitmapFlipRotator(&rotator))) return 0;
  if (FAILED(rotator->Initialize(converter.Get(), UprightTransform(orientation)))) return 0;
  *out = rotator.Detach();
  return orientation;
}

bool d2dResourceFactory::CreateBitmapSourceFromStream(HGLOBAL block, IWICBitmapSource** out) {
  if (!block || !out) return false;
  ComPtr<IWICImagingFactory> factory;
  if (!GetWICFactory(&factory)) return false;
  ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(block, FALSE, &stream))) return false;
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad, &decoder)))
    return false;
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return false;
  ComPtr<IWICFormatConverter> converter;
  if (!ConvertToPremultiplied(factory.Get(), frame.Get(), &converter)) return false;
  *out = converter.Detach();
  return true;
}

bool d2dResourceFactory::EncodeToStream(IWICBitmapSource* source, IStream* stream, REFGUID container) {
  ComPtr<IWICImagingFactory> factory;
  if (!source || !stream || !GetWICFactory(&factory)) return false;
  ComPtr<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(container, nullptr, &encoder))) return false;
  if (FAILED(encoder->Initialize(stream, WICBitmapEncoderNoCache))) return false;
  ComPtr<IWICBitmapFrameEncode> frame;
  if (FAILED(encoder->CreateNewFrame(&frame, nullptr))) return false;
  if (FAILED(frame->Initialize(nullptr))) return false;
  UINT width = 0, height = 0;
  if (FAILED(source->GetSize(&width, &height)) || IsEmptyRect(width, height)) return false;
  if (FAILED(frame->SetSize(width, height))) return false;
  double dpiX = 0, dpiY = 0;
  if (SUCCEEDED(source->GetResolution(&dpiX, &dpiY))) {
    if (FAILED(frame->SetResolution(dpiX == 0 ? 96.0 : dpiX, dpiY == 0 ? 96.0 : dpiY))) return false;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;  // the encoder may pick a neighbour
  if (FAILED(frame->SetPixelFormat(&format))) return false;
  if (FAILED(frame->WriteSource(source, nullptr))) return false;
  if (FAILED(frame->Commit())) return false;
  return SUCCEEDED(encoder->Commit());
}

// Writes into a new file beside the destination and moves it into place only when the
// whole picture was written, so a failure never leaves a broken picture behind.
bool d2dResourceFactory::EncodeFile(IWICBitmapSource* source, const std::wstring& path,
                                    REFGUID container) {
  if (!source || path.empty()) return false;
  ComPtr<IWICImagingFactory> factory;
  if (!GetWICFactory(&factory)) return false;
  wchar_t temp[MAX_PATH] = {};
  if (!GetTempFileNameW(FolderOf(path).c_str(), L"wic", 0, temp)) return false;
  bool ok = false;
  {
    ComPtr<IWICStream> stream;
    ok = SUCCEEDED(factory->CreateStream(&stream)) &&
         SUCCEEDED(stream->InitializeFromFilename(temp, GENERIC_READ | GENERIC_WRITE)) &&
         EncodeToStream(source, stream.Get(), container);
  }
  if (ok) ok = MoveFileExW(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
  if (!ok) DeleteFileW(temp);
  return ok;
}

bool d2dResourceFactory::EncodeMemory(IWICBitmapSource* source, std::vector<BYTE>* out, REFGUID container) {
  if (!source || !out) return false;
  ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return false;
  if (!EncodeToStream(source, stream.Get(), container)) return false;
  HGLOBAL block = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.Get(), &block))) return false;
  STATSTG stat = {};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
  size_t size = static_cast<size_t>(stat.cbSize.QuadPart);
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (!bytes && size) return false;
  out->assign(bytes, bytes + size);
  GlobalUnlock(block);
  return true;
}

bool d2dResourceFactory::EncodePngFile(IWICBitmapSource* source, const std::wstring& path) {
  return EncodeFile(source, path, GUID_ContainerFormatPng);
}

bool d2dResourceFactory::EncodeJpegFile(IWICBitmapSource* source, const std::wstring& path) {
  return EncodeFile(source, path, GUID_ContainerFormatJpeg);
}

bool d2dResourceFactory::EncodePng(IWICBitmapSource* source, std::vector<BYTE>* out) {
  return EncodeMemory(source, out, GUID_ContainerFormatPng);
}

bool d2dResourceFactory::EncodeJpeg(IWICBitmapSource* source, std::vector<BYTE>* out) {
  return EncodeMemory(source, out, GUID_ContainerFormatJpeg);
}

bool d2dResourceFactory::SaveBitmapAsPng(const void* pixels, size_t byteCount, UINT width, UINT height,
                                         UINT stride, const std::wstring& path) {
  if (!pixels || byteCount == 0 || IsEmptyRect(width, height) || path.empty()) return false;
  // The rows must lie inside the given bytes (24-bit pixels, stride per row).
  if (stride < static_cast<unsigned long long>(width) * 3 ||
      static_cast<unsigned long long>(stride) * height > byteCount || byteCount > 0xFFFFFFFFu)
    return false;
  ComPtr<IWICImagingFactory> factory;
  if (!GetWICFactory(&factory)) return false;
  wchar_t temp[MAX_PATH] = {};
  if (!GetTempFileNameW(FolderOf(path).c_str(), L"wic", 0, temp)) return false;
  bool ok = false;
  {
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    ok = SUCCEEDED(factory->CreateStream(&stream)) &&
         SUCCEEDED(stream->InitializeFromFilename(temp, GENERIC_READ | GENERIC_WRITE)) &&
         SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
         SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
         SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
         SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetResolution(96.0, 96.0)) &&
         SUCCEEDED(frame->SetPixelFormat(&format)) &&
         SUCCEEDED(frame->WritePixels(height, stride, static_cast<UINT>(byteCount),
                                      static_cast<BYTE*>(const_cast<void*>(pixels)))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  }
  if (ok) ok = MoveFileExW(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
  if (!ok) DeleteFileW(temp);
  return ok;
}
