// The convection of the banded free-surface operators (SPLINES false) at
// forward speed: the three-point differences are exact for quadratics, the
// kinematic and the dynamic steps convect by one operator, so that a plane
// wave on a uniform grid keeps its amplitude from step to step (von Neumann
// amplification at most 1), and the one-sided differences at the sheet edges
// are kept only where they look upstream.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/tests/bvp_fixture.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using testing_fs::allocate_step_state;
using testing_fs::build_flat_model;

FscOptions options(const bvp::BvpState& bvp_state, float TSTEP, float SPEEDX) {
  FscOptions o;
  o.TSTEP = TSTEP;
  o.SPEEDX = SPEEDX;
  o.steady_vel_x = bvp_state.fs_term_1.data();
  o.steady_vel_y = bvp_state.fs_term_2.data();
  o.base_vel_x = bvp_state.baseflow_vel1.data();
  o.base_vel_y = bvp_state.baseflow_vel2.data();
  return o;
}

// The difference stencils, the edge closure and the unfactorised BMAT and
// BMAT2 of the model built last, for a frame moving at (U, 0).
void banded_convection_operators(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state,
                                 const SOLVER_DIMS& d, int32_t nsheet, float TSTEP, float U) {
  bvp::BvpState& m = bvp_state;
  for (int64_t p = 1; p <= pa.indom.extent(1); ++p) bvp_state.fs_term_1(p) = U;
  const FscOptions o = options(bvp_state, TSTEP, U);
  m.fs_jacobian.allocate(4, d.nfstot);
  setup_finite_difference(nsheet, pa, m.fd_index_i, m.fd_index_j, m.fd_weight_i, m.fd_weight_j,
                          m.fs_jacobian);
  close_downwind_differences(o, nsheet, pa, m.fd_weight_i, m.fd_weight_j, m.fs_jacobian);
  IWAVE_REC calm;
  bmat_finite_difference(o, d.ldbmat, d.nband, d.nfstot, nsheet, pa, m.BMAT, m.BMAT2, m.fd_index_i,
                         m.fd_index_j, m.fd_weight_i, m.fd_weight_j, m.fs_jacobian, calm,
                         m.transom);
}

// Row e of BMAT times the panel values v (v[j - 1] at equation j).
double bmat_row(bvp::BvpState& bvp_state, const SOLVER_DIMS& d, int32_t e,
                const std::vector<double>& v) {
  double s = 0;
  for (int32_t j = std::max(1, e - d.nband); j <= std::min(d.nfstot, e + d.nband); ++j)
    s += band(bvp_state.BMAT, d.nband, e, j) * v[static_cast<size_t>(j - 1)];
  return s;
}

// On a grid skewed by an affine map every grid line is straight and evenly
// divided, so the central and the one-sided three-point differences are
// exact for a quadratic field: the gradient is exact at every real panel,
// first and last columns and rows included.
TEST(BandedConvection, DifferencedGradientIsExactForAQuadraticOnASkewedGrid) {
  bvp::BvpState bvp_state;    // the test's own boundary-value state
  MotionsState motions;       // the test's own motions
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  TempWorkdir wd("fd_gradient");
  CapturedUnit debug(123, "debug.log");
  SOLVER_DIMS dims;
  const int32_t ntot = build_flat_model(pa, dims, bvp_state, {{3, 6, 5, 0.1f, 0.0f}});
  for (int64_t p = 1; p <= ntot; ++p) {
    const float x = pa.xct(1, p), y = pa.xct(2, p);
    pa.xct(1, p) = x + 0.3f * y, pa.xct(2, p) = 0.1f * x + 0.8f * y;
  }
  banded_convection_operators(pa, bvp_state, dims, 1, 0.05f,
                              0.0f);  // no flow: no stencil is closed
  auto f = [](float x, float y) { return x * x - x * y + 2 * y * y + 3 * x; };
  rt::FArray<float, 2> values;
  values.allocate(1, ntot);
  for (int64_t p = 1; p <= ntot; ++p) values(1, p) = f(pa.xct(1, p), pa.xct(2, p));
  for (int32_t r = 2; r <= 6; ++r)
    for (int32_t c = 2; c <= 7; ++c) {
      const int32_t P = (r - 1) * 8 + c;
      float gx, gy;
      fd_horizontal_gradient(bvp_state, values, 1, P, P, gx, gy);
      const float x = pa.xct(1, P), y = pa.xct(2, P);
      // Values of size 1 differenced over panels of 0.1 and turned by the
      // skew: some ten float epsilons of 1 / 0.1.
      EXPECT_NEAR(gx, 2 * x - y + 3, 2e-5) << c << "," << r;
      EXPECT_NEAR(gy, -x + 4 * y, 2e-5) << c << "," << r;
    }
}

