// A restarted run continues the run straight through: a free run saved at
// its end and restarted to a later time writes the same bytes into every
// series as the run that never stopped, for each course of the solver (a
// linear and a body-exact hull, each wave family, at rest and at forward
// speed, moored, steered, with green water on deck or slamming). The
// straight run is the independent truth here: any state the step reads that
// the restart does not bring back shows as a difference in the printed
// digits, first where a slow state acts (the mooring lines on the surge),
// so the restarted leg runs long enough after the restart to let it grow.
// A restart file without its continuation state is refused, naming it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "input/run_record.hpp"
#include "input/series_marks.hpp"
#include "solve/tests/deck_dry_geometry.hpp"
#include "solve/tests/solve_examples.hpp"
#include "solve/waves/swd/tests/swd_test_files.hpp"
#include "testing/geopress_tables.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace fs = std::filesystem;
using ::tavik::testing::any_line_has;
using ::tavik::testing::last_line;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

// The outputs of a run under the stem: motions, the wave force, every force
// component, two relative-motion points and two wave probes, the drift force.
std::string outputs(const std::string& stem) {
  return "  SHIPPAR = '" + stem + ".par'\n  FILEMOT = '" + stem + ".mot'\n  FILEFRC = '" + stem +
         ".frc'\n  DETFRC = '" + stem + "'\n  IFOUT = 40*1\n  FILEREL = '" + stem +
         ".rel'\n  NREL = 2\n  XREL = 0.0, 100.0\n  YREL = 10.0, 10.0\n  ZREL = 0.0, 0.0\n  "
         "FILEWEL = '" +
         stem + ".wel'\n  NWEL = 2\n  XWEL = -20.0, 120.0\n  YWEL = 0.0, 30.0\n  FILEDRF = '" +
         stem + ".drf'\n";
}

// The free box barge (centre of gravity at the motion point) on a soft surge
// mooring (100 s, half of critical damping), in the 8 s head sea of 1 m
// ramped over 4 s, unless the course says otherwise (its members come last).
std::string free_barge(const std::string& course) {
  return "  MODE = 0\n  XMTN = 50.0\n  YMTN = 0.0\n  ZMTN = 5.0\n  IWAVE_MODEL = 3\n  SEA_DEPTH = "
         "-1.0\n"
         "  NOMEGA = 1\n  PERIOD = 8.0\n  BETA = 180.0\n  AMPLTD = 1.0\n  PHASE = 0.0\n  "
         "T_NATURAL(1) = 100.0\n"
         "  CDAMP1 = 0.5\n  ISMOOTH = 1\n  RAMP_LENGTH = 4.0\n  TSTEP = 0.2\n" +
         course;
}

const char* body_exact = "  ILIN = 3\n  FILE_DRYGEO = 'box_barge_dry.geo'\n  IBERNOULLI = 1\n";

// The files a run wrote under its stem but its listing, its input echoes,
// the particulars, the restart file and the rotations.
std::vector<std::string> series_files(const std::string& stem) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string n = e.path().filename().string();
    if (n.rfind(stem, 0) != 0 || n.ends_with(".bak") || n.find(".par") != std::string::npos ||
        n.find(".LIS") != std::string::npos || n.find(".inp") != std::string::npos ||
        n.find(".log") != std::string::npos || n.ends_with(".lock"))
      continue;
    out.push_back(n.substr(stem.size()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

int solve(const std::string& name) {
  return run({TAVIK_SOLVE_EXE, "/INPUT=" + name});
}

// The first line where two series part, for the failure message.
std::string first_difference(const std::string& a, const std::string& b) {
  const auto la = read_lines(a), lb = read_lines(b);
  for (size_t i = 0; i < std::min(la.size(), lb.size()); ++i)
    if (la[i] != lb[i]) return "line " + std::to_string(i + 1) + ":\n  " + la[i] + "\n  " + lb[i];
  return "lengths " + std::to_string(la.size()) + " and " + std::to_string(lb.size());
}

struct Course {
  const char* name;
  std::string members;  // the run's members after the free barge's
  double saved, tmax;   // the restart file's time and the end [s]
  std::string hull = "box_barge";
  std::string setup = "";  // members of the set-up
  // Files the runs read, written before each run ('@' in a name or a text
  // and in the members is the run's stem).
  std::vector<std::pair<std::string, std::string>> files = {};
};

std::string with_stem(std::string text, const std::string& stem) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, stem);
  return text;
}

