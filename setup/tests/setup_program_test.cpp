// Whole runs of tavik_setup in a temporary folder: the default road on a
// Wigley half hull (listing, principal particulars against the closed-form
// displacement, journal files), the run-data file choice, and the error stops
// (including the options this build does not provide).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/bspline_filter.hpp"
#include "platform/process.hpp"
#include "runtime/text.hpp"
#include "setup/setup_driver.hpp"
#include "sheet_meshes.hpp"
#include "testing/test_support.hpp"

namespace tavik::setup {
namespace {

namespace fs = std::filesystem;
using tavik::testing::read_lines;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

constexpr double L = 100, B = 10, T = 6.25;

int run_setup(const std::vector<std::string>& args = {}) {
  std::vector<std::string> argv{TAVIK_SETUP_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  const platform::SpawnResult r = platform::run_program(argv);
  EXPECT_TRUE(r.started);
  return r.exit_status;
}

bool has_line(const std::string& file, const std::string& text) {
  for (const auto& l : read_lines(file))
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::string last_line(const std::string& file) {
  const auto lines = read_lines(file);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->find_first_not_of(' ') != std::string::npos) return *it;
  return "";
}

void wigley_mesh() {
  test::write_ssg("wigley.ssg", 1, {test::wigley_sheet(L, B, T, 24, 8)}, "Wigley hull");
}

std::string run_input(const std::string& extra = "") {
  return "&TAVIK_INP\n  ALENGTH = 100.0\n  FILE_SSG = 'wigley.ssg'\n  FILEJOU = 'wigley'\n" + extra +
         "/\n";
}

// The value printed on a "PRINCIPAL PARTICULARS" line.
double particular(const std::string& label) {
  for (const auto& l : read_lines("setup.LIS"))
    if (l.find(label) != std::string::npos) return std::stod(l.substr(l.find(':') + 1));
  ADD_FAILURE() << label << " not listed";
  return 0;
}

TEST(SetupProgram, DefaultRunWritesListingAndJournals) {
  TempWorkdir wd;
  wigley_mesh();
  write_file("setup.inp", run_input());
  EXPECT_EQ(run_setup(), 0);
  EXPECT_TRUE(has_line("setup.LIS", "GRID INFORMATION"));
  EXPECT_TRUE(has_line("setup.LIS", "Sheet#    NP1     NP2       NP      KP      MP"));
  EXPECT_TRUE(has_line("setup.LIS", "Setting up the boundary integral equation ..."));
  EXPECT_TRUE(has_line("setup.LIS", "Solving for the base-flow..."));
  EXPECT_TRUE(has_line("setup.LIS", "Setup completed successfully."));
  EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");
  // Wigley hull: displacement 4/9 L B T, waterline length L, beam B, draft T
  // (flat panels inscribed in the hull: volume within 1 %).
  EXPECT_NEAR(particular("Displacement"), 4.0 / 9.0 * L * B * T, 0.01 * 4.0 / 9.0 * L * B * T);
  EXPECT_NEAR(particular("Waterline Length"), L, 1e-3 * L);
  EXPECT_NEAR(particular("Waterline Beam"), B, 1e-3 * B);
  EXPECT_NEAR(particular("Maximum Draft"), T, 1e-3 * T);
  // Half body: the antisymmetric journal too. 26 x 10 unknowns, 7 reals each
  // in the one base-flow record.
  for (const char* ext : {".jou1", ".jou1a", ".jou2", ".jou3", ".jou4"})
    EXPECT_TRUE(fs::exists(std::string("wigley") + ext)) << ext;
  EXPECT_EQ(fs::file_size("wigley.jou3"), 8u + 7u * 4u * 26u * 10u);
}

TEST(SetupProgram, RunDataFileNamedLikeTheRunIsPreferred) {
  TempWorkdir wd;
  wigley_mesh();
  write_file("case", run_input("  B_FILTER = T\n"));
  write_file("case.inp", "&TAVIK_INP\n  FILE_SSG = 'missing.ssg'\n/\n");
  EXPECT_EQ(run_setup({"/INPUT=case"}), 0);
  EXPECT_EQ(last_line("case.LIS"), " FINISHED: SUCCESS");
  // B_FILTER without free-surface sheets: the filter list of .jou2 ends with
  // a count of 0 and an empty record.
  const std::string jou2 = tavik::testing::read_all("wigley.jou2");
  ASSERT_GE(jou2.size(), 20u);
  const std::string tail = jou2.substr(jou2.size() - 20);
  const unsigned char expected[20] = {4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(tail, std::string(reinterpret_cast<const char*>(expected), 20));
  EXPECT_TRUE(has_line("case.LIS", "Cpu time used for creating b-spline filter"));
}

TEST(SetupProgram, FiltersOfTheFreeSurfaceSheets) {
  TempWorkdir wd;
  // the hull and two free-surface sheets of 7 x 7 and 8 x 6 coefficients
  test::write_ssg("wigley.ssg", 1,
                  {test::wigley_sheet(L, B, T, 24, 8), test::flat_sheet(60, 0, 5, 5, 5, 5),
                   test::flat_sheet(-90, 0, 5, 5, 6, 4)},
                  "Wigley hull and free surface");
  write_file("setup.inp", run_input("  B_FILTER = T\n  H1 = 2\n  H2 = 2\n"));
  ASSERT_EQ(run_setup(), 0);
  EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");

  // .jou2 ends with the count and the two names, 200 characters each
  const std::string jou2 = tavik::testing::read_all("wigley.jou2");
  const std::string names = rt::fixed("wigley.jou05", 200) + rt::fixed("wigley.jou06", 200);
  ASSERT_GE(jou2.size(), 12u + 408u);
  EXPECT_EQ(jou2.substr(jou2.size() - 404, 400), names);
  EXPECT_EQ(jou2.substr(jou2.size() - 420 + 4, 4), std::string("\2\0\0\0", 4));

  // Each file holds its sheet's projection onto the coarse splines: the
  // trace is the number of coarse functions, (np + h - 3) / h + 2 a side.
  const struct {
    const char* file;
    int32_t n, rank;
  } filters[] = {{"wigley.jou05", 49, 5 * 5}, {"wigley.jou06", 48, 5 * 4}};
  for (const auto& f : filters) {
    SCOPED_TRACE(f.file);
    geometry::bspline_filter_2d fmat;
    geometry::read_bspline_filter_2D(6, 90, f.file, fmat);
    ASSERT_EQ(fmat.ityp, 1);
    ASSERT_EQ(fmat.n, f.n);
    double trace = 0;
    for (int32_t i = 1; i <= f.n; ++i) trace += fmat.f(i, i);
    EXPECT_NEAR(trace, f.rank, 1e-4 * f.n);  // float least squares, a few hundred epsilons each
  }

  // A factor outside the table stops at the first free-surface sheet.
  fs::remove("setup.LIS");
  write_file("setup.inp", run_input("  FILESTATUS = 'replace'\n  B_FILTER = T\n  H1 = 2\n  H2 = 11\n"));
  EXPECT_EQ(run_setup(), support::error_stop_status);
  EXPECT_TRUE(has_line("setup.LIS", "[create_bspline_filter_2D]"));
  EXPECT_TRUE(has_line("setup.LIS", "ERROR: The requested filter is not implemented, hfac=          11"));
  EXPECT_FALSE(has_line("setup.LIS", "FINISHED: SUCCESS"));
}

TEST(SetupProgram, ErrorStopsNameTheirCause) {
  struct Case {
    const char* what;
    std::string input;        // "" = no run input at all
    bool old_journals;        // leave journal files of an earlier run
    std::string message;
  };
  const Case cases[] = {
      {"no run input", "", false, "ERROR: The input file setup.inp does not exist!!!"},
      {"mesh missing", "&TAVIK_INP\n  FILE_SSG = 'none.ssg'\n/\n", false,
       "ERROR: Unable to open mesh ssg file"},
      {"journals exist, status new", run_input(), true, "ERROR: Could not open jou-file"},
      {"control surface from a missing T7304.FEM", run_input("  INFWADD = 1\n  RELOADFEM = T\n"),
       false, "ERROR: File of T7304.FEM not found"},
      {"box control surface", run_input("  INFWADD = 1\n"), false, "is not provided by this build"},
      {"user off-body points", run_input("  NOFFUDF = 1\n  XOFF(1) = 60.\n"), false,
       "ERROR: The off-body points"},
      {"edge equations out of range", run_input("  INFORDER = 0\n  INFBND = 5\n"), false,
       "ERROR: INFBND = 5 selects no edge equations"},
      {"mode derivatives", run_input("  IFSBC = 3\n"), false, "(IFSBC = 3) is not provided"},
      {"base-flow method", run_input("  INFNMR = 2\n"), false, "ERROR: INFNMR = 2 has no meaning"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempWorkdir wd;
    wigley_mesh();
    if (!c.input.empty()) write_file("setup.inp", c.input);
    if (c.old_journals)
      for (const char* ext : {".jou1", ".jou1a", ".jou2", ".jou3", ".jou4"})
        write_file(std::string("wigley") + ext, "old");
    EXPECT_EQ(run_setup(), support::error_stop_status);
    EXPECT_TRUE(has_line("setup.LIS", c.message)) << last_line("setup.LIS");
    EXPECT_FALSE(has_line("setup.LIS", "FINISHED: SUCCESS"));
  }
}

TEST(SetupDriverSteps, DepthImagesAndFilterNames) {
  // depth 10 m, waterline 100 m at ALENGTH 100: 5 * 1.0 <= n * 0.1 first at 50
  EXPECT_EQ(n_kernel_for_depth(0.1f, 1.0f, 0), 50);
  EXPECT_EQ(n_kernel_for_depth(0.1f, 1.0f, 7), 7);   // given
  EXPECT_EQ(n_kernel_for_depth(-1.0f, 1.0f, 7), 0);  // infinite depth
  EXPECT_EQ(n_kernel_for_depth(3.0f, 1.0f, 0), 2);
  EXPECT_EQ(n_kernel_for_depth(100.0f, 1.0f, 0), 1);
  EXPECT_EQ(rt::trim_right(filter_file_name("run", 1)), "run.jou05");
  EXPECT_EQ(rt::trim_right(filter_file_name("run", 7)), "run.jou11");
  EXPECT_EQ(build_date_text("Mar  7 2025"), "07-MAR-2025");
}

}  // namespace
}  // namespace tavik::setup
