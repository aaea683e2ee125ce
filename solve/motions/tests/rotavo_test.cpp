#include "solve/motions/rotavo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "solve/motions/auxiliary_forces.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/motions/prescribed_motion.hpp"
#include "solve/motions/tests/rotavo_data_sets.hpp"
#include "solve/state/array_sizing.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::no_stop;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;
using testing_rotavo::header;
using testing_rotavo::motion_sets;
using testing_rotavo::rotavo_run_input;
using testing_rotavo::write_floats;

input::TavikInp rotavo_input() {
  input::TavikInp inp;
  inp.FILEPMOT_ROTAVO = rt::fixed("run", 200);
  inp.FILE_FAUX_ROTAVO = rt::fixed("force", 200);
  inp.FILE_ROTAVOLOCATIONS = rt::fixed("0", 200);
  return inp;
}

void close_units(const std::array<int32_t, 3>& units) {
  for (int32_t u : units) (void)rt::close_unit(u);
}

// The common times, the warning of several positions, and each data file
// open at its first record (little-endian decoding against the values written).
TEST(RotavoMotionSets, OpenAtTheFirstRecordWithTheCommonTimes) {
  MotionsState motions;
  TempWorkdir wd("rotavo_motion");
  motions.rotavo = {};
  // Cards in any order, a comma after the keyword, ignored lines, a card
  // given twice takes its later value.
  const std::string h =
      "STEP 9\nNDIMENS, 3\n dimens 1 1 1\nMINIMUM 7\nDIMENS 6 2 3\nMIN 1.5\nSTEP 0.25\n";
  motion_sets(h, h, h, 6);
  CapturedUnit listing(6, "listing");
  std::array<int32_t, 3> units{};
  ASSERT_EQ(stop_status([&] { check_rotavo_times(6, rotavo_input(), motions.rotavo, units); }),
            no_stop);
  const ROTAVOPRESCRIBED& m = motions.rotavo;
  EXPECT_EQ(m.motion.start, 1.5f);
  EXPECT_EQ(m.motion.step, 0.25f);
  EXPECT_EQ(m.motion.end, 2.0f);  // 1.5 + (3 - 1) 0.25, exact in binary
  for (int i = 0; i < 3; ++i) {
    std::vector<std::byte> b(24);
    ASSERT_TRUE(rt::read_stream_bytes(units[static_cast<size_t>(i)], b).ok());
    float first[6];
    std::memcpy(first, b.data(), 24);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(first[c], static_cast<float>(100 * (78 + i) + c + 1));
  }
  close_units(units);
  const auto lines = listing.lines();
  EXPECT_TRUE(any_line_has(lines, "WARNING: There are more than one position input for motions."));
  EXPECT_TRUE(any_line_has(lines, "run.%80"));
}

