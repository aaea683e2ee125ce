#include "setup/seteqn1.hpp"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <vector>

#include "runtime/list_directed.hpp"
#include "setup/column_influence.hpp"
#include "setup/equations.hpp"
#include "setup/setup_state.hpp"
#include "setup/velocity_coefficients.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::setup {
namespace {

// The free term of a collocation equation (2 pi to six digits) and the
// values of the nine basis functions at the panel centre.
constexpr float free_term = 6.28318f;
constexpr float stencil_weights[9] = {1, 6, 1, 6, 36, 6, 1, 6, 1};

// Panels whose columns are computed at once, per thread, and the bytes
// that one block of them may take.
constexpr int32_t panels_per_thread = 16;
constexpr size_t block_bytes = size_t{64} << 20;

constexpr SystemNames amat_names{"ERROR: Error decomposing amat in routine seteqn1.", true,
                                 "error inversing amat in seteqn1."};
constexpr SystemNames amata_names{"ERROR: Error decomposing amata in seteqn1.", true,
                                  "error inversing amata in seteqn1."};

// The columns one panel adds: per pass (direct, then the sea-bed images)
// its source and dipole with constant density and its 18 spline columns,
// and the antisymmetric twins for a half body.
struct PanelColumns {
  int32_t panel = 0;
  int32_t passes = 0;
  int32_t near_failures = 0;   // getic2b's failed near-field cubatures
  IntegrationFailure failure;  // getic2a's failed integration
  // [pass][20 or 40 columns][N]: const source, const dipole, spline 1 .. 18,
  // then the same antisymmetric.
  std::vector<float> values;
};

struct Assembly {
  const EquationContext* ctx;
  int32_t isym, N, INFMETH;
  float depth;
  SplineOrders orders;
  bool half;  // antisymmetric system held
  int32_t columns_per_pass() const { return half ? 40 : 20; }
  // The direct pass, and the sea-bed images where the row routine does not
  // take them itself.
  int32_t passes() const { return (depth > 0.0f && INFMETH != 0) ? 2 : 1; }
};

// One call of the row routine for panel k; bed is the image depth of the
// pass (-1 for the direct one).
void row_routine(const Assembly& as, int32_t k, float bed, InfluenceColumns& ic) {
  if (as.INFMETH < 0)
    getic1d(as.isym, k, as.N, ic, as.orders, stencil_weights, bed);
  else if (as.INFMETH == 0)
    // The distance-class routine takes depth 0 as a wall in z = 0; an
    // infinite depth is passed as -1.
    getic2b(as.isym, k, as.N, ic, as.depth > 0.0f ? as.depth : -1.0f);
  else
    getic2a(as.isym, as.INFMETH, k, as.N, ic, bed);
}

void compute_columns(const Assembly& as, int32_t k, InfluenceColumns& ic, PanelColumns& pc) {
  const size_t N = static_cast<size_t>(as.N);
  const int32_t ncol = as.columns_per_pass();
  pc.panel = k;
  pc.passes = as.passes();
  pc.values.resize(static_cast<size_t>(pc.passes) * ncol * N);
  pc.near_failures = 0;
  pc.failure = IntegrationFailure{};
  for (int32_t pass = 0; pass < pc.passes; ++pass) {
    row_routine(as, k, pass == 0 ? -1.0f : as.depth, ic);
    pc.near_failures += ic.near_failures;
    if (ic.failure.failed) {
      pc.failure = ic.failure;
      return;
    }
    float* v = pc.values.data() + static_cast<size_t>(pass) * ncol * N;
    const auto copy = [&](int32_t slot, const rt::FArray<float, 2>& a, int32_t col) {
      std::copy_n(&a(1, col), N, v + static_cast<size_t>(slot) * N);
    };
    copy(0, ic.ic_const, 1);
    copy(1, ic.ic_const, 7);
    for (int32_t c = 1; c <= 18; ++c) copy(1 + c, ic.ic_spline, c);
    if (as.half) {
      copy(20, ic.ic_const_anti, 1);
      copy(21, ic.ic_const_anti, 7);
      for (int32_t c = 1; c <= 18; ++c) copy(21 + c, ic.ic_spline_anti, c);
    }
  }
}

// Rows per chunk when the columns are added: two chunks a thread at least,
// 64 to 256 rows.
int32_t chunk_rows(int32_t N, int32_t threads) {
  const int32_t even = (N + 2 * threads - 1) / (2 * threads);
  return std::clamp((even + 63) / 64 * 64, 64, 256);
}

// Panels of a block: panels_per_thread a thread, fewer where their columns
// would pass block_bytes, at least two a thread.
int32_t block_panels(const Assembly& as, int32_t threads) {
  const size_t panel_bytes =
      sizeof(float) * static_cast<size_t>(as.passes()) * as.columns_per_pass() * as.N;
  const size_t fit = block_bytes / std::max<size_t>(panel_bytes, 1);
  return static_cast<int32_t>(
      std::max<size_t>(2 * threads, std::min<size_t>(panels_per_thread * threads, fit)));
}

// Adds one panel's columns to rows [m0, m1) (0-based) of one system; anti
// selects the antisymmetric columns. The free terms of the direct pass
// follow its columns, as the panel's own row k is reached.
void add_columns(const Assembly& as, const PanelColumns& pc, bool anti, int32_t m0, int32_t m1,
                 rt::FArray<float, 2>& amat, rt::FArray<float, 2>& rhsmat) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const size_t N = static_cast<size_t>(as.N);
  const int32_t k = pc.panel;
  const bool hull = s.KP(as.ctx->eq_sheet[static_cast<size_t>(k - 1)]) == 2;
  const int32_t base = anti ? 20 : 0;
  for (int32_t pass = 0; pass < pc.passes; ++pass) {
    const float* v = pc.values.data() + static_cast<size_t>(pass) * as.columns_per_pass() * N;
    const auto col = [&](int32_t slot) { return v + static_cast<size_t>(base + slot) * N; };
    float* rk = &rhsmat(1, k);
    if (hull) {
      for (int n = 1; n <= 9; ++n) {
        float* a = &amat(1, s.nbr9(n, k));
        const float* d = col(1 + 9 + n);
        for (int32_t m = m0; m < m1; ++m) a[m] += d[m];
      }
      const float* src = col(0);
      for (int32_t m = m0; m < m1; ++m) rk[m] += src[m];
      if (pass == 0 && k - 1 >= m0 && k - 1 < m1)
        for (int n = 1; n <= 9; ++n) amat(k, s.nbr9(n, k)) += free_term * stencil_weights[n - 1];
    } else {
      for (int n = 1; n <= 9; ++n) {
        float* a = &amat(1, s.nbr9(n, k));
        const float* src = col(1 + n);
        for (int32_t m = m0; m < m1; ++m) a[m] -= src[m];
      }
      const float* dip = col(1);
      for (int32_t m = m0; m < m1; ++m) rk[m] -= dip[m];
      if (pass == 0 && k - 1 >= m0 && k - 1 < m1) rhsmat(k, k) -= free_term;
    }
  }
}

