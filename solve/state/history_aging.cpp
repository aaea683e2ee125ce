#include "solve/state/history_aging.hpp"

#include <omp.h>

#include "solve/state/array_sizing.hpp"

namespace tavik::solve {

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

void shift_bvp_part(SolverPanelArrays& s, bool asym, float c) {
  auto& phi = asym ? s.potential_hist_asym : s.potential_hist;
  auto& phic = asym ? s.potential_coef_hist_asym : s.potential_coef_hist;
  auto& vn = asym ? s.normal_velocity_hist_asym : s.normal_velocity_hist;
  auto& vnc = asym ? s.normal_velocity_coef_hist_asym : s.normal_velocity_coef_hist;
  auto& fs = asym ? s.fs_wave_hist_asym : s.fs_wave_hist;
  auto& fsc = asym ? s.fs_wave_coef_hist_asym : s.fs_wave_coef_hist;
  auto& contrib = asym ? s.fsc_contrib_hist_asym : s.fsc_contrib_hist;
  auto& flow = asym ? s.flow_vector_hist_asym : s.flow_vector_hist;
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

int64_t boundary_value_history_columns(const RunState& run) {
  return (antisymmetric_part(run) ? 2 : 1) * static_cast<int64_t>(run.ntot);
}

void age_boundary_value_histories(const RunState& run) {
  SolverPanelArrays& s = solver_panel_arrays;
  shift_bvp_part(s, false, run.time_filter_coef);
  if (antisymmetric_part(run)) shift_bvp_part(s, true, run.time_filter_coef);
}

}  // namespace tavik::solve
