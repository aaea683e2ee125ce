#pragma once
// The geometry pressures of the dry panels (GEOPRESS) inside the pressure
// step of a body-exact run: which dry panels the relative elevation wets,
// the wetted part's geometry interpolated from the tables of
// FILE_GEOPRESS, and the relative flow terms of the wetted parts. They
// leave per dry point a dry mark (o.dry_vec_a, read by the
// incident kinematics at the points) and two pressures: g1, the total
// geometry pressure -(sum_j qdd_j m_j + T), and g2 = -T, the geometry
// pressure without its added-mass part. The force vectors take
//   geoprs    = sum of g2 a over the dry points  (PressuresState::vectors.fgeo)
//   totgeoprs = sum of g1 a                      (PressuresState::vectors.totgeoprs)
//   geoadms   = geoprs - totgeoprs               (PressuresState::vectors.geoadms)
// and the sectional loads "_geoprs.ld", "_totgeoprs.ld", "_geoadms.ld" the
// same pressures. Pressures per rho g ALENGTH, as everywhere in the step.
//
// Where the step's state lives (the array sizing's geometry-pressure block):
//   wetgeo_vec        (3, N, 2) vector a of the wetted part, previous step, this step
//   wetgeo_val        (N, 2)    elevation B of each dry panel, previous step, this step
//   wetgeo_a          (3, N)    rate of a since the previous step (over TSTEP)
//   wetgeo_b, _c, _d  (3, N)    vectors b, c, d of the wetted part
//   dry_panel_records (N)       wet flag and incident kinematics of the step
//   dry_panel_pressure (5, N)   level-table values of the wetted part (pressures.geometry)
//   mode_panel_matrix (ndof, N) mode terms m_j of the wetted parts
//   dry_vec_b         (N)       flow term T
// The main routine ages wetgeo_vec and wetgeo_val at the end of every step.

#include <cstdint>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The wet test of the dry panels against the relative elevation of the
// step, their wetted geometry and flow terms, and g1, g2 (pressures.geometry)
// and the dry mark. Reads the wet flags and depths of the body points' wet
// test, the moved points (pressures.vectors.point_wave_coords), the motion
// histories at level IT + 2 and the rotation of the latest Euler angles (km);
// the dry points' positions and normals are those of the body list of pa.
void dry_panel_geometry_pressures(const input::TavikInp& inp, const RunState& run,
                                  const geometry::PANEL_ARRAYS& pa, PressuresState& pressures,
                                  BodyState& body, const MotionsState& motions, OFFBODY_ARRAYS& o,
                                  const PressureCall& call, const KinematicMatrices& km);

// geoprs += g2 a and totgeoprs += g1 a over the dry points nwet + 1 .. npan
// (generalised normal times area of the body list of pa, ndof modes each).
void integrate_geometry_pressures(const geometry::PANEL_ARRAYS& pa,
                                  const GeometryPressures& dry_pressures, int32_t ndof,
                                  int32_t nwet, int32_t npan, FA<float, 1>& geoprs,
                                  FA<float, 1>& totgeoprs);

}  // namespace tavik::solve
