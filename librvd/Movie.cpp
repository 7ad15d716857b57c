/*
 * Fetches one video frame through DirectShow as a bitmap header followed directly by the pixel
 * data. GrabFrame first connects source, sample grabber and null renderer itself; if that fails,
 * it has DirectShow render the file and then swaps the visible renderer for a null one. Both ways
 * end in RunAndFetch, which runs the graph and fills m_frame. COM must already be initialised on
 * the calling thread.
 */
#include "librvd/Movie.h"

#include <dshow.h>
#include <qedit.h>

#include <cstring>

#include "directshow/mediatype.h"

FrameGrabFunction g_frameGrabber = &GrabFrameWithMovie;

bool GrabFrameWithMovie(const char* path, MemBuffer* frame) {
  Movie movie;
  // The frame belongs to the local Movie, so it is copied out before that is destroyed. A failed
  // grab leaves the caller's buffer untouched.
  if (!movie.GrabFrame(path)) return false;
  if (!frame->Resize(movie.m_frame.m_size)) return false;
  memcpy(frame->m_data, movie.m_frame.m_data, movie.m_frame.m_size);
  return true;
}

namespace {

// The grabber's media type: video, its subtype by the screen's colour depth.
GUID SubtypeForScreen() {
  HDC screen = GetDC(nullptr);
  // Without a screen context 24 bits are assumed; depths not listed below end at RGB24 as well.
  int bits = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) : 24;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  switch (bits) {
    case 8: return MEDIASUBTYPE_RGB8;
    case 16: return MEDIASUBTYPE_RGB555;
    case 32: return MEDIASUBTYPE_RGB32;
    default: return MEDIASUBTYPE_RGB24;
  }
}

// The grabber and the null renderer of the system's editing services.
const CLSID kSampleGrabber = {0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
const CLSID kNullRenderer = {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
// {04FE9017-F873-410E-871E-AB91661A4EF7}
const CLSID kOptionalDecoder = {0x04FE9017, 0xF873, 0x410E, {0x87, 0x1E, 0xAB, 0x91, 0x66, 0x1A, 0x4E, 0xF7}};

// On success the caller owns two references, the filter and its grabber interface, and must
// release both.
bool MakeGrabber(IBaseFilter** filter, ISampleGrabber** grabber) {
  if (FAILED(CoCreateInstance(kSampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                              reinterpret_cast<void**>(filter))))
    return false;
  if (FAILED((*filter)->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(grabber)))) {
    SafeRelease(*filter);
    return false;
  }
  // Has to be set before the pins are connected, since it limits what the grabber accepts and so
  // makes the graph convert to this subtype. The format type stays open, which is why RunAndFetch
  // checks it.
  AM_MEDIA_TYPE type = {};
  type.majortype = MEDIATYPE_Video;
  type.subtype = SubtypeForScreen();
  (*grabber)->SetMediaType(&type);
  return true;
}

}  // namespace

// Manual reset and signalled from the start, so destroying a Movie that has grabbed nothing does
// not wait.
Movie::Movie() { m_doneEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr); }

Movie::~Movie() {
  if (m_doneEvent != nullptr) {
    // Waits for a GrabFrame still running on another thread, which signals the event when it ends.
    WaitForSingleObject(m_doneEvent, INFINITE);
    CloseHandle(m_doneEvent);
  }
}

bool Movie::GrabFrame(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  // With length -1 the count includes the terminator: "a.avi" gives n = 6, and the string is cut
  // back to 5 after the conversion.
  int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, path, -1, nullptr, 0);
  if (n <= 0) return false;
  m_fileName.assign(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, path, -1, &m_fileName[0], n);
  m_fileName.resize(static_cast<size_t>(n - 1));
  if (m_doneEvent != nullptr) ResetEvent(m_doneEvent);
  // The second graph is built if the first fails at any step, including its run. The event is
  // signalled for either result, or the destructor would wait forever.
  bool ok = BuildGrabberGraph() || BuildRendererGraph();
  if (m_doneEvent != nullptr) SetEvent(m_doneEvent);
  return ok;
}

