// Whole runs of tavik_fourier on broken inputs: each stops with an ERROR
// line naming the file or keyword, a non-zero status and no "FINISHED:
// SUCCESS", and the interface file of an earlier good analysis stays as it
// was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fourier/tests/solver_runs.hpp"
#include "runtime/format.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::read_all;
using tavik::testing::read_lines;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

// Keeps the first records of a series: its head and the steps up to t_end.
void cut_series(const std::string& name, int head_lines, double t_end) {
  const auto lines = read_lines(name);
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (static_cast<int>(k) >= head_lines && std::stod(lines[k]) > t_end) break;
    text += lines[k] + "\n";
  }
  write_file(name, text);
}

// Replaces the value field (columns 47-58) of line L of a ship-parameter
// file.
void set_shippar_field(const std::string& name, size_t L, const std::string& field) {
  auto lines = read_lines(name);
  lines[L - 1] = lines[L - 1].substr(0, 46) + field;
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  write_file(name, text);
}

struct Case {
  const char* what;
  std::function<void()> break_input;
  std::vector<std::string> keywords;
  int status;
  std::vector<std::string> lines;  // in the listing; none: the listing is not started
};

TEST(FourierBrokenInputs, EveryBrokenInputStopsAndKeepsTheEarlierInterfaceFile) {
  const std::string long_name(87, 'r');
  const std::vector<Case> cases = {
      {"a missing series",
       [] { std::filesystem::remove("t12.mot_vel"); },
       {},
       2,
       {"ERROR: t12.mot_vel not found for dataset",
        "ERROR: The analysis of the motions of dataset 2"}},
      {"a FIFO as a series",
       [] {
         std::filesystem::remove("t12.mot_acc");
         ASSERT_EQ(::mkfifo("t12.mot_acc", 0600), 0);
       },
       {},
       2,
       {"ERROR: t12.mot_acc not found for dataset"}},
      {"a record that is no record",
       [] { tavik::testing::replace_line("t12.frc", 3000, "   299.6 force record cut off"); },
       {},
       2,
       {"ERROR: Error reading:t12.frc for dataset",
        "ERROR: The analysis of the forces of dataset 2"}},
      {"a NaN in the window",
       [] {
         tavik::testing::replace_line("t12.mot", 3900, "  389.60  NaN 0.0 0.0 0.0 0.0 0.0 0.0");
       },
       {},
       2,
       {"ERROR: Error reading:t12.mot for dataset"}},
      {"series that end before TMAX",
       [] {
         for (const char* s : {"t12.mot", "t12.mot_vel", "t12.mot_acc"}) cut_series(s, 3, 300.0);
       },
       {},
       2,
       {"ERROR: The series t12.mot ends at 300.000000 s",
        "before the end of its run, TMAX = 400.000000 s."}},
      {"no ship-parameter file",
       [] {
         std::filesystem::copy_file("barge.par", "barge2.par");
         tavik::testing::replace_line("t12.inp", 6,
                                      " FILE_SSG = 'barge.ssg', SHIPPAR = 'none.par'");
       },
       {},
       2,
       {"ERROR: shippar-file not found for dataset number:            2", "SHIPPAR = 'none.par'"}},
      {"an overflowed field",
       [] { set_shippar_field("barge.par", 29, "************"); },
       {},
       2,
       {"ERROR: Corrupt shippar-file for dataset number:            1",
        "line 29 holds no finite number"}},
      {"runs of two hulls",
       [] {
         std::filesystem::copy_file("barge.par", "other.par");
         set_shippar_field("other.par", 13, rt::format("(1PE12.4)", 120.0f));
         tavik::testing::replace_line("t12.inp", 6,
                                      " FILE_SSG = 'barge.ssg', SHIPPAR = 'other.par'");
       },
       {},
       2,
       {"ERROR: Datasets 1 and 2 are runs of different hulls: ship length", "other.par"}},
      {"no cycle",
       [] {},
       {"/CYCLES=0"},
       2,
       {"/CYCLES = 0: the analysis needs at least one cycle."}},
      {"a negative cycle count", [] {}, {"/CYCLES=-1"}, 2, {"/CYCLES = -1"}},
      {"a cycle count that is no number",
       [] {},
       {"/CYCLES=NaN"},
       2,
       {"The value of /CYCLES is no whole number."}},
      {"a zero length scale",
       [] {},
       {"/LENGTH_SCALE=0"},
       2,
       {"/LENGTH_SCALE = 0.00000000: a scale factor must be a positive number."}},
      {"a negative mass scale", [] {}, {"/MASS_SCALE=-1"}, 2, {"/MASS_SCALE = -1.00000000:"}},
      {"a namelist scale of zero",
       [] { write_file("params.inp", "&FOURIER_PARAMETERS MASS_SCALE = 0.0 /\n"); },
       {"/INPUT=params", "/RUNS=barge"},
       2,
       {"MASS_SCALE = 0.00000000:"}},
      {"a run name too long for its listing", [] {}, {"/INPUT=" + long_name}, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkdir dir("fourier_broken");
    testing::write_barge_files();
    testing::write_free_run("t8", 8.0, 0.4);
    testing::write_free_run("t12", 12.0, 0.45);
    write_file("barge.inp", "t8.inp\nt12.inp\n");
    ASSERT_EQ(tavik::testing::run({TAVIK_FOURIER_EXE, "/INPUT=barge"}), 0);
    const std::string good = read_all("bargeG1.QIF");
    ASSERT_NE(good.find("W1MOTION"), std::string::npos);
    const std::string listing = c.keywords.empty() || c.keywords[0].rfind("/INPUT=", 0) != 0
                                    ? "barge.LIS"
                                    : c.keywords[0].substr(7) + ".LIS";
    std::filesystem::remove(listing);
    c.break_input();
    std::vector<std::string> argv{TAVIK_FOURIER_EXE};
    if (c.keywords.empty() || c.keywords[0].rfind("/INPUT=", 0) != 0)
      argv.push_back("/INPUT=barge");
    argv.insert(argv.end(), c.keywords.begin(), c.keywords.end());
    EXPECT_EQ(tavik::testing::run(argv), c.status);
    if (c.lines.empty()) {
      EXPECT_FALSE(std::filesystem::exists(listing));
    } else {
      const auto lines = read_lines(listing);
      for (const std::string& l : c.lines) EXPECT_TRUE(any_line_has(lines, l)) << l;
      EXPECT_FALSE(any_line_has(lines, "FINISHED: SUCCESS"));
    }
    EXPECT_EQ(read_all("bargeG1.QIF"), good);
    EXPECT_FALSE(std::filesystem::exists("paramsG1.QIF"));
  }
}

}  // namespace
}  // namespace tavik::fourier
