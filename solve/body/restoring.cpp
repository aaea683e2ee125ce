#include "solve/body/restoring.hpp"

#include <array>
#include <vector>

#include "runtime/list_directed.hpp"
#include "solve/body/body_state.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/state/array_sizing.hpp"

namespace tavik::solve {
namespace {

using Vec = std::array<float, 3>;

// Adds one panel's a (h_i . n) h_j,z to C; each mode's shape is evaluated
// once per panel.
void add_panel(const geometry::PANEL_ARRAYS& pa, const ModeShapes& shapes, int64_t p, int32_t ndof,
               std::vector<Vec>& h, rt::FArray<float, 2>& C) {
  const float a = pa.panel_moments(1, p);
  const Vec v{a * pa.mode_normal(1, p), a * pa.mode_normal(2, p), a * pa.mode_normal(3, p)};
  for (int32_t j = 1; j <= ndof; ++j)
    SHAPE_AT_POINT(shapes, h[static_cast<size_t>(j - 1)].data(), j, pa.xct(1, p), pa.xct(2, p),
                   pa.xct(3, p));
  for (int32_t j = 1; j <= ndof; ++j) {
    const float hjz = h[static_cast<size_t>(j - 1)][2];
    for (int32_t i = 1; i <= ndof; ++i) {
      const Vec& hi = h[static_cast<size_t>(i - 1)];
      C(i, j) += (hi[0] * v[0] + hi[1] * v[1] + hi[2] * v[2]) * hjz;
    }
  }
}

}  // namespace

float restoring_matrices(const RestoringHull& hull, const ModeShapes& shapes, float add_rest_44,
                         rt::FArray<float, 2>& C, rt::FArray<float, 2>& G) {
  const geometry::PANEL_ARRAYS& pa = *hull.panels;
  const int32_t n = hull.ndof;
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= n; ++i) C(i, j) = G(i, j) = 0.0f;
  std::vector<Vec> h(static_cast<size_t>(n));

  // The wetted hull: the panels flagged 1 of every sheet that is neither a
  // free-surface sheet nor excluded from the body problem.
  int64_t first = 0;
  for (int32_t s = 1; s <= hull.nsheet; ++s) {
    if (pa.MP(s) != 0 && pa.KP(s) != 3)
      for (int64_t p = first + 1; p <= first + pa.NP(s); ++p)
        if (pa.indom(p) == 1) add_panel(pa, shapes, p, n, h, C);
    first += pa.NP(s);
  }
  // A half body: the mirror image doubles the couplings of modes of one
  // symmetry and cancels those of opposite symmetry.
  if (hull.isym == 1)
    for (int32_t j = 1; j <= n; ++j)
      for (int32_t i = 1; i <= n; ++i)
        C(i, j) = pa.mode_sym(i) == pa.mode_sym(j) ? 2.0f * C(i, j) : 0.0f;
  // Nonlinear hydrostatics: the dry-geometry panels at or below the calm
  // water, not doubled.
  if (hull.dry.enable > 0 && hull.dry.list != nullptr)
    for (int32_t k = hull.dry.start + 1; k <= hull.dry.start + hull.dry.count; ++k) {
      const int32_t p = (*hull.dry.list)(k);
      if (pa.xct(3, p) <= 0.0f) add_panel(pa, shapes, p, n, h, C);
    }

  const float m = hull.mass;
  G(2, 4) = m;
  G(4, 4) = -m * hull.ZCG;
  G(6, 4) = m * hull.XCG;
  G(1, 5) = -m;
  G(5, 5) = -m * hull.ZCG;
  return add_rest_44 + C(4, 4) - m * hull.ZCG;
}

void RESTOR(const input::TavikInp& inp, RunState& run, BodyState& body) {
  const geometry::PANEL_ARRAYS& pa = body.panels;
  RestoringHull hull;
  hull.ndof = run.dims.nmot;
  hull.isym = run.dims.isym;
  hull.nsheet = run.nsheet;
  hull.panels = &pa;
  hull.mass = body.mass_matrix(1, 1);
  hull.XCG = inp.XCG;
  hull.ZCG = inp.ZCG;
  const float s44 = restoring_matrices(hull, body.mode_shapes, inp.ADD_REST(4, 4),
                                       body.restoring_matrix, body.gravity_matrix);
  if (s44 <= 0.0f) {
    const int32_t out = run.units.listing;
    (void)rt::write_list(out);
    (void)rt::write_list(out, "WARNING: ship has no initial stability in roll");
    (void)rt::write_list(out, "              C_44 < 0, check Zcg");
    (void)rt::write_list(out);
  }
}

}  // namespace tavik::solve
