// Picture library speed on full-HD pictures: PNG decode into an Image and encode back,
// each beside the same work done with bare libpng calls, and the "auto" colour count
// beside one plain pass over the pixels.
#include <benchmark/benchmark.h>
#include <png.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "picture/image.h"

namespace {

// Generates two synthetic full-HD bitmaps, a noisy photo and a flat drawing, and feeds the same
// data to the library and to bare libpng. MakeDib builds the pixels, Dib keeps the 24-bit pair for
// the whole run, and PngFile turns them into PNG bytes held in memory for the decoders. The
// encoders start from the bitmaps and write to temporary files, while the colour count uses 32-bit
// versions of the same pictures. Inputs are prepared before the timing loops, and throughput is
// given in pixel bytes, not compressed bytes.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A packed 24-bit DIB: a smooth photo-like scene with sensor noise, or a drawing of
// flat colours, lines and text-like strokes.
std::vector<uint8_t> MakeDib(bool photo, int bits = 24) {
  // Rows are padded to a multiple of four bytes: (1920 * 24 + 31) / 32 * 4 = 5760 for 24 bits, and
  // 7680 for 32 bits. At this width neither needs padding.
  int stride = ((kWidth * bits + 31) / 32) * 4;
  // The 40 bytes are the BITMAPINFOHEADER; with no palette at these depths, the pixels follow it
  // directly.
  std::vector<uint8_t> dib(40 + static_cast<size_t>(stride) * kHeight);
  BITMAPINFOHEADER h = {};
  h.biSize = 40;
  h.biWidth = kWidth;
  h.biHeight = kHeight;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biSizeImage = static_cast<DWORD>(stride) * kHeight;
  memcpy(dib.data(), &h, 40);
  // A fixed seed gives the same noise, and so the same work, in every run.
  uint32_t seed = 12345;
  for (int y = 0; y < kHeight; ++y) {
    // A positive biHeight means a bottom-up bitmap, so picture row 0 goes to the end of the
    // buffer, at row 1079.
    uint8_t* row = dib.data() + 40 + static_cast<size_t>(kHeight - 1 - y) * stride;
    for (int x = 0; x < kWidth; ++x) {
      uint8_t b, g, r;
      if (photo) {
        seed = seed * 1664525u + 1013904223u;
        // Uses the top byte of the generator, as the low bits of such a sequence repeat quickly.
        // The result lies between -4 and 4 and is shared by the three channels.
        int noise = static_cast<int>((seed >> 24) % 9) - 4;
        // v stays between 0.05 and 0.95. The limits below matter for green, whose formula is
        // bounded only by 200 * 0.05 - 30 - 4 = -24; converting a negative double to uint8_t is
        // undefined.
        double v = 0.5 + 0.25 * std::sin(x / 97.0) * std::cos(y / 61.0) + 0.2 * std::sin((x + y) / 300.0);
        r = static_cast<uint8_t>(std::min(255.0, std::max(0.0, 255 * v + noise)));
        g = static_cast<uint8_t>(std::min(255.0, std::max(0.0, 200 * v + 30 * std::sin(y / 40.0) + noise)));
        b = static_cast<uint8_t>(std::min(255.0, std::max(0.0, 160 * (1 - v) + 40 + noise)));
      } else {
        bool line = (x % 240) < 3 || (y % 135) < 3;
        bool stroke = ((x / 6 + y / 9) % 37 == 0) && (y % 135) > 20 && (y % 135) < 60;
        // Numbers a grid of 4 x 4 panels from 0 to 15, so red falls from 255 to 255 - 15 * 9 = 120
        // without wrapping. With the one dark colour of lines and strokes the drawing has 17
        // colours.
        int panel = (x / 480) + 4 * (y / 270);
        r = line || stroke ? 20 : static_cast<uint8_t>(255 - panel * 9);
        g = line || stroke ? 20 : static_cast<uint8_t>(250 - panel * 5);
        b = line || stroke ? 40 : static_cast<uint8_t>(240 - panel * 3);
      }
      uint8_t* p = row + x * (bits / 8);
      p[0] = b;
      p[1] = g;
      p[2] = r;
      if (bits == 32) p[3] = 255;
    }
  }
  return dib;
}

const std::vector<uint8_t>& Dib(bool photo) {
  // Both bitmaps are built on the first call, whichever is asked for, and the returned references
  // stay valid for the rest of the run.
  static const std::vector<uint8_t> photoDib = MakeDib(true), drawingDib = MakeDib(false);
  return photo ? photoDib : drawingDib;
}

std::string TempPath(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

// ---- bare libpng, the yardstick ----

struct MemoryReader {
  // The bytes are borrowed and must outlive the read. position never passes size, which BareRead
  // relies on when it subtracts them.
  const uint8_t* data;
  size_t size;
  size_t position;
};

// libpng requires that an error handler does not return. This one jumps back to the setjmp of the
// calling function, which then sees 1 and goes on to its cleanup.
void BareError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void BareWarning(png_structp, png_const_charp) {}
void BareRead(png_structp png, png_bytep out, png_size_t n) {
  MemoryReader* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Comparing with the bytes left avoids the overflow that position + n could have. png_error does
  // not return, so the copy below is skipped when data runs out.
  if (n > r->size - r->position) png_error(png, "eof");
  memcpy(out, r->data + r->position, n);
  r->position += n;
}

// Reads an RGB PNG into bottom-up BGR rows, as the library does; false on error.
bool BareDecode(const std::string& file, std::vector<uint8_t>* pixels, std::vector<png_bytep>* rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, BareError, BareWarning);
  png_infop info = png_create_info_struct(png);
  MemoryReader reader = {reinterpret_cast<const uint8_t*>(file.data()), file.size(), 0};
  bool ok = false;
  // An error in any call of this block comes back here with a non-zero value and skips to the
  // cleanup with ok still false. The vectors belong to the caller, so the jump passes over no
  // destructors.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &reader, BareRead);
    png_read_info(png, info);
    // Must come before png_read_update_info, which settles the transformations and the row size
    // that is read next.
    png_set_bgr(png);
    png_read_update_info(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    size_t stride = (png_get_rowbytes(png, info) + 3) & ~size_t(3);
    pixels->resize(stride * height);
    rows->resize(height);
    // The row pointers run backwards through the buffer: PNG row 0 is stored last, which gives the
    // bottom-up order without a second copy.
    for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = pixels->data() + (height - 1 - y) * stride;
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

// Expects a 24-bit bitmap of kWidth x kHeight as MakeDib builds it, since the header is not read.
// Returns false if the file can't be opened or libpng reports an error; file and libpng structures
// are released in either case once the file is open.
bool BareEncode(const std::vector<uint8_t>& dib, const char* path) {
  FILE* file = fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, BareError, BareWarning);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    // -1 asks zlib for its default level.
    png_set_compression_level(png, -1);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    size_t stride = ((kWidth * 24 + 31) / 32) * 4;
    // PNG rows go from top to bottom, so the bottom-up buffer is walked from its last row to its
    // first.
    for (int y = 0; y < kHeight; ++y)
      png_write_row(png, const_cast<png_bytep>(dib.data() + 40 + (kHeight - 1 - y) * stride));
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  fclose(file);
  return ok;
}

// The PNG files the decode benchmarks read, written once by bare libpng.
const std::string& PngFile(bool photo) {
  static std::string files[2];
  std::string& f = files[photo ? 1 : 0];
  // An empty string means not loaded yet. After the first successful call the bytes come from
  // memory, so decoding is timed without file access.
  if (f.empty()) {
    std::string path = TempPath(photo ? "bench_photo.png" : "bench_drawing.png");
    BareEncode(Dib(photo), path.c_str());
    FILE* in = fopen(path.c_str(), "rb");
    if (in != nullptr) {
      char buffer[65536];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) f.append(buffer, n);
      fclose(in);
    }
    DeleteFileA(path.c_str());
  }
  return f;
}

// The cast to a 64-bit type comes first, so the product with the iteration count has room: one
// picture is already 6,220,800 bytes.
constexpr int64_t kPixelBytes = int64_t(kWidth) * kHeight * 3;

void BM_DecodePng_Library(benchmark::State& state) {
  bool photo = state.range(0) != 0;
  const std::string& file = PngFile(photo);
  Image image;
  for (auto _ : state) {
    if (!DecodePng(image, file.data(), file.size(), false)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.m_dib.m_data);
  }
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
  state.SetLabel(std::string(photo ? "photo" : "drawing") + ", " + std::to_string(file.size() / 1024) + " KB file");
}

void BM_DecodePng_BareLibpng(benchmark::State& state) {
  bool photo = state.range(0) != 0;
  const std::string& file = PngFile(photo);
  // Kept outside the loop so that their memory is reused; only the first iteration has to allocate
  // it.
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  for (auto _ : state) {
    if (!BareDecode(file, &pixels, &rows)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
  state.SetLabel(photo ? "photo" : "drawing");
}

void BM_EncodePng_Library(benchmark::State& state) {
  bool photo = state.range(0) != 0;
  const std::vector<uint8_t>& dib = Dib(photo);
  std::string path = TempPath("bench_encode_library.png");
  for (auto _ : state) {
    if (!WriteDibAsPng(dib.data(), path.c_str(), false)) state.SkipWithError("encode failed");
  }
  // The iterations all write to the same path, and the file is removed after the timing has ended.
  DeleteFileA(path.c_str());
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
  state.SetLabel(photo ? "photo" : "drawing");
}

void BM_EncodePng_BareLibpng(benchmark::State& state) {
  bool photo = state.range(0) != 0;
  const std::vector<uint8_t>& dib = Dib(photo);
  std::string path = TempPath("bench_encode_bare.png");
  for (auto _ : state) {
    if (!BareEncode(dib, path.c_str())) state.SkipWithError("encode failed");
  }
  DeleteFileA(path.c_str());
  state.SetBytesProcessed(state.iterations() * kPixelBytes);
  state.SetLabel(photo ? "photo" : "drawing");
}

// The "auto" format choice: count up to 41001 colours of a 32-bit capture.
void BM_CountColours_Auto(benchmark::State& state) {
  bool photo = state.range(0) != 0;
  static const std::vector<uint8_t> photo32 = MakeDib(true, 32), drawing32 = MakeDib(false, 32);
  const std::vector<uint8_t>& dib = photo ? photo32 : drawing32;
  unsigned count = 0;
  for (auto _ : state) {
    // The pixels start after the 40-byte header, and 32-bit rows have no padding. The drawing's 17
    // colours are far below the limit, so it never comes near 41001.
    count = CountColours(dib.data() + 40, kWidth, kHeight, 41001);
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
  state.SetLabel(std::string(photo ? "photo" : "drawing") + ", " + std::to_string(count) + " colours counted");
}

// The yardstick for the count: one pass that reads every pixel.
void BM_ReadPixelsOnce(benchmark::State& state) {
  static const std::vector<uint8_t> dib = MakeDib(false, 32);
  const uint32_t* p = reinterpret_cast<const uint32_t*>(dib.data() + 40);
  for (auto _ : state) {
    uint32_t acc = 0;
    // Each step depends on the previous value of acc, and the result is passed to DoNotOptimize,
    // so the compiler can't drop the reads.
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) acc ^= p[i] * 0x9E3779B1u + (acc >> 3);
    benchmark::DoNotOptimize(acc);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}

}  // namespace

// Arg(1) selects the photo and Arg(0) the drawing.
BENCHMARK(BM_DecodePng_Library)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng_BareLibpng)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng_Library)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng_BareLibpng)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountColours_Auto)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPixelsOnce)->Unit(benchmark::kMillisecond);
