#include "solve/output/pressure_files.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "geometry/tests/solver_model.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using geometry::PANEL_ARRAYS;

using testing::CapturedUnit;
using testing::fixture_text;
using testing::TempWorkdir;

// The values of the GNU Fortran fixtures: v(i) = (i - 125) / 7 * 1000.
std::vector<float> fixture_values(int n) {
  std::vector<float> v(n);
  for (int i = 1; i <= n; ++i) v[i - 1] = (float(i) - 125.0f) / 7.0f * 1000.0f;
  return v;
}

// A list of n body panels, panel k with its own four nodes 4k-3..4k and
// unit area.
PANEL_ARRAYS separate_panels(int n) {
  PANEL_ARRAYS pa;
  pa.body_pan.allocate(n);
  pa.body_area.allocate(n);
  pa.pan_nodes.allocate(4 * n);
  for (int k = 1; k <= n; ++k) {
    pa.body_pan(k) = k;
    pa.body_area(k) = 1.0f;
    for (int q = 1; q <= 4; ++q) pa.pan_nodes(4 * (k - 1) + q) = 4 * (k - 1) + q;
  }
  return pa;
}

// 250 values: lines of 100, 100 and 50, continuation lines indented 11, as
// GNU Fortran writes (F11.3,100(1PE13.5)) and (11X,100(1PE13.5)); the first
// step at time 0 writes nothing; n = 0 writes the time alone.
TEST(PressureFiles, PlivLinesEqualGnuFortran) {
  TempWorkdir work("pliv");
  const std::vector<float> v = fixture_values(250), zero(250, 0.0f);
  const PANEL_ARRAYS pa = separate_panels(250);
  PlivStep st;
  st.DENSITY = st.GRAV = st.ALENGTH = 1.0f;
  st.ILIN = 3;
  st.unit = 70;
  st.nbody = 200, st.npan_dry = 50;
  {
    testing::open_output(70, "pliv.txt");
    st.time = 0.0f;
    write_pliv_file(st, v, zero, pa);  // time 0: no line
    st.time = 12.3456f;
    write_pliv_file(st, v, zero, pa);
    st.nbody = st.npan_dry = 0;
    write_pliv_file(st, v, zero, pa);
    ASSERT_TRUE(rt::close_unit(70).ok());
  }
  EXPECT_EQ(testing::read_all("pliv.txt"),
            fixture_text("pliv_gfortran.txt") + fixture_text("pliv_time_only_gfortran.txt"));
}

// Without HS_INCLUDED the hydrostatic part goes; with ILIN = 0 the dry
// panels are left out; a failed write stops naming the file.
TEST(PressureFiles, PlivHydrostaticsLinearRunAndWriteFailure) {
  TempWorkdir work("pliv");
  CapturedUnit listing(6, "listing");
  const PANEL_ARRAYS pa = separate_panels(3);
  const std::vector<float> p = {3.0f, 4.0f, 5.0f}, h = {1.0f, 1.0f, 1.0f};
  PlivStep st;
  st.DENSITY = st.GRAV = st.ALENGTH = 1.0f;
  st.ILIN = 0, st.unit = 70, st.time = 1.0f, st.nbody = 2, st.npan_dry = 1;
  testing::open_output(70, "pliv.txt");
  write_pliv_file(st, p, h, pa);
  ASSERT_TRUE(rt::close_unit(70).ok());
  EXPECT_EQ(testing::read_all("pliv.txt"), "      1.000  2.00000E+00  3.00000E+00\n");
  rt::OpenSpec ro;
  ro.file = "pliv.txt";
  ro.status = rt::FileStatus::Old;
  ro.action = rt::Action::Read;
  ASSERT_TRUE(rt::open_unit(70, ro).ok());
  st.file_name = "run.pliv";
  EXPECT_EQ(testing::stop_status([&] { write_pliv_file(st, p, h, pa); }), 2);
  EXPECT_TRUE(
      testing::any_line_has(listing.lines(), "ERROR: Not able to write data to unit: run.pliv"));
}

// Node means written as GNU Fortran writes (6E12.5); a uniform panel
// pressure gives that pressure at every node of the body, and a node of no
// panel gets 0.
TEST(PressureFiles, KrNodeMeans) {
  TempWorkdir work("kr");
  {
    const std::vector<float> v = fixture_values(8);
    const PANEL_ARRAYS pa = separate_panels(8);
    testing::open_output(71, "kr.txt");
    write_kr_pressures(1, v, 32, 6, 2, 71, false, pa);
    ASSERT_TRUE(rt::close_unit(71).ok());
    EXPECT_EQ(testing::read_all("kr.txt"), fixture_text("kr_gfortran.txt"));
  }
  CapturedUnit debug_log(123, "debug.log");
  geometry::test::SolverModel m;
  geometry::test::write_sheet_file("box.ssg", 1, geometry::test::half_box_hull(4, 2, 1, 5));
  geometry::test::read_solver_model("box.ssg", m);
  const std::vector<float> p(m.counts.npan_grid, 0.25f);
  testing::open_output(71, "kr.txt");
  write_kr_pressures(7, p, m.counts.nnodes_grid + 1, m.counts.nbody, 0, 71, true, m.pa);
  ASSERT_TRUE(rt::close_unit(71).ok());
  const std::string kr = testing::read_all("kr.txt");
  size_t quarter = 0, zero = 0;
  for (size_t at = 0; (at = kr.find("E", at)) != std::string::npos; ++at) {
    const std::string field = kr.substr(at - 8, 12);
    quarter += field == " 0.25000E+00";
    zero += field == " 0.00000E+00";
  }
  EXPECT_EQ(quarter, size_t(m.counts.nnodes_grid));
  EXPECT_EQ(zero, 1u);
  EXPECT_TRUE(testing::any_line_has(debug_log.lines(), "Write pressures to KR-file:"));

  // A failed write is reported like a PLIV one, naming the file.
  CapturedUnit listing(6, "listing");
  rt::OpenSpec ro;
  ro.file = "kr.txt";
  ro.status = rt::FileStatus::Old;
  ro.action = rt::Action::Read;
  ASSERT_TRUE(rt::open_unit(71, ro).ok());
  EXPECT_EQ(testing::stop_status([&] {
              write_kr_pressures(7, p, m.counts.nnodes_grid, m.counts.nbody, 0, 71, false, m.pa);
            }),
            2);
  EXPECT_TRUE(
      testing::any_line_has(listing.lines(), "ERROR: Not able to write data to unit: kr.txt"));
}

}  // namespace
}  // namespace tavik::solve
