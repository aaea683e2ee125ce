// The quadratic terms of the dynamic free-surface condition and the
// incident-wave and transom values its right-hand side takes per entry.
#include <array>
#include <cmath>
#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "solve/free_surface/condition_common.hpp"
#include "solve/free_surface/free_surface_conditions.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/free_surface/free_surface_terms.hpp"
#include "solve/state/run_waves.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/mirror_parts.hpp"

namespace tavik::solve {

namespace {
using namespace bvp_common;
}  // namespace

// The transom value of the dynamic condition: with an incident wave the hull
// potential at the transom point, continued by its last change; without, the
// steady transom height.
float dynamic_transom(const input::TavikInp& inp, const RunState& run,
                      const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                      const FreeSurfaceState& bvp_state, int32_t part, int64_t i, int32_t n1) {
  if (run_has_incident_wave(run.iwave_rec, inp.NOMEGA)) {
    const TransomPairing tp = transom_pairing(pa, i);
    const float f = bvp_state.transom.transom_t(i);
    const FA<float, 2>& pc = bvp_state.hist_of(part).potential_coef;
    float h = 0, hp = 0;
    for (int m = 1; m <= 9; ++m) {
      const float w1 = (1 - f) * edge_value_weights[tp.edge1 - 1][m - 1];
      const float w2 = f * edge_value_weights[tp.edge2 - 1][m - 1];
      const int64_t q1 = pa.neighbour_stencil(m, tp.hull1), q2 = pa.neighbour_stencil(m, tp.hull2);
      h += w1 * pc(lev3(3), q1) + w2 * pc(lev3(3), q2);
      hp += w1 * pc(lev3(2), q1) + w2 * pc(lev3(2), q2);
    }
    return h + (h - hp) * inp.TSTEP;
  }
  if (part == 1) return 0.0f;
  return bvp_state.transom.transom_z(i) + bvp_state.steady_dyn(transom_neighbour(pa, i, n1));
}

// The incident wave's horizontal velocity at free-surface entry i for the
// pass of a part: the component set's full value or part, or the part of the
// wave model's velocity stored for the step; turned by the yaw in the
// body-nonlinear mode.
void incident_horizontal_velocity(const input::TavikInp& inp, const RunState& run,
                                  const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                                  int32_t part, int64_t i, float& uI, float& vI) {
  const int32_t isym = run.dims.isym;
  if (waves::iwave_calm(run.iwave_rec)) {
    const WaveComponents w = run_components(inp, run);
    float p[3], wI;
    earth_position(run, pa, motions, i, false, 4, p);
    if (part == 0)
      INCVELS(isym, p[0], p[1], p[2], run.time, w, uI, vI, wI);
    else
      INCVELA(p[0], p[1], 0.0f, run.time, w, uI, vI, wI);
    if (inp.ILIN == 3) turn(uI, vI, current_yaw(motions, run.dims.nmot));
    return;
  }
  const IWAVE_REC& rec = run.iwave_rec;
  const int32_t r = static_cast<int32_t>(i);
  if (isym == 1) {
    const waves::Vec3 q = part == 0 ? waves::SYM_VEC3(r, rec) : waves::ANTI_VEC3(r, rec);
    uI = q[0], vI = q[1];
  } else {
    uI = rec.row_vel(1, r), vI = rec.row_vel(2, r);
  }
}

// The full incident velocity at free-surface entry i (mirror: its image at
// i + n), in body axes; zero while the incident wave is off.
std::array<float, 3> incident_velocity_at(const input::TavikInp& inp, const RunState& run,
                                          const geometry::PANEL_ARRAYS& pa,
                                          const MotionsState& motions, int64_t i, bool mirror) {
  std::array<float, 3> q{0, 0, 0};
  if (!incident_on(inp, run)) return q;
  if (waves::iwave_calm(run.iwave_rec)) {
    float p[3];
    earth_position(run, pa, motions, i, mirror, 4, p);
    INCVELS(0, p[0], p[1], p[2], run.time, run_components(inp, run), q[0], q[1], q[2]);
    turn(q[0], q[1], current_yaw(motions, run.dims.nmot));
    return q;
  }
  const IWAVE_REC& rec = run.iwave_rec;
  if (rec.model->synthesised_sea())
    return q;  // the FFT wave gives no velocity on the displaced surface
  const int32_t r = static_cast<int32_t>(mirror ? i + rec.ncoll_half : i);
  return {rec.row_vel(1, r), rec.row_vel(2, r), rec.row_vel(3, r)};
}

float DYNFSC_QUAD(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                  const MotionsState& motions, const FreeSurfaceState& bvp_state, int32_t part,
                  int64_t i) {
  const SOLVER_DIMS& d = run.dims;
  // The vertical local-flow velocity of the body motion, by symmetry class.
  float ss = 0, sa = 0;
  for (int32_t j = 1; j <= d.nmot; ++j) {
    const float sj = bvp_state.local_flow_vel(3, j, i) * motions.body_vel_hist(4, j) +
                     bvp_state.local_flow_disp(3, j, i) * motions.SDIS(4, j);
    if (d.isym == 1 && !pa.mode_sym(j))
      sa += sj;
    else
      ss += sj;
  }
  const auto q = [](const std::array<float, 3>& V, float s) {
    return -0.5f * (V[0] * V[0] + V[1] * V[1] + (V[2] + s) * (V[2] + s));
  };
  const float qp = q(incident_velocity_at(inp, run, pa, motions, i, false), ss + sa);
  if (d.isym != 1) return part == 0 ? qp : 0.0f;
  const float qm = q(incident_velocity_at(inp, run, pa, motions, i, true), ss - sa);
  return mirror_part(run.dims.isym, part, qp, qm);
}

float DYNFSC_QUAD_SURF(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                       const FreeSurfaceState& bvp_state, int32_t part, int64_t i) {
  const auto q = [](const std::array<float, 3>& V) {
    return -0.5f * (V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
  };
  // The models of kinds 6 to 9 are taken on the displaced free surface
  // itself.
  const bool model = model_velocity_off_level(run.iwave_rec) && incident_on(inp, run);
  const auto V = [&](bool mirror) {
    return model ? displaced_velocity(run, pa, motions, bvp_state, i, mirror, true)
                 : incident_velocity_at(inp, run, pa, motions, i, mirror);
  };
  const float qp = q(V(false));
  if (run.dims.isym != 1) return part == 0 ? qp : 0.0f;
  return mirror_part(run.dims.isym, part, qp, q(V(true)));
}

}  // namespace tavik::solve
