/*
 * Lays out text with Uniscribe and answers drawing, hit and range queries from the stored result.
 * Layout splits the text at line feeds, itemizes each paragraph, lets BreakParagraph choose the
 * lines through ParagraphShaper and keeps the runs that were chosen. Draw, HitTest and
 * GetRangeRects then walk paragraphs, lines and runs in the same order, one line height per line.
 * Lines and runs count characters from their paragraph's start, paragraphs from the text's start.
 * The script cache is shared by shaping, measuring and drawing and belongs to one font; Layout
 * keeps it, Clear frees it.
 */
#include "student/ui/UspTextLayout.h"

#include "student/ui/UspLineBreaker.h"

namespace {

// Shaping retries with a larger glyph buffer up to this many times its first size.
constexpr int kMaxGlyphGrowth = 8;

// The breaker's view of one paragraph: runs are shaped into a store it refers to by index.
class ParagraphShaper : public UspRunShaper {
public:
  // The layout, paragraph and items are held by reference and must outlive the shaper.
  ParagraphShaper(UspTextLayout& layout, HDC dc, const UspTextLayout::Paragraph& paragraph,
                  const std::vector<SCRIPT_ITEM>& items)
      : m_layout(layout), m_dc(dc), m_paragraph(paragraph), m_items(items) {}

  int ShapeRun(int item, int first, int count, int* width) override {
    UspTextLayout::Run run;
    if (!m_layout.ShapeRun(m_dc, m_paragraph, first, count, m_items[item].a, &run)) return -1;
    *width = run.width;
    // Nothing is ever removed from the store, so handles stay valid. A run that is cut later stays
    // behind unused, next to its two parts.
    runs.push_back(std::move(run));
    return static_cast<int>(runs.size()) - 1;
  }

  bool GetBreaks(int handle, std::vector<int>* widths, std::vector<unsigned char>* flags) override {
    const UspTextLayout::Run& run = runs[handle];
    std::vector<SCRIPT_LOGATTR> attributes(static_cast<size_t>(run.count));
    widths->assign(static_cast<size_t>(run.count), 0);
    flags->assign(static_cast<size_t>(run.count), 0);
    if (run.count == 0) return true;
    // The run's own analysis is passed, as shaping left it, and not the item's.
    if (FAILED(ScriptBreak(m_paragraph.text.data() + run.first, run.count, &run.analysis, attributes.data())))
      return false;
    // Advances belong to glyphs, and a glyph may stand for several characters or the reverse. This
    // call turns them into one width per character, to match the flags.
    if (FAILED(ScriptGetLogicalWidths(&run.analysis, run.count, run.glyphCount, run.advances.data(),
                                      run.clusters.data(), run.visualAttributes.data(), widths->data())))
      return false;
    for (int i = 0; i < run.count; ++i)
      (*flags)[i] = static_cast<unsigned char>((attributes[i].fSoftBreak ? UspSoftBreak : 0) |
                                               (attributes[i].fWhiteSpace ? UspWhiteSpace : 0));
    return true;
  }

  std::vector<UspTextLayout::Run> runs;

private:
  UspTextLayout& m_layout;
  HDC m_dc;
  const UspTextLayout::Paragraph& m_paragraph;
  const std::vector<SCRIPT_ITEM>& m_items;
};

// GDI marks the vertical variant of a font by an @ before its face name. When the font can't be
// read, the text is treated as horizontal.
bool FaceIsVertical(HDC dc) {
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  LOGFONTW logFont = {};
  if (!font || !GetObjectW(font, sizeof logFont, &logFont)) return false;
  return logFont.lfFaceName[0] == L'@';
}

}  // namespace

UspTextLayout::~UspTextLayout() { Clear(); }

void UspTextLayout::Clear() {
  m_paragraphs.clear();
  if (m_cache) ScriptFreeCache(&m_cache);
  m_cache = nullptr;
}

