#include "solve/bvp/free_surface_smoothing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

#include <omp.h>

#include "geometry/sheet_filters.hpp"
#include "platform/threads.hpp"
#include "solve/bvp/bvp_arrays.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/panel_model.hpp"

namespace tavik::solve {

double selective_filter_strength(double TSTEP) { return std::min(1.0, TSTEP / selective_filter_time); }

double selective_filter_gain(double theta, double strength) {
  return 1.0 - strength * std::pow(std::sin(theta / 2), 2 * selective_filter_half_order);
}

namespace {

// The filter's second difference -delta^2 / 4 (symbol sin^2(theta / 2)),
// applied selective_filter_half_order times along a line of n >= 2 values,
// the ends reflecting (the value beyond an end repeats it). The result ends
// in w (an even number of passes); t is work of the same length.
void line_differences(double* w, double* t, int32_t n) {
  static_assert(selective_filter_half_order % 2 == 0);
  for (int k = 0; k < selective_filter_half_order; ++k) {
    const double* __restrict a = w;
    double* __restrict b = t;
    b[0] = (2 * a[0] - a[0] - a[1]) / 4;
    for (int32_t i = 1; i < n - 1; ++i) b[i] = (2 * a[i] - a[i - 1] - a[i + 1]) / 4;
    b[n - 1] = (2 * a[n - 1] - a[n - 2] - a[n - 1]) / 4;
    std::swap(w, t);
  }
}

// Work of the lines of this thread, kept from call to call.
struct LineWork {
  std::vector<double> w, t;
  void size(size_t n) {
    if (w.size() < n) w.resize(n), t.resize(n);
  }
};
LineWork& line_work() {
  static thread_local LineWork work;
  return work;
}

// One grid row of n values filtered: read from in (at stride apart), the
// result in out (contiguous; out may be in).
void filter_row(const float* in, int64_t stride, float* out, int32_t n, double strength) {
  if (n < 2) {
    for (int32_t i = 0; i < n; ++i) out[i] = in[i * stride];
    return;
  }
  LineWork& lw = line_work();
  lw.size(static_cast<size_t>(n));
  double* w = lw.w.data();
  for (int32_t i = 0; i < n; ++i) w[i] = in[i * stride];
  line_differences(w, lw.t.data(), n);
  for (int32_t i = 0; i < n; ++i) out[i] = static_cast<float>(in[i * stride] - strength * w[i]);
}

// The columns j0 .. j0 + m - 1 of the NP1 x NP2 block at base filtered
// together: the block's rows side by side in a work array, each pass a
// three-point stencil over whole rows. With store, the results go to
// store[k * store_stride] as well (k the position in the block).
void filter_columns(float* base, int32_t NP1, int32_t NP2, int32_t j0, int32_t m, double strength,
                    float* store, int64_t store_stride) {
  if (NP2 >= 2) {
    LineWork& lw = line_work();
    lw.size(static_cast<size_t>(m) * NP2);
    double* W = lw.w.data();
    double* T = lw.t.data();
    for (int32_t r = 0; r < NP2; ++r)
      for (int32_t j = 0; j < m; ++j) W[r * m + j] = base[static_cast<int64_t>(r) * NP1 + j0 + j];
    for (int k = 0; k < selective_filter_half_order; ++k) {
      for (int32_t r = 0; r < NP2; ++r) {
        const double* __restrict up = W + static_cast<int64_t>(r > 0 ? r - 1 : 0) * m;
        const double* __restrict mid = W + static_cast<int64_t>(r) * m;
        const double* __restrict dn = W + static_cast<int64_t>(r + 1 < NP2 ? r + 1 : NP2 - 1) * m;
        double* __restrict out = T + static_cast<int64_t>(r) * m;
        for (int32_t j = 0; j < m; ++j) out[j] = (2 * mid[j] - up[j] - dn[j]) / 4;
      }
      std::swap(W, T);
    }
    for (int32_t r = 0; r < NP2; ++r) {
      float* __restrict v = base + static_cast<int64_t>(r) * NP1 + j0;
      const double* __restrict w = W + static_cast<int64_t>(r) * m;
      for (int32_t j = 0; j < m; ++j) v[j] = static_cast<float>(v[j] - strength * w[j]);
    }
  }
  if (store)
    for (int32_t r = 0; r < NP2; ++r)
      for (int32_t j = 0; j < m; ++j) {
        const int64_t k = static_cast<int64_t>(r) * NP1 + j0 + j;
        store[k * store_stride] = base[k];
      }
}

// Column blocks of a sheet of NP1 columns for a team of threads: blocks of
// at most 64 columns (their work rows stay in the first cache levels), at
// least as many as each of the given number of sheet parts needs to share
// the team's threads.
int32_t column_blocks(int32_t NP1, int32_t per_part_threads) {
  const int32_t blocks = std::max((NP1 + 63) / 64, per_part_threads);
  return std::max(1, std::min(blocks, NP1));
}

using Matrix = std::array<std::array<std::complex<double>, 3>, 3>;

Matrix product(const Matrix& a, const Matrix& b, int n) {
  Matrix c{};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// Spectral radius as the limit of |M^N|^(1/N), N = 2^60, by squaring with
// the norm taken out at every squaring.
double spectral_radius(Matrix m, int n) {
  double log_norm = 0;  // log of the norm taken out so far, per unit power
  double power = 1;
  for (int s = 0; s < 60; ++s) {
    double norm = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) norm = std::max(norm, std::abs(m[i][j]));
    if (norm == 0) return 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) m[i][j] /= norm;
    log_norm += std::log(norm) / power;
    m = product(m, m, n);
    power *= 2;
  }
  double norm = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) norm = std::max(norm, std::abs(m[i][j]));
  return std::exp(log_norm + (norm > 0 ? std::log(norm) / power : 0));
}

}  // namespace

