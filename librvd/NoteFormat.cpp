/*
 * Turns raw note bytes into numbers and works out page geometry, without keeping any state between
 * calls. ComputePageSize first fits a source size into the default page. ComputePageMapping then
 * takes a page size and combines its scale with the extents already set on the target, using the
 * small fraction helpers so that the products stay within 32 bits. Callers must check the bool
 * results before using the outputs.
 */
#include "librvd/NoteFormat.h"

#include <cstring>
#include <initializer_list>

uint64_t ReadLittleEndian(const uint8_t* data, int n) {
  // Starts at the highest byte, so 34 12 gives 0x12 first and then 0x1234.
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | data[i];
  return v;
}

int64_t FindNoteHeader(const uint8_t* data, size_t size) {
  if (data == nullptr) return -1;
  if (size > kNoteHeaderSize && memcmp(data, "NOTE", 4) == 0) return 0;
  if (size > 2 * kNoteHeaderSize && memcmp(data + kNoteHeaderSize, "NOTE", 4) == 0)
    return static_cast<int64_t>(kNoteHeaderSize);
  return -1;
}

uint32_t PaletteColor(unsigned index) {
  static const uint32_t kPalette[16] = {
      0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
      0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  return index < 16 ? kPalette[index] : 0;
}

bool ComputePageSize(uint32_t sourceWidth, uint32_t sourceHeight, NoteSize* page) {
  if (sourceWidth == 0 || sourceHeight == 0 || sourceWidth > kMaxSourceSide ||
      sourceHeight > kMaxSourceSide)
    return false;
  // The larger ratio wins, so both sides fit: 1236 x 395 gives ratios 2 and 1, and the page
  // becomes 618 x 198 (197.5 rounded up).
  double e = static_cast<double>(sourceWidth) / kDefaultPageWidth;
  double eh = static_cast<double>(sourceHeight) / kDefaultPageHeight;
  if (eh > e) e = eh;
  int w = static_cast<int>(sourceWidth / e + 0.5);
  int h = static_cast<int>(sourceHeight / e + 0.5);
  // Very flat sources end here: 16384 x 1 would give a height of 0.
  if (w < 1 || h < 1) return false;
  page->width = w;
  page->height = h;
  return true;
}

namespace {

int64_t Gcd(int64_t a, int64_t b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    int64_t t = a % b;
    a = b;
    b = t;
  }
  // Returning 1 for two zeros keeps Reduce from dividing by zero. Signs were dropped above, so
  // reduced extents keep their own.
  return a == 0 ? 1 : a;
}

void Reduce(int64_t* a, int64_t* b) {
  int64_t g = Gcd(*a, *b);
  *a /= g;
  *b /= g;
}

int64_t MulDiv64(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  // Rounded like MulDiv: half away from zero.
  long double r = static_cast<long double>(a) * b / c;
  return static_cast<int64_t>(r < 0 ? r - 0.5L : r + 0.5L);
}

bool FitsInt(int64_t v) { return v >= -2147483647LL && v <= 2147483647LL && v != 0; }

}  // namespace

bool ComputePageMapping(NoteSize page, int x, int y, int width, int height, bool center, int wx,
                        int wy, int vx, int vy, PageMapping* out) {
  if (width < 1 || height < 1 || page.width < 1 || page.height < 1) return false;
  if (wx == 0 || wy == 0 || vx == 0 || vy == 0) return false;
  double s = static_cast<double>(width) / page.width;
  double sh = static_cast<double>(height) / page.height;
  if (sh < s) s = sh;
  int dw = static_cast<int>(page.width * s + 0.5);
  int dh = static_cast<int>(page.height * s + 0.5);
  if (dw < 1 || dh < 1) return false;
  int64_t rwx = wx, rvx = vx, rwy = wy, rvy = vy, pw = page.width, rdw = dw, ph = page.height,
          rdh = dh;
  // Cancelling common factors before multiplying keeps the exact ratio with the smallest terms.
  // Page width 618 drawn 309 wide becomes 2 to 1.
  Reduce(&rwx, &rvx);
  Reduce(&rwy, &rvy);
  Reduce(&pw, &rdw);
  Reduce(&ph, &rdh);
  out->dw = dw;
  out->dh = dh;
  out->windowX = rwx * pw;
  out->windowY = rwy * ph;
  out->viewportX = rvx * rdw;
  out->viewportY = rvy * rdh;
  // By now the sizes and extents in out are already written, so their presence does not mean
  // success.
  if (!FitsInt(out->windowX) || !FitsInt(out->windowY) || !FitsInt(out->viewportX) ||
      !FitsInt(out->viewportY))
    return false;
  int64_t ox = x, oy = y;
  if (center) {
    // Centring halves the unused space: height 395 with dh 198 moves the page down by 98.
    ox = x + (static_cast<int64_t>(width) - dw) / 2;
    oy = y + (static_cast<int64_t>(height) - dh) / 2;
  }
  out->originX = MulDiv64(ox, rvx, rwx);
  out->originY = MulDiv64(oy, rvy, rwy);
  return true;
}

// Only the data are folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(const uint8_t* p, size_t n, const char* prefix) {
  size_t len = strlen(prefix);
  if (n < len) return false;
  for (size_t i = 0; i < len; ++i) {
    uint8_t c = p[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
    if (c != static_cast<uint8_t>(prefix[i])) return false;
  }
  return true;
}

FileIconKind ChooseFileIcon(const uint8_t* data, size_t size, const char* type) {
  // Content is tried before the type, and a RIFF of another kind falls through to the type.
  if (data != nullptr && size > 12 && memcmp(data, "RIFF", 4) == 0) {
    if (memcmp(data + 8, "WAV", 3) == 0) return ICON_SOUND;
    if (memcmp(data + 8, "AVI", 3) == 0) return ICON_MOVIE;
  }
  if (type != nullptr) {
    const uint8_t* t = reinterpret_cast<const uint8_t*>(type);
    for (const char* s : {"mid", "wma", "3gp"})
      if (StartsWithNoCase(t, 3, s)) return ICON_SOUND;
    for (const char* s : {"mpg", "asf", "wmv", "mov", "mp4"})
      if (StartsWithNoCase(t, 3, s)) return ICON_MOVIE;
  }
  return ICON_FILE;
}
