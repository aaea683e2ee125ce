#pragma once
// What the free-surface conditions, the body condition, the mixed solves and
// the initial state of a step share: the listing unit, the serial cost of
// the step's loops per item, the earth position of an entry and the parts of
// a half body of a quantity taken at an entry and at its mirror image.

#include <cmath>
#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "input/solver_input.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/run_state.hpp"
#include "solve/state/travelling_frame.hpp"
#include "solve/waves/incident_kinematics.hpp"

namespace tavik::solve::bvp_common {

constexpr int32_t listing_unit = 6;

// Serial work of the step's loops per item [ns] (their one-thread time on the
// Wigley step over their items), for platform::loop_team: an entry's spline
// value and its stored levels (about 1 ns the value in vectors, 2 to 4 the
// strided stores); a hull entry's body condition (both parts).
constexpr double entry_store_ns = 5.0;
constexpr double hull_condition_ns = 40.0;

inline const input::SolverInputScalars& scalars() {
  return input::solver_input_scalars;
}

// Earth-fixed position of entry i (mirror = its image in y = 0) at level L.
// A linear run carries the body-fixed collocation point by the travelling
// frame; a run on the displaced body (ILIN not 0) moves it horizontally
// with the body's surge, sway and yaw as well, as move_panel_points places
// the free surface and the incident wave's entries.
inline void earth_position(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                           const MotionsState& motions, int64_t i, bool mirror, int32_t L,
                           float p[3]) {
  const float x = pa.xct(1, i), y = mirror ? -pa.xct(2, i) : pa.xct(2, i);
  const TravellingFrame frame = travelling_frame(motions.pose(), L);
  p[2] = pa.xct(3, i);
  if (run.inp->ILIN == 0) {
    p[0] = x, p[1] = y;
    frame.to_earth(p);
    return;
  }
  const FA<float, 2>& D = motions.SDIS;
  const float c = std::cos(D(L, 6)), s = std::sin(D(L, 6));
  p[0] = c * x - s * y + (D(L, 1) + frame.x0);
  p[1] = s * x + c * y + (D(L, 2) + frame.y0);
}

inline bool incident_on(const input::TavikInp& inp, const RunState& run) {
  return run.free_motion_flag == 1 || inp.MODE < 0;
}

// (u, v) of a velocity turned through the angle a into the axes yawed by a.
inline void turn(float& u, float& v, float a) {
  float r[2] = {u, v};
  ROTXY(r, a);
  u = r[0], v = r[1];
}

// The part of a half body of a quantity f evaluated at the entry (fp) and at
// its mirror image (fm): the mean in the symmetric pass, half the difference
// in the antisymmetric one; a whole body (isym not 1) takes fp.
inline float mirror_part(int32_t isym, int32_t part, float fp, float fm) {
  if (isym != 1) return fp;
  return part == 0 ? (fp + fm) / 2 : (fp - fm) / 2;
}

}  // namespace tavik::solve::bvp_common
