#include "stroke/Stroke.h"

namespace libstroke {

StrokePoint* Stroke::AddPoint(int32_t pointFlag, float x, float y) {
  points.push_back(StrokePoint{pointFlag, x, y});
  return &points.back();
}

uint64_t Stroke::TimeAt(uint64_t k) const {
  if (points.empty()) return startTime;
  return startTime + ScaleDuration(Duration(), k, points.size());
}

uint64_t ScaleDuration(uint64_t duration, uint64_t k, uint64_t n) {
  if (n == 0) return 0;
  // duration = q * n + r, so duration * k / n = q * k + r * k / n exactly.
  const uint64_t q = duration / n;
  const uint64_t r = duration % n;
  if (k > n) k = n;
  uint64_t rest;
  if (r != 0 && k > UINT64_MAX / r)
    rest = static_cast<uint64_t>(static_cast<long double>(r) * k / n);
  else
    rest = r * k / n;
  return q * k + rest;
}

}  // namespace libstroke