// Straight to tmax, and to `saved` then restarted to tmax: every series the
// same, byte for byte.
void expect_restart_continues(const Course& c) {
  SCOPED_TRACE(c.name);
  mesh_example(c.hull, c.setup);
  const auto input = [&](const std::string& stem, double tmax, bool restart) {
    std::ostringstream s;
    for (const auto& [name, text] : c.files)
      write_file(with_stem(name, stem), with_stem(text, stem));
    s << free_barge(with_stem(c.members, stem)) << outputs(stem) << "  TMAX = " << tmax << "\n"
      << (restart ? "  ISTART = 1\n" : "");
    write_input(c.hull, stem, s.str());
  };
  input("straight", c.tmax, false);
  ASSERT_EQ(solve("straight"), 0) << last_line("straight.LIS");
  input("split", c.saved, false);
  ASSERT_EQ(solve("split"), 0) << last_line("split.LIS");
  input("split", c.tmax, true);
  ASSERT_EQ(solve("split"), 0) << last_line("split.LIS");
  EXPECT_TRUE(any_line_has(read_lines("split.LIS"), "Restart after time step no."));
  const auto files = series_files("straight");
  ASSERT_EQ(series_files("split"), files);
  ASSERT_GE(files.size(), 10u);
  for (const std::string& f : files) {
    if (f == ".nav") {
      // The navigation diary dates the session of a run (a restarted leg
      // goes on in it): its lines are the straight run's, the date aside.
      auto undated = [](std::vector<std::string> l) {
        for (std::string& x : l)
          if (const size_t at = x.find("# Diary date: "); at != std::string::npos)
            x.resize(at + 13);
        return l;
      };
      const auto a = undated(read_lines("straight" + f)), b = undated(read_lines("split" + f));
      ASSERT_GT(a.size(), 10u);
      EXPECT_EQ(b, a) << f;
      continue;
    }
    if (f == ".rud") {
      // The rudder file's zone line counts the steps of the run that made
      // the file (the first leg's): its records are the straight run's.
      auto a = read_lines("straight" + f), b = read_lines("split" + f);
      ASSERT_GT(a.size(), 3u);
      ASSERT_GT(b.size(), 3u);
      a.erase(a.begin() + 2), b.erase(b.begin() + 2);
      EXPECT_EQ(b, a) << f;
      continue;
    }
    EXPECT_TRUE(read_all("split" + f) == read_all("straight" + f))
        << f << " parts at " << first_difference("straight" + f, "split" + f);
  }
}

// The moored barge at rest and at a forward speed of Fn 0.1, linear and
// body-exact: the mooring's track and the drift it follows.
TEST(RestartContinuation, MooredLinearBarge) {
  TempWorkdir wd("restart_moored_linear");
  for (const Course& c :
       {Course{"linear", "", 8.0, 24.0}, Course{"linear, 3 m/s", "  SPEEDX = 3.0\n", 8.0, 24.0}})
    expect_restart_continues(c);
}

TEST(RestartContinuation, MooredBodyExactBarge) {
  TempWorkdir wd("restart_moored_exact");
  for (const Course& c :
       {Course{"body-exact", body_exact, 8.0, 24.0},
        Course{"body-exact, 3 m/s", std::string(body_exact) + "  SPEEDX = 3.0\n", 8.0, 24.0}})
    expect_restart_continues(c);
}