bool UspTextLayout::Layout(HDC dc, const std::wstring& text, int lineLength) {
  m_paragraphs.clear();
  size_t start = 0;
  for (;;) {
    const size_t feed = text.find(L'\n', start);
    Paragraph paragraph;
    // The line feed stays with the paragraph it ends, so positions match the original text.
    // "ab\ncd" gives "ab\n" at 0 and "cd" at 3; a text that ends in a line feed gets an empty last
    // paragraph.
    paragraph.text = text.substr(start, feed == std::wstring::npos ? std::wstring::npos : feed + 1 - start);
    m_paragraphs.push_back(std::move(paragraph));
    if (feed == std::wstring::npos) break;
    start = feed + 1;
  }
  int first = 0;
  for (Paragraph& paragraph : m_paragraphs) {
    paragraph.first = first;
    if (!LayoutParagraph(dc, paragraph, lineLength)) return false;
    // LayoutParagraph has just set the count, so the paragraphs must be laid out in order.
    first += paragraph.count;
  }
  // If nothing has been shaped yet, as with an empty text, there is no cache and the font height
  // keeps its previous value.
  if (m_cache) {
    long height = 0;
    if (FAILED(ScriptCacheGetHeight(dc, &m_cache, &height))) return false;
    m_fontHeight = static_cast<int>(height);
  }
  return true;
}

bool UspTextLayout::LayoutParagraph(HDC dc, Paragraph& paragraph, int lineLength) {
  paragraph.lines.clear();
  paragraph.count = 0;
  const int length = static_cast<int>(paragraph.text.size());
  // An empty paragraph still gets one line, so that it takes up a row.
  if (length == 0) {
    paragraph.lines.push_back(Line());
    return true;
  }
  // One item per character at most, and one more for the end. Some itemizers count
  // the end against the maximum too: a refused buffer is retried larger (bounded).
  int maxItems = length < 2 ? 2 : length;
  std::vector<SCRIPT_ITEM> items;
  int itemCount = 0;
  HRESULT hr = E_OUTOFMEMORY;
  // Only a refused buffer is tried again: 10 characters are tried with 10, 20 and 40 items. Other
  // errors end the loop.
  for (int attempt = 0; attempt < 3 && hr == E_OUTOFMEMORY; ++attempt, maxItems *= 2) {
    items.assign(static_cast<size_t>(maxItems) + 1, SCRIPT_ITEM());
    hr = ScriptItemize(paragraph.text.data(), length, maxItems, nullptr, nullptr, items.data(), &itemCount);
  }
  if (FAILED(hr) || itemCount <= 0) return false;
  if (FaceIsVertical(dc)) {
    // Simple scripts are shaped to character codes, so the vertical face's own
    // substitutions (rotated brackets, small kana) apply when the text is drawn.
    const SCRIPT_PROPERTIES** properties = nullptr;
    int scriptCount = 0;
    // If the properties can't be had, the items are simply shaped in the ordinary way.
    if (SUCCEEDED(ScriptGetProperties(&properties, &scriptCount)))
      for (int i = 0; i < itemCount; ++i) {
        const WORD script = items[i].a.eScript;
        if (script < scriptCount && !properties[script]->fComplex) items[i].a.fNoGlyphIndex = TRUE;
      }
  }
  std::vector<UspItemSpan> spans;
  // ScriptItemize writes a closing item that holds the end position, so items[i + 1] exists for
  // the last item too.
  for (int i = 0; i < itemCount; ++i)
    spans.push_back({items[i].iCharPos, items[i + 1].iCharPos - items[i].iCharPos});

  ParagraphShaper shaper(*this, dc, paragraph, items);
  std::vector<UspLineSpan> lineSpans;
  if (!BreakParagraph(shaper, spans, lineLength, &lineSpans)) return false;
  for (const UspLineSpan& span : lineSpans) {
    Line line;
    line.first = span.first;
    line.count = span.count;
    // A handle occurs on one line only, so its run can be moved out of the store.
    for (int handle : span.runs) {
      line.width += shaper.runs[handle].width;
      line.runs.push_back(std::move(shaper.runs[handle]));
    }
    paragraph.count += line.count;
    paragraph.lines.push_back(std::move(line));
  }
  return true;
}

