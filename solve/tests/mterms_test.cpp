#include "solve/bvp/mterms.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/bvp/bvp_arrays.hpp"
#include "solve/tests/fs_fixture.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing_fs::allocate_step_state;
using testing_fs::build_flat_model;
using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::read_lines;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;

// Hull (3 x 2 real panels) and free surface (4 x 3), whole body; the hull and
// free-surface point lists as count_grid_sizes makes them.
int32_t model() {
  const int32_t ntot = build_flat_model({{2, 3, 2, 0.1f, -0.2f}, {3, 4, 3, 0.1f, 0.0f}});
  allocate_step_state(ntot, 0);
  geometry::PANEL_ARRAYS& pa = panel_arrays;
  std::vector<int32_t> hull, fs;
  for (int64_t p = 1; p <= ntot; ++p)
    if (pa.indom(p) == 1) (p <= pa.NP(1) ? hull : fs).push_back(static_cast<int32_t>(p));
  pa.body_panel_list.allocate(static_cast<int64_t>(hull.size()));
  pa.fs_panel_list.allocate(static_cast<int64_t>(fs.size()));
  for (size_t i = 0; i < hull.size(); ++i) pa.body_panel_list(static_cast<int64_t>(i + 1)) = hull[i];
  for (size_t i = 0; i < fs.size(); ++i) pa.fs_panel_list(static_cast<int64_t>(i + 1)) = fs[i];
  solver_dims.nbodpan = static_cast<int32_t>(hull.size());
  solver_dims.nfspan = static_cast<int32_t>(fs.size());
  return ntot;
}

// The m-terms solve RHSMAT restricted to the hull points: right-hand sides
// made from known m-terms give them back, the reproduction written to
// compare_B.txt meets the right-hand side to single precision, and only
// hull points of listed modes are written.
TEST(MTerms, SolveTheHullEquationsAndReportTheirReproduction) {
  TempWorkdir wd("mterms");
  const int32_t ntot = model();
  const int32_t n = solver_dims.nbodpan;
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> u(-1, 1);
  // The operator K, stored transposed: K(i, j) in M(j, i).
  FA<float, 2>& M = solver_matrices.rmat;
  M.allocate(ntot, ntot);
  for (int64_t j = 1; j <= ntot; ++j)
    for (int64_t i = 1; i <= ntot; ++i) M(i, j) = u(gen) + (i == j ? 6.0f : 0.0f);
  const auto hull = [](int32_t i) { return panel_arrays.body_panel_list(i); };
  FA<double, 2> known(6, n);
  for (int m = 1; m <= 6; ++m) {
    for (int64_t p = 1; p <= ntot; ++p) bvp::mterm_rhs()(m, p) = u(gen), bvp::mterm()(m, p) = -9.0f;
    for (int32_t j = 1; j <= n; ++j) known(m, j) = u(gen);
    for (int32_t i = 1; i <= n; ++i) {
      double r = 0.0;
      for (int32_t j = 1; j <= n; ++j) r += double{M(hull(j), hull(i))} * known(m, j);
      bvp::mterm_rhs()(m, hull(i)) = static_cast<float>(r);
    }
  }
  MTERMS(6);
  for (int m = 1; m <= 6; ++m)
    for (int32_t j = 1; j <= n; ++j)
      EXPECT_NEAR(bvp::mterm()(m, hull(j)), known(m, j), 2e-6) << m << ", " << j;  // condition below 2
  EXPECT_EQ(read_lines("rmat.txt").size(), static_cast<size_t>(n));
  EXPECT_EQ(read_lines("compare_FS.txt").size(), static_cast<size_t>(6 * solver_dims.nfspan));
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
    const bool hull_point = p <= panel_arrays.NP(1) && panel_arrays.indom(p) == 1;
    for (int m = 1; m <= 6; ++m) EXPECT_EQ(bvp::mterm()(m, p) == -9.0f, !hull_point) << p;
  }
  solver_dims.nbodpan = 0;  // no hull points: the empty matrix is a failed factorisation
  CapturedUnit listing(6, "listing.txt");
  EXPECT_EQ(stop_status([] { MTERMS(6); }), support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "ERROR: Error decomposing matrix in rmat"));
  solver_matrices = SOLVER_MATRICES{};
}

// The right-hand side sums over the hull points the mode's normal times the
// velocity the relative flow induces; every record is read, a short journal
// stops naming the panel.
TEST(MTerms, RightHandSidesFromTheVelocityCoefficients) {
  TempWorkdir wd("mterms_rhs");
  const int32_t ntot = model();
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  for (int64_t p = 1; p <= ntot; ++p) {
    bvp::base_vel_x()(p) = 0.2f;
    panel_arrays.mode_normal(1, p) = 0.5f;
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
      for (int32_t q = 1; q <= solver_dims.nbodpan; ++q) {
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
  MTERMS_RHS(14, 6, ntot);
  // s = c . d with d = (0.2, 0, 0): 0.2 per hull point; six hull points.
  for (int64_t P = 1; P <= ntot; ++P) {
    const float expect = pa.indom(P) == 1 ? 6 * 0.5f * 0.2f : 0.0f;
    EXPECT_FLOAT_EQ(bvp::mterm_rhs()(1, P), expect) << P;
    EXPECT_EQ(bvp::mterm_rhs()(2, P), 0.0f);
  }
  rt::RecordReader rest;
  EXPECT_FALSE(rest.next(14).ok());  // every record was read
  (void)rt::close_unit(14);
  write_jou4(5);
  CapturedUnit listing(6, "listing.txt");
  EXPECT_EQ(stop_status([&] { MTERMS_RHS(14, 6, ntot); }), support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "ERROR: Error detected in MTERMS_RHS:"));
  (void)rt::close_unit(14);
}

}  // namespace
}  // namespace tavik::solve
