#pragma once
// Hit tests of a horizontal DirectWrite layout computed from its line and cluster metrics,
// for Wine, whose DirectWrite answers E_NOTIMPL to HitTestPoint, HitTestTextPosition and
// HitTestTextRange. Left-to-right text with leading alignment, as the text view lays out.
#include <windows.h>
#include <dwrite.h>

#include <vector>

#include "student/app/d2dControlSocialReading.h"

namespace tm_test {

struct Geometry {
  struct Line {
    UINT32 first = 0, length = 0;
    float top = 0, height = 0;
    std::vector<float> x;  // left edge of each character of the line, and its end
  };
  std::vector<Line> lines;
  UINT32 textLength = 0;

  explicit Geometry(IDWriteTextLayout* layout) {
    UINT32 count = 0;
    layout->GetLineMetrics(nullptr, 0, &count);
    std::vector<DWRITE_LINE_METRICS> lm(count);
    if (count) layout->GetLineMetrics(lm.data(), count, &count);
    UINT32 clusterCount = 0;
    layout->GetClusterMetrics(nullptr, 0, &clusterCount);
    std::vector<DWRITE_CLUSTER_METRICS> cm(clusterCount);
    if (clusterCount) layout->GetClusterMetrics(cm.data(), clusterCount, &clusterCount);
    // Character edges along the text, restarting at each line.
    std::vector<float> width;  // per character
    for (const DWRITE_CLUSTER_METRICS& c : cm)
      for (UINT16 i = 0; i < c.length; ++i) width.push_back(i == 0 ? (c.isNewline ? 0.0f : c.width) : 0.0f);
    textLength = static_cast<UINT32>(width.size());
    UINT32 first = 0;
    float top = 0;
    for (const DWRITE_LINE_METRICS& m : lm) {
      Line line;
      line.first = first;
      line.length = m.length;
      line.top = top;
      line.height = m.height;
      float x = 0;
      for (UINT32 i = 0; i < m.length && first + i < width.size(); ++i) {
        line.x.push_back(x);
        x += width[first + i];
      }
      line.x.push_back(x);
      lines.push_back(line);
      first += m.length;
      top += m.height;
    }
  }

  const Line* LineOf(UINT32 position) const {
    for (const Line& l : lines)
      if (position < l.first + l.length) return &l;
    return lines.empty() ? nullptr : &lines.back();
  }
};

inline void Fill(const Geometry::Line& line, UINT32 position, UINT32 length, DWRITE_HIT_TEST_METRICS* m) {
  const UINT32 i = position - line.first, j = std::min<UINT32>(i + length, static_cast<UINT32>(line.x.size()) - 1);
  *m = {};
  m->textPosition = position;
  m->length = length;
  m->left = line.x[i];
  m->width = line.x[j] - line.x[i];
  m->top = line.top;
  m->height = line.height;
}

inline HRESULT HitTestPoint(IDWriteTextLayout* layout, FLOAT x, FLOAT y, BOOL* trailing, BOOL* inside,
                            DWRITE_HIT_TEST_METRICS* metrics) {
  Geometry g(layout);
  if (g.lines.empty()) return E_FAIL;
  const Geometry::Line* line = &g.lines.back();
  for (const Geometry::Line& l : g.lines)
    if (y < l.top + l.height) {
      line = &l;
      break;
    }
  *inside = y >= 0 && y < g.lines.back().top + g.lines.back().height;
  // Characters of the line other than its line feed.
  UINT32 shown = line->length;
  while (shown > 0 && line->x[shown] == line->x[shown - 1]) --shown;
  if (shown == 0 || x < 0) {
    *trailing = FALSE;
    *inside = FALSE;
    Fill(*line, line->first, shown ? 1 : 0, metrics);
    return S_OK;
  }
  for (UINT32 i = 0; i < shown; ++i)
    if (x < line->x[i + 1]) {
      *trailing = x >= (line->x[i] + line->x[i + 1]) / 2;
      Fill(*line, line->first + i, 1, metrics);
      return S_OK;
    }
  *trailing = TRUE;
  *inside = FALSE;
  Fill(*line, line->first + shown - 1, 1, metrics);
  return S_OK;
}

inline HRESULT HitTestTextPosition(IDWriteTextLayout* layout, UINT32 position, BOOL trailing, FLOAT* x, FLOAT* y,
                                   DWRITE_HIT_TEST_METRICS* metrics) {
  Geometry g(layout);
  const Geometry::Line* line = g.LineOf(position);
  if (!line || position >= g.textLength) return E_INVALIDARG;
  Fill(*line, position, 1, metrics);
  *x = metrics->left + (trailing ? metrics->width : 0);
  *y = metrics->top;
  return S_OK;
}

inline HRESULT HitTestTextRange(IDWriteTextLayout* layout, UINT32 position, UINT32 length, FLOAT, FLOAT,
                                DWRITE_HIT_TEST_METRICS* metrics, UINT32 capacity, UINT32* count) {
  Geometry g(layout);
  std::vector<DWRITE_HIT_TEST_METRICS> out;
  const UINT32 end = std::min(position + length, g.textLength);
  for (const Geometry::Line& l : g.lines) {
    const UINT32 a = std::max(position, l.first), b = std::min(end, l.first + l.length);
    if (a >= b) continue;
    DWRITE_HIT_TEST_METRICS m;
    Fill(l, a, b - a, &m);
    out.push_back(m);
  }
  *count = static_cast<UINT32>(out.size());
  if (capacity < out.size()) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  for (size_t i = 0; i < out.size(); ++i) metrics[i] = out[i];
  return S_OK;
}

inline const TextLayoutHitTests kMetricHitTests = {HitTestPoint, HitTestTextPosition, HitTestTextRange};

// Wine's DirectWrite has no hit tests: the tests use the ones above there.
inline bool SystemLacksHitTests(IDWriteTextLayout* layout) {
  BOOL trailing = FALSE, inside = FALSE;
  DWRITE_HIT_TEST_METRICS m;
  return layout->HitTestPoint(0, 0, &trailing, &inside, &m) == E_NOTIMPL;
}

}  // namespace tm_test
