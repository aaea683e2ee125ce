#include "solve/free_surface/free_surface_operators.hpp"

#include <gtest/gtest.h>
#include <lapacke.h>
#include <omp.h>
#include <suitesparse/umfpack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <span>
#include <thread>
#include <vector>

#include "geometry/sheet_filters.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/free_surface/tests/fs_fixture.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using testing_fs::build_flat_model;
using testing_fs::FlatSheet;

// One-dimensional quadratic B-spline (unit spacing) of the coefficient at
// offset d in {-1, 0, 1} and its derivative, at the local coordinate t.
float bspline(int d, float t) {
  const float u = t - static_cast<float>(d);
  const float a = std::fabs(u);
  return a <= 0.5f ? 0.75f - u * u : a <= 1.5f ? 0.5f * (1.5f - a) * (1.5f - a) : 0.0f;
}
float bspline_dt(int d, float t) {
  const float u = t - static_cast<float>(d);
  const float a = std::fabs(u);
  const float s = u < 0 ? -1.0f : 1.0f;
  return a <= 0.5f ? -2 * u : a <= 1.5f ? -s * (1.5f - a) : 0.0f;
}

// The weight rows of the operators are 64 times the tensor-product B-splines:
// at the centre (values 1, 6, 36; derivatives summing to 0) and at the four
// edge midpoints (1-D weights 0, 1/2, 1/2 and 0, -1, 1 across the edge).
TEST(SplineWeights, RowsAreTheBiQuadraticSplinesAtCentreAndEdgeMidpoints) {
  RunState run;
  const float mid[4][2] = {{0.5f, 0}, {0, -0.5f}, {-0.5f, 0}, {0, 0.5f}};
  for (int m = 0; m < 9; ++m) {
    const int dc = m % 3 - 1, dr = m / 3 - 1;
    SCOPED_TRACE(m);
    EXPECT_FLOAT_EQ(run.spline_weights[static_cast<size_t>(m)],
                    64 * bspline(dc, 0) * bspline(dr, 0));
    EXPECT_FLOAT_EQ(run.spline_weights_di[static_cast<size_t>(m)],
                    64 * bspline_dt(dc, 0) * bspline(dr, 0));
    EXPECT_FLOAT_EQ(run.spline_weights_dj[static_cast<size_t>(m)],
                    64 * bspline(dc, 0) * bspline_dt(dr, 0));
    for (int e = 0; e < 4; ++e) {
      const float t = mid[e][0], s = mid[e][1];
      EXPECT_FLOAT_EQ(edge_value_weights[e][m], 64 * bspline(dc, t) * bspline(dr, s))
          << "edge " << e + 1;
      EXPECT_FLOAT_EQ(edge_du_weights[e][m], 64 * bspline_dt(dc, t) * bspline(dr, s))
          << "edge " << e + 1;
      EXPECT_FLOAT_EQ(edge_dv_weights[e][m], 64 * bspline(dc, t) * bspline_dt(dr, s))
          << "edge " << e + 1;
    }
  }
}

// A hull sheet before the free surface: panel numbers shift, equations do not.
constexpr float h = 0.1f;
int32_t hull_then_free_surface(geometry::PANEL_ARRAYS& pa, SOLVER_DIMS& dims,
                               FreeSurfaceState& fs_state) {
  return build_flat_model(pa, dims, fs_state, {{2, 3, 2, h, -0.2f}, {3, 6, 5, h, 0.0f}});
}

RunState fs_run(const geometry::PANEL_ARRAYS& pa, const SOLVER_DIMS& dims) {
  RunState run;
  run.dims = dims;
  run.nsheet = static_cast<int32_t>(pa.NP.extent(1));
  run.ntot = static_cast<int32_t>(pa.indom.extent(1));
  input::preset_tavik_inp(*run.inp);
  return run;
}

// The exact spline coefficients of f = x^2 y^2 + 3 x (system scaling: the
// value at a centre is sum w c with weights summing to 64): for a quadratic
// q(x), c = (q(x_c) - q''h^2/8)/8 per direction at the coefficient's own
// centre x_c.
float exact_coef(float x, float y) {
  return ((x * x - h * h / 4) * (y * y - h * h / 4) + 3 * x) / 64;
}
float field(float x, float y) {
  return x * x * y * y + 3 * x;
}

