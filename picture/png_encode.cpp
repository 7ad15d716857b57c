// PNG encoding of DIBs. As in decoding, libpng's longjmp lands in RunPngWrite, whose
// frame and callees hold only trivially destructible objects.
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "picture/pngcodec.h"

namespace {

struct PngWriteJob {
  const DibHeader* header;
  const uint8_t* pixels;
  bool withAlpha;
  uint32_t transparentColour;
  PngSink* sink;
  png_structp png;
  png_infop info;
  DibLayout layout;
  uint8_t* converted;  // one 24-bit row for 16- and 32-bit pictures written as RGB
};

void PngErrorHandler(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PngWriteToSink(png_structp png, png_bytep data, png_size_t length) {
  PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (!sink->write(sink->context, data, length)) png_error(png, "write failed");
}
void PngFlushSink(png_structp) {}
void PngWarningHandler(png_structp, png_const_charp) {}

// 16-bit pixels as 5-5-5 (or 5-6-5 when the bit-field masks say so) into blue, green, red.
void Convert16(const uint8_t* in, uint8_t* out, int32_t width, bool is565) {
  for (int32_t x = 0; x < width; ++x) {
    unsigned v = in[2 * x] | (in[2 * x + 1] << 8);
    out[3 * x] = static_cast<uint8_t>((v & 0x1F) << 3);
    if (is565) {
      out[3 * x + 1] = static_cast<uint8_t>(((v >> 5) & 0x3F) << 2);
      out[3 * x + 2] = static_cast<uint8_t>(((v >> 11) & 0x1F) << 3);
    } else {
      out[3 * x + 1] = static_cast<uint8_t>(((v >> 5) & 0x1F) << 3);
      out[3 * x + 2] = static_cast<uint8_t>(((v >> 10) & 0x1F) << 3);
    }
  }
}

int RunPngWrite(PngWriteJob* job) {
  if (setjmp(png_jmpbuf(job->png))) return 1;
  png_structp png = job->png;
  png_infop info = job->info;
  const DibHeader* h = job->header;
  int bits = h->biBitCount;
  png_set_write_fn(png, job->sink, PngWriteToSink, PngFlushSink);
  png_set_compression_level(png, -1);  // zlib's default
  int colourType = bits <= 8 ? PNG_COLOR_TYPE_PALETTE
                             : (job->withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(h->biWidth), static_cast<png_uint_32>(job->layout.rows),
               bits <= 8 ? bits : 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (bits <= 8) {
    png_color palette[256];
    uint32_t count = static_cast<uint32_t>(job->layout.colourCount);
    if (count > (1u << bits)) count = 1u << bits;
    const uint8_t* table = reinterpret_cast<const uint8_t*>(h) + job->layout.headerSize + job->layout.maskBytes;
    for (uint32_t k = 0; k < count; ++k) {
      palette[k].red = table[4 * k + 2];
      palette[k].green = table[4 * k + 1];
      palette[k].blue = table[4 * k];
    }
    png_set_PLTE(png, info, palette, static_cast<int>(count));
    if (job->transparentColour != kNoColour) {
      png_byte alpha[256];
      int last = -1;
      for (uint32_t k = 0; k < count; ++k) {
        uint32_t c = palette[k].red | (palette[k].green << 8) | (static_cast<uint32_t>(palette[k].blue) << 16);
        alpha[k] = c == job->transparentColour ? 0 : 255;
        if (alpha[k] == 0) last = static_cast<int>(k);
      }
      if (last >= 0) png_set_tRNS(png, info, alpha, last + 1, nullptr);
    }
  } else if (job->transparentColour != kNoColour && !job->withAlpha) {
    png_color_16 colour = {};
    colour.red = job->transparentColour & 0xFF;
    colour.green = (job->transparentColour >> 8) & 0xFF;
    colour.blue = (job->transparentColour >> 16) & 0xFF;
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  if (bits > 8) png_set_bgr(png);

  bool is565 = false;
  // The masks follow a 40-byte header and are part of the larger ones (V4, V5): at
  // offset 40 either way.
  if (bits == 16 && h->biCompression == kDibBitFields && (h->biSize == 40 || h->biSize >= 52)) {
    const uint8_t* m = reinterpret_cast<const uint8_t*>(h) + 40;
    uint32_t green = static_cast<uint32_t>(m[4]) | (static_cast<uint32_t>(m[5]) << 8);
    is565 = green == 0x07E0;
  }
  for (uint64_t y = 0; y < job->layout.rows; ++y) {
    const uint8_t* row = DibRowFromTop(job->pixels, h->biHeight, job->layout.stride, static_cast<int64_t>(y));
    if (bits == 16) {
      Convert16(row, job->converted, h->biWidth, is565);
      row = job->converted;
    } else if (bits == 32 && !job->withAlpha) {
      for (int32_t x = 0; x < h->biWidth; ++x) memcpy(job->converted + 3 * x, row + 4 * x, 3);
      row = job->converted;
    }
    png_write_row(png, const_cast<png_bytep>(row));
  }
  png_write_end(png, info);
  return 0;
}

}  // namespace

bool WritePngStream(const DibHeader* header, const void* pixels, bool withAlpha, PngSink* sink,
                    uint32_t transparentColour) {
  if (header == nullptr || pixels == nullptr || sink == nullptr) return false;
  PngWriteJob job = {};
  job.header = header;
  job.pixels = static_cast<const uint8_t*>(pixels);
  job.withAlpha = withAlpha;
  job.transparentColour = transparentColour;
  job.sink = sink;
  if (!GetDibLayout(header, &job.layout)) return false;
  if (withAlpha && header->biBitCount != 32) return false;
  if (header->biCompression != kDibRgb && header->biCompression != kDibBitFields) return false;
  if (header->biBitCount == 16 || (header->biBitCount == 32 && !withAlpha)) {
    job.converted = static_cast<uint8_t*>(malloc(static_cast<size_t>(header->biWidth) * 3));
    if (job.converted == nullptr) return false;
  }
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorHandler, PngWarningHandler);
  bool ok = false;
  if (job.png != nullptr) {
    job.info = png_create_info_struct(job.png);
    if (job.info != nullptr) ok = RunPngWrite(&job) == 0;
    png_destroy_write_struct(&job.png, &job.info);
  }
  free(job.converted);
  return ok;
}
