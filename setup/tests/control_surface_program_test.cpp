// Whole runs of tavik_setup that build a control surface (INFWADD = 1) and
// stop after it (OUTPUTCSONLY) on the Wigley hull placed by a loading
// condition: both generated routes end complete with "T7304.FEM" in input
// coordinates and no journal, the next run reloads the file (RELOADFEM), and
// a full disk fails the run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "sheet_meshes.hpp"
#include "testing/test_support.hpp"

namespace tavik::setup {
namespace {

namespace fs = std::filesystem;
using tavik::testing::any_line_has;
using tavik::testing::last_line;
using tavik::testing::read_lines;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

constexpr double L = 100, B = 10, T = 6.25;

int run_setup(const std::string& env = "") {
  const platform::SpawnResult r =
      env.empty() ? platform::run_program({TAVIK_SETUP_EXE})
                  : platform::run_program({"/usr/bin/env", env, TAVIK_SETUP_EXE});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(tavik::testing::stray_files(), std::vector<std::string>{});
  return r.exit_status;
}

// The hull in its mesh frame, placed at x + 50 m and z + 6.25 m in the input
// frame, with a free-surface sheet beside it.
void placed_wigley() {
  test::write_ssg("wigley.ssg", 1,
                  {test::wigley_sheet(L, B, T, 24, 8), test::flat_sheet(-100, 20, 20, 20, 10, 4)},
                  "Wigley hull");
  tavik::testing::replace_line("wigley.ssg", 5, "  50.0  0.0  6.25  0.0  0.0  0.0");
}

std::string run_input(const std::string& extra) {
  return "&TAVIK_INP\n  ALENGTH = 100.0\n  FILE_SSG = 'wigley.ssg'\n  FILEJOU = 'wigley'\n"
         "  INFWADD = 1\n  OUTPUTCSONLY = T\n" +
         extra + "/\n";
}

const std::string box = "  CSDIMFACTOR = 1.2, 1.6, 1.5, 1.1\n";
const std::string cut_levels = "  CSNOELM = 20, 5, 1\n  CSDIMFACTOR = 0.5, 1.0, 1.5, 1.1\n";

TEST(ControlSurfaceProgram, GeneratedSurfaceOnlyRunsEndComplete) {
  for (const std::string& route : {box, cut_levels}) {
    SCOPED_TRACE(route);
    TempWorkdir wd;
    placed_wigley();
    write_file("setup.inp", run_input(route));
    EXPECT_EQ(run_setup(), 0);
    const std::vector<std::string> listing = read_lines("setup.LIS");
    EXPECT_TRUE(any_line_has(listing, "INFO: Output control surface mesh only."));
    EXPECT_TRUE(any_line_has(listing, "      Tavik SETUP is terminated."));
    EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");
    EXPECT_FALSE(fs::exists("wigley.jou1"));
    // Input coordinates: the surface's top at z = 6.25 m (the mean free
    // surface of the input frame), none above it, and its ends beyond the
    // hull's, which lies between x = 0 and 100 m.
    double zmax = -1e9, xmin = 1e9, xmax = -1e9;
    for (const std::string& l : read_lines("T7304.FEM"))
      if (l.starts_with("GCOORD")) {
        zmax = std::max(zmax, std::stod(l.substr(56, 16)));
        xmin = std::min(xmin, std::stod(l.substr(24, 16)));
        xmax = std::max(xmax, std::stod(l.substr(24, 16)));
      }
    EXPECT_NEAR(zmax, 6.25, 1e-5);  // 8 digits of the card values
    EXPECT_LT(xmin, 0.0);
    EXPECT_GT(xmax, 100.0);
  }
}

// The number on the reader's listing line that ends with the text.
int listed_count(const std::string& text) {
  for (const std::string& l : read_lines("setup.LIS"))
    if (l.find(text) != std::string::npos) {
      const size_t end = l.find(text);
      const size_t start = l.find_last_of(' ', end - 2);
      return std::stoi(l.substr(start + 1, end - start - 1));
    }
  return -1;
}

// OUTPUTCSONLY, then RELOADFEM of the written file in a second run: the
// reader takes every element back and finds the waterline (the same surface
// in numbers is checked in the control-surface tests); a file the toolkit
// cannot read stops the run naming it.
TEST(ControlSurfaceProgram, AWrittenSurfaceReloadsInTheNextRun) {
  for (const std::string& route : {box, cut_levels}) {
    SCOPED_TRACE(route);
    TempWorkdir wd;
    placed_wigley();
    write_file("setup.inp", run_input(route));
    ASSERT_EQ(run_setup(), 0);
    int elements = 0;
    for (const std::string& l : read_lines("T7304.FEM")) elements += l.starts_with("GELMNT1");
    write_file("setup.inp", run_input(route + "  RELOADFEM = T\n"));
    EXPECT_EQ(run_setup(), 0);
    EXPECT_TRUE(
        any_line_has(read_lines("setup.LIS"), "Reading data from predefined control surface"));
    EXPECT_FALSE(any_line_has(read_lines("setup.LIS"), "ERROR"));  // the toolkit closed cleanly
    EXPECT_EQ(listed_count("plane surface elements identified!"), elements);
    if (route == box) {
      EXPECT_EQ(listed_count("waterline segments and"), 20);  // 2 quarters of 10
    }
    EXPECT_GT(listed_count("waterline segments and"), 0);
    EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");
  }
  TempWorkdir wd;
  placed_wigley();
  write_file("T7304.FEM", "not a card file\n");
  write_file("setup.inp", run_input(box + "  RELOADFEM = T\n"));
  EXPECT_EQ(run_setup(), support::error_stop_status);
  const std::vector<std::string> listing = read_lines("setup.LIS");
  EXPECT_TRUE(any_line_has(listing, "ERROR: Detected in gencs_fromfem:"));
  EXPECT_TRUE(any_line_has(listing, "T7304.FEM could not be read"));
}

// The bundled Wigley example as the mesh program meshes it (placed by its
// loading condition, a free-surface sheet beside it): each generated route,
// then its file read back.
TEST(ControlSurfaceProgram, WigleyExampleOnEveryRoute) {
  TempWorkdir wd;
  fs::copy(fs::path(TAVIK_EXAMPLES) / "wigley", wd.dir(), fs::copy_options::recursive);
  ASSERT_EQ(tavik::testing::run({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  const std::string input = tavik::testing::read_all("setup.inp");
  for (const std::string& route : {box, cut_levels}) {
    SCOPED_TRACE(route);
    const std::string with = "  INFWADD = 1\n  OUTPUTCSONLY = T\n" + route;
    write_file("setup.inp", input.substr(0, input.rfind('/')) + with + "/\n");
    EXPECT_EQ(run_setup(), 0);
    EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");
    write_file("setup.inp", input.substr(0, input.rfind('/')) + with + "  RELOADFEM = T\n/\n");
    EXPECT_EQ(run_setup(), 0);
    EXPECT_GT(listed_count("plane surface elements identified!"), 0);
    EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");
  }
}

// Without OUTPUTCSONLY the run goes on from the surface to its off-body points
// and ends complete on either generated route: the point list and every
// off-body journal are written beside the hull's journals.
TEST(ControlSurfaceProgram, AWholeRunGoesOnToTheSurfacePoints) {
  TempWorkdir wd;
  fs::copy(fs::path(TAVIK_EXAMPLES) / "wigley", wd.dir(), fs::copy_options::recursive);
  ASSERT_EQ(tavik::testing::run({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  const std::string input = tavik::testing::read_all("setup.inp");
  for (const std::string& route : {box, cut_levels}) {
    SCOPED_TRACE(route);
    write_file("setup.inp", input.substr(0, input.rfind('/')) + "  INFWADD = 1\n" + route + "/\n");
    EXPECT_EQ(run_setup(), 0);
    EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");
    for (const char* f : {"T7304.FEM", "xoffbody.lis", "wigley.jouxoff", "wigley.jou1off",
                          "wigley.jou1aoff", "wigley.jou2off", "wigley.jou3off", "wigley.jou1"}) {
      SCOPED_TRACE(f);
      EXPECT_TRUE(fs::exists(f) && fs::file_size(f) > 0);
    }
  }
}

TEST(ControlSurfaceProgram, AFullDiskFailsTheRunNamingTheCardFile) {
  TempWorkdir wd;
  placed_wigley();
  write_file("setup.inp", run_input(box));
  write_file("T7304.FEM", "earlier surface\n");
  EXPECT_EQ(run_setup(std::string(support::disk_full_variable) + "=2000:T7304.FEM"),
            support::error_stop_status);
  EXPECT_TRUE(any_line_has(read_lines("setup.LIS"), "T7304.FEM"));
  EXPECT_FALSE(any_line_has(read_lines("setup.LIS"), "FINISHED: SUCCESS"));
  EXPECT_EQ(tavik::testing::read_all("T7304.FEM"), "earlier surface\n");
}

}  // namespace
}  // namespace tavik::setup
