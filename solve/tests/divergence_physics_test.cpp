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
// splines' stability limit of 0.254 s, before any step. The banded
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
  EXPECT_NEAR(frc.back()[0], o.stop_time, 1e-3);
  EXPECT_EQ(frc.size(), static_cast<size_t>(std::lround(o.stop_time / 0.6)) + 1);
  for (size_t k = 1; k <= 3; ++k) {
    EXPECT_TRUE(std::isfinite(frc.back()[k]));
    EXPECT_LT(std::fabs(frc.back()[k]), 1025.0 * 9.80665 * 2777.8);
  }
  EXPECT_NEAR(series("long.mot").back()[0], o.stop_time, 1e-3);

  write_example("wigley", "calm_fn03", "calm_fn03", "");
  const Outcome sound = solve("calm_fn03");
  EXPECT_EQ(sound.status, 0) << last_line("calm_fn03.LIS");
  EXPECT_EQ(last_line("calm_fn03.LIS"), " FINISHED: SUCCESS");
  EXPECT_EQ(sound.listing.find("diverges"), std::string::npos);
}

// The fixed Wigley at Fn 0.3 in calm water with its waterline extended half
// a ship length ahead of the bow (EXTEND = 0.5 of the mesh): at this speed
// (tau > 1/4) no wave runs ahead of the hull, and the banded free-surface
// operators (SPLINES = F) hold the run bounded for 40 s (800 steps) at
// TSTEP = 0.05 s. The splines grow a disturbance near the centre line 1.3 L
// ahead of the bow (x = 231 m, y = 4.2 m) at about the same count of steps
// whatever the step (measured: 470 steps at 0.05 s, 555 at 0.025 s, 512 at
// 0.1 s), so that the shorter step diverges sooner in time (13.9 s against
// 23.5 s), while both steps lie far within the start-up's stability limit of
// the convection (0.257 s). The growth follows the resolution of the
// stationary wave 2 pi U^2 / g by the radial panels along the flow there
// (17 m by 8.5 m): at Fn 0.2 (1.5 panels a wavelength) it comes at step 381
// of TSTEP 0.1 s, at Fn 0.3 (3.3) at 512, and at Fn 0.4 (5.9) the run holds
// 80 s. The run must stop with the place and with advice that fits: not
// "shorten TSTEP", but the free-surface sheet there.
TEST(DivergingRuns, WigleyWithAnExtendedBowSheetGrowsWithinTheStepLimit) {
  TempWorkdir wd("diverge_extend");
  for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
    fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
  std::string d = read_all("defaults.inp");
  d.insert(d.rfind('/'), "  EXTEND = 0.5\n");
  ::tavik::testing::write_file("defaults.inp", d);
  ASSERT_EQ(run({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  ASSERT_EQ(run({TAVIK_SETUP_EXE, "/INPUT=setup"}), 0);

  std::vector<double> stops;
  for (const char* step : {"0.05", "0.025"}) {
    SCOPED_TRACE(step);
    const std::string name = std::string("spl") + (step[3] == '5' ? "05" : "025");
    write_example("wigley", "calm_fn03", name,
                  std::string("  TSTEP = ") + step + "\n  FILEMOT = '" + name +
                      ".mot'\n  FILEFRC = '" + name + ".frc'\n  DETFRC = '" + name + "'");
    const Outcome o = solve(name);
    EXPECT_EQ(o.status, 2) << last_line(name + ".LIS");
    EXPECT_EQ(o.listing.find("FINISHED: SUCCESS"), std::string::npos);
    EXPECT_NE(o.listing.find("the free-surface elevation at spline coefficient"),
              std::string::npos);
    // Ahead of the bow (the hull spans 0 to 100 m), near the centre line.
    const size_t at = o.listing.find("(x = ");
    ASSERT_NE(at, std::string::npos) << o.listing;
    EXPECT_GT(std::stod(o.listing.substr(at + 5)), 100.0);
    EXPECT_EQ(o.listing.find("shorten TSTEP"), std::string::npos) << o.listing;
    EXPECT_NE(o.listing.find("ERROR: The step is not the cause: TSTEP = "), std::string::npos);
    EXPECT_NE(o.listing.find("within the free surface's stability limit of "), std::string::npos);
    EXPECT_NE(o.listing.find("(SPLINES = F)"), std::string::npos);
    ASSERT_GT(o.stop_time, 0.0);
    stops.push_back(o.stop_time);
  }
  // Halving the step does not delay the growth.
  EXPECT_LE(stops[1], stops[0]);

  write_example(
      "wigley", "calm_fn03", "banded",
      "  SPLINES = F\n  TSTEP = 0.05\n  FILEMOT = 'banded.mot'\n  FILEFRC = 'banded.frc'\n"
      "  DETFRC = 'banded'");
  const Outcome b = solve("banded");
  EXPECT_EQ(b.status, 0) << last_line("banded.LIS");
  EXPECT_EQ(last_line("banded.LIS"), " FINISHED: SUCCESS");
}

// The free box barge (its heave decay with the surge also free): at
// TSTEP = 0.5 s the surge used to double every step with alternating sign
// until the run stopped; the grid-scale free-surface mode that drove it is
// filtered now, so at 0.5 s as at 0.2 s the decay completes with the surge at
// rest (a free surge of a fore-aft symmetric box in a heave decay has no
// force to follow) and the two heave series agree.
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