// Centre of the coefficient at sheet position (c, r) of the free surface
// (ghost positions continue the grid).
void centre(int32_t c, int32_t r, float& x, float& y) {
  x = h * static_cast<float>(c - 1) - h / 2;
  y = h * static_cast<float>(r - 1) - h / 2;
}

// Product of one row of a compressed matrix with a vector of equations.
double row_times(FreeSurfaceState& fs_state, const rt::FArray<double, 1>& values, int32_t e,
                 const std::vector<double>& v) {
  const FreeSurfaceState& m = fs_state;
  double s = 0;
  for (int32_t q = m.fsc_rowindex(e); q < m.fsc_rowindex(e + 1); ++q)
    s += values(q) * v[static_cast<size_t>(m.fsc_columns(q) - 1)];
  return s;
}

struct SparseFixture : ::testing::Test {
  FreeSurfaceState fs_state;  // the test's own free-surface state
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  TempWorkdir wd{"setfsc"};
  CapturedUnit debug{123, "debug.log"};
  SOLVER_DIMS dims;  // the model's, copied into run
  int32_t ntot = hull_then_free_surface(pa, dims, fs_state);
  RunState run = fs_run(pa, dims);
  int32_t hull_panels = pa.NP(1);
  ~SparseFixture() override { release_sparse_handles(fs_state.sparse_handles); }
  std::vector<double> exact() const {
    std::vector<double> v(static_cast<size_t>(run.dims.nfstot));
    for (int32_t r = 1; r <= 7; ++r)
      for (int32_t c = 1; c <= 8; ++c) {
        float x, y;
        centre(c, r, x, y);
        v[static_cast<size_t>((r - 1) * 8 + c - 1)] = exact_coef(x, y);
      }
    return v;
  }
};

TEST_F(SparseFixture, RowsAreCompressedSortedAndTheCollocationRowsInterpolate) {
  SETFSC(*run.inp, run, pa, fs_state);
  const FreeSurfaceState& m = fs_state;
  const int32_t n = run.dims.nfstot;
  ASSERT_EQ(n, 8 * 7);
  // 9 entries per real row, 2 per ghost-ring row.
  EXPECT_EQ(run.dims.nnz_fs, 9 * 6 * 5 + 2 * (8 * 7 - 6 * 5));
  EXPECT_EQ(m.fsc_rowindex(1), 1);
  EXPECT_EQ(m.fsc_rowindex(n + 1), run.dims.nnz_fs + 1);
  for (int32_t e = 1; e <= n; ++e) {
    ASSERT_LT(m.fsc_rowindex(e), m.fsc_rowindex(e + 1)) << e;
    for (int32_t q = m.fsc_rowindex(e) + 1; q < m.fsc_rowindex(e + 1); ++q)
      ASSERT_LT(m.fsc_columns(q - 1), m.fsc_columns(q));
  }
  // No relative flow: the three matrices are one.
  for (int32_t q = 1; q <= run.dims.nnz_fs; ++q) {
    ASSERT_EQ(m.fsc_values_kin(q), m.fsc_values_full(q)) << q;
    ASSERT_EQ(m.fsc_values_kin(q), m.fsc_values_half(q)) << q;
  }
  // Every real row reproduces the bi-quadratic field from its exact spline
  // coefficients; the tolerance is a few float epsilons of the terms summed.
  const std::vector<double> c = exact();
  for (int32_t r = 2; r <= 6; ++r)
    for (int32_t col = 2; col <= 7; ++col) {
      float x, y;
      centre(col, r, x, y);
      EXPECT_NEAR(row_times(fs_state, m.fsc_values_kin, (r - 1) * 8 + col, c), field(x, y), 4e-7)
          << col << "," << r;
    }
}

