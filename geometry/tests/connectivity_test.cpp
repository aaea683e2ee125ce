#include "geometry/connectivity.hpp"

#include <gtest/gtest.h>

#include "geometry/panel_types.hpp"
#include "geometry/sheet_continuity.hpp"
#include "geometry/sheet_file.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::CapturedUnit;
using tavik::testing::stop_status;
using tavik::testing::TempWorkdir;

constexpr int32_t msg_unit = 31;

// Two free-surface sheets of 2 x 1 unit panels side by side, sheet 1 on
// x in [0, 2], sheet 2 on x in [2, 4] (file lengths over ALENGTH = 2).
struct TwoSheets : ::testing::Test {
  PANEL_ARRAYS pa;
  SheetFileModel m;
  void SetUp() override {
    panel_connectivity = {};
    PanelModelSizes s;
    s.max_sheets = 2;
    s.nodes = 12;
    s.positions = 24;
    size_panel_arrays(pa, s);
    rt::OpenSpec open_spec;
    open_spec.file = std::string(TAVIK_TEST_DATA) + "/two_sheets.ssg";
    open_spec.status = rt::FileStatus::Old;
    ASSERT_TRUE(rt::open_unit(20, open_spec).ok());
    read_sheet_file({2.0f, false}, 20, m, pa);
    ASSERT_EQ(m.status, 0);
  }
  void TearDown() override { free_pancon(); }
  void build(int32_t isym = 0) {
    FIND_CONNECTIVITY(msg_unit, isym, m.nsheet, pa.indom, pa.NP1, pa.NP2, pa.KP, pa.panel_corners);
  }
};

// The records worked out by hand from the corner table: record order, inner
// panels, facing edges, and the one edge the two sheets share (x = 2), which
// panel 7 (sheet 1) and panel 18 (sheet 2) see from either side.
TEST_F(TwoSheets, RecordsMatchHandMadeTable) {
  build();
  const PanelConnectivity& pc = panel_connectivity;
  ASSERT_EQ(pc.n_boundary_panel, 20);
  struct Row {
    int32_t ieqn, i, iedge;
    bool corner, outer;
    int32_t j, jedge, jsheet, jglview, ktype;
    double u, v;
    int32_t jbeyond, iglview;
  };
  const Row table[20] = {
      {1, 6, -1, true, false, -1, -1, 0, -1, -1, 0, 0, -1, 1},
      {2, 6, 2, false, true, -1, -1, 0, -1, -1, 0, 0, -1, 1},
      {3, 7, 2, false, true, -1, -1, 0, -1, -1, 0, 0, -1, 2},
      {4, 7, -1, true, false, -1, -1, 0, -1, -1, 0, 0, -1, 2},
      {5, 6, 3, false, true, -1, -1, 0, -1, -1, 0, 0, -1, 1},
      {8, 7, 1, false, false, 18, 3, 2, 1, 1, -0.5, 0, 17, 2},
      {9, 6, -1, true, false, -1, -1, 0, -1, -1, 0, 0, -1, 1},
      {10, 6, 4, false, true, -1, -1, 0, -1, -1, 0, 0, -1, 1},
      {11, 7, 4, false, true, -1, -1, 0, -1, -1, 0, 0, -1, 2},
      {12, 7, -1, true, false, -1, -1, 0, -1, -1, 0, 0, -1, 2},
      {13, 18, -1, true, false, -1, -1, 0, -1, -1, 0, 0, -1, 1},
      {14, 18, 2, false, true, -1, -1, 0, -1, -1, 0, 0, -1, 1},
      {15, 19, 2, false, true, -1, -1, 0, -1, -1, 0, 0, -1, 2},
      {16, 19, -1, true, false, -1, -1, 0, -1, -1, 0, 0, -1, 2},
      {17, 18, 3, false, false, 7, 1, 1, 2, 2, 0.5, 0, 8, 1},
      {20, 19, 1, false, true, -1, -1, 0, -1, -1, 0, 0, -1, 2},
      {21, 18, -1, true, false, -1, -1, 0, -1, -1, 0, 0, -1, 1},
      {22, 18, 4, false, true, -1, -1, 0, -1, -1, 0, 0, -1, 1},
      {23, 19, 4, false, true, -1, -1, 0, -1, -1, 0, 0, -1, 2},
      {24, 19, -1, true, false, -1, -1, 0, -1, -1, 0, 0, -1, 2},
  };
  for (int ip = 1; ip <= 20; ++ip) {
    SCOPED_TRACE(::testing::Message() << "record " << ip);
    const pancon& r = pc.records(ip);
    const Row& t = table[ip - 1];
    EXPECT_EQ(r.ieqn, t.ieqn);
    EXPECT_EQ(r.i, t.i);
    EXPECT_EQ(r.iedge, t.iedge);
    EXPECT_EQ(r.corner, t.corner);
    EXPECT_EQ(r.outer, t.outer);
    EXPECT_FALSE(r.zero_y);
    EXPECT_EQ(r.j, t.j);
    EXPECT_EQ(r.jedge, t.jedge);
    EXPECT_EQ(r.ktype, t.ktype);
    EXPECT_EQ(r.jbeyond, t.jbeyond);
    EXPECT_EQ(r.iglview, t.iglview);
    EXPECT_EQ(r.isheet, ip <= 10 ? 1 : 2);
    EXPECT_EQ(r.i_kp, 3);
    if (t.j > 0) {
      EXPECT_EQ(r.jsheet, t.jsheet);
      EXPECT_EQ(r.jglview, t.jglview);
      EXPECT_EQ(r.j_kp, 3);
      EXPECT_DOUBLE_EQ(r.u, t.u);
      EXPECT_DOUBLE_EQ(r.v, t.v);
    }
  }
  // Corner blocks: jc(1,1) the corner itself, jc(2,2) the diagonal panel.
  EXPECT_EQ(pc.records(4).jc_at(1, 1), 4);
  EXPECT_EQ(pc.records(4).jc_at(2, 2), 7);
  EXPECT_EQ(pc.records(4).jc_at(1, 3), 2);  // along the first row inwards
  EXPECT_EQ(pc.records(20).jc_at(3, 3), 14);

  int32_t j = -7;
  EXPECT_EQ(find_pancon_entry(8, j), 1);
  EXPECT_EQ(j, 18);
  j = -7;
  EXPECT_EQ(find_pancon_entry(2, j), 0);
  EXPECT_EQ(j, -7);
}