// Each fault of a motion header or data file, with set 78 carrying it.
TEST(RotavoMotionSets, HeaderAndDataFaultsStopWithTheirLine) {
  MotionsState motions;
  struct Case {
    std::string h78, h80;
    int records;  // of each data file
    std::string line, second;
    std::string h79 = "";  // empty: as set 78
  };
  const std::string good = header(6, 1, 4);
  const Case cases[] = {
      // DIMENS before NDIMENS in the first header reads no extent.
      {"DIMENS 6 1 4\nNDIMENS 3\nMIN 0\nSTEP 1\n", good, 4, "ERROR: 6 Dof motions are required.",
       ""},
      {"ndimens 3\n NDIMENS 3\nMIN 0\nSTEP 1\n", good, 4, "ERROR: NDIMENS card can not be found.",
       ""},
      {"NDIMENS 3\nDIMENS 6 1 4\nMINIMUM 0\nSTEP 1\n", good, 4, "ERROR: MIN card can not be found.",
       ""},
      {"NDIMENS 3\nDIMENS 6 1 4\nMIN 0\n", good, 4, "ERROR: STEP card can not be found.", ""},
      {"NDIMENS 0\n", good, 4, "ERROR: NDIMENS is zero.", ""},
      // Eleven extents would overrun the ten DIMENS holds.
      {"NDIMENS 11\nDIMENS 6 1 1 1 1 1 1 1 1 1 4\n", good, 4,
       "ERROR: NDIMENS must lie between 1 and", "run.%78"},
      {header(5, 1, 4), good, 4, "ERROR: 6 Dof motions are required.", ""},
      {"NDIMENS 3\nDIMENS 6 1 4\nMIN 0\nSTEP abc\n", good, 4,
       "ERROR: The values of the STEP card can not be read.", "run.%78"},
      {good, good, 3, "ERROR: Error reading data from Rotavo prescribed mot file", "run.$78"},
      {good, header(6, 1, 4, "1.51"), 4,
       "ERROR: Inconsistent starting time step from ROTAVO prescribed % files", "tmin="},
      {good, header(6, 1, 5), 5, "ERROR: Inconsistent maximum time from ROTAVO prescribed % file",
       "tmax="},
      // One step each: the same end time whatever the step.
      {header(6, 1, 1), header(6, 1, 1, "1.5", "0.26"), 1,
       "ERROR: Inconsistent time step from ROTAVO prescribed % files", "tstep=", header(6, 1, 1)},
  };
  TempWorkdir wd("rotavo_faults");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h78 + " / " + c.line);
    motions.rotavo = {};
    motion_sets(c.h78, c.h79.empty() ? good : c.h79, c.h80, c.records);
    std::array<int32_t, 3> units{};
    std::vector<std::string> lines;
    {
      CapturedUnit listing(6, "listing");
      EXPECT_EQ(stop_status([&] { check_rotavo_times(6, rotavo_input(), motions.rotavo, units); }),
                2);
      lines = listing.lines();
    }
    close_units(units);
    EXPECT_TRUE(any_line_has(lines, c.line));
    if (!c.second.empty()) {
      EXPECT_TRUE(any_line_has(lines, c.second));
    }
  }
}

// Start times 1.5 and 1.5 + 4.8e-7 (the next floats) agree within 1e-6.
TEST(RotavoMotionSets, StartTimesWithinAMicrosecondAgree) {
  MotionsState motions;
  TempWorkdir wd("rotavo_close");
  motions.rotavo = {};
  motion_sets(header(6, 1, 2), header(6, 1, 2, "1.5000005", "0.25"), header(6, 1, 2), 2);
  CapturedUnit listing(6, "listing");
  std::array<int32_t, 3> units{};
  EXPECT_EQ(stop_status([&] { check_rotavo_times(6, rotavo_input(), motions.rotavo, units); }),
            no_stop);
  close_units(units);
}

// Tower end: 2 positions of 8 values, mooring: 1 position of 7 values, 3 steps.
void force_sets(int mooring_steps, bool mooring = true) {
  write_file("force.%76", header(8, 2, 3, "10", "0.5"));
  std::vector<float> t;
  for (int s = 1; s <= 3; ++s)
    for (int j = 1; j <= 2; ++j)
      for (int v = 1; v <= 8; ++v) t.push_back(static_cast<float>(1000 * s + 100 * j + v));
  write_floats("force.$76", t);
  if (!mooring) return;
  write_file("force.%81", header(7, 1, mooring_steps, "10", mooring_steps == 3 ? "0.5" : "0"));
  std::vector<float> m;
  for (int s = 1; s <= mooring_steps; ++s)
    for (int v = 1; v <= 7; ++v) m.push_back(static_cast<float>(-(1000 * s + v)));
  write_floats("force.$81", m);
}

TEST(RotavoForces, RecordsLandInTheirComponentsAndTimes) {
  MotionsState motions;
  TempWorkdir wd("rotavo_forces");
  motions.rotavo = {};
  motions.auxiliary_forces = {};
  force_sets(3);
  CapturedUnit listing(6, "listing");
  int32_t nfaux = 0, nsteps = 0;
  ASSERT_EQ(stop_status([&] {
              read_rotavo_forces(6, rotavo_input(), 500, nfaux, nsteps, motions.rotavo,
                                 motions.auxiliary_forces);
            }),
            no_stop);
  EXPECT_EQ(nfaux, 3);
  EXPECT_EQ(nsteps, 3);
  const AUXILIARY_FORCES& a = motions.auxiliary_forces;
  const int tower_value[6] = {5, 6, 7, 1, 2, 3};  // force from values 5-7, moment from 1-3
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(a.faux_time(s), 10.0f + 0.5f * static_cast<float>(s - 1));
    for (int c = 1; c <= 6; ++c) {
      for (int j = 1; j <= 2; ++j)
        EXPECT_EQ(a.faux(c, j, s), static_cast<float>(1000 * s + 100 * j + tower_value[c - 1]));
      EXPECT_EQ(a.faux(c, 3, s), static_cast<float>(-(1000 * s + c)));
    }
  }
}

