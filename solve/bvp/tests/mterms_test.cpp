#include "solve/bvp/mterms.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>
#include <numbers>
#include <random>
#include <sstream>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/journal_records.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/tests/bvp_fixture.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::read_lines;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using testing_fs::allocate_step_state;
using testing_fs::build_flat_model;

// Hull (3 x 2 real panels) and free surface (4 x 3), whole body; the hull and
// free-surface point lists as count_grid_sizes makes them.
int32_t model(geometry::PANEL_ARRAYS& pa, SOLVER_DIMS& dims, ModeLists& modes,
              bvp::BvpState& bvp_state) {
  MotionsState motions;  // the body velocity, which the m-terms do not read
  const int32_t ntot =
      build_flat_model(pa, dims, bvp_state, {{2, 3, 2, 0.1f, -0.2f}, {3, 4, 3, 0.1f, 0.0f}});
  allocate_step_state(dims, modes, bvp_state, motions, ntot, 0);
  std::vector<int32_t> hull, fs;
  for (int64_t p = 1; p <= ntot; ++p)
    if (pa.indom(p) == 1) (p <= pa.NP(1) ? hull : fs).push_back(static_cast<int32_t>(p));
  pa.body_panel_list.allocate(static_cast<int64_t>(hull.size()));
  pa.fs_panel_list.allocate(static_cast<int64_t>(fs.size()));
  for (size_t i = 0; i < hull.size(); ++i)
    pa.body_panel_list(static_cast<int64_t>(i + 1)) = hull[i];
  for (size_t i = 0; i < fs.size(); ++i) pa.fs_panel_list(static_cast<int64_t>(i + 1)) = fs[i];
  dims.nbodpan = static_cast<int32_t>(hull.size());
  dims.nfspan = static_cast<int32_t>(fs.size());
  return ntot;
}

// The m-terms solve RHSMAT restricted to the hull points: right-hand sides
// made from known m-terms give them back, the reproduction written to
// compare_B.txt meets the right-hand side to single precision, and only
// hull points of listed modes are written.
TEST(MTerms, SolveTheHullEquationsAndReportTheirReproduction) {
  bvp::BvpState bvp_state;    // the test's own boundary-value state
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  SOLVER_DIMS dims;
  ModeLists modes;
  TempWorkdir wd("mterms");
  const int32_t ntot = model(pa, dims, modes, bvp_state);
  const int32_t n = dims.nbodpan;
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> u(-1, 1);
  // The operator K, stored transposed: K(i, j) in M(j, i).
  FA<float, 2>& M = bvp_state.RHSMAT[0];
  M.allocate(ntot, ntot);
  for (int64_t j = 1; j <= ntot; ++j)
    for (int64_t i = 1; i <= ntot; ++i) M(i, j) = u(gen) + (i == j ? 6.0f : 0.0f);
  const auto hull = [&pa](int32_t i) { return pa.body_panel_list(i); };
  FA<double, 2> known(6, n);
  for (int m = 1; m <= 6; ++m) {
    for (int64_t p = 1; p <= ntot; ++p)
      bvp_state.mterm_rhs(m, p) = u(gen), bvp_state.mterm(m, p) = -9.0f;
    for (int32_t j = 1; j <= n; ++j) known(m, j) = u(gen);
    for (int32_t i = 1; i <= n; ++i) {
      double r = 0.0;
      for (int32_t j = 1; j <= n; ++j) r += double{M(hull(j), hull(i))} * known(m, j);
      bvp_state.mterm_rhs(m, hull(i)) = static_cast<float>(r);
    }
  }
  MTERMS(pa, bvp_state, dims, modes, 6);
  for (int m = 1; m <= 6; ++m)
    for (int32_t j = 1; j <= n; ++j)
      EXPECT_NEAR(bvp_state.mterm(m, hull(j)), known(m, j), 2e-6)
          << m << ", " << j;  // condition below 2
  EXPECT_EQ(read_lines("rmat.txt").size(), static_cast<size_t>(n));
  EXPECT_EQ(read_lines("compare_FS.txt").size(), static_cast<size_t>(6 * dims.nfspan));
  const auto lines = read_lines("compare_B.txt");
  ASSERT_EQ(lines.size(), static_cast<size_t>(6 * n));
  for (const std::string& l : lines) {
    std::istringstream in(l);
    int m, j;
    float computed, target;
    in >> m >> j >> computed >> target;
    EXPECT_NEAR(computed, target, 4e-6f) << l;  // diagonally dominant, |values| < 1
  }
  for (int64_t p = 1; p <= ntot; ++p) {
    const bool hull_point = p <= pa.NP(1) && pa.indom(p) == 1;
    for (int m = 1; m <= 6; ++m) EXPECT_EQ(bvp_state.mterm(m, p) == -9.0f, !hull_point) << p;
  }
  dims.nbodpan = 0;  // no hull points: the empty matrix is a failed factorisation
  CapturedUnit listing(6, "listing.txt");
  EXPECT_EQ(stop_status([&] { MTERMS(pa, bvp_state, dims, modes, 6); }),
            support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "ERROR: Error decomposing matrix in rmat"));
  bvp_state = bvp::BvpState{};
}

