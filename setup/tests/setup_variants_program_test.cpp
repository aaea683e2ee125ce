// Whole runs of tavik_setup with the column-wise equations (INFORDER = 0)
// and the numerical panel integration (INFMETH > 0): each ends in
// "FINISHED: SUCCESS" with exit status 0, and a run of the column-wise
// equations of the same expansion writes the row-wise run's journals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "sheet_meshes.hpp"
#include "testing/test_support.hpp"

namespace tavik::setup {
namespace {

namespace fs = std::filesystem;

// The programs run on one thread each: the test suite runs many at once.
struct SingleThreaded : ::testing::Environment {
  void SetUp() override {
    setenv("OMP_NUM_THREADS", "1", 1);
    setenv("OPENBLAS_NUM_THREADS", "1", 1);
  }
};
const auto* const single_threaded = ::testing::AddGlobalTestEnvironment(new SingleThreaded);
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

using ::tavik::testing::last_line;
using ::tavik::testing::run;

// The reals of an unformatted sequential file, record markers skipped.
std::vector<float> reals_of(const std::string& file) {
  const std::string b = read_all(file);
  std::vector<float> out;
  size_t pos = 0;
  while (pos + 4 <= b.size()) {
    uint32_t len;
    std::memcpy(&len, b.data() + pos, 4);
    if (pos + 8 + len > b.size()) break;
    const size_t n = len / 4;
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, b.data() + pos + 4, n * 4);
    pos += 8 + len;
  }
  return out;
}

// Largest difference over the largest value.
double relative_difference(const std::vector<float>& a, const std::vector<float>& b) {
  EXPECT_EQ(a.size(), b.size());
  double big = 0, diff = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    big = std::max(big, double(std::fabs(a[i])));
    diff = std::max(diff, double(std::fabs(a[i] - b[i])));
  }
  return big > 0 ? diff / big : diff;
}

TEST(SetupVariantsProgram, ColumnWiseEquationsOnAWigleyHullOfTwoSheets) {
  // INFINVS = -1: ".jou2" holds the inverse times the operator, which does
  // not depend on how the rows were scaled; against the row-wise run of the
  // same expansion (INFMETH 0) it agrees to float rounding of the
  // integrals, amplified by the condition of the system (3e-4 of its
  // largest entry, 1.1e-4 seen on the bundled Wigley hull). The velocity
  // records are the same records. With INFBND = 0 the two sheets meet at
  // midship under continuity conditions. (The bundled Wigley hull and box
  // barge run the same way in 1.5 and 3 s; too long for the sanitizer build.)
  TempWorkdir wd;
  const auto half = [](bool fore) {
    test::Sheet s = test::wigley_sheet(100, 10, 6.25, 16, 5);
    const auto whole = s.point;
    s.I = 8;
    s.point = [whole, fore](int p, int q, double x[3]) { whole(fore ? p + 8 : p, q, x); };
    return s;
  };
  test::write_ssg("two.ssg", 1, {half(false), half(true)}, "Wigley in two sheets");
  struct Case {
    const char* members;
    bool continuity;
  };
  const Case cases[] = {{"  INFORDER = 1\n  INFMETH = 0\n  INFINVS = -1\n", false},
                        {"  INFORDER = 0\n  INFBND = 1\n  INFINVS = -1\n", false},
                        {"  INFORDER = 0\n  INFBND = 0\n", true}};
  std::vector<float> jou2, jou4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    write_file("setup.inp", std::string("&TAVIK_INP\n  ALENGTH = 100.0\n  FILE_SSG = 'two.ssg'\n"
                                        "  FILEJOU = 'two'\n  FILESTATUS = 'replace'\n") +
                                c.members + "/\n");
    EXPECT_EQ(run({TAVIK_SETUP_EXE}), 0);
    EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");
    EXPECT_EQ(fs::exists("connectivity.info"), c.continuity);
    fs::remove("connectivity.info");
    const std::vector<float> j2 = reals_of("two.jou2"), j4 = reals_of("two.jou4");
    for (float v : j2) ASSERT_TRUE(std::isfinite(v));
    if (c.continuity) continue;
    if (jou2.empty()) {
      jou2 = j2;
      jou4 = j4;
    } else {
      EXPECT_LT(relative_difference(jou2, j2), 3e-4);
      // The velocity records carry the norms of their rows, whose elements
      // the two assemblies sum in another order: the antisymmetric rows'
      // norms part by some 1e-5 (measured 7e-6).
      EXPECT_LT(relative_difference(jou4, j4), 3e-5);
    }
  }
}

TEST(SetupVariantsProgram, NumericalPanelIntegrationWithEitherEquationSetUp) {
  // A small half hull (one sheet of 5 x 5 panels, its sections kept clear
  // of the centre plane): every cubature with the row-wise and the
  // column-wise equations, and the distance-class rules, at finite depth
  // too; the systems of the three cubatures agree to their tolerance (1e-4
  // relative per integral, 2e-3 after the solve).
  TempWorkdir wd;
  test::Sheet hull;
  hull.I = hull.J = 5;
  hull.point = [](int p, int q, double x[3]) {
    const double xx = -50 + 100.0 * p / 5, z = -6.25 * std::cos(0.5 * M_PI * q / 5);
    x[0] = xx;
    x[1] = 15 * (1 - 0.6 * std::pow(xx / 50, 2)) * (1 - 0.6 * std::pow(z / 6.25, 2));
    x[2] = z;
  };
  test::write_ssg("small.ssg", 1, {hull}, "small barge-like hull");
  struct Case {
    int INFORDER, INFMETH;
    float depth;
  };
  const Case cases[] = {{1, 1, -1}, {1, 2, -1}, {1, 3, -1}, {0, 1, -1}, {0, 2, -1},
                        {0, 3, -1}, {0, 0, -1}, {0, 3, 20}, {0, 0, 20}};
  std::vector<float> reference[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "INFORDER " << c.INFORDER << " INFMETH " << c.INFMETH << " depth " << c.depth);
    write_file("setup.inp",
               "&TAVIK_INP\n  ALENGTH = 100.0\n  FILE_SSG = 'small.ssg'\n  FILEJOU = 'small'\n"
               "  FILESTATUS = 'replace'\n  INFINVS = -1\n  INFORDER = " +
                   std::to_string(c.INFORDER) + "\n  INFMETH = " + std::to_string(c.INFMETH) +
                   "\n  SEA_DEPTH = " + std::to_string(c.depth) + "\n/\n");
    EXPECT_EQ(run({TAVIK_SETUP_EXE}), 0);
    EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");
    const std::vector<float> j2 = reals_of("small.jou2");
    for (float v : j2) ASSERT_TRUE(std::isfinite(v));
    if (c.depth < 0 && c.INFMETH > 0) {
      std::vector<float>& ref = reference[c.INFORDER];
      if (ref.empty())
        ref = j2;
      else
        EXPECT_LT(relative_difference(ref, j2), 2e-3);
    }
  }
}

}  // namespace
}  // namespace tavik::setup
