#pragma once
// Questionnaire chunks built byte by byte: ANKE forms, RSLT charts, the ANKH marker.
// Texts are given in the test's code page (CP932 in the note library's tests).
#include <cstdint>
#include <string>
#include <vector>

namespace enquete_fixtures {

inline void PutU16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void PutU32(std::string& s, uint32_t v) {
  PutU16(s, v & 0xFFFF);
  PutU16(s, v >> 16);
}

// count < 0: the number of choices given.
inline std::string FormPayload(int requestedWidth, int requestedHeight, bool multiple, char id,
                               const std::string& question, const std::vector<std::string>& choices,
                               int count = -1) {
  std::string p;
  PutU16(p, static_cast<uint32_t>(requestedWidth));
  PutU16(p, static_cast<uint32_t>(requestedHeight));
  p.push_back(multiple ? 1 : 0);
  p.push_back(0);
  p.push_back(id);
  p += question;
  p.push_back('\0');
  p.push_back(static_cast<char>(count < 0 ? choices.size() : count));
  for (const std::string& c : choices) {
    p += c;
    p.push_back('\0');
  }
  return p;
}

// kind 0 bar chart, 1 pie chart.
inline std::string ResultPayload(int kind, char id, const std::string& title,
                                 const std::vector<std::string>& choices, int count = -1) {
  std::string p;
  p.push_back(static_cast<char>(kind));
  p.push_back(id);
  p += title;
  p.push_back('\0');
  p.push_back(static_cast<char>(count < 0 ? choices.size() : count));
  for (const std::string& c : choices) {
    p += c;
    p.push_back('\0');
  }
  return p;
}

// Tag, u32 length, payload.
inline std::string Chunk(const char* tag, const std::string& payload) {
  std::string c(tag, 4);
  PutU32(c, static_cast<uint32_t>(payload.size()));
  return c + payload;
}

inline std::string Ankh() { return Chunk("ANKH", std::string("\x01\x00\x00", 3)); }

inline std::string Page(int number) {
  return std::string("PAGE") + static_cast<char>('0' + number / 10) + static_cast<char>('0' + number % 10);
}

// A 256-byte header ("NOTE", page count at 240), optionally after a 256-byte prefix, then
// the chunks as given.
inline std::string NoteWith(const std::string& chunks, int pages = 1, bool prefix = false) {
  std::string header(256, '\0');
  header.replace(0, 4, "NOTE");
  header[240] = static_cast<char>(pages);
  std::string note = prefix ? std::string(256, 'P') : std::string();
  return note + header + chunks;
}

}  // namespace enquete_fixtures