// Returns the first pin of the direction that offers the major type, or else the first that offers
// some type at all. A file source may offer just a byte stream; Connect can then put a splitter
// and decoder in between. The caller must release the returned pin.
IPin* Movie::FindPin(IBaseFilter* filter, int direction, const GUID* majorType) {
  if (filter == nullptr) return nullptr;
  IEnumPins* pins = nullptr;
  if (FAILED(filter->EnumPins(&pins)) || pins == nullptr) return nullptr;
  IPin* found = nullptr;
  IPin* anyTyped = nullptr;
  IPin* pin = nullptr;
  while (found == nullptr && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == static_cast<PIN_DIRECTION>(direction)) {
      if (majorType == nullptr) {
        found = pin;
        // Clearing pin hands its reference to the result, so the release at the end of the loop
        // does not drop it.
        pin = nullptr;
      } else {
        IEnumMediaTypes* types = nullptr;
        if (SUCCEEDED(pin->EnumMediaTypes(&types)) && types != nullptr) {
          AM_MEDIA_TYPE* type = nullptr;
          bool offersAny = false;
          while (found == nullptr && types->Next(1, &type, nullptr) == S_OK) {
            offersAny = true;
            // Compared first, because the next call frees the type.
            bool match = type->majortype == *majorType;
            DeleteMediaType(type);
            if (match) {
              found = pin;
              pin = nullptr;
            }
          }
          types->Release();
          if (pin != nullptr && offersAny && anyTyped == nullptr) {
            anyTyped = pin;
            pin = nullptr;
          }
        }
      }
    }
    SafeRelease(pin);
  }
  pins->Release();
  if (found != nullptr) {
    SafeRelease(anyTyped);
    return found;
  }
  return anyTyped;
}

bool Movie::RunAndFetch(IGraphBuilder* graph, ISampleGrabber* grabber) {
  // Buffering is needed for GetCurrentBuffer to have a sample to return; one-shot mode ends the
  // run after the first sample.
  grabber->SetBufferSamples(TRUE);
  grabber->SetOneShot(TRUE);
  IMediaControl* control = nullptr;
  IMediaEvent* events = nullptr;
  bool ok = false;
  if (SUCCEEDED(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control))) &&
      SUCCEEDED(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)))) {
    if (SUCCEEDED(control->Run())) {
      long code = 0;
      // Bounded: a graph that never completes must not hang the caller.
      bool completed = events->WaitForCompletion(static_cast<long>(kMovieGraphTimeoutMs), &code) == S_OK;
      // Stopped after a timeout too. GetState gives the graph up to 500 ms to finish stopping
      // before the buffer is read or the filters are released.
      control->Stop();
      OAFilterState state;
      control->GetState(500, &state);
      if (completed) {
        AM_MEDIA_TYPE type = {};
        if (SUCCEEDED(grabber->GetConnectedMediaType(&type))) {
          if (type.formattype == FORMAT_VideoInfo && type.pbFormat != nullptr &&
              type.cbFormat >= sizeof(VIDEOINFOHEADER)) {
            const BITMAPINFOHEADER& header = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
            long headerSize = static_cast<long>(header.biSize);
            long bytes = static_cast<long>(type.lSampleSize);
            // Some types give no sample size, so the header's image size stands in. A 320 x 240
            // frame at 24 bits has 230400 bytes and, with a 40-byte header, fills 230440.
            if (bytes <= 0) bytes = static_cast<long>(header.biSizeImage);
            if (headerSize >= static_cast<long>(sizeof(BITMAPINFOHEADER)) && bytes > 0 &&
                m_frame.Resize(static_cast<size_t>(headerSize) + static_cast<size_t>(bytes))) {
              memcpy(m_frame.m_data, &header, static_cast<size_t>(headerSize));
              long size = bytes;
              ok = SUCCEEDED(grabber->GetCurrentBuffer(
                  &size, reinterpret_cast<long*>(m_frame.m_data + headerSize)));
              // A size of zero keeps a header without pixels from passing as a frame.
              if (!ok) m_frame.m_size = 0;
            }
          }
          // The header lies inside this type's format block, so it had to be copied before the
          // block is freed.
          FreeMediaType(type);
        }
      }
    }
  }
  SafeRelease(events);
  SafeRelease(control);
  return ok;
}

