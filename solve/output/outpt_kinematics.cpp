#include "solve/output/outpt_kinematics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/panel_arrays.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/output/steering_output.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/incident_wave.hpp"

namespace tavik::solve {

namespace {

// The earth position of a point (x, y) of the body frame: with linear body
// motion the point keeps its mean place in the moving frame; otherwise it
// follows surge, sway and yaw.
void earth_position(const input::TavikInp& inp, const MotionsState& motions, int32_t it, float x,
                    float y, float& X, float& Y) {
  const size_t lvl = static_cast<size_t>(it);
  const BodyPose pose = motions.pose();
  if (inp.ILIN != 0) {
    const float psi = motions.SDIS(it, 6);
    X = pose.x0ssg[lvl] + motions.SDIS(it, 1) + x * std::cos(psi) - y * std::sin(psi);
    Y = pose.y0ssg[lvl] + motions.SDIS(it, 2) + x * std::sin(psi) + y * std::cos(psi);
  } else {
    X = pose.x0ssg[lvl] + x;
    Y = y;
  }
}

}  // namespace

void age_point_values(OutputPointValues& values, int32_t NREL) {
  for (int32_t i = 1; i <= NREL; ++i) values.rel_point_values_prev(i) = values.rel_point_values(i);
}

std::vector<RelativeMotionPoint> outpt_elevation_modes(const input::TavikInp& inp,
                                                       const RunState& run,
                                                       const PanelWaveFields& fields,
                                                       const OutputPointValues& values,
                                                       const BodyState& body,
                                                       const MotionsState& motions, int32_t it) {
  const int32_t n = std::max(inp.NREL, 0), ndof = run.dims.nmot;
  std::vector<RelativeMotionPoint> out(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    RelativeMotionPoint& r = out[static_cast<size_t>(i - 1)];
    const float x = inp.XREL(i), y = inp.YREL(i), z = inp.ZREL(i);
    float X = 0, Y = 0;
    earth_position(inp, motions, it, x, y, X, Y);
    r.zeta0 = run.iwave_rec.model->synthesised_sea()
                  ? values.point_wave_elevations(1 + std::max(inp.NWEL, 0) + i)
                  : incident_elevation(inp, run, X, Y);
    r.zeta = r.zeta0 + kept_disturbance_elevation(fields, body.point_nodes.rel_node(i));
    for (int32_t j = 1; j <= ndof; ++j) {
      float h[3] = {0, 0, 0};
      SHAPE_AT_POINT(body.mode_shapes, h, j, x, y, z);
      r.zdisp += motions.SDIS(it, j) * h[2];
      r.zvel += motions.SVEL(it, j) * h[2];
      r.zacc += acceleration_history(inp, run, motions)(it, j) * h[2];
    }
  }
  return out;
}

std::vector<ElevationPoint> outpt_elevation_plain(const input::TavikInp& inp, const RunState& run,
                                                  const PanelWaveFields& fields,
                                                  const OutputPointValues& values,
                                                  const BodyState& body,
                                                  const MotionsState& motions, int32_t it) {
  const int32_t n = std::max(inp.NWEL, 0);
  std::vector<ElevationPoint> out(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    const float x = inp.XWEL(i), y = inp.YWEL(i);
    float X = 0, Y = 0;
    earth_position(inp, motions, it, x, y, X, Y);
    ElevationPoint& e = out[static_cast<size_t>(i - 1)];
    e.e1 = run.iwave_rec.model->synthesised_sea() ? values.point_wave_elevations(1 + i)
                                                  : incident_elevation(inp, run, X, Y);
    e.e2 = e.e1 + kept_disturbance_elevation(fields, body.point_nodes.wel_node(i));
  }
  return out;
}

const FA<float, 2>& acceleration_history(const input::TavikInp& inp, const RunState& run,
                                         const MotionsState& motions) {
  return run.free_motion_flag == 0 && inp.MODE >= 1 ? motions.body_acc_hist : motions.SACC;
}

}  // namespace tavik::solve
