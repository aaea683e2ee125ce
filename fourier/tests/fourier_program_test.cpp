// Whole runs of tavik_fourier in a temporary folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::read_lines;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

// Until the solver runs are read, a run stops after its parameters with
// the "not provided" line and status 2, never a success.
TEST(FourierProgram, StopsAfterTheParametersUntilTheRunsAreRead) {
  TempWorkdir dir("fourier_program");
  write_file("barge.inp", "run1.inp\n");
  EXPECT_EQ(tavik::testing::run({TAVIK_FOURIER_EXE, "/INPUT=barge", "/T1=25"}), 2);
  const auto lines = read_lines("barge.LIS");
  EXPECT_TRUE(any_line_has(lines, "input=barge"));
  EXPECT_TRUE(any_line_has(lines, "Rigid body motions from acceleration time records"));
  EXPECT_TRUE(any_line_has(lines, "is not provided by this build."));
  EXPECT_FALSE(any_line_has(lines, "FINISHED: SUCCESS"));
  EXPECT_EQ(tavik::testing::stray_files(), std::vector<std::string>{});
}

TEST(FourierProgram, MissingRunListStopsWithItsName) {
  TempWorkdir dir("fourier_program_missing");
  EXPECT_EQ(tavik::testing::run({TAVIK_FOURIER_EXE}), 2);  // run name "fourier"
  EXPECT_TRUE(any_line_has(read_lines("fourier.LIS"), "fourier.inp does not exist"));
}

}  // namespace
}  // namespace tavik::fourier
