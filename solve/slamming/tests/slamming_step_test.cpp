// The slamming step over a forced heave of a flat-bottomed hull with a
// constant-coefficient section table: the panel pressures against the closed
// form, the result files, the stage rule and the stop beyond the table.

#include "solve/slamming/slamming_step.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::slamming {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::CapturedUnit;
using tavik::testing::read_lines;
using tavik::testing::stop_status;
using tavik::testing::write_file;

constexpr double Cs = 3.0, Psi = 0.25;

// Keel at z = -0.5; Cs and Psi the same at every row and contour point; the
// penetration equal to the immersion.
std::string constant_table(double ztop) {
  std::ostringstream s;
  s << "0.5 -0.3 1.2  0 -1 1  -0.5 -0.75 0\n-10 10\nhull.ssg\nhull_dry.geo\n4 3 -0.5 " << ztop
    << "\n";
  for (int i = 1; i <= 4; ++i) {
    const double h = 0.5 * (i - 1);
    s << i << " " << h << " 0 " << h << "\n";
    for (int k = 1; k <= 3; ++k)
      s << k << " " << Cs << " " << Psi << " " << 0.6 * (k - 2) << " -0.5 0.4\n";
  }
  return s.str();
}

// Four bottom panels of 0.5 x 0.5 at z = -0.5, centres x = 0, 0.5, 1, 1.5;
// the box takes the first three.
struct FlatBottom {
  rt::FArray<float, 2> points{3, 4}, gen_normals{6, 4}, node_xyz{3, 16};
  rt::FArray<float, 1> values{4};
  rt::FArray<int32_t, 1> node_index{4}, point_index{4};
  rt::FArray<int32_t, 2> corners{4, 4};
  FlatBottom() {
    for (int32_t i = 1; i <= 4; ++i) {
      const float x = 0.5f * (i - 1);
      points(1, i) = x;
      points(3, i) = -0.5f;
      values(i) = 0.25f;
      gen_normals(3, i) = 1.0f;
      node_index(i) = point_index(i) = i;
      const float cx[] = {-0.25f, 0.25f, 0.25f, -0.25f}, cy[] = {-0.25f, -0.25f, 0.25f, 0.25f};
      for (int32_t c = 1; c <= 4; ++c) {
        const int32_t n = 4 * (i - 1) + c;
        corners(c, i) = n;
        node_xyz(1, n) = x + cx[c - 1];
        node_xyz(2, n) = cy[c - 1];
        node_xyz(3, n) = -0.5f;
      }
    }
  }
  HullPanels view() const {
    return {&points, &gen_normals, &values, &node_xyz, &node_index, &point_index, &corners, 4};
  }
};

struct HeaveRun {
  rt::FArray<float, 2> disp{rt::Bounds{0, 4}, 6}, vel{rt::Bounds{0, 4}, 6},
      acc{rt::Bounds{0, 4}, 6};
  rt::FArray<float, 1> x0{rt::Bounds{0, 4}}, y0{rt::Bounds{0, 4}};
  rt::FArray<float, 1> p{4};
  rt::FArray<float, 2> pm{6, 4};
  IWAVE_REC wave;
  FlatBottom hull;
  geometry::PANEL_ARRAYS panels;  // no sheets (opt.nsheet 0): no nearest nodes to find
  SlamStepOptions opt;
  SlamStepMotion motion;
  SlammingState state;
  HeaveRun() {
    opt.TSTEP = 0.05f;
    opt.nstep = 40;
    opt.MODE = 3;
    opt.position_log_unit = 77;
    opt.FILE_SLAM = "2dbem001.cs";
    opt.FILE_SSG = "hull.ssg";
    opt.FILE_DRYGEO = "hull_dry.geo";
    opt.PRS_SLAM_MAX = 1e6f;
    motion.disp = &disp;
    motion.vel = &vel;
    motion.acc = &acc;
    motion.x0 = &x0;
    motion.y0 = &y0;
    motion.rot = motion.rot_rate = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    motion.wave = &wave;
    rt::OpenSpec spec;
    spec.file = "slam_earth_pos1.dat";
    spec.status = rt::FileStatus::Replace;
    EXPECT_TRUE(rt::open_unit(77, spec).ok());
  }
  // Heave z = a cos(phi - w t) at level 4.
  void heave(int32_t step, double a, double w, double phi) {
    const double t = step * double(opt.TSTEP);
    opt.step = step;
    opt.t = t;
    disp(4, 3) = float(a * std::cos(phi - w * t));
    vel(4, 3) = float(a * w * std::sin(phi - w * t));
    acc(4, 3) = float(-a * w * w * std::cos(phi - w * t));
  }
  void call() { GET_SLAMMING(opt, motion, panels, hull.view(), p, pm, state); }
};

