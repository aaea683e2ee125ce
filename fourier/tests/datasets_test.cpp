// The reading of the solver runs of a run list: the run input, the sheet
// file in both layouts, the ship-parameter file, the selected pressure
// points.

#include "fourier/datasets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "geometry/hydrostatics.hpp"
#include "geometry/printouts.hpp"
#include "input/tests/input_test_support.hpp"
#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::CapturedUnit;
using tavik::testing::stop_status;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

std::string run_input(const std::string& extra) {
  return "run\n&TAVIK_INP\n ALENGTH = 100.0, GRAV = 9.81, DENSITY = 1025.0, LOUTGLO = F\n"
         " ILIN = 0, MODE = 0, FILE_SSG = 'hull.ssg', SHIPPAR = 'hull.par'\n"
         " FILEMOT = 'run.mot', FILEFRC = 'run.frc'\n"
         " NOMEGA = 1, PERIOD = 8.0, BETA = 180.0, AMPLTD = 1.0\n"
         " IWAVE_MODEL = 3, SEA_DEPTH = -1.0\n" +
         extra + "/\n";
}

// A ship-parameter file for S sheets whose line L holds the value L in
// columns 47-58, then the matrices (mass: 10 r + c, restoring: -(10 r + c)).
void write_shippar(int S) {
  std::string text;
  for (int L = 1; L <= S + 40; ++L) text += rt::format("(A46,1PE12.4)", "line", float(L)) + "\n";
  text += "\n                  Number of motion modes     :   6\n\n";
  for (int sign : {1, -1}) {
    text += sign > 0 ? " ###########  Mass matrix ##############\n"
                     : "   \n #########  Restoring matrix ###########\n";
    for (int r = 1; r <= 6; ++r) {
      for (int c = 1; c <= 6; ++c) text += rt::format("(1PE12.3)", float(sign * (10 * r + c)));
      text += "\n";
    }
  }
  write_file("hull.par", text);
}

class Datasets : public ::testing::Test {
 protected:
  void SetUp() override {
    input::testing::reset_input_state();
    fourier_scalars = {};
    fourier_arrays = {};
    fourier_datasets = {};
    (void)rt::close_unit(echo_unit);
    tavik::testing::open_output(echo_unit, "run.log_inp");
  }
  void TearDown() override {
    (void)rt::close_unit(echo_unit);
    (void)rt::close_unit(input_unit);
    input::testing::reset_input_state();
    fourier_datasets = {};
  }
  // Reads the run list text; the listing lines come back.
  int32_t read(const std::string& list) {
    write_file("runs.inp", list);
    (void)rt::close_unit(input_unit);  // left open by a stopped read
    rt::OpenSpec spec;
    spec.file = "runs.inp";
    spec.status = rt::FileStatus::Old;
    EXPECT_TRUE(rt::open_unit(input_unit, spec).ok());
    int32_t status = 9;
    return stop_status([&] { read_datasets(status); });
  }
  TempWorkdir dir{"fourier_datasets"};
  CapturedUnit listing{print_unit, "datasets.LIS"};
};