void selective_sheet_filter(int64_t e, int32_t NP1, int32_t NP2, std::span<float> c, double strength) {
  if (NP1 < 1 || NP2 < 1) return;
  // The rows, then blocks of whole columns, shared over the threads of an
  // enclosing parallel region.
  float* base = c.data() + e;
#pragma omp for schedule(static)
  for (int32_t r = 0; r < NP2; ++r) {
    float* row = base + static_cast<int64_t>(r) * NP1;
    filter_row(row, 1, row, NP1, strength);
  }
  const int32_t blocks = column_blocks(NP1, omp_get_num_threads());
#pragma omp for schedule(static)
  for (int32_t q = 0; q < blocks; ++q) {
    const int32_t j0 = q * NP1 / blocks, j1 = (q + 1) * NP1 / blocks;
    filter_columns(base, NP1, NP2, j0, j1 - j0, strength, nullptr, 0);
  }
}

void filter_free_surface(const input::TavikInp& inp, RunState& run, FreeSurfaceField field) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  const int32_t parts = solver_dims.isym != 0 && run.ntot_asym == run.ntot ? 2 : 1;
  const double strength = selective_filter_strength(inp.TSTEP);
  const bool elevation = field == FreeSurfaceField::elevation;
  struct Sheet {
    int64_t o;  // positions before the sheet
    int32_t n1, n2;
  };
  // Buffers kept from call to call (this thread's; the region's threads
  // share them): the free-surface sheets, and per part the coefficients and
  // entry values at every position.
  static thread_local std::vector<Sheet> sheets_kept;
  static thread_local std::vector<float> c_kept, v_kept;
  sheets_kept.clear();
  int32_t rows = 0;
  int64_t entries = 0;
  for (int64_t s = 1, o = 0; s <= run.nsheet; o += pa.NP(s), ++s)
    if (pa.KP(s) == 3 && pa.NP1(s) >= 1 && pa.NP2(s) >= 1) {
      sheets_kept.push_back({o, pa.NP1(s), pa.NP2(s)});
      rows += pa.NP2(s);
      entries += static_cast<int64_t>(pa.NP1(s)) * pa.NP2(s);
    }
  if (rows == 0) return;
  const int64_t ntot = run.ntot;
  c_kept.resize(static_cast<size_t>(parts * ntot));
  v_kept.resize(c_kept.size());
  const std::span<const Sheet> sheets(sheets_kept);
  float* const c = c_kept.data();
  float* const v = v_kept.data();
  const int64_t lc = bvp::lev3(4), lv = elevation ? bvp::lev3(4) : 4;
  auto coef_of = [&](int32_t part) -> rt::FArray<float, 2>& {
    return elevation ? bvp::ZETA_COEF(part) : bvp::PHI_COEF(part);
  };
  auto value_of = [&](int32_t part) -> rt::FArray<float, 2>& {
    return elevation ? bvp::ZETA_HIST(part) : bvp::PHI_HIST(part);
  };
  // Row r of all parts' free-surface rows: its part, sheet and row in it.
  struct Row {
    int32_t part;
    const Sheet* sheet;
    int32_t b;  // 0-based
  };
  auto row_of = [&](int32_t r) {
    Row at{r / rows, sheets.data(), r % rows};
    while (at.b >= at.sheet->n2) at.b -= at.sheet->n2, ++at.sheet;
    return at;
  };
  // One region for both parts in three phases, each ending at a barrier:
  // the rows (read from level 4 of the coefficients), blocks of whole
  // columns (the coefficients stored back), the entry values and their
  // store. On one thread about 5 ns an entry and part.
  constexpr double filter_entry_ns = 5.0;