class SlamStep : public ::testing::Test {
 protected:
  tavik::testing::TempWorkdir dir{"slam_step"};
};

TEST_F(SlamStep, ForcedHeaveOverAConstantCoefficientTable) {
  write_file("2dbem001.cs", constant_table(1.5));
  HeaveRun r;
  const double a = 0.2, w = 1.5, phi = 0.3, A_box = 0.75;
  std::vector<double> expected;
  for (int32_t step = 1; step <= 40; ++step) {
    r.heave(step, a, w, phi);
    r.call();
    // Entering (zdot < 0) the velocity term adds while the pressure stays
    // positive; the added-mass term -Psi zddot acts always.
    const double zd = r.vel(4, 3), zdd = r.acc(4, 3);
    const double entry = 0.5 * Cs * zd * zd - Psi * zdd;
    const double p_exact = zd < 0 && entry > 0 ? entry : -Psi * zdd;
    SCOPED_TRACE(::testing::Message() << "step " << step << " zdot " << zd);
    for (int32_t i = 1; i <= 3; ++i) {
      const float p = r.p(i) + r.pm(3, i) * r.acc(4, 3);
      EXPECT_NEAR(p, p_exact, 1e-6);  // the float pressures: ~8 float epsilons of order 1
    }
    EXPECT_EQ(r.p(4), 0.0f);  // outside the box
    expected.push_back(9.80665 * A_box * p_exact);
  }
  (void)rt::close_all();
  // The summed heave force of the sections, one line per step.
  const auto approx = read_lines("approx_3d_slam_force.res");
  ASSERT_EQ(approx.size(), 40u);
  for (size_t k = 0; k < 40; ++k) {
    double t, F;
    std::istringstream(approx[k]) >> t >> F;
    EXPECT_NEAR(F, expected[k],
                1e-3 * std::abs(expected[k]) + 1e-6)
        << approx[k];  // the result file's digits
  }
  const auto res = read_lines("slam2yorl.res");
  ASSERT_GT(res.size(), 25u);
  EXPECT_EQ(res[0], std::string(27, ' ') + "Slamming Pressure on Yorl Panels");
  EXPECT_EQ(res[20], "");
  EXPECT_EQ(res[21], "");  // the first block starts on line 22
  EXPECT_EQ(res[22], std::string(87, '='));
  EXPECT_TRUE(any_line_has(res, "Slamming section  1"));
  EXPECT_EQ(read_lines("slampos001.res").size(), 40u);
  EXPECT_EQ(read_lines("h_vr_2d_slam_force001.res").size(), 40u);
  EXPECT_EQ(read_lines("h_vr_3d_slam_force001.res").size(), 40u);
  EXPECT_EQ(read_lines("slam_earth_pos1.dat").size(), 40u);
  EXPECT_EQ(read_lines("slamming_panels001.geo").size(), 2u + 12u + 3u);
}

