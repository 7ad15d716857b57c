/*
 * Walks the text once, byte by byte: control codes change the font, colour or link state, and
 * glyphs are measured, wrapped and drawn through the sink. Bold, italic and the current colour
 * start afresh with each call, while font level, link state and line position live in
 * PageDrawState and carry over to the next call. Font changes only mark the font dirty; it is
 * selected just before the next measurement, so a series of codes costs one selection.
 */
#include "librvd/TextFlow.h"

#include "librvd/NoteFormat.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kFs = 0x1C;
constexpr uint8_t kCr = 0x0D;

// Draw mode 4 shows white text in grey; other colours pass unchanged. Link colours do not go
// through here.
uint32_t ForMode(const PageDrawState& s, uint32_t colour) {
  return s.drawMode == 4 && colour == kWhite ? kGreyForWhite : colour;
}

}  // namespace

void FlowText(PageDrawState& s, const uint8_t* t, size_t n, const TextOptions& options,
              TextSink& sink) {
  bool bold = false;
  bool italic = false;
  bool fontDirty = true;
  uint32_t colour = ForMode(s, s.textColour);
  size_t runEnd = n;
  size_t p = 0;
  auto ensureFont = [&]() {
    if (fontDirty) {
      sink.SelectFont(s, bold, italic);
      fontDirty = false;
    }
  };
  while (p < n) {
    uint8_t b = t[p];
    if (b == 0) break;
    // runEnd lies below n only after a link was detected in plain text; reaching it ends that
    // link.
    if (p >= runEnd) {
      runEnd = n;
      s.linkOn = false;
    }
    if (b == kEsc || b == kFs) {
      if (p + 1 >= n) break;  // a cut code ends the text
      uint8_t c = t[p + 1];
      if (b == kFs) {
        switch (c) {
          case '1': case '2': case '3': case 'T': s.fontLevel = 0; fontDirty = true; break;
          case 'B': bold = false; fontDirty = true; break;
          case 'I': italic = false; fontDirty = true; break;
          case 'C': colour = ForMode(s, s.textColour); break;
          case 'A': s.linkOn = false; break;
          default: break;
        }
        p += 2;
        continue;
      }
      switch (c) {
        case '1': case '2': case '3': s.fontLevel = c - '0'; fontDirty = true; p += 2; continue;
        case 'T': s.fontLevel = 1; fontDirty = true; p += 2; continue;
        case 'B': bold = true; fontDirty = true; p += 2; continue;
        case 'I': italic = true; fontDirty = true; p += 2; continue;
        case 'C':
          if (n - p < 5) return;
          // The first of the three bytes is the highest: 12 34 56 in hex gives 0x123456.
          colour = ForMode(s, t[p + 4] | (t[p + 3] << 8) | (static_cast<uint32_t>(t[p + 2]) << 16));
          p += 5;
          continue;
        case 'A': {
          if (n - p < 3) return;
          uint8_t x = t[p + 2];
          // A quoted target is skipped up to its closing quote; without one, the rest of the text
          // is consumed.
          if (x == '"') {
            s.linkOn = true;
            size_t q = p + 3;
            while (q < n && t[q] != '"') ++q;
            p = q < n ? q + 1 : n;
          } else if (x >= '0' && x <= '9') {
            s.linkOn = true;
            if (n - p < 4) return;
            p += 4;
          } else {
            s.linkOn = false;
            p += 3;
          }
          continue;
        }
        // Other codes carry a little-endian byte count and are skipped whole: 05 00 moves p by 4 +
        // 5 = 9. Comparing against n - p - 4 keeps the jump inside the text.
        default: {
          if (n - p < 4) return;
          size_t count = t[p + 2] | (t[p + 3] << 8);
          if (count > n - p - 4) return;
          p += 4 + count;
          continue;
        }
      }
    }
    if (s.lineOffset > s.lineLimit) return;  // the rest lies below the page
    // An empty line still needs a height, so the height of "-" goes into the line maximum before
    // the line ends. The byte after the carriage return is skipped unseen.
    if (b == kCr) {
      ensureFont();
      int cx = 0, cy = 0;
      sink.Measure(reinterpret_cast<const uint8_t*>("-"), 1, &cx, &cy);
      int a = s.charPitch >= 1 ? s.charPitch : 10;
      if (static_cast<int64_t>(s.position) + a >= s.lineLength) LineAdvance(s);
      if (s.lineMax < cy) s.lineMax = cy;
      LineAdvance(s);
      p += 2;
      continue;
    }
    int length;
    if (b >= 0x20 && b <= 0x7E) {
      const uint8_t* at = t + p;
      size_t left = n - p;
      // With a link already on, web addresses are not looked for again, so the glyphs inside one
      // do not restart the search.
      bool web = !s.linkOn && options.autoUrlJump &&
                 (StartsWithNoCase(at, left, "http://") || StartsWithNoCase(at, left, "https://") ||
                  StartsWithNoCase(at, left, "ftp://"));
      bool file = options.jumpFile && StartsWithNoCase(at, left, "file://");
      if (web || file) {
        s.linkOn = true;
        size_t q = p;
        while (q < n && t[q] > 0x20 && t[q] < 0x7F) ++q;
        runEnd = q;
      }
      length = 1;
    } else if (IsLeadByte(b)) {
      if (n - p < 2 || t[p + 1] == 0) return;  // a lone last lead byte is not drawn
      length = 2;
    } else {
      ++p;
      continue;
    }
    ensureFont();
    int cx = 0, cy = 0;
    sink.Measure(t + p, length, &cx, &cy);
    int a;
    // A fixed pitch wins over the font's own widths. With mojiHeight2Width, a height of 15 gives
    // 15 for a double-byte glyph and 8 for a single-byte one.
    if (s.charPitch >= 1)
      a = s.charPitch;
    else if (options.mojiHeight2Width)
      a = length == 2 ? cy : (cy + 1) / 2;
    else
      a = cx;
    // Wrapping comes before the maximum is updated, so that this glyph's height counts for the
    // line it is drawn on. Position 90 with advance 10 wraps at a line length of 100.
    if (static_cast<int64_t>(s.position) + a >= s.lineLength) LineAdvance(s);
    if (s.lineMax < cy) s.lineMax = cy;
    int x, y;
    // Vertical lines run downwards and follow each other from right to left, hence the subtraction
    // from lineLimit.
    if (s.vertical != 0) {
      x = s.lineLimit - s.lineOffset;
      y = s.position;
    } else {
      x = s.position;
      y = s.lineOffset;
    }
    sink.DrawGlyph(x, y, t + p, length, s.linkOn ? s.linkColour : colour);
    s.position += a;
    p += static_cast<size_t>(length);
  }
}
