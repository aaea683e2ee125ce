#include "geometry/dry_geometry.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <vector>

#include "geometry/tests/solver_model.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

using test::SolverModel;
using testing::any_line_has;
using testing::CapturedUnit;
using testing::stop_status;
using testing::TempWorkdir;

using Point = std::array<double, 3>;
using Polygon = std::vector<Point>;  // corners anticlockwise seen from outside the body

constexpr float eps = std::numeric_limits<float>::epsilon();

// A .geo file of one sheet: every polygon with its own nodes.
std::string geo_text(const std::vector<Polygon>& panels) {
  std::ostringstream o;
  size_t nodes = 0;
  for (const auto& p : panels) nodes += p.size();
  o << "  1 " << nodes << " " << panels.size() << " " << nodes << "\n  1 " << panels.size() << "\n";
  char line[80];
  for (const auto& p : panels)
    for (const auto& q : p) {
      std::snprintf(line, sizeof line, " %14.7E %14.7E %14.7E\n", q[0], q[1], q[2]);
      o << line;
    }
  int n = 0;
  for (const auto& p : panels) {
    for (size_t k = 0; k < p.size(); ++k) o << " " << (k + 1 == p.size() ? -(n + 1) : n + 1), ++n;
    o << "\n";
  }
  return o.str();
}

// A rectangle face of nu x nv panels from corner a along edges u and v
// (u x v pointing out of the body); with triangles every panel is split in two.
void add_face(std::vector<Polygon>& out, Point a, Point u, Point v, int nu, int nv,
              bool triangles = false) {
  auto at = [&](int i, int j) {
    Point p;
    for (int d = 0; d < 3; ++d) p[d] = a[d] + u[d] * i / nu + v[d] * j / nv;
    return p;
  };
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      if (triangles) {
        out.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        out.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      } else {
        out.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      }
    }
}

// The polygons mirrored in y = 0, corner order reversed to keep the outside.
std::vector<Polygon> mirror(const std::vector<Polygon>& in) {
  std::vector<Polygon> out;
  for (auto p : in) {
    for (auto& q : p) q[1] = -q[1];
    out.push_back(Polygon(p.rbegin(), p.rend()));
  }
  return out;
}

// The freeboard of the box L x B above z = 0 up to height F, without deck:
// starboard side and the starboard halves of bow and stern (in triangles),
// then their mirror images.
std::vector<Polygon> box_freeboard(double L, double B, double F) {
  std::vector<Polygon> half;
  add_face(half, {L / 2, B / 2, 0}, {-L, 0, 0}, {0, 0, F}, 10, 2);
  add_face(half, {L / 2, 0, 0}, {0, B / 2, 0}, {0, 0, F}, 2, 2, true);
  add_face(half, {-L / 2, B / 2, 0}, {0, -B / 2, 0}, {0, 0, F}, 2, 2);
  auto all = half;
  for (const auto& p : mirror(half)) all.push_back(p);
  return all;
}

DryGeometryOptions options(int32_t ILIN, float ALENGTH = 1.0f) {
  DryGeometryOptions o;
  o.ILIN = ILIN;
  o.ALENGTH = ALENGTH;
  o.DEBUGLOG = true;
  o.INCLUDE_GREENWATER = true;
  return o;
}

void open_dry_file(const std::string& name) {
  rt::OpenSpec s;
  s.file = name;
  s.status = rt::FileStatus::Old;
  ASSERT_TRUE(rt::open_unit(16, s).ok());
}

