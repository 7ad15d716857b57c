// The camera's graph on DirectShow: the source filter of a video input device, the video
// mixing renderer 9 in windowless mode, joined by the capture graph builder. The only
// file of the program that includes the DirectShow headers.
#include <windows.h>
#include <d3d9.h>
#include <dshow.h>
#include <vmr9.h>

#include <cstring>

#include "directshow/mediatype.h"
#include "picture/dib.h"
#include "teacher/tools/CameraGraph.h"

namespace {

CameraFormat Describe(const AM_MEDIA_TYPE& type) {
  CameraFormat format;
  format.videoMajor = IsEqualGUID(type.majortype, MEDIATYPE_Video) != 0;
  format.videoInfoHeader = IsEqualGUID(type.formattype, FORMAT_VideoInfo) != 0;
  format.hasFormatBlock = type.pbFormat != nullptr;
  format.formatSize = type.cbFormat;
  format.subtype = type.subtype;
  return format;
}

class DirectShowCameraGraph : public CameraGraph {
 public:
  ~DirectShowCameraGraph() override { Release(); }

  bool CreateGraph() override {
    return SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                      reinterpret_cast<void**>(&m_graph)));
  }

  bool ListDevices(std::vector<std::string>* paths) override {
    ReleaseMonikers();
    paths->clear();
    ICreateDevEnum* devices = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices))))
      return false;
    IEnumMoniker* monikers = nullptr;
    // S_FALSE and no enumerator: the category has no device.
    HRESULT hr = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
    devices->Release();
    if (hr != S_OK || monikers == nullptr) return false;
    IMoniker* moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
      std::string path;
      if (ReadDevicePath(moniker, &path)) {
        paths->push_back(path);
        m_monikers.push_back(moniker);
      } else {
        moniker->Release();
      }
    }
    monikers->Release();
    return true;
  }

  bool BindDevice(size_t index) override {
    if (index >= m_monikers.size()) return false;
    SafeRelease(m_source);
    return SUCCEEDED(m_monikers[index]->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                     reinterpret_cast<void**>(&m_source)));
  }

  bool AddSource() override { return m_source && SUCCEEDED(m_graph->AddFilter(m_source, L"Source")); }

  bool CreateRenderer() override {
    return SUCCEEDED(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                      reinterpret_cast<void**>(&m_renderer)));
  }
  bool AddRenderer() override { return SUCCEEDED(m_graph->AddFilter(m_renderer, L"VMR9")); }
  bool GetRendererConfig() override {
    return SUCCEEDED(m_renderer->QueryInterface(IID_IVMRFilterConfig9, reinterpret_cast<void**>(&m_config)));
  }
  bool ConfigureRenderer() override {
    return SUCCEEDED(m_config->SetNumberOfStreams(1)) && SUCCEEDED(m_config->SetRenderingMode(VMR9Mode_Windowless));
  }
  bool GetWindowlessControl() override {
    return SUCCEEDED(
        m_renderer->QueryInterface(IID_IVMRWindowlessControl9, reinterpret_cast<void**>(&m_windowless)));
  }
  bool SetVideoWindow(HWND window) override {
    return SUCCEEDED(m_windowless->SetVideoClippingWindow(window)) && SUCCEEDED(m_windowless->SetBorderColor(0));
  }
  bool SetLetterbox() override { return SUCCEEDED(m_windowless->SetAspectRatioMode(VMR9ARMode_LetterBox)); }

  bool CreateCaptureBuilder() override {
    return SUCCEEDED(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_ICaptureGraphBuilder2, reinterpret_cast<void**>(&m_builder)));
  }
  bool SetBuilderGraph() override { return SUCCEEDED(m_builder->SetFiltergraph(m_graph)); }
  bool FindStreamConfig() override {
    return SUCCEEDED(m_builder->FindInterface(&PIN_CATEGORY_CAPTURE, nullptr, m_source, IID_IAMStreamConfig,
                                              reinterpret_cast<void**>(&m_streamConfig)));
  }

  bool GetCapabilityCount(int* count, int* size) override {
    return SUCCEEDED(m_streamConfig->GetNumberOfCapabilities(count, size));
  }

  bool GetCapability(int index, CameraFormat* format) override {
    AM_MEDIA_TYPE* type = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps = {};
    if (FAILED(m_streamConfig->GetStreamCaps(index, &type, reinterpret_cast<BYTE*>(&caps))) || type == nullptr)
      return false;
    *format = Describe(*type);
    format->width = caps.InputSize.cx;
    format->height = caps.InputSize.cy;
    DeleteMediaType(type);
    return true;
  }

  bool SetFormat(int index) override {
    AM_MEDIA_TYPE* type = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps = {};
    if (FAILED(m_streamConfig->GetStreamCaps(index, &type, reinterpret_cast<BYTE*>(&caps))) || type == nullptr)
      return false;
    bool ok = SUCCEEDED(m_streamConfig->SetFormat(type));
    DeleteMediaType(type);
    return ok;
  }

  bool GetCurrentFormat(CameraFormat* format) override {
    AM_MEDIA_TYPE* type = nullptr;
    if (FAILED(m_streamConfig->GetFormat(&type)) || type == nullptr) return false;
    *format = Describe(*type);
    if (format->videoInfoHeader && type->pbFormat != nullptr && type->cbFormat >= sizeof(VIDEOINFOHEADER)) {
      const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
      format->width = info->bmiHeader.biWidth;
      format->height = info->bmiHeader.biHeight;
    }
    DeleteMediaType(type);
    return true;
  }

  bool RenderStream() override {
    return SUCCEEDED(m_builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, m_source, nullptr, m_renderer));
  }
  bool GetMediaControl() override {
    return SUCCEEDED(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_mediaControl)));
  }

  void EndBuilding() override {
    SafeRelease(m_streamConfig);
    SafeRelease(m_builder);
    SafeRelease(m_config);
    ReleaseMonikers();
  }

  bool HasMediaControl() const override { return m_mediaControl != nullptr; }
  bool Run() override { return m_mediaControl && SUCCEEDED(m_mediaControl->Run()); }
  bool Pause() override { return m_mediaControl && SUCCEEDED(m_mediaControl->Pause()); }

  void Release() override {
    if (m_mediaControl) m_mediaControl->Stop();
    EndBuilding();
    SafeRelease(m_mediaControl);
    SafeRelease(m_windowless);
    SafeRelease(m_renderer);
    SafeRelease(m_source);
    SafeRelease(m_graph);
  }

  void SetVideoPosition(const RECT& destination) override {
    if (m_windowless) m_windowless->SetVideoPosition(nullptr, &destination);
  }
  void RepaintVideo(HWND window, HDC dc) override {
    if (m_windowless) m_windowless->RepaintVideo(window, dc);
  }
  void DisplayModeChanged() override {
    if (m_windowless) m_windowless->DisplayModeChanged();
  }

  bool GetCurrentImage(std::vector<uint8_t>* dib) override {
    if (m_windowless == nullptr) return false;
    BYTE* image = nullptr;
    if (FAILED(m_windowless->GetCurrentImage(&image)) || image == nullptr) return false;
    // The block is the header followed by the rest of the packed DIB; its size follows
    // from the header (0 for one no picture of the program may have).
    const uint32_t size = GetDibImageSize(reinterpret_cast<const DibHeader*>(image));
    if (size != 0) dib->assign(image, image + size);
    CoTaskMemFree(image);
    return size != 0;
  }

 private:
  static bool ReadDevicePath(IMoniker* moniker, std::string* path) {
    IPropertyBag* bag = nullptr;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))))
      return false;
    VARIANT value;
    VariantInit(&value);
    bool ok = SUCCEEDED(bag->Read(L"DevicePath", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal;
    if (ok) {
      int n = WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, nullptr, 0, nullptr, nullptr);
      std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
      if (n > 0) WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, &text[0], n, nullptr, nullptr);
      if (!text.empty()) text.pop_back();  // the terminating NUL
      *path = text;
    }
    VariantClear(&value);
    bag->Release();
    return ok;
  }

  void ReleaseMonikers() {
    for (IMoniker* m : m_monikers) m->Release();
    m_monikers.clear();
  }

  IGraphBuilder* m_graph = nullptr;
  IBaseFilter* m_source = nullptr;
  IBaseFilter* m_renderer = nullptr;
  IVMRFilterConfig9* m_config = nullptr;
  IVMRWindowlessControl9* m_windowless = nullptr;
  ICaptureGraphBuilder2* m_builder = nullptr;
  IAMStreamConfig* m_streamConfig = nullptr;
  IMediaControl* m_mediaControl = nullptr;
  std::vector<IMoniker*> m_monikers;
};

}  // namespace

std::unique_ptr<CameraGraph> MakeDirectShowCameraGraph() { return std::make_unique<DirectShowCameraGraph>(); }
