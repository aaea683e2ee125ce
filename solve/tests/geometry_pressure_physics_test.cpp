// Whole-program runs of the geometry pressures of the dry panels (GEOPRESS)
// in a body-exact run (ILIN = 3): the box barge (100 x 20 x 10 m, its mesh's
// 5 m of dry freeboard above the waterline) floating at its draft, let go in
// calm water 3 m below it, heave free. Tables of 10 levels over the
// freeboard, made by the test (no program writes them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/series_fit.hpp"
#include "solve/tests/solve_examples.hpp"
#include "testing/geopress_tables.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

using testing::last_line;
using testing::read_all;
using testing::run;
using testing::TempWorkdir;

// The decay run with the tables in memory or read every step; heave at
// the centre of gravity, the geometry-pressure forces in "gp_<kind>.frc" and
// the loads of the port half (a longitudinal cut at y = 0: the forces of
// the whole hull cancel between its sides) in "gp_y_<kind>.ld".
std::string decay_input(bool memory) {
  return std::string(
             "  MODE = 0\n  ILIN = 3\n  LOUTGLO = F\n  FILE_MASS = '0'\n  MASS = 2.05E7\n") +
         "  ZCG = 5.0\n  XMTN = 50.0\n  ZMTN = 5.0\n  MFFB = 0, 0, 1, 0, 0, 0\n  SDIS0(3) = "
         "-3.0\n" +
         "  FILE_DRYGEO = 'box_barge_dry.geo'\n  GEOPRESS = T\n  FILE_GEOPRESS = 'box.geopress'\n" +
         "  MEM_GEOPRESS = " + (memory ? "T" : "F") + "\n  TSTEP = 0.2\n  TMAX = 12.0\n" +
         "  FILEMOT = 'gp.mot'\n  DETFRC = 'gp'\n  IFOUT(27) = 1\n  NLOAD2 = 1\n" +
         "  XLOAD2 = 50.0, 0.0, 5.0\n  FILLD = 'gp'\n  IFORM = 1\n  ILOUT(27) = 1\n";
}

struct DecayRun {
  std::string motions;
  std::map<std::string, std::string> files;  // the geometry-pressure series by name
};

DecayRun decay(bool memory) {
  DecayRun r;
  mesh_example("box_barge");
  long sheets = 0, nodes = 0, panels = 0;
  std::ifstream("box_barge_dry.geo") >> sheets >> nodes >> panels;
  EXPECT_GT(panels, 0);
  // The freeboard, 5 m over ALENGTH = 100 m.
  EXPECT_TRUE(
      testing::write_geopress_tables("box.geopress", static_cast<int32_t>(panels), 10, 0.05f));
  write_input("box_barge", "gp", decay_input(memory));
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=gp"}), 0) << last_line("gp.LIS");
  EXPECT_EQ(last_line("gp.LIS"), " FINISHED: SUCCESS");
  r.motions = read_all("gp.mot");
  for (const char* f : {"gp_geoprs.frc", "gp_totgeoprs.frc", "gp_geoadms.frc", "gp_y_geoprs.ld",
                        "gp_y_totgeoprs.ld", "gp_y_geoadms.ld"})
    r.files[f] = read_all(f);
  return r;
}

// The rows of numbers of a load file (a header line, then a record a step)
// by time in milliseconds.
std::map<long, std::vector<double>> load_rows(const std::string& file) {
  std::map<long, std::vector<double>> rows;
  const auto lines = testing::read_lines(file);
  for (size_t l = 1; l < lines.size(); ++l) {
    std::istringstream in(lines[l]);
    std::vector<double> v{std::istream_iterator<double>(in), std::istream_iterator<double>()};
    if (v.size() == 7) rows[std::lround(v[0] * 1000)] = v;
  }
  return rows;
}

// geoadms = geoprs - totgeoprs, each written to 7 or more digits from
// single-precision sums; the whole hull's forces cancel between its sides
// to a residue of the float sums below 1e-3 N (N m), which carries no digits.
void expect_difference(const std::vector<double>& adms, const std::vector<double>& geoprs,
                       const std::vector<double>& tot) {
  for (size_t k = 1; k < geoprs.size() && k < 7; ++k)
    EXPECT_NEAR(adms[k], geoprs[k] - tot[k],
                1e-6 * (std::fabs(geoprs[k]) + std::fabs(tot[k])) + 1e-3)
        << k;
}