// The right-hand side sums over the hull points the mode's normal times the
// velocity the relative flow induces; every record is read, a short journal
// stops naming the panel.
TEST(MTerms, RightHandSidesFromTheVelocityCoefficients) {
  bvp::BvpState bvp_state;    // the test's own boundary-value state
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  SOLVER_DIMS dims;
  ModeLists modes;
  TempWorkdir wd("mterms_rhs");
  const int32_t ntot = model(pa, dims, modes, bvp_state);
  for (int64_t p = 1; p <= ntot; ++p) {
    bvp_state.baseflow_vel1(p) = 0.2f;
    pa.mode_normal(1, p) = 0.5f;
  }
  auto write_jou4 = [&](int32_t drop) {
    rt::OpenSpec o;
    o.file = "ship.jou4";
    o.status = rt::FileStatus::Replace;
    o.form = rt::Form::Unformatted;
    ASSERT_TRUE(rt::open_unit(14, o).ok());
    int32_t count = 0;
    for (int64_t P = 1; P <= ntot; ++P) {
      if (pa.indom(P) != 1) continue;
      for (int32_t q = 1; q <= dims.nbodpan; ++q) {
        if (++count == drop) continue;
        ASSERT_TRUE(rt::write_unf(14, 1.0f, 2.0f, 3.0f).ok());
      }
    }
    ASSERT_TRUE(rt::close_unit(14).ok());
    o.status = rt::FileStatus::Old;
    o.action = rt::Action::Read;
    ASSERT_TRUE(rt::open_unit(14, o).ok());
  };
  write_jou4(0);
  MTERMS_RHS(pa, bvp_state, dims, modes, 14, 6, ntot);
  // s = c . d with d = (0.2, 0, 0): 0.2 per hull point; six hull points.
  for (int64_t P = 1; P <= ntot; ++P) {
    const float expect = pa.indom(P) == 1 ? 6 * 0.5f * 0.2f : 0.0f;
    EXPECT_FLOAT_EQ(bvp_state.mterm_rhs(1, P), expect) << P;
    EXPECT_EQ(bvp_state.mterm_rhs(2, P), 0.0f);
  }
  rt::RecordReader rest;
  EXPECT_FALSE(rest.next(14).ok());  // every record was read
  (void)rt::close_unit(14);
  write_jou4(5);
  CapturedUnit listing(6, "listing.txt");
  EXPECT_EQ(stop_status([&] { MTERMS_RHS(pa, bvp_state, dims, modes, 14, 6, ntot); }),
            support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "ERROR: Error detected in MTERMS_RHS:"));
  (void)rt::close_unit(14);
}

// A sphere of radius a about c in the steady stream -U e_x: the half y > 0 of
// its surface as one hull sheet of nt x np panels (polar angle t from the
// stream axis, azimuth p about it), with outward normals and areas.
struct SpherePanels {
  static constexpr double a = 0.25, U = 0.2;
  static constexpr std::array<double, 3> c{0.1, 0.0, -0.4};
  int32_t ntot = 0, n = 0;
  std::vector<std::array<double, 3>> x, nrm;  // per hull point
  std::vector<double> area;
};

// The double-body flow about the sphere, W = grad(-U x (1 + a^3 / 2 r^3))
// (r from the centre), and its gradient dW(i, k) = dW_i / dx_k.
void sphere_flow(const std::array<double, 3>& x, std::array<double, 3>& W, double dW[3][3]) {
  constexpr double a = SpherePanels::a, U = SpherePanels::U;
  double r[3], r2 = 0;
  for (int i = 0; i < 3; ++i) r[i] = x[i] - SpherePanels::c[i], r2 += r[i] * r[i];
  const double rr = std::sqrt(r2), a3 = a * a * a, r5 = r2 * r2 * rr, r7 = r5 * r2;
  for (int i = 0; i < 3; ++i) {
    W[i] = -U * ((i == 0 ? 1 + a3 / (2 * r2 * rr) : 0.0) - 1.5 * a3 * r[0] * r[i] / r5);
    for (int k = 0; k < 3; ++k)
      dW[i][k] = -U * (-(i == 0 ? 1.5 * a3 * r[k] / r5 : 0.0) -
                       1.5 * a3 * ((k == 0 ? r[i] : 0.0) + (i == k ? r[0] : 0.0)) / r5 +
                       7.5 * a3 * r[0] * r[i] * r[k] / r7);
  }
}