// The sparse collocation solve followed by the panel values returns the
// right-hand side at the real panels, and each ghost coefficient equals the
// one it is tied to (the solve is with A, not its transpose).
TEST_F(SparseFixture, CollocationSolveThenPanelValuesReturnsTheRightHandSide) {
  SETFSC(*run.inp, run, pa, fs_state);
  const int32_t n = run.dims.nfstot;
  std::vector<double> b(static_cast<size_t>(n), 0.0), work;
  for (int32_t r = 2; r <= 6; ++r)
    for (int32_t c = 2; c <= 7; ++c) {
      float x, y;
      centre(c, r, x, y);
      b[static_cast<size_t>((r - 1) * 8 + c - 1)] = field(x, y);
    }
  std::vector<double> x = b;
  fsc_solve(fs_state.sparse_handles, FscHandle::kin, x, work, 6);
  std::vector<float> coef(static_cast<size_t>(ntot), 0.0f), values(static_cast<size_t>(ntot));
  for (int32_t e = 1; e <= n; ++e)
    coef[static_cast<size_t>(hull_panels + e - 1)] =
        static_cast<float>(x[static_cast<size_t>(e - 1)]);
  geometry::spline_panel_values(run.nsheet, pa.NP1, pa.NP2, pa.neighbour_stencil, pa.indom, coef,
                                values);
  for (int32_t e = 1; e <= n; ++e) {
    const int32_t r = (e - 1) / 8 + 1, c = (e - 1) % 8 + 1;
    if (r == 1 || r == 7 || c == 1 || c == 8) {
      const int32_t inward = c == 1 ? e + 1 : c == 8 ? e - 1 : r == 1 ? e + 8 : e - 8;
      EXPECT_NEAR(x[static_cast<size_t>(e - 1)], x[static_cast<size_t>(inward - 1)], 1e-12) << e;
    } else {
      EXPECT_NEAR(values[static_cast<size_t>(hull_panels + e - 1)], b[static_cast<size_t>(e - 1)],
                  2e-6)
          << e;
    }
  }
}

// With a uniform relative flow U along x the convection part of a real row
// is -s U d/dx of the field, exactly for a quadratic; the half-step operator
// carries half of it, and ISCHEME other than 1 halves the step.
TEST_F(SparseFixture, ConvectionRowsAreTheDerivativeAlongTheRelativeFlow) {
  const float U = 0.7f;
  for (int64_t p = 1; p <= ntot; ++p) fs_state.fs_term_1(p) = U;
  struct Case {
    int32_t scheme;
    float step;  // s of the full-step operator
  };
  for (const Case k : {Case{1, 0.05f}, Case{2, 0.025f}}) {
    SCOPED_TRACE(k.scheme);
    run.inp->TSTEP = 0.05f;
    run.inp->ISCHEME = k.scheme;
    SETFSC(*run.inp, run, pa, fs_state);
    const FreeSurfaceState& m = fs_state;
    const std::vector<double> c = exact();
    for (int32_t r = 2; r <= 6; ++r)
      for (int32_t col = 2; col <= 7; ++col) {
        float x, y;
        centre(col, r, x, y);
        const int32_t e = (r - 1) * 8 + col;
        const double conv = row_times(fs_state, m.fsc_values_full, e, c) -
                            row_times(fs_state, m.fsc_values_kin, e, c);
        const double half = row_times(fs_state, m.fsc_values_half, e, c) -
                            row_times(fs_state, m.fsc_values_kin, e, c);
        const double dfdx = 2 * x * y * y + 3;
        // Float entries of size 64 s U / h times coefficients of size 1e-2.
        EXPECT_NEAR(conv, -k.step * U * dfdx, 2e-6) << col << "," << r;
        EXPECT_NEAR(half, -0.5 * k.step * U * dfdx, 2e-6) << col << "," << r;
      }
  }
}

// The banded collocation factor and the sparse one solve the same system
// (the ghost ring tied to the inward neighbour in both).
TEST_F(SparseFixture, BandedCollocationSolveAgreesWithTheSparseOne) {
  SETFSC(*run.inp, run, pa, fs_state);
  run.inp->SPLINES = false;
  SETFSC_BAND(*run.inp, run, pa, fs_state);
  const int32_t n = run.dims.nfstot;
  std::vector<double> b(static_cast<size_t>(n)), work;
  std::vector<float> bf(static_cast<size_t>(n));
  for (int32_t e = 1; e <= n; ++e)
    b[static_cast<size_t>(e - 1)] = bf[static_cast<size_t>(e - 1)] = std::sin(0.37f * e);
  fsc_solve(fs_state.sparse_handles, FscHandle::kin, b, work, 6);
  FreeSurfaceState& m = fs_state;
  ASSERT_EQ(LAPACKE_sgbtrs(LAPACK_COL_MAJOR, 'N', n, run.dims.nbandc, run.dims.nbandc, 1,
                           m.CMAT.data(), run.dims.ldcmat, m.ipiv_cmat.data(), bf.data(), n),
            0);
  // The single-precision band factors against the double-precision ones:
  // a few float epsilons of the solution's size (below 1 here).
  for (int32_t e = 1; e <= n; ++e)
    EXPECT_NEAR(bf[static_cast<size_t>(e - 1)], b[static_cast<size_t>(e - 1)], 1e-6) << e;
  EXPECT_FALSE(
      any_line_has(debug.lines(), "LU-decomposition..."));  // no speed: no convection operators
}

