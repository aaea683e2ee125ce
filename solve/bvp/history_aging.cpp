#include "solve/bvp/history_aging.hpp"

#include <omp.h>

#include "solve/state/history_aging.hpp"

namespace tavik::solve::bvp {

namespace {

// The columns [from, to) of a history of nl levels that are this thread's
// in a parallel region (all of them outside one); every column is aged by
// itself, so the threads share none.
struct ColumnShare {
  float* h;
  size_t columns;
};
template <int R>
ColumnShare thread_columns(rt::FArray<float, R>& a, size_t nl) {
  const size_t n = a.size() / nl;
  const size_t t = static_cast<size_t>(omp_get_thread_num()),
               team = static_cast<size_t>(omp_get_num_threads());
  const size_t from = n * t / team, to = n * (t + 1) / team;
  return {a.data() + from * nl, to - from};
}
template <int R>
void shift_levels_share(rt::FArray<float, R>& a) {
  const size_t nl = static_cast<size_t>(a.extent(1));
  if (nl < 2 || a.size() == 0) return;
  const auto [h, n] = thread_columns(a, nl);
  shift_levels(h, nl, n);
}

// Three-level history without filter: level 0 := level 1, level 1 := level 2.
void shift_three(rt::FArray<float, 2>& a) {
  auto [h, n] = thread_columns(a, 3);
  for (size_t j = 0; j < n; ++j, h += 3) {
    h[0] = h[1];
    h[1] = h[2];
  }
}

// Three-level history through the time filter:
// level 0 := level 1 + c ((level 0 + level 2) - 2 level 1), level 1 := level 2.
void shift_filtered(rt::FArray<float, 2>& a, float c) {
  auto [h, n] = thread_columns(a, 3);
  for (size_t j = 0; j < n; ++j, h += 3) {
    h[0] = h[1] + c * ((h[0] + h[2]) - 2.0f * h[1]);
    h[1] = h[2];
  }
}

void shift_bvp_part(BvpState& s, bool asym, float c) {
  const int32_t part = asym ? 1 : 0;
  auto& phi = s.potential_hist_of(part);
  auto& phic = s.potential_coef_hist_of(part);
  auto& vn = s.normal_velocity_hist_of(part);
  auto& vnc = s.normal_velocity_coef_hist_of(part);
  auto& fs = fs_wave_hist_of(part);
  auto& fsc = s.fs_wave_coef_hist_of(part);
  auto& contrib = s.fsc_contrib_hist_of(part);
  auto& flow = flow_vector_hist_of(part);
  shift_three(phic);
  shift_three(vn);
  shift_three(vnc);
  shift_filtered(fs, c);
  shift_filtered(fsc, c);
  shift_levels_share(contrib);
  shift_levels_share(phi);
  shift_levels_share(flow);
}

bool antisymmetric_part(const RunState& run) {
  return solver_dims.isym != 0 && run.ntot_asym == run.ntot;
}

}  // namespace

int64_t bvp_history_columns(const RunState& run) {
  return (antisymmetric_part(run) ? 2 : 1) * static_cast<int64_t>(run.ntot);
}

void age_bvp_histories(BvpState& state, const RunState& run) {
  shift_bvp_part(state, false, run.time_filter_coef);
  if (antisymmetric_part(run)) shift_bvp_part(state, true, run.time_filter_coef);
}

}  // namespace tavik::solve::bvp