SpherePanels sphere_model(geometry::PANEL_ARRAYS& pa, SOLVER_DIMS& dims, ModeLists& modes,
                          bvp::BvpState& bvp_state, int32_t nt, int32_t np) {
  MotionsState motions;  // the body velocity, which the m-terms do not read
  SpherePanels s;
  s.ntot = build_flat_model(pa, dims, bvp_state, {{2, nt, np, 0.1f, 0.0f}});
  allocate_step_state(dims, modes, bvp_state, motions, s.ntot, 1);
  std::vector<int32_t> hull;
  const double dt = std::numbers::pi / nt, dp = std::numbers::pi / np;
  for (int64_t q = 1; q <= s.ntot; ++q) {
    if (pa.indom(q) != 1) continue;
    // Real panel (column col, row row) of the sheet with its ghost ring.
    const int32_t col = static_cast<int32_t>((q - 1) % pa.NP1(1)),
                  row = static_cast<int32_t>((q - 1) / pa.NP1(1));
    const double t = (col - 0.5) * dt, p = (row - 0.5) * dp;
    const std::array<double, 3> e{std::cos(t), std::sin(t) * std::sin(p),
                                  std::sin(t) * std::cos(p)};
    std::array<double, 3> x;
    for (int i = 0; i < 3; ++i) x[i] = SpherePanels::c[i] + SpherePanels::a * e[i];
    for (int i = 0; i < 3; ++i) pa.xct(i + 1, q) = static_cast<float>(x[i]);
    const double rot[3] = {x[1] * e[2] - x[2] * e[1], x[2] * e[0] - x[0] * e[2],
                           x[0] * e[1] - x[1] * e[0]};
    for (int i = 0; i < 3; ++i)
      pa.mode_normal(i + 1, q) = static_cast<float>(e[i]),
                            pa.mode_normal(i + 4, q) = static_cast<float>(rot[i]);
    std::array<double, 3> W;
    double dW[3][3];
    sphere_flow(x, W, dW);
    bvp_state.fs_term_1(q) = static_cast<float>(SpherePanels::U), bvp_state.fs_term_2(q) = 0.0f;
    bvp_state.baseflow_vel1(q) = static_cast<float>(W[0] + SpherePanels::U);
    bvp_state.baseflow_vel2(q) = static_cast<float>(W[1]),
    bvp_state.baseflow_vel3(q) = static_cast<float>(W[2]);
    hull.push_back(static_cast<int32_t>(q));
    s.x.push_back(x), s.nrm.push_back(e);
    s.area.push_back(SpherePanels::a * SpherePanels::a * std::sin(t) * dt * dp);
  }
  s.n = static_cast<int32_t>(hull.size());
  pa.body_panel_list.allocate(s.n);
  pa.fs_panel_list.allocate(1);
  for (int32_t i = 1; i <= s.n; ++i) pa.body_panel_list(i) = hull[static_cast<size_t>(i - 1)];
  dims.nbodpan = s.n, dims.nfspan = 0;
  return s;
}

// The influence rows of the sphere as the set-up stores them, each row
// scaled by its own factor: the right-hand-side rows (the source integral
// of a panel and of its mirror image in y = 0, added for the symmetric
// problem and subtracted for the antisymmetric one) into RHSMAT, and the
// velocity records of the same rows (the velocity at the collocation point
// of the source and of its mirror image, added, then subtracted) into the
// velocity-coefficient journal. Panels are point sources of their area; the
// self panel is a disc of its area (potential 2 pi R, no tangential
// velocity).
void write_sphere_rows(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state,
                       const SpherePanels& s) {
  FA<float, 2>& M = bvp_state.RHSMAT[0];
  FA<float, 2>& Ma = bvp_state.RHSMAT[1];
  M.allocate(s.ntot, s.ntot);
  Ma.allocate(s.ntot, s.ntot);
  M.fill(0.0f), Ma.fill(0.0f);
  rt::OpenSpec o;
  o.file = "sphere.jou4";
  o.status = rt::FileStatus::Replace;
  o.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(14, o).ok());
  const auto hull = [&pa](int32_t i) { return pa.body_panel_list(i); };
  for (int32_t i = 0; i < s.n; ++i) {
    const double scale =
        1.0 / (200.0 + 50.0 * std::sin(3.0 * i));  // the row's norm, as the set-up divides by
    const std::array<double, 3>& P = s.x[static_cast<size_t>(i)];
    for (int32_t j = 0; j < s.n; ++j) {
      const std::array<double, 3>& q = s.x[static_cast<size_t>(j)];
      const double A = s.area[static_cast<size_t>(j)];
      double d[3], dm[3], r2 = 0, rm2 = 0;
      for (int k = 0; k < 3; ++k) d[k] = P[k] - q[k], dm[k] = P[k] - (k == 1 ? -q[k] : q[k]);
      for (int k = 0; k < 3; ++k) r2 += d[k] * d[k], rm2 += dm[k] * dm[k];
      const double r = std::sqrt(r2), rm = std::sqrt(rm2);
      const double g = i == j ? 2.0 * std::numbers::pi * std::sqrt(A / std::numbers::pi) : A / r,
                   gm = A / rm;
      M(hull(j + 1), hull(i + 1)) = static_cast<float>((g + gm) * scale);
      Ma(hull(j + 1), hull(i + 1)) = static_cast<float>((g - gm) * scale);
      float rec[6];
      for (int k = 0; k < 3; ++k) {
        const double v = i == j ? 0.0 : -A * d[k] / (r2 * r), vm = -A * dm[k] / (rm2 * rm);
        rec[k] = static_cast<float>((v + vm) * scale);
        rec[3 + k] = static_cast<float>((v - vm) * scale);
      }
      ASSERT_TRUE(input::write_velocity_record(14, rec).ok());
    }
  }
  ASSERT_TRUE(rt::close_unit(14).ok());
  o.status = rt::FileStatus::Old;
  o.action = rt::Action::Read;
  ASSERT_TRUE(rt::open_unit(14, o).ok());
}