TEST_F(Datasets, NewSheetLayoutAndShipParameters) {
  write_file("run.inp", run_input(" IRUD = 1, RUD_XR = 2.0, RUD_YR = 0.0, RUD_ZR = 4.0\n"));
  write_file("hull.ssg",
             "Version 2.0\nhull title\n3 A\n2\n1.0 2.0 -0.5 0.1 1.2 0.3\nT\n"
             "1 0 1 0\np\np\n0 0 1 0\np\n");
  write_shippar(2);
  // A line with a leading blank names no run.
  EXPECT_EQ(read("run.inp\n run.inp\n"), tavik::testing::no_stop);
  ASSERT_EQ(fourier_scalars.nsets, 1);
  const FourierDataset& d = fourier_datasets[0];
  EXPECT_EQ(rt::trim_right(d.ssg.title), "hull title");
  EXPECT_EQ(d.ssg.nsheets, 2);
  EXPECT_FLOAT_EQ(d.ssg.placement.dz, -0.5f);
  EXPECT_FLOAT_EQ(d.ssg.placement.trim, 1.2f);
  EXPECT_TRUE(d.ssg.placement.rotate_first);
  // Two sheets: length from line 14, waterplane area from 24, mass from 30,
  // centre of gravity 32-34, as the solver's mass-data report lays them out.
  EXPECT_FLOAT_EQ(d.wllen, 14.0f);
  EXPECT_FLOAT_EQ(d.beam, 16.0f);
  EXPECT_FLOAT_EQ(d.waterplane_area, 24.0f);
  EXPECT_FLOAT_EQ(d.wght, 30.0f);
  EXPECT_FLOAT_EQ(d.xcg, 32.0f);
  EXPECT_FLOAT_EQ(d.zcg, 34.0f);
  EXPECT_FLOAT_EQ(d.mass_matrix(2, 3), 23.0f);
  EXPECT_FLOAT_EQ(d.restoring_matrix(6, 1), -61.0f);
  // The rudder point, then the two sides at half the beam.
  ASSERT_EQ(d.nptforce_points, 3);
  EXPECT_FLOAT_EQ(d.ptforce_points(3, 1), 4.0f);
  EXPECT_FLOAT_EQ(d.ptforce_points(2, 2), 8.0f);
  EXPECT_FLOAT_EQ(d.ptforce_points(2, 3), -8.0f);
  EXPECT_EQ(d.run_kind, 3);
  ASSERT_EQ(d.comp_period.size(), 1u);
  EXPECT_FLOAT_EQ(d.wave_headings[0], 180.0f);  // degrees until the check
}

// The par-file as the solver writes it, through its own grid table and
// mass-data report: each particular and both matrices come back from their
// own lines. A box of 5 x 2 x 1 (non-dimensional, L = 2 m) with its centre
// of gravity at (0.2, 0, -0.25): the values are the report's products,
// exact in its three decimals.
TEST_F(Datasets, ShipParametersOfTheSolversMassDataReport) {
  rt::FArray<int32_t, 1> NP1(1), NP2(1), NP(1), KP(1), MP(1);
  for (auto* a : {&NP1, &NP2, &NP, &KP, &MP}) (*a)(1) = 1;
  rt::FArray<float, 2> M(6, 6), A(6, 6), H(6, 6), add_rest(6, 6), morison(6, 6);
  H(3, 3) = 10.0f;
  geometry::MassDataReport r;
  r.rho = 1.025f, r.g = 9.81f, r.draft = 1, r.beam = 2, r.V = 10, r.S = 24, r.VCB = -0.5f;
  r.mass = 10, r.xg = 0.2f, r.zg = -0.25f;
  const float radii[6] = {0.4f, 1.25f, 1.3f, 0, 0, 0};
  geometry::MASSMT(6, r.mass, r.xg, r.yg, r.zg, radii, M);
  r.mass_matrix = &M, r.A = &A, r.H = &H, r.ADD_REST = &add_rest, r.morison = &morison;
  r.xwl_max = 2.5f, r.xwl_min = -2.5f, r.L = 2, r.overall_length = 5;
  constexpr int32_t par_unit = 31;
  tavik::testing::open_output(par_unit, "hull.par");
  geometry::print_grid_info(par_unit, "hull", 1, NP1, NP2, NP, KP, MP);
  geometry::print_mass_data(par_unit, 0, r);
  ASSERT_TRUE(rt::close_unit(par_unit).ok());
  write_file("hull.ssg", "Version 2.0\nhull\n1 A\n1\n0 0 0 0 0 0\nF\n0 0 1 0\np\n");
  write_file("run.inp", run_input(""));
  ASSERT_EQ(read("run.inp\n"), tavik::testing::no_stop);
  const FourierDataset& d = fourier_datasets[0];
  EXPECT_FLOAT_EQ(d.wllen, 10.0f);            // 5 L
  EXPECT_FLOAT_EQ(d.beam, 4.0f);              // 2 L
  EXPECT_FLOAT_EQ(d.displ, 80.0f);            // 10 L^3
  EXPECT_FLOAT_EQ(d.warea, 96.0f);            // 24 L^2
  EXPECT_FLOAT_EQ(d.zcb, -1.0f);              // -0.5 L
  EXPECT_FLOAT_EQ(d.waterplane_area, 40.0f);  // H(3,3) L^2
  EXPECT_FLOAT_EQ(d.wght, 82.0f);             // rho 10 L^3
  EXPECT_FLOAT_EQ(d.xcg, 0.4f);
  EXPECT_FLOAT_EQ(d.zcg, -0.5f);
  EXPECT_FLOAT_EQ(d.mass_matrix(1, 1), 82.0f);
  EXPECT_FLOAT_EQ(d.mass_matrix(3, 3), 82.0f);
}

