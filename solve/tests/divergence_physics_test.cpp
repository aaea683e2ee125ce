// Runs that diverge stop as errors: with a time step too long for the
// free-surface and motion integration the state of a run grows without
// bound, and the run stops at the step where it leaves its physical bounds
// (here the free-surface elevation passes one ship length) with its ERROR
// lines and status 2, keeping its series up to that step. The same runs at
// the bundled time step stay within the bounds and complete.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace fs = std::filesystem;
using ::tavik::testing::last_line;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;

// The records of a series after its three header lines, as numbers.
std::vector<std::vector<double>> series(const std::string& file) {
  std::vector<std::vector<double>> rows;
  const auto lines = read_lines(file);
  for (size_t i = 3; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::vector<double> row;
    for (double x; in >> x;) row.push_back(x);
    rows.push_back(row);
  }
  return rows;
}

// The time [s] of the listing's divergence line, negative without one.
double divergence_time(const std::string& listing) {
  const std::string text = read_all(listing);
  const std::string key = "ERROR: The run diverges at t = ";
  const size_t at = text.find(key);
  return at == std::string::npos ? -1.0 : std::stod(text.substr(at + key.size()));
}

struct Outcome {
  int status = -1;
  std::string listing;  // its whole text
  double stop_time = -1;
};

Outcome solve(const std::string& name) {
  Outcome o;
  o.status = run({TAVIK_SOLVE_EXE, "/INPUT=" + name});
  o.listing = read_all(name + ".LIS");
  o.stop_time = divergence_time(name + ".LIS");
  return o;
}

// The fixed Wigley hull at Fn 0.3 in calm water (the bundled run, 40 s).
// At TSTEP = 0.4 s the free surface beside the hull would grow by orders of
// magnitude within seconds (its forces reached 10^16 N by the end of the run
// when nothing stopped it): the start-up refuses the step, beyond the
// splines' stability limit of 0.256 s, before any step. The banded
// operators (SPLINES = F), which that estimate does not cover, diverge at
// 0.6 s: the run stops where the state leaves its bounds. At the bundled
// 0.2 s it stays a ship wave.
TEST(DivergingRuns, WigleyAtFroudeNumber03WithATooLongTimeStepStops) {
  TempWorkdir wd("diverge_wigley");
  mesh_example("wigley");
  write_example("wigley", "calm_fn03", "refused", "  TSTEP = 0.4\n  FILEMOT = 'refused.mot'");
  const Outcome r = solve("refused");
  EXPECT_EQ(r.status, 2) << last_line("refused.LIS");
  EXPECT_EQ(r.listing.find("FINISHED: SUCCESS"), std::string::npos);
  EXPECT_NE(r.listing.find("ERROR: The time step TSTEP = 0.4000 s is beyond the stability limit "),
            std::string::npos)
      << r.listing;
  EXPECT_LT(r.stop_time, 0.0);  // refused at start, before any step
  EXPECT_TRUE(series("refused.mot").empty());

  write_example("wigley", "calm_fn03", "long_step",
                "  SPLINES = F\n  TSTEP = 0.6\n  FILEMOT = 'long.mot'\n  FILEFRC = 'long.frc'\n  "
                "DETFRC = 'long'");
  const Outcome o = solve("long_step");
  EXPECT_EQ(o.status, 2) << last_line("long_step.LIS");
  EXPECT_EQ(o.listing.find("FINISHED: SUCCESS"), std::string::npos);
  EXPECT_NE(o.listing.find("the free-surface elevation"), std::string::npos) << o.listing;
  EXPECT_NE(o.listing.find("(the ship length)"), std::string::npos);
  EXPECT_NE(o.listing.find("(TSTEP = 0.600 s): shorten TSTEP"), std::string::npos);
  ASSERT_GT(o.stop_time, 0.0);
  EXPECT_LT(o.stop_time, 40.0);
  // The series hold every step up to the one that stopped the run, and its
  // forces are still those of a ship: the run stopped where its state left
  // the bounds, long before the forces ran away. rho g V of the Wigley hull
  // (4/9 L B T = 2777.8 m^3) is 2.79e7 N.
  const auto frc = series("long.frc");
  ASSERT_FALSE(frc.empty());
  EXPECT_NEAR(frc.back()[0], o.stop_time, 1e-3);  // the series' printed time
  EXPECT_EQ(frc.size(), static_cast<size_t>(std::lround(o.stop_time / 0.6)) + 1);
  for (size_t k = 1; k <= 3; ++k) {
    EXPECT_TRUE(std::isfinite(frc.back()[k]));
    EXPECT_LT(std::fabs(frc.back()[k]), 1025.0 * 9.80665 * 2777.8);
  }
  EXPECT_NEAR(series("long.mot").back()[0], o.stop_time, 1e-3);  // the series' printed time

  write_example("wigley", "calm_fn03", "calm_fn03", "");
  const Outcome sound = solve("calm_fn03");
  EXPECT_EQ(sound.status, 0) << last_line("calm_fn03.LIS");
  EXPECT_EQ(last_line("calm_fn03.LIS"), " FINISHED: SUCCESS");
  EXPECT_EQ(sound.listing.find("diverges"), std::string::npos);
}

