#include "geometry/sheet_filters.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/system_info.hpp"
#include "platform/threads.hpp"

namespace tavik::geometry {
namespace {

// The sheet block with three layers of repeated edge values around it:
// W(a + 3, b + 3) holds position (a, b). W keeps its storage while the
// block's size stays.
void padded_block(int64_t e, int32_t NP1, int32_t NP2, std::span<const float> c,
                  rt::FArray<float, 2>& W) {
  if (!W.allocated() || W.extent(1) != NP1 + 6 || W.extent(2) != NP2 + 6)
    W.allocate_for_overwrite(NP1 + 6, NP2 + 6);
  for (int32_t bb = 1; bb <= NP2 + 6; ++bb)
    for (int32_t aa = 1; aa <= NP1 + 6; ++aa) {
      const int64_t a = std::clamp(aa - 3, 1, NP1), b = std::clamp(bb - 3, 1, NP2);
      W(aa, bb) = c[e + (b - 1) * NP1 + a - 1];
    }
}

// New coefficient of every position from the weights w2(|p|, |q|) over the
// offsets -reach..reach, computed from the unsmoothed block only.
template <class Weight>
void apply_kernel(int64_t e, int32_t NP1, int32_t NP2, std::span<float> c, int reach, Weight w2) {
  if (NP1 < 1 || NP2 < 1) return;
  static thread_local rt::FArray<float, 2> W;  // this thread's, kept from call to call
  padded_block(e, NP1, NP2, c, W);
  for (int32_t b = 1; b <= NP2; ++b)
    for (int32_t a = 1; a <= NP1; ++a) {
      float sum = 0.0f;
      for (int q = -reach; q <= reach; ++q)
        for (int p = -reach; p <= reach; ++p) sum += w2(p, q) * W(a + 3 + p, b + 3 + q);
      c[e + static_cast<int64_t>(b - 1) * NP1 + a - 1] = sum;
    }
}

// Seven-point weights by distance class (|p|, |q|), single-precision constants.
constexpr float seven_point[4][4] = {
    {0.49169123f, 0.16172567f, -0.07054423f, 0.013576069f},
    {0.16172567f, 0.053194348f, -0.023203205f, 0.0044654016f},
    {-0.07054423f, -0.023203205f, 0.010121164f, -0.001947794f},
    {0.013576069f, 0.0044654016f, -0.001947794f, 0.00037484834f},
};

}  // namespace

void sheet_spline_coefficients(int64_t e, int32_t NP1, int32_t NP2, std::span<float> c) {
  apply_kernel(e, NP1, NP2, c, 3,
               [](int p, int q) { return seven_point[std::abs(p)][std::abs(q)]; });
}

void sheet_spline_coefficients_filtered(int64_t e, int32_t NP1, int32_t NP2, std::span<float> c,
                                        float d) {
  const float w[3] = {d, 1.0f - 2.0f * d, d};
  apply_kernel(e, NP1, NP2, c, 1, [&w](int p, int q) { return w[p + 1] * w[q + 1]; });
}

namespace {

// The positions of every sheet, ghost positions included.
int64_t sheet_positions(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                        const rt::FArray<int32_t, 1>& NP2) {
  int64_t n = 0;
  for (int32_t K = 1; K <= nsheet; ++K) n += static_cast<int64_t>(NP1(K)) * NP2(K);
  return n;
}

// Value of position k through its stencil: corners, sides (x6), centre (x36).
inline float stencil_value(const rt::FArray<int32_t, 2>& neighbour_stencil, const float* c,
                           int64_t k) {
  auto cs = [&](int s) { return c[neighbour_stencil(s, k) - 1]; };
  return cs(1) + cs(3) + cs(7) + cs(9) + 6.0f * (cs(2) + cs(4) + cs(6) + cs(8)) + 36.0f * cs(5);
}

// The values of positions 1 .. n - 2 of a row inside a sheet from the rows
// above (up), at (mid) and below (dn), 0 where in is 0. The sums are formed
// for every position first and the ghost positions set to 0 after, so that
// both loops run in vectors.
inline void interior_values(const float* __restrict up, const float* __restrict mid,
                            const float* __restrict dn, const int32_t* __restrict in,
                            float* __restrict out, int32_t n) {
  for (int32_t i = 1; i < n - 1; ++i)
    out[i] = up[i - 1] + up[i + 1] + dn[i - 1] + dn[i + 1] +
             6.0f * (up[i] + mid[i - 1] + mid[i + 1] + dn[i]) + 36.0f * mid[i];
  for (int32_t i = 1; i < n - 1; ++i) out[i] = in[i] != 0 ? out[i] : 0.0f;
}
// In the processor's widest vectors: eight lanes in AVX2 where it has them,
// else four in SSE2; no fused multiply-add, the same bits.
[[gnu::flatten]] void interior_values_4wide(const float* up, const float* mid, const float* dn,
                                            const int32_t* in, float* out, int32_t n) {
  interior_values(up, mid, dn, in, out, n);
}
[[gnu::flatten, gnu::target("avx2")]] void interior_values_8wide(const float* up, const float* mid,
                                                                 const float* dn, const int32_t* in,
                                                                 float* out, int32_t n) {
  interior_values(up, mid, dn, in, out, n);
}

}  // namespace

bool& spline_values_wide_lanes() {
  static bool wide = platform::cpu_has_avx2_fma();
  return wide;
}

void spline_row_values(int64_t e, int32_t NP1, int32_t NP2, int32_t b,
                       const rt::FArray<int32_t, 2>& neighbour_stencil,
                       const rt::FArray<int32_t, 1>& indom, std::span<const float> c,
                       std::span<float> values) {
  if (NP1 < 1) return;
  const int64_t row = e + static_cast<int64_t>(b - 1) * NP1;  // positions row + 1 .. row + NP1
  const int32_t* __restrict in = &indom(row + 1);
  float* __restrict out = values.data() + row;
  auto general = [&](int32_t a) {
    const int64_t k = row + a;
    out[a - 1] = in[a - 1] == 0 ? 0.0f : stencil_value(neighbour_stencil, c.data(), k);
  };
  if (b == 1 || b == NP2 || NP1 < 3) {
    for (int32_t a = 1; a <= NP1; ++a) general(a);
    return;
  }
  // Away from the sheet's edges the stencil is the grid's own 3 x 3 block:
  // the rows above and below at NP1 positions apart.
  general(1);
  const float* up = c.data() + row - NP1;
  if (spline_values_wide_lanes())
    interior_values_8wide(up, up + NP1, up + 2 * NP1, in, out, NP1);
  else
    interior_values_4wide(up, up + NP1, up + 2 * NP1, in, out, NP1);
  general(NP1);
}

void spline_panel_values_team(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                              const rt::FArray<int32_t, 1>& NP2,
                              const rt::FArray<int32_t, 2>& neighbour_stencil,
                              const rt::FArray<int32_t, 1>& indom, std::span<const float> c,
                              std::span<float> values) {
  int64_t rows = 0;
  for (int32_t K = 1; K <= nsheet; ++K) rows += std::max(NP2(K), 0);
  // The grid rows of all sheets shared over the threads; each thread walks
  // its rows in order, sheet K starting after `first` rows and e positions.
  int32_t K = 1;
  int64_t first = 0, e = 0;
#pragma omp for schedule(static)
  for (int64_t r = 0; r < rows; ++r) {
    while (r >= first + std::max(NP2(K), 0)) {
      first += std::max(NP2(K), 0);
      e += static_cast<int64_t>(NP1(K)) * NP2(K);
      ++K;
    }
    spline_row_values(e, NP1(K), NP2(K), static_cast<int32_t>(r - first + 1), neighbour_stencil,
                      indom, c, values);
  }
}

void spline_panel_values_one_thread(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                                    const rt::FArray<int32_t, 1>& NP2,
                                    const rt::FArray<int32_t, 2>& neighbour_stencil,
                                    const rt::FArray<int32_t, 1>& indom, std::span<const float> c,
                                    std::span<float> values) {
  int64_t e = 0;
  for (int32_t K = 1; K <= nsheet; ++K) {
    for (int32_t b = 1; b <= NP2(K); ++b)
      spline_row_values(e, NP1(K), NP2(K), b, neighbour_stencil, indom, c, values);
    e += static_cast<int64_t>(NP1(K)) * NP2(K);
  }
}

void spline_panel_values(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                         const rt::FArray<int32_t, 1>& NP2,
                         const rt::FArray<int32_t, 2>& neighbour_stencil,
                         const rt::FArray<int32_t, 1>& indom, std::span<const float> c,
                         std::span<float> values) {
  const int64_t n = sheet_positions(nsheet, NP1, NP2);
  // Each panel's value is its own: the panels share the loop threads.
#pragma omp parallel num_threads(platform::loop_team(n))
  spline_panel_values_team(nsheet, NP1, NP2, neighbour_stencil, indom, c, values);
}

}  // namespace tavik::geometry