// BMAT = I + s ((grad Phi - U) . grad xi) D_xi + ...: for a field that is
// quadratic along x the row of a real panel gives f - s U df/dx exactly.
TEST_F(SparseFixture, FiniteDifferenceConvectionOperatorIsTheDerivative) {
  const float U = 0.5f;
  for (int64_t p = 1; p <= ntot; ++p) fs_state.fs_term_1(p) = U;
  FscOptions o;
  o.TSTEP = 0.04f;
  o.SPEEDX = U;
  o.steady_vel_x = fs_state.fs_term_1.data();
  o.steady_vel_y = fs_state.fs_term_2.data();
  o.base_vel_x = fs_state.baseflow_vel1.data();
  o.base_vel_y = fs_state.baseflow_vel2.data();
  const SOLVER_DIMS& d = run.dims;
  FreeSurfaceState& m = fs_state;
  m.fs_jacobian.allocate(4, d.nfstot);
  setup_finite_difference(run.nsheet, pa, m.fd_index_i, m.fd_index_j, m.fd_weight_i, m.fd_weight_j,
                          m.fs_jacobian);
  bmat_finite_difference(o, d.ldbmat, d.nband, d.nfstot, run.nsheet, pa, m.BMAT, m.BMAT2,
                         m.fd_index_i, m.fd_index_j, m.fd_weight_i, m.fd_weight_j, m.fs_jacobian,
                         run.iwave_rec, m.transom);
  auto f = [](float x) { return x * x - 2 * x; };
  for (int32_t r = 2; r <= 6; ++r)
    for (int32_t c = 2; c <= 7; ++c) {
      const int32_t e = (r - 1) * 8 + c;
      double s = 0, s2 = 0;
      for (int32_t j = std::max(1, e - d.nband); j <= std::min(d.nfstot, e + d.nband); ++j) {
        float x, y;
        centre((j - 1) % 8 + 1, (j - 1) / 8 + 1, x, y);
        s += band(m.BMAT, d.nband, e, j) * f(x);
        s2 += band(m.BMAT2, d.nband, e, j) * f(x);
      }
      float x, y;
      centre(c, r, x, y);
      EXPECT_NEAR(s, f(x) - 0.04 * U * (2 * x - 2), 1e-6) << c << "," << r;
      EXPECT_NEAR(s2, f(x) - 0.02 * U * (2 * x - 2), 1e-6) << c << "," << r;
    }
}

