#pragma once
// The dense test system of the benchmarks: a diagonally weighted random
// matrix like a scaled collocation system, well conditioned at every size.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace tavik::bench {

inline std::vector<float> system_matrix(int32_t n, uint32_t seed = 7) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> a(static_cast<size_t>(n) * n);
  for (auto& v : a) v = d(rng) / std::sqrt(float(n));
  for (int32_t i = 0; i < n; ++i) a[static_cast<size_t>(i) * n + i] += 1.0f;
  return a;
}

}  // namespace tavik::bench
