#include "solve/bvp/free_surface_wave_rates.hpp"

#include <cblas.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "geometry/sheet_filters.hpp"
#include "platform/threads.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/influence_solve.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/free_surface/condition_common.hpp"
#include "solve/free_surface/free_surface_operators.hpp"

namespace tavik::solve {

namespace {

// The right-hand sides: direction d (0 along u, 1 along v, 2 the diagonal
// (theta, theta), 3 the diagonal (theta, -theta)), phase change j, cosine (0)
// or sine (1) wave.
constexpr int directions = 4;
constexpr int waves = directions * wave_rate_phases * 2;
constexpr int wave_index(int d, int j, int sine) {
  return (d * wave_rate_phases + j) * 2 + sine;
}

// X = the solution of every column of B (n x m, column by column).
void solve_columns(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
                   int32_t part, int32_t n, int32_t m, const std::vector<float>& B,
                   std::vector<float>& X) {
  const platform::BlasThreads threads(run.blas_threads);
  if (inp.INFINVS < 0) {
    // The complete solution operator, stored transposed: one product for all.
    cblas_sgemm(CblasColMajor, CblasTrans, CblasNoTrans, n, m, n, 1.0f,
                bvp_state.system_matrix[part].data(), n, B.data(), n, 0.0f, X.data(), n);
    return;
  }
  std::vector<float> work(static_cast<size_t>(n));
  LuWork lu;
  for (int32_t k = 0; k < m; ++k) {
    const size_t o = static_cast<size_t>(k) * static_cast<size_t>(n);
    solve_influence(bvp_state, part, inp.INFINVS,
                    std::span<const float>(B.data() + o, static_cast<size_t>(n)),
                    std::span<float>(X.data() + o, static_cast<size_t>(n)), work, lu,
                    "free_surface_wave_rates", bvp_common::listing_unit);
  }
}

}  // namespace

void free_surface_wave_rates(const input::TavikInp& inp, const RunState& run,
                             const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                             std::vector<FreeSurfaceCell>& cells) {
  if (cells.empty()) return;
  int64_t unknowns = 0;
  for (int32_t s = 1; s <= run.nsheet; ++s) unknowns += pa.NP(s);
  const int32_t n = static_cast<int32_t>(unknowns);
  const size_t nn = static_cast<size_t>(n);
  if (n <= 0 || bvp_state.system_matrix[0].size() < nn * nn) return;
  const int32_t parts = run.dims.isym != 0 && run.ntot_asym == run.ntot &&
                                bvp_state.system_matrix[1].size() >= nn * nn
                            ? 2
                            : 1;
  // The waves' coefficients on the free-surface sheets (0 on the hull:
  // its normal velocity is 0, the body at rest) and their values there,
  // which are the known potential of the mixed problem.
  std::vector<float> coef(nn * waves, 0.0f), value(nn * waves, 0.0f);
  walk_free_surface(pa, run.nsheet, [&](int32_t, int32_t r, int32_t c, int64_t i, int32_t) {
    const int32_t steps[directions] = {c, r, c + r, c - r};
    for (int d = 0; d < directions; ++d)
      for (int j = 0; j < wave_rate_phases; ++j) {
        const double phase = wave_rate_phase(j) * steps[d];
        const size_t e = static_cast<size_t>(i - 1);
        coef[static_cast<size_t>(wave_index(d, j, 0)) * nn + e] =
            static_cast<float>(std::cos(phase));
        coef[static_cast<size_t>(wave_index(d, j, 1)) * nn + e] =
            static_cast<float>(std::sin(phase));
      }
  });
  const auto values_of = [&](const std::vector<float>& from, std::vector<float>& to) {
    for (int w = 0; w < waves; ++w) {
      const size_t o = static_cast<size_t>(w) * nn;
      geometry::spline_panel_values(run.nsheet, pa.NP1, pa.NP2, pa.neighbour_stencil, pa.indom,
                                    std::span<const float>(from.data() + o, nn),
                                    std::span<float>(to.data() + o, nn));
    }
  };
  values_of(coef, value);
  // Only the free surface's values are data; the hull's are its normal velocity, 0.
  std::vector<char> free_surface(nn, 0);
  walk_free_surface(pa, run.nsheet, [&](int32_t, int32_t, int32_t, int64_t i, int32_t) {
    free_surface[static_cast<size_t>(i - 1)] = 1;
  });
  for (int w = 0; w < waves; ++w)
    for (size_t e = 0; e < nn; ++e)
      if (!free_surface[e]) value[static_cast<size_t>(w) * nn + e] = 0.0f;
  for (FreeSurfaceCell& cell : cells) {
    cell.rate_u.fill(0.0), cell.rate_v.fill(0.0), cell.rate_p.fill(0.0), cell.rate_m.fill(0.0);
    cell.measured = true;
  }
  std::vector<float> solution(nn * waves), rate(nn * waves);
  for (int32_t part = 0; part < parts; ++part) {
    solve_columns(inp, run, bvp_state, part, n, waves, value, solution);
    values_of(solution, rate);  // the vertical velocity at the entries
    for (FreeSurfaceCell& cell : cells) {
      const size_t e = static_cast<size_t>(cell.entry - 1);
      std::array<double, wave_rate_phases>* kept_rates[directions] = {&cell.rate_u, &cell.rate_v,
                                                                      &cell.rate_p, &cell.rate_m};
      for (int d = 0; d < directions; ++d)
        for (int j = 0; j < wave_rate_phases; ++j) {
          const size_t oc = static_cast<size_t>(wave_index(d, j, 0)) * nn + e,
                       os = static_cast<size_t>(wave_index(d, j, 1)) * nn + e;
          const double vc = value[oc], vs = value[os], wc = rate[oc], ws = rate[os];
          const double v2 = vc * vc + vs * vs;
          // Re((wc + i ws) / (vc + i vs)).
          const double lambda = v2 > 0 ? (wc * vc + ws * vs) / v2 : 0.0;
          double& kept = (*kept_rates[d])[static_cast<size_t>(j)];
          kept = std::max(kept, lambda);
        }
    }
  }
}

}  // namespace tavik::solve
