#pragma once
// The body rotation and the node fields of an output step as the animation
// shows them and the waterline reads them: every node of the wetted sheets
// (both halves of a half body, the mirror half's nodes after the file's)
// gets an incident and a perturbation vector. A hull node of the body moves
// rigidly with the body; a free-surface node moves with the frame and
// carries as third component the incident wave elevation (incident vector)
// or the disturbance elevation of the free-surface problem (perturbation
// vector). Everything non-dimensional (lengths over ALENGTH, time over
// sqrt(ALENGTH / GRAV)).

#include <array>
#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The body's rotation at level it, column by column: Rz(yaw) Ry(pitch)
// Rx(roll) of the linear angles when ILIN = 0; with body-exact motion the
// rotation the Euler-angle step holds (the motions' pose).
std::array<float, 9> outpt_rotation_matrix(const input::TavikInp& inp, const MotionsState& motions,
                                           int32_t it);

// Rz(yaw) Ry(pitch) Rx(roll), column by column (angles in radians).
std::array<float, 9> rotation_by_columns(float roll, float pitch, float yaw);

// The node fields of one output step.
struct OutptNodeFields {
  // (3, nodes): hull nodes of the body their rigid displacement; free-surface
  // nodes (dx, dy, elevation); every other node 0.
  rt::FArray<float, 2> incident;      // elevation: the incident wave's (0 in a forced motion)
  rt::FArray<float, 2> perturbation;  // elevation: the disturbance of the free-surface problem
  // The frame's reference point q: (REFSPEEDX t - x0, REFSPEEDY t - y0 - c, 0),
  // c the sideways drift SPEEDX times the integrated yaw when ILIN = 0.
  std::array<float, 3> q{};
};

// Fills f for level it with the body rotation R (from outpt_rotation_matrix).
// The disturbance elevation of a node is the weighted sum of the four panels
// around it (the node-neighbour table of the start-up): the symmetric part,
// plus the antisymmetric part off the centre line of a half body, minus it
// at the mirror node. The nodes are those of the body's panel model pa.
void outpt_elevation_sym(const input::TavikInp& inp, const RunState& run,
                         const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                         const MotionsState& motions, int32_t it, const std::array<float, 9>& R,
                         OutptNodeFields& f);

// The symmetric and antisymmetric disturbance elevations at a node of the
// file's half at history level it: the weighted sum over its four neighbour
// panels (the antisymmetric part only for a half body).
struct NodeElevation {
  float sym = 0, anti = 0;
};
NodeElevation node_elevation(const bvp::BvpState& bvp_state, int32_t isym, int64_t node,
                             int32_t it);

// The panel wave fields of the last output step that computed them, kept
// for the output points (the relative-motion and wave-elevation points read
// the third component of a node's perturbation vector: its disturbance
// elevation) and for the animation frames. One entry per node of the wetted
// sheets, the mirror half's after the file's for a half body.
struct PanelWaveFields {
  OutptNodeFields nodes;            // incident and perturbation vectors
  rt::FArray<int32_t, 1> add_flag;  // 1: the total vector adds the disturbance elevation
  rt::FArray<float, 1> scalar_a;    // hull: dynamic pressure; free surface: disturbance elevation
  rt::FArray<float, 1>
      scalar_b;  // hull: incident-wave and hydrostatic pressure; free surface: incident elevation
  rt::FArray<float, 1> normal_velocity;   // hull: normal velocity; free surface: total elevation
  rt::FArray<float, 2> flex_deformation;  // (3, nodes) displacement of the flexible modes
  bool filled = false;                    // false until an output step has filled them
};

// The disturbance elevation at node n (1-based, mirror half after the
// file's) of the kept fields; 0 before the first fill or for n outside.
float kept_disturbance_elevation(const PanelWaveFields& fields, int32_t n);

}  // namespace tavik::solve
