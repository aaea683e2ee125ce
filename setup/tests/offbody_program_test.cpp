// Whole runs of tavik_setup with off-body points and the mode step: the
// Wigley example with points of all three classes and IFSBC = 3 (journals
// read back record by record), and a half-immersed sphere whose ".jou3off"
// carries the closed-form double-body flow.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sheet_meshes.hpp"
#include "testing/test_support.hpp"

namespace tavik::setup {
namespace {

namespace fs = std::filesystem;
using ::tavik::testing::last_line;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

// The records of an unformatted sequential file as 4-byte words.
std::vector<std::vector<int32_t>> records(const std::string& name) {
  const std::string b = read_all(name);
  std::vector<std::vector<int32_t>> out;
  size_t pos = 0;
  while (pos + 8 <= b.size()) {
    int32_t len = 0;
    std::memcpy(&len, b.data() + pos, 4);
    std::vector<int32_t> w(static_cast<size_t>(len) / 4);
    std::memcpy(w.data(), b.data() + pos + 4, static_cast<size_t>(len));
    out.push_back(w);
    pos += 8 + static_cast<size_t>(len);
  }
  EXPECT_EQ(pos, b.size()) << name;
  return out;
}

float real(int32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// Counts of a ".jouxoff" file: points per class, evaluation points and
// support panels (records 1, 2, 4, 9 of the layout; half body).
struct Jouxoff {
  int32_t noffpts = 0, noff_pot = 0, noff_interp = 0, noff_pan = 0;
  int32_t n_class[4] = {0, 0, 0, 0};
};
Jouxoff read_jouxoff(const std::string& name, int32_t NOFFUDF, bool half) {
  const auto r = records(name);
  Jouxoff j;
  size_t k = 0;
  j.noffpts = r.at(k++).at(0);
  for (int32_t o = 0; o < j.noffpts; ++o) ++j.n_class[r.at(k++).at(0)];
  if (half) k += NOFFUDF;
  j.noff_pot = r.at(k++).at(0);
  k += j.noff_pot;
  j.noff_interp = r.at(k++).at(0);
  k += j.noff_interp * (half ? 2 : 1);
  j.noff_pan = r.at(k++).at(0);
  k += j.noff_pan;
  EXPECT_EQ(r.at(k++).at(0), 0);  // INFWADD, nothing after it
  EXPECT_EQ(k, r.size());
  return j;
}

TEST(OffbodyProgram, WigleyWithPointsOfEveryClassAndTheModeStep) {
  TempWorkdir wd;
  fs::copy(fs::path(TAVIK_EXAMPLES) / "wigley", wd.dir(), fs::copy_options::recursive);
  ASSERT_EQ(run({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  // Input frame: keel at z = 0, water line at z = 6.25 m. Deep, on the
  // free surface, 0.5 m below it (near) and 3 m below it beside the hull.
  write_file("setup.inp",
             "&TAVIK_INP\n  ALENGTH = 100.0\n  FILE_SSG = 'wigley.ssg'\n  FILEJOU = 'wigley'\n"
             "  FILESTATUS = 'replace'\n  IFSBC = 3\n  NOFFUDF = 4\n"
             "  XOFF = 10.0, 10.0, 10.0, 0.0\n  YOFF = 20.0, -20.0, 20.0, 15.0\n"
             "  ZOFF = -23.75, 6.25, 5.75, 3.25\n/\n");
  ASSERT_EQ(run({TAVIK_SETUP_EXE, "/INPUT=setup"}), 0);
  EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");
  EXPECT_EQ(tavik::testing::stray_files(), std::vector<std::string>{});
  const auto lines = read_lines("setup.LIS");
  for (const char* m : {"  mode           3", "  mode           4", "  mode           5"})
    EXPECT_TRUE(tavik::testing::any_line_has(lines, m)) << m;
  EXPECT_TRUE(fs::exists("xoffbody.lis"));

  const Jouxoff j = read_jouxoff("wigley.jouxoff", 4, true);
  EXPECT_EQ(j.noffpts, 4);
  EXPECT_EQ(j.n_class[1], 2);
  EXPECT_EQ(j.n_class[2], 1);
  EXPECT_EQ(j.n_class[3], 1);
  EXPECT_EQ(j.noff_interp, 2);
  EXPECT_EQ(j.noff_pot, 7 * j.n_class[1] + 14 * j.noff_pan);

  // One row of N reals per evaluation point (two on .jou2off: symmetric,
  // antisymmetric); N from the base flow's 7 reals per unknown.
  const auto jou3 = records("wigley.jou3");
  ASSERT_EQ(jou3.size(), 1u);
  const size_t N = jou3[0].size() / 7;
  for (const auto& [file, per_point] : std::vector<std::pair<std::string, int>>{
           {"wigley.jou1off", 1}, {"wigley.jou1aoff", 1}, {"wigley.jou2off", 2}}) {
    const auto r = records(file);
    EXPECT_EQ(r.size(), size_t(per_point) * j.noff_pot) << file;
    for (const auto& row : r) ASSERT_EQ(row.size(), N) << file;
  }
  const auto jou3off = records("wigley.jou3off");
  ASSERT_EQ(jou3off.size(), 1u);
  EXPECT_EQ(jou3off[0].size(), 4u * j.noffpts);
  for (int32_t w : jou3off[0]) EXPECT_TRUE(std::isfinite(real(w)));
  // The three mode records replace the velocity records: u, v, w per unknown.
  const auto jou4 = records("wigley.jou4");
  ASSERT_EQ(jou4.size(), 3u);
  for (const auto& r : jou4) {
    ASSERT_EQ(r.size(), 3 * N);
    for (int32_t w : r) ASSERT_TRUE(std::isfinite(real(w)));
  }
}

TEST(OffbodyProgram, SphereOffBodyFlowIsTheDoubleBodyFlow) {
  // The half-immersed unit sphere, half mesh, no free-surface sheet: user
  // points in the water are evaluated (class 1), and ".jou3off" holds the
  // double-body flow phi = -x / (2 r^3) with its gradient.
  TempWorkdir wd;
  test::write_ssg("sphere.ssg", 1, {test::hemisphere_sheet(1.0, 16, 12, true)}, "half sphere");
  const float pts[4][3] = {
      {1.6f, 0.4f, -0.5f}, {-1.2f, 1.1f, -0.9f}, {0.2f, 0.3f, -2.0f}, {2.2f, -0.5f, -0.3f}};
  std::string in = "&TAVIK_INP\n  FILE_SSG = 'sphere.ssg'\n  FILEJOU = 'sphere'\n  NOFFUDF = 4\n";
  for (int c = 0; c < 3; ++c) {
    in += std::string("  ") + "XYZ"[c] + "OFF =";
    for (const auto& p : pts) in += " " + std::to_string(p[c]) + ",";
    in += "\n";
  }
  write_file("setup.inp", in + "/\n");
  ASSERT_EQ(run({TAVIK_SETUP_EXE}), 0);
  EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");
  const Jouxoff j = read_jouxoff("sphere.jouxoff", 4, true);
  EXPECT_EQ(j.n_class[1], 4);
  const auto off = records("sphere.jou3off");
  ASSERT_EQ(off.size(), 1u);
  ASSERT_EQ(off[0].size(), 16u);
  double err = 0, big = 0;
  for (int i = 0; i < 4; ++i) {
    // The point as placed: a half body takes y < 0 at its mirror.
    const double x = pts[i][0], y = std::fabs(pts[i][1]), z = pts[i][2];
    const double r2 = x * x + y * y + z * z, r3 = r2 * std::sqrt(r2), r5 = r3 * r2;
    const double exact[4] = {-x / (2 * r3), -1 / (2 * r3) + 3 * x * x / (2 * r5),
                             3 * x * y / (2 * r5), 3 * x * z / (2 * r5)};
    for (int c = 0; c < 4; ++c) {
      err = std::max(err, std::fabs(real(off[0][4 * i + c]) - exact[c]));
      big = std::max(big, std::fabs(exact[c]));
    }
  }
  // Flat panels inscribed in the sphere: a first-order error of the dipole
  // moment, about 4 % of the largest value at this size (see the base-flow
  // tests' convergence).
  EXPECT_LT(err, 0.06 * big) << err << " of " << big;
}

}  // namespace
}  // namespace tavik::setup
