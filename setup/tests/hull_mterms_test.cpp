// The hull m-terms of the double-body flow, formed from the set-up's own
// panel-method flow on the modelled half of a surface-piercing hull, against
// two truths that do not come from the code:
// - the half-immersed sphere, whose double body is the sphere in an unbounded
//   stream: W and m = (n . grad) W in closed form at every collocation point;
// - Tuck's relation, the integral identity int m_j phi dS = int n_j W.grad phi
//   dS for any phi that vanishes on the waterline (Stokes's theorem over the
//   hull for W tangent to it: the waterline integral vanishes with phi, the
//   centreplane's carries no x or z component), here with phi = z and
//   phi = x z and the modes surge, heave and pitch, on the sphere and on the
//   Wigley hull.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/sheet_mterms.hpp"
#include "setup/base_flow.hpp"
#include "setup/setup_driver.hpp"
#include "setup/setup_state.hpp"
#include "sheet_meshes.hpp"
#include "testing/test_support.hpp"

namespace tavik::setup {
namespace {

namespace fs = std::filesystem;
constexpr double pi = std::numbers::pi;

// Starboard half of the sphere of radius a centred on the waterline, first
// direction along x from stern to bow, second from the keel up to the
// waterline, like the Wigley's sheet.
test::Sheet quarter_sphere(double a, int nx, int ng) {
  test::Sheet s;
  s.I = nx;
  s.J = ng;
  s.point = [=](int p, int q, double x[3]) {
    const double th = pi * p / nx, ps = 0.5 * pi * q / ng;
    const double r = (p == 0 || p == nx) ? 0.0 : a * std::sin(th);
    x[0] = -a * std::cos(th);
    x[1] = r * std::sin(ps);
    x[2] = -r * std::cos(ps);
  };
  return s;
}

// The model of one hull sheet (a half body) with its double-body flow at unit
// speed, the relative flow W = (1 - u, -v, -w) and its m-terms.
struct HullFlow {
  SetupScalars sc;
  rt::FArray<float, 1> u, v, w, Ux, Uy;
  rt::FArray<float, 2> m;
  std::vector<std::array<double, 3>> x, n, W;  // per unknown: position, normal, relative flow
  std::vector<double> area;
  std::vector<int> real;  // unknowns that own a panel
};

HullFlow hull_flow(const fs::path& dir, const test::Sheet& sheet) {
  setup_panel_arrays = SetupPanelArrays{};
  setup_matrix_arrays = SetupMatrixArrays{};
  setup_run_state = SetupRunState{};
  HullFlow h;
  const std::string path = (dir / "hull.ssg").string();
  test::write_ssg(path, 1, {sheet});
  load_panel_model(path, "0", 1.0f, 1, h.sc);
  SetupMatrixArrays& mx = setup_matrix_arrays;
  const SetupPanelArrays& s = setup_panel_arrays;
  const int n = h.sc.nbody, nunk = h.sc.nunk;
  mx.bf_weight.allocate(nunk);
  mx.bf_amat.allocate(n, n);
  mx.bf_sigma.allocate(n);
  mx.bf_phi.allocate(nunk);
  mx.bf_u.allocate(nunk);
  mx.bf_v.allocate(nunk);
  mx.bf_w.allocate(nunk);
  basefl_weights(nunk, h.sc.nsheet, 0, 0, mx.bf_weight);
  BaseflowOptions o;
  basefl_matrix(6, 1, mx.bf_weight, n, mx.bf_amat.data(), mx.bf_sigma.data(), h.sc.nsheet, o);
  sleqbf(6, n, mx.bf_amat.data(), mx.bf_sigma.data());
  basefl_velocity(1, nunk, mx.bf_sigma.data(), n, mx.bf_phi.data(), mx.bf_u.data(), mx.bf_v.data(),
                  mx.bf_w.data(), 0, -1.0f);
  for (auto* a : {&h.u, &h.v, &h.w, &h.Ux, &h.Uy}) a->allocate(nunk);
  h.m.allocate(3, nunk);
  h.x.resize(nunk), h.n.resize(nunk), h.W.resize(nunk), h.area.resize(nunk);
  for (int k = 1; k <= nunk; ++k) {
    h.u(k) = mx.bf_u(k), h.v(k) = mx.bf_v(k), h.w(k) = mx.bf_w(k);
    h.Ux(k) = 1.0f, h.Uy(k) = 0.0f;
    if (s.ipanel(k) == 0) continue;
    h.real.push_back(k);
    for (int d = 0; d < 3; ++d)
      h.x[k - 1][d] = s.pcol(d + 1, k), h.n[k - 1][d] = s.paxes(3, d + 1, k);
    h.W[k - 1] = {1.0 - h.u(k), -h.v(k), -h.w(k)};
    h.area[k - 1] = s.pmom(1, k);
  }
  geometry::MtermInputs in{h.sc.nsheet, &s.KP, &s.NP1, &s.NP2, &s.pcol, s.pcorner.data(),
                           &h.u,        &h.v,  &h.w,   &h.Ux,  &h.Uy,   1};
  geometry::MJTERM_KAPPA(6, h.m, in);
  return h;
}

struct Tuck {
  double lhs = 0, rhs = 0;
  double rel() const { return (lhs - rhs) / std::fabs(rhs); }
};

// int m_j phi dS and int n_j W.grad phi dS over the panels for mode j (1, 3
// or 5) and phi = z (which = 0) or x z (which = 1).
Tuck tuck(const HullFlow& h, int j, int which) {
  Tuck t;
  for (int k : h.real) {
    const auto& x = h.x[k - 1];
    const auto& n = h.n[k - 1];
    const auto& W = h.W[k - 1];
    const double m[3] = {h.m(1, k), h.m(2, k), h.m(3, k)};
    const double phi = which == 0 ? x[2] : x[0] * x[2];
    const double g[3] = {which == 0 ? 0.0 : x[2], 0.0, which == 0 ? 1.0 : x[0]};
    const double Wg = W[0] * g[0] + W[1] * g[1] + W[2] * g[2];
    double mj, nj;
    if (j == 5) {
      mj = x[2] * m[0] - x[0] * m[2] + n[2] * W[0] - n[0] * W[2];
      nj = x[2] * n[0] - x[0] * n[2];
    } else {
      mj = m[j - 1], nj = n[j - 1];
    }
    t.lhs += mj * phi * h.area[k - 1];
    t.rhs += nj * Wg * h.area[k - 1];
  }
  return t;
}

// The half-immersed sphere (its double body the sphere in an unbounded
// stream) from the set-up's panel-method flow: Tuck's relation for surge with
// phi = z and heave with phi = x z converges at second order in the panel
// size (measured relative errors 1.23 %, 0.31 %, 0.08 % and 1.84 %, 0.46 %,
// 0.12 % at 20 x 5, 40 x 10, 80 x 20 panels), though the flow on the flat
// panels itself is only first-order accurate.
TEST(HullMterms, TucksRelationOnTheHalfSphereConvergesAtSecondOrder) {
  tavik::testing::TempWorkdir wd("hull_mterms_sphere");
  std::array<double, 3> surge{}, heave{};
  const int sizes[3] = {20, 40, 80};
  for (int r = 0; r < 3; ++r) {
    const HullFlow h = hull_flow(wd.dir(), quarter_sphere(1.0, sizes[r], sizes[r] / 4));
    const Tuck a = tuck(h, 1, 0), b = tuck(h, 3, 1);
    surge[r] = std::fabs(a.rel()), heave[r] = std::fabs(b.rel());
    std::cout << "Half sphere, " << sizes[r] << " x " << sizes[r] / 4 << " panels: surge " << a.lhs
              << " against " << a.rhs << ", heave " << b.lhs << " against " << b.rhs << "\n";
  }
  for (const auto* e : {&surge, &heave}) {
    SCOPED_TRACE(::testing::Message()
                 << "relative errors " << (*e)[0] << ", " << (*e)[1] << ", " << (*e)[2]);
    EXPECT_LT((*e)[2], 3e-3);
    // second order: a sixteenth over two halvings, 8 allowing for the
    // single-precision flow's scatter
    EXPECT_GT((*e)[0] / (*e)[2], 8.0);
  }
}

// The Wigley hull (L 1, B 0.1, T 0.0625) from the set-up's flow, heave with
// phi = x z and pitch with phi = z, against grid refinement. Measured
// relative errors:
//   panels       heave  pitch  | the m-terms as means over cells between the
//   20 x 5       2.4 %  8.2 %  | collocation points' midpoints: 4.8 %, 13 %;
//   40 x 10      0.60 % 2.0 %  | 4.2 %, 10 %; 3.0 %, 6.4 % (central differences
//   80 x 20      0.15 % 0.49 % | with the edge rows copied: 34 %, 115 %; 24 %,
//                              | 80 %; 17 %, 58 %)
// Second order, as on the sphere: the loops round the panels themselves reach
// the knife-edge stem, stern and V keel, where the flow goes into stagnation
// within a fraction of a panel, and give each panel the flux its area
// carries; the cells stopped half a panel short of those edges, and their
// means spread over the whole panel did not converge. The check: second order
// (the error over two halvings at least 8 times smaller, a sixteenth allowing
// for the single-precision flow's scatter) and the finest grid's values with
// a margin.
TEST(HullMterms, TucksRelationOnTheWigleyConvergesAtSecondOrder) {
  tavik::testing::TempWorkdir wd("hull_mterms_wigley");
  std::array<double, 3> heave{}, pitch{};
  const int sizes[3] = {20, 40, 80};
  for (int r = 0; r < 3; ++r) {
    const HullFlow h =
        hull_flow(wd.dir(), test::wigley_sheet(1.0, 0.1, 0.0625, sizes[r], sizes[r] / 4));
    const Tuck a = tuck(h, 3, 1), b = tuck(h, 5, 0);
    heave[r] = std::fabs(a.rel()), pitch[r] = std::fabs(b.rel());
    std::cout << "Wigley, " << sizes[r] << " x " << sizes[r] / 4 << " panels: heave " << a.lhs
              << " against " << a.rhs << ", pitch " << b.lhs << " against " << b.rhs << "\n";
  }
  SCOPED_TRACE(::testing::Message()
               << "heave " << heave[0] << ", " << heave[1] << ", " << heave[2] << "; pitch "
               << pitch[0] << ", " << pitch[1] << ", " << pitch[2]);
  EXPECT_LT(heave[2], 3e-3);
  EXPECT_LT(pitch[2], 1e-2);
  EXPECT_GT(heave[0] / heave[2], 8.0);
  EXPECT_GT(pitch[0] / pitch[2], 8.0);
}

}  // namespace
}  // namespace tavik::setup
