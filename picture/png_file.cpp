// PNG files on disk: folders made first, nothing left behind on failure. Files are
// opened with the ANSI file functions, so CP932 folder names work as everywhere else.
#include <windows.h>
#include <imagehlp.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "picture/image.h"
#include "picture/pngcodec.h"

namespace {

// Collects libpng's small writes into 64 KB blocks.
struct FileSink {
  HANDLE file;
  uint8_t buffer[65536];
  size_t used;
  bool failed;

  bool Flush() {
    if (used == 0 || failed) return !failed;
    DWORD written = 0;
    if (!WriteFile(file, buffer, static_cast<DWORD>(used), &written, nullptr) || written != used)
      failed = true;
    used = 0;
    return !failed;
  }
  static bool Write(void* context, const void* data, size_t size) {
    FileSink* sink = static_cast<FileSink*>(context);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0 && !sink->failed) {
      size_t n = std::min(size, sizeof sink->buffer - sink->used);
      memcpy(sink->buffer + sink->used, p, n);
      sink->used += n;
      p += n;
      size -= n;
      if (sink->used == sizeof sink->buffer) sink->Flush();
    }
    return !sink->failed;
  }
};

}  // namespace

bool EncodePng(const BITMAPINFOHEADER* header, const void* pixels, const char* path, bool withAlpha,
               uint32_t transparentColour) {
  if (header == nullptr || pixels == nullptr || path == nullptr || path[0] == '\0') return false;
  if (withAlpha && header->biBitCount != 32) return false;
  if (!MakeSureDirectoryPathExists(path)) return false;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FileSink* sink = new (std::nothrow) FileSink();
  bool ok = false;
  if (sink != nullptr) {
    sink->file = file;
    PngSink out = {&FileSink::Write, sink};
    ok = WritePngStream(reinterpret_cast<const DibHeader*>(header), pixels, withAlpha, &out,
                        transparentColour);
    ok = sink->Flush() && ok;
    delete sink;
  }
  if (!CloseHandle(file)) ok = false;
  if (!ok) DeleteFileA(path);
  return ok;
}

bool WriteDibAsPng(const void* dib, const char* path, bool withAlpha) {
  if (dib == nullptr) return false;
  const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(dib);
  return EncodePng(header, GetDibBits(header), path, withAlpha);
}