// One rudder under an autopilot at 4 m/s (within the free surface's step limit at 0.2 s) in
// bow-quartering seas, free in every mode; a roll fin of the regulation systems.
TEST(RestartContinuation, SteeredAndRegulatedBarge) {
  TempWorkdir wd("restart_steered");
  const std::string rudder =
      "  SPEEDX = 4.0\n  BETA = 150.0\n  IRUD = 1\n  RUD_CL = 3.0\n  RUD_AR = 20.0\n  RUD_ZR = "
      "-5.0\n"
      "  RUD_DRMAX = 10.0\n  RUD_RATEMAX = 3.0\n  FILERUD = '@.rud'\n";
  for (const Course& c :
       {Course{"autopilot", rudder, 8.0, 24.0},
        Course{
            "regulation",
            "  SPEEDX = 4.0\n  BETA = 150.0\n  FILE_REG = 'in_@.reg'\n",
            8.0,
            24.0,
            "box_barge",
            "",
            {{"in_@.reg",
              "harmonic roll fin\n1 0\n@.iv\n441 1 8\n3.0 4.0 9.0 1.1 2.0 8.0 6.0 90.0 1\n17\n"}}}})
    expect_restart_continues(c);
}

// The rudder under the adaptive autopilot: its position log every step and
// a fit of the log every second, so that the restart falls on a fit step,
// with the fitted rows it chooses the next angle from and the drift log.
TEST(RestartContinuation, AdaptiveAutopilot) {
  TempWorkdir wd("restart_adaptive_pilot");
  expect_restart_continues(
      Course{"adaptive autopilot",
             "  SPEEDX = 4.0\n  BETA = 150.0\n  IRUD = 1\n  RUD_CL = 3.0\n  RUD_AR = 20.0\n"
             "  RUD_ZR = -5.0\n  RUD_DRMAX = 10.0\n  RUD_RATEMAX = 3.0\n  RUD_ANGLE0 = 5.0\n"
             "  MODE_PILOT = 3\n  TPILOT = 1.0\n  TPOSLOG = 0.2\n  FILERUD = '@.rud'\n"
             "  FILE_DRIFT = '@.drift'\n  FILE_NAV = '@.nav'\n",
             8.0, 24.0});
  // The fits of the whole run reached the drift log: n + 1 lines a fit
  // from the third on (22 fits of 6 lines), the restart's included.
  EXPECT_EQ(read_lines("straight.drift").size(), 2u + 22 * 6);
}

// The body-exact barge in the nonlinear wave families: a Stokes wave of the
// fifth order in deep water, a stream-function wave in water of 30 m.
TEST(RestartContinuation, NonlinearWaves) {
  TempWorkdir wd("restart_waves");
  for (const Course& c :
       {Course{"Stokes", std::string(body_exact) + "  IWAVE_MODEL = 5\n  AMPLTD = 2.0\n", 8.0,
               24.0},
        Course{"stream function",
               std::string(body_exact) +
                   "  IWAVE_MODEL = 7\n  NORDER = 8\n  SEA_DEPTH = 30.0\n  AMPLTD = 2.0\n",
               8.0, 24.0, "box_barge", "  SEA_DEPTH = 30.0\n"}})
    expect_restart_continues(c);
}