// Divergence theorem on the box barge 100 x 20 x 10 m with 5 m of freeboard
// without deck (ALENGTH 100): Vx = Vy count the freeboard, Vz does not
// (vertical walls, open top): 0.03, 0.03, 0.02. Float sums of ~300 panel
// terms of size 1e-4: a few hundred float epsilons of the volume.
TEST(READRYGEO, BoxBargeVolumesAndSymmetry) {
  TempWorkdir work("dry_geometry");
  CapturedUnit debug_log(123, "debug.log");
  test::write_sheet_file("box.ssg", 1, test::half_box_hull(100, 20, 10, 5));
  testing::write_file("box_dry.geo", geo_text(box_freeboard(100, 20, 5)));
  SolverModel m;
  test::read_solver_model("box.ssg", m, true, 20000, 100.0f);
  const SolverPanelCounts wet = m.counts;
  open_dry_file("box_dry.geo");
  DryGeometryResult r;
  READRYGEO(options(3, 100.0f), m.counts, r, m.pa);
  const int32_t npan_dry = 2 * (20 + 8 + 4);
  EXPECT_EQ(r.npan_dry, npan_dry);
  EXPECT_EQ(m.counts.npan_grid, wet.npan_grid + npan_dry);
  EXPECT_EQ(m.counts.nslot, wet.nslot + npan_dry);
  EXPECT_EQ(r.nnodes, wet.nnodes_grid + r.nnodes_dry_read);
  EXPECT_FLOAT_EQ(r.x_max, 0.5f);
  EXPECT_FLOAT_EQ(r.x_min, -0.5f);
  EXPECT_NEAR(r.Vx, 0.03f, 300 * eps * 0.03f);
  EXPECT_NEAR(r.Vy, 0.03f, 300 * eps * 0.03f);
  EXPECT_NEAR(r.Vz, 0.02f, 300 * eps * 0.02f);
  EXPECT_EQ(r.n_non_symmetric, 0);
  // The dry entries follow the wet ones in the body-panel list.
  EXPECT_EQ(m.pa.body_pan(wet.nbody + 1), wet.npan_grid + 1);
  EXPECT_EQ(m.pa.body_slot(wet.nbody + npan_dry), wet.nslot + npan_dry);
  EXPECT_EQ(m.pa.body_flag(wet.nslot + 1), 1);
  const auto lines = debug_log.lines();
  EXPECT_TRUE(any_line_has(lines, "Volume X:"));
  EXPECT_TRUE(any_line_has(lines, "Number of non-symmetric panels"));
}

// One panel without a mirror partner is reported with its position; the
// triangle record repeats its third corner; ILIN = 0 drops the dry panels.
TEST(READRYGEO, LonePanelTriangleAndLinearRun) {
  TempWorkdir work("dry_geometry");
  CapturedUnit debug_log(123, "debug.log");
  std::vector<Polygon> panels;
  add_face(panels, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1, true);  // off the centre plane
  testing::write_file("lone.geo", geo_text(panels));
  for (int32_t ILIN : {3, 0}) {
    SCOPED_TRACE(ILIN);
    SolverModel m;
    test::size_solver_model(m.pa, 6, 10, 10, 2, 10);
    open_dry_file("lone.geo");
    DryGeometryResult r;
    READRYGEO(options(ILIN), m.counts, r, m.pa);
    EXPECT_EQ(m.pa.pan_nodes(3), m.pa.pan_nodes(4));  // triangle: corners 3 and 4 equal
    EXPECT_EQ(r.npan_dry_read, 2);
    if (ILIN == 0) {
      EXPECT_EQ(r.npan_dry, 0);
      EXPECT_EQ(r.nnodes, 0);
      EXPECT_EQ(m.pa.body_pan(1), -1);
      EXPECT_EQ(m.pa.body_slot(2), -1);
      EXPECT_EQ(m.counts.nslot, 0);
      continue;
    }
    // Triangle (0,1,0) (1,1,0) (1,1,1) of area 1/2, anticlockwise seen from
    // -y: normal +y (away from that side), centroid the corner mean.
    EXPECT_FLOAT_EQ(m.pa.panel_moments(1, 1), 0.5f);
    EXPECT_FLOAT_EQ(m.pa.mode_normal(2, 1), 1.0f);
    EXPECT_FLOAT_EQ(m.pa.xct(1, 1), 2.0f / 3.0f);
    EXPECT_EQ(r.n_non_symmetric, 2);
  }
  const auto lines = debug_log.lines();
  EXPECT_TRUE(any_line_has(lines, "No symmetry for panel: "));
  EXPECT_TRUE(any_line_has(lines, "    node4     = "));
}

