#pragma once
// The shift of a time history's levels at the end of a step (its ageing):
// every level but the newest takes the next newer level's value, the newest
// keeps its own.

#include <cstddef>
#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::solve {

// A history of nl levels over all its columns (the levels of a column
// adjacent): levels 0 .. nl-2 take levels 1 .. nl-1.
inline void shift_levels(float* h, size_t nl, size_t columns) {
  if (nl == 5) {
    // The common case, unrolled: one pass over the array.
    for (size_t j = 0; j < columns; ++j, h += 5) {
      h[0] = h[1];
      h[1] = h[2];
      h[2] = h[3];
      h[3] = h[4];
    }
    return;
  }
  for (size_t j = 0; j < columns; ++j, h += nl)
    for (size_t l = 0; l + 1 < nl; ++l) h[l] = h[l + 1];
}
template <int R>
void shift_levels(rt::FArray<float, R>& a) {
  const size_t nl = static_cast<size_t>(a.extent(1));
  if (nl < 2 || a.size() == 0) return;
  shift_levels(a.data(), nl, a.size() / nl);
}

}  // namespace tavik::solve
