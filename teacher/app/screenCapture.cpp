/*
 * Turns an area of the screen or a packed DIB into an image file. CaptureScreen works out the
 * rectangle and opens the monitor's device context, from which SaveScreenImage copies into a
 * 24-bit section; SavePackedDib starts from a picture already in memory. Both savers then make an
 * opaque 32-bit copy, choose the extension from the setting and, where that leaves it open, from
 * the colour count, build the path and encode. No state is kept between calls, and the saved
 * result is filled only after a successful encode.
 */
#include "teacher/app/screenCapture.h"

#include <imagehlp.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "classlib/image.h"
#include "picture/dib.h"
#include "picture/image.h"

namespace {

constexpr unsigned kAutoColourLimit = 41000;
constexpr unsigned kMaxColours = 1u << 24;  // a limit at or above it always gives PNG

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool StartsWithNoCase(const std::string& a, const char* prefix) {
  size_t n = strlen(prefix);
  return a.size() >= n && EqualsNoCase(a.substr(0, n), prefix);
}

// The dot is part of the match: "png" or ".jpeg" is not a fixed format, so ColourLimit gives it
// the automatic limit.
bool IsFixedFormat(const std::string& format) {
  return EqualsNoCase(format, ".png") || EqualsNoCase(format, ".jpg") || EqualsNoCase(format, ".bmp");
}

// Owns the GDI objects of one capture.
struct CaptureObjects {
  HDC mem = nullptr;
  HBITMAP section = nullptr;
  HGDIOBJ old = nullptr;
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first, then the context goes, then the section. Members still null are skipped, which
  // lets a capture return at any step.
  ~CaptureObjects() {
    if (mem != nullptr) {
      if (old != nullptr) SelectObject(mem, old);
      DeleteDC(mem);
    }
    if (section != nullptr) DeleteObject(section);
  }
};

// The 24-bit section's pixels as a packed 32-bit DIB, every pixel opaque. A row loop:
// a second section and a block copy into it cost more than the rest of a save.
bool OpaqueCopy32(HBITMAP section, MemBuffer* out) {
  // GDI may still hold batched drawing; without the flush the bits read directly below could lack
  // the copy made just before.
  GdiFlush();
  DIBSECTION ds;
  if (GetObject(section, sizeof ds, &ds) != sizeof ds || ds.dsBm.bmBits == nullptr || ds.dsBmih.biBitCount != 24)
    return false;
  const int width = ds.dsBmih.biWidth;
  const int height = ds.dsBmih.biHeight < 0 ? -ds.dsBmih.biHeight : ds.dsBmih.biHeight;
  // Rows of 24 bits are padded to a multiple of four bytes, rows of 32 bits need no padding: at
  // width 5 the source advances 16 bytes a row (15 of them colour) and the target 20.
  const uint64_t sourceStride = DibStride(width, 24);
  const uint64_t bytes = 4ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (!out->Resize(static_cast<size_t>(40 + bytes))) return false;
  // The copied header keeps the sign of biHeight, so the rows can be taken over in their stored
  // order and still be read the right way up.
  BITMAPINFOHEADER header = ds.dsBmih;
  header.biSize = 40;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biClrUsed = 0;
  header.biSizeImage = static_cast<DWORD>(bytes);
  memcpy(out->m_data, &header, 40);
  const uint8_t* source = static_cast<const uint8_t*>(ds.dsBm.bmBits);
  uint8_t* target = out->m_data + 40;
  for (int y = 0; y < height; ++y) {  // the same row order as the section
    const uint8_t* s = source + static_cast<uint64_t>(y) * sourceStride;
    uint8_t* d = target + 4ull * static_cast<uint64_t>(y) * static_cast<uint64_t>(width);
    for (int x = 0; x < width; ++x, s += 3, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 255;
    }
  }
  return true;
}

}  // namespace

