// The second equation variant with sheet continuity (INFBND = 0): on a
// sphere made of several sheets, Green's identity with exact data still
// gives the potential, every shared sheet edge carries an equality row whose
// solution holds, and the spline is continuous across the edge, close to the
// exact potential there. INFBND other than 0 leaves the connectivity alone.

#include <gtest/gtest.h>
#include <lapacke.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "geometry/connectivity.hpp"
#include "influence_test_support.hpp"
#include "input/journal_records.hpp"
#include "runtime/units.hpp"
#include "setup/equations.hpp"
#include "testing/test_support.hpp"

namespace tavik::setup {
namespace {

using testing::P3;
using testing::SheetGrid;

constexpr int32_t LIS = 7, J1 = 11, J1A = 15, J2 = 12, J4 = 14;

rt::FArray<int32_t, 1> ispline() {
  rt::FArray<int32_t, 1> s(rt::Bounds{0, 2});
  s(0) = s(1) = s(2) = 1;
  return s;
}

void open_unit(int32_t unit, const std::string& name, bool unformatted, bool fresh) {
  rt::OpenSpec open_spec;
  open_spec.file = name;
  open_spec.status = fresh ? rt::FileStatus::Replace : rt::FileStatus::Old;
  if (unformatted) open_spec.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(unit, open_spec).ok()) << name;
}

void run_v2(int32_t isym, int32_t nsheet, int32_t N, int32_t INFBND) {
  open_unit(LIS, "run.LIS", false, true);
  open_unit(J1, "run.jou1", true, true);
  open_unit(J1A, "run.jou1a", true, true);
  open_unit(J2, "run.jou2", true, true);
  open_unit(J4, "run.jou4", true, true);
  seteqn_v2(LIS, J1, J1A, J2, J4, isym, nsheet, N, ispline(), -1, INFBND, 1, -1.0f);
  for (int32_t u : {LIS, J1, J1A, J2, J4}) (void)rt::close_unit(u);
}

// The journals of one run read back with the record readers.
struct Journals {
  std::vector<std::vector<float>> op, opa;  // .jou1, .jou1a rows
  input::Jou2Systems sys;
};

Journals read_journals(int32_t N, int32_t isym) {
  Journals j;
  auto rows = [N](const char* name, std::vector<std::vector<float>>& out) {
    open_unit(J1, name, true, false);
    out.assign(N, std::vector<float>(N));
    for (auto& r : out) EXPECT_TRUE(input::read_influence_row(J1, r).ok()) << name;
    (void)rt::close_unit(J1);
  };
  rows("run.jou1", j.op);
  if (isym == 1) rows("run.jou1a", j.opa);
  open_unit(J2, "run.jou2", true, false);
  EXPECT_TRUE(input::read_jou2(J2, N, isym, 1, j.sys).ok());
  (void)rt::close_unit(J2);
  return j;
}

// Spline coefficients of the solution for panel normal velocities g.
std::vector<float> solve(const std::vector<std::vector<float>>& op, std::vector<float> lu,
                         std::vector<int32_t> ipvt, int32_t N, const std::vector<float>& g) {
  std::vector<float> c(N);
  for (int32_t k = 0; k < N; ++k) {
    double sum = 0;
    for (int32_t m = 0; m < N; ++m) sum += double(op[k][m]) * g[m];
    c[k] = float(sum);
  }
  EXPECT_EQ(LAPACKE_sgetrs(LAPACK_COL_MAJOR, 'N', N, 1, lu.data(), N, ipvt.data(), c.data(), N), 0);
  return c;
}

struct Field {
  std::function<double(P3)> phi;
  std::function<P3(P3)> grad;
};

// Sources of strength w at the points p (potential sum of w / r).
Field sources(std::vector<P3> p, std::vector<double> w) {
  return {[=](P3 x) {
            double v = 0;
            for (size_t i = 0; i < p.size(); ++i)
              v += w[i] / std::sqrt(std::pow(x.x - p[i].x, 2) + std::pow(x.y - p[i].y, 2) +
                                    std::pow(x.z - p[i].z, 2));
            return v;
          },
          [=](P3 x) {
            P3 g{0, 0, 0};
            for (size_t i = 0; i < p.size(); ++i) {
              const double dx = x.x - p[i].x, dy = x.y - p[i].y, dz = x.z - p[i].z;
              const double r3 = std::pow(dx * dx + dy * dy + dz * dz, 1.5);
              g = P3{g.x - w[i] * dx / r3, g.y - w[i] * dy / r3, g.z - w[i] * dz / r3};
            }
            return g;
          }};
}

std::vector<float> normal_velocity(const SetupPanelArrays& s, int32_t N, const Field& f) {
  std::vector<float> g(N, 0.0f);
  for (int32_t m = 1; m <= N; ++m) {
    if (s.ipanel(m) == 0) continue;
    const P3 gr = f.grad(P3{s.pcol(1, m), s.pcol(2, m), s.pcol(3, m)});
    g[m - 1] = float(gr.x * s.paxes(3, 1, m) + gr.y * s.paxes(3, 2, m) + gr.z * s.paxes(3, 3, m));
  }
  return g;
}

// Largest error of the spline potential at the collocation points (weights
// 1, 6, 1 x 1, 6, 1 over the 3 x 3 neighbourhood) and the largest potential.
void collocation_error(const SetupPanelArrays& s, int32_t N, const std::vector<float>& c,
                       const Field& f, double& err, double& big) {
  const double w[9] = {1, 6, 1, 6, 36, 6, 1, 6, 1};
  err = big = 0;
  for (int32_t k = 1; k <= N; ++k) {
    if (s.ipanel(k) == 0) continue;
    double v = 0;
    for (int n = 1; n <= 9; ++n) v += w[n - 1] * c[s.nbr9(n, k) - 1];
    const double exact = f.phi(P3{s.pcol(1, k), s.pcol(2, k), s.pcol(3, k)});
    err = std::max(err, std::fabs(v - exact));
    big = std::max(big, std::fabs(exact));
  }
}

// The shared edges of the model: each connected boundary record (ghost
// coefficient g beside panel i, partner panel j of another sheet) whose
// neighbours along the edge are connected too, with the record of the other
// side. Built by the connectivity routines themselves after the run.
struct SharedEdge {
  int32_t g, i, stride;     // ghost, inner coefficient, step along the edge
  int32_t g2, i2, stride2;  // the same seen from the partner sheet
  P3 mid;                   // midpoint of the shared panel edge
};

std::vector<SharedEdge> shared_edges(const SetupPanelArrays& s, int32_t isym, int32_t nsheet,
                                     int32_t N) {
  rt::FArray<float, 2> corners(12, N);
  for (int32_t k = 1; k <= N; ++k)
    for (int c = 1; c <= 4; ++c)
      for (int d = 1; d <= 3; ++d) corners(4 * (d - 1) + c, k) = s.pcorner(c, d, k);
  geometry::FIND_CONNECTIVITY(LIS, isym, nsheet, s.ipanel, s.NP1, s.NP2, s.KP, corners);
  const geometry::PanelConnectivity& pc = geometry::panel_connectivity;
  std::vector<int32_t> offset(nsheet + 1, 0);
  for (int32_t t = 1; t <= nsheet; ++t) offset[t] = offset[t - 1] + s.NP(t);
  // Along-edge step and whether both neighbours along the edge are edge
  // positions (not corners) of the same ring.
  auto along = [&](const geometry::pancon& r, int32_t& stride) {
    const int32_t l = r.ieqn - offset[r.isheet - 1] - 1;
    const int32_t a = l % s.NP1(r.isheet) + 1, b = l / s.NP1(r.isheet) + 1;
    if (r.iedge == 1 || r.iedge == 3) {
      stride = s.NP1(r.isheet);
      return b >= 3 && b <= s.NP2(r.isheet) - 2;
    }
    stride = 1;
    return a >= 3 && a <= s.NP1(r.isheet) - 2;
  };
  std::vector<SharedEdge> out;
  for (int32_t ip = 1; ip <= pc.n_boundary_panel; ++ip) {
    const geometry::pancon& r = pc.records(ip);
    if (r.corner || r.zero_y || r.j <= 0 || r.i_kp != r.j_kp) continue;
    for (int32_t iq = 1; iq <= pc.n_boundary_panel; ++iq) {
      const geometry::pancon& q = pc.records(iq);
      if (q.corner || q.i != r.j || q.j != r.i) continue;
      SharedEdge e{r.ieqn, r.i, 0, q.ieqn, q.i, 0, {}};
      if (!along(r, e.stride) || !along(q, e.stride2)) break;
      const int c1 = r.iedge, c2 = r.iedge % 4 + 1;
      e.mid = P3{0.5 * (s.pcorner(c1, 1, r.i) + s.pcorner(c2, 1, r.i)),
                 0.5 * (s.pcorner(c1, 2, r.i) + s.pcorner(c2, 2, r.i)),
                 0.5 * (s.pcorner(c1, 3, r.i) + s.pcorner(c2, 3, r.i))};
      out.push_back(e);
      break;
    }
  }
  geometry::free_pancon();
  return out;
}

// The spline at the midpoint of the edge between inner coefficient i and
// ghost g: 1/2, 1/2 across the edge times 1/8, 6/8, 1/8 along it (in the
// scaling of the collocation weights, which sum to 64).
double edge_value(const std::vector<float>& c, int32_t g, int32_t i, int32_t stride) {
  const double w[3] = {1, 6, 1};
  double v = 0;
  for (int t = -1; t <= 1; ++t) v += 4 * w[t + 1] * (c[g + t * stride - 1] + c[i + t * stride - 1]);
  return v;
}

// Checks of one solved system: the continuity rows' operator records are
// zero, each ghost equals its partner, the spline agrees from both sides of
// the edge and with the exact potential there.
void check_edges(const std::vector<SharedEdge>& edges, const std::vector<std::vector<float>>& op,
                 const std::vector<float>& c, const Field& f, double big, double tolerance) {
  ASSERT_FALSE(edges.empty());
  double jump = 0, off = 0;
  for (const SharedEdge& e : edges) {
    for (float v : op[e.g - 1]) ASSERT_EQ(v, 0.0f) << "operator row of ghost " << e.g;
    EXPECT_NEAR(c[e.g - 1], c[e.i2 - 1], 1e-5 * big / 64) << "ghost " << e.g;
    const double a = edge_value(c, e.g, e.i, e.stride), b = edge_value(c, e.g2, e.i2, e.stride2);
    jump = std::max(jump, std::fabs(a - b));
    off = std::max(off, std::fabs(a - f.phi(e.mid)));
  }
  EXPECT_LT(jump, 1e-4 * big);
  EXPECT_LT(off, tolerance * big);
}

// The sphere of six sheets with normals into the body.
std::vector<SheetGrid> inward_sphere(int32_t n) {
  std::vector<SheetGrid> out;
  for (const SheetGrid& g : testing::sphere_sheets(n, 1.0)) {
    SheetGrid t = g;
    t.n1 = g.n2;
    t.n2 = g.n1;
    t.nodes.clear();
    for (int32_t p = 1; p <= g.n1 + 1; ++p)
      for (int32_t q = 1; q <= g.n2 + 1; ++q) t.nodes.push_back(g.node(p, q));
    out.push_back(t);
  }
  return out;
}

TEST(SeteqnV2Continuity, GreensIdentityAndContinuityOnASphereOfSixSheets) {
  // A source off the centre of the unit sphere; the solved potential
  // converges with refinement, and the edge rows are continuity rows.
  ::tavik::testing::TempWorkdir dir;
  const Field f = sources({{0.15, -0.1, 0.05}}, {1.0});
  double err[2];
  const int32_t n_panels[2] = {4, 8};
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(::testing::Message() << n_panels[r] << " panels a side");
    SetupPanelArrays model;
    const int32_t N = testing::build_model(inward_sphere(n_panels[r]), model);
    setup_panel_arrays = model;
    run_v2(0, 6, N, 0);
    EXPECT_FALSE(geometry::panel_connectivity.built);
    EXPECT_TRUE(std::filesystem::exists("connectivity.info"));
    const Journals j = read_journals(N, 0);
    EXPECT_TRUE(j.sys.Aa.empty());
    const std::vector<float> c = solve(j.op, j.sys.A, j.sys.ipvt, N, normal_velocity(model, N, f));
    double big;
    collocation_error(model, N, c, f, err[r], big);
    err[r] /= big;
    const auto edges = shared_edges(model, 0, 6, N);
    // Every sheet edge is shared: 4 sheets' worth of inner edge positions.
    EXPECT_EQ(edges.size(), size_t(6 * 4 * (n_panels[r] - 2)));
    check_edges(edges, j.op, c, f, big, 3 * err[r]);
  }
  SCOPED_TRACE(::testing::Message() << "errors " << err[0] << " " << err[1]);
  EXPECT_LT(err[1], 0.015);
  EXPECT_GT(std::log2(err[0] / err[1]), 1.5);
}

