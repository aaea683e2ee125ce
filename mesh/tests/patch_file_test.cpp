// The patch file reader: sizes from the first pass, values from the second,
// and the input it refuses.

#include "mesh/patch_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::mesh {
namespace {

using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

PatchFileResult read_text(const std::string& text, PatchData& d) {
  write_file("hull.pln", text);
  rt::OpenSpec open_spec;
  open_spec.file = "hull.pln";
  open_spec.status = rt::FileStatus::Old;
  EXPECT_TRUE(rt::open_unit(11, open_spec).ok());
  const PatchFileResult r = readgeom(11, d);
  (void)rt::close_unit(11);
  return r;
}

std::string curve(int n, float x) {
  std::string s = std::to_string(n) + "\n";
  for (int j = 1; j <= n; ++j)
    s += std::to_string(x) + " " + std::to_string(j) + " " + std::to_string(0.5 * j) + "\n";
  return s;
}

TEST(PatchFile, SizesAndPointsOfAPatchOfThreeCurves) {
  TempWorkdir dir;
  // A title longer than 40 characters, types over two lines, a fourth number
  // on a point line and a patch without curves.
  const std::string text = std::string(60, 'T') + "\n2\n1\n-1\n1\n100.0, 0.0\nfirst patch\n3\n" +
                           curve(5, 30) +
                           "7\n20 1 2 99\n20 2 2\n20 3 2\n20 4 2\n20 5 2\n20 6 2\n20 7 2\n" +
                           curve(6, 10) + "empty patch\n0\n";
  PatchData d;
  const PatchFileResult r = read_text(text, d);
  ASSERT_EQ(r.status, PatchFileStatus::ok) << r.detail;
  EXPECT_EQ(d.npatch, 2);
  EXPECT_EQ(d.ptype(1), 1);
  EXPECT_EQ(d.ptype(2), -1);
  EXPECT_EQ(d.ISYM, 1);
  EXPECT_FLOAT_EQ(d.xFP, 100.0f);
  EXPECT_FLOAT_EQ(d.xAP, 0.0f);
  EXPECT_EQ(d.maxpts, 7);
  EXPECT_EQ(d.maxcurv, 5);
  EXPECT_EQ(d.ncurv(1), 3);
  EXPECT_EQ(d.ncurv(2), 0);
  EXPECT_EQ(d.npts(1, 1), 5);
  EXPECT_EQ(d.npts(2, 1), 7);
  EXPECT_EQ(d.npts(3, 1), 6);
  EXPECT_FLOAT_EQ(d.Y(1, 2, 1), 1.0f);  // the 99 is ignored
  EXPECT_FLOAT_EQ(d.Z(1, 2, 1), 2.0f);
  EXPECT_FLOAT_EQ(d.X(6, 3, 1), 10.0f);
  EXPECT_FLOAT_EQ(d.Z(6, 3, 1), 3.0f);
}

TEST(PatchFile, RefusedInput) {
  struct Case {
    const char* name;
    std::string text;
    PatchFileStatus status;
  } cases[] = {
      {"ends after the types", "t\n1\n1\n", PatchFileStatus::unreadable},
      {"too few curves", "t\n1\n1\n0\n1 0\np\n2\n" + curve(2, 1), PatchFileStatus::unreadable},
      {"too few points", "t\n1\n1\n0\n1 0\np\n1\n3\n1 1 1\n", PatchFileStatus::unreadable},
      {"non-numeric count", "t\none\n", PatchFileStatus::unreadable},
      {"non-numeric point", "t\n1\n1\n0\n1 0\np\n1\n1\n1 y 1\n", PatchFileStatus::unreadable},
      {"251 patches", "t\n251\n", PatchFileStatus::too_many_patches},
      {"types missing", "t\n250\n\n", PatchFileStatus::unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkdir dir;
    PatchData d;
    EXPECT_EQ(read_text(c.text, d).status, c.status);
  }
}

TEST(PatchFile, FailuresAreReportedWithTheErrorStatus) {
  TempWorkdir dir;
  tavik::testing::open_output(6, "listing");
  PatchFileResult r;
  r.status = PatchFileStatus::too_many_patches;
  EXPECT_EQ(tavik::testing::stop_status([&] { report_patch_file_failure(6, r, 251); }), 2);
  (void)rt::close_unit(6);
  const auto lines = tavik::testing::read_lines("listing");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " ERROR: Too many patches");
  EXPECT_NE(lines[1].find("Maximum allowed is"), std::string::npos);
  EXPECT_NE(lines[1].find("250"), std::string::npos);
}

}  // namespace
}  // namespace tavik::mesh
