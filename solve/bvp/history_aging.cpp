#include "solve/bvp/history_aging.hpp"

#include <omp.h>

#include <algorithm>

#include "platform/threads.hpp"
#include "solve/state/shift_levels.hpp"

namespace tavik::solve::bvp {

namespace {

// One piece of the aging: piece `share` of `shares` of every history's
// columns. Every column is aged by itself, so the pieces share none.
struct Piece {
  size_t share, shares;
};
// The columns [from, to) of a history of nl levels that are the piece's.
struct ColumnShare {
  float* h;
  size_t columns;
};
template <int R>
ColumnShare piece_columns(rt::FArray<float, R>& a, size_t nl, Piece piece) {
  const size_t n = a.size() / nl;
  const size_t from = n * piece.share / piece.shares, to = n * (piece.share + 1) / piece.shares;
  return {a.data() + from * nl, to - from};
}
template <int R>
void shift_levels_share(rt::FArray<float, R>& a, Piece piece) {
  const size_t nl = static_cast<size_t>(a.extent(1));
  if (nl < 2 || a.size() == 0) return;
  const auto [h, n] = piece_columns(a, nl, piece);
  shift_levels(h, nl, n);
}

// Three-level history without filter: level 0 := level 1, level 1 := level 2.
void shift_three(rt::FArray<float, 2>& a, Piece piece) {
  auto [h, n] = piece_columns(a, 3, piece);
  for (size_t j = 0; j < n; ++j, h += 3) {
    h[0] = h[1];
    h[1] = h[2];
  }
}

// Three-level history through the time filter:
// level 0 := level 1 + c ((level 0 + level 2) - 2 level 1), level 1 := level 2.
void shift_filtered(rt::FArray<float, 2>& a, float c, Piece piece) {
  auto [h, n] = piece_columns(a, 3, piece);
  for (size_t j = 0; j < n; ++j, h += 3) {
    h[0] = h[1] + c * ((h[0] + h[2]) - 2.0f * h[1]);
    h[1] = h[2];
  }
}

void shift_bvp_part(BvpState& s, bool asym, float c, Piece piece) {
  const int32_t part = asym ? 1 : 0;
  auto& phi = s.hist_of(part).potential;
  auto& phic = s.hist_of(part).potential_coef;
  auto& vn = s.hist_of(part).normal_velocity;
  auto& vnc = s.hist_of(part).normal_velocity_coef;
  auto& fs = s.hist_of(part).fs_wave;
  auto& fsc = s.hist_of(part).fs_wave_coef;
  auto& contrib = s.hist_of(part).fsc_contrib;
  auto& flow = s.hist_of(part).flow_vector;
  shift_three(phic, piece);
  shift_three(vn, piece);
  shift_three(vnc, piece);
  shift_filtered(fs, c, piece);
  shift_filtered(fsc, c, piece);
  shift_levels_share(contrib, piece);
  shift_levels_share(phi, piece);
  shift_levels_share(flow, piece);
}

bool antisymmetric_part(const RunState& run) {
  return run.dims.isym != 0 && run.ntot_asym == run.ntot;
}

}  // namespace

int64_t bvp_history_columns(const RunState& run) {
  return (antisymmetric_part(run) ? 2 : 1) * static_cast<int64_t>(run.ntot);
}

void age_bvp_histories(BvpState& state, const RunState& run) {
  age_bvp_histories(state, run, omp_get_thread_num(), omp_get_num_threads());
}

void age_bvp_histories(BvpState& state, const RunState& run, int32_t share, int32_t shares) {
  const Piece piece{static_cast<size_t>(std::max(share, 0)),
                    static_cast<size_t>(std::max(shares, 1))};
  shift_bvp_part(state, false, run.time_filter_coef, piece);
  if (antisymmetric_part(run)) shift_bvp_part(state, true, run.time_filter_coef, piece);
}

void age_step_histories(BvpState& state, OffbodyState& offbody, const RunState& run) {
  // Each history column aged by itself (about 13 ns a column and part on
  // one thread).
  if (!state.histories_aged) {
#pragma omp parallel num_threads(platform::loop_team(bvp_history_columns(run), 13.0))
    age_bvp_histories(state, run);
  }
  state.histories_aged = false;
  OFFBODY_ARRAYS& o = offbody.arrays;
  const OFFBODY_DIMS& od = offbody.dims;
  if (od.nout < 1) return;
  const float c = run.time_filter_coef;
  for (int part = 0; part < (antisymmetric_part(run) ? 2 : 1); ++part) {
    auto& vec = part ? o.outpt_vector_hist_asym : o.outpt_vector_hist;
    auto& sc3 = part ? o.outpt_scalar3_hist_asym : o.outpt_scalar3_hist;
    auto& sc5 = part ? o.outpt_scalar5_hist_asym : o.outpt_scalar5_hist;
    auto& off5 = part ? o.offbody_scalar5_hist_asym : o.offbody_scalar5_hist;
    shift_levels(vec.data(), 5, 3 * static_cast<size_t>(od.nout));
    for (int32_t i = 1; i <= od.nout; ++i)
      sc3(0, i) = sc3(1, i) + c * ((sc3(2, i) - 2.0f * sc3(1, i)) + sc3(0, i));
    shift_levels(sc5);
    if (od.noff >= 1) shift_levels(off5);
  }
}

}  // namespace tavik::solve::bvp