// Symmetry plane y = 0: the first-row records of both sheets lie on it.
TEST_F(TwoSheets, SymmetryFlagMarksEdgesOnYZero) {
  build(1);
  const pancon& r = panel_connectivity.records(2);
  EXPECT_TRUE(r.zero_y);
  EXPECT_DOUBLE_EQ(r.posy0[0], 0.5);
  EXPECT_DOUBLE_EQ(r.posy0[1], 0.0);
  EXPECT_FALSE(panel_connectivity.records(8).zero_y);  // (2, 3): y = 1
  EXPECT_TRUE(panel_connectivity.records(12).zero_y);
}

TEST_F(TwoSheets, BuildingTwiceAndUnsupportedSheetsStop) {
  const TempWorkdir wd("geometry");
  const auto& dir = wd.dir();
  build();
  {
    CapturedUnit out(msg_unit, dir / "twice.txt");
    EXPECT_EQ(stop_status([&] { build(); }), 2);
    EXPECT_TRUE(any_line_has(out.lines(), "Not able to allocate pancon(n_boundary_panel)."));
  }
  free_pancon();
  free_pancon();  // nothing happens the second time
  // A sheet of only two positions across: its inner panel is a ghost.
  pa.NP1(2) = 2;
  pa.NP2(2) = 6;
  {
    CapturedUnit out(msg_unit, dir / "ghost.txt");
    EXPECT_EQ(stop_status([&] { build(); }), 2);
    EXPECT_TRUE(any_line_has(out.lines(), "indom( pancon(ip)%i ) = 0"));
  }
  free_pancon();
  // One position across gives fewer records than the ring count; nothing is
  // written beyond the records.
  pa.NP1(2) = 1;
  pa.NP2(2) = 12;
  {
    CapturedUnit out(msg_unit, dir / "count.txt");
    EXPECT_EQ(stop_status([&] { build(); }), 2);
    EXPECT_TRUE(any_line_has(out.lines(), "ip /= n_boundary_panel"));
  }
}

// Outer records get 1, -2, 1 into their sheet; the shared edge's records the
// continuity row of impose_edge_continuity.
TEST_F(TwoSheets, ContinuityRows) {
  build();
  const int32_t n = 24;
  rt::FArray<float, 2> amat(n, n), amata(n, n), rhs(n, n), rhsa(n, n);
  // What an assembly would have put there: a filled row for every corner and
  // a stray entry in an outer row that the extrapolation must leave alone.
  for (int32_t r : {1, 4, 9, 12, 13, 16, 21, 24}) amat(r, r) = 5.0f;
  amat(8, 8) = amat(17, 17) = 7.0f;
  amat(2, 24) = 3.0f;
  rhs(8, 8) = 9.0f;
  rhs(8, 1) = 4.0f;
  const TempWorkdir wd("geometry");
  CapturedUnit out(msg_unit, wd.dir() / "messages.txt");
  ASSERT_EQ(stop_status([&] { sheet_continuity(msg_unit, n, 0, pa.xct, pa.NP1, amat, amata); }),
            -1);
  struct Row {
    int32_t r, s;
  } outer[] = {{2, 4},  {3, 4},  {5, 1},   {10, -4}, {11, -4},
               {14, 4}, {15, 4}, {20, -1}, {22, -4}, {23, -4}};
  for (const auto& o : outer) {
    SCOPED_TRACE(o.r);
    EXPECT_EQ(amat(o.r, o.r), 1.0f);
    EXPECT_EQ(amat(o.r, o.r + o.s), -2.0f);
    EXPECT_EQ(amat(o.r, o.r + 2 * o.s), 1.0f);
  }
  EXPECT_EQ(amat(2, 24), 3.0f);
  EXPECT_EQ(amat(8, 8), 7.0f);
  for (float v : amata) EXPECT_EQ(v, 0.0f);  // no symmetry: untouched

  impose_edge_continuity(n, 0, amat, amata, rhs, rhsa);
  EXPECT_EQ(amat(8, 8), 1.0f);
  EXPECT_EQ(amat(8, 18), -1.0f);
  EXPECT_EQ(amat(17, 17), 1.0f);
  EXPECT_EQ(amat(17, 7), -1.0f);
  EXPECT_EQ(rhs(8, 8), 0.0f);
  EXPECT_EQ(rhs(8, 1), 4.0f);
  EXPECT_EQ(amat(2, 2), 1.0f);  // outer rows are not continuity rows
}

