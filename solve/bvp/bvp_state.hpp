#pragma once
// The boundary-value problem's own state: the free surface's part
// (FreeSurfaceState, solve/free_surface/free_surface_state.hpp: the
// free-surface operators, the time-level histories, the coefficient terms,
// the filters, the integrator's flags) and beside it the influence systems
// and their pivots, the m-terms and the local-flow solutions the free
// surface does not read, the step's flags of the solves and the solves'
// per-thread work (made by bvp_scratch, solve/bvp/bvp_scratch.hpp).
// size_bvp_state allocates it from the solver's dimensions.
//
// The local-flow mode matrices that LOCAL forms belong to the motions
// (MotionsState, solve/motions/motions_state.hpp).

#include <cstdint>

#include "input/tavik_inp.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/thread_scratch.hpp"

namespace tavik::solve {
struct BvpScratch;
}  // namespace tavik::solve

namespace tavik::solve::bvp {

using ::tavik::solve::lev3;
using ::tavik::solve::levc;
using ::tavik::solve::MotionIntegratorFlags;

struct BvpState : FreeSurfaceState {
  // Influence systems (ntot x ntot) per symmetry part (0 symmetric, 1
  // antisymmetric): RHSMAT/ARHS, A and their pivots.
  // Layout: a matrix that is only multiplied with is stored transposed, its
  // rows one after another, so that a product runs over contiguous rows:
  // RHSMAT[part](j, i) holds the right-hand-side operator's entry (i, j) (the
  // journal's row i is stored column i), and so does system_matrix[part] for
  // the inverse (INFINVS = 0) and the complete solution operator (INFINVS < 0).
  // LU factors (INFINVS > 0) keep their column-major layout for the back
  // substitution. The antisymmetric part of a body that is not a half body is
  // a 1 x 1 dummy.
  FA<float, 2> system_matrix[2];
  FA<float, 2> RHSMAT[2];
  FA<int32_t, 1> pivots[2];               // ntot: pivots of system_matrix (INFINVS > 0)
  bool factor_tiles[2] = {false, false};  // system_matrix holds LU factors in tiles
                                          // (store_lu_tiles) rather than in columns
  FA<int32_t, 1> coef_number_a, coef_number_b;
  FA<int32_t, 2> neighbour_index;                   // 4 x ntot
  FA<float, 2> neighbour_data_b, neighbour_data_c;  // 4 x ntot
  FA<float, 1> output_coef2;                        // 2 ntot
  // m-terms (MJ_TERM) and their right-hand sides, nmot x ntot.
  FA<float, 2> mterm, mterm_modes_2, mterm_rhs, mterm_modes_4;
  // Local-flow results (nmot x ntot): potentials of the unit-velocity and
  // unit-displacement problems on the hull (RL_PHI; their normal derivatives
  // and flow velocities are the free surface's), and the local-flow pressure
  // per unit acceleration, velocity and displacement.
  FA<float, 2> potloc1, potloc2, PLA, PLB, PLC;
  FA<float, 2> veldif;  // 3 x ntot, released after the symmetry check
  // Free-surface condition option 3 (IFSBC = 3).
  FA<float, 3> ifsbc3_modes;  // 3 x ntot x nmot
  FA<float, 2> ifsbc3_vec3;   // 3 x ntot

  // The symmetry-part selector of the body condition and the solves: -1
  // leaves out the symmetric part, 1 the antisymmetric one, 0 (set by the
  // matrix preparation) solves both.
  int32_t part_selector = 0;
  // The step's histories aged already, by the last pass's stage (its region
  // ages them once the pressure step has read the older levels); the end of
  // the step then leaves them and clears the flag.
  bool histories_aged = false;
  // The per-thread work of the solves (bvp_scratch).
  OwnedScratch<BvpScratch> scratch{nullptr, nullptr};
};

// Allocates the state from the solver's dimensions (dims, the run's sizing
// counts) and the sizing options of the input, zero-filled, with the
// byte-size checks and the failure records of the array sizing.
//   [in] listing unit, inp (INFINVS, IFSBC, B_FILTER), dims, counts, limits
//   [out] state
void size_bvp_state(BvpState& state, int32_t listing, const input::TavikInp& inp,
                    const SOLVER_DIMS& dims, const SizingCounts& counts,
                    const SizingLimits& limits = {});

}  // namespace tavik::solve::bvp
