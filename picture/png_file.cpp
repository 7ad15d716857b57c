// PNG files on disk: folders made first, nothing left behind on failure.
#include <windows.h>
#include <imagehlp.h>

#include <cstdio>

#include "picture/image.h"
#include "picture/pngcodec.h"

bool EncodePng(const BITMAPINFOHEADER* header, const void* pixels, const char* path, bool withAlpha) {
  if (header == nullptr || pixels == nullptr || path == nullptr || path[0] == '\0') return false;
  if (withAlpha && header->biBitCount != 32) return false;
  if (!MakeSureDirectoryPathExists(path)) return false;
  FILE* file = fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = WritePngStream(reinterpret_cast<const DibHeader*>(header), pixels, withAlpha, file);
  if (fflush(file) != 0 || ferror(file)) ok = false;
  if (fclose(file) != 0) ok = false;
  if (!ok) DeleteFileA(path);
  return ok;
}

bool WriteDibAsPng(const void* dib, const char* path, bool withAlpha) {
  if (dib == nullptr) return false;
  const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(dib);
  return EncodePng(header, GetDibBits(header), path, withAlpha);
}
