#pragma once
// The font of a dialog template held in memory (the classic and the extended layout):
// where its point size lies and which face it names. Read over the template's bytes with
// every offset checked, so a damaged template is refused rather than overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DialogTemplateFont {
  size_t sizeOffset = 0;  // offset of the 16-bit point size
  int pointSize = 0;
  std::u16string face;
};

// False when the template is damaged or names no font (no DS_SETFONT).
bool FindDialogTemplateFont(const uint8_t* data, size_t size, DialogTemplateFont& font);

// Sets the point size to percent x size / 100 (the fraction cut off, at least 1); the
// face stays. False when the template has no font to scale.
bool ScaleDialogTemplateFont(std::vector<uint8_t>& tmpl, int percent);
