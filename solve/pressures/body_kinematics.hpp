#pragma once
// Memory-flow kinematics on the body: the fluid velocity at every body panel
// from the potential of the step's boundary-value solve, kept in the panels'
// five-level velocity histories, and the potential rate in the frame moving
// with the body, both entered as the memory-flow components (4 symmetric, 5
// antisymmetric) of the body points' pressure components. WVPR takes the
// tangential derivatives from the bi-quadratic B-spline coefficients, WVPR_DENSE
// by finite differences of the panel values over each sheet's grid.
//
// DEFORM_PANEL_GEOMETRY corrects the steady base flow on the body panels for
// the initial displacement of the modes.

#include <cstdint>
#include <memory>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/pressures/pressures_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The potential rate at a point from its five levels p[0..4] (p[4] newest)
// by the backward difference of the given order; p[3] / dt at the initial
// state (call kind 1).
inline float backward_rate(const float p[5], int32_t order, int32_t IT, float dt) {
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

// One call of the body kinematics: call kind IT (1 initial state, 2 time
// loop: the history level written is IT + 2), the backward-difference order
// (1 to 5) and the time step.
struct KinematicsCall {
  int32_t IT = 2;
  int32_t order = 3;
  float dt = 0.0f;
  int32_t M = 0;  // mirror offset of the body points
};

// pressures: the pressure step's state, whose body points' memory-flow
// pressure components the call writes (its thread's scratch holds the
// call's buffers); pa: the body's panel model (its sheets, panel positions
// and body list).
void WVPR(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
          bvp::BvpState& bvp_state, PressuresState& pressures, const KinematicsCall& call);

// The kinematics of a call (WVPR with SPLINES, else WVPR_DENSE) in pieces,
// for a caller that runs them inside a parallel region of its own: every
// piece by itself, in any order, on any thread. The pieces stay valid until
// the next call prepared on the same thread (they are held in its
// KinematicsBuffers).
struct KinematicsPieces {
  int32_t count = 0;
  double work_ns = 0.0;  // their serial work, as measured on the Wigley step
  const void* plan = nullptr;
  void piece(int32_t k) const;
  // The symmetry part whose solution piece k reads (0 or 1).
  int32_t part(int32_t k) const;
};
KinematicsPieces body_kinematics_pieces(const input::TavikInp& inp, const RunState& run,
                                        const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state,
                                        PressuresState& pressures, const KinematicsCall& call);
void WVPR_DENSE(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                bvp::BvpState& bvp_state, PressuresState& pressures, const KinematicsCall& call);

// A thread's buffers of the body kinematics, kept from call to call: the
// body point of each panel position, the dense form's potentials and the
// plan of the last call it prepared (whose pieces a region's threads run).
class KinematicsBuffers {
 public:
  KinematicsBuffers();
  ~KinematicsBuffers();
  KinematicsBuffers(const KinematicsBuffers&) = delete;
  KinematicsBuffers& operator=(const KinematicsBuffers&) = delete;
  struct Kept;
  Kept& kept() { return *kept_; }

 private:
  std::unique_ptr<Kept> kept_;
};

// Base flow on the body panels of the displacement of level IT + 2 of sdis:
// the saved base flow plus the change per unit displacement of every mode,
// over the body sheets of pa.
void DEFORM_PANEL_GEOMETRY(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                           const MotionsState& motions, bvp::BvpState& bvp_state, int32_t IT);

}  // namespace tavik::solve
