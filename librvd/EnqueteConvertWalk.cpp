/*
 * Walks the chunks with the offset `pos`, while `copyMark` tells how far the input has been dealt
 * with. Ordinary chunks only move `pos`; the pending bytes are written in one piece when a chunk
 * must be dropped or replaced, or at ENDD. This keeps the output in file order. A failure can come
 * after part of the output has been written, so the caller must not take it as complete.
 */
#include "librvd/EnqueteConvertWalk.h"

#include <cstring>

namespace enquete {

namespace {

// The top byte is widened to unsigned first, because shifting a value of 128 or more by 24 would
// reach the sign bit of an int.
uint32_t ReadU32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutU16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string& s, uint32_t v) {
  PutU16(s, v & 0xFFFF);
  PutU16(s, v >> 16);
}

}  // namespace

bool BuildPictureChunks(const RenderedPicture& picture, std::string& out) {
  // The chunk length counts the three letters "PNG" too, and the sum must fit 32 bits.
  if (picture.png.size() > 0xFFFFFFFFull - 3) return false;
  out.clear();
  out.append("IMGD", 4);
  PutU32(out, 4);
  PutU16(out, static_cast<uint32_t>(picture.width));
  PutU16(out, static_cast<uint32_t>(picture.height));
  out.append("OBJD", 4);
  PutU32(out, static_cast<uint32_t>(picture.png.size() + 3));
  out.append("PNG", 3);
  out.append(picture.png);
  return true;
}

ConvertOutcome WalkEnqueteCopy(const uint8_t* file, size_t size, size_t header,
                               const ConvertHooks& hooks) {
  // The header offset is compared first, so the subtraction cannot wrap.
  if (!file || header > size || size - header < 256) return ConvertOutcome::Failed;
  // Offsets, never pointers past the end: a length field may point anywhere.
  const uint64_t end = size;
  uint64_t pos = header + 256;
  // Starts at 0, not after the header, so the first copy includes everything in front of the
  // chunks.
  uint64_t copyMark = 0;
  bool marked = false;
  bool converted = false;
  auto copyTo = [&](uint64_t to) {
    // Nothing pending is a success and makes no write call.
    if (to <= copyMark) return true;
    return hooks.write(file + copyMark, static_cast<size_t>(to - copyMark));
  };
  auto tagIs = [&](const char* tag) { return std::memcmp(file + pos, tag, 4) == 0; };
  // The tag and its length lie before the end.
  auto headFits = [&] { return pos + 8 < end; };

  // The check at the loop's end keeps pos at or before end, so this unsigned subtraction cannot
  // wrap.
  while (end - pos >= 4) {
    if (tagIs("SIZE") && headFits()) {
      uint64_t n = ReadU32(file + pos + 4);
      // Both values are read only when the length is exactly 8 and the chunk ends before the end
      // of the file; otherwise the chunk is just stepped over.
      if (pos + 8 + n < end && n == 8 && hooks.size)
        hooks.size(ReadU32(file + pos + 8), ReadU32(file + pos + 12));
      pos += 8 + n;
    } else if (tagIs("ANKH") && headFits() && ReadU32(file + pos + 4) >= 3) {
      uint64_t next = pos + 8 + ReadU32(file + pos + 4);
      if (next > end) return ConvertOutcome::Failed;
      marked = true;
      if (!copyTo(pos)) return ConvertOutcome::Failed;
      // Moving copyMark past the marker as well is what leaves it out of the output.
      pos = copyMark = next;
    } else if (tagIs("PAGE")) {
      if (!marked) return ConvertOutcome::NoQuestionnaires;
      if (end - pos < 7) return ConvertOutcome::Failed;
      // PAGE has no length field: two ASCII digits follow the tag, so '0' and '7' give page 7, and
      // the walk moves on 6 bytes.
      int page = 10 * (file[pos + 4] - '0') + (file[pos + 5] - '0');
      if (hooks.page) hooks.page(page, static_cast<int64_t>(pos - header));
      pos += 6;
    } else if (tagIs("BAKG")) {
      if (end - pos < 11) return ConvertOutcome::Failed;
      uint64_t q = pos + 6;
      // The high bit of the second byte after the tag puts 9 more bytes before the length. The
      // length then lies at pos + 15 instead of pos + 6, and the next chunk at pos + 19 + length
      // instead of pos + 10 + length.
      if (file[pos + 5] & 0x80) q += 9;
      if (q + 4 > end) return ConvertOutcome::Failed;
      q += 4 + static_cast<uint64_t>(ReadU32(file + q));
      pos = q;
    } else if ((tagIs("ANKE") || tagIs("RSLT")) && headFits()) {
      uint64_t next = pos + 8 + ReadU32(file + pos + 4);
      if (next >= end) return ConvertOutcome::Failed;
      // The bytes before the questionnaire go out first, or the picture would land ahead of them.
      if (!copyTo(pos)) return ConvertOutcome::Failed;
      RenderedPicture picture;
      std::string chunks;
      if (!hooks.render || !hooks.render(file + pos, static_cast<size_t>(next - pos), picture) ||
          !BuildPictureChunks(picture, chunks) ||
          !hooks.write(reinterpret_cast<const uint8_t*>(chunks.data()), chunks.size()))
        return ConvertOutcome::Failed;
      pos = copyMark = next;
      converted = true;
    } else if (tagIs("ENDD")) {
      // Copies to the end of the file, including whatever follows the ENDD tag.
      if (!copyTo(end)) return ConvertOutcome::Failed;
      return converted ? ConvertOutcome::Converted : ConvertOutcome::Copied;
    } else {
      if (pos + 8 > end) return ConvertOutcome::Failed;
      pos += 8 + static_cast<uint64_t>(ReadU32(file + pos + 4));
    }
    // A length can carry pos past the end. Stopping here keeps the next tag comparison inside the
    // file, and makes a file that runs out without ENDD fail.
    if (pos > end || end - pos < 4) return ConvertOutcome::Failed;
  }
  return ConvertOutcome::Failed;
}

}  // namespace enquete
