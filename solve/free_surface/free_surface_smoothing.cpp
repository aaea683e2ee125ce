#include "solve/free_surface/free_surface_smoothing.hpp"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "geometry/sheet_filters.hpp"
#include "platform/system_info.hpp"
#include "platform/threads.hpp"
#include "solve/free_surface/free_surface_scratch.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/physical_bounds.hpp"

namespace tavik::solve {

double selective_filter_strength(double TSTEP, double hull_length) {
  return std::min(1.0, TSTEP / (selective_filter_time * std::sqrt(hull_length)));
}

double selective_filter_gain(double theta, double strength) {
  return 1.0 - strength * std::pow(std::sin(theta / 2), 2 * selective_filter_half_order);
}

bool& selective_filter_wide_lanes() {
  static bool wide = platform::cpu_has_avx2_fma();
  return wide;
}

namespace {

// The rows of n values each, `rows` of them, filtered together: row r read
// from in + r n stride (values at stride apart), the result in out + r n
// (contiguous; out may be in). Each of the selective_filter_half_order
// passes takes the second difference -delta^2 / 4 (symbol sin^2(theta / 2))
// of every row, the ends reflecting (the value beyond an end repeats it);
// a pass runs over all rows before the next reads them.
inline void filter_rows_lanes(FilterLineWork& lw, const float* in, int64_t stride, float* out,
                              int32_t n, int32_t rows, double strength) {
  const int64_t count = static_cast<int64_t>(n) * rows;
  if (n < 2) {
    for (int64_t i = 0; i < count; ++i) out[i] = in[i * stride];
    return;
  }
  static_assert(selective_filter_half_order % 2 == 0);  // the result ends in w
  lw.size(static_cast<size_t>(count));
  double* w = lw.w.data();
  double* t = lw.t.data();
  for (int64_t i = 0; i < count; ++i) w[i] = in[i * stride];
  for (int k = 0; k < selective_filter_half_order; ++k) {
    // The interior stencil over all rows as one line, then each row's ends
    // formed again with their reflection.
    {
      const double* __restrict a = w;
      double* __restrict b = t;
      for (int64_t i = 1; i < count - 1; ++i) b[i] = (2 * a[i] - a[i - 1] - a[i + 1]) / 4;
    }
    for (int64_t r0 = 0; r0 < count; r0 += n) {
      const double* a = w + r0;
      double* b = t + r0;
      b[0] = (2 * a[0] - a[0] - a[1]) / 4;
      b[n - 1] = (2 * a[n - 1] - a[n - 2] - a[n - 1]) / 4;
    }
    std::swap(w, t);
  }
  for (int64_t i = 0; i < count; ++i) out[i] = static_cast<float>(in[i * stride] - strength * w[i]);
}

// The columns j0 .. j0 + m - 1 of the NP1 x NP2 block at base filtered
// together: the block's rows side by side in a work array, each pass a
// three-point stencil over whole rows. With store, the results go to
// store[k * store_stride] as well (k the position in the block).
inline void filter_columns_lanes(FilterLineWork& lw, float* base, int32_t NP1, int32_t NP2,
                                 int32_t j0, int32_t m, double strength, float* store,
                                 int64_t store_stride) {
  if (NP2 >= 2) {
    lw.size(static_cast<size_t>(m) * NP2);
    double* W = lw.w.data();
    double* T = lw.t.data();
    for (int32_t r = 0; r < NP2; ++r)
      for (int32_t j = 0; j < m; ++j) W[r * m + j] = base[static_cast<int64_t>(r) * NP1 + j0 + j];
    const int64_t last = static_cast<int64_t>(NP2 - 1) * m;  // the last row's first entry
    for (int k = 0; k < selective_filter_half_order; ++k) {
      // The first and last rows reflecting, the rows between as one line.
      const double* __restrict a = W;
      double* __restrict b = T;
      for (int32_t j = 0; j < m; ++j) b[j] = (2 * a[j] - a[j] - a[j + m]) / 4;
      for (int64_t i = m; i < last; ++i) b[i] = (2 * a[i] - a[i - m] - a[i + m]) / 4;
      for (int64_t i = last; i < last + m; ++i) b[i] = (2 * a[i] - a[i - m] - a[i]) / 4;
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

// The kernels in the processor's widest vectors: four lanes of double in
// AVX2 where the processor has it, else two in SSE2. Neither form fuses a
// multiply and an add, so that both give the same values bit for bit.
[[gnu::flatten]] void filter_rows_2wide(FilterLineWork& lw, const float* in, int64_t stride,
                                        float* out, int32_t n, int32_t rows, double strength) {
  filter_rows_lanes(lw, in, stride, out, n, rows, strength);
}
[[gnu::flatten, gnu::target("avx2")]] void filter_rows_4wide(FilterLineWork& lw, const float* in,
                                                             int64_t stride, float* out, int32_t n,
                                                             int32_t rows, double strength) {
  filter_rows_lanes(lw, in, stride, out, n, rows, strength);
}
[[gnu::flatten]] void filter_columns_2wide(FilterLineWork& lw, float* base, int32_t NP1,
                                           int32_t NP2, int32_t j0, int32_t m, double strength,
                                           float* store, int64_t store_stride) {
  filter_columns_lanes(lw, base, NP1, NP2, j0, m, strength, store, store_stride);
}
[[gnu::flatten, gnu::target("avx2")]] void filter_columns_4wide(FilterLineWork& lw, float* base,
                                                                int32_t NP1, int32_t NP2,
                                                                int32_t j0, int32_t m,
                                                                double strength, float* store,
                                                                int64_t store_stride) {
  filter_columns_lanes(lw, base, NP1, NP2, j0, m, strength, store, store_stride);
}

void filter_rows(FilterLineWork& lw, const float* in, int64_t stride, float* out, int32_t n,
                 int32_t rows, double strength) {
  if (selective_filter_wide_lanes())
    filter_rows_4wide(lw, in, stride, out, n, rows, strength);
  else
    filter_rows_2wide(lw, in, stride, out, n, rows, strength);
}
void filter_columns(FilterLineWork& lw, float* base, int32_t NP1, int32_t NP2, int32_t j0,
                    int32_t m, double strength, float* store, int64_t store_stride) {
  if (selective_filter_wide_lanes())
    filter_columns_4wide(lw, base, NP1, NP2, j0, m, strength, store, store_stride);
  else
    filter_columns_2wide(lw, base, NP1, NP2, j0, m, strength, store, store_stride);
}

// Blocks of a sheet's rows or columns for a team of threads: at most about
// 2048 positions each (their work stays in the first cache levels), at least
// as many as each of the given number of sheet parts needs to share the
// team's threads, at most one a line.
int32_t line_blocks(int32_t lines, int32_t line_length, int32_t per_part_threads) {
  const int64_t size = static_cast<int64_t>(lines) * line_length;
  const int32_t blocks = std::max(static_cast<int32_t>((size + 2047) / 2048), per_part_threads);
  return std::max(1, std::min(blocks, lines));
}

// Block q of `blocks` over `lines` lines: its first line and the next one's.
std::pair<int32_t, int32_t> block_lines(int32_t q, int32_t blocks, int32_t lines) {
  return {static_cast<int32_t>(static_cast<int64_t>(q) * lines / blocks),
          static_cast<int32_t>(static_cast<int64_t>(q + 1) * lines / blocks)};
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

void selective_sheet_filter(FilterLineWork& lw, int64_t e, int32_t NP1, int32_t NP2,
                            std::span<float> c, double strength) {
  if (NP1 < 1 || NP2 < 1) return;
  // The rows, then blocks of whole columns, shared over the threads of an
  // enclosing parallel region.
  float* base = c.data() + e;
  const int32_t team = omp_get_num_threads();
  const int32_t row_blocks = line_blocks(NP2, NP1, team),
                column_blocks = line_blocks(NP1, NP2, team);
#pragma omp for schedule(static)
  for (int32_t q = 0; q < row_blocks; ++q) {
    const auto [b0, b1] = block_lines(q, row_blocks, NP2);
    float* rows = base + static_cast<int64_t>(b0) * NP1;
    filter_rows(lw, rows, 1, rows, NP1, b1 - b0, strength);
  }
#pragma omp for schedule(static)
  for (int32_t q = 0; q < column_blocks; ++q) {
    const auto [j0, j1] = block_lines(q, column_blocks, NP1);
    filter_columns(lw, base, NP1, NP2, j0, j1 - j0, strength, nullptr, 0);
  }
}

namespace {

// The free-surface sheets of the model (into kept, this thread's, kept
// from call to call), their rows and positions.
struct FilterSheets {
  std::span<const FilterSheet> sheets;
  int32_t rows = 0;
  int64_t entries = 0;
};
FilterSheets filter_sheets(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                           std::vector<FilterSheet>& kept) {
  kept.clear();
  FilterSheets f;
  for (int64_t s = 1, o = 0; s <= run.nsheet; o += pa.NP(s), ++s)
    if (pa.KP(s) == 3 && pa.NP1(s) >= 1 && pa.NP2(s) >= 1) {
      kept.push_back({o, pa.NP1(s), pa.NP2(s)});
      f.rows += pa.NP2(s);
      f.entries += static_cast<int64_t>(pa.NP1(s)) * pa.NP2(s);
    }
  f.sheets = kept;
  return f;
}

// The levels filtered and the arrays of a field: level 4 of the
// coefficients, and of the entry values.
struct FilterField {
  bool elevation;
  FreeSurfaceState* state;  // the histories filtered
  int64_t lc() const { return lev3(4); }
  int64_t lv() const { return elevation ? lev3(4) : 4; }
  rt::FArray<float, 2>& coef(int32_t part) const {
    return elevation ? state->hist_of(part).fs_wave_coef : state->hist_of(part).potential_coef;
  }
  rt::FArray<float, 2>& value(int32_t part) const {
    return elevation ? state->hist_of(part).fs_wave : state->hist_of(part).potential;
  }
};

// The three phases of the filter of one part's sheet, c the part's work
// coefficients at every position: the rows [first, last) read from level 4
// of the coefficients into c; the columns [first, last) of c filtered and
// stored back to level 4; row b (0-based) of entry values from c (v the
// part's work values) stored to level 4 of the values.
void filter_sheet_rows(FilterLineWork& lw, const FilterField& f, int32_t part,
                       const FilterSheet& sh, int32_t first, int32_t last, float* c,
                       double strength) {
  rt::FArray<float, 2>& coef = f.coef(part);
  const int64_t k = sh.o + static_cast<int64_t>(first) * sh.n1;
  filter_rows(lw, &coef(f.lc(), k + 1), coef.extent(1), c + k, sh.n1, last - first, strength);
}
void filter_sheet_columns(FilterLineWork& lw, const FilterField& f, int32_t part,
                          const FilterSheet& sh, int32_t first, int32_t last, float* c,
                          double strength) {
  rt::FArray<float, 2>& coef = f.coef(part);
  filter_columns(lw, c + sh.o, sh.n1, sh.n2, first, last - first, strength, &coef(f.lc(), sh.o + 1),
                 coef.extent(1));
}
void filter_sheet_values(const geometry::PANEL_ARRAYS& pa, const FilterField& f, int32_t part,
                         const FilterSheet& sh, int32_t b, const float* c, float* v, int64_t ntot) {
  const std::span<const float> cp(c, static_cast<size_t>(ntot));
  const std::span<float> vp(v, static_cast<size_t>(ntot));
  geometry::spline_row_values(sh.o, sh.n1, sh.n2, b + 1, pa.neighbour_stencil, pa.indom, cp, vp);
  rt::FArray<float, 2>& value = f.value(part);
  const int64_t k = sh.o + static_cast<int64_t>(b) * sh.n1;
  for (int64_t i = k; i < k + sh.n1; ++i) value(f.lv(), i + 1) = vp[static_cast<size_t>(i)];
}

}  // namespace

void filter_free_surface(const input::TavikInp& inp, const RunState& run,
                         const geometry::PANEL_ARRAYS& pa, FreeSurfaceState& bvp_state,
                         FreeSurfaceField field) {
  const int32_t parts = run.dims.isym != 0 && run.ntot_asym == run.ntot ? 2 : 1;
  const double strength = selective_filter_strength(inp.TSTEP, bounded_ship_length(run));
  const FilterField f{field == FreeSurfaceField::elevation, &bvp_state};
  // Buffers kept from call to call (this thread's; the region's threads
  // share them): the free-surface sheets, and per part the coefficients and
  // entry values at every position.
  FreeSurfaceThreadScratch& scratch = free_surface_thread_scratch(bvp_state, run);
  std::vector<float>&c_kept = scratch.filter_coef, &v_kept = scratch.filter_values;
  const FilterSheets fs = filter_sheets(run, pa, scratch.filter_sheets);
  const int32_t rows = fs.rows;
  if (rows == 0) return;
  const std::span<const FilterSheet> sheets = fs.sheets;
  const int64_t ntot = run.ntot;
  c_kept.resize(static_cast<size_t>(parts * ntot));
  v_kept.resize(c_kept.size());
  float* const c = c_kept.data();
  float* const v = v_kept.data();
  // Row r of all parts' free-surface rows: its part, sheet and row in it.
  struct Row {
    int32_t part;
    const FilterSheet* sheet;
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
  // store. On one thread about 7 ns an entry and part (the Wigley's 2 x 1428
  // free-surface entries in 18 to 22 us): a team of 8 pays from about 17000.
  constexpr double filter_entry_ns = 7.0;
#pragma omp parallel num_threads(platform::loop_team(parts* fs.entries, filter_entry_ns, 3))
  {
    FilterLineWork& lw = free_surface_thread_scratch(bvp_state, run).filter_lines;
    // Row blocks and column blocks of a part's sheets (every thread the same).
    const int32_t per_part = (omp_get_num_threads() + parts - 1) / parts;
    int32_t row_blocks = 0, column_blocks = 0;
    for (const FilterSheet& sh : sheets) {
      row_blocks += line_blocks(sh.n2, sh.n1, per_part);
      column_blocks += line_blocks(sh.n1, sh.n2, per_part);
    }
    // Block j of the part's blocks along the rows (or columns): its sheet
    // and its lines [first, last).
    struct Block {
      const FilterSheet* sheet;
      int32_t first, last;
    };
    auto block_of = [&](int32_t j, bool along_rows) {
      const FilterSheet* sh = sheets.data();
      for (;; ++sh) {
        const int32_t lines = along_rows ? sh->n2 : sh->n1, length = along_rows ? sh->n1 : sh->n2;
        const int32_t blocks = line_blocks(lines, length, per_part);
        if (j < blocks) {
          const auto [first, last] = block_lines(j, blocks, lines);
          return Block{sh, first, last};
        }
        j -= blocks;
      }
    };
#pragma omp for schedule(static)
    for (int32_t q = 0; q < parts * row_blocks; ++q) {
      const int32_t part = q / row_blocks;
      const Block bl = block_of(q % row_blocks, true);
      filter_sheet_rows(lw, f, part, *bl.sheet, bl.first, bl.last, c + part * ntot, strength);
    }
#pragma omp for schedule(static)
    for (int32_t q = 0; q < parts * column_blocks; ++q) {
      const int32_t part = q / column_blocks;
      const Block bl = block_of(q % column_blocks, false);
      filter_sheet_columns(lw, f, part, *bl.sheet, bl.first, bl.last, c + part * ntot, strength);
    }
#pragma omp for schedule(static)
    for (int32_t r = 0; r < parts * rows; ++r) {
      const Row at = row_of(r);
      filter_sheet_values(pa, f, at.part, *at.sheet, at.b, c + at.part * ntot, v + at.part * ntot,
                          ntot);
    }
  }
}

void filter_free_surface_part(const input::TavikInp& inp, const RunState& run,
                              const geometry::PANEL_ARRAYS& pa, FreeSurfaceState& bvp_state,
                              FreeSurfaceField field, int32_t part) {
  // This thread's work coefficients and values of the part, kept.
  FreeSurfaceThreadScratch& scratch = free_surface_thread_scratch(bvp_state, run);
  std::vector<float>&c_kept = scratch.part_filter_coef, &v_kept = scratch.part_filter_values;
  FilterLineWork& lw = scratch.filter_lines;
  const FilterSheets fs = filter_sheets(run, pa, scratch.filter_sheets);
  if (fs.rows == 0) return;
  c_kept.resize(static_cast<size_t>(run.ntot));
  v_kept.resize(c_kept.size());
  const PartFilterLines lines(inp, run, pa, bvp_state, field, part, c_kept.data(), v_kept.data());
  // The phases in the order of the shared form, each over all sheets; the
  // blocks of one thread (each keeps its work in the first cache levels).
  for (const FilterSheet& sh : fs.sheets) {
    const int32_t blocks = line_blocks(sh.n2, sh.n1, 1);
    for (int32_t q = 0; q < blocks; ++q) {
      const auto [first, last] = block_lines(q, blocks, sh.n2);
      lines.rows(lw, sh, first, last);
    }
  }
  for (const FilterSheet& sh : fs.sheets) {
    const int32_t blocks = line_blocks(sh.n1, sh.n2, 1);
    for (int32_t q = 0; q < blocks; ++q) {
      const auto [first, last] = block_lines(q, blocks, sh.n1);
      lines.columns(lw, sh, first, last);
    }
  }
  for (const FilterSheet& sh : fs.sheets)
    for (int32_t b = 0; b < sh.n2; ++b) lines.values(sh, b);
}

PartFilterLines::PartFilterLines(const input::TavikInp& inp, const RunState& run,
                                 const geometry::PANEL_ARRAYS& pa, FreeSurfaceState& bvp_state,
                                 FreeSurfaceField field, int32_t part, float* c, float* v)
    : pa_(&pa),
      state_(&bvp_state),
      elevation_(field == FreeSurfaceField::elevation),
      part_(part),
      c_(c),
      v_(v),
      ntot_(run.ntot),
      strength_(selective_filter_strength(inp.TSTEP, bounded_ship_length(run))) {}

void PartFilterLines::rows(FilterLineWork& lw, const FilterSheet& sh, int32_t first,
                           int32_t last) const {
  filter_sheet_rows(lw, FilterField{elevation_, state_}, part_, sh, first, last, c_, strength_);
}

void PartFilterLines::columns(FilterLineWork& lw, const FilterSheet& sh, int32_t first,
                              int32_t last) const {
  filter_sheet_columns(lw, FilterField{elevation_, state_}, part_, sh, first, last, c_, strength_);
}

void PartFilterLines::values(const FilterSheet& sh, int32_t b) const {
  filter_sheet_values(*pa_, FilterField{elevation_, state_}, part_, sh, b, c_, v_, ntot_);
}

double patch_step_growth(const PatchStep& p, double theta_u, double theta_v) {
  const double hv = p.hv > 0 ? p.hv : p.h;
  return patch_step_growth(p, theta_u, theta_v, std::hypot(theta_u / p.h, theta_v / hv));
}

double patch_step_growth(const PatchStep& p, double theta_u, double theta_v, double rate) {
  using C = std::complex<double>;
  const C I(0, 1);
  // Values over coefficients, and the u- and v-derivatives, of the splines.
  const double hv = p.hv > 0 ? p.hv : p.h;
  const double cu = 0.75 + 0.25 * std::cos(theta_u), cv = 0.75 + 0.25 * std::cos(theta_v);
  const double value = cu * cv;
  const C du = I * std::sin(theta_u) * cv / p.h, dv = I * std::sin(theta_v) * cu / hv;
  const C a = p.dt * (p.U * du + p.V * dv) / value;  // convection over one step
  const double k = rate;
  const double sigma = selective_filter_strength(p.dt, p.hull_length);
  const double F =
      p.filtered ? selective_filter_gain(theta_u, sigma) * selective_filter_gain(theta_v, sigma)
                 : 1.0;
  const double dt = p.dt;
  // The damping zone: -nu zeta + nu^2 phi / 4 in the elevation's rate.
  const double damp = dt * p.nu, couple = dt * (k + p.nu * p.nu / 4);
  Matrix m{};
  if (p.ISCHEME == 1) {
    // zeta' = F ((1 + a - dt nu) zeta + dt (k + nu^2/4) phi); (1 - a) phi' = phi - dt zeta';
    // phi' filtered.
    const C z_z = F * (1.0 + a - damp), z_p = F * couple;
    m[0][0] = z_z;
    m[0][1] = z_p;
    m[1][0] = F * (-dt * z_z) / (1.0 - a);
    m[1][1] = F * (1.0 - dt * z_p) / (1.0 - a);
    // The eigenvalues of the 2 x 2 map in closed form.
    const C half_trace = (m[0][0] + m[1][1]) / 2.0, det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const C root = std::sqrt(half_trace * half_trace - det);
    return std::max(std::abs(half_trace + root), std::abs(half_trace - root));
  }
  // State (zeta^n, zeta^(n-1), phi^n): zeta' = F (zeta^(n-1) + 2 dt (U d zeta^n
  // + k phi^n - nu zeta^n + nu^2 phi^n / 4)); (1 - a/2) phi' = (1 + a/2) phi
  // - dt (zeta^n + zeta') / 2.
  const C z_zn = F * (2.0 * a - 2.0 * damp), z_zo = F, z_p = F * 2.0 * couple;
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