bool UspTextLayout::ShapeRun(HDC dc, const Paragraph& paragraph, int first, int count,
                             const SCRIPT_ANALYSIS& analysis, Run* run) {
  if (first < 0 || count <= 0 || first + count > static_cast<int>(paragraph.text.size())) return false;
  // Shaping may change the analysis, so the run works on a copy and the item's stays fit for
  // shaping further parts.
  run->analysis = analysis;
  run->clusters.assign(static_cast<size_t>(count), 0);
  // One and a half glyphs per character and 16 spare: 10 characters start at 31, and the loop may
  // go on with 62, 124 and 248.
  const int initial = count * 15 / 10 + 16;
  HRESULT hr = E_OUTOFMEMORY;
  // More glyphs than the usual estimate (long combining sequences): a larger buffer, bounded.
  for (int size = initial; size <= initial * kMaxGlyphGrowth && hr == E_OUTOFMEMORY; size *= 2) {
    run->glyphs.assign(static_cast<size_t>(size), 0);
    run->visualAttributes.assign(static_cast<size_t>(size), SCRIPT_VISATTR());
    run->glyphCount = 0;
    hr = ScriptShape(dc, &m_cache, paragraph.text.data() + first, count, size, &run->analysis, run->glyphs.data(),
                     run->clusters.data(), run->visualAttributes.data(), &run->glyphCount);
  }
  if (hr == USP_E_SCRIPT_NOT_IN_FONT) {
    // A character the font lacks: shaped as undefined script, it shows the font's
    // missing-character glyph instead of hiding the rest of the text.
    run->analysis.eScript = SCRIPT_UNDEFINED;
    // The buffers from the last attempt are used again at their present size, without another
    // round of growth.
    const int size = static_cast<int>(run->glyphs.size());
    hr = ScriptShape(dc, &m_cache, paragraph.text.data() + first, count, size, &run->analysis, run->glyphs.data(),
                     run->clusters.data(), run->visualAttributes.data(), &run->glyphCount);
  }
  if (FAILED(hr) || run->glyphCount < 0) return false;
  // ScriptPlace fills one entry per glyph, so these arrays can be sized only after shaping.
  run->advances.assign(static_cast<size_t>(run->glyphCount), 0);
  run->offsets.assign(static_cast<size_t>(run->glyphCount), GOFFSET());
  ABC abc = {};
  if (FAILED(ScriptPlace(dc, &m_cache, run->glyphs.data(), run->glyphCount, run->visualAttributes.data(),
                         &run->analysis, run->advances.data(), run->offsets.data(), &abc)))
    return false;
  run->first = first;
  run->count = count;
  // The middle part is unsigned while the outer two may be negative; the cast keeps the sum
  // signed.
  run->width = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
  return true;
}

int UspTextLayout::GetLineCount() const {
  int count = 0;
  for (const Paragraph& paragraph : m_paragraphs) count += static_cast<int>(paragraph.lines.size());
  return count;
}

bool UspTextLayout::Draw(HDC dc, int x, int y) {
  if (!IsLaidOut()) return false;
  const int pitch = GetLineHeight();
  int top = y;
  bool ok = true;
  for (const Paragraph& paragraph : m_paragraphs)
    for (const Line& line : paragraph.lines) {
      // The font height is centred within the line height: 24 in 30 leaves 3 above.
      const int row = top + (pitch - m_fontHeight) / 2;
      int left = x;
      for (const Run& run : line.runs) {
        // A run that fails to draw makes the result false, but the rest of the text is still
        // drawn.
        if (run.glyphCount > 0 &&
            FAILED(ScriptTextOut(dc, &m_cache, left, row, 0, nullptr, &run.analysis, nullptr, 0, run.glyphs.data(),
                                 run.glyphCount, run.advances.data(), nullptr, run.offsets.data())))
          ok = false;
        left += run.width;
      }
      top += pitch;
    }
  return ok;
}