// Edge condition of an edge-ring coefficient k at (i, j) of a sheet with
// nu coefficients along the fast index: 1, -2, 1 into the sheet, along the
// fast index first (so a sheet's corners take that one).
void edge_row(int32_t k, int32_t i, int32_t j, int32_t nu, rt::FArray<float, 2>& a) {
  const int32_t step = edge_condition_step(i, j, nu);
  a(k, k) = 1.0f;
  a(k, k + step) = -2.0f;
  a(k, k + 2 * step) = 1.0f;
}

// The elements are left unset: seteqn1 zeroes them on every thread.
void allocate_matrix(int32_t lunit, int32_t N, rt::FArray<float, 2>& m) {
  try {
    m.allocate_for_overwrite(N, N);
  } catch (const std::bad_alloc&) {
    stop(lunit, "ERROR: Insufficient memory for antisymm. data.");
  }
}

// The velocity records of the row-wise set-up: for every collocation row in
// order, one record per velocity panel, divided by the norms of the row's
// scaled systems as the row's source integrals are. The rows go in ranges:
// a range's records are computed in groups of rows, by any thread, scaled
// and written by one.
class VelocityRecords {
 public:
  VelocityRecords(const EquationContext& ctx, int32_t ranges, int32_t lunit)
      : ctx_(ctx), nv_(ctx.velocity_panels.size()), rl_(static_cast<size_t>(ctx.record_length)) {
    if (nv_ == 0 || ctx.N < 1) return;
    ranges_ = std::max<int32_t>(ranges, (ctx.N + max_range_rows - 1) / max_range_rows);
    rows_ = (ctx.N + ranges_ - 1) / ranges_;
    ranges_ = (ctx.N + rows_ - 1) / rows_;
    try {
      for (auto& b : buf_) b.resize(static_cast<size_t>(rows_) * nv_ * rl_);
    } catch (const std::bad_alloc&) {
      stop(lunit, "ERROR: Insufficient memory for arrays in seteqn1.");
    }
  }
  int32_t ranges() const { return ranges_; }
  // Groups of rows to compute in range r (none outside the ranges).
  int32_t groups(int32_t r) const {
    if (r < 0 || r >= ranges_) return 0;
    return (last(r) - first(r) + group_rows) / group_rows;
  }
  void compute(int32_t r, int32_t g) {
    const SetupPanelArrays& s = setup_panel_arrays;
    const int32_t k0 = first(r) + g * group_rows, k1 = std::min(last(r), k0 + group_rows - 1);
    for (int32_t k = k0; k <= k1; ++k) {
      if (s.ipanel(k) == 0) continue;
      float* out = buf_[r % 2].data() + static_cast<size_t>(k - first(r)) * nv_ * rl_;
      for (size_t v = 0; v < nv_; ++v)
        velocity_record(ctx_.isym, s.pcol(1, k), s.pcol(2, k), s.pcol(3, k),
                        ctx_.velocity_panels[v], ctx_.depth, out + v * rl_);
    }
  }
  // Divides range r's records by the norms of their rows (symmetric part,
  // antisymmetric part).
  void scale(int32_t r, const std::vector<float>& norm, const std::vector<float>& norma) {
    const SetupPanelArrays& s = setup_panel_arrays;
    for (int32_t k = first(r); k <= last(r); ++k) {
      if (s.ipanel(k) == 0) continue;
      float* out = buf_[r % 2].data() + static_cast<size_t>(k - first(r)) * nv_ * rl_;
      for (size_t v = 0; v < nv_; ++v, out += rl_) {
        for (size_t c = 0; c < 3; ++c) out[c] /= norm[static_cast<size_t>(k - 1)];
        for (size_t c = 3; c < rl_; ++c) out[c] /= norma[static_cast<size_t>(k - 1)];
      }
    }
  }
  // Range r's records in row order; the first failed write's status.
  rt::IoStatus write(int32_t r, int32_t lu4) const {
    const SetupPanelArrays& s = setup_panel_arrays;
    for (int32_t k = first(r); k <= last(r); ++k) {
      if (s.ipanel(k) == 0) continue;
      const float* out = buf_[r % 2].data() + static_cast<size_t>(k - first(r)) * nv_ * rl_;
      for (size_t v = 0; v < nv_; ++v)
        if (rt::IoStatus st = try_write_velocity_values(out + v * rl_, ctx_.record_length, lu4);
            !st.ok())
          return st;
    }
    return {};
  }