// A wedge of deadrise beta (keel at z = 0.1, above the calm water line)
// tabulated with Wagner's (1932) solution: wetted half-width c = h / tan beta
// at the table immersion h = (pi/2) d of the penetration d; per contour point
// the segment mean of the pressure coefficient (pi / tan beta) c / sqrt(c^2 -
// y^2), the same at every row since the contour scales with c; no potential.
std::string wagner_wedge_table(double beta, int n) {
  const double tb = std::tan(beta);
  std::ostringstream s;
  s.precision(17);
  s << "0.5 -0.3 1.2  0 -1 1  0.1 -0.75 1\n-10 10\nhull.ssg\nhull_dry.geo\n9 " << 2 * n
    << " 0.1 1.0\n";
  for (int i = 1; i <= 9; ++i) {
    const double h = 0.1 * (i - 1), c = h / tb;
    s << i << " " << h << " 0 " << h * 2 / M_PI << "\n";
    for (int k = 1; k <= 2 * n; ++k) {
      // Segment j of the half-width from eta_a to eta_b (0 at the keel, 1 at the spray root).
      const int j = k <= n ? n - k : k - n - 1;
      const double ea = double(j) / n, eb = double(j + 1) / n, em = 0.5 * (ea + eb);
      const double cs = M_PI / tb * (std::asin(eb) - std::asin(ea)) / (eb - ea);
      const double y = (k <= n ? -1 : 1) * c * em;
      s << k << " " << cs << " 0 " << y << " " << 0.1 + std::abs(y) * tb << " "
        << c * (eb - ea) / std::cos(beta) << "\n";
    }
  }
  return s.str();
}

TEST_F(SlamStep, WagnerWedgeEntryForceAndImmersion) {
  const double beta = M_PI / 6, tb = std::tan(beta);
  write_file("2dbem001.cs", wagner_wedge_table(beta, 20));
  HeaveRun r;
  std::vector<double> zs, zds;
  for (int32_t step = 1; step <= 40; ++step) {
    r.heave(step, 0.3, 1.5, 0.0);
    r.call();
    zs.push_back(r.disp(4, 3));
    zds.push_back(r.vel(4, 3));
  }
  (void)rt::close_all();
  const auto lines = read_lines("h_vr_2d_slam_force001.res");
  ASSERT_EQ(lines.size(), 40u);
  int wet = 0;
  for (size_t k = 0; k < 40; ++k) {
    double t, h, V, F;
    std::istringstream(lines[k]) >> t >> h >> V >> F;
    const double depth = -(0.1 + zs[k]);  // the keel's depth below the calm water line
    SCOPED_TRACE(::testing::Message() << lines[k] << "  depth " << depth);
    if (depth <= 0) {
      EXPECT_EQ(F, 0.0);
      continue;
    }
    ++wet;
    // Wagner's wetted width: the table immersion pi/2 times the geometric one.
    EXPECT_NEAR(h, M_PI / 2 * depth, 5e-4 * h);  // four digits in the file
    if (zds[k] >= 0) continue;
    // rho pi^2 h V^2 / (2 tan^2 beta) with the dimensional speed sqrt(g) V.
    const double vd = std::sqrt(9.80665) * zds[k];
    const double wagner = 0.5 * 1025.0 * M_PI * M_PI * h * vd * vd / (tb * tb);
    EXPECT_NEAR(F, wagner, 0.005 * wagner);  // h and z' from four-digit file columns
  }
  EXPECT_GT(wet, 5);
}

TEST_F(SlamStep, OnlyTheLastStageWritesAndAdvances) {
  write_file("2dbem001.cs", constant_table(1.5));
  HeaveRun r;
  r.opt.nstage = 2;
  for (int32_t step = 1; step <= 3; ++step)
    for (int32_t stage = 1; stage <= 2; ++stage) {
      r.opt.stage = stage;
      r.heave(step, 0.2, 1.5, 0.3);
      r.call();
      const double before = step == 1 ? -1000.0 : (step - 1) * double(r.opt.TSTEP);
      EXPECT_EQ(r.state.data.t_last, stage == 2 ? r.opt.t : before);
    }
  (void)rt::close_all();
  EXPECT_EQ(read_lines("slampos001.res").size(), 3u);
  EXPECT_EQ(read_lines("slam_earth_pos1.dat").size(), 6u);  // every call
}

