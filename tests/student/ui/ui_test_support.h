#pragma once
// Helpers of the framework tests: COM for the test thread, a WIC-bitmap render target
// whose pixels can be read back, a parent that records what reaches it, pictures made
// from a pixel function, and a module holding "PNG" resources built at run time.
#include <windows.h>
#include <d2d1.h>
#include <wincodec.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "student/ui/IEventBridge.h"
#include "student/ui/d2dResourceFactory.h"

namespace ui_test {

class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override { CoUninitialize(); }
};
inline ::testing::Environment* const kComEnvironment =
    ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// Colour of a pixel as 0xAARRGGBB (premultiplied, as the target stores it).
struct Bgra {
  uint8_t b, g, r, a;
  bool Near(uint32_t rgb, int tolerance = 8) const {
    auto close = [&](int v, int want) { return v >= want - tolerance && v <= want + tolerance; };
    return close(r, (rgb >> 16) & 0xFF) && close(g, (rgb >> 8) & 0xFF) && close(b, rgb & 0xFF);
  }
};
inline std::ostream& operator<<(std::ostream& os, const Bgra& c) {
  char text[32];
  std::snprintf(text, sizeof text, "#%02X%02X%02X/%02X", c.r, c.g, c.b, c.a);
  return os << text;
}

// A Direct2D render target over a WIC bitmap, at 96 dots per inch like the windows.
class WicCanvas {
 public:
  WicCanvas(UINT width, UINT height) : m_width(width), m_height(height) {
    ComPtr<IWICImagingFactory> wic;
    ComPtr<ID2D1Factory> d2d;
    if (!theResourceFactory.GetWICFactory(&wic) || !theResourceFactory.GetD2DFactory(&d2d)) return;
    if (FAILED(wic->CreateBitmap(width, height, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, &m_bitmap)))
      return;
    D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
        96.0f, 96.0f);
    d2d->CreateWicBitmapRenderTarget(m_bitmap.Get(), props, &m_target);
  }
  bool Ok() const { return m_target != nullptr; }
  ID2D1RenderTarget* Target() const { return m_target.Get(); }
  IWICBitmap* Bitmap() const { return m_bitmap.Get(); }

  // One frame: cleared to white, then whatever the callback draws.
  HRESULT Frame(const std::function<void(ID2D1RenderTarget*)>& draw, uint32_t clear = 0xFFFFFF) {
    m_target->BeginDraw();
    m_target->Clear(D2D1::ColorF(clear));
    draw(m_target.Get());
    return m_target->EndDraw();
  }

  Bgra Pixel(int x, int y) const {
    Bgra c = {0, 0, 0, 0};
    WICRect rect = {x, y, 1, 1};
    m_bitmap->CopyPixels(&rect, 4, 4, reinterpret_cast<BYTE*>(&c));
    return c;
  }
  // Pixels in the rectangle whose colour is not near the given one.
  int CountNot(uint32_t rgb, int left, int top, int right, int bottom, int tolerance = 24) const {
    std::vector<Bgra> row(static_cast<size_t>(right - left));
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      WICRect rect = {left, y, right - left, 1};
      m_bitmap->CopyPixels(&rect, static_cast<UINT>(row.size() * 4), static_cast<UINT>(row.size() * 4),
                           reinterpret_cast<BYTE*>(row.data()));
      for (const Bgra& c : row)
        if (!c.Near(rgb, tolerance)) ++count;
    }
    return count;
  }
  // The pixels of a rectangle as a mask of "not the background" bits.
  std::vector<bool> Ink(uint32_t background, int left, int top, int right, int bottom) const {
    std::vector<bool> mask;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) mask.push_back(!Pixel(x, y).Near(background, 48));
    return mask;
  }

 private:
  UINT m_width, m_height;
  ComPtr<IWICBitmap> m_bitmap;
  ComPtr<ID2D1RenderTarget> m_target;
};

// Stands in for a scene or a controller above the object under test.
class RecordingParent : public IEventBridge {
 public:
  struct Call {
    int source, code;
    LONG_PTR param;
    void* data;
  };
  D2D_DECLARE_CREATEINSTANCE(RecordingParent)

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override {
    calls.push_back({source, code, param, data});
    if (source == -1 && code == BridgeRequestInvalidate) ++invalidations;
    if (onNotify) return onNotify(source, code, param, data);
    return source == -1 ? 1 : 0;
  }
  // Events (source other than -1) with their code, in order.
  std::vector<Call> Events() const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.source != -1) out.push_back(c);
    return out;
  }
  std::vector<Call> Requests(int code) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.source == -1 && c.code == code) out.push_back(c);
    return out;
  }
  void Clear() {
    calls.clear();
    invalidations = 0;
  }

  std::vector<Call> calls;
  int invalidations = 0;
  std::function<LONG_PTR(int, int, LONG_PTR, void*)> onNotify;
};