// The m-terms of a sphere in the double-body stream, from the integral
// identity that the m-term equations solve (Ogilvie and Tuck: the integral
// of m_j G over the hull is that of n_j W . grad_P G for a steady flow W
// tangent to the hull), against the closed form of the flow: m = -(n . grad) W for the translations
// and W x n + x x m for the rotations (the sphere off the origin, so that its rotations move its
// surface). The half body is solved in its symmetric and antisymmetric
// parts, the mirror half's flow being the mirror image of the flow (its
// sway component reversed); rows carry the set-up's scale in both their
// source integrals and their velocities. Refining the panels converges on
// the closed form.
TEST(MTerms, SphereInTheDoubleBodyStreamGivesTheClosedFormMTerms) {
  bvp::BvpState bvp_state;    // the test's own boundary-value state
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  SOLVER_DIMS dims;
  ModeLists modes;
  TempWorkdir wd("mterms_sphere");
  std::vector<double> errors;
  for (const int32_t nt : {12, 24}) {
    SCOPED_TRACE(nt);
    const SpherePanels s = sphere_model(pa, dims, modes, bvp_state, nt, nt);
    write_sphere_rows(pa, bvp_state, s);
    MTERMS_RHS(pa, bvp_state, dims, modes, 14, 6, s.ntot);
    (void)rt::close_unit(14);
    MTERMS(pa, bvp_state, dims, modes, 6);
    // Error relative to the largest m-term of the closed form, per mode,
    // over the panels away from the poles of the grid (t near 0 and pi),
    // where the point sources of the panels are furthest from their areas.
    std::array<double, 6> err{}, big{};
    for (int32_t i = 0; i < s.n; ++i) {
      const std::array<double, 3>& x = s.x[static_cast<size_t>(i)];
      const std::array<double, 3>& e = s.nrm[static_cast<size_t>(i)];
      std::array<double, 3> W;
      double dW[3][3], m[6];
      sphere_flow(x, W, dW);
      for (int k = 0; k < 3; ++k) m[k] = -(e[0] * dW[k][0] + e[1] * dW[k][1] + e[2] * dW[k][2]);
      m[3] = W[1] * e[2] - W[2] * e[1] + x[1] * m[2] - x[2] * m[1];
      m[4] = W[2] * e[0] - W[0] * e[2] + x[2] * m[0] - x[0] * m[2];
      m[5] = W[0] * e[1] - W[1] * e[0] + x[0] * m[1] - x[1] * m[0];
      const bool inner = std::fabs(e[0]) < 0.9;
      for (int j = 0; j < 6; ++j) {
        big[j] = std::max(big[j], std::fabs(m[j]));
        if (inner)
          err[j] =
              std::max(err[j], std::fabs(bvp_state.mterm(j + 1, pa.body_panel_list(i + 1)) - m[j]));
      }
    }
    double worst = 0;
    for (int j = 0; j < 6; ++j) worst = std::max(worst, err[j] / big[j]);
    errors.push_back(worst);
  }
  // Point sources on the curved panels: an error of the first order in the
  // panel size (measured 0.18 and 0.086 of the largest m-term of each mode;
  // the mirror half's flow taken unreflected gives 0.71 and 2.3).
  std::cout << "Largest m-term error of the sphere: " << errors[0] << " (12 x 12 panels), "
            << errors[1] << " (24 x 24)\n";
  EXPECT_LT(errors[1], 0.12);
  EXPECT_GT(errors[0] / errors[1], 1.6);
  bvp_state = bvp::BvpState{};
}

}  // namespace
}  // namespace tavik::solve