// The linear barge in the irregular sea of the FFT wave (two components of
// a list, deep water; the wave is for linear runs at rest), the body-exact
// one in the waves of a spectral-wave-data file (a
// deep-water wave of 0.5 m, 105 m long, in a file of 1000 m depth).
TEST(RestartContinuation, FftAndSpectralWaveDataSeas) {
  TempWorkdir wd("restart_fft_swd");
  expect_restart_continues(Course{
      "FFT wave",
      "  IWAVE_MODEL = 10\n  IWAVE_FILE = 'in_comps.dat'\n  ISMOOTH = 0\n",
      8.0,
      24.0,
      "box_barge",
      "",
      {{"in_comps.dat", "V2\n1 0 1 0\n2\n10.47197551 0.5 150 30\n7.853981634 1.0 180 0\n"}}});
  if (!waves::swd::testing::have_python()) GTEST_SKIP() << "python3 is not available";
  const std::string script =
      std::string(TAVIK_EXAMPLES) + "/../solve/waves/swd/tests/data/write_swd.py";
  ASSERT_EQ(
      std::system(("python3 '" + script +
                   "' in_wave.swd --shp 2 --depth 1000 --n 8 --dk 0.02 --dt 0.25 --grav 9.80665 "
                   "--wave 3:0.5:0 --nsteps 120")
                      .c_str()),
      0);
  expect_restart_continues(Course{"spectral wave data",
                                  std::string(body_exact) +
                                      "  IWAVE_MODEL = 9\n  IWAVE_FILE = 'in_wave.swd'\n"
                                      "  NSUMX_SWD = -1\n  NSUMY_SWD = -1\n  SEA_DEPTH = 1000.0\n"
                                      "  ISMOOTH = 0\n",
                                  8.0, 24.0, "box_barge", "  SEA_DEPTH = 1000.0\n"});
}

// The body-exact barge in a head sea of 3 m with the geometry pressures of
// its dry panels; then with a slamming section under its fore bottom (a
// constant coefficient table: the water entry of every step adds its
// pressure).
TEST(RestartContinuation, GeometryPressuresAndSlamming) {
  TempWorkdir wd("restart_slamming");
  std::ostringstream table;
  table << "# box: xc xmin xmax yc ymin ymax zc zmin zmax\n0.5 0.3 0.7  0 -0.2 0.2  -0.1 -0.11 "
           "-0.09\n"
        << "-1 1\nbox_barge.ssg\nbox_barge_dry.geo\n3 41 -0.1 0.1\n";
  for (int i = 1; i <= 3; ++i) {
    const double h = 0.1 * (i - 1);
    table << i << " " << h << " 0 " << h << "\n";
    for (int k = 1; k <= 41; ++k)
      table << k << " 3.0 0.02 " << -0.1 + 0.005 * (k - 1) << " -0.1 0.005\n";
  }
  mesh_example("box_barge");
  long sheets = 0, nodes = 0, panels = 0;
  std::ifstream("box_barge_dry.geo") >> sheets >> nodes >> panels;
  ASSERT_GT(panels, 0);
  // The freeboard, 5 m over ALENGTH = 100 m.
  ASSERT_TRUE(
      testing::write_geopress_tables("in_box.geopress", static_cast<int32_t>(panels), 10, 0.05f));
  expect_restart_continues(
      Course{"geometry pressures",
             std::string(body_exact) +
                 "  AMPLTD = 3.0\n  GEOPRESS = T\n  FILE_GEOPRESS = 'in_box.geopress'\n"
                 "  MEM_GEOPRESS = T\n",
             8.0, 24.0});
  expect_restart_continues(
      Course{"slamming",
             std::string(body_exact) + "  AMPLTD = 3.0\n  FILE_SLAM = '2dbem001.cs'\n",
             8.0,
             24.0,
             "box_barge",
             "",
             {{"2dbem001.cs", table.str()}}});
}