// The mean of column k of a series' records over t0 <= t <= t1.
double window_mean(const std::vector<std::vector<double>>& rows, size_t k, double t0, double t1) {
  double s = 0;
  int n = 0;
  for (const auto& r : rows)
    if (r.size() > k && r[0] >= t0 - 1e-6 && r[0] <= t1 + 1e-6) s += r[k], ++n;
  return n > 0 ? s / n : 0.0;
}

// The fixed Wigley at Fn 0.3 in calm water with its waterline extended half
// a ship length (EXTEND = 0.5 of the mesh), 40 s. The splines' runs used to
// grow a disturbance on the row of panels beside the centre plane 1.3 L
// ahead of the bow (x = 231 m, y = 4.2 m) and stop at about the same count
// of steps whatever the step (470 steps at 0.05 s, 555 at 0.025 s), far
// within the start-up's stability limit (0.257 s); with the quarter step
// 0.0125 s nothing grew. The uniform patch of those panels (17 m along the
// flow by 8.5 m) is neutral, |lambda| - 1 < 1e-15 at 1.5, 3.3 and 5.9 panels
// per stationary wavelength and each step, and neither the filter (off or
// four times stronger: 588 and 692 steps) nor the steady-flow curvature
// term (-2.5e-5 there) set it. It was the dynamic condition's solve: the
// factors of its convection operator, with UMFPACK's default pivot
// thresholds, had a pivot 1e-18 of the largest at TSTEP 0.025 s, and the
// solve, without a refinement step, missed x in A x = b by 6.6 (x of order
// 1) at the ghost entry tied to that panel (1.2e-3 for the half-step
// operator), so that every step put a point disturbance into the potential
// there (1.4e-8 against 1e-9 of its neighbours after the first step). With
// strict partial pivoting the solve is exact to 3e-15 and the runs hold: at
// 0.05 s and 0.025 s the wave force's means over 16 s to 40 s (one period
// 8 pi U / g of the start-up oscillation) agree within 0.04 % (surge
// -85.88 and -85.91 kN, heave -1.4274e6 N in both): the forward-Euler step's
// first-order error. 1 % allows for it and fails on any growth that shows.
// The banded operators (SPLINES = F) hold the same run too.
TEST(DivergingRuns, WigleyWithAnExtendedWaterlineHoldsAndConvergesInTheStep) {
  TempWorkdir wd("diverge_extend");
  for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
    fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
  std::string d = read_all("defaults.inp");
  d.insert(d.rfind('/'), "  EXTEND = 0.5\n");
  ::tavik::testing::write_file("defaults.inp", d);
  ASSERT_EQ(run({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  ASSERT_EQ(run({TAVIK_SETUP_EXE, "/INPUT=setup"}), 0);

  std::vector<std::vector<std::vector<double>>> forces;
  for (const char* step : {"0.05", "0.025"}) {
    SCOPED_TRACE(step);
    const std::string name = std::string("spl") + (step[3] == '5' ? "05" : "025");
    write_example("wigley", "calm_fn03", name,
                  std::string("  TSTEP = ") + step + "\n  FILEMOT = '" + name +
                      ".mot'\n  FILEFRC = '" + name + ".frc'\n  DETFRC = '" + name + "'");
    const Outcome o = solve(name);
    EXPECT_EQ(o.status, 0) << last_line(name + ".LIS");
    EXPECT_EQ(last_line(name + ".LIS"), " FINISHED: SUCCESS");
    EXPECT_EQ(o.listing.find("diverges"), std::string::npos);
    forces.push_back(series(name + ".frc"));
    ASSERT_FALSE(forces.back().empty());
    EXPECT_NEAR(forces.back().back()[0], 40.0, 1e-3);  // the series' printed time
  }
  for (size_t k : {1, 3}) {
    SCOPED_TRACE(k);
    const double a = window_mean(forces[0], k, 16.0, 40.0),
                 b = window_mean(forces[1], k, 16.0, 40.0);
    EXPECT_NEAR(a, b, 0.01 * std::fabs(b));
  }

  write_example(
      "wigley", "calm_fn03", "banded",
      "  SPLINES = F\n  TSTEP = 0.05\n  FILEMOT = 'banded.mot'\n  FILEFRC = 'banded.frc'\n"
      "  DETFRC = 'banded'");
  const Outcome b = solve("banded");
  EXPECT_EQ(b.status, 0) << last_line("banded.LIS");
  EXPECT_EQ(last_line("banded.LIS"), " FINISHED: SUCCESS");
}

// The limit [s] the start-up names on the listing, negative without one.
double named_step_limit(const std::string& listing) {
  const std::string key = "Stability limit of the time step: ";
  const size_t at = listing.find(key);
  return at == std::string::npos ? -1.0 : std::stod(listing.substr(at + key.size()));
}

// The free box barge (its heave decay with the surge also free): at
// TSTEP = 0.5 s the surge used to double every step with alternating sign
// until the run stopped; the grid-scale free-surface mode that drove it is
// filtered now, so at 0.5 s as at 0.2 s the decay completes with the surge at
// rest (a free surge of a fore-aft symmetric box in a heave decay has no
// force to follow) and the two heave series agree.
//
// 0.5 s is at the free surface's own limit at rest, which the start-up
// names from the amplification of the grid's shortest waves at its finest
// panels (their vertical velocity from the run's own influence system, the
// filter of the step) and warns of within 20 %. The limits found by
// bisection of TSTEP in long runs (the bundled inputs at zero speed, the box
// free in head seas of 12 s over 150 periods, the Wigley free in head seas of
// 19.61 s over 100 periods; the Wigley hull fixed at Fn 0.3 in calm water
// over 1200 s; on the first four grids a run at the lower step then
// completes 300 periods of the box and 200 of the Wigley),
// the step at which a run diverges lying between the two values given:
//
// | grid | limit named | stable, diverges [s] | named / found |
// |---|---|---|---|
// | box barge | 0.511 | 0.4969, 0.5025 | 1.02 |
// | box barge, SCRAD 1.5 | 0.572 | 0.5531, 0.5587 | 1.03 |
// | Wigley | 0.493 | 0.4969, 0.5025 | 0.99 |
// | Wigley, SCRAD 1.5 | 0.471 | 0.4688, 0.4800 | 0.99 |
// | fine Wigley (wigley_fine) | 0.497 | 0.4919, 0.4950 | 1.01 |
// | Wigley at Fn 0.3, 1200 s | 0.255 | 0.2500, 0.2525 | 1.01 |
// | fine Wigley at Fn 0.3, 2500 s | 0.265 | 0.15, 0.17 (grows) | about 1.6 |
//
// At rest each run diverged at (or beside) the panel the start-up names; the fine
// Wigley at Fn 0.3 grows 40 to 65 m ahead of the bow in the column of panels
// beside the centre plane, where the grid's lines slant into the plane, which
// the amplification of a panel and its neighbours does not see.
// Here the named limit must lie within 10 % of the box's found 0.50 s.
TEST(DivergingRuns, BoxBargeFreeSurgeAtALongTimeStepStaysAtRest) {
  TempWorkdir wd("diverge_surge");
  mesh_example("box_barge");
  const std::string free_surge = "  MFFB = 1, 0, 1, 0, 0, 0\n  FILEFRC = '0'\n";
  std::vector<std::vector<std::vector<double>>> runs;
  for (const char* step : {"0.5", "0.2"}) {
    SCOPED_TRACE(step);
    const std::string name = std::string("step_") + (step[2] == '5' ? "long" : "short");
    write_example("box_barge", "heave_decay", name,
                  free_surge + "  TSTEP = " + step + "\n  FILEMOT = '" + name + ".mot'");
    const Outcome o = solve(name);
    EXPECT_EQ(o.status, 0) << last_line(name + ".LIS");
    EXPECT_EQ(last_line(name + ".LIS"), " FINISHED: SUCCESS");
    EXPECT_EQ(o.listing.find("diverges"), std::string::npos);
    EXPECT_NEAR(named_step_limit(o.listing), 0.50, 0.05) << o.listing;
    EXPECT_EQ(o.listing.find("WARNING: The time step TSTEP = 0.5000 s is within 20 % of the "
                             "stability limit ") != std::string::npos,
              step[2] == '5');
    runs.push_back(series(name + ".mot"));
    ASSERT_FALSE(runs.back().empty());
    double largest_surge = 0.0;
    for (const auto& r : runs.back()) largest_surge = std::max(largest_surge, std::fabs(r[1]));
    EXPECT_LT(largest_surge, 1e-3);  // [m]
  }
  // The heave at the end of the decay (40 s, 80 and 200 steps): the two
  // steps agree within 2 cm of the 0.5 m initial offset, the first-order
  // error of the long step's start-up.
  EXPECT_NEAR(runs[0].back()[3], runs[1].back()[3], 0.02);
}

}  // namespace
}  // namespace tavik::solve
