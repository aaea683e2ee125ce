// The manoeuvring sections of a box hull L x B x T cut by stations: every
// station between the ends cuts a rectangle, area B T, breadth B, draft T
// and girth B + 2 T, for the half body and the whole body alike; the whole
// box's stations cut more than 100 panels each.

#include "solve/forces/manoeuvre.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/tests/solver_model.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using geometry::test::SolverModel;
using testing::CapturedUnit;
using testing::TempWorkdir;

TEST(ManoeuvreSections, BoxStationsCutItsRectangleInTheHalfAndTheWholeBody) {
  TempWorkdir work{"manoeuvre"};
  CapturedUnit debug_log{123, "debug.log"};
  const double L = 4.0, B = 1.0, T = 0.5;
  const int n = 30;  // panels each way: the whole box's stations cut 2 (n + n) = 120
  for (int isym : {1, 0}) {
    SCOPED_TRACE(isym);
    auto sheets = geometry::test::half_box_hull(L, B, T, n);
    if (isym == 0)
      for (auto& sh : geometry::test::mirrored(geometry::test::half_box_hull(L, B, T, n)))
        sheets.push_back(sh);
    geometry::test::write_sheet_file("box.ssg", isym, sheets);
    SolverModel m;
    geometry::test::read_solver_model("box.ssg", m, true, 40000);
    ManoeuvreHull hull;
    hull.panels = &m.pa;
    hull.isym = isym;
    hull.npan = isym == 1 ? m.counts.nslot / 2 : m.counts.nslot;
    // Seven stations: none falls on a row of panel corners (spacing L / n).
    hull.N = 7;
    hull.xbow = m.file.xwl_max;
    hull.xstern = m.file.xwl_min;
    EXPECT_FLOAT_EQ(hull.xbow, static_cast<float>(L / 2));
    EXPECT_FLOAT_EQ(hull.xstern, static_cast<float>(-L / 2));
    ManoeuvreSections s;
    ManoeuvreResult r;
    manoeuvre_sections(hull, s, r, false);
    EXPECT_FLOAT_EQ(r.dx, static_cast<float>(L / 7));
    // Single precision sums of 30 to 120 segments: a few float epsilons of B T.
    const float tol = 2e-6f * 120;
    for (int k = 1; k < hull.N; ++k) {
      SCOPED_TRACE(k);
      const size_t i = static_cast<size_t>(k - 1);
      EXPECT_NEAR(s.area[i], B * T, tol);
      EXPECT_NEAR(s.breadth[i], B, tol);
      EXPECT_NEAR(s.draft[i], T, tol);
      EXPECT_NEAR(s.girth[i], B + 2 * T, tol);
    }
    // The box's area changes only at the stern station, where the transom's
    // panels lie in the station plane (n1 = n2 = 1, the growth of the last
    // station): the first station is then in no region of its own and is
    // taken as a middle-body station, so the derivatives stay finite.
    const ManoeuvreResult q = manoeuvre_quantity(hull, 1.0e-8f, 0.3f, s);
    EXPECT_EQ(q.n1, 1);
    EXPECT_EQ(q.n2, 1);
    for (float v : {q.d.yuv, q.d.yur, q.d.nuv, q.d.nur}) EXPECT_TRUE(std::isfinite(v));
  }
}

}  // namespace
}  // namespace tavik::solve