TEST(RotavoForces, MooringSetsMissingOrLongerThanTheTowerSet) {
  MotionsState motions;
  TempWorkdir wd("rotavo_mooring");
  {
    motions.rotavo = {};
    motions.auxiliary_forces = {};
    force_sets(0, false);
    CapturedUnit listing(6, "listing");
    int32_t nfaux = 0, nsteps = 0;
    ASSERT_EQ(stop_status([&] {
                read_rotavo_forces(6, rotavo_input(), 500, nfaux, nsteps, motions.rotavo,
                                   motions.auxiliary_forces);
              }),
              no_stop);
    EXPECT_EQ(nfaux, 2);
    EXPECT_TRUE(any_line_has(listing.lines(),
                             "WARNING: File containing mooring line forces does not exist."));
  }
  {
    // Both sets at one instant (step 0): the times agree, but four mooring
    // steps would be written past the three faux holds.
    motions.rotavo = {};
    motions.auxiliary_forces = {};
    force_sets(4);
    write_file("force.%76", header(8, 2, 1, "10", "0"));
    CapturedUnit listing(6, "listing");
    int32_t nfaux = 0, nsteps = 0;
    EXPECT_EQ(stop_status([&] {
                read_rotavo_forces(6, rotavo_input(), 500, nfaux, nsteps, motions.rotavo,
                                   motions.auxiliary_forces);
              }),
              2);
    EXPECT_TRUE(
        any_line_has(listing.lines(), "ERROR: The mooring line forces hold more time steps"));
  }
  {
    motions.rotavo = {};
    motions.auxiliary_forces = {};
    force_sets(3);
    CapturedUnit listing(6, "listing");
    int32_t nfaux = 0, nsteps = 0;
    EXPECT_EQ(stop_status([&] {
                read_rotavo_forces(6, rotavo_input(), 2, nfaux, nsteps, motions.rotavo,
                                   motions.auxiliary_forces);
              }),
              2);
    EXPECT_TRUE(any_line_has(listing.lines(), "ERROR: The maximum number of auxiliary force is"));
  }
}

