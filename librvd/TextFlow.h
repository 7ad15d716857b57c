#pragma once
// The TXTD text: its control codes (tokenizer) and the line flow of its glyphs. Plain
// C++; measuring and drawing go through TextSink.
#include <cstddef>
#include <cstdint>

#include "librvd/PageDrawState.h"

class TextSink {
 public:
  virtual ~TextSink() = default;
  // The font for the glyphs that follow (level from the state, bold, italic).
  virtual void SelectFont(const PageDrawState& s, bool bold, bool italic) = 0;
  // Extent of one glyph (1 or 2 bytes) in the current font.
  virtual void Measure(const uint8_t* glyph, int length, int* cx, int* cy) = 0;
  virtual void DrawGlyph(int x, int y, const uint8_t* glyph, int length, uint32_t colour) = 0;
};

struct TextOptions {
  bool autoUrlJump = false;
  bool jumpFile = true;
  bool mojiHeight2Width = false;
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreyForWhite = 0x808080;

// Flows the text from the state's position; nothing is read outside [text, text + n).
void FlowText(PageDrawState& s, const uint8_t* text, size_t n, const TextOptions& options,
              TextSink& sink);