// While the hull stands above its draft no dry panel is under the calm
// water, so the geometry-pressure forces and loads are zero at every such
// sample; in the first second, 3 m down, the lower part of the freeboard is
// wet and the port half carries a side force of the geometry pressures.
// geoadms = geoprs - totgeoprs at every sample.
TEST(GeometryPressureRuns, ZeroForceWhileNoDryPanelIsWet) {
  TempWorkdir wd("geopress_decay");
  decay(true);
  std::map<long, double> heave;  // by time in milliseconds
  for (const auto& v : series_rows("gp.mot"))
    if (v.size() >= 4) heave[std::lround(v[0] * 1000)] = v[3];
  const auto geoprs = series_rows("gp_geoprs.frc"), tot = series_rows("gp_totgeoprs.frc"),
             adms = series_rows("gp_geoadms.frc");
  const auto half = load_rows("gp_y_geoprs.ld"), half_tot = load_rows("gp_y_totgeoprs.ld"),
             half_adms = load_rows("gp_y_geoadms.ld");
  ASSERT_GT(geoprs.size(), 50u);
  ASSERT_EQ(geoprs.size(), tot.size());
  ASSERT_EQ(geoprs.size(), adms.size());
  ASSERT_GT(half_tot.size(), 50u);
  size_t up = 0, wet = 0;
  for (size_t s = 0; s < geoprs.size(); ++s) {
    const long t = std::lround(geoprs[s][0] * 1000);
    const auto z = heave.find(t);
    ASSERT_NE(z, heave.end()) << geoprs[s][0];
    SCOPED_TRACE("t = " + std::to_string(geoprs[s][0]) + " s, heave " + std::to_string(z->second) +
                 " m");
    expect_difference(adms[s], geoprs[s], tot[s]);
    const auto cut = half_tot.find(t);
    if (cut == half_tot.end()) continue;  // the loads start at the first step
    expect_difference(half_adms.at(t), half.at(t), cut->second);
    double size = 0;
    for (size_t k = 1; k < 7; ++k)
      size += std::fabs(geoprs[s][k]) + std::fabs(tot[s][k]) + std::fabs(half.at(t)[k]) +
              std::fabs(cut->second[k]);
    if (z->second > 0.0) {
      ++up;
      EXPECT_EQ(size, 0.0);
    }
    // The port half's side force: the pressures over a few hundred square
    // metres of wetted freeboard.
    if (t <= 1000 && std::fabs(cut->second[2]) > 1e3) ++wet;
  }
  EXPECT_GT(up, 10u);  // the decay passes the draft within the record
  EXPECT_EQ(wet, 5u);  // and starts with wet freeboard
}

// The tables in memory and read from the file every step give the same
// run, byte for byte.
TEST(GeometryPressureRuns, TablesInMemoryAndReadEveryStepAlike) {
  DecayRun runs[2];
  for (int m = 0; m < 2; ++m) {
    TempWorkdir wd(m == 0 ? "geopress_memory" : "geopress_file");
    runs[m] = decay(m == 0);
  }
  EXPECT_EQ(runs[0].motions, runs[1].motions);
  for (const auto& [name, text] : runs[0].files) {
    EXPECT_GT(text.size(), 100u) << name;
    EXPECT_EQ(text, runs[1].files[name]) << name;
  }
}