// The solve with the copied factors against UMFPACK's own solve with them
// and against the matrix itself: each of the three operators (non-symmetric
// with a relative flow) and their antisymmetric twins (ghost ties of the
// first ring row negated), the residual of A x = b at double rounding.
TEST_F(SparseFixture, FactorSolveMatchesUmfpackAndSolvesTheRows) {
  for (int64_t p = 1; p <= ntot; ++p) fs_state.fs_term_1(p) = 0.7f;
  run.inp->TSTEP = 0.05f;
  SETFSC(*run.inp, run, pa, fs_state);
  const FreeSurfaceState& m = fs_state;
  const int32_t n = run.dims.nfstot;
  SparseHandles& sh = fs_state.sparse_handles;
  sh.odd_ties.clear();
  for (int32_t e = 1; e <= 8; ++e)  // ring row 1 ties to row 2
    for (int32_t q = m.fsc_rowindex(e); q < m.fsc_rowindex(e + 1); ++q)
      if (m.fsc_columns(q) != e) sh.odd_ties.push_back(q - 1);
  ASSERT_FALSE(sh.odd_ties.empty());
  factorise_fsc(fs_state, n, run.dims.nnz_fs, 6);
  const rt::FArray<double, 1>* values[3] = {&m.fsc_values_full, &m.fsc_values_half,
                                            &m.fsc_values_kin};
  std::vector<double> b(static_cast<size_t>(n)), work;
  for (int32_t e = 0; e < n; ++e)
    b[static_cast<size_t>(e)] = std::sin(0.37 * e) + (e % 5 == 0 ? 0.0 : 1e-3 * e);
  for (int k = 0; k < 3; ++k)
    for (bool odd : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "handle " << k << (odd ? " odd" : " even"));
      const SparseHandle& x = (odd ? sh.handles_odd : sh.handles)[static_cast<size_t>(k)];
      ASSERT_TRUE(x.factors.ready());
      std::vector<double> a(values[k]->data(), values[k]->data() + run.dims.nnz_fs);
      if (odd)
        for (int32_t q : sh.odd_ties) a[static_cast<size_t>(q)] = -a[static_cast<size_t>(q)];
      std::vector<double> ref(b.size()), W(b.size());
      std::vector<int> Wi(b.size());
      double control[UMFPACK_CONTROL];
      umfpack_di_defaults(control);
      control[UMFPACK_IRSTEP] = 0;
      ASSERT_EQ(
          umfpack_di_wsolve(UMFPACK_At, sh.col_start.data(), sh.row_index.data(), a.data(),
                            ref.data(), b.data(), x.numeric, control, nullptr, Wi.data(), W.data()),
          UMFPACK_OK);
      std::vector<double> sol = b;
      ASSERT_EQ(
          fsc_solve_status(fs_state.sparse_handles, static_cast<FscHandle>(k), sol, work, odd),
          UMFPACK_OK);
      double big = 0, worst = 0, residual = 0;
      for (int32_t e = 1; e <= n; ++e) {
        const size_t i = static_cast<size_t>(e - 1);
        big = std::max(big, std::fabs(ref[i]));
        worst = std::max(worst, std::fabs(sol[i] - ref[i]));
        double r = -b[i], size = 0;
        for (int32_t q = m.fsc_rowindex(e); q < m.fsc_rowindex(e + 1); ++q) {
          const double t =
              a[static_cast<size_t>(q - 1)] * sol[static_cast<size_t>(m.fsc_columns(q) - 1)];
          r += t;
          size += std::fabs(t);
        }
        residual = std::max(residual, std::fabs(r) / std::max(size, std::fabs(b[i])));
      }
      // Both are the same factors' substitutions summed in other orders: a
      // few hundred roundings of the largest entry at most.
      EXPECT_LE(worst, 1e-13 * big);
      EXPECT_LE(residual, 1e-13);
      // The single-precision form is the double solve rounded, zeros as +0.
      std::vector<float> f(b.begin(), b.end());
      std::vector<double> bd(f.begin(), f.end());
      ASSERT_EQ(fsc_solve_status(fs_state.sparse_handles, static_cast<FscHandle>(k), bd, work, odd),
                UMFPACK_OK);
      ASSERT_EQ(fsc_solve_status(fs_state.sparse_handles, static_cast<FscHandle>(k),
                                 std::span<float>(f), odd),
                UMFPACK_OK);
      for (size_t i = 0; i < f.size(); ++i) ASSERT_EQ(f[i], static_cast<float>(bd[i])) << i;
      std::vector<float> zero(b.size(), -0.0f);
      ASSERT_EQ(fsc_solve_status(fs_state.sparse_handles, static_cast<FscHandle>(k),
                                 std::span<float>(zero), odd),
                UMFPACK_OK);
      for (float v : zero) ASSERT_FALSE(std::signbit(v));
    }
}