// A flat sheet with a hull sheet before it, the frame at U along +x (the
// water passes towards -x). The kinematic step's convected elevation is
// (U - grad Phi) . grad zeta by the same differences that BMAT takes of the
// potential, read from the elevation values (the coefficients are left
// zero, so that a spline derivative would give nothing). For a plane wave
// exp(i k x) the two steps then act by one symbol sigma, and the step of
// the deep-water wave (d zeta/dt = U d zeta/dx + k phi explicit, d phi/dt =
// U d phi/dx - zeta implicit with the new elevation) has amplification
// factors of modulus 1 at every wave number of the grid: its determinant is
// (1 + dt U sigma) / (1 - dt U sigma), of modulus 1 for an imaginary sigma.
// The splines' derivative on the elevation against the differences on the
// potential gives moduli up to 1.013 per step at this grid (dt U / h = 0.15),
// 1.11 at dt U / h = 0.47.
TEST(BandedConvection, PlaneWaveKeepsItsAmplitudeThroughTheKinematicAndDynamicSteps) {
  bvp::BvpState bvp_state;    // the test's own boundary-value state
  MotionsState motions;       // the test's own motions
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  TempWorkdir wd("fd_plane_wave");
  CapturedUnit debug(123, "debug.log");
  const float side = 0.1f, U = 0.3f, dt = 0.05f;
  const int32_t n = 24;
  RunState run;
  const int32_t ntot =
      build_flat_model(pa, run.dims, bvp_state, {{2, 2, 3, side, -0.2f}, {3, n, 4, side, 0.0f}});
  allocate_step_state(run.dims, run.mode_lists, bvp_state, motions, ntot, 0);
  run.nsheet = 2, run.ntot = ntot;
  input::preset_tavik_inp(*run.inp);
  input::TavikInp& inp = *run.inp;
  inp.TSTEP = dt, inp.ISCHEME = 1, inp.SPLINES = false, inp.SPEEDX = U;
  banded_convection_operators(pa, bvp_state, run.dims, 2, dt, U);
  const int64_t hull = pa.NP(1);
  const int32_t n1 = n + 2;
  double worst = 0;
  for (int mode = 1; mode <= 12; ++mode) {
    const double kh = M_PI * mode / 12.5, k = kh / side;
    SCOPED_TRACE(::testing::Message() << "k h = " << kh);
    // The responses of cos(k x) and sin(k x) at an interior panel give the
    // complex symbol of each operator.
    std::complex<double> kin[2], dyn[2];
    for (int phase = 0; phase < 2; ++phase) {
      std::vector<double> v(static_cast<size_t>(run.dims.nfstot), 0.0);
      for (int64_t p = hull + 1; p <= ntot; ++p) {
        const double x = pa.xct(1, p);
        const double w = pa.indom(p) == 1 ? (phase == 0 ? std::cos(k * x) : std::sin(k * x)) : 0.0;
        bvp_state.hist_of(0).fs_wave(bvp::lev3(3), p) = static_cast<float>(w);
        v[static_cast<size_t>(p - hull - 1)] = w;
      }
      std::vector<float> rhs(static_cast<size_t>(run.dims.nfstot));
      KINFSC_RHS(inp, run, pa, motions, bvp_state, 0, rhs);
      const int32_t e = 2 * n1 + n1 / 2;  // row 3, mid column: central differences
      const double rate = (rhs[static_cast<size_t>(e - 1)] - v[static_cast<size_t>(e - 1)]) / dt;
      const double conv =
          (v[static_cast<size_t>(e - 1)] - bmat_row(bvp_state, run.dims, e, v)) / dt;
      kin[phase] = rate, dyn[phase] = conv;
    }
    // D cos = Re(s e^{ikx}), D sin = Im(s e^{ikx}) at x: s = (Dcos + i Dsin) e^{-ikx}.
    const int32_t e = 2 * n1 + n1 / 2;
    const double x = pa.xct(1, hull + e);
    const std::complex<double> turn = std::exp(std::complex<double>(0, -k * x));
    const std::complex<double> sk = (kin[0] + std::complex<double>(0, 1) * kin[1]) * turn;
    const std::complex<double> sd = (dyn[0] + std::complex<double>(0, 1) * dyn[1]) * turn;
    // Both are U i sin(k h) / h, the central difference (float rounding of
    // entries of size dt U / h against 1: 1e-5 of the symbol).
    EXPECT_NEAR(sk.real(), 0.0, 1e-4 * U / side);
    EXPECT_NEAR(sk.imag(), U * std::sin(kh) / side, 1e-4 * U / side);
    EXPECT_NEAR(std::abs(sk - sd), 0.0, 1e-4 * U / side);
    // The step of the deep-water wave (phi_z = k phi) on these symbols.
    using C = std::complex<double>;
    const double t = dt;
    const C A[2][2] = {{1.0 + t * sk, t * k}, {0.0, 1.0}};
    const C b = 1.0 / (1.0 - t * sd);
    const C B[2][2] = {{1.0, 0.0}, {-t * b, b}};
    C G[2][2];
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) G[i][j] = B[i][0] * A[0][j] + B[i][1] * A[1][j];
    const C tr = G[0][0] + G[1][1], det = G[0][0] * G[1][1] - G[0][1] * G[1][0];
    const C root = std::sqrt(tr * tr - 4.0 * det);
    for (const C g : {(tr + root) / 2.0, (tr - root) / 2.0}) worst = std::max(worst, std::abs(g));
  }
  // Amplitude kept to the float rounding of the symbols.
  EXPECT_LE(worst, 1.0 + 1e-4);
}

