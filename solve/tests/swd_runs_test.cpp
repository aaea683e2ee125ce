// Whole runs of the fixed Wigley hull in the waves of an SWD file (kind 9):
// a linear file of the run's depth finishes; another depth, a missing file,
// a file shorter than the run and a second-order file in a linear analysis
// are ERROR stops with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "solve/tests/solve_examples.hpp"
#include "solve/waves/swd/tests/swd_test_files.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::last_line;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;

// A deep-water wave of 0.5 m and 3 x 0.02 rad/m in a 1000 m deep file.
void write_swd(const std::string& name, const std::string& extra) {
  const std::string script = std::string(TAVIK_EXAMPLES) + "/../solve/waves/swd/tests/data/write_swd.py";
  const std::string cmd = "python3 '" + script + "' '" + name +
                          "' --shp 2 --depth 1000 --n 8 --dk 0.02 --dt 0.25 --grav 9.80665 "
                          "--wave 3:0.5:0 " + extra;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

const char* kind9 = "  IWAVE_MODEL = 9\n  IWAVE_FILE = 'wave.swd'\n  NSUMX_SWD = -1\n  NSUMY_SWD = -1\n";

TEST(SwdRuns, FixedWigleyFinishesAndRefusalsStop) {
  if (!waves::swd::testing::have_python()) GTEST_SKIP() << "python3 is not available";
  struct Case {
    const char* name;
    const char* file_args;  // nullptr: no file
    const char* extra;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"ok", "--nsteps 80", "  SEA_DEPTH = 1000.0\n", 0, "SWD Solver"},
      {"depth", "--nsteps 80", "  SEA_DEPTH = 500.0\n", 2,
       "Error:Different depths have been defined in SWD and TAVIK."},
      {"nofile", nullptr, "  SEA_DEPTH = 1000.0\n", 2, "Not able to open SWD file."},
      {"short", "--nsteps 4", "  SEA_DEPTH = 1000.0\n", 2,
       "ERROR: Tavik requires too long time which is beyond the time in swd-file"},
      {"order2", "--nsteps 80 --order 2", "  SEA_DEPTH = 1000.0\n", 2,
       "Error: Linear Tavik analysis only accepts linear SWD input."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkdir wd(std::string("swd_run_") + c.name);
    mesh_example("wigley", "  SEA_DEPTH = 1000.0");  // the journals of the file's depth
    if (c.file_args != nullptr) write_swd("wave.swd", c.file_args);
    write_input("wigley", "solve", std::string(kind9) + c.extra);
    EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), c.status);
    EXPECT_TRUE(any_line_has(read_lines("solve.LIS"), c.message)) << c.message;
    if (c.status == 0) {
      EXPECT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
    }
  }
}

// The check run writes the elevation at the moving reference point: the
// file's linear wave, 0.5 cos(w t - k x), x = XMTN (-50 m in the example).
TEST(SwdRuns, CheckRunWritesTheLinearWaveAndFinishes) {
  if (!waves::swd::testing::have_python()) GTEST_SKIP() << "python3 is not available";
  TempWorkdir wd("swd_check_run");
  mesh_example("wigley");
  write_swd("wave.swd", "--nsteps 80");
  write_input("wigley", "solve",
              "  IWAVE_MODEL = -9\n  IWAVE_FILE = 'wave.swd'\n  SEA_DEPTH = 1000.0\n"
              "  NSUMX_SWD = -1\n  NSUMY_SWD = -1\n");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
  EXPECT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
  const auto rows = read_lines("SWDWAVE.txt");
  ASSERT_EQ(rows.size(), 11u);  // steps 0 to 10 of TMAX = 1 s
  const double k = 0.06, w = std::sqrt(9.80665 * k);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::istringstream in(rows[i]);
    double tau = 0, eta = 0;
    in >> tau >> eta;
    EXPECT_NEAR(tau, 0.1 * static_cast<double>(i), 1e-6);
    // Non-dimensional elevation (over L = 100 m), written with 5 decimals.
    EXPECT_NEAR(eta, 0.5 * std::cos(w * tau - k * -50.0) / 100.0, 1e-5) << rows[i];
  }
  EXPECT_EQ(read_lines("tavikSWD.dat").size(), 1u + 11u + 1u + 11u);  // two passes
}

// A short-crested file of infinite depth (shape 4) in the check run: the
// oblique deep-water wave 0.5 cos(w t - kx x - ky y), kx = 0.06, ky = 0.04,
// w^2 = g |k|, at the reference point (x = -50 m, y = 0 in the file's axes).
TEST(SwdRuns, CheckRunWithAShortCrestedDeepWaterFile) {
  if (!waves::swd::testing::have_python()) GTEST_SKIP() << "python3 is not available";
  TempWorkdir wd("swd_check_run_shape4");
  mesh_example("wigley");
  const std::string script = std::string(TAVIK_EXAMPLES) + "/../solve/waves/swd/tests/data/write_swd.py";
  const std::string cmd = "python3 '" + script +
                          "' wave.swd --shp 4 --nx 4 --ny 3 --dk 0.02 --dky 0.02 --dt 0.25 "
                          "--grav 9.80665 --nsteps 80 --wave 3:2:0.5:0";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  write_input("wigley", "solve",
              "  IWAVE_MODEL = -9\n  IWAVE_FILE = 'wave.swd'\n  NSUMX_SWD = -1\n  NSUMY_SWD = -1\n");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
  EXPECT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
  bool shape_listed = false;
  for (const std::string& l : read_lines("solve.LIS"))
    if (l.find("Shape class of SWD") != std::string::npos)
      shape_listed = l.substr(l.find_last_not_of(' ')) == "4";
  EXPECT_TRUE(shape_listed) << "the listing names the file's shape";
  const auto rows = read_lines("SWDWAVE.txt");
  ASSERT_EQ(rows.size(), 11u);
  const double k = std::hypot(0.06, 0.04), w = std::sqrt(9.80665 * k);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::istringstream in(rows[i]);
    double tau = 0, eta = 0;
    in >> tau >> eta;
    EXPECT_NEAR(tau, 0.1 * static_cast<double>(i), 1e-6);
    // Non-dimensional elevation (over L = 100 m), written with 5 decimals.
    EXPECT_NEAR(eta, 0.5 * std::cos(w * tau - 0.06 * -50.0) / 100.0, 1e-5) << rows[i];
  }
}

}  // namespace
}  // namespace tavik::solve