// One solve of rhs by a region of `team` threads that all join it, the
// starter first or last in turn: each caller's status.
std::vector<int> joined_solve(SparseHandles& sh, FscHandle h, bool odd, std::vector<float>& rhs,
                              int team, bool starter_late) {
  SolveProgress p;
  std::vector<int> status(static_cast<size_t>(team), -1);
  std::atomic<int32_t> arrived{0};
#pragma omp parallel num_threads(team)
  {
    const int id = omp_get_thread_num();
    const bool starter = id == 0;
    // A late starter: the joiners wait for its start.
    if (starter && starter_late)
      while (arrived.load() < omp_get_num_threads() - 1) std::this_thread::yield();
    if (!starter) arrived.fetch_add(1);
    status[static_cast<size_t>(id)] = fsc_solve_join(sh, h, std::span<float>(rhs), odd, p, starter);
  }
  // One that comes when the solve is done finds nothing to do.
  const std::vector<float> done = rhs;
  status.push_back(fsc_solve_join(sh, h, std::span<float>(rhs), odd, p, false));
  EXPECT_EQ(std::memcmp(done.data(), rhs.data(), rhs.size() * sizeof(float)), 0);
  return status;
}

// Solves joined by 1, 2, 4 and 8 threads give the bits of the one-thread
// double solve rounded to single precision (zeros as +0), every time.
void expect_joined_solves_match(SparseHandles& sh, FscHandle h, int32_t nfstot, bool odd) {
  const size_t n = static_cast<size_t>(nfstot);
  std::vector<float> b(n);
  for (size_t i = 0; i < n; ++i)
    b[i] = i % 7 == 0 ? -0.0f : std::sin(0.37f * static_cast<float>(i)) + 0.1f;
  std::vector<double> bd(b.begin(), b.end()), work;
  ASSERT_EQ(fsc_solve_status(sh, h, bd, work, odd), UMFPACK_OK);
  std::vector<float> ref(n);
  for (size_t i = 0; i < n; ++i) ref[i] = static_cast<float>(bd[i]) + 0.0f;
  for (int team : {1, 2, 4, 8})
    for (int repeat = 0; repeat < 20; ++repeat) {
      SCOPED_TRACE(::testing::Message() << team << " threads, solve " << repeat);
      std::vector<float> x = b;
      for (int st : joined_solve(sh, h, odd, x, team, repeat % 2 == 1)) ASSERT_EQ(st, UMFPACK_OK);
      ASSERT_EQ(std::memcmp(x.data(), ref.data(), n * sizeof(float)), 0);
    }
}

// The small sheet's operators (a relative flow: non-symmetric, pivots and
// columns reordered) and their antisymmetric twins.
TEST_F(SparseFixture, JoinedSolvesGiveTheOneThreadBits) {
  for (int64_t p = 1; p <= ntot; ++p) fs_state.fs_term_1(p) = 0.7f;
  run.inp->TSTEP = 0.05f;
  SETFSC(*run.inp, run, pa, fs_state);
  const FreeSurfaceState& m = fs_state;
  SparseHandles& sh = fs_state.sparse_handles;
  sh.odd_ties.clear();
  for (int32_t e = 1; e <= 8; ++e)
    for (int32_t q = m.fsc_rowindex(e); q < m.fsc_rowindex(e + 1); ++q)
      if (m.fsc_columns(q) != e) sh.odd_ties.push_back(q - 1);
  factorise_fsc(fs_state, run.dims.nfstot, run.dims.nnz_fs, 6);
  const SparseFactors& f = sh.handles[static_cast<size_t>(FscHandle::full)].factors;
  std::vector<int32_t> identity(f.p.size());
  std::iota(identity.begin(), identity.end(), 0);
  ASSERT_NE(f.p, identity);
  ASSERT_NE(f.q, identity);
  ASSERT_GT(f.tasks.blocks, 2);
  for (FscHandle h : {FscHandle::full, FscHandle::kin})
    for (bool odd : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << "handle " << static_cast<int>(h) << (odd ? " odd" : " even"));
      expect_joined_solves_match(sh, h, run.dims.nfstot, odd);
    }
}