// Part of the unit sphere projected from the cube face o + s u + t v, the
// normals into the body.
SheetGrid sphere_patch(P3 o, P3 u, P3 v, double s0, double s1, double t0, double t1, int32_t n1,
                       int32_t n2) {
  return testing::make_sheet(n1, n2, 2, 0, [=](double a, double b) {
    const double t = t0 + a * (t1 - t0), s = s0 + b * (s1 - s0);
    const P3 x{o.x + s * u.x + t * v.x, o.y + s * u.y + t * v.y, o.z + s * u.z + t * v.z};
    const double r = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    return P3{x.x / r, x.y / r, x.z / r};
  });
}

TEST(SeteqnV2Continuity, HalfBodySymmetricAndAntisymmetricSystems) {
  // The half y >= 0 of the sphere as five sheets: a source pair of equal or
  // opposite strengths at (0.2, +-0.3, -0.1) is a symmetric or an
  // antisymmetric flow; each system gives its potential, and the edges
  // between the sheets (not those on the symmetry plane) are continuous.
  ::tavik::testing::TempWorkdir dir;
  const int32_t n = 6, h = n / 2;
  const std::vector<SheetGrid> half = {
      sphere_patch({1, -1, -1}, {0, 2, 0}, {0, 0, 2}, 0.5, 1, 0, 1, n, h),
      sphere_patch({-1, -1, -1}, {0, 0, 2}, {0, 2, 0}, 0, 1, 0.5, 1, h, n),
      sphere_patch({-1, 1, -1}, {0, 0, 2}, {2, 0, 0}, 0, 1, 0, 1, n, n),
      sphere_patch({-1, -1, 1}, {2, 0, 0}, {0, 2, 0}, 0, 1, 0.5, 1, h, n),
      sphere_patch({-1, -1, -1}, {0, 2, 0}, {2, 0, 0}, 0.5, 1, 0, 1, n, h),
  };
  SetupPanelArrays model;
  const int32_t N = testing::build_model(half, model);
  setup_panel_arrays = model;
  run_v2(1, 5, N, 0);
  const Journals j = read_journals(N, 1);
  ASSERT_FALSE(j.sys.Aa.empty());
  const auto edges = shared_edges(model, 1, 5, N);
  for (double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign > 0 ? "symmetric" : "antisymmetric");
    const Field f = sources({{0.2, 0.3, -0.1}, {0.2, -0.3, -0.1}}, {1.0, sign});
    const bool sym = sign > 0;
    const std::vector<float> c =
        solve(sym ? j.op : j.opa, sym ? j.sys.A : j.sys.Aa, sym ? j.sys.ipvt : j.sys.ipvta, N,
              normal_velocity(model, N, f));
    double err, big;
    collocation_error(model, N, c, f, err, big);
    EXPECT_LT(err, 0.03 * big);
    check_edges(edges, sym ? j.op : j.opa, c, f, big, 3 * err / big);
  }
}

TEST(SeteqnV2Continuity, OnlyInfbndZeroSwitchesContinuityOn) {
  // INFBND 1 and 2 give the same records and no "connectivity.info"; 0
  // changes the matrix.
  ::tavik::testing::TempWorkdir dir;
  SetupPanelArrays model;
  const int32_t N = testing::build_model(inward_sphere(3), model);
  setup_panel_arrays = model;
  std::string jou2[3];
  for (int32_t INFBND : {1, 2, 0}) {
    SCOPED_TRACE(::testing::Message() << "INFBND " << INFBND);
    run_v2(0, 6, N, INFBND);
    EXPECT_EQ(std::filesystem::exists("connectivity.info"), INFBND == 0);
    jou2[INFBND] = ::tavik::testing::read_all("run.jou2");
  }
  EXPECT_EQ(jou2[1], jou2[2]);
  EXPECT_NE(jou2[0], jou2[1]);
}

}  // namespace
}  // namespace tavik::setup
