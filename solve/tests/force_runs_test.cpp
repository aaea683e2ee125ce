// Whole-program runs of tavik_solve with a user force library built from C
// by the tests: the library named by a bare name is the working folder's
// file, not one of that name along LD_LIBRARY_PATH, and its force arrives in
// the body's forces in solver units.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

namespace fs = std::filesystem;
using testing::last_line;
using testing::read_all;
using testing::read_lines;
using testing::run;
using testing::TempWorkdir;

// The vertical component of the first "FDLLTOT " debug line, times DENSITY *
// GRAV as the line writes it.
double first_library_heave_force(const std::string& file) {
  for (const auto& l : read_lines(file)) {
    if (l.rfind("FDLLTOT ", 0) != 0) continue;
    std::istringstream in(l.substr(8));
    double t = 0, f1 = 0, f2 = 0, f3 = 0;
    in >> t >> f1 >> f2 >> f3;
    return f3;
  }
  return -1;
}

const char* library_input =
    "  USE_DLL = T\n  NPOSDLL = 1\n  XDLL(1) = 50.0\n  YDLL(1) = 0.0\n  ZDLL(1) = 0.0\n"
    "  DEBUGLOG = T\n  NSTEP_OUTPUT = 1\n  TMAX = 0.2\n";

// (0, 0, 1e6 N) at one point: FDLLTOT(3) = 1e6 / (rho g L^3), written as
// 1e6 / L^3 = 1 for L = 100 m (the debug line carries rho g); the decoy of
// the same name on LD_LIBRARY_PATH would give 2. Float rounding of the
// scale and back: a few parts in 1e7.
TEST(ForceLibraryRuns, BareNameIsTheWorkingFoldersLibrary) {
  TempWorkdir wd("solve_dll");
  mesh_example("box_barge");
  fs::copy_file(TAVIK_USER_FORCE_PLAIN, "libuserforce.so");
  fs::create_directory("decoy");
  fs::copy_file(TAVIK_USER_FORCE_DECOY, "decoy/libuserforce.so");
  write_input("box_barge", "dll", std::string(library_input) + "  FILEDLL = 'libuserforce.so'\n");
  setenv("LD_LIBRARY_PATH", (wd.dir() / "decoy").c_str(), 1);
  const int status = run({TAVIK_SOLVE_EXE, "/INPUT=dll"});
  unsetenv("LD_LIBRARY_PATH");
  const std::string listing = read_all("dll.LIS");
  // The force evaluation of the initial state runs before the first output;
  // a build without the time-series writers stops there, at its output.
  if (status != 0) {
    EXPECT_EQ(status, 2);
    EXPECT_NE(listing.find("ERROR: OUTPUT: The writing of the time series"), std::string::npos) << listing;
  }
  const std::string real = fs::canonical("libuserforce.so").string();
  EXPECT_NE(listing.find("INFO: Loading the user force library " + real), std::string::npos) << listing;
  if (status == 0) {
    EXPECT_NE(listing.find("CLOSE EXTERNAL DLL"), std::string::npos);
  }
  EXPECT_NEAR(first_library_heave_force("debug.log"), 1.0, 1e-6);
}

// A directory named as the library stops the run before any load.
TEST(ForceLibraryRuns, DirectoryNamedAsTheLibraryStops) {
  TempWorkdir wd("solve_dll_dir");
  mesh_example("box_barge");
  fs::create_directory("libuserforce.so");
  write_input("box_barge", "dll", std::string(library_input) + "  FILEDLL = 'libuserforce.so'\n");
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=dll"}), 2);
  const std::string listing = read_all("dll.LIS");
  EXPECT_NE(listing.find("ERROR: The user force library (FILEDLL) cannot be used"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("INFO: Loading"), std::string::npos);
  EXPECT_EQ(listing.find("FINISHED: SUCCESS"), std::string::npos);
}

}  // namespace
}  // namespace tavik::solve::test