// The Wigley example's free-surface grid (32 x 40 panels and the ring,
// 1428 unknowns) with a relative flow along x.
TEST(JoinedSolve, WigleySheetGivesTheOneThreadBits) {
  FreeSurfaceState fs_state;  // the test's own free-surface state
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  TempWorkdir wd{"joined"};
  RunState run;
  const int32_t ntot = build_flat_model(pa, run.dims, fs_state, {{3, 32, 40, 0.05f, 0.0f}});
  for (int64_t p = 1; p <= ntot; ++p) fs_state.fs_term_1(p) = 0.3f;
  run.nsheet = 1;
  run.ntot = ntot;
  FscOptions o;
  o.TSTEP = 0.05f;
  o.steady_vel_x = fs_state.fs_term_1.data();
  o.steady_vel_y = fs_state.fs_term_2.data();
  o.base_vel_x = fs_state.baseflow_vel1.data();
  o.base_vel_y = fs_state.baseflow_vel2.data();
  run.dims.nnz_fs =
      assemble_fsc_rows(fs_state, pa, run.nsheet, run.dims.nfstot, run.spline_weights,
                        run.spline_weights_di, run.spline_weights_dj, o, run.iwave_rec);
  factorise_fsc(fs_state, run.dims.nfstot, run.dims.nnz_fs, 6);
  ASSERT_EQ(run.dims.nfstot, 34 * 42);
  EXPECT_GT(fs_state.sparse_handles.handles[0].factors.tasks.blocks, 8);
  expect_joined_solves_match(fs_state.sparse_handles, FscHandle::full, run.dims.nfstot, false);
  expect_joined_solves_match(fs_state.sparse_handles, FscHandle::half, run.dims.nfstot, false);
  release_sparse_handles(fs_state.sparse_handles);
}

// The convection operators under way solve to double rounding at every
// step on a sheet of the Wigley example's size (32 x 40 panels of 0.05 L,
// relative flow 0.3 sqrt(g L), steps of 0.002 to 0.1 sqrt(L/g)): x back
// from A x. The solves take no refinement step, so factors whose pivots
// all but vanish after elimination show here as an error of the size of
// the solution at single entries.
TEST(SparseOperators, ConvectionOperatorsSolveToRoundingAtEveryStep) {
  FreeSurfaceState fs_state;  // the test's own free-surface state
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  TempWorkdir wd{"convection_pivots"};
  RunState run;
  const int32_t ntot = build_flat_model(pa, run.dims, fs_state, {{3, 32, 40, 0.05f, 0.0f}});
  for (int64_t p = 1; p <= ntot; ++p) fs_state.fs_term_1(p) = 0.3f;
  run.nsheet = 1;
  run.ntot = ntot;
  const FreeSurfaceState& m = fs_state;
  double worst = 0;
  for (int j = 0; j <= 24; ++j) {
    FscOptions o;
    o.TSTEP = static_cast<float>(0.002 * std::pow(50.0, j / 24.0));
    o.steady_vel_x = fs_state.fs_term_1.data();
    o.steady_vel_y = fs_state.fs_term_2.data();
    o.base_vel_x = fs_state.baseflow_vel1.data();
    o.base_vel_y = fs_state.baseflow_vel2.data();
    run.dims.nnz_fs =
        assemble_fsc_rows(fs_state, pa, run.nsheet, run.dims.nfstot, run.spline_weights,
                          run.spline_weights_di, run.spline_weights_dj, o, run.iwave_rec);
    factorise_fsc(fs_state, run.dims.nfstot, run.dims.nnz_fs, 6);
    const int32_t n = run.dims.nfstot;
    for (FscHandle h : {FscHandle::full, FscHandle::half}) {
      const rt::FArray<double, 1>& a = h == FscHandle::full ? m.fsc_values_full : m.fsc_values_half;
      std::vector<double> x(static_cast<size_t>(n)), b(x.size(), 0.0), work;
      for (int32_t e = 0; e < n; ++e) x[static_cast<size_t>(e)] = std::sin(0.37 * e) + 1e-3 * e;
      for (int32_t r = 1; r <= n; ++r)
        for (int32_t q = m.fsc_rowindex(r); q < m.fsc_rowindex(r + 1); ++q)
          b[static_cast<size_t>(r - 1)] += a(q) * x[static_cast<size_t>(m.fsc_columns(q) - 1)];
      ASSERT_EQ(fsc_solve_status(fs_state.sparse_handles, h, b, work), UMFPACK_OK);
      for (int32_t e = 0; e < n; ++e)
        worst = std::max(worst, std::fabs(b[static_cast<size_t>(e)] - x[static_cast<size_t>(e)]));
    }
  }
  release_sparse_handles(fs_state.sparse_handles);
  EXPECT_LT(worst, 1e-11);
}

