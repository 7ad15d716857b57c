#pragma once
// The ".rvd" note format as plain bytes: header search, little-endian fields, the
// 16-colour palette, page-size and mapping arithmetic, and the file-icon choice. Free
// of Windows headers so the walk built on it can be fuzzed natively.
#include <cstddef>
#include <cstdint>

constexpr size_t kNoteHeaderSize = 256;
constexpr int kDefaultPageWidth = 618;
constexpr int kDefaultPageHeight = 395;
// Largest source side a SIZE chunk may give; larger ones are ignored.
constexpr uint32_t kMaxSourceSide = 16384;

// The file's 256-byte header, kept whole.
struct NoteHeader {
  uint8_t bytes[kNoteHeaderSize];
  int PageCount() const { return bytes[240]; }
};

struct NoteSize {
  int32_t width;
  int32_t height;
};

// Chunk tags as they stand in the file.
inline bool TagIs(const uint8_t* p, const char* tag) {
  return p[0] == static_cast<uint8_t>(tag[0]) && p[1] == static_cast<uint8_t>(tag[1]) &&
         p[2] == static_cast<uint8_t>(tag[2]) && p[3] == static_cast<uint8_t>(tag[3]);
}

// Unsigned little-endian integer of n bytes (n up to 8).
uint64_t ReadLittleEndian(const uint8_t* data, int n);

// Offset of the "NOTE" header: 0 when the file is longer than 256 bytes and starts
// with it, else 256 when the file is longer than 512 bytes and has it there; -1 when
// the data are no note.
int64_t FindNoteHeader(const uint8_t* data, size_t size);

// The 16-colour palette as colour values (red in the low byte); above 15 black.
uint32_t PaletteColor(unsigned index);

// The page size (page units) of a source page: it keeps the source's proportions and
// just fits 618 x 395. False, with nothing written, for a side of 0 or above
// kMaxSourceSide, or when a page side would come out 0.
bool ComputePageSize(uint32_t sourceWidth, uint32_t sourceHeight, NoteSize* page);

// Where one page goes in a target that already has a window extent (wx, wy) and a
// viewport extent (vx, vy): the extents to set and how far the viewport origin moves.
struct PageMapping {
  int dw, dh;                   // fitted size in the target's logical units
  int64_t windowX, windowY;     // new window extent
  int64_t viewportX, viewportY; // new viewport extent
  int64_t originX, originY;     // viewport origin offset (device units)
};
// False when the rectangle or the fitted size is below 1, or the extents cannot be
// expressed in 32 bits.
bool ComputePageMapping(NoteSize page, int x, int y, int width, int height, bool center, int wx,
                        int wy, int vx, int vy, PageMapping* out);

// CP932 lead byte of a double-byte character.
inline bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The data from p on begin with the ASCII prefix, compared without regard to case.
bool StartsWithNoCase(const uint8_t* p, size_t n, const char* prefix);

enum FileIconKind { ICON_SOUND = 0, ICON_MOVIE = 1, ICON_FILE = 2 };
// The icon of a file object by its data ("RIFF" sound or movie) and its 3-character
// type (may be null).
FileIconKind ChooseFileIcon(const uint8_t* data, size_t size, const char* type);
