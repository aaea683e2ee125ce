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