// A solve without factors fails for every thread that joins it as the
// one-thread solve does, the right-hand side untouched.
TEST_F(SparseFixture, JoinedSolveWithoutFactorsFailsForEveryCaller) {
  std::vector<float> f(static_cast<size_t>(run.dims.nfstot), 1.0f);
  const int alone = fsc_solve_status(fs_state.sparse_handles, FscHandle::kin, std::span<float>(f));
  ASSERT_NE(alone, UMFPACK_OK);
  for (bool late : {false, true})
    for (int st : joined_solve(fs_state.sparse_handles, FscHandle::kin, false, f, 4, late))
      EXPECT_EQ(st, alone);
  for (float v : f) EXPECT_EQ(v, 1.0f);
}

// A solve without factors, or of the wrong size, reports a failure; a
// singular operator stops the factorisation with the solver's message.
TEST_F(SparseFixture, SolveWithoutFactorsFailsAndASingularOperatorStops) {
  std::vector<float> f(4, 1.0f);
  EXPECT_NE(fsc_solve_status(fs_state.sparse_handles, FscHandle::kin, std::span<float>(f)), 0);
  SETFSC(*run.inp, run, pa, fs_state);
  EXPECT_NE(fsc_solve_status(fs_state.sparse_handles, FscHandle::kin, std::span<float>(f)), 0);
  {
    CapturedUnit listing(6, "listing.txt");
    EXPECT_EQ(stop_status([&] {
                fsc_solve_stop(6, fsc_solve_status(fs_state.sparse_handles, FscHandle::kin,
                                                   std::span<float>(f)));
              }),
              support::error_stop_status);
    EXPECT_TRUE(any_line_has(listing.lines(), "Solver returned error code"));
  }
  FreeSurfaceState& m = fs_state;
  const int32_t e = 3 * 8 + 4;  // a real row
  for (int32_t q = m.fsc_rowindex(e); q < m.fsc_rowindex(e + 1); ++q) m.fsc_values_full(q) = 0.0;
  CapturedUnit listing(6, "listing.txt");
  EXPECT_EQ(stop_status([&] { factorise_fsc(fs_state, run.dims.nfstot, run.dims.nnz_fs, 6); }),
            support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "Solver returned error code"));
}

// Open divisors and out-of-range codes stop the set-up naming the panel.
TEST_F(SparseFixture, BadTransomRecordsAndADegenerateGridStopNamingThePanel) {
  const int64_t P = hull_panels + 3 * 8 + 2;  // first real column of the free surface
  const int64_t H = 2 * 5 + 3;                // a real hull panel
  run.inp->SPEEDX = 0.5f;
  struct Case {
    const char* what;
    int32_t edge, hull_edge;
    float hull_nz;
    const char* message;
  };
  const Case cases[] = {{"edge code 5", 5, 1, -1.0f, "edge codes are 1 to 4"},
                        {"hull edge 0", 3, 0, -1.0f, "edges are numbered 1 to 4"},
                        {"vertical hull normal", 3, 1, 0.0f, "n_z = 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t rec[6] = {
        1, c.edge, static_cast<int32_t>(H), static_cast<int32_t>(H), c.hull_edge, c.hull_edge};
    for (int k = 0; k < 6; ++k) pa.kutta_table(k + 1, P) = rec[k];
    pa.mode_normal(3, H) = c.hull_nz;
    CapturedUnit listing(6, "listing.txt");
    EXPECT_EQ(stop_status([&] { SETFSC(*run.inp, run, pa, fs_state); }),
              support::error_stop_status);
    EXPECT_TRUE(any_line_has(listing.lines(), c.message));
    EXPECT_TRUE(any_line_has(listing.lines(), "panel " + std::to_string(P)));
  }
  for (int k = 1; k <= 6; ++k) pa.kutta_table(k, P) = 0;
  // Every centre of the free surface on one line: the grid spans no area.
  for (int64_t p = hull_panels + 1; p <= ntot; ++p) pa.xct(2, p) = 0.0f;
  run.inp->SPLINES = false;
  CapturedUnit listing(6, "listing.txt");
  EXPECT_EQ(stop_status([&] { SETFSC_BAND(*run.inp, run, pa, fs_state); }),
            support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "zero Jacobian"));
}

}  // namespace
}  // namespace tavik::solve