unsigned ScreenCapture::ColourLimit(const std::string& format) {
  if (IsFixedFormat(format)) return 0;
  if (StartsWithNoCase(format, "auto:")) {
    // "auto:" with anything but a positive decimal number counts as plain "auto".
    size_t i = 5;
    while (i < format.size() && format[i] == ' ') ++i;
    size_t digits = i;
    uint64_t value = 0;
    while (i < format.size() && isdigit(static_cast<unsigned char>(format[i]))) {
      // Growth stops once the value reaches 2^24, so a long run of digits cannot overflow:
      // "auto:99999999999" stops at 99999999 and is then cut to 2^24.
      if (value < kMaxColours) value = value * 10 + static_cast<unsigned>(format[i] - '0');
      ++i;
    }
    while (i < format.size() && format[i] == ' ') ++i;
    // "auto: 500 " gives 500, while "auto:", "auto:0" and "auto:500x" all give 41000.
    if (i == digits || i != format.size() || value == 0) return kAutoColourLimit;
    return value > kMaxColours ? kMaxColours : static_cast<unsigned>(value);
  }
  return kAutoColourLimit;  // "auto", and anything the settings should not have let through
}

std::string ScreenCapture::ChooseExtension(const std::string& format, const void* pixels, int width,
                                           int height) {
  unsigned limit = ColourLimit(format);
  if (limit == 0) return format;
  if (limit >= kMaxColours) return ".png";
  // One more than the limit is as far as the count has to go. At a limit of 41000, a picture with
  // exactly 41000 colours is still PNG and one with 41001 becomes JPEG.
  return CountColours(pixels, width, height, limit + 1) > limit ? ".jpg" : ".png";
}

std::string ScreenCapture::MakeFileName(int userId, const SYSTEMTIME& t, const std::string& extension) {
  char name[256];
  // The user id is written in hexadecimal, 255 as "ff". A name that would be cut off comes back
  // empty, and MakePath then refuses it.
  int n = snprintf(name, sizeof name, "%x_%4d%02d%02d_%02d%02d%02d%s", static_cast<unsigned>(userId),
                   t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, extension.c_str());
  if (n < 0 || n >= static_cast<int>(sizeof name)) return std::string();
  return name;
}

// The worksheet flag counts only when the target is neither 1 nor 2. The log folder gets no
// separator here because workFolder already ends in one.
std::string ScreenCapture::DestinationFolder(const CaptureSettings& settings) {
  if (settings.target == 1) return settings.boardPath + "\\bd_img";
  if (settings.target == 2) return settings.workFolder + "log";
  if (settings.worksheetFlag) return settings.distributionRoot + "\\dist";
  return settings.selectImagePath;
}

std::string ScreenCapture::MakePath(const CaptureSettings& settings, const std::string& fileName) {
  if (fileName.empty() || fileName.size() > 255) return std::string();
  std::string path = DestinationFolder(settings) + "\\" + fileName;
  // MAX_PATH is 260 with the closing null included, so 259 characters is the longest path let
  // through.
  if (path.size() >= MAX_PATH) return std::string();
  return path;
}