// Coordinates count from the layout's own top left corner, not from the point given to Draw.
// Points outside the text go to the closest end: above gives 0, left of a line its first position,
// right of it the position after its last character, and below the end of the text. Inside is set
// only when a run was hit.
bool UspTextLayout::HitTest(int x, int y, int* position, bool nearest, bool* inside) {
  if (inside) *inside = false;
  if (!IsLaidOut() || !position) return false;
  if (y < 0) {
    *position = 0;
    return true;
  }
  const int pitch = GetLineHeight();
  int top = 0;
  for (const Paragraph& paragraph : m_paragraphs)
    for (const Line& line : paragraph.lines) {
      if (y >= top && y < top + pitch) {
        if (x < 0) {
          *position = paragraph.first + line.first;
          return true;
        }
        if (x >= line.width) {
          *position = paragraph.first + line.first + line.count;
          return true;
        }
        int start = 0;
        for (const Run& run : line.runs) {
          if (x < start + run.width) {
            int cp = 0, trailing = 0;
            if (FAILED(ScriptXtoCP(x - start, run.count, run.glyphCount, run.clusters.data(),
                                   run.visualAttributes.data(), run.advances.data(), &run.analysis, &cp, &trailing)))
              return false;
            // Trailing is non-zero in a character's second half, so nearest gives the closer edge
            // and otherwise the character under the point.
            if (nearest) cp += trailing;
            if (cp < 0) cp = 0;
            if (cp > run.count) cp = run.count;
            *position = paragraph.first + run.first + cp;
            if (inside) *inside = true;
            return true;
          }
          start += run.width;
        }
        *position = paragraph.first + line.first + line.count;
        return true;
      }
      top += pitch;
    }
  const Paragraph& last = m_paragraphs.back();
  *position = last.first + last.count;
  return true;
}

// The position counts from the paragraph's start and the result from the line's left edge.
// Trailing asks for the character's right edge instead of its left; a position outside the line
// gives false.
bool UspTextLayout::CharacterX(const Line& line, int position, bool trailing, int* x) {
  int start = 0;
  for (const Run& run : line.runs) {
    if (position >= run.first && position < run.first + run.count) {
      int offset = 0;
      if (FAILED(ScriptCPtoX(position - run.first, trailing ? TRUE : FALSE, run.count, run.glyphCount,
                             run.clusters.data(), run.visualAttributes.data(), run.advances.data(), &run.analysis,
                             &offset)))
        return false;
      *x = start + offset;
      return true;
    }
    start += run.width;
  }
  return false;
}

// Gives one rectangle per line touched. With "abcdef" on two lines of three, first 1 and length 4
// give one from b to the end of the first line and one from d to the right edge of e.
bool UspTextLayout::GetRangeRects(int first, int length, std::vector<RECT>* rects) {
  if (!rects) return false;
  rects->clear();
  if (!IsLaidOut() || length <= 0 || first < 0) return false;
  const int pitch = GetLineHeight();
  int top = 0;
  size_t p = 0;
  for (; p < m_paragraphs.size(); ++p) {
    const Paragraph& paragraph = m_paragraphs[p];
    // An empty paragraph can never match, and neither can a start at or past the end of the text,
    // which returns false below.
    if (first >= paragraph.first && first < paragraph.first + paragraph.count) break;
    top += pitch * static_cast<int>(paragraph.lines.size());
  }
  if (p == m_paragraphs.size()) return false;
  size_t l = 0;
  {
    const Paragraph& paragraph = m_paragraphs[p];
    const int local = first - paragraph.first;
    for (; l < paragraph.lines.size(); ++l) {
      const Line& line = paragraph.lines[l];
      if (local >= line.first && local < line.first + line.count) break;
      top += pitch;
    }
    if (l == paragraph.lines.size()) return false;
  }
  int left = 0;
  if (!CharacterX(m_paragraphs[p].lines[l], first - m_paragraphs[p].first, false, &left)) return false;
  // The wider type keeps a very large length from overflowing the sum.
  const long long end = static_cast<long long>(first) + length;
  for (;;) {
    const Paragraph& paragraph = m_paragraphs[p];
    const Line& line = paragraph.lines[l];
    const int lineStart = paragraph.first + line.first, lineEnd = lineStart + line.count;
    if (end <= lineStart) return true;  // the range ended with the line before
    // The range covers the rest of this line, so its rectangle runs to the line's full width and
    // the next one starts at the left edge.
    if (end >= lineEnd) {
      rects->push_back(RECT{left, top, line.width, top + pitch});
      left = 0;
      top += pitch;
      if (++l == paragraph.lines.size()) {
        l = 0;
        // A range that reaches past the text is cut at its end and still succeeds.
        if (++p == m_paragraphs.size()) return true;
      }
      continue;
    }
    int right = 0;
    // The end is exclusive, so the right side comes from the trailing edge of the character before
    // it.
    if (!CharacterX(line, static_cast<int>(end - 1) - paragraph.first, true, &right)) return false;
    rects->push_back(RECT{left, top, right, top + pitch});
    return true;
  }
}