// Mouse message coordinates packed as the window procedure gets them.
inline LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// A WIC bitmap whose pixels come from a function of (x, y) giving 0xRRGGBB.
inline ComPtr<IWICBitmap> MakeWicBitmap(UINT width, UINT height, const std::function<uint32_t(int, int)>& rgb) {
  ComPtr<IWICImagingFactory> wic;
  ComPtr<IWICBitmap> bitmap;
  if (!theResourceFactory.GetWICFactory(&wic)) return nullptr;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) pixels[y * width + x] = 0xFF000000u | rgb(static_cast<int>(x), static_cast<int>(y));
  if (FAILED(wic->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat32bppBGRA, width * 4,
                                         static_cast<UINT>(pixels.size() * 4),
                                         reinterpret_cast<BYTE*>(pixels.data()), &bitmap)))
    return nullptr;
  return bitmap;
}

// Encodes with WIC directly (not through the factory under test).
inline std::string EncodeWithWic(IWICBitmapSource* source, REFGUID container) {
  ComPtr<IWICImagingFactory> wic;
  theResourceFactory.GetWICFactory(&wic);
  ComPtr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  UINT w = 0, h = 0;
  source->GetSize(&w, &h);
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(wic->CreateEncoder(container, nullptr, &encoder)) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(w, h)) || FAILED(frame->SetPixelFormat(&format)) ||
      FAILED(frame->WriteSource(source, nullptr)) || FAILED(frame->Commit()) || FAILED(encoder->Commit()))
    return std::string();
  HGLOBAL block = nullptr;
  GetHGlobalFromStream(stream.Get(), &block);
  STATSTG stat = {};
  stream->Stat(&stat, STATFLAG_NONAME);
  const char* bytes = static_cast<const char*>(GlobalLock(block));
  std::string out(bytes, static_cast<size_t>(stat.cbSize.QuadPart));
  GlobalUnlock(block);
  return out;
}

inline std::string SolidPng(UINT width, UINT height, uint32_t rgb) {
  auto bitmap = MakeWicBitmap(width, height, [rgb](int, int) { return rgb; });
  return bitmap ? EncodeWithWic(bitmap.Get(), GUID_ContainerFormatPng) : std::string();
}

inline std::wstring TempDir() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  static LONG counter = 0;
  for (;;) {
    std::wstring path = std::wstring(base) + L"suitest_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                        std::to_wstring(InterlockedIncrement(&counter));
    if (CreateDirectoryW(path.c_str(), nullptr)) return path;
  }
}

inline std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

inline void RemoveDir(const std::wstring& folder) {
  for (const std::wstring& name : FilesIn(folder)) DeleteFileW((folder + L"\\" + name).c_str());
  RemoveDirectoryW(folder.c_str());
}

inline void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

inline std::string ReadFileBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  DWORD size = GetFileSize(file, nullptr), read = 0;
  bytes.resize(size);
  if (size) ReadFile(file, &bytes[0], size, &read, nullptr);
  CloseHandle(file);
  return bytes;
}

// A copy of this test program carrying the given "PNG" resources, loaded as data.
class ResourceModule {
 public:
  explicit ResourceModule(const std::vector<std::pair<int, std::string>>& pngs) {
    m_folder = TempDir();
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    m_path = m_folder + L"\\resources.dll";
    if (!CopyFileW(self, m_path.c_str(), FALSE)) return;
    HANDLE update = BeginUpdateResourceW(m_path.c_str(), FALSE);
    if (!update) return;
    for (const auto& png : pngs)
      UpdateResourceW(update, L"PNG", MAKEINTRESOURCEW(png.first), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                      const_cast<char*>(png.second.data()), static_cast<DWORD>(png.second.size()));
    if (!EndUpdateResourceW(update, FALSE)) return;
    m_module = LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  ~ResourceModule() {
    if (m_module) FreeLibrary(m_module);
    RemoveDir(m_folder);
  }
  HMODULE Get() const { return m_module; }

 private:
  std::wstring m_folder, m_path;
  HMODULE m_module = nullptr;
};

}  // namespace ui_test
