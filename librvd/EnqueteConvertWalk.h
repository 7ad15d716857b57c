#pragma once
// The copy walk of the questionnaire conversion, plain code over the mapped note: every
// byte from the start of the file is copied, except that ANKH markers are left out and each
// ANKE or RSLT chunk is replaced by an IMGD + OBJD pair holding a PNG made by the renderer.
// Writing, size and page bookkeeping and the rendering are the caller's, through hooks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace enquete {

struct RenderedPicture {
  int width = 0;    // display size, page units
  int height = 0;
  std::string png;  // the PNG file
};

struct ConvertHooks {
  // Appends bytes to the output; false when the write was short.
  std::function<bool(const uint8_t* data, size_t size)> write;
  // A SIZE chunk of 8 bytes: the source width and height.
  std::function<void(uint32_t width, uint32_t height)> size;
  // A PAGE chunk: its number and offset from the header.
  std::function<void(int page, int64_t offset)> page;
  // Renders the ANKE or RSLT chunk starting at `chunk` (tag, length, payload; the payload
  // ends before the end of the file); false when it cannot be rendered.
  std::function<bool(const uint8_t* chunk, size_t chunkSize, RenderedPicture& picture)> render;
};

enum class ConvertOutcome {
  Failed,            // truncated chunk, short write, a questionnaire that did not render
  NoQuestionnaires,  // a PAGE came before any ANKH marker: nothing was written
  Copied,            // walked to ENDD; nothing converted
  Converted,         // walked to ENDD; at least one ANKE or RSLT replaced
};

// `file` is the whole mapping, `header` the offset of the 256-byte header (0 or 256).
ConvertOutcome WalkEnqueteCopy(const uint8_t* file, size_t size, size_t header,
                               const ConvertHooks& hooks);

// The two chunks that stand for a questionnaire: "IMGD", u32 4, u16 width, u16 height,
// "OBJD", u32 p + 3, "PNG", PNG. False when the PNG is too large for a chunk length.
bool BuildPictureChunks(const RenderedPicture& picture, std::string& out);

}  // namespace enquete
