// Fuzzes the recovery files' section walk and the paintboard file's reader: whatever the
// bytes, the reader stays inside them, and what it hands back lies within the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "student/app/RecoveryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const recovery::PaintboardRestore r = recovery::ReadPaintboardFile(data, size, u"T1");
  if (r.drawing && (r.drawing < data || r.drawing + r.drawingSize > data + size)) std::abort();
  if (r.backgroundPathAnsi.size() > 259) std::abort();
  if (r.restorable && !r.matched) std::abort();
  if (r.hasColour && r.colour > 0xFFFFFF) std::abort();
  size_t sections = 0;
  recovery::WalkSections(data, size, recovery::kPaintboardMagic, [&](const recovery::Section& s) {
    if (s.data < data || s.data + s.size > data + size) std::abort();
    ++sections;
    return true;
  });
  // A file built from what was read reads back the same.
  if (r.matched && r.restorable) {
    recovery::PaintboardContent c;
    c.taskId = u"T1";
    c.hasColour = r.hasColour;
    c.colour = r.colour;
    c.backgroundPathAnsi = r.backgroundPathAnsi;
    c.drawing = r.drawing;
    c.drawingSize = r.drawingSize;
    std::vector<uint8_t> again;
    if (!recovery::BuildPaintboardFile(c, &again)) std::abort();
    const recovery::PaintboardRestore back = recovery::ReadPaintboardFile(again.data(), again.size(), u"T1");
    if (back.broken || back.colour != r.colour || back.drawingSize != r.drawingSize) std::abort();
  }
  std::u16string id;
  for (size_t i = 0; i + 1 < size && i < 64; i += 2) id.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  const std::u16string name = recovery::FileNameForTaskId(id);
  for (char16_t c : name)
    if (c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
        c == u'>' || c == u'|')
      std::abort();
  if (!name.empty() && name.find_first_not_of(u'.') == std::u16string::npos) std::abort();
  return 0;
}
