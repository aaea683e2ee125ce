#include "solve/output/sectional_load_files.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::CapturedUnit;
using testing::read_lines;
using testing::stop_status;
using testing::TempWorkdir;

std::vector<double> numbers(const std::string& line) {
  std::istringstream s(line);
  std::vector<double> v;
  double x;
  while (s >> x) v.push_back(x);
  return v;
}

// A run of ncut x-cuts whose loads are (c, 10 c, 100 c, ...) scaled by the
// component number, written once at t = 2 (ALENGTH 4, GRAV 1, DENSITY 2:
// forces times 128, moments times 512, the time times 2).
struct LoadFiles : ::testing::Test {
  TempWorkdir work{"load_files"};
  CapturedUnit listing{6, "listing"};
  LoadFileSettings s;
  LoadFileUnits units;
  std::vector<float> points, total, parts;
  LoadFileScales scales{4, 1, 2};

  void configure(int32_t ncut, int32_t IFORM, std::string FILLD = "run") {
    s.IFORM = IFORM;
    s.FILLD = FILLD;
    s.nload = {ncut, 0, 0};
    s.nstep = 100;
    s.FILESTATUS = "replace";
    points.assign(3 * static_cast<size_t>(ncut), 0.0f);
    total.assign(6 * static_cast<size_t>(ncut), 0.0f);
    parts.assign(6 * static_cast<size_t>(ncut) * 40, 0.0f);
    for (int32_t c = 1; c <= ncut; ++c) {
      points[static_cast<size_t>(3 * (c - 1))] = 0.25f * c;
      for (int l = 0; l < 6; ++l) {
        total[static_cast<size_t>(6 * (c - 1) + l)] =
            static_cast<float>(c) * std::pow(10.0f, static_cast<float>(l));
        for (int j = 1; j <= 40; ++j)
          parts[static_cast<size_t>(l + 6 * ((c - 1) + ncut * (j - 1)))] =
              j * total[static_cast<size_t>(6 * (c - 1) + l)];
      }
    }
  }
  void write() {
    OPEN_LOAD_FILES(s, units);
    std::array<LoadGroupRecord, 3> g{};
    g[0] = LoadGroupRecord{s.nload[0], points.data(), total.data(), parts.data()};
    WRITE_LOADS(s, units, s.FILEWP == "0" ? 0 : 60, 2.0f, true, scales, LoadBoxPlacement{}, g);
    close_load_units();
  }
  void close_load_units() {
    for (int32_t u = 30; u <= 999; ++u)
      if (u != 123 && rt::is_open(u)) (void)rt::close_unit(u);
  }
  void TearDown() override { close_load_units(); }
};

// The compact layout of five cuts: one header line, then the time and cuts
// 1-2, then 14 blanks and cuts 3-4, then 14 blanks and cut 5.
TEST_F(LoadFiles, CompactLayoutFiveCuts) {
  configure(5, 1);
  s.ILOUT[17] = 1;
  write();
  const auto lines = read_lines("run_x_total.ld");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "TITLE= \"" + rt::fixed("run_x_total.ld", 200) + "\"");
  EXPECT_EQ(lines[1].size(), 14u + 12 * 20);
  EXPECT_EQ(lines[2].substr(0, 14), std::string(14, ' '));
  EXPECT_EQ(lines[3].size(), 14u + 6 * 20);
  EXPECT_EQ(lines[1].substr(0, 14), "      4.000000");
  EXPECT_EQ(lines[1].substr(14, 20), "    1.2800000000E+02");
  const auto cut5 = numbers(lines[3]);
  ASSERT_EQ(cut5.size(), 6u);
  EXPECT_DOUBLE_EQ(cut5[2], 5 * 100 * 128.0);
  EXPECT_DOUBLE_EQ(cut5[5], 5 * 1e5 * 512.0);
  const auto hstat = read_lines("run_x_hstat.ld");
  ASSERT_EQ(hstat.size(), 4u);
  EXPECT_DOUBLE_EQ(numbers(hstat[1])[1], 17 * 128.0);
  EXPECT_FALSE(std::filesystem::exists("run_x_inertia.ld"));
}

