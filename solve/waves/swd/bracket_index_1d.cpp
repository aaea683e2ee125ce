#include "solve/waves/swd/bracket_index_1d.hpp"

namespace tavik::waves::swd {

int32_t bracket_index_1d(const double* table, int32_t m, double a, std::ptrdiff_t stride) {
  const auto x = [&](int32_t i) { return table[(i - 1) * stride]; };
  if (a < x(1) || a > x(m)) return -1;
  if (m <= 2) return 1;
  int32_t lo = 1;
  int32_t hi = m;
  while (lo + 1 < hi) {
    const int32_t mid = (lo + hi) / 2;
    if (a < x(mid))
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

}  // namespace tavik::waves::swd