// The slamming animation over a window of two steps: the hull's six
// result blocks per step, the wet section's surfaces and points, the
// transformation, and at the window's last step the index blocks.
TEST_F(SlamStep, AnimationFileOverItsWindow) {
  write_file("2dbem001.cs", constant_table(1.5));
  HeaveRun r;
  r.opt.TSLAMVIEW1 = 0.0f;
  r.opt.TSLAMVIEW2 = 0.1f;  // steps 1 and 2; the file closes at step 2
  for (int32_t step = 1; step <= 3; ++step) {
    r.heave(step, 0.2, 1.5, 0.3);
    r.call();
  }
  EXPECT_FALSE(r.state.step.vtf_open);
  (void)rt::close_all();
  const auto v = read_lines("slamming.vtf");
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v[0], "*VTF-1.00");
  auto count = [&](const std::string& s) { return std::count(v.begin(), v.end(), s); };
  // First update (step 2): hull results 3 to 8, surfaces 2 and 3, the
  // section's points 4 with results 10 and 11; the second (step 3) from 12 and 5.
  for (const char* s : {"*RESULTS 3", "*RESULTS 8", "*ELEMENTS 2", "*ELEMENTS 3", "*ELEMENTS 4",
                        "*RESULTS 10", "*RESULTS 11", "*RESULTS 12", "*ELEMENTS 5", "*ELEMENTS 7",
                        "*TRANSFORMATIONRESULT 2", "*TRANSFORMATIONRESULT 3", "*GLVIEWGEOMETRY 1",
                        "*GLVIEWSCALAR 8", "%NAME \"Slamming sec 1\""})
    EXPECT_EQ(count(s), s == std::string("%NAME \"Slamming sec 1\"") ? 2 : 1) << s;
  EXPECT_EQ(count("*RESULTS 9"), 0);  // the number between the hull's and the section's results
  // Kind 3 lists the hull's result and the section's per step.
  const auto k3 = std::find(v.begin(), v.end(), "*GLVIEWSCALAR 3");
  ASSERT_NE(k3, v.end());
  EXPECT_EQ(*(k3 + 3), "%STEP 2");
  EXPECT_EQ(*(k3 + 5), "3,10");
  EXPECT_EQ(*(k3 + 8), "12,19");
  const auto g = std::find(v.begin(), v.end(), "*GLVIEWGEOMETRY 1");
  EXPECT_EQ(*(g + 3), "%STEP 0");
  EXPECT_EQ(*(g + 6), "1");
  EXPECT_EQ(*(g + 10), "1,2,3,4");
  EXPECT_EQ(v.back(), "16");  // kind 8 at step 3: the fifth hull result of the step
  EXPECT_TRUE(rt::file_exists("vtf_scratch.dat"));
}

TEST_F(SlamStep, ImmersionBeyondTheTableStops) {
  // h_max = 0.5; the keel sunk to 0.7 below the calm water line.
  write_file("2dbem001.cs", constant_table(0.0));
  HeaveRun r;
  r.heave(1, 0.2, 1.5, 0.0);
  r.disp(4, 3) = -0.2f;
  CapturedUnit listing(6, "stop_listing");
  EXPECT_EQ(stop_status([&] { r.call(); }), 2);
  const auto lines = listing.lines();
  EXPECT_TRUE(any_line_has(lines, "ERROR: Error detected in GET_SLAMMING"));
  EXPECT_TRUE(any_line_has(lines, "You should include extra points above"));
}

}  // namespace
}  // namespace tavik::solve::slamming