// The Tecplot layout of three cuts: three header lines, a record of 167
// characters per cut with the cut's input coordinates.
TEST_F(LoadFiles, TecplotLayoutThreeCuts) {
  configure(3, 0);
  write();
  const auto lines = read_lines("run_x_total.ld");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "TITLE= \"run_x_total.ld\"");
  EXPECT_EQ(lines[1], " VARIABLES= TIME X Y Z F1 F2 F3 F4 F5 F6");
  EXPECT_EQ(numbers(lines[2].substr(lines[2].find('=') + 1,
                                    lines[2].find('J') - lines[2].find('=') - 1))[0],
            3);
  for (int c = 1; c <= 3; ++c) {
    const std::string& r = lines[static_cast<size_t>(2 + c)];
    EXPECT_EQ(r.size(), 167u);
    const auto v = numbers(r);
    ASSERT_EQ(v.size(), 10u);
    EXPECT_DOUBLE_EQ(v[1], 0.25 * c * 4);
    EXPECT_DOUBLE_EQ(v[6], c * 100 * 128.0);
  }
  EXPECT_EQ(lines[3].substr(14, 11), "  1.000E+00");
}

// FILLD "0" still writes the total files, named after "0", and no
// component file; IFORM 2 opens them and leaves them empty.
TEST_F(LoadFiles, ZeroStemAndTheEmptyLayout) {
  configure(2, 2, "0");
  write();
  EXPECT_TRUE(read_lines("0_x_total.ld").empty());
  EXPECT_EQ(testing::stray_files().size(), 0u);
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_TRUE(e.path().filename() == "0_x_total.ld" || e.path().filename() == "listing")
        << e.path();
}

// Twelve x-cuts: 36 plot labels and one record of 37 values a step.
TEST_F(LoadFiles, PlotFileOfTwelveCuts) {
  configure(12, 1);
  s.FILEWP = "wave";
  s.window_first = 1, s.window_last = 10;
  write();
  const auto lines = read_lines("wave_loads345.plt");
  ASSERT_GE(lines.size(), 38u);
  EXPECT_EQ(numbers(lines[0]), (std::vector<double>{36, 10}));
  EXPECT_EQ(lines[1], "t_vert.shearforce_1");
  EXPECT_EQ(lines[12], "t_vert.shearforce_12");
  EXPECT_EQ(lines[13], "torsionmoment_1");
  EXPECT_EQ(lines[36], "bendingmoment_12");
  std::string rest;
  for (size_t i = 37; i < lines.size(); ++i) rest += lines[i] + " ";
  const auto v = numbers(rest);
  ASSERT_EQ(v.size(), 37u);
  EXPECT_DOUBLE_EQ(v[0], 4.0);
  EXPECT_DOUBLE_EQ(v[1], 100 * 128.0);        // F3 of cut 1
  EXPECT_DOUBLE_EQ(v[13], 1000 * 512.0);      // M1 of cut 1
  EXPECT_DOUBLE_EQ(v[36], 12 * 1e4 * 512.0);  // M2 of cut 12
}

// A full disk while the records are written is an error stop naming the
// failure, never a silent loss.
TEST_F(LoadFiles, FailedWriteIsAnErrorStop) {
  configure(3, 1);
  rt::inject_write_failure({300, "_total.ld", ENOSPC});
  const int32_t status = stop_status([&] {
    OPEN_LOAD_FILES(s, units);
    // Each record goes to the file as it is written, as on a full disk.
    ASSERT_TRUE(rt::set_flush_each_record(units.total[0], true).ok());
    std::array<LoadGroupRecord, 3> g{};
    g[0] = LoadGroupRecord{s.nload[0], points.data(), total.data(), parts.data()};
    WRITE_LOADS(s, units, 0, 2.0f, true, scales, LoadBoxPlacement{}, g);
  });
  rt::inject_write_failure({-1, "", ENOSPC});
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(testing::any_line_has(listing.lines(), "ERROR: Not able to write into file."));
}

}  // namespace
}  // namespace tavik::solve
