// Student UI speed: the Uniscribe text layout of a 3,000-character Japanese text in a
// vertical ("@") face, about 40 characters a line, beside the bare Uniscribe work on the
// same paragraphs (itemize, shape, place, break, each once, no line walk). The
// text-marking view lays its text out again on every zoom step.
#include <benchmark/benchmark.h>

#include <windows.h>
#include <usp10.h>

#include <string>
#include <vector>

#include "student/ui/UspTextLayout.h"

namespace {

std::wstring MakeText() {
  const std::wstring sentence =
      L"むかしむかし、ある山のふもとに、おじいさんとおばあさんが住んでいました。"
      L"「きょうはいい天気ですね。」と、おばあさんは言いました。";
  std::wstring text;
  while (text.size() < 3000) {
    std::wstring paragraph;
    while (paragraph.size() < 200) paragraph += sentence;
    paragraph.resize(199);
    text += paragraph + L"\n";
  }
  text.resize(3000);
  return text;
}

std::vector<std::wstring> Paragraphs(const std::wstring& text) {
  std::vector<std::wstring> out;
  size_t start = 0;
  for (size_t feed; (feed = text.find(L'\n', start)) != std::wstring::npos; start = feed + 1)
    out.push_back(text.substr(start, feed + 1 - start));
  out.push_back(text.substr(start));
  return out;
}

class VerticalDc {
public:
  VerticalDc() {
    HDC screen = GetDC(nullptr);
    m_dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    m_font = CreateFontW(24, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"@ＭＳ 明朝");
    m_old = SelectObject(m_dc, m_font);
  }
  ~VerticalDc() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_font);
    DeleteDC(m_dc);
  }
  HDC Get() const { return m_dc; }

private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_old;
};

// The Uniscribe calls the layout cannot do without, each paragraph once.
bool BareUniscribe(HDC dc, SCRIPT_CACHE* cache, const std::vector<std::wstring>& paragraphs) {
  for (const std::wstring& p : paragraphs) {
    const int n = static_cast<int>(p.size());
    if (n == 0) continue;
    std::vector<SCRIPT_ITEM> items(static_cast<size_t>(n) * 2 + 2);
    int count = 0;
    if (FAILED(ScriptItemize(p.data(), n, n * 2 + 1, nullptr, nullptr, items.data(), &count))) return false;
    for (int i = 0; i < count; ++i) {
      const int first = items[i].iCharPos, length = items[i + 1].iCharPos - first;
      const int maxGlyphs = length * 15 / 10 + 16;
      std::vector<WORD> glyphs(maxGlyphs), clusters(length);
      std::vector<SCRIPT_VISATTR> attributes(maxGlyphs);
      int glyphCount = 0;
      if (FAILED(ScriptShape(dc, cache, p.data() + first, length, maxGlyphs, &items[i].a, glyphs.data(),
                             clusters.data(), attributes.data(), &glyphCount)))
        return false;
      std::vector<int> advances(glyphCount);
      std::vector<GOFFSET> offsets(glyphCount);
      ABC abc;
      if (FAILED(ScriptPlace(dc, cache, glyphs.data(), glyphCount, attributes.data(), &items[i].a, advances.data(),
                             offsets.data(), &abc)))
        return false;
      std::vector<SCRIPT_LOGATTR> breaks(length);
      if (FAILED(ScriptBreak(p.data() + first, length, &items[i].a, breaks.data()))) return false;
    }
  }
  return true;
}

void BM_LayoutVerticalJapanese(benchmark::State& state) {
  VerticalDc dc;
  const std::wstring text = MakeText();
  const std::vector<std::wstring> paragraphs = Paragraphs(text);
  SIZE cell = {};
  GetTextExtentPoint32W(dc.Get(), L"あ", 1, &cell);
  const int lineLength = cell.cx * 40;
  double layoutSeconds = 0, bareSeconds = 0;
  LARGE_INTEGER frequency, t0, t1, t2;
  QueryPerformanceFrequency(&frequency);
  int lines = 0;
  for (auto _ : state) {
    QueryPerformanceCounter(&t0);
    UspTextLayout layout;  // a fresh cache each time, as after Clear
    if (!layout.Layout(dc.Get(), text, lineLength)) state.SkipWithError("layout failed");
    lines = layout.GetLineCount();
    QueryPerformanceCounter(&t1);
    SCRIPT_CACHE cache = nullptr;
    if (!BareUniscribe(dc.Get(), &cache, paragraphs)) state.SkipWithError("uniscribe failed");
    ScriptFreeCache(&cache);
    QueryPerformanceCounter(&t2);
    layoutSeconds += static_cast<double>(t1.QuadPart - t0.QuadPart) / frequency.QuadPart;
    bareSeconds += static_cast<double>(t2.QuadPart - t1.QuadPart) / frequency.QuadPart;
  }
  state.counters["lines"] = lines;
  state.counters["layout_ms"] = layoutSeconds * 1000 / state.iterations();
  state.counters["bare_ms"] = bareSeconds * 1000 / state.iterations();
  state.counters["ratio"] = bareSeconds > 0 ? layoutSeconds / bareSeconds : 0;  // within 8
}
BENCHMARK(BM_LayoutVerticalJapanese)->Unit(benchmark::kMillisecond);

}  // namespace