// Green water on the forward half of the deck closing the dry topsides: the
// barge held in a long head wave of 7 m, higher than the 5 m freeboard (a
// free barge rides it dry), whose crest floods the deck before the save;
// the restarted run goes on with the water on deck.
TEST(RestartContinuation, GreenWaterOnDeck) {
  TempWorkdir wd("restart_greenwater");
  mesh_example("box_barge");
  test::write_dry_geometry_with_deck("box_barge_dry.geo", "deck_dry.geo");
  const Course c{
      "green water",
      "  MODE = -1\n  ILIN = 3\n  FILE_DRYGEO = 'deck_dry.geo'\n  INCLUDE_GREENWATER = T\n  X_GRN "
      "= 50.0\n"
      "  DX_GRN = 0.02\n  NPRESS_GRN = 1\n  XPRESS_GRN(1) = 0.99\n  YPRESS_GRN(1) = 0.0\n"
      "  ZPRESS_GRN(1) = 0.05\n  FILEPRESS_GRN = '@_deck'\n  PERIOD = 20.0\n  AMPLTD = 7.0\n"
      "  PHASE = 144.0\n  RAMP_LENGTH = 2.0\n",
      7.0, 12.0};
  expect_restart_continues(c);
  // Water on deck at the save: the deck force of the saved step is not zero.
  const auto force = read_lines("straight_greenwater.frc");
  ASSERT_GT(force.size(), 3u + 35u);
  std::istringstream saved(force[3 + 35]);
  double t = 0, Fx = 0, Fy = 0, Fz = 0;
  saved >> t >> Fx >> Fy >> Fz;
  EXPECT_NEAR(t, 7.0, 1e-4);  // the printed time
  EXPECT_LT(Fz, -1e5) << force[3 + 35];
}

// The unformatted records of a file: 4-byte lengths before and after each.
std::vector<std::string> unformatted_records(const std::string& file) {
  const std::string bytes = read_all(file);
  std::vector<std::string> out;
  for (size_t at = 0; at + 4 <= bytes.size();) {
    uint32_t n = 0;
    std::memcpy(&n, bytes.data() + at, 4);
    out.push_back(bytes.substr(at + 4, n));
    at += 8 + n;
  }
  return out;
}

// A restart file as an earlier build wrote it, the layout's records alone,
// with a record beside it that names it (its fingerprint): the restart
// cannot continue the run, and says what the file lacks; it cuts nothing.
TEST(RestartContinuation, ARestartFileWithoutItsContinuationStateIsRefused) {
  TempWorkdir wd("restart_without_state");
  mesh_example("box_barge");
  write_input("box_barge", "run", free_barge("") + outputs("run") + "  TMAX = 2.0\n");
  ASSERT_EQ(solve("run"), 0) << last_line("run.LIS");
  const auto records = unformatted_records("run.par.restar");
  ASSERT_GT(records.size(), 20u);
  std::string layout;
  input::ContentFingerprint fingerprint;
  bool head = false;
  for (const std::string& r : records) {
    head = head || r.rfind("CONTINUATION STATE", 0) == 0;
    if (head) continue;
    const uint32_t n = static_cast<uint32_t>(r.size());
    layout.append(reinterpret_cast<const char*>(&n), 4)
        .append(r)
        .append(reinterpret_cast<const char*>(&n), 4);
    fingerprint.add_record(std::as_bytes(std::span(r.data(), r.size())));
  }
  ASSERT_TRUE(head) << "no continuation state after the layout's records";
  write_file("run.par.restar", layout);
  auto blocks = input::read_series_marks("run.par.restar");
  ASSERT_TRUE(blocks && !blocks->empty());
  for (auto& b : *blocks)
    for (auto& v : *b.values)
      if (v.name == input::restart_file_value) v.value = fingerprint.text();
  write_file("run.par.restar.series", input::format_series_marks(*blocks));
  const std::string motions = read_all("run.mot");
  write_input("box_barge", "run", free_barge("") + outputs("run") + "  TMAX = 4.0\n  ISTART = 1\n");
  EXPECT_EQ(solve("run"), 2);
  const auto lines = read_lines("run.LIS");
  EXPECT_TRUE(any_line_has(lines, "ERROR: Error detected in READ_RESTART:"));
  EXPECT_TRUE(any_line_has(lines, "holds no continuation state (the mooring lines"))
      << last_line("run.LIS");
  EXPECT_FALSE(any_line_has(lines, "FINISHED: SUCCESS"));
  EXPECT_EQ(read_all("run.mot"), motions);
}

}  // namespace
}  // namespace tavik::solve