// Positions of the three forces of force_sets(3): from the input keys
// (unscaled) or from the locations file (over the length scale).
TEST(RotavoForces, PositionsFromTheKeysOrTheLocationsFile) {
  MotionsState motions;
  TempWorkdir wd("rotavo_positions");
  struct Case {
    std::string locations;  // "0": not named; "missing.pos": named, absent
    int32_t NAUXI;
    int expected_status;
    std::string line;
  };
  const Case cases[] = {
      {"0", 3, no_stop, ""},
      {"0", 2, 2, "ERROR: The number of input Rotavo force locations"},
      {"0", 0, 2, "ERROR: The locations of auxiliary forces"},
      {"missing.pos", 2, no_stop,
       "WARNING: Rotavo prescribed auxiliary forces location file is missing!"},
      // faux holds three positions: a fourth from the keys has no forces.
      {"missing.pos", 4, 2, "ERROR: NAUXI ="},
      {"run.pos", 1, no_stop, "WARNING: The locations of auxiliary "},
  };
  write_file("run.%78", header(6, 2, 1));
  write_file("run.pos",
             "motions\n1 2 3\n4 5 6\ntower\n10 20 30\n40 50 60\nmooring\n70 80 90\n,100\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locations + " NAUXI " + std::to_string(c.NAUXI));
    motions.rotavo = {};
    motions.auxiliary_forces = {};
    force_sets(3);
    input::TavikInp inp = rotavo_input();
    inp.FILE_ROTAVOLOCATIONS = rt::fixed(c.locations, 200);
    inp.NAUXI = c.NAUXI;
    for (int k = 1; k <= 4; ++k)
      inp.XAUXI(k) = 1.0f * k, inp.YAUXI(k) = 2.0f * k, inp.ZAUXI(k) = 3.0f * k;
    CapturedUnit listing(6, "listing");
    int32_t nfaux = 0, nsteps = 0;
    rt::FArray<float, 2> pos(3, 500);
    ASSERT_EQ(stop_status([&] {
                read_rotavo_forces(6, inp, 500, nfaux, nsteps, motions.rotavo,
                                   motions.auxiliary_forces);
              }),
              no_stop);
    EXPECT_EQ(
        stop_status([&] { read_rotavo_motions(6, inp, 10.0f, nfaux, 500, pos, motions.rotavo); }),
        c.expected_status);
    const auto lines = listing.lines();
    if (!c.line.empty()) {
      EXPECT_TRUE(any_line_has(lines, c.line));
    }
    if (c.expected_status != no_stop) continue;
    if (c.locations == "run.pos") {
      EXPECT_EQ(nfaux, 3);
      const float file[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
      for (int k = 1; k <= 3; ++k)
        for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(pos(i, k), file[k - 1][i - 1]);
    } else {
      EXPECT_EQ(nfaux, c.NAUXI);
      for (int k = 1; k <= c.NAUXI; ++k)
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(pos(i, k), static_cast<float>(i * k));
    }
  }
}

// The motion location: the first motion position over the length scale,
// or the reference point when the file is not named.
TEST(RotavoMotionSets, MotionLocationFromTheLocationsFile) {
  MotionsState motions;
  TempWorkdir wd("rotavo_location");
  motions.rotavo = {};
  motions.rotavo.motion.NDIMENS = 3;
  motions.rotavo.motion.DIMENS = {6, 2, 1};
  write_file("run.pos", "motions\n10 -20 30\n4 5 6\n,100\n");
  CapturedUnit listing(6, "listing");
  input::TavikInp inp = rotavo_input();
  inp.FILE_ROTAVOLOCATIONS = rt::fixed("run.pos", 200);
  read_rotavo_motion_location(6, inp, 10.0f, {7, 8, 9}, motions.rotavo);
  EXPECT_EQ(motions.rotavo.motion_location, (std::array<float, 3>{1, -2, 3}));
  inp.FILE_ROTAVOLOCATIONS = rt::fixed("0", 200);
  read_rotavo_motion_location(6, inp, 10.0f, {7, 8, 9}, motions.rotavo);
  EXPECT_EQ(motions.rotavo.motion_location, (std::array<float, 3>{7, 8, 9}));
  EXPECT_TRUE(
      any_line_has(listing.lines(), "WARNING: Rotavo motion/force position file is not defined!"));
}

TEST(RotavoStartTime, LastLineOfTheLocationsFile) {
  MotionsState motions;
  struct Case {
    std::string last;
    int32_t start;
  };
  const Case cases[] = {{"100", 100}, {"time, 100", 100}, {"0, 100", 0}, {"1,2,3,4", 0}};
  TempWorkdir wd("rotavo_start");
  input::TavikInp inp = rotavo_input();
  inp.FILE_ROTAVOLOCATIONS = rt::fixed("run.pos", 200);
  CapturedUnit listing(6, "listing");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    write_file("run.pos", "motions\n1 2 3\n" + c.last + "\n");
    motions.rotavo.start_time = -1;
    read_rotavo_start_time(6, inp, true, motions.rotavo);
    EXPECT_EQ(motions.rotavo.start_time, c.start);
    motions.rotavo.start_time = -1;
    read_rotavo_start_time(6, inp, false, motions.rotavo);
    EXPECT_EQ(motions.rotavo.start_time, 0);
  }
  EXPECT_TRUE(listing.lines().empty());  // with the file present nothing is written
  EXPECT_TRUE(read_int_list("1,2,3,4", 3).exceeded);
  EXPECT_FALSE(read_int_list("1,2,3", 3).exceeded);
}

