#include "geometry/node_neighbours.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "geometry/tests/solver_model.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

using test::lin;
using test::SolverModel;

constexpr float eps = std::numeric_limits<float>::epsilon();

struct Neighbours {
  rt::FArray<int32_t, 2> geo, panel;
  rt::FArray<float, 2> w;
  void run(const SolverModel& m, int32_t nsheet) {
    const int64_t nodes = m.pa.sheet_nodes.extent(2);
    geo.allocate(4, nodes), panel.allocate(4, nodes), w.allocate(4, nodes);
    NeighbourInputs in{nsheet,   &m.pa.indom, &m.pa.NP1,           &m.pa.NP2,
                       &m.pa.KP, &m.pa.xct,   &m.pa.panel_corners, 1.0f};
    FIND_NEIGHBOUR(6, in, {&geo, &panel, &w});
  }
  float sum(int32_t n) const { return w(1, n) + w(2, n) + w(3, n) + w(4, n); }
};

test::Sheet plate(double x0, double x1, int kind = 2) {
  return {5, 5, kind, 1, [=](double s, double t, double& x, double& y, double& z) {
            x = lin(x0, x1, s), y = lin(0, 1, t), z = -1;
          }};
}

// One sheet: inner nodes 0.25 each, corners the corner panel alone, other
// edge nodes split between their two panels by inverse distance; every
// node's weights sum to 1. The table goes to neighbor.info.
TEST(FindNeighbour, SingleSheet) {
  testing::TempWorkdir work("neighbours");
  testing::CapturedUnit listing(6, "listing");
  test::write_sheet_file("one.ssg", 0, {plate(0, 1)});
  SolverModel m;
  test::read_solver_model("one.ssg", m, false);
  Neighbours nb;
  nb.run(m, 1);
  const int32_t nodes = 6 * 6;
  for (int32_t n = 1; n <= nodes; ++n) EXPECT_NEAR(nb.sum(n), 1.0f, 4 * eps) << n;
  EXPECT_EQ(nb.w(1, 1), 1.0f);  // corner node (1, 1)
  EXPECT_EQ(nb.geo(2, 1), nb.geo(1, 1));
  EXPECT_EQ(nb.w(1, 8), 0.25f);            // inner node (2, 2)
  EXPECT_NEAR(nb.w(1, 2), 0.5f, 4 * eps);  // edge node (2, 1): two panels alike
  EXPECT_EQ(nb.w(3, 2), 0.0f);
  EXPECT_TRUE(testing::any_line_has(testing::read_lines("neighbor.info"), " nodal point"));
  EXPECT_TRUE(listing.lines().empty());
}

// Two hull sheets sharing an edge find each other's panels there (weights
// 0.25); with a gap of 2 cm they do not; a free-surface sheet never takes a
// hull sheet's panels.
TEST(FindNeighbour, SheetsSharingAnEdge) {
  struct Case {
    double gap;
    int kind2;
    bool found;
  };
  for (const Case c : {Case{0.0, 2, true}, Case{0.02, 2, false}, Case{0.0, 3, false}}) {
    SCOPED_TRACE(c.gap);
    testing::TempWorkdir work("neighbours");
    test::write_sheet_file("two.ssg", 0, {plate(0, 1), plate(1 + c.gap, 2, c.kind2)});
    SolverModel m;
    test::read_solver_model("two.ssg", m, false);
    Neighbours nb;
    nb.run(m, 2);
    // Node (6, 3) of sheet 1 lies on the shared edge x = 1.
    const int32_t n = 2 * 6 + 6;
    EXPECT_NEAR(nb.sum(n), 1.0f, 4 * eps);
    const int64_t first_of_sheet2 = int64_t{m.pa.NP1(1)} * m.pa.NP2(1);
    const bool other = nb.geo(3, n) > first_of_sheet2 && nb.geo(4, n) > first_of_sheet2;
    EXPECT_EQ(other, c.found);
    if (c.found) {
      EXPECT_EQ(nb.w(3, n), 0.25f);
    }
  }
}

// A table that cannot be written stops the run (status 2) with its ERROR
// lines naming "neighbor.info" and the system's reason: a folder in the
// file's place refuses the open, a disk that fills refuses a write.
TEST(FindNeighbour, TableThatCannotBeWrittenNamesTheFileAndTheReason) {
  const struct {
    const char* name;
    bool folder;
    const char* reason;
  } rows[] = {{"folder in its place", true, "is a directory"},
              {"disk full", false, "No space left on device"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing::TempWorkdir work("neighbours_fail");
    test::write_sheet_file("one.ssg", 0, {plate(0, 1)});
    SolverModel m;
    test::read_solver_model("one.ssg", m, false);
    if (row.folder) std::filesystem::create_directory("neighbor.info");
    if (!row.folder) rt::inject_write_failure({100, "neighbor.info"});
    int32_t status = 0;
    std::vector<std::string> lines;
    {
      testing::CapturedUnit listing(6, "listing");
      Neighbours nb;
      status = testing::stop_status([&] { nb.run(m, 1); });
      rt::inject_write_failure({});
      lines = listing.lines();
    }
    EXPECT_EQ(status, 2);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], " ERROR: Not able to write into file.");
    EXPECT_EQ(lines[1], " ERROR: Error detected in FIND_NEIGHBOUR:");
    EXPECT_NE(lines[2].find("neighbor.info"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find(row.reason), std::string::npos) << lines[2];
  }
}

// The weights of four points at distances 1, 1, 2, 2: 0.4, 0.4, 0.1, 0.1.
TEST(FindNeighbour, InverseSquareWeights) {
  const double a[3] = {1, 0, 0}, b[3] = {0, -1, 0}, c[3] = {0, 2, 0}, d[3] = {0, 0, 2};
  float w[4];
  inverse_square_weights(a, b, c, d, w);
  EXPECT_FLOAT_EQ(w[0], 0.4f);
  EXPECT_FLOAT_EQ(w[3], 0.1f);
}

}  // namespace
}  // namespace tavik::geometry