TEST_F(TwoSheets, EmptyBoundaryRowStopsAndWritesConnectivityInfo) {
  build();
  const TempWorkdir wd("geometry");
  const auto& dir = wd.dir();
  rt::FArray<float, 2> amat(24, 24), amata(24, 24);
  CapturedUnit out(msg_unit, dir / "messages.txt");
  const int32_t stop =
      stop_status([&] { sheet_continuity(msg_unit, 24, 0, pa.xct, pa.NP1, amat, amata); });
  const auto lines = out.lines();
  EXPECT_EQ(stop, 2);
  // Record 1 is a corner whose row the assembly left empty.
  EXPECT_TRUE(any_line_has(lines, "Singular equation detected 'amat' ieqn ="));
  const auto info = tavik::testing::read_lines(dir / "connectivity.info");
  ASSERT_FALSE(info.empty());
  EXPECT_TRUE(any_line_has(info, "Boundary panel:"));
  EXPECT_TRUE(any_line_has(info, "    %jc(i,j)="));
  EXPECT_TRUE(any_line_has(info, "    %ktype  ="));
}

TEST_F(TwoSheets, UnsupportedSheetKindStops) {
  pa.KP(2) = 1;
  build();
  rt::FArray<float, 2> amat(24, 24), amata(24, 24);
  for (int32_t r = 1; r <= 24; ++r) amat(r, r) = 1.0f;
  const TempWorkdir wd("geometry");
  CapturedUnit out(msg_unit, wd.dir() / "messages.txt");
  EXPECT_EQ(stop_status([&] { sheet_continuity(msg_unit, 24, 0, pa.xct, pa.NP1, amat, amata); }),
            2);
  EXPECT_TRUE(any_line_has(out.lines(), "The procedure can not yet handle this sheets."));
  // The rows of sheet 1's records were written before the stop.
  EXPECT_EQ(amat(2, 6), -2.0f);
}

// Six lists for a free-surface sheet of 10 x 8 panels followed by a hull
// sheet of 6 x 5 panels, and a kind-1 sheet that enters no list.
TEST(CountGridSizes, ListsByKind) {
  PANEL_ARRAYS pa;
  PanelModelSizes s;
  s.max_sheets = 3;
  s.positions = 120 + 4 + 56;
  for (auto& l : s.list_sizes) l = 200;
  size_panel_arrays(pa, s);
  const int32_t np1[3] = {12, 2, 8}, np2[3] = {10, 2, 7}, kp[3] = {3, 1, 2}, mp[3] = {0, 1, 1};
  for (int k = 1; k <= 3; ++k) {
    pa.NP1(k) = np1[k - 1], pa.NP2(k) = np2[k - 1], pa.NP(k) = np1[k - 1] * np2[k - 1];
    pa.KP(k) = kp[k - 1], pa.MP(k) = mp[k - 1];
  }
  // Real-panel flags as the reader sets them.
  int64_t l = 0;
  for (int k = 1; k <= 3; ++k)
    for (int b = 1; b <= np2[k - 1]; ++b)
      for (int a = 1; a <= np1[k - 1]; ++a)
        pa.indom(++l) = a > 1 && a < np1[k - 1] && b > 1 && b < np2[k - 1];
  const PanelTypeCounts c = count_grid_sizes(3, pa);
  EXPECT_EQ(c, (PanelTypeCounts{30, 56, 30, 56, 80, 120}));
  EXPECT_EQ(pa.fs_position_list(120), 120);
  EXPECT_EQ(pa.body_position_list(1), 125);       // the kind-1 sheet's 4 positions are skipped
  EXPECT_EQ(pa.body_panel_list(1), 125 + 8 + 1);  // position (2, 2)

  pa.MP(3) = 0;  // a hull sheet outside the body problem: the hull lists only
  EXPECT_EQ(count_grid_sizes(3, pa), (PanelTypeCounts{0, 0, 30, 56, 80, 120}));

  // Lists sized too small are not overrun; the counts show the difference.
  pa.fs_panel_list.allocate(10);
  EXPECT_EQ(count_grid_sizes(3, pa).nfspan, 80);
}

}  // namespace
}  // namespace tavik::geometry
