/*
 * Writes and reads the paintboard's recovery file as tagged sections behind a magic. Building goes
 * through SectionWriter, whose first failure sticks, so a builder can add several sections and
 * check once at the end. Reading goes through WalkSections, which checks bounds and hands each
 * section to a visitor; ReadPaintboardFile's visitor takes data only after the wanted task's id
 * has been seen. The drawing in the result is not copied, so the file's bytes must outlive it.
 */
#include "student/app/RecoveryFile.h"

#include <cstring>
#include <new>

namespace recovery {

namespace {

// Written byte by byte so the file does not depend on the machine's byte order: 0x00112233 becomes
// 33 22 11 00.
void PutU32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetU32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

// The percent sign is escaped too, so two ids cannot share a name: "a/" becomes "a%2F", while a
// literal "a%2F" becomes "a%252F".
bool NeedsEscape(char16_t c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>':
    case u'|': case u'%':
      return true;
    default:
      return false;
  }
}

void AppendEscapedUtf8(char16_t c, std::u16string* out) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  uint8_t bytes[3];
  size_t n = 0;
  if (c < 0x80) {
    bytes[n++] = static_cast<uint8_t>(c);
  } else if (c < 0x800) {
    bytes[n++] = static_cast<uint8_t>(0xC0 | (c >> 6));
    bytes[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
  } else {
    bytes[n++] = static_cast<uint8_t>(0xE0 | (c >> 12));
    bytes[n++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    bytes[n++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
  }
  for (size_t i = 0; i < n; ++i) {
    out->push_back(u'%');
    out->push_back(kHex[bytes[i] >> 4]);
    out->push_back(kHex[bytes[i] & 0xF]);
  }
}

// The UTF-16 text of an "ENCID " section up to its terminating zero (or the section's end).
std::u16string TaskIdOfSection(const Section& s) {
  std::u16string id;
  // The i + 1 test drops an odd last byte instead of reading past the section.
  for (uint32_t i = 0; i + 1 < s.size; i += 2) {
    char16_t c = static_cast<char16_t>(s.data[i] | (s.data[i + 1] << 8));
    if (c == 0) break;
    id.push_back(c);
  }
  return id;
}

}  // namespace

const char kPaintboardMagic[kMagicSize] = {'P', 'A', 'L', 'L', 'A', 'V', 'I', 'N',
                                           'E', '-', 'P', 'B', 'R', 'C', 'V', '\0'};

SectionWriter::SectionWriter(const char (&magic)[kMagicSize], size_t expectedSize) {
  try {
    m_bytes.reserve(expectedSize > kMagicSize ? expectedSize : kMagicSize);
    m_bytes.assign(magic, magic + kMagicSize);
  } catch (const std::bad_alloc&) {
    m_ok = false;
  }
}

// A failed append clears the buffer and turns m_ok off, so later calls refuse and no half-written
// section can be taken for a file.
bool SectionWriter::Add(const char* tag, const void* data, size_t size) {
  if (!AddHeader(tag, size)) return false;
  try {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (size) m_bytes.insert(m_bytes.end(), p, p + size);
  } catch (const std::bad_alloc&) {
    m_bytes.clear();
    return m_ok = false;
  }
  return true;
}

bool SectionWriter::AddHeader(const char* tag, uint64_t size) {
  if (!m_ok) return false;
  if (size > 0xFFFFFFFFull) return m_ok = false;
  uint8_t header[kSectionHeaderSize];
  std::memcpy(header, tag, kTagSize);
  PutU32(header + kTagSize, static_cast<uint32_t>(size));
  try {
    m_bytes.insert(m_bytes.end(), header, header + kSectionHeaderSize);
  } catch (const std::bad_alloc&) {
    m_bytes.clear();
    return m_ok = false;
  }
  return true;
}

bool Section::Is(const char* name) const { return std::memcmp(tag, name, kTagSize) == 0; }

WalkResult WalkSections(const uint8_t* bytes, size_t size, const char (&magic)[kMagicSize],
                        const std::function<bool(const Section&)>& visit) {
  if (!bytes || size < kMagicSize || std::memcmp(bytes, magic, kMagicSize) != 0) return WalkResult::BadMagic;
  const uint64_t total = size;
  uint64_t offset = kMagicSize;
  // offset never passes total, so this subtraction cannot wrap.
  while (total - offset >= kSectionHeaderSize) {
    Section s;
    std::memcpy(s.tag, bytes + offset, kTagSize);
    s.size = GetU32(bytes + offset + kTagSize);
    const uint64_t dataStart = offset + kSectionHeaderSize;
    // Compared with what remains, before the data pointer is formed or the visitor sees the
    // section; a length of 100 with 60 bytes left ends the walk.
    if (static_cast<uint64_t>(s.size) > total - dataStart) return WalkResult::Broken;
    s.data = bytes + dataStart;
    offset = dataStart + s.size;
    if (!visit(s)) return WalkResult::Stopped;
  }
  // One to nine leftover bytes cannot hold a header, so they count as broken.
  return offset == total ? WalkResult::Complete : WalkResult::Broken;
}

std::u16string FileNameForTaskId(const std::u16string& taskId) {
  // Only an id made wholly of dots is escaped for them: ".." becomes "%2E%2E", "a..b" stays. An
  // empty id gives an empty name.
  bool allDots = !taskId.empty();
  for (char16_t c : taskId)
    if (c != u'.') allDots = false;
  std::u16string out;
  for (char16_t c : taskId) {
    if (allDots || NeedsEscape(c))
      AppendEscapedUtf8(c, &out);
    else
      out.push_back(c);
  }
  return out;
}

bool BuildPaintboardFileHead(const PaintboardContent& content, std::vector<uint8_t>* out) {
  // Only a size hint covering everything before the drawing: a three-character id without a path
  // reserves 16 + 40 + 6 + 2 + 4 + 8 = 76 bytes.
  SectionWriter writer(kPaintboardMagic, kMagicSize + 4 * kSectionHeaderSize + 2 * content.taskId.size() + 2 + 4 +
                                             2 * content.backgroundPathAnsi.size() + 8);
  std::vector<uint8_t> id;
  try {
    for (char16_t c : content.taskId) {
      id.push_back(static_cast<uint8_t>(c));
      id.push_back(static_cast<uint8_t>(c >> 8));
    }
    id.push_back(0);
    id.push_back(0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  writer.Add("ENCID ", id.data(), id.size());
  if (content.hasColour) {
    uint8_t colour[4];
    PutU32(colour, content.colour & 0xFFFFFF);
    writer.Add("BKGCOL", colour, sizeof colour);
  }
  if (!content.backgroundPathAnsi.empty()) {
    std::vector<uint8_t> path;
    try {
      // Each path byte is followed by a zero, so "C:" is stored as 43 00 3A 00.
      // BackgroundPathFromSection skips single zeros and stops at the pair formed with the
      // padding.
      for (char c : content.backgroundPathAnsi) {
        path.push_back(static_cast<uint8_t>(c));
        path.push_back(0);
      }
      path.insert(path.end(), 8, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    writer.Add("BKGFIL", path.data(), path.size());
  }
  // Written even for a size of 0; the reader skips empty sections, so that does not count as a
  // drawing.
  writer.AddHeader("PBDATA", content.drawingSize);
  if (!writer.ok()) return false;
  *out = writer.Take();
  return true;
}

bool BuildPaintboardFile(const PaintboardContent& content, std::vector<uint8_t>* out) {
  // Built in a local buffer so *out stays unchanged on failure.
  std::vector<uint8_t> bytes;
  if (!BuildPaintboardFileHead(content, &bytes)) return false;
  try {
    if (content.drawingSize) bytes.insert(bytes.end(), content.drawing, content.drawing + content.drawingSize);
  } catch (const std::bad_alloc&) {
    return false;
  }
  *out = std::move(bytes);
  return true;
}

std::string BackgroundPathFromSection(const uint8_t* data, size_t size) {
  std::string path;
  for (size_t i = 0; i < size && path.size() < 259; ++i) {
    if (data[i] == 0) {
      if (i + 1 < size && data[i + 1] == 0) break;
      continue;
    }
    path.push_back(static_cast<char>(data[i]));
  }
  return path;
}

PaintboardRestore ReadPaintboardFile(const uint8_t* bytes, size_t size, const std::u16string& taskId) {
  PaintboardRestore r;
  const uint8_t* background = nullptr;
  size_t backgroundSize = 0;
  WalkResult walk = WalkSections(bytes, size, kPaintboardMagic, [&](const Section& s) {
    // Skipped before the id check, so an empty section neither ends the walk nor makes the file
    // restorable.
    if (s.size == 0) return true;
    if (s.Is("ENCID ")) {
      const bool same = TaskIdOfSection(s) == taskId;
      // Another task's id after ours ends the walk; what came before it stays.
      if (r.matched && !same) return false;
      r.matched = same;
      return true;
    }
    // Nothing may come before the task's own id: such a file restores nothing.
    if (!r.matched) return false;
    if (s.Is("BKGCOL")) {
      // A colour of the wrong length is passed over and the walk goes on.
      if (s.size != 4) return true;
      r.hasColour = true;
      r.colour = GetU32(s.data) & 0xFFFFFF;
      r.restorable = true;
    } else if (s.Is("BKGFIL")) {
      // Only remembered here and decoded after the walk; a later section with the same tag
      // replaces an earlier one.
      background = s.data;
      backgroundSize = s.size;
      r.restorable = true;
    } else if (s.Is("PBDATA")) {
      r.drawing = s.data;
      r.drawingSize = s.size;
      r.restorable = true;
    }
    return true;
  });
  // Stopped is not broken: the visitor ended the walk on purpose at another task's data.
  const bool broken = walk == WalkResult::BadMagic || walk == WalkResult::Broken;
  if (!r.matched) {
    r = PaintboardRestore();
    r.broken = broken;
    return r;
  }
  r.broken = broken;
  if (background) r.backgroundPathAnsi = BackgroundPathFromSection(background, backgroundSize);
  return r;
}

}  // namespace recovery
