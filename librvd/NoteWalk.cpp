/*
 * Steps through the chunks of a note with one cursor, s.current, and calls the handler for what
 * the requested page shows. Each loop step has two stages: the first draws an object using the
 * sizes left by the header chunk just before it, the second deals with the chunk then at the
 * cursor. Chunks that no branch takes are skipped by their length field. Layout fields in
 * PageDrawState are reset at each PAGE chunk and then changed by TATE, LineAdvance and
 * AdvanceFlow. The offsets of pages met are cached so that a later walk can start closer to its
 * page.
 */
#include "librvd/NoteWalk.h"

#include <cstring>

namespace {

bool ModeDrawsObjects(int mode) { return mode == 0 || mode == 3 || mode == 4; }

// Needs current at or before end, since a negative difference would turn into a huge size.
size_t Room(const PageDrawState& s) { return static_cast<size_t>(s.end - s.current); }

// The payload of a length-tagged chunk at current, when the tag, the length and the
// whole payload lie before the end of the file (the payload may not reach the end: a
// chunk always follows).
bool PayloadOf(const PageDrawState& s, ByteRange* payload) {
  // This test also keeps the subtraction below from wrapping. With 20 bytes left, a payload may
  // have at most 11.
  if (Room(s) < 8) return false;
  uint64_t n = ReadLittleEndian(s.current + 4, 4);
  if (n >= Room(s) - 8) return false;
  payload->data = s.current + 8;
  payload->size = static_cast<size_t>(n);
  return true;
}

// Works from the payload and not from current, so the cursor lands on the next chunk even if a
// handler moved it.
void MovePast(PageDrawState& s, const ByteRange& payload) { s.current = payload.data + payload.size; }

// IMGD: the display size of the picture in the next chunk; missing fields keep their
// no-payload values.
void ReadImageHeader(PageDrawState& s, ByteRange p) {
  // Bytes 40 01 F0 00 give 320 x 240. A payload of 2 or 3 bytes sets the width and leaves the
  // height at -1.
  s.pendingWidth = p.size >= 2 ? static_cast<int>(ReadLittleEndian(p.data, 2)) : -1;
  s.pendingHeight = p.size >= 4 ? static_cast<int>(ReadLittleEndian(p.data + 2, 2)) : -1;
  s.pendingKind = PENDING_PICTURE;
}

// EMBD and EMB2: the display size and flags of the movie in the next chunk.
void ReadEmbedHeader(PageDrawState& s, ByteRange p) {
  s.pendingWidth = p.size >= 2 ? static_cast<int>(ReadLittleEndian(p.data, 2)) : -1;
  s.pendingHeight = p.size >= 4 ? static_cast<int>(ReadLittleEndian(p.data + 2, 2)) : -1;
  s.pendingFlags = p.size >= 5 ? p.data[4] : 0;
  s.pendingKind = PENDING_MOVIE;
}

// OBJD: true when it was consumed (current then on the next chunk).
bool DrawObject(PageDrawState& s, NoteHandler& handler) {
  // On false the cursor has not moved, and the walk then skips the chunk by its length.
  if (!s.OnRequestedPage()) return false;
  ByteRange p;
  if (!PayloadOf(s, &p)) return false;
  // The first three payload bytes are the type and the data follow. A shorter payload draws
  // nothing but still counts as consumed.
  if (p.size >= 3) {
    ByteRange data = {p.data + 3, p.size - 3};
    if (s.pendingKind == PENDING_MOVIE) {
      // The key is the data's offset from the header, so it differs for each object in the file.
      handler.DrawEmbedded(s, data, static_cast<int64_t>(data.data - s.header),
                           (s.pendingFlags & 0x04) != 0, s.pendingWidth, s.pendingHeight);
    } else if (s.pendingKind == PENDING_PICTURE) {
      handler.DrawPicture(s, data, s.pendingWidth, s.pendingHeight);
    } else {
      char type[4] = {static_cast<char>(p.data[0]), static_cast<char>(p.data[1]),
                      static_cast<char>(p.data[2]), '\0'};
      handler.DrawFileIcon(s, data, type);
    }
  }
  MovePast(s, p);
  return true;
}

// BAKG: colours (set on the requested page in every mode) and the picture. False ends
// the walk with failure.
bool ReadBackground(PageDrawState& s, NoteHandler& handler) {
  const uint8_t* tag = s.current;
  uint8_t a = tag[4];
  uint8_t b = tag[5];
  const uint8_t* p = tag + 6;
  if (b & 0x80) {
    // The long form takes 6 bytes of tag and flags, 9 of colours and 4 of picture length, 19 in
    // all, and at least one more must follow.
    if (Room(s) <= 19) return false;
    if (s.OnRequestedPage()) {
      s.backColour = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
      s.textColour = p[3] | (p[4] << 8) | (static_cast<uint32_t>(p[5]) << 16);
      s.linkColour = p[6] | (p[7] << 8) | (static_cast<uint32_t>(p[8]) << 16);
    }
    p += 9;
  } else if (s.OnRequestedPage()) {
    // One palette index per nibble: a = 0x1F gives background 1 and text 15. Bit 7 of b is clear
    // in this form, so the link index stays within 0 to 7.
    s.backColour = PaletteColor(a >> 4);
    s.textColour = PaletteColor(a & 15);
    s.linkColour = PaletteColor(b >> 4);
  }
  uint64_t m = ReadLittleEndian(p, 4);
  p += 4;
  // As in PayloadOf, the picture may not reach the end of the file. The colours are already set
  // when this fails.
  if (m >= static_cast<uint64_t>(s.end - p)) return false;
  BackgroundChunk c = {{p, static_cast<size_t>(m)}};
  // A length of 0 still calls the handler, with an empty picture range.
  if (s.OnRequestedPage() && (s.drawMode == 0 || s.drawMode == 2 || s.drawMode == 4)) {
    if (!handler.DrawBackground(s, c)) return false;
  }
  s.current = p + m;
  return true;
}

void ReadBody(PageDrawState& s, ByteRange p, NoteHandler& handler) {
  if (p.size >= 4 && s.OnRequestedPage() &&
      (s.drawMode == 0 || s.drawMode == 2 || s.drawMode == 4)) {
    BodyChunk c = {};
    c.length = p.size;
    c.flags = p.data[0];
    c.hasPicture = (c.flags & 0x80) != 0;
    if (c.hasPicture) {
      // The flag byte and the 4-byte length need five bytes. With only four, the picture range
      // stays empty but hasPicture is still true.
      if (p.size >= 5) {
        uint64_t size = ReadLittleEndian(p.data + 1, 4);
        // A picture size past the payload is a picture that does not load.
        if (size <= p.size - 5) c.picture = {p.data + 5, static_cast<size_t>(size)};
      }
    } else {
      c.hasColour = true;
      c.colour = p.data[1] | (p.data[2] << 8) | (static_cast<uint32_t>(p.data[3]) << 16);
    }
    handler.DrawBody(s, c);
  }
  // Set even when nothing was drawn, whatever the page, mode or payload size. ReadPage clears it
  // again.
  s.bodySeen = true;
  MovePast(s, p);
}

void ReadTate(PageDrawState& s, ByteRange p) {
  if (p.size >= 2) {
    s.vertical = 2;
    s.linePitch = p.data[0];
    s.charPitch = p.data[1];
  } else {
    // A 1-byte payload has no pitches: plain vertical writing.
    s.vertical = 1;
  }
  // Swaps the axes that ReadPage set: on a 618 x 395 page a line now runs 395 units down, and
  // columns are placed back from 614.
  s.lineLength = s.pageHeight;
  s.lineLimit = s.pageWidth - 4;
}

}  // namespace

