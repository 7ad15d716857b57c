#pragma once
// Recovery files of the student screens (paintboard, text marking): a 16-byte magic
// followed by sections of a 6-byte tag, a little-endian 32-bit length and the data.
// Plain C++ over byte ranges, free of Windows headers, so the readers also build
// natively for fuzzing. Lengths are checked in 64-bit arithmetic: the program is 32-bit.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace recovery {

constexpr size_t kMagicSize = 16;
constexpr size_t kTagSize = 6;
constexpr size_t kSectionHeaderSize = kTagSize + 4;

// Builds a file in memory; Add reports an allocation failure or a section too long for
// its 32-bit length.
class SectionWriter {
 public:
  explicit SectionWriter(const char (&magic)[kMagicSize], size_t expectedSize = 0);
  bool Add(const char* tag, const void* data, size_t size);
  // A section's tag and length only: its `size` bytes of data follow outside the writer.
  bool AddHeader(const char* tag, uint64_t size);
  bool ok() const { return m_ok; }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  std::vector<uint8_t> Take() { return std::move(m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
  bool m_ok = true;
};

struct Section {
  char tag[kTagSize];
  const uint8_t* data;
  uint32_t size;
  bool Is(const char* name) const;
};

enum class WalkResult {
  Complete,     // every byte belonged to a whole section
  BadMagic,     // shorter than the magic, or another magic
  Broken,       // a section runs past the end, or bytes are left over after the last one
  Stopped,      // the visitor asked to stop
};

// Calls visit for each section in file order; visit returns false to stop the walk.
WalkResult WalkSections(const uint8_t* bytes, size_t size, const char (&magic)[kMagicSize],
                        const std::function<bool(const Section&)>& visit);

// A task id as it appears in a recovery file's name: characters that change a path or
// that names cannot hold (\ / : * ? " < > |, controls), "%" and an id made only of dots
// become "%XX" of their UTF-8 bytes; every other id keeps its exact form.
std::u16string FileNameForTaskId(const std::u16string& taskId);

// ---- the paintboard's file "pallv_pb_<id>.rcv" ----
extern const char kPaintboardMagic[kMagicSize];  // "PALLAVINE-PBRCV" and a zero byte

struct PaintboardContent {
  std::u16string taskId;
  bool hasColour = false;
  uint32_t colour = 0;                 // 0x00RRGGBB
  std::string backgroundPathAnsi;      // empty: none
  const uint8_t* drawing = nullptr;    // stroke data or PNG
  size_t drawingSize = 0;
};
// The whole file: magic, "ENCID ", then "BKGCOL", "BKGFIL" and "PBDATA" as present.
bool BuildPaintboardFile(const PaintboardContent& content, std::vector<uint8_t>* out);
// The file up to the drawing's bytes (content.drawing is not read, only drawingSize):
// written before the drawing itself, it gives the same file as BuildPaintboardFile without
// copying a large drawing.
bool BuildPaintboardFileHead(const PaintboardContent& content, std::vector<uint8_t>* out);

struct PaintboardRestore {
  bool matched = false;     // an "ENCID " section named this task
  bool restorable = false;  // a colour, a background or a drawing followed it
  bool broken = false;      // empty, wrong magic, or a section past the end
  bool hasColour = false;
  uint32_t colour = 0;
  const uint8_t* drawing = nullptr;  // points into the file's bytes
  size_t drawingSize = 0;
  std::string backgroundPathAnsi;    // at most 259 bytes
};
// What a paintboard recovery file holds for the task; sections read before a break are
// kept, and the file is marked broken.
PaintboardRestore ReadPaintboardFile(const uint8_t* bytes, size_t size, const std::u16string& taskId);

// The "BKGFIL" data: the non-zero bytes up to the first two zero bytes in a row, never
// beyond the section, at most 259 bytes.
std::string BackgroundPathFromSection(const uint8_t* data, size_t size);

}  // namespace recovery
