#include "solve/pressures/body_kinematics.hpp"

#include <algorithm>
#include <vector>

#include "geometry/panel_mode_sums.hpp"
#include "platform/threads.hpp"
#include "solve/bvp/bvp_arrays.hpp"
#include "solve/bvp/local_flow.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/panel_model.hpp"

namespace tavik::solve {
namespace {

namespace pc = geometry::pressure_component;

// Body point of every panel position of the modelled half (0: none), in a
// buffer kept from call to call.
const std::vector<int32_t>& points_of_positions(int32_t npoints) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  static thread_local std::vector<int32_t> point;
  point.assign(pa.xct.size() / 3 + 1, 0);
  for (int32_t i = 1; i <= npoints; ++i) {
    const int32_t g = pa.body_slot(i);
    if (g >= 1 && static_cast<size_t>(g) < point.size()) point[static_cast<size_t>(g)] = i;
  }
  return point;
}

// The tangential derivatives of the potential at a panel, per unit of
// panel index: from the B-spline coefficients (spline form) or from the
// panel values by finite differences over the sheet grid.
enum class Derivatives { splines, dense };

struct PanelSite {
  int64_t p;  // position
  int64_t o;  // offset of the sheet's positions
  int32_t n1, n2, q, r;
};

// The three-level index of the coefficients and normal velocities read: the
// second level at the initial state, else the third (with order 1 the mean
// of the second and the third).
float three_level(const FA<float, 2>& h, int64_t p, int32_t IT, int32_t order) {
  const int64_t b = h.lbound(1);
  if (IT == 1) return h(b + 1, p);
  if (order == 1) return 0.5f * (h(b + 1, p) + h(b + 2, p));
  return h(b + 2, p);
}

void body_panel_velocity(const RunState& run, Derivatives kind, int32_t part, const PanelSite& s,
                         const KinematicsCall& call, std::span<const float> dense_phi, float v[3]) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  float d1 = 0.0f, d2 = 0.0f;
  const float vn = three_level(bvp::PHIN_HIST(part), s.p, call.IT, call.order);
  if (kind == Derivatives::splines) {
    const FA<float, 2>& c = bvp::PHI_COEF(part);
    for (int m = 1; m <= 9; ++m) {
      const int32_t q = pa.neighbour_stencil(m, s.p);
      if (q < 1) continue;
      const float cq = three_level(c, q, call.IT, call.order);
      d1 += run.spline_weights_di[static_cast<size_t>(m - 1)] * cq;
      d2 += run.spline_weights_dj[static_cast<size_t>(m - 1)] * cq;
    }
    for (int i = 1; i <= 3; ++i)
      v[i - 1] = pa.panel_jacobian_inv(i, 1, s.p) * d1 + pa.panel_jacobian_inv(i, 2, s.p) * d2 +
                 pa.panel_jacobian_inv(i, 3, s.p) * vn;
  } else {
    fd_panel_derivatives(dense_phi, s.o, s.n1, s.n2, s.q, s.r, d1, d2);
    for (int i = 1; i <= 3; ++i)
      v[i - 1] = pa.centroid_jacobian_inv(i, 1, s.p) * d1 +
                 pa.centroid_jacobian_inv(i, 2, s.p) * d2 +
                 pa.centroid_jacobian_inv(i, 3, s.p) * vn;
  }
}

void body_kinematics(const input::TavikInp&, const RunState& run, const KinematicsCall& call,
                     Derivatives kind) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  const int32_t isym = solver_dims.isym;
  const int32_t nwet = run.panel_counts.nbody;
  const int32_t level = call.IT + 2;
  const int32_t parts = isym == 1 && run.ntot_asym == run.ntot ? 2 : 1;
  const std::vector<int32_t>& point = points_of_positions(isym == 1 ? nwet / 2 : nwet);
  FA<float, 3>& C = pressure::pressure_components();
  // The dense form differentiates the potential of the current level.
  static thread_local std::vector<float> dense_phi_kept[2];
  std::vector<float>* const dense_phi = dense_phi_kept;  // this thread's, shared with the region
  const auto inner_sheet = [&](int32_t sh) {
    const int32_t KP = pa.KP(sh);
    return (KP == 2 && pa.MP(sh) != 0) || (KP == 3 && kind == Derivatives::splines);
  };
  int64_t items = 0;
  for (int32_t sh = 1; sh <= run.nsheet; ++sh)
    if (inner_sheet(sh)) items += static_cast<int64_t>(std::max(pa.NP1(sh) - 2, 0)) * std::max(pa.NP2(sh) - 2, 0);
  for (int32_t part = 0; part < parts; ++part) {
    std::vector<float>& d = dense_phi[part];
    d.clear();
    if (kind == Derivatives::dense) {
      const FA<float, 2>& phi = bvp::PHI_HIST(part);
      d.resize(static_cast<size_t>(run.ntot));
      for (int64_t p = 1; p <= run.ntot; ++p) d[static_cast<size_t>(p - 1)] = phi(level, p);
    }
  }
  // Every inner panel of both parts is its own: one region shares them all
  // over the loop threads (about 40 ns a panel and part on one thread).