// The one-sided differences of the first and last real columns look into
// the sheet. With the frame moving at U along +x the wave is carried
// towards -x: the forward difference of the first column looks upstream
// and stays, the backward difference of the last column looks downstream
// and is closed; the other direction flips them. Rows see no flow along y
// and keep theirs; the interior keeps its central differences.
TEST(BandedConvection, OnlyTheDownstreamEdgeDifferencesAreClosed) {
  bvp::BvpState bvp_state;    // the test's own boundary-value state
  MotionsState motions;       // the test's own motions
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  TempWorkdir wd("fd_closure");
  CapturedUnit debug(123, "debug.log");
  struct Case {
    float U;
    int32_t kept, closed;  // real columns whose xi-difference stays / is closed
  };
  for (const Case c : {Case{0.3f, 2, 7}, Case{-0.3f, 7, 2}}) {
    SCOPED_TRACE(::testing::Message() << "U = " << c.U);
    SOLVER_DIMS dims;
    build_flat_model(pa, dims, bvp_state, {{3, 6, 5, 0.1f, 0.0f}});
    banded_convection_operators(pa, bvp_state, dims, 1, 0.05f, c.U);
    bvp::BvpState& m = bvp_state;
    for (int32_t r = 2; r <= 6; ++r) {
      const int32_t kept = (r - 1) * 8 + c.kept, closed = (r - 1) * 8 + c.closed,
                    mid = (r - 1) * 8 + 4;
      auto size = [&](const rt::FArray<float, 2>& w, int32_t P) {
        return std::fabs(w(1, P)) + std::fabs(w(2, P)) + std::fabs(w(3, P));
      };
      EXPECT_EQ(size(m.fd_weight_i, closed), 0.0f) << r;
      EXPECT_EQ(size(m.fd_weight_i, kept), 4.0f) << r;  // one-sided: 1.5, 2, 0.5
      EXPECT_EQ(size(m.fd_weight_i, mid), 1.0f) << r;   // central: 0.5, 0, 0.5
      EXPECT_GT(size(m.fd_weight_j, kept), 0.0f) << r;  // rows untouched
      EXPECT_GT(size(m.fd_weight_j, closed), 0.0f) << r;
      // The closed panel's row of BMAT is the identity: no convection there.
      EXPECT_FLOAT_EQ(band(m.BMAT, dims.nband, closed, closed), 1.0f) << r;
      EXPECT_EQ(band(m.BMAT, dims.nband, closed, closed - 1), 0.0f) << r;
    }
  }
}

// The banded set-up forms its convection operators for a forward speed
// only: a drift or a turn without one would leave the potential
// unconvected, and the set-up says so rather than run it.
TEST(BandedConvection, DriftOrTurnWithoutForwardSpeedIsRefused) {
  bvp::BvpState bvp_state;    // the test's own boundary-value state
  MotionsState motions;       // the test's own motions
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  TempWorkdir wd("fd_drift");
  CapturedUnit debug(123, "debug.log");
  SOLVER_DIMS dims;
  build_flat_model(pa, dims, bvp_state, {{3, 6, 5, 0.1f, 0.0f}});
  for (const char* member : {"SPEEDY", "SPEEDR"}) {
    SCOPED_TRACE(member);
    RunState run;
    run.dims = dims;
    run.nsheet = 1;
    input::preset_tavik_inp(*run.inp);
    run.inp->SPLINES = false;
    (member[5] == 'Y' ? run.inp->SPEEDY : run.inp->SPEEDR) = 0.1f;
    CapturedUnit listing(6, "listing.txt");
    EXPECT_EQ(stop_status([&] { SETFSC_BAND(*run.inp, run, pa, bvp_state); }),
              support::error_stop_status);
    EXPECT_TRUE(
        any_line_has(listing.lines(),
                     "with a drift or turn (SPEEDY, SPEEDR) and no forward speed is not provided"));
  }
}

}  // namespace
}  // namespace tavik::solve