// A table with a level of no entries (its dry panels would take no table
// value) stops the run before its first step, naming the file and the level,
// in memory and read every step alike.
TEST(GeometryPressureRuns, ATableWithAnEmptyLevelIsRefused) {
  for (bool memory : {true, false}) {
    SCOPED_TRACE(memory);
    TempWorkdir wd("geopress_empty_level");
    mesh_example("box_barge");
    long sheets = 0, nodes = 0, panels = 0;
    std::ifstream("box_barge_dry.geo") >> sheets >> nodes >> panels;
    ASSERT_TRUE(
        testing::write_geopress_tables("box.geopress", static_cast<int32_t>(panels), 10, 0.05f));
    {
      // nent(3): record 1 (three words) and its two markers, record 2's
      // marker, then the level counts.
      std::fstream f("box.geopress", std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(4 + 12 + 4 + 4 + 2 * 4);
      const int32_t none = 0;
      f.write(reinterpret_cast<const char*>(&none), sizeof none);
    }
    write_input("box_barge", "gp", decay_input(memory));
    EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=gp"}), 2);
    const std::string listing = read_all("gp.LIS");
    EXPECT_NE(
        listing.find(
            "Level 3 of the wetted-geometry file (FILE_GEOPRESS) box.geopress has no entries"),
        std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("FINISHED: SUCCESS"), std::string::npos);
  }
}

// A dry-geometry panel of the barge's side just above the waterline (0 to
// 0.5 m, its centroid 0.25 m up at x 51.25 m), the hull held in a deep-water
// head sea of 1 m and 8 s (linear waves, quadratic pressure), at rest and at
// 3 m/s: the crests wet it and the troughs leave it dry. Closed form: with
// the test tables (their vectors b, c, d are 0.1 times the unit vectors at
// every level and grow linearly from the calm waterline to the first level,
// 0.5 m) the wetted part's flow relative to the panel is w = 0.1 s (V_b - v),
// s = min(eta / 0.5 m, 1), with the panel held (V_b = U e_x in the earth
// frame) and v the wave's velocity. Its cross term with the wave in the
// quadratic pressure is -rho v . w = 0.1 rho s (|v|^2 - U v_x), where the
// linear wave above the calm waterline keeps the waterline's velocity:
// |v| = omega A and, under eta = A cos(theta) of a wave running to -x,
// v_x = -omega A cos(theta); theta = (omega + k U) t + k (x - 50 m). While
// dry the panel carries the dry-point value: a total pressure of 0 with
// every component and the dry marker set. Tolerance: the run's single
// precision in |v|^2 and the wetted fraction (measured 3.0e-5 of the full
// term 0.1 rho omega^2 A^2 at rest), and at speed the encounter phase of
// the travelled frame in single precision (measured 1.3e-4): 3e-4.
TEST(GeometryPressureRuns, APanelThatDriesAndWetsCarriesTheWettedFlowInItsQuadraticPressure) {
  TempWorkdir wd("geopress_wet_dry");
  mesh_example("box_barge");
  long sheets = 0, nodes = 0, panels = 0;
  std::ifstream("box_barge_dry.geo") >> sheets >> nodes >> panels;
  ASSERT_TRUE(
      testing::write_geopress_tables("box.geopress", static_cast<int32_t>(panels), 10, 0.05f));
  constexpr double rho = 1025.0, g = 9.80665, A = 1.0, T = 8.0, level = 0.5, zc = 0.25, xc = 1.25;
  const double omega = 2 * M_PI / T, k = omega * omega / g,
               full = 0.1 * rho * omega * omega * A * A;
  for (const double U : {0.0, 3.0}) {
    SCOPED_TRACE(::testing::Message() << "U " << U << " m/s");
    std::ostringstream in;
    in << "  MODE = -1\n  ILIN = 3\n  FILE_DRYGEO = 'box_barge_dry.geo'\n  GEOPRESS = T\n"
          "  FILE_GEOPRESS = 'box.geopress'\n  MEM_GEOPRESS = T\n  IBERNOULLI = 1\n  IWAVE_MODEL = "
          "3\n"
          "  SEA_DEPTH = -1.0\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  BETA(1) = 180.0\n  AMPLTD(1) = "
          "1.0\n"
          "  PHASE(1) = 0.0\n  ISMOOTH = 0\n  TSTEP = 0.1\n  TMAX = 9.0\n  FILEPRESS = 'prs'\n"
          "  NPRESS = 1\n  XPRESS = 50.0\n  YPRESS = 10.0\n  ZPRESS = 10.25\n  TDPRS1 = 0.0\n"
          "  TDPRS2 = 100.0\n  XMTN = 50.0\n  ZMTN = 0.0\n  SPEEDX = "
       << U << "\n";
    write_input("box_barge", "wd", in.str());
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=wd"}), 0) << last_line("wd.LIS");
    const auto total = series_rows("prs"), detail = series_rows("prs2");
    ASSERT_GE(total.size(), 85u);
    ASSERT_EQ(detail.size(), total.size());
    size_t wet = 0, dry = 0, partly = 0;
    for (size_t n = 0; n < total.size(); ++n) {
      const double t = total[n][0];
      SCOPED_TRACE(::testing::Message() << "t = " << t << " s");
      const std::vector<double>& d = detail[n];  // t, x, y, z, p1..p14, hs, Q, marker, j, k
      ASSERT_EQ(d.size(), 23u);
      const double theta = (omega + k * U) * t + k * xc, eta = A * std::cos(theta);
      EXPECT_NEAR(d[3] * 100.0, 10.0 + zc, 1e-4);  // the centroid over ALENGTH, from the keel
      if (d[20] == 1.0) {
        ++dry;
        EXPECT_LT(eta, zc + 1e-3);
        EXPECT_EQ(total[n][1], 0.0);
        for (size_t c = 4; c < 18; ++c) EXPECT_EQ(d[c], 0.0) << "component " << c - 3;
        continue;
      }
      ++wet;
      EXPECT_GT(eta, zc - 1e-3);
      const double s = std::min(eta / level, 1.0);
      partly += s < 1.0 ? 1 : 0;
      const double vx = -omega * A * std::cos(theta);
      const double truth = 0.1 * rho * s * (omega * omega * A * A - U * vx);
      EXPECT_NEAR(d[15], truth, 3e-4 * full);
      // The panel's total pressure as formed; one below zero is reset to
      // the dry value by the wet/dry rule of a pressure below 1e-7.
      if (d[19] < 0.0)
        EXPECT_EQ(total[n][1], 0.0);
      else
        EXPECT_NEAR(total[n][1], d[19], 1e-6 * d[19] + 1e-3);
    }
    EXPECT_GT(wet, 10u);
    EXPECT_GT(dry, 10u);
    EXPECT_GE(partly, 2u);
  }
}

}  // namespace
}  // namespace tavik::solve::test
