// Whole runs of the fixed Wigley hull on wave inputs that no sea holds or no
// file of their kind can be: each is refused where it is read, naming the
// member or the file and record, with status 2 and before any series; none
// ends in a floating-point halt. The bound of an amplitude is the deep-water
// wave length g T^2 / (2 pi) of its period (fourteen times the breaking
// limit H / lambda = 1/7) or ALENGTH when that is larger.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

TEST(WaveInputRuns, InputsNoSeaHoldsAreNamedInsteadOfAHalt) {
  struct Case {
    const char* what;
    const char* members;
    const char* message;
  };
  const Case cases[] = {
      {"an empty SWD file", "  IWAVE_MODEL = 9\n  IWAVE_FILE = 'empty.swd'\n  SEA_DEPTH = 1000.0",
       "This SWD file has the wrong initial magic number."},
      {"an SWD file of random bytes",
       "  IWAVE_MODEL = 9\n  IWAVE_FILE = 'random.swd'\n  SEA_DEPTH = 1000.0",
       "This SWD file has the wrong initial magic number."},
      {"a third-order Stokes wave of 1e30 m",
       "  IWAVE_MODEL = 4\n  NOMEGA = 1\n  PERIOD = 8.0\n  BETA = 180.0\n  AMPLTD = 1.0E30\n  "
       "PHASE = 0.0",
       "ERROR: The wave component 1 has the amplitude AMPLTD(1) = 1.0000E+30 m,"},
      {"an Airy component of 1e30 m",
       "  IWAVE_MODEL = 3\n  NOMEGA = 2\n  PERIOD = 8.0, 6.0\n  BETA = 2*180.0\n  AMPLTD = 1.0, "
       "1.0E30\n"
       "  PHASE = 2*0.0",
       "ERROR: The wave component 2 has the amplitude AMPLTD(2) = 1.0000E+30 m,"},
      // 8 s: 99.9 m of wave length, below ALENGTH = 100 m.
      {"an Airy component above the ship length",
       "  IWAVE_MODEL = 3\n  NOMEGA = 1\n  PERIOD = 8.0\n  BETA = 180.0\n  AMPLTD = 120.0\n  PHASE "
       "= 0.0",
       "beyond its bound of 1.0000E+02 m (the larger of its deep-water wave length and ALENGTH)"},
      {"a component file of 1e30 m", "  IWAVE_MODEL = 3\n  IWAVE_FILE = 'big.txt'",
       "The amplitude 1.0000E+30 m of wave component record 2 of the file big.txt is beyond"},
      {"a frequency range of 0 to 0", "  IWAVE_MODEL = 2\n  IWAVE_FILE = 'zero_range.txt'",
       "The frequency range of the file zero_range.txt begins at 0 rad/s"},
      // An elevation record's bound: the longer of ALENGTH and the longest
      // hull afloat, 500 m.
      {"an elevation-record sample of 1e30 m", "  IWAVE_MODEL = 3\n  IWAVELEV_FILE = 'record.dat'",
       "The elevation 1.0000E+30 m of sample 3 (line 7) of the wave-elevation record record.dat is "
       "beyond"},
      {"a simulator's elevation-record sample of 1e30 m",
       "  IWAVE_MODEL = 3\n  IWAVELEVVREM_FILE = 'vrem.dat'",
       "The elevation -1.0000E+30 m of sample 2 (line 2) of the wave-elevation record vrem.dat is "
       "beyond"},
  };
  TempWorkdir wd("wave_input_runs");
  mesh_example("wigley", "  SEA_DEPTH = 1000.0");
  write_file("empty.swd", "");
  std::mt19937 bytes(66);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(bytes() & 0xff);
  write_file("random.swd", noise);
  write_file("big.txt", "2\n8.0 1.0 180.0 0.0\n6.0 1.0E30 180.0 0.0\n");
  write_file("zero_range.txt", "V3\n4 1\n0.0 0.0\n180.0\n1.0 0.0\n1.0 0.0\n1.0 0.0\n1.0 0.0\n");
  write_file("record.dat", "0 0 0\n180.0\n0 0\n0\n0.0 0.5\n0.5 0.2\n1.0 1.0E30\n1.5 0.1\n");
  write_file("vrem.dat", "0.0 0.5\n0.5 -1.0E30\n1.0 0.2\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_input("wigley", "solve", std::string(c.members) + "\n  FILEMOT = 'wig.mot'");
    EXPECT_EQ(run({"/bin/sh", "-c", "\"$0\" /INPUT=solve 2>stderr.txt", TAVIK_SOLVE_EXE}), 2);
    const std::vector<std::string> listing = read_lines("solve.LIS");
    EXPECT_TRUE(any_line_has(listing, c.message)) << read_all("solve.LIS");
    EXPECT_FALSE(any_line_has(listing, "Floating-point halt"));
    EXPECT_FALSE(any_line_has(read_lines("stderr.txt"), "Floating-point halt"));
    EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
  }
}

}  // namespace
}  // namespace tavik::solve
