#pragma once
// A point or vector of three reals in the first three lanes of a four-lane
// vector (the fourth zero), for loops over panel points that keep each
// coordinate's arithmetic that of the scalar code.

#include <cstring>

namespace tavik::geometry {

typedef float lanes __attribute__((vector_size(16)));

// Three reals from p in the first lanes (the fourth zero), and back: whole
// loads and one combination in registers.
inline lanes load3(const float* p) {
  typedef float pair __attribute__((vector_size(8)));
  pair h;
  std::memcpy(&h, p, sizeof h);
  const lanes lo = __builtin_shufflevector(h, pair{}, 0, 1, 2, 3), hi = {p[2], 0.0f, 0.0f, 0.0f};
  return __builtin_shufflevector(lo, hi, 0, 1, 4, 5);
}

inline void store3(float* p, lanes v) {
  std::memcpy(p, &v, 2 * sizeof(float));
  p[2] = v[2];
}

}  // namespace tavik::geometry