void LineAdvance(PageDrawState& s) {
  // Moves by whole pitches and by at least one. With pitch 20 and no extra spacing, a line maximum
  // of 16 moves 20, while one of exactly 20 moves 40.
  if (s.linePitch >= 1)
    s.lineOffset += ((s.extraLineSpacing + s.linePitch + s.lineMax) / s.linePitch) * s.linePitch;
  else
    s.lineOffset += s.lineMax;
  s.position = 0;
  s.lineMax = 0;
}

// Places an item of the given size in the flow and returns its step along the line. The position
// itself is not moved past the item here.
int AdvanceFlow(PageDrawState& s, int width, int height, int* x, int* y, bool vertical) {
  int a = vertical ? height : width;
  int b = vertical ? width : height;
  // An item that would end exactly at lineLength already goes to a new line. The break must come
  // before the line maximum is raised, because LineAdvance clears it.
  if (static_cast<int64_t>(s.position) + a >= s.lineLength) LineAdvance(s);
  if (s.lineMax < b) s.lineMax = b;
  if (vertical) {
    *x = s.lineLimit - s.lineOffset - b;
    *y = s.position;
  } else {
    *x = s.position;
    *y = s.lineOffset;
  }
  int d = s.charPitch;
  // Rounds the step up to whole character pitches: with pitch 10, 25 gives 30 and 20 stays 20. An
  // item no longer than one pitch returns its own size.
  if (d > 0 && d < a) return d * ((a - 1) / d + 1);
  return a;
}