bool ScreenCapture::CanSave(const CaptureSettings& settings) {
  char name[64];
  snprintf(name, sizeof name, "~save%lx_%lx.tmp", GetCurrentProcessId(), GetTickCount());
  const std::string probe = MakePath(settings, name);
  // The folder is made as a PNG save makes it; then a probe made and gone again shows
  // that it takes a new file.
  if (probe.empty() || !MakeSureDirectoryPathExists(probe.c_str())) return false;
  // CREATE_NEW fails on an existing file instead of opening it, so the probe cannot overwrite
  // anything. Closing the handle is what removes the probe.
  HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// Mind the argument order: top comes before left here, while BitBlt takes left first.
bool ScreenCapture::SaveScreenImage(HDC dc, int width, int height, int top, int left,
                                    const CaptureSettings& settings, SavedCapture* saved) {
  SYSTEMTIME now;
  // The time is read before the copy, so the name tells when the capture began, not when encoding
  // ended.
  GetLocalTime(&now);
  if (dc == nullptr || width <= 0 || height <= 0) return false;

  CaptureObjects objects;
  objects.section = CreateDibSection(width, height, 24);
  if (objects.section == nullptr) return false;
  objects.mem = CreateCompatibleDC(dc);
  if (objects.mem == nullptr) return false;
  objects.old = SelectObject(objects.mem, objects.section);
  // CAPTUREBLT takes layered windows along.
  BitBlt(objects.mem, 0, 0, width, height, dc, left, top, SRCCOPY | CAPTUREBLT);

  MemBuffer copy;
  if (!OpaqueCopy32(objects.section, &copy)) return false;
  const DibHeader* header = reinterpret_cast<const DibHeader*>(copy.m_data);
  uint8_t* pixels = GetDibBits(header);

  std::string extension = ChooseExtension(settings.sendImageFormat, pixels, width, height);
  std::string name = MakeFileName(settings.userId, now, extension);
  std::string path = MakePath(settings, name);
  if (path.empty()) return false;

  bool ok;
  // Only the fixed ".png" setting takes this encoder. An automatic choice of ".png" goes through
  // the other branch, which saves the 24-bit section itself.
  if (EqualsNoCase(settings.sendImageFormat, ".png")) {
    ok = EncodePng(reinterpret_cast<const BITMAPINFOHEADER*>(copy.m_data), pixels, path.c_str(), true);
  } else {
    CImage image;
    image.Attach(objects.section);
    SelectObject(objects.mem, objects.old);  // a bitmap selected into a DC cannot be read by the encoder
    objects.old = nullptr;
    ok = SUCCEEDED(image.Save(path.c_str()));
    // The section still belongs to objects; without the detach both owners would delete it.
    image.Detach();
  }
  if (!ok) return false;
  if (saved != nullptr) {
    saved->fileName = name;
    saved->path = path;
  }
  return true;
}

namespace {

// The DIB's picture as 32-bit pixels behind a 40-byte header of its own (rows in the
// DIB's order), or empty.
std::vector<uint8_t> To32BitDib(const void* dib, size_t size) {
  std::vector<uint8_t> out;
  if (dib == nullptr || size < sizeof(DibHeader)) return out;
  const DibHeader* header = static_cast<const DibHeader*>(dib);
  DibLayout layout;
  // The size the header calls for is compared with the bytes given before a pixel is read; a DIB
  // cut short gives an empty result.
  if (!GetDibLayout(header, &layout) || layout.totalSize > size) return out;
  const int width = header->biWidth;
  const int rows = static_cast<int>(layout.rows);
  const size_t stride = static_cast<size_t>(width) * 4;

  DibHeader plain = {};
  plain.biSize = sizeof(DibHeader);
  plain.biWidth = width;
  plain.biHeight = header->biHeight;
  plain.biPlanes = 1;
  plain.biBitCount = 32;
  plain.biCompression = kDibRgb;
  plain.biSizeImage = static_cast<uint32_t>(stride * static_cast<size_t>(rows));
  out.resize(sizeof plain + stride * static_cast<size_t>(rows));
  memcpy(out.data(), &plain, sizeof plain);
  uint8_t* target = out.data() + sizeof plain;
  const uint8_t* source = static_cast<const uint8_t*>(dib) + layout.bitsOffset;

  // Only plain 32-bit rows are copied as they are. Pixels with another compression, such as bit
  // fields, may order their channels differently and so go through GDI.
  if (header->biBitCount == 32 && header->biCompression == kDibRgb) {
    memcpy(target, source, stride * static_cast<size_t>(rows));
    return out;
  }
  // Another format: GDI draws it into a 32-bit section, which comes out bottom-up.
  CaptureObjects objects;
  objects.section = CreateDibSection(width, rows, 32);
  HDC screen = GetDC(nullptr);
  objects.mem = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (objects.section == nullptr || objects.mem == nullptr) return {};
  objects.old = SelectObject(objects.mem, objects.section);
  if (SetDIBitsToDevice(objects.mem, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(rows), 0, 0, 0,
                        static_cast<UINT>(rows), source, static_cast<const BITMAPINFO*>(dib),
                        DIB_RGB_COLORS) == 0)
    return {};
  GdiFlush();
  DIBSECTION section;
  if (GetObject(objects.section, sizeof section, &section) != sizeof section || section.dsBm.bmBits == nullptr)
    return {};
  // The source may have had a negative height for top-down rows. The section's rows run bottom-up,
  // so the height has to be positive or the picture would come out upside down.
  reinterpret_cast<DibHeader*>(out.data())->biHeight = rows;
  memcpy(target, section.dsBm.bmBits, stride * static_cast<size_t>(rows));
  return out;
}

}  // namespace

bool ScreenCapture::SavePackedDib(const void* dib, size_t size, HDC dc, const CaptureSettings& settings,
                                  SavedCapture* saved) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::vector<uint8_t> copy = To32BitDib(dib, size);
  if (copy.empty()) return false;
  BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(copy.data());
  uint8_t* pixels = copy.data() + sizeof(BITMAPINFOHEADER);
  const int width = header->biWidth;
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Whatever the fourth byte held is overwritten, so a source with zero alpha does not become a
  // transparent PNG.
  for (size_t i = 0; i < count; ++i) pixels[4 * i + 3] = 255;

  std::string extension = ChooseExtension(settings.sendImageFormat, pixels, width, height);
  std::string name = MakeFileName(settings.userId, now, extension);
  std::string path = MakePath(settings, name);
  if (path.empty()) return false;

  bool ok;
  if (EqualsNoCase(settings.sendImageFormat, ".png")) {
    ok = EncodePng(header, pixels, path.c_str(), true);
  } else {
    HDC screen = dc != nullptr ? dc : GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, header, CBM_INIT, pixels, reinterpret_cast<BITMAPINFO*>(header),
                                    DIB_RGB_COLORS);
    if (dc == nullptr) ReleaseDC(nullptr, screen);
    if (bitmap == nullptr) return false;
    CImage image;
    image.Attach(bitmap);  // the image deletes it
    ok = SUCCEEDED(image.Save(path.c_str()));
  }
  if (!ok) return false;
  if (saved != nullptr) {
    saved->fileName = name;
    saved->path = path;
  }
  return true;
}