// Small and degenerate triangles: a triangle of area 1e-4 keeps a unit
// normal and its true area; a zero-area one takes the degenerate values.
TEST(READRYGEO, SmallAndZeroAreaTriangles) {
  const float x[3] = {0, 0.01f, 0}, y[3] = {0, 0, 0.02f}, z[3] = {0, 0, 0};
  float area, c[3], n[3];
  ASSERT_TRUE(dry_triangle_geometry(x, y, z, area, c, n));
  EXPECT_NEAR(area, 1e-4f, 4 * eps * 1e-4f);
  EXPECT_FLOAT_EQ(n[2], -1.0f);
  const float xd[3] = {0, 1, 2}, yd[3] = {0, 1, 2};
  EXPECT_FALSE(dry_triangle_geometry(xd, yd, z, area, c, n));
  EXPECT_FLOAT_EQ(c[0], 1.0f);

  TempWorkdir work("dry_geometry");
  CapturedUnit debug_log(123, "debug.log");
  testing::write_file("flat.geo", "1 3 1 3\n1 1\n0 0 0  1 1 0  2 2 0\n1 2 -3\n");
  SolverModel m;
  test::size_solver_model(m.pa, 6, 10, 10, 2, 10);
  open_dry_file("flat.geo");
  DryGeometryResult r;
  READRYGEO(options(3), m.counts, r, m.pa);
  EXPECT_EQ(m.pa.panel_moments(1, 1), 1.0e-5f);
  EXPECT_EQ(m.pa.mode_normal(1, 1), 1.0f);
}

// Files that do not hold what their counts say stop with an ERROR naming the
// file, before anything overruns.
TEST(READRYGEO, BadFilesStop) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"1 3 1 3\n1 1\n0 0 0  1 0 0\n", "The file ends inside the node coordinates."},
      {"1 3 1 3\n1 1\n0 0 0  1 0 x  1 1 0\n1 2 -3\n", "A value that cannot be read in the node"},
      {"1 -3 1 3\n", "Negative counts"},
      {"1 3 1 3\n1 1\n0 0 0  1 0 0  1 1 0\n1 2 -4\n", "names node -4, outside 1 to 3."},
      {"1 3 2 3\n1 2\n0 0 0  1 0 0  1 1 0\n1 2 -3\n", "The corner list closes 1 panels"},
      {"1 3 1 6\n1 1\n0 0 0  1 0 0  1 1 0\n1 2 -3 1 2 -3\n", "holds more than the 1 panels."},
      {"1 3 1 2\n1 1\n0 0 0  1 0 0  1 1 0\n1 -2\n", "ERROR: Too many nodes per panel."},
      {"1 3 1 5\n1 1\n0 0 0  1 0 0  1 1 0\n1 2 3 1 -2\n", "ERROR: Too many nodes per panel."},
      {"1 30 1 3\n1 1\n", "ERROR: Number of nodes in combined grid larger than MAXN!"},
      {"1 3 1 3\n1 1\n0 0 0  1 0 0  1 1 nan\n1 2 -3\n", "Coordinate z of node 3 is not a finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempWorkdir work("dry_geometry");
    CapturedUnit listing(6, "listing");
    testing::write_file("bad.geo", c.text);
    SolverModel m;
    test::size_solver_model(m.pa, 6, 10, 10, 2, 10);
    open_dry_file("bad.geo");
    DryGeometryResult r;
    EXPECT_EQ(stop_status([&] { READRYGEO(options(3), m.counts, r, m.pa); }), 2);
    const auto lines = listing.lines();
    EXPECT_TRUE(any_line_has(lines, c.message));
    if (std::string(c.message).rfind("ERROR", 0) != 0) {
      EXPECT_TRUE(any_line_has(lines, "bad.geo"));
    }
  }
}

}  // namespace
}  // namespace tavik::geometry