void ReadPage(PageDrawState& s, std::vector<int64_t>& pageOffsets) {
  // Two ASCII digits, so "07" is page 7. The caller must have checked that these bytes are there.
  int number = 10 * (s.current[4] - '0') + (s.current[5] - '0');
  s.currentPage = number;
  s.vertical = 0;
  s.linePitch = 0;
  s.charPitch = 0;
  s.position = 0;
  s.lineOffset = 0;
  s.lineLength = s.pageWidth - 4;
  s.lineLimit = s.pageHeight;
  s.bodySeen = false;
  s.fontLevel = 0;
  s.lineMax = 0;
  s.pendingKind = PENDING_NONE;
  s.linkOn = false;
  // Adds an offset only for a page number beyond the cache, so walking a page again leaves no
  // duplicate.
  if (number > static_cast<int>(pageOffsets.size()))
    pageOffsets.push_back(static_cast<int64_t>(s.current - s.header));
  // PAGE has no length field, so the general skip cannot be used for it.
  s.current += 6;
}

WalkResult WalkPage(PageDrawState& s, std::vector<int64_t>& pageOffsets, NoteHandler& handler) {
  WalkResult result;
  const uint8_t* first = s.header + kNoteHeaderSize;
  if (first > s.end) return result;
  s.current = first;
  if (!pageOffsets.empty()) {
    size_t k = pageOffsets.size();
    // Pages count from 1 here. With three cached offsets, page 2 uses entry 1, while page 9 uses
    // the last one and walks on from there.
    size_t index = (static_cast<size_t>(s.page) < k ? static_cast<size_t>(s.page) : k) - 1;
    int64_t offset = pageOffsets[index];
    // Only a cached offset that still lands on a PAGE chunk of this file is trusted.
    if (offset >= static_cast<int64_t>(kNoteHeaderSize) && offset <= s.end - s.header - 7 &&
        TagIs(s.header + offset, "PAGE")) {
      s.current = s.header + offset;
    } else {
      // With the cache emptied, the walk stays at the first chunk and ReadPage fills the cache
      // anew.
      pageOffsets.clear();
    }
  }

  int extent = 0;
  int extentVertical = 0;
  auto finish = [&](bool ok) {
    result.ok = ok;
    result.usedExtent = extent;
    result.vertical = extentVertical;
    return result;
  };
  // Must run before ReadPage, which clears the line offset, line maximum and vertical mode being
  // saved.
  auto noteExtent = [&]() {
    extent = s.lineOffset + s.lineMax;
    extentVertical = s.vertical;
  };

  while (Room(s) >= 4) {
    // Stage 1: an object right after its header chunk.
    bool consumed = false;
    if (ModeDrawsObjects(s.drawMode) && TagIs(s.current, "OBJD") && Room(s) >= 8)
      consumed = DrawObject(s, handler);
    // A size header counts only for the chunk right after it. If a second OBJD follows a consumed
    // one, stage 2 leaves it in place, and the next step draws it as a file object.
    s.pendingKind = PENDING_NONE;
    if (Room(s) < 4) return finish(false);

    // Stage 2.
    const uint8_t* tag = s.current;
    bool handled = false;
    ByteRange p;
    int mode = s.drawMode;
    if (TagIs(tag, "ENDD")) {
      noteExtent();
      return finish(s.OnRequestedPage());
    } else if (TagIs(tag, "FONT") || TagIs(tag, "SIZE") || TagIs(tag, "BODY")) {
      // There is no page or mode test here, so FONT and SIZE also take effect on pages walked
      // before the requested one.
      if (PayloadOf(s, &p)) {
        if (TagIs(tag, "FONT")) {
          if (p.size > 0) handler.ReadFont(s, p);
        } else if (TagIs(tag, "SIZE")) {
          // A SIZE payload of another length is passed over without a call.
          if (p.size == 8)
            handler.ReadSize(s, static_cast<uint32_t>(ReadLittleEndian(p.data, 4)),
                             static_cast<uint32_t>(ReadLittleEndian(p.data + 4, 4)));
        } else {
          ReadBody(s, p, handler);
        }
        MovePast(s, p);
        handled = true;
      }
    } else if (TagIs(tag, "PAGE")) {
      noteExtent();
      if (Room(s) < 7) return finish(false);
      ReadPage(s, pageOffsets);
      // ReadPage has already reset the layout, so SetUpPage sees the new page's values. A higher
      // page number means the requested page is over, and the walk ends with success.
      if (s.currentPage == s.page) {
        if (!handler.SetUpPage(s)) return finish(false);
      } else if (s.currentPage > s.page) {
        return finish(true);
      }
      handled = true;
    } else if (TagIs(tag, "BAKG")) {
      if (Room(s) < 11 || !ReadBackground(s, handler)) return finish(false);
      handled = true;
    } else if (mode == 2) {
      // set-up and background only
    } else if (TagIs(tag, "TATE")) {
      // Off the requested page this stays unhandled, and the skip below steps over the chunk.
      if (s.OnRequestedPage() && PayloadOf(s, &p)) {
        ReadTate(s, p);
        MovePast(s, p);
        handled = true;
      }
    } else if (TagIs(tag, "TXTD")) {
      if (s.OnRequestedPage() && PayloadOf(s, &p)) {
        if (p.size > 0) handler.DrawText(s, p);
        MovePast(s, p);
        handled = true;
      }
    } else if (mode == 1) {
      // text only
    } else if (TagIs(tag, "BMPD") || TagIs(tag, "WAVD")) {
      if (s.OnRequestedPage() && PayloadOf(s, &p)) {
        if (p.size > 0) {
          if (TagIs(tag, "BMPD"))
            handler.DrawPicture(s, p, -1, -1);
          else
            handler.DrawFileIcon(s, p, nullptr);
        }
        MovePast(s, p);
        handled = true;
      }
    } else if (TagIs(tag, "IMGD") || TagIs(tag, "EMBD") || TagIs(tag, "EMB2")) {
      if (s.OnRequestedPage() && PayloadOf(s, &p)) {
        if (TagIs(tag, "IMGD"))
          ReadImageHeader(s, p);
        else
          ReadEmbedHeader(s, p);
        MovePast(s, p);
        handled = true;
      }
    } else if (TagIs(tag, "ANKE") || TagIs(tag, "RSLT")) {
      // The page is not tested here, so in modes other than 1 and 2 these handlers can be called
      // on any page walked and must check it themselves if it matters.
      if (PayloadOf(s, &p)) {
        bool drawn = TagIs(tag, "ANKE") ? handler.DrawEnquete(s, p) : handler.DrawResult(s, p);
        if (drawn) {
          MovePast(s, p);
          handled = true;
        }
      }
    } else if (TagIs(tag, "OBJD") && consumed) {
      // waits for the next step's first stage
      handled = true;
    }

    if (!handled) {
      if (Room(s) < 8) return finish(false);
      uint64_t n = ReadLittleEndian(s.current + 4, 4);
      // Unlike PayloadOf, this lets a payload run exactly to the end of the file. The walk then
      // fails below, as no room is left for another tag.
      if (n > Room(s) - 8) return finish(false);
      s.current += 8 + n;
    }
    // Catches the end mark after a chunk handled or skipped in stage 2. One that directly follows
    // a consumed object is met by the ENDD branch above.
    if (Room(s) >= 4 && TagIs(s.current, "ENDD")) {
      noteExtent();
      return finish(s.OnRequestedPage());
    }
    if (Room(s) < 4) return finish(false);
  }
  // Reached only when fewer than four bytes were left at the start, since later shortages return
  // inside the loop.
  return finish(false);
}