TEST_F(Datasets, OldSheetLayoutMissingFilesAndTheRunInput) {
  write_file("run.inp", run_input(""));
  write_file("hull.ssg", "old title line\n7\n3 -0.5 1.2\n");
  write_shippar(3);
  EXPECT_EQ(read("run.inp\n"), tavik::testing::no_stop);
  FourierDataset& d = fourier_datasets[0];
  EXPECT_EQ(rt::trim_right(d.ssg.title), "old title l");  // 11 characters
  EXPECT_EQ(d.ssg.nsheets, 3);
  EXPECT_FLOAT_EQ(d.ssg.placement.dz, -0.5f);
  EXPECT_FLOAT_EQ(d.ssg.placement.trim, 1.2f);
  EXPECT_FLOAT_EQ(d.ssg.placement.dx, 0.0f);
  EXPECT_FLOAT_EQ(d.wllen, 15.0f);  // the sheet file ending early is not corrupt

  // A run input that does not open stops with status 1.
  EXPECT_EQ(read("run.inp\nnone.inp\n"), 1);
  EXPECT_TRUE(
      any_line_has(listing.lines(), "ERROR: Unable to open inp-file for dataset no.            2"));
}

// The sheet and ship-parameter files locate and describe a run's results:
// one that is missing, ends early or holds a field without a number stops
// the reading, naming the member, the file and the line.
TEST_F(Datasets, UnusableSheetOrShipParameterFileStops) {
  write_file("run.inp", run_input(""));
  const std::string sheet = "Version 2.0\nt\n1 A\n0\n0 0 0 0 0 0\nF\n";
  auto par_with_line = [](int L, const std::string& field) {
    std::string text;
    for (int k = 1; k <= 40; ++k)
      text +=
          (k == L ? std::string(46, ' ') + field : rt::format("(A46,1PE12.4)", "line", float(k))) +
          "\n";
    return text;
  };
  struct Case {
    const char* what;
    std::string ssg, par;  // "" : no file
    std::vector<std::string> lines;
  };
  write_shippar(0);
  const std::string good_par = tavik::testing::read_all("hull.par");
  const std::string no_matrix = par_with_line(0, "");
  const Case cases[] = {
      {"no sheet file",
       "",
       good_par,
       {"ERROR: ssg-file not found for dataset number:            1", "FILE_SSG = 'hull.ssg'"}},
      {"sheet head unreadable",
       "Version 2.0\nt\n1 A\nx\n",
       good_par,
       {"ERROR: Corrupt ssg-file for dataset number:", "FILE_SSG = 'hull.ssg': its head"}},
      {"no ship-parameter file",
       sheet,
       "",
       {"ERROR: shippar-file not found for dataset number:            1", "SHIPPAR = 'hull.par'"}},
      {"overflowed mass field",
       sheet,
       par_with_line(28, "************") + good_par.substr(no_matrix.size()),
       {"ERROR: Corrupt shippar-file for dataset number:", "line 28 holds no finite number"}},
      {"file ends before the matrices",
       sheet,
       no_matrix,
       {"ERROR: Corrupt shippar-file for dataset number:", "the mass matrix after line 40"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("hull.ssg");
    std::filesystem::remove("hull.par");
    if (!c.ssg.empty()) write_file("hull.ssg", c.ssg);
    if (!c.par.empty()) write_file("hull.par", c.par);
    CapturedUnit stop_listing(print_unit, "stop.LIS");
    EXPECT_EQ(read("run.inp\n"), tavik::support::error_stop_status);
    const auto lines = stop_listing.lines();
    for (const std::string& l : c.lines) EXPECT_TRUE(any_line_has(lines, l)) << l;
  }
}

TEST_F(Datasets, SelectedPressurePoints) {
  write_file("hull.ssg", "Version 2.0\nt\n1 A\n0\n0 0 0 0 0 0\nF\n");
  write_shippar(0);
  // A selected-pressure series that does not exist is not created: the
  // header check fails and the all-panel series is used.
  write_file("run.inp",
             run_input(" NPRESS = 2, XPRESS = 1.0, 2.0, YPRESS = 2*0.0, ZPRESS = 2*-1.0\n"
                       " FILEPRESS = 'run.prs', FILEPR = 'run.pr'\n"));
  EXPECT_EQ(read("run.inp\n"), tavik::testing::no_stop);
  EXPECT_FALSE(std::filesystem::exists("run.prs"));
  EXPECT_EQ(rt::trim_right(fourier_datasets[0].FILEPRESS), "0");
  EXPECT_EQ(fourier_datasets[0].npres_points, 2);
  EXPECT_FLOAT_EQ(fourier_datasets[0].pres_points(1, 2), 2.0f);

  // A series of 3 points for 2, without an all-panel series: stop.
  write_file("run.prs", " selected pressures\n      0.000000  1.0E+03  2.0E+03  3.0E+03\n");
  write_file("run.inp",
             run_input(" NPRESS = 2, XPRESS = 1.0, 2.0, FILEPRESS = 'run.prs', IFORM = 1\n"));
  EXPECT_EQ(read("run.inp\n"), 2);
  // No points in the input: LOCALPRES.INP gives them.
  write_file("LOCALPRES.INP", "2\n1.0 0.0 -1.0\n3.0 0.0 -2.0\n");
  write_file("run.inp", run_input(""));
  EXPECT_EQ(read("run.inp\n"), tavik::testing::no_stop);
  ASSERT_EQ(fourier_datasets.size(), 1u);
  const FourierDataset& d = fourier_datasets[0];
  EXPECT_EQ(d.npres_points, 2);
  EXPECT_FLOAT_EQ(d.pres_points(3, 2), -2.0f);
  EXPECT_EQ(d.pres_panel(2), 2);
  const auto lines = listing.lines();
  EXPECT_TRUE(any_line_has(
      lines, "WARNING: No correct pres file was found, all the pressures will be used."));
  EXPECT_TRUE(any_line_has(
      lines, "WARNING: The number of selected pressure panels in .pres file is:            3"));
  EXPECT_TRUE(
      any_line_has(lines, "ERROR: All panel pressure has to be used due to this mismatch."));
}

// The point count of the selected-pressure series in the layouts the solver
// writes: the zone record of a line-per-point series (IFORM 0), the values
// after the time of the first record and its continuation lines (IFORM 1).
// A count that agrees keeps the series; one that does not, or a series
// without a step, falls back to the all-panel series.
TEST_F(Datasets, SelectedPressureSeriesInTheSolversLayouts) {
  write_file("hull.ssg", "Version 2.0\nt\n1 A\n0\n0 0 0 0 0 0\nF\n");
  write_shippar(0);
  const std::string line = "      0.100000";  // F14.6 time
  const std::string v = "  1.000000E+03";     // 1P,E14.6 pressure
  struct Case {
    const char* what;
    int IFORM, NPRESS;
    std::string series;
    bool kept;
  };
  const Case cases[] = {
      {"IFORM 0, 2 points", 0, 2,
       " title=\"selected pressures\"\n variables=t,x,y,z,pressure\n zone i=           2  j=       "
       "   10\n" +
           line + v + v + v + v + "\n" + line + v + v + v + v + "\n",
       true},
      {"IFORM 0, zone of 3 for 2", 0, 2,
       " title=\"selected pressures\"\n variables=t,x,y,z,pressure\n zone i=           3  j=       "
       "   10\n",
       false},
      {"IFORM 1, 9 points on two lines", 1, 9,
       " selected pressures\n" + line + v + v + v + v + v + v + v + "\n              " + v + v +
           "\n" + line + v + "\n",
       true},
      {"IFORM 1, 7 points for 8", 1, 8,
       " selected pressures\n" + line + v + v + v + v + v + v + v + "\n", false},
      {"IFORM 1, no step", 1, 1, " selected pressures\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    write_file("run.prs", c.series);
    write_file("run.inp", run_input(" NPRESS = " + std::to_string(c.NPRESS) +
                                    ", IFORM = " + std::to_string(c.IFORM) +
                                    ", FILEPRESS = 'run.prs', FILEPR = 'run.pr'\n"));
    EXPECT_EQ(read("run.inp\n"), tavik::testing::no_stop);
    ASSERT_EQ(fourier_datasets.size(), 1u);
    EXPECT_EQ(rt::trim_right(fourier_datasets[0].FILEPRESS), c.kept ? "run.prs" : "0");
  }
}

}  // namespace
}  // namespace tavik::fourier
