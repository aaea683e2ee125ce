#include "solve/motions/faux_interpolation.hpp"

#include <algorithm>

namespace tavik::solve {

FauxWeights faux_weights(const rt::FArray<float, 1>& T, int32_t n, float time, int32_t& hint) {
  if (n <= 1 || !(time > T(1))) return {1, 0.0f};  // before the first time, one record, or NaN
  if (time >= T(n)) return {n, 0.0f};
  // The first index i >= 2 with T(i) >= time, searched from the kept index in
  // whichever direction the time moved.
  int32_t i = std::clamp(hint, 2, n);
  while (i < n && T(i) < time) ++i;
  while (i > 2 && T(i - 1) >= time) --i;
  hint = i;
  const float span = T(i) - T(i - 1);
  // Two records at one time: the later one holds from that time on.
  const float w = span > 0.0f ? (T(i) - time) / span : 0.0f;
  return {i, w};
}

void faux_record(const rt::FArray<float, 3>& faux, int32_t p, const FauxWeights& at, float out[6]) {
  const int32_t lower = std::max(at.upper - 1, 1);
  for (int c = 1; c <= 6; ++c)
    out[c - 1] = (1.0f - at.w) * faux(c, p, at.upper) + at.w * faux(c, p, lower);
}

}  // namespace tavik::solve
