#pragma once
// The local-flow problems of every mode, solved once before the time loop.
//
// For mode j the unit-velocity problem (hull normal velocity = the mode's
// generalized normal) and the unit-displacement problem (hull normal velocity
// = the mode's m-term) are solved on the stored influence systems with the
// potential zero on every other sheet. From them LOCAL keeps the hull
// potentials, the normal derivatives and the velocities, the local-flow
// pressure per unit acceleration, velocity and displacement at the hull
// points, and their hull integrals RLA (added mass), RLB (damping) and RLC
// (restoring): the force in mode k is -sum_j (RLA(k,j) a_j + RLB(k,j) v_j +
// RLC(k,j) x_j). Everything is non-dimensional (lengths over ALENGTH, g = 1);
// the ship-parameter file gets the matrices in physical units.

#include <cstdint>
#include <span>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/output_units.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The local-flow problems of every mode and the local-flow matrices.
//   [in] inp  [in,out] run  [in] pa (the body's panel model)
//   [in,out] state (reads the m-terms and the
//   systems; writes the local-flow potentials, normal derivatives and
//   pressure coefficients)  [out] motions (the local-flow mode matrices
//   mode_force_a, _c, _d: added mass, damping, stiffness)  [in] units (the
//   detail panel and the unit of "detail.pan" that the output-file set-up
//   opened, which gets the trace of every mode at that panel; 0 = none)
//   [in,out] offbody_state (the output points' local-flow coefficients,
//   LOCALOFF)
void LOCAL(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
           bvp::BvpState& state, MotionsState& motions, const OutputFileUnits& units,
           bvp::OffbodyState& offbody_state);

// The local flow of the six rigid-body modes at the output points: the two
// unit problems of each mode carried to the off-body points with the
// off-body influence rows (the free-surface potential of these problems is
// zero), then to the output points (fd_weights_by_neighbour), and the three
// pressure coefficients there with the relative steady flow W = U - u:
// C1 = -psi, C2 = W . grad psi - chi, C3 = W . grad chi (outpt_local, in the
// order psi, its x, y, z derivatives, chi, its derivatives, C1, C2, C3).
//   [in] pa (the body's panel model)
//   [in] x_vel, x_disp  (6, ntot) the solution coefficients of the
//        unit-velocity and unit-displacement problems of every entry
//        (hull potential, free-surface normal velocity)
//   [in] state (the m-terms and the hull potentials of the local flow)
//   [in,out] offbody (the influence rows and base flow in, outpt_local out)
void LOCALOFF(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
              const rt::FArray<float, 2>& x_vel, const rt::FArray<float, 2>& x_disp,
              const bvp::BvpState& state, bvp::OffbodyState& offbody);

// Cartesian gradient of the panel field f at every real panel of every sheet
// by second-order differences along the two grid directions, combined with
// the normal derivative dn(j, p) through the finite-difference metric G
// (panel_grad_fd): v(i, j, p) = G(i,1) df/dxi + G(i,2) df/deta + G(i,3) dn(j,p).
// Ghost panels and other modes are not touched.
void surface_gradient_fd(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                         const rt::FArray<int32_t, 1>& NP2, const rt::FArray<float, 3>& G,
                         std::span<const float> f, rt::FArray<float, 3>& v, int32_t j,
                         const rt::FArray<float, 2>& dn);

// The derivatives along the two grid directions of the panel field f at the
// real panel (q, r) of a sheet of n1 x n2 panels starting after offset o, per
// unit of panel index.
void fd_panel_derivatives(std::span<const float> f, int64_t o, int32_t n1, int32_t n2, int32_t q,
                          int32_t r, float& dxi, float& deta);

// The dimensional local-flow matrices (step 1 and 2 of the report):
// RLAd = rho L^(3+ri+rj) RLA, RLBd = rho sqrt(g) L^(2.5+ri+rj) RLB,
// RLCd = rho g L^(2+ri+rj) RLC, r = 1 for the rotations 4..6, the flexible
// modes without a length factor.
void dimensional_local_flow(int32_t ndof, float DENSITY, float GRAV, float ALENGTH,
                            const rt::FArray<float, 2>& RLA, const rt::FArray<float, 2>& RLB,
                            const rt::FArray<float, 2>& RLC, rt::FArray<float, 2>& RLAd,
                            rt::FArray<float, 2>& RLBd, rt::FArray<float, 2>& RLCd);

}  // namespace tavik::solve
