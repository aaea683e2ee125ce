// The result counts the runs share, the matching of selected pressure
// points to panels and the selected-pressure series written from the
// all-panel pressures.

#include "fourier/common_data.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "fourier/tests/solver_runs.hpp"
#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::CapturedUnit;
using tavik::testing::read_lines;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

// Unit panels with centroids at x = 0, 2, 4, ... on z = -1.
void write_geometry(const std::string& name, int np) {
  std::string t = std::to_string(np) + "\n";
  for (int k = 0; k < np; ++k) {
    const float x = 2.0f * k;
    for (int c = 0; c < 4; ++c)
      t += rt::format("(3F8.3)", x + (c % 2) - 0.5f, (c / 2) - 0.5f, -1.0f) + "\n";
    t += rt::format("(3F8.3)", x, 0.0f, -1.0f) + "\n0 0 -1\n1.0\n";
  }
  write_file(name + "_geo", t);
}

// The solver's all-panel series: panel k holds 100 k + step.
void write_pressures(const std::string& name, int np, int steps) {
  std::string t = rt::format("(A17,I6,I7)", "Panels and steps:", np, steps) + "\n";
  for (int s = 1; s <= steps; ++s) {
    t += rt::format("(F10.3)", 0.1f * s);
    for (int k = 1; k <= np; ++k) t += " " + std::to_string(100 * k + s) + ".0";
    t += "\n";
  }
  write_file(name, t);
}

FourierDataset run_with_points(int n) {
  FourierDataset d;
  d.FILEPR = rt::fixed("hull.pr", 200);
  d.FILEPRESS = rt::fixed("0", 200);
  d.FILEFRC = d.FILEMOT = rt::fixed("run.frc", 200);
  d.IFORM = 1;
  d.npres_points = n;
  d.pres_points.allocate(3, n);
  d.pres_panel.allocate(n);
  d.pres_centroid.allocate(3, n);
  d.pres_normal.allocate(3, n);
  d.pres_area.allocate(n);
  d.pres_corners.allocate(4, 3, n);
  for (int j = 1; j <= n; ++j) {
    d.pres_points(1, j) = 2.0f * (j - 1);
    d.pres_points(3, j) = -1.0f;
  }
  return d;
}

class CommonData : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() { testing::reset_fourier_state(); }
  TempWorkdir dir{"fourier_common"};
  CapturedUnit listing{print_unit, "common.LIS"};
};

TEST_F(CommonData, CountsAreSharedOrOff) {
  FourierDataset a = run_with_points(0), b = run_with_points(0);
  for (FourierDataset* d : {&a, &b}) {
    d->FILEREL = d->FILEPF = d->FILLD = rt::fixed("x", 200);
    d->nptforce_points = 2;
    d->NLOAD1 = 3;
  }
  a.nrel_points = 2;
  b.nrel_points = 3;
  b.FILEPF = rt::fixed("0", 200);
  fourier_datasets = {a, b};
  prepare_common_data();
  const FourierScalars& s = fourier_scalars;
  EXPECT_EQ(s.common_nrelmot, 0);
  EXPECT_EQ(s.common_nptforce, 0);
  EXPECT_EQ(s.common_ncuts, 3);
  EXPECT_TRUE(s.do_rigid_motions);
  fourier_datasets[1].NLOAD1 = 0;
  fourier_datasets[1].NLOAD2 = 3;
  fourier_datasets[1].FILEMOT = rt::fixed("0", 200);
  prepare_common_data();
  EXPECT_EQ(s.common_ncuts, 0);
  EXPECT_FALSE(s.do_motion_means);
}

TEST_F(CommonData, PointsMatchTheNearestPanelAndTheSeriesIsWritten) {
  write_geometry("hull.pr", 9);
  write_pressures("hull.pr", 9, 2);
  // Eight points on panels 1..8 except point 8, midway between panels 4
  // and 5 (the lower wins), and point 7, far off but still matched.
  FourierDataset d = run_with_points(8);
  d.pres_points(1, 8) = 7.0f;
  d.pres_points(1, 7) = 500.0f;
  fourier_datasets = {d};
  prepare_common_data();
  const FourierDataset& r = fourier_datasets[0];
  ASSERT_EQ(fourier_scalars.common_npress, 8);
  EXPECT_EQ(r.pres_panel(1), 1);
  EXPECT_EQ(r.pres_panel(8), 4);
  EXPECT_EQ(r.pres_panel(7), 9);
  EXPECT_FLOAT_EQ(r.pres_centroid(1, 7), 16.0f);
  EXPECT_EQ(rt::trim_right(r.FILEPRESS), "hull.pr_sel");
  // Format 1: the time and seven pressures, then the eighth after 14 blanks.
  const auto sel = read_lines("hull.pr_sel");
  ASSERT_EQ(sel.size(), 5u);
  EXPECT_EQ(sel[0], " title=\"selected pressures\"");
  EXPECT_EQ(sel[1].substr(0, 11), "      0.100");
  EXPECT_EQ(sel[1].substr(11, 13), "  1.01000E+02");
  EXPECT_EQ(sel[2], std::string(14, ' ') + "  4.01000E+02");
  EXPECT_EQ(sel[3].substr(11 + 6 * 13, 13), "  9.02000E+02");  // point 7 on panel 9
}

TEST_F(CommonData, AMatchedPanelBeyondThePressureFileSwitchesThePressuresOff) {
  // The geometry has 9 panels, the pressure series only 5.
  write_geometry("hull.pr", 9);
  write_pressures("hull.pr", 5, 2);
  FourierDataset d = run_with_points(8);
  fourier_datasets = {d};
  prepare_common_data();
  EXPECT_EQ(fourier_scalars.common_npress, 0);
  const auto lines = listing.lines();
  EXPECT_TRUE(any_line_has(lines, "is not among the           5 panels of the pressure file"));
  // A missing geometry file switches them off too.
  std::filesystem::remove("hull.pr_geo");
  fourier_datasets = {run_with_points(2)};
  prepare_common_data();
  EXPECT_EQ(fourier_scalars.common_npress, 0);
}

}  // namespace
}  // namespace tavik::fourier