// Maxima and minima with the time of their first occurrence and the mean,
// against a series whose statistics are read off by hand.
TEST(RotavoForces, StatisticsOfTheLoadedForces) {
  MotionsState motions;
  TempWorkdir wd("rotavo_stats");
  motions.auxiliary_forces = {};
  motions.rotavo = {};
  motions.rotavo.force_step = 0.5f;
  AUXILIARY_FORCES& a = motions.auxiliary_forces;
  const int nsteps = 5;
  a.faux = rt::FArray<float, 3>(6, 2, nsteps);
  const float series[nsteps] = {1, 3, 3, -2,
                                -2};  // max 3 first at step 2, min -2 first at step 4, mean 0.6
  for (int m = 1; m <= nsteps; ++m)
    for (int c = 1; c <= 6; ++c)
      for (int k = 1; k <= 2; ++k) a.faux(c, k, m) = series[m - 1] * static_cast<float>(k);
  std::vector<std::string> lines;
  {
    CapturedUnit listing(6, "listing");
    OUTPUTROTAVOFORCE(6, 2, nsteps, motions.auxiliary_forces, motions.rotavo);
    lines = listing.lines();
  }
  ASSERT_EQ(lines.size(), 12u);
  auto values = [](const std::string& l) {
    std::istringstream in(l.substr(l.find('=') + 1));
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
  };
  for (int k = 1; k <= 2; ++k) {
    const size_t o = 6 * static_cast<size_t>(k - 1);
    EXPECT_EQ(values(lines[o])[0], k);
    const double expected[5] = {0.5, 3.0 * k, 1.5, -2.0 * k,
                                0.6 * k};  // maxtime, max, mintime, min, mean
    for (int r = 0; r < 5; ++r) {
      const auto v = values(lines[o + 1 + static_cast<size_t>(r)]);
      ASSERT_EQ(v.size(), 6u) << lines[o + 1 + static_cast<size_t>(r)];
      for (double x : v)
        EXPECT_NEAR(x, expected[r], 1e-6 * std::fabs(expected[r]))  // ~8 float epsilons relative
            << lines[o + 1 + static_cast<size_t>(r)];
    }
  }
}

// The turbine's forces through the auxiliary-force start-up: times in
// solver time, forces over rho g L^3, moments over rho g L^4, and the
// positions from the locations file over L in the loading-condition frame.
TEST(RotavoStartUp, AuxiliaryForcesInSolverUnits) {
  MotionsState motions;
  TempWorkdir wd("rotavo_faux");
  motions.rotavo = {};
  force_sets(3);
  write_file("run.%78", header(6, 1, 1));
  write_file("run.pos", "motions\n1 2 3\ntower\n8 16 24\n-8 4 12\nmooring\n40 0 -20\n,100\n");
  input::TavikInp inp = rotavo_run_input();
  inp.FILE_ROTAVOLOCATIONS = rt::fixed("run.pos", 200);
  inp.ALENGTH = 4.0f, inp.GRAV = 2.0f, inp.DENSITY = 0.5f;  // rho g L^3 = 64, rho g L^4 = 256
  AuxiliaryForceOptions o;
  o.frame = LoadingFrame{1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, false};
  CapturedUnit listing(6, "listing");
  ASSERT_EQ(
      stop_status([&] { load_auxiliary_forces(inp, o, motions.auxiliary_forces, motions.rotavo); }),
      no_stop);
  const AUXILIARY_FORCES& a = motions.auxiliary_forces;
  ASSERT_EQ(a.nfaux, 3);
  ASSERT_EQ(a.nfaux_steps, 3);
  EXPECT_EQ(a.faux_moments, 1);
  EXPECT_EQ(a.faux_input_system, 0);
  const float positions[3][3] = {{1.0f, 3.5f, 6.0f}, {-3.0f, 0.5f, 3.0f}, {9.0f, -0.5f, -5.0f}};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(a.faux_positions(i, j), positions[j - 1][i - 1]) << i << "," << j;
  const int tower_value[6] = {5, 6, 7, 1, 2, 3};
  for (int s = 1; s <= 3; ++s) {
    EXPECT_FLOAT_EQ(a.faux_time(s), (10.0f + 0.5f * static_cast<float>(s - 1)) * std::sqrt(0.5f));
    for (int c = 1; c <= 6; ++c) {
      const float scale = c <= 3 ? 64.0f : 256.0f;  // powers of two: the quotients are exact
      for (int j = 1; j <= 2; ++j)
        EXPECT_EQ(a.faux(c, j, s),
                  static_cast<float>(1000 * s + 100 * j + tower_value[c - 1]) / scale);
      EXPECT_EQ(a.faux(c, 3, s), static_cast<float>(-(1000 * s + c)) / scale);
    }
  }
}

}  // namespace
}  // namespace tavik::solve