bool ScreenCapture::CaptureScreen(HWND window, int mode, const CaptureSettings& settings,
                                  SavedCapture* saved) {
  HMONITOR monitor;
  RECT area;
  if (window != nullptr && mode <= 0) {
    monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (!GetClientRect(window, &area)) return false;
    // The client rectangle starts at 0,0 of the window; its two corners become screen coordinates
    // here, the same system as the monitor's rectangle below.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  } else {
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
    MONITORINFOEXA info;
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return false;
    if (window != nullptr) {
      if (!GetWindowRect(window, &area)) return false;
    } else if (settings.taskBarCapOn) {
      area = info.rcMonitor;
    } else {
      // Left and top come from the whole monitor, right and bottom from the work area: a 1920 by
      // 1080 monitor with a 40-pixel bar at the bottom gives 1920 by 1040. A bar docked at the
      // left or top stays in the picture.
      area = {info.rcMonitor.left, info.rcMonitor.top, info.rcWork.right, info.rcWork.bottom};
    }
  }
  // Needed for both branches, since the client-area one has not asked for it yet. The size of the
  // extended structure makes the call fill in the device name, which CreateDCA takes.
  MONITORINFOEXA info;
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return false;
  // The monitor's own device context has its origin at the monitor's top-left corner.
  int left = area.left - info.rcMonitor.left;
  // A monitor that begins at x 1920 and an area at x 2020 give left 100; top is worked out
  // likewise.
  int top = area.top - info.rcMonitor.top;
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return false;
  HDC dc = CreateDCA("DISPLAY", info.szDevice, nullptr, nullptr);
  if (dc == nullptr) return false;
  bool ok = SaveScreenImage(dc, width, height, top, left, settings, saved);
  DeleteDC(dc);
  return ok;
}
