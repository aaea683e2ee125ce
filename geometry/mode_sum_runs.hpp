#pragma once
// The inner sum of the generalized-normal products for the larger mode
// counts: a run of packed entries subtracted from column accumulators held
// in registers a block of columns at a time. The same form is compiled for
// four-lane and eight-lane vectors; both take each element's products in
// entry order, a product and a subtraction each (no fused multiply-add), so
// their sums are equal bit for bit.

#include <cstdint>
#include <cstring>

namespace tavik::geometry::mode_sum_runs {

// acc(r, k) -= n(r) w(k), r < Rows, k < Fixed, for the `count` entries of
// `packed`: each entry is its normal n (Rows reals, zero beyond the modes)
// followed by its weights w (Fixed reals). acc holds column k at k * Rows.
template <int32_t Fixed, int32_t Rows, int32_t Block, class V>
void subtract_run(const float* packed, int32_t count, float* acc) {
  constexpr int32_t W = int32_t(sizeof(V) / sizeof(float)), L = Rows / W, stride = Rows + Fixed;
  static_assert(Rows % W == 0 && Fixed % Block == 0);
  for (int32_t k0 = 0; k0 < Fixed; k0 += Block) {
    V a[Block][L];
    for (int32_t b = 0; b < Block; ++b)
      for (int32_t l = 0; l < L; ++l) std::memcpy(&a[b][l], acc + (k0 + b) * Rows + W * l, sizeof(V));
    for (int32_t e = 0; e < count; ++e) {
      const float* const p = packed + int64_t{e} * stride;
      V n[L];
      for (int32_t l = 0; l < L; ++l) std::memcpy(&n[l], p + W * l, sizeof(V));
      for (int32_t b = 0; b < Block; ++b) {
        const float wk = p[Rows + k0 + b];
        for (int32_t l = 0; l < L; ++l) a[b][l] -= n[l] * wk;
      }
    }
    for (int32_t b = 0; b < Block; ++b)
      for (int32_t l = 0; l < L; ++l) std::memcpy(acc + (k0 + b) * Rows + W * l, &a[b][l], sizeof(V));
  }
}

// The eight-lane forms (mode_sum_runs_8wide.cpp, built for AVX2): 12 modes
// in rows of 16, 18 modes in rows of 24.
void subtract_run_12_8wide(const float* packed, int32_t count, float* acc);
void subtract_run_18_8wide(const float* packed, int32_t count, float* acc);

// True where the processor runs the eight-lane forms.
bool eight_wide();

}  // namespace tavik::geometry::mode_sum_runs
