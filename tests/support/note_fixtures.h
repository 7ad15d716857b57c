#pragma once
// ".rvd" note files built chunk by chunk for tests, benchmarks and fuzz seeds, so a
// reader sees what each fixture holds. No Windows headers: the fuzzer's seed maker
// builds natively. Pictures come from picture_fixtures.h.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace note_fixtures {

inline void PutLe(std::string& s, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline std::string Le16(uint32_t v) { std::string s; PutLe(s, v, 2); return s; }
inline std::string Le32(uint32_t v) { std::string s; PutLe(s, v, 4); return s; }

// Text control codes of TXTD payloads.
inline std::string Esc(char c) { return std::string("\x1b") + c; }
inline std::string Fs(char c) { return std::string("\x1c") + c; }
// ESC 'C' with the bytes blue, green, red.
inline std::string EscColour(uint8_t red, uint8_t green, uint8_t blue) {
  return Esc('C') + std::string{static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red)};
}
inline std::string NewLine() { return "\r\n"; }

class NoteBuilder {
 public:
  // The optional 256-byte prefix that comes before the header.
  NoteBuilder& Prefix(char fill = 'P') { return Raw(std::string(256, fill)); }
  // The 256-byte header: "NOTE", page count at 240.
  NoteBuilder& Header(int pageCount) {
    std::string h = "NOTE";
    h.resize(256, '\0');
    h[240] = static_cast<char>(pageCount);
    return Raw(h);
  }
  NoteBuilder& Page(int number) {
    std::string s = "PAGE";
    s.push_back(static_cast<char>('0' + number / 10));
    s.push_back(static_cast<char>('0' + number % 10));
    return Raw(s);
  }
  NoteBuilder& Size(uint32_t width, uint32_t height) { return Chunk("SIZE", Le32(width) + Le32(height)); }
  // One (point size, face) entry per font level, 0 to 3.
  NoteBuilder& Font(const std::vector<std::pair<int, std::string>>& levels) {
    std::string p;
    for (const auto& level : levels) {
      p.push_back(static_cast<char>(level.first));
      p += level.second;
      p.push_back('\0');
    }
    return Chunk("FONT", p);
  }
  // BAKG, palette form: background a >> 4, text a & 15, link b >> 4.
  NoteBuilder& Background(uint8_t a, uint8_t b, const std::string& picture = "") {
    std::string s = "BAKG";
    s.push_back(static_cast<char>(a));
    s.push_back(static_cast<char>(b & 0x7F));
    s += Le32(static_cast<uint32_t>(picture.size())) + picture;
    return Raw(s);
  }
  // BAKG, 9-byte form; colours as 0xRRGGBB.
  NoteBuilder& BackgroundRgb(uint32_t back, uint32_t text, uint32_t link, const std::string& picture = "") {
    std::string s = "BAKG";
    s.push_back('\0');
    s.push_back(static_cast<char>(0x80));
    for (uint32_t c : {back, text, link}) {
      s.push_back(static_cast<char>((c >> 16) & 0xFF));
      s.push_back(static_cast<char>((c >> 8) & 0xFF));
      s.push_back(static_cast<char>(c & 0xFF));
    }
    s += Le32(static_cast<uint32_t>(picture.size())) + picture;
    return Raw(s);
  }
  // BODY with a picture: placement 1 fit, 2 centre, else tile.
  NoteBuilder& BodyPicture(uint8_t placement, const std::string& picture) {
    std::string p;
    p.push_back(static_cast<char>(0x80 | (placement & 0x0F)));
    p += Le32(static_cast<uint32_t>(picture.size())) + picture;
    return Chunk("BODY", p);
  }
  NoteBuilder& BodyColour(uint32_t rgb) {
    std::string p = {'\0', static_cast<char>((rgb >> 16) & 0xFF), static_cast<char>((rgb >> 8) & 0xFF),
                     static_cast<char>(rgb & 0xFF)};
    return Chunk("BODY", p);
  }
  NoteBuilder& Tate() { return Chunk("TATE", ""); }
  NoteBuilder& Tate(int linePitch, int charPitch) {
    return Chunk("TATE", std::string{static_cast<char>(linePitch), static_cast<char>(charPitch)});
  }
  NoteBuilder& Text(const std::string& bytes) { return Chunk("TXTD", bytes); }
  NoteBuilder& ImageHeader() { return Chunk("IMGD", ""); }
  NoteBuilder& ImageHeader(int width, int height) {
    return Chunk("IMGD", Le16(static_cast<uint32_t>(width)) + Le16(static_cast<uint32_t>(height)));
  }
  NoteBuilder& EmbedHeader(const char* tag = "EMBD") { return Chunk(tag, ""); }
  NoteBuilder& EmbedHeader(int width, int height, int flags, const char* tag = "EMBD") {
    return Chunk(tag, Le16(static_cast<uint32_t>(width)) + Le16(static_cast<uint32_t>(height)) +
                          std::string(1, static_cast<char>(flags)));
  }
  // OBJD: a 3-character type and the object's data.
  NoteBuilder& Object(const std::string& type, const std::string& data) { return Chunk("OBJD", type.substr(0, 3) + data); }
  NoteBuilder& BitmapObject(const std::string& picture) { return Chunk("BMPD", picture); }
  NoteBuilder& Sound(const std::string& data) { return Chunk("WAVD", data); }
  // Questionnaires: a form (ANKE) and a result chart (RSLT) with payloads from
  // enquete_fixtures.h, and the marker (ANKH) of a note that holds them.
  NoteBuilder& Enquete(const std::string& payload) { return Chunk("ANKE", payload); }
  NoteBuilder& Result(const std::string& payload) { return Chunk("RSLT", payload); }
  NoteBuilder& EnqueteMarker() { return Chunk("ANKH", std::string("\x01\x00\x00", 3)); }
  NoteBuilder& End() { return Raw("ENDD"); }
  // Any length-tagged chunk with its true length.
  NoteBuilder& Chunk(const char* tag, const std::string& payload) {
    return ChunkWithLength(tag, static_cast<uint32_t>(payload.size()), payload);
  }
  // A chunk whose length field says what the caller wants (wrong on purpose).
  NoteBuilder& ChunkWithLength(const char* tag, uint32_t length, const std::string& payload) {
    return Raw(std::string(tag, 4) + Le32(length) + payload);
  }
  NoteBuilder& Raw(const std::string& bytes) {
    starts_.push_back(bytes_.size());
    bytes_ += bytes;
    return *this;
  }