#pragma omp parallel num_threads(platform::loop_team(parts * items, 40.0))
  for (int32_t part = 0; part < parts; ++part) {
    FA<float, 3>& G = bvp::GRAD15(part);
    const FA<float, 2>& phi = bvp::PHI_HIST(part);
    const std::vector<float>& dphi = dense_phi[part];
    const int32_t component = part == 0 ? pc::memory_sym : pc::memory_asym;
    int64_t o = 0;
    for (int32_t sh = 1; sh <= run.nsheet; ++sh) {
      const int32_t n1 = pa.NP1(sh), n2 = pa.NP2(sh);
      const bool free_surface = pa.KP(sh) == 3;
      if (inner_sheet(sh) && n1 > 2 && n2 > 2) {
        const int64_t width = n1 - 2, inner = width * (n2 - 2);
#pragma omp for schedule(static) nowait
        for (int64_t j = 0; j < inner; ++j) {
          const int32_t r = static_cast<int32_t>(j / width) + 2, q = static_cast<int32_t>(j % width) + 2;
          const int64_t p = o + static_cast<int64_t>(r - 1) * n1 + q;
          if (pa.indom(p) < 1) continue;
          float v[3];
          if (free_surface) {
            KinematicsCall second = call;
            second.IT = 1;  // the second coefficient and normal-velocity level
            body_panel_velocity(run, kind, part, {p, o, n1, n2, q, r}, second, dphi, v);
            v[2] = bvp::PHIN_HIST(part)(bvp::PHIN_HIST(part).lbound(1) + 1, p);
            for (int dd = 1; dd <= 3; ++dd) G(level, dd, p) = v[dd - 1];
            continue;
          }
          body_panel_velocity(run, kind, part, {p, o, n1, n2, q, r}, call, dphi, v);
          for (int dd = 1; dd <= 3; ++dd) G(level, dd, p) = v[dd - 1];
          const int32_t i = point[static_cast<size_t>(p)];
          if (i == 0) continue;
          float levels[5];
          for (int L = 0; L <= 4; ++L) levels[L] = phi(L, p);
          const float term = backward_rate(levels, call.order, call.IT, call.dt) -
                             bvp::steady_vel_x()(p) * v[0] - bvp::steady_vel_y()(p) * v[1];
          auto put = [&](int32_t k, float x, float y, float z, float t) {
            C(1, k, component) = x, C(2, k, component) = y, C(3, k, component) = z, C(4, k, component) = t;
          };
          put(i, v[0], v[1], v[2], term);
          if (isym == 1) {
            if (part == 0)
              put(i + call.M, v[0], -v[1], v[2], term);
            else
              put(i + call.M, -v[0], v[1], -v[2], -term);
          }
        }
      }
      o += static_cast<int64_t>(n1) * n2;
    }
  }
}

}  // namespace

float backward_rate(const float p[5], int32_t order, int32_t IT, float dt) {
  if (IT == 1) return p[3] / dt;
  switch (order) {
    case 3:
      return (3 * p[4] - 4 * p[3] + p[2]) / (2 * dt);
    case 4:
      return (11 * p[4] - 18 * p[3] + 9 * p[2] - 2 * p[1]) / (6 * dt);
    case 5:
      return (25 * p[4] - 48 * p[3] + 36 * p[2] - 16 * p[1] + 3 * p[0]) / (12 * dt);
    default:
      return (p[4] - p[3]) / dt;
  }
}

void WVPR(const input::TavikInp& inp, const RunState& run, const KinematicsCall& call) {
  body_kinematics(inp, run, call, Derivatives::splines);
}

void WVPR_DENSE(const input::TavikInp& inp, const RunState& run, const KinematicsCall& call) {
  body_kinematics(inp, run, call, Derivatives::dense);
}

void DEFORM_PANEL_GEOMETRY(const RunState& run, int32_t IT) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  SolverPanelArrays& s = solver_panel_arrays;
  const int32_t ndof = solver_dims.nmot, level = IT + 2;
  if (ndof <= 0) return;
  const FA<float, 3>& change = s.ifsbc3_modes;  // (3, panel, mode)
  const FA<float, 2>& saved = s.ifsbc3_vec3;    // (3, panel)
  int64_t o = 0;
  for (int32_t sh = 1; sh <= run.nsheet; ++sh) {
    const int64_t np = pa.NP(sh);
    if (pa.KP(sh) != 3 && pa.MP(sh) != 0)
      for (int64_t p = o + 1; p <= o + np; ++p) {
        if (pa.indom(p) < 1) continue;
        float b[3], m[3];
        for (int d = 1; d <= 3; ++d) b[d - 1] = m[d - 1] = saved(d, p);
        for (int32_t k = 1; k <= ndof; ++k) {
          const float q = s.SDIS(level, k);
          for (int d = 1; d <= 3; ++d) b[d - 1] += change(d, p, k) * q;
          if (solver_dims.isym != 1) continue;
          const bool sym = s.mode_is_sym(k) != 0;
          m[0] += (sym ? 1.0f : -1.0f) * change(1, p, k) * q;
          m[1] += -change(2, p, k) * q;
          m[2] += (sym ? 1.0f : -1.0f) * change(3, p, k) * q;
        }
        bvp::base_vel_x()(p) = b[0], bvp::base_vel_y()(p) = b[1], bvp::base_vel_z()(p) = b[2];
        if (solver_dims.isym == 1)
          s.kappa_vec_1(p) = m[0], s.kappa_vec_2(p) = m[1], s.kappa_vec_3(p) = m[2];
      }
    o += np;
  }
}

}  // namespace tavik::solve
