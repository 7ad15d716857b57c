#include "teacher/app/DialogTemplateFont.h"

namespace {

constexpr uint32_t kSetFont = 0x40;     // DS_SETFONT
constexpr uint32_t kShellFont = 0x48;   // DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Word(uint16_t& value) {
    if (m_pos + 2 > m_size) return false;
    value = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return true;
  }
  bool Dword(uint32_t& value) {
    uint16_t low, high;
    if (!Word(low) || !Word(high)) return false;
    value = low | (static_cast<uint32_t>(high) << 16);
    return true;
  }
  bool Skip(size_t bytes) {
    if (m_pos + bytes > m_size) return false;
    m_pos += bytes;
    return true;
  }
  // A NUL-terminated UTF-16 string.
  bool String(std::u16string* out) {
    for (uint16_t c; Word(c);) {
      if (c == 0) return true;
      if (out) out->push_back(static_cast<char16_t>(c));
    }
    return false;
  }
  // Menu or class: 0 none, 0xFFFF and an ordinal, or a string.
  bool NameOrOrdinal() {
    uint16_t first;
    if (!Word(first)) return false;
    if (first == 0) return true;
    if (first == 0xFFFF) return Skip(2);
    return String(nullptr);
  }
  size_t Pos() const { return m_pos; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace

bool FindDialogTemplateFont(const uint8_t* data, size_t size, DialogTemplateFont& font) {
  if (!data) return false;
  Reader in(data, size);
  uint16_t version, signature;
  uint32_t style;
  if (!in.Word(version) || !in.Word(signature)) return false;
  bool extended = version == 1 && signature == 0xFFFF;
  if (extended) {
    uint32_t helpId, exStyle;
    if (!in.Dword(helpId) || !in.Dword(exStyle) || !in.Dword(style)) return false;
    if (!in.Skip(2 + 8)) return false;  // item count, x, y, cx, cy
  } else {
    Reader head(data, size);
    uint32_t exStyle;
    if (!head.Dword(style) || !head.Dword(exStyle)) return false;
    in = head;
    if (!in.Skip(2 + 8)) return false;
  }
  if (!in.NameOrOrdinal() || !in.NameOrOrdinal() || !in.String(nullptr)) return false;
  if (!(style & kSetFont) && (style & kShellFont) != kShellFont) return false;
  font.sizeOffset = in.Pos();
  uint16_t points;
  if (!in.Word(points)) return false;
  if (extended && !in.Skip(4)) return false;  // weight, italic, charset
  font.face.clear();
  if (!in.String(&font.face)) return false;
  font.pointSize = points;
  return true;
}

bool ScaleDialogTemplateFont(std::vector<uint8_t>& tmpl, int percent) {
  DialogTemplateFont font;
  if (!FindDialogTemplateFont(tmpl.data(), tmpl.size(), font)) return false;
  long scaled = static_cast<long>(percent) * font.pointSize / 100;
  if (scaled < 1) scaled = 1;
  if (scaled > 0x7FFF) scaled = 0x7FFF;
  tmpl[font.sizeOffset] = static_cast<uint8_t>(scaled & 0xFF);
  tmpl[font.sizeOffset + 1] = static_cast<uint8_t>((scaled >> 8) & 0xFF);
  return true;
}