// Each failing step breaks out to the shared clean-up, which works because the pointers start as
// null.
bool Movie::BuildGrabberGraph() {
  IGraphBuilder* graph = nullptr;
  IBaseFilter* source = nullptr;
  IBaseFilter* decoder = nullptr;
  IBaseFilter* grabberFilter = nullptr;
  ISampleGrabber* grabber = nullptr;
  IBaseFilter* renderer = nullptr;
  IPin* out = nullptr;
  IPin* in = nullptr;
  bool ok = false;
  bool grabberAdded = false;
  do {
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph))))
      break;
    if (FAILED(graph->AddSourceFilter(m_fileName.c_str(), L"Source", &source))) break;
    // Optional: if the decoder is not installed the graph goes on without it. Once added, it is
    // among the filters Connect can try between source and grabber.
    if (SUCCEEDED(CoCreateInstance(kOptionalDecoder, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&decoder))))
      graph->AddFilter(decoder, L"ffdshow video decoder");
    if (!MakeGrabber(&grabberFilter, &grabber)) break;
    if (FAILED(graph->AddFilter(grabberFilter, L"Sample Grabber"))) break;
    grabberAdded = true;
    out = FindPin(source, PINDIR_OUTPUT, &MEDIATYPE_Video);
    in = FindPin(grabberFilter, PINDIR_INPUT, nullptr);
    if (out == nullptr || in == nullptr || FAILED(graph->Connect(out, in))) break;
    // Both variables are used again for the next pair of pins, so the first references must go
    // here.
    SafeRelease(out);
    SafeRelease(in);
    // The null renderer completes the stream and discards the samples, so no video window appears.
    if (FAILED(CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&renderer))))
      break;
    if (FAILED(graph->AddFilter(renderer, L"NULL Renderer"))) break;
    out = FindPin(grabberFilter, PINDIR_OUTPUT, nullptr);
    in = FindPin(renderer, PINDIR_INPUT, nullptr);
    if (out == nullptr || in == nullptr || FAILED(graph->Connect(out, in))) break;
    ok = RunAndFetch(graph, grabber);
  } while (false);
  // Applies to success and failure alike, so a first attempt that fails after this point adds half
  // a second before the second graph is tried.
  if (grabberAdded) Sleep(500);
  SafeRelease(out);
  SafeRelease(in);
  SafeRelease(renderer);
  SafeRelease(grabber);
  SafeRelease(grabberFilter);
  SafeRelease(decoder);
  SafeRelease(source);
  SafeRelease(graph);
  return ok;
}

// Uses a real video renderer to let RenderFile work out the whole chain, then replaces it before
// anything runs.
bool Movie::BuildRendererGraph() {
  IGraphBuilder* graph = nullptr;
  IBaseFilter* video = nullptr;
  IBaseFilter* grabberFilter = nullptr;
  ISampleGrabber* grabber = nullptr;
  IBaseFilter* renderer = nullptr;
  IPin* out = nullptr;
  IPin* in = nullptr;
  bool ok = false;
  do {
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph))))
      break;
    if (FAILED(CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&video))))
      break;
    if (FAILED(graph->AddFilter(video, L"Video Renderer"))) break;
    if (!MakeGrabber(&grabberFilter, &grabber)) break;
    if (FAILED(graph->AddFilter(grabberFilter, L"Sample Grabber"))) break;
    // Renderer and grabber are already in the graph, because RenderFile tries the filters it finds
    // there before adding others.
    if (FAILED(graph->RenderFile(m_fileName.c_str(), nullptr))) break;
    out = FindPin(grabberFilter, PINDIR_OUTPUT, nullptr);
    in = FindPin(video, PINDIR_INPUT, nullptr);
    // Both ends of the link must be disconnected before the grabber's output can be joined to
    // another pin. That output is kept in out for the new connection.
    if (out != nullptr) graph->Disconnect(out);
    if (in != nullptr) graph->Disconnect(in);
    graph->RemoveFilter(video);
    SafeRelease(in);
    if (FAILED(CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&renderer))))
      break;
    if (FAILED(graph->AddFilter(renderer, L"NULL Renderer"))) break;
    in = FindPin(renderer, PINDIR_INPUT, nullptr);
    // RenderFile may have built a chain without the grabber; the run then yields no frame, and the
    // checks in RunAndFetch report failure.
    if (out == nullptr || in == nullptr || FAILED(graph->Connect(out, in))) break;
    ok = RunAndFetch(graph, grabber);
  } while (false);
  SafeRelease(out);
  SafeRelease(in);
  SafeRelease(renderer);
  SafeRelease(grabber);
  SafeRelease(grabberFilter);
  SafeRelease(video);
  SafeRelease(graph);
  return ok;
}