  const std::string& Bytes() const { return bytes_; }
  // Where each call's bytes begin, in call order.
  const std::vector<size_t>& Starts() const { return starts_; }

 private:
  std::string bytes_;
  std::vector<size_t> starts_;
};

// RIFF sound and movie data as file objects carry them (only the first 12 bytes count).
inline std::string RiffData(const char* form) {
  std::string s = "RIFF" + Le32(100) + std::string(form, 4);
  s.resize(40, '\0');
  return s;
}

// A one-frame uncompressed AVI ("DIB " video) of width x height pixels, every pixel of
// the colour 0xRRGGBB.
inline std::string TinyAvi(int width, int height, uint32_t rgb) {
  auto chunk = [](const char* id, const std::string& data) {
    std::string s = std::string(id, 4) + Le32(static_cast<uint32_t>(data.size())) + data;
    if (data.size() % 2) s.push_back('\0');
    return s;
  };
  auto list = [&](const char* type, const std::string& data) { return chunk("LIST", std::string(type, 4) + data); };
  uint32_t stride = ((static_cast<uint32_t>(width) * 24 + 31) / 32) * 4;
  uint32_t frameBytes = stride * static_cast<uint32_t>(height);
  std::string avih;
  for (uint32_t v : {66666u, frameBytes * 15, 0u, 0x10u, 1u, 0u, 1u, frameBytes,
                     static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0u, 0u, 0u, 0u})
    avih += Le32(v);
  std::string strh = "vidsDIB ";
  strh += Le32(0) + Le16(0) + Le16(0);
  for (uint32_t v : {0u, 1u, 15u, 0u, 1u, frameBytes, 0xFFFFFFFFu, 0u}) strh += Le32(v);
  strh += Le16(0) + Le16(0) + Le16(static_cast<uint32_t>(width)) + Le16(static_cast<uint32_t>(height));
  std::string strf = Le32(40) + Le32(static_cast<uint32_t>(width)) + Le32(static_cast<uint32_t>(height)) +
                     Le16(1) + Le16(24) + Le32(0) + Le32(frameBytes) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
  std::string pixels;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      row.push_back(static_cast<char>(rgb & 0xFF));
      row.push_back(static_cast<char>((rgb >> 8) & 0xFF));
      row.push_back(static_cast<char>((rgb >> 16) & 0xFF));
    }
    row.resize(stride, '\0');
    pixels += row;
  }
  std::string hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
  std::string movi = list("movi", chunk("00db", pixels));
  std::string idx1 = chunk("idx1", std::string("00db") + Le32(0x10) + Le32(4) + Le32(frameBytes));
  std::string body = "AVI " + hdrl + movi + idx1;
  return "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body;
}

}  // namespace note_fixtures
