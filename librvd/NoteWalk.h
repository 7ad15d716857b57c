#pragma once
// The page walk over a mapped note: finds the requested page, checks every chunk's
// room and hands the handlers only ranges that lie inside the file. Plain C++; the
// drawing side implements NoteHandler.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "librvd/NoteFormat.h"
#include "librvd/PageDrawState.h"

// A checked byte range inside the mapped file.
struct ByteRange {
  const uint8_t* data;
  size_t size;
};

// BAKG after its checks: colours applied by the walk, the picture range (size 0: none).
struct BackgroundChunk {
  ByteRange picture;
};

// BODY after its checks.
struct BodyChunk {
  size_t length;       // payload bytes
  uint8_t flags;
  bool hasPicture;     // bit 7 of the flags
  ByteRange picture;   // size 0 when the picture does not fit its payload
  bool hasColour;      // the colour form with its three bytes present
  uint32_t colour;
};

class NoteHandler {
 public:
  virtual ~NoteHandler() = default;
  // FONT with a non-empty payload and SIZE of 8 bytes (already range-checked).
  virtual void ReadFont(PageDrawState& s, ByteRange payload) = 0;
  virtual void ReadSize(PageDrawState& s, uint32_t width, uint32_t height) = 0;
  // The requested page's PAGE chunk was read: set the mapping up; false fails the walk.
  virtual bool SetUpPage(PageDrawState& s) = 0;
  // Called on the requested page in draw modes 0, 2 and 4 only; false fails the walk.
  virtual bool DrawBackground(PageDrawState& s, const BackgroundChunk& c) = 0;
  // Called on the requested page in draw modes 0, 2 and 4 for payloads of 4 bytes or more.
  virtual void DrawBody(PageDrawState& s, const BodyChunk& c) = 0;
  virtual void DrawText(PageDrawState& s, ByteRange text) = 0;
  // Objects on the requested page: pictures (width, height -1 or 0 = own), movies and
  // file objects (type: 3 characters, or null).
  virtual void DrawPicture(PageDrawState& s, ByteRange data, int width, int height) = 0;
  virtual void DrawEmbedded(PageDrawState& s, ByteRange data, int64_t key, bool seekBar,
                            int width, int height) = 0;
  virtual void DrawFileIcon(PageDrawState& s, ByteRange data, const char* type) = 0;
  // Questionnaire forms (ANKE) and result charts (RSLT); false skips the chunk.
  virtual bool DrawEnquete(PageDrawState&, ByteRange) { return false; }
  virtual bool DrawResult(PageDrawState&, ByteRange) { return false; }
};

struct WalkResult {
  bool ok = false;
  int usedExtent = 0;  // line offset + line maximum of the requested page
  int vertical = 0;    // its vertical mode
};

// Walks from the first chunk (or the cached PAGE chunk of the requested page or the
// last page met) until the requested page ends. s must hold header, end, page, draw
// mode, DIB target, page size and extra spacing; pageOffsets is the document's cache.
WalkResult WalkPage(PageDrawState& s, std::vector<int64_t>& pageOffsets, NoteHandler& handler);

// Reads a PAGE chunk (current on its tag, 6 bytes in the file): resets the page's
// layout and records the page's offset.
void ReadPage(PageDrawState& s, std::vector<int64_t>& pageOffsets);