 private:
  static constexpr int32_t max_range_rows = 256, group_rows = 16;
  int32_t first(int32_t r) const { return 1 + r * rows_; }
  int32_t last(int32_t r) const { return std::min(ctx_.N, (r + 1) * rows_); }
  const EquationContext& ctx_;
  size_t nv_, rl_;
  int32_t ranges_ = 0, rows_ = 0;
  std::vector<float> buf_[2];
};

// Every range of velocity records computed on the threads, scaled by its
// rows' norms and written in row order.
void write_velocity_records(const EquationContext& ctx, int32_t threads,
                            const std::vector<float>& norm, const std::vector<float>& norma,
                            int32_t lu4, int32_t lunit) {
  VelocityRecords velocity(ctx, 1, lunit);
  for (int32_t r = 0; r < velocity.ranges(); ++r) {
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int32_t g = 0; g < velocity.groups(r); ++g) velocity.compute(r, g);
    velocity.scale(r, norm, norma);
    if (const rt::IoStatus st = velocity.write(r, lu4); !st.ok())
      stop_velocity_write(lunit, lu4, st);
  }
}

}  // namespace

void seteqn1(int32_t lunit, int32_t lu1, int32_t lu1a, int32_t lu2, int32_t lu4, int32_t isym,
             int32_t nsheet, int32_t N, const rt::FArray<int32_t, 1>& ISPLINE, int32_t INFMETH,
             int32_t INFBND, int32_t INFINVS, float depth) {
  if (INFBND != 0 && INFBND != 1 && INFBND != 2)
    stop(lunit,
         "ERROR: INFBND = " + std::to_string(INFBND) +
             " selects no edge equations; the equation set-up with sheet continuity takes 0 or 1.");
  const EquationContext ctx =
      make_equation_context(lunit, isym, nsheet, N, ISPLINE, INFMETH, depth);
  const SetupPanelArrays& s = setup_panel_arrays;
  const bool half = isym != 0;
  rt::FArray<float, 2> amat, rhsmat, amata, rhsmata;
  allocate_matrix(lunit, N, amat);
  allocate_matrix(lunit, N, rhsmat);
  if (half) {
    allocate_matrix(lunit, N, amata);
    allocate_matrix(lunit, N, rhsmata);
  }
  if (INFBND == 2) stop(lunit, "ERROR: Not yet available");
  const int32_t threads = available_threads(N);
  const Assembly as{&ctx, isym, N, INFMETH, depth, ctx.orders, half};
  std::vector<int32_t> panels;
  for (int32_t k = 1; k <= N; ++k)
    if (s.ipanel(k) != 0) panels.push_back(k);
  const int32_t npanels = static_cast<int32_t>(panels.size());
  // A panel's columns are N integrals and more: the assembly takes a thread
  // per panels_per_thread panels, also below the set-up's 64 rows a thread.
  const int32_t panel_threads =
      std::max(threads, std::min(omp_get_max_threads(), npanels / panels_per_thread));
  const int32_t B = block_panels(as, panel_threads);
  std::vector<InfluenceColumns> work(static_cast<size_t>(panel_threads));
  // Two blocks: one computed while the other is added.
  std::vector<PanelColumns> blocks[2] = {std::vector<PanelColumns>(static_cast<size_t>(B)),
                                         std::vector<PanelColumns>(static_cast<size_t>(B))};
  for (auto& w : work)
    if (!w.allocate(N)) stop(lunit, "ERROR: Insufficient memory for antisymm. data.");

  const auto t0 = WallClock::now();
  // Zeros, each thread over its own columns (their pages are first touched
  // there).
  rt::FArray<float, 2>* const systems[4] = {&amat, &rhsmat, &amata, &rhsmata};
  const int32_t nsys = half ? 4 : 2;
#pragma omp parallel for num_threads(panel_threads) schedule(static)
  for (int32_t j = 1; j <= N; ++j)
    for (int32_t m = 0; m < nsys; ++m) std::fill_n(&(*systems[m])(1, j), N, 0.0f);
  // Panels in blocks: a block's columns are computed while the block before
  // is added, in panel order, to each chunk of rows. Both kinds of work share
  // one loop, so a thread never waits while work of the other kind remains.
  const int32_t nblocks = (npanels + B - 1) / B;
  const int32_t rows_per_chunk = chunk_rows(N, panel_threads);
  const int32_t chunks = (N + rows_per_chunk - 1) / rows_per_chunk;
  const int32_t loop_passes = nblocks + 1;
  for (int32_t it = 0; it < loop_passes; ++it) {
    const int32_t b0 = it * B;
    const int32_t nb = it < nblocks ? std::min(B, npanels - b0) : 0;
    const int32_t nadd = it >= 1 && it - 1 < nblocks ? std::min(B, npanels - (it - 1) * B) : 0;
    const int32_t add_items = nadd > 0 ? chunks : 0;
    const int32_t first_panel = add_items;
    std::vector<PanelColumns>& computed = blocks[it % 2];
    const std::vector<PanelColumns>& added = blocks[(it + 1) % 2];
    bool out_of_memory = false;
#pragma omp parallel for num_threads(panel_threads) schedule(dynamic, 1)
    for (int32_t w = 0; w < first_panel + nb; ++w) {
      if (w < add_items) {
        const int32_t m0 = w * rows_per_chunk, m1 = std::min(N, m0 + rows_per_chunk);
        for (int32_t b = 0; b < nadd; ++b) {
          add_columns(as, added[static_cast<size_t>(b)], false, m0, m1, amat, rhsmat);
          if (half) add_columns(as, added[static_cast<size_t>(b)], true, m0, m1, amata, rhsmata);
        }
      } else {
        const int32_t b = w - first_panel;
        try {
          compute_columns(as, panels[static_cast<size_t>(b0 + b)],
                          work[static_cast<size_t>(omp_get_thread_num())],
                          computed[static_cast<size_t>(b)]);
        } catch (const std::bad_alloc&) {
#pragma omp atomic write
          out_of_memory = true;
        }
      }
    }
    if (out_of_memory) stop(lunit, "ERROR: Insufficient memory for antisymm. data.");
    // Failures are reported in panel order, after the parallel part and
    // before the block's columns are added.
    for (int32_t b = 0; b < nb; ++b) {
      const PanelColumns& pc = computed[static_cast<size_t>(b)];
      report_near_failures(lunit, pc.near_failures);
      if (pc.failure.failed) report_integration_failure(lunit, pc.failure);
    }
  }
  // Edge rows: second differences within the sheet, which the
  // sheet-continuity conditions then replace where sheets meet.
  for (int32_t k = 1; k <= N; ++k) {
    const int32_t sh = ctx.eq_sheet[k - 1], i = ctx.eq_i[k - 1], j = ctx.eq_j[k - 1];
    const int32_t nu = s.NP1(sh), nv = s.NP2(sh);
    if (i != 1 && i != nu && j != 1 && j != nv) continue;
    edge_row(k, i, j, nu, amat);
    if (half) edge_row(k, i, j, nu, amata);
  }
  const auto t1 = WallClock::now();
  work.clear();
  for (auto& b : blocks) b.clear();

  if (INFBND == 0) sheet_continuity_rows(lunit, isym, nsheet, N, amat, amata, rhsmat, rhsmata);
  std::vector<float> norm, norma;
  scale_and_write_operators(lunit, lu1, lu1a, isym, N, threads, amat, amata, rhsmat, rhsmata,
                            "SETEQN1", &norm, &norma);
  write_velocity_records(ctx, panel_threads, norm, norma, lu4, lunit);
  const auto t2 = WallClock::now();
  factorise_systems(lunit, lu2, isym, N, INFINVS, amat, amata, rhsmat, rhsmata, amat_names,
                    amata_names);
  const auto t3 = WallClock::now();
  rt::write_list(lunit, "time spent on panel integral:        ", seconds_between(t0, t1));
  rt::write_list(lunit, "time spent on boundary condition:    ", seconds_between(t1, t2));
  rt::write_list(lunit, "time spent on matrix factorization:  ", seconds_between(t2, t3));
}

}  // namespace tavik::setup
