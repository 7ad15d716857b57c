// The recording clock: time stamps of the strokes the student draws.
#include "stroke/StrokeSet.h"

namespace libstroke {

namespace {

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

}  // namespace

void StrokeSet::StampTime(bool isStart) {
  if (m_strokes.empty()) return;
  const uint64_t now = m_tickSource();
  // A started mark of its own, not a base of 0: a continued drawing can compute a
  // base of 0 and must not restart the clock on the stroke's end stamp.
  if (!m_clock.started) {
    m_clock.started = true;
    if (m_strokes.size() == 1) {
      m_clock.base = now;
      m_clock.offset = 0;
    } else {
      // A drawing continued from loaded strokes: the new stroke starts one gap after
      // the end of the stroke before it, whatever the tick count is.
      const uint64_t resume = SaturatingAdd(m_strokes[m_strokes.size() - 2].endTime, m_clock.gap);
      if (now >= resume) {
        m_clock.offset = 0;
        m_clock.base = now - resume;
      } else {
        m_clock.offset = resume - now;
        m_clock.base = m_clock.offset + now - resume;
      }
    }
  }
  const uint64_t value = SaturatingAdd(m_clock.offset, now > m_clock.base ? now - m_clock.base : 0);
  Stroke& last = m_strokes.back();
  if (isStart)
    last.startTime = value;
  else
    last.endTime = value;
  if (last.startTime > last.endTime) last.endTime = last.startTime;
}

}  // namespace libstroke