#pragma omp parallel num_threads(platform::loop_team(parts * entries, filter_entry_ns, 3))
  {
#pragma omp for schedule(static)
    for (int32_t r = 0; r < parts * rows; ++r) {
      const Row at = row_of(r);
      rt::FArray<float, 2>& coef = coef_of(at.part);
      const int64_t k = at.sheet->o + static_cast<int64_t>(at.b) * at.sheet->n1;
      filter_row(&coef(lc, k + 1), coef.extent(1), c + at.part * ntot + k, at.sheet->n1, strength);
    }
    const int32_t per_part = (omp_get_num_threads() + parts - 1) / parts;
    int32_t blocks = 0;  // per part
    for (const Sheet& sh : sheets) blocks += column_blocks(sh.n1, per_part);
#pragma omp for schedule(static)
    for (int32_t q = 0; q < parts * blocks; ++q) {
      const int32_t part = q / blocks;
      int32_t j = q % blocks;
      const Sheet* sh = sheets.data();
      while (j >= column_blocks(sh->n1, per_part)) j -= column_blocks(sh->n1, per_part), ++sh;
      const int32_t m = column_blocks(sh->n1, per_part);
      const int32_t j0 = j * sh->n1 / m, j1 = (j + 1) * sh->n1 / m;
      rt::FArray<float, 2>& coef = coef_of(part);
      filter_columns(c + part * ntot + sh->o, sh->n1, sh->n2, j0, j1 - j0, strength, &coef(lc, sh->o + 1),
                     coef.extent(1));
    }
#pragma omp for schedule(static)
    for (int32_t r = 0; r < parts * rows; ++r) {
      const Row at = row_of(r);
      const std::span<const float> cp(c + at.part * ntot, static_cast<size_t>(ntot));
      const std::span<float> vp(v + at.part * ntot, static_cast<size_t>(ntot));
      geometry::spline_row_values(at.sheet->o, at.sheet->n1, at.sheet->n2, at.b + 1, pa.neighbour_stencil, pa.indom,
                                  cp, vp);
      rt::FArray<float, 2>& value = value_of(at.part);
      const int64_t k = at.sheet->o + static_cast<int64_t>(at.b) * at.sheet->n1;
      for (int64_t i = k; i < k + at.sheet->n1; ++i) value(lv, i + 1) = vp[static_cast<size_t>(i)];
    }
  }
}

double patch_step_growth(const PatchStep& p, double theta_u, double theta_v) {
  using C = std::complex<double>;
  const C I(0, 1);
  // Values over coefficients, and the u-derivative, of the splines (per h).
  const double value = (0.75 + 0.25 * std::cos(theta_u)) * (0.75 + 0.25 * std::cos(theta_v));
  const C du = I * std::sin(theta_u) * (0.75 + 0.25 * std::cos(theta_v)) / p.h;
  const C a = p.dt * p.U * du / value;  // convection over one step
  const double k = std::hypot(theta_u, theta_v) / p.h;
  const double sigma = selective_filter_strength(p.dt);
  const double F = p.filtered ? selective_filter_gain(theta_u, sigma) * selective_filter_gain(theta_v, sigma) : 1.0;
  const double dt = p.dt;
  Matrix m{};
  if (p.ISCHEME == 1) {
    // zeta' = F ((1 + a) zeta + dt k phi); (1 - a) phi' = phi - dt zeta'; phi' filtered.
    const C z_z = F * (1.0 + a), z_p = F * dt * k;
    m[0][0] = z_z;
    m[0][1] = z_p;
    m[1][0] = F * (-dt * z_z) / (1.0 - a);
    m[1][1] = F * (1.0 - dt * z_p) / (1.0 - a);
    return spectral_radius(m, 2);
  }
  // State (zeta^n, zeta^(n-1), phi^n): zeta' = F (zeta^(n-1) + 2 dt (U d zeta^n
  // + k phi^n)); (1 - a/2) phi' = (1 + a/2) phi - dt (zeta^n + zeta') / 2.
  const C z_zn = F * 2.0 * a, z_zo = F, z_p = F * 2.0 * dt * k;
  m[0][0] = z_zn;
  m[0][1] = z_zo;
  m[0][2] = z_p;
  m[1][0] = 1.0;
  const C den = 1.0 - a / 2.0;
  m[2][0] = F * (-dt / 2 * (1.0 + z_zn)) / den;
  m[2][1] = F * (-dt / 2 * z_zo) / den;
  m[2][2] = F * ((1.0 + a / 2.0) - dt / 2 * z_p) / den;
  return spectral_radius(m, 3);
}

}  // namespace tavik::solve
