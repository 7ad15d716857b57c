#pragma once
// A multi-paragraph text laid out with Uniscribe for one device context and one line
// length: itemized, shaped, broken into lines, kept shaped for drawing and for mapping
// points and ranges back to character positions. Coordinates are the device context's
// units, x along a line, y from line to line (the caller rotates the context for
// vertical text, with an "@" face). Positions are UTF-16 indexes into the whole text.
//
// Call Clear (or construct), SetLineHeight and Layout; then Draw, HitTest, GetRangeRects,
// GetLineCount and GetLineHeight with the same font selected. A new text, font, line
// length or line height needs Clear and Layout again.
#include <windows.h>
#include <usp10.h>

#include <string>
#include <vector>

class UspTextLayout {
public:
  struct Run {
    SCRIPT_ANALYSIS analysis = {};
    int first = 0;  // within the paragraph
    int count = 0;
    int glyphCount = 0;
    std::vector<WORD> glyphs;
    std::vector<WORD> clusters;  // one per character
    std::vector<SCRIPT_VISATTR> visualAttributes;
    std::vector<int> advances;  // one per glyph
    std::vector<GOFFSET> offsets;
    int width = 0;  // A + B + C
  };
  struct Line {
    int width = 0;
    int first = 0;  // within the paragraph
    int count = 0;
    std::vector<Run> runs;  // logical order
  };
  struct Paragraph {
    std::wstring text;  // with its line feed, when it has one
    int first = 0;      // in the whole text
    int count = 0;
    std::vector<Line> lines;
  };

  UspTextLayout() = default;
  ~UspTextLayout();
  UspTextLayout(const UspTextLayout&) = delete;
  UspTextLayout& operator=(const UspTextLayout&) = delete;

  void Clear();
  // False when a paragraph fails (the ones before it stay laid out) or the font height
  // cannot be read.
  bool Layout(HDC dc, const std::wstring& text, int lineLength);
  bool LayoutParagraph(HDC dc, Paragraph& paragraph, int lineLength);
  bool ShapeRun(HDC dc, const Paragraph& paragraph, int first, int count, const SCRIPT_ANALYSIS& analysis, Run* run);

  bool IsLaidOut() const { return !m_paragraphs.empty(); }
  int GetLineCount() const;
  void SetLineHeight(int height) { m_lineHeight = height; }
  int GetLineHeight() const { return m_lineHeight != 0 ? m_lineHeight : m_fontHeight; }
  int GetFontHeight() const { return m_fontHeight; }
  const std::vector<Paragraph>& GetParagraphs() const { return m_paragraphs; }

  bool Draw(HDC dc, int x, int y);
  // The character at a point; nearest: the nearest caret position instead. inside is
  // false for points off the text (above, below, before or after a line).
  bool HitTest(int x, int y, int* position, bool nearest, bool* inside);
  // One rectangle per line touched by the range; false for an empty range or a first
  // position outside the text.
  bool GetRangeRects(int first, int length, std::vector<RECT>* rects);

private:
  bool CharacterX(const Line& line, int position, bool trailing, int* x);

  SCRIPT_CACHE m_cache = nullptr;  // shared by every run; freed by Clear
  std::vector<Paragraph> m_paragraphs;
  int m_lineHeight = 0;  // 0: the font's height
  int m_fontHeight = 0;
};
