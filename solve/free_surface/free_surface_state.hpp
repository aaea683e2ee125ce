#pragma once
// The free surface's part of the boundary-value problem's state: the banded
// and sparse free-surface operators, their factorisations and stencils, the
// transom geometry, the time-level histories of the potential, the normal
// velocity, the elevation and the flow vector, the coefficient terms of the
// forward-speed and free-surface set-up and the frame and base-flow
// velocities, the B-spline filters of the free-surface sheets and the motion
// integrator's flags that choose the dynamic condition's factors; the known
// values and solutions of the systems and the local-flow solutions the
// conditions read; where to find the body's mode shapes and the
// steering's propeller sources, which the conditions read; and the
// conditions' per-thread work (made by free_surface_scratch,
// solve/free_surface/free_surface_scratch.hpp).
// The boundary-value problem's state (FreeSurfaceState, solve/free_surface/free_surface_state.hpp)
// holds it and adds the influence systems, the m-terms and the rest of the
// local flow; bvp::size_bvp_state allocates both.
//
// Levels: the five-level histories keep their index 0..4 (level 4 the step
// being computed, 3 the last completed one); the three-level histories hold
// levels 2..4 at index 0..2, and the free-surface condition contribution its
// levels 3..4 at index 1..2 (the restart file writes the lower ones).

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/bspline_filter.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/free_surface/sparse_handles.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/thread_scratch.hpp"
#include "solve/steering/propellers.hpp"

namespace tavik::solve {

struct FreeSurfaceScratch;

// Transom geometry of the transom panels (one value per panel; zero
// elsewhere), non-dimensional, body axes: the weight between the two hull
// edge midpoints (transom_t), the transom point (x, y, z) and the hull
// slopes -n_x/n_z, -n_y/n_z there.
struct TransomData {
  rt::FArray<float, 1> transom_t, transom_x, transom_y, transom_z, transom_dzdx, transom_dzdy;
};

// Index of level L (2..4) of a three-level history; of level L (3..4) of the
// free-surface condition contribution.
constexpr int64_t lev3(int32_t L) {
  return L - 2;
}
constexpr int64_t levc(int32_t L) {
  return L - 2;
}

// The motion integrator's flag and stage counter, which choose the factor of
// the dynamic condition (the half-step operator in the middle stages of a
// Runge-Kutta step). The integrator sets them; until it does every pass
// solves with the full-step operator.
struct MotionIntegratorFlags {
  int32_t MOTION_FIRST = 1;
  int32_t MOTION_STAGE = 1;
};

// The time-level histories of one symmetry part (level first).
struct PartHistories {
  FA<float, 2> potential;             // PHI_HIST, 0:4 x ntot
  FA<float, 2> potential_coef;        // PHI_COEF, 0:2 x ntot
  FA<float, 2> normal_velocity;       // PHIN_HIST, 0:2 x ntot
  FA<float, 2> normal_velocity_coef;  // PHIN_COEF, 0:2 x ntot
  FA<float, 2> fs_wave_coef;          // ZETA_COEF, 0:2 x ntot
  FA<float, 2> fsc_contrib;           // INC_CONV, 1:2 x ntot
  // The elevation (ZETA_HIST, 0:2 x ntot) and the flow vector (GRAD15, the
  // disturbance velocity at the five levels, 0:4 x 3 x ntot).
  FA<float, 2> fs_wave;
  FA<float, 3> flow_vector;
};

struct FreeSurfaceState {
  // The body's mode shapes, handed over by PRELIM (none: rigid modes only).
  const ModeShapes* mode_shapes = nullptr;
  FA<float, 1> bvp_known[2], bvp_sol[2];  // ntot: BVP_KNOWN and BVP_SOL of a part
  // Banded free-surface operators.
  FA<float, 2> BMAT, BMAT2;                         // ldbmat x nfstot, band storage
  FA<float, 2> CMAT;                                // ldcmat x nfstot, band storage
  FA<int32_t, 1> ipiv_bmat, ipiv_bmat2, ipiv_cmat;  // nfstot
  FA<float, 2> CMAT_A;  // CMAT of a half body's antisymmetric part (INFBND = 0)
  FA<int32_t, 1> ipiv_cmat_a;
  // The free-surface Jacobian of the banded set-up (4 x nfstot): dx/dxi,
  // dx/deta, dy/dxi, dy/deta at each equation's panel.
  FA<float, 2> fs_jacobian;
  // Sparse free-surface matrices in one compressed-row structure (SETFSC).
  FA<int32_t, 1> fsc_rowindex, fsc_columns;
  FA<double, 1> fsc_values_kin, fsc_values_full, fsc_values_half;
  // Their UMFPACK factorisations and the solves' workspace (SETFSC).
  SparseHandles sparse_handles;
  FA<int32_t, 2> fd_index_i, fd_index_j;  // 3 x ntot: finite-difference stencils
  FA<float, 2> fd_weight_i, fd_weight_j;  // 3 x ntot
  FA<int32_t, 3> fd_marks;                // 2 x 2 x ntot
  FA<int32_t, 2> coef_marks6;             // 6 x ntot: coefficient marks of the sheet readers
  FA<float, 1> fsc_coef_1, fsc_coef_2, fsc_coef_3, fsc_coef_4, fsc_coef_5;  // ntot
  FA<int32_t, 1> fsc_index;                                                 // ntot
  FA<float, 1> fs_patch;       // ntot: free-surface patch vector
  FA<float, 3> panel_grad_fd;  // 3 x 3 x ntot: sheet block data
  // The transom points of the free-surface set-up (ntot each).
  TransomData transom;

  // The time-level histories of the two symmetry parts (0 symmetric, 1
  // antisymmetric; the antisymmetric ones have last extent 1 unless isym = 1).
  PartHistories hist[2];
  // The body displacement the free surface sees, 0:4 x nmot: levels 3 and 4
  // of SDIS as the kinematic condition takes them (no yaw on a body-exact
  // run).
  FA<float, 2> motion_hist_fs;

  // Coefficient terms of the forward-speed and free-surface set-up, ntot
  // each: base_factor is STEADY_W, steady_dyn STEADY_DYN.
  FA<float, 1> baseflow_1, baseflow_5, baseflow_6, base_factor, kappa_vec_1, kappa_vec_2,
      kappa_vec_3, steady_dyn, wl_term_1, wl_term_2, pres_coef_1, pres_coef_2;
  // The frame's velocity (FRAME_VEL x, y) and the base-flow velocity (BF_VEL
  // x, y, z) at the panels, ntot each.
  FA<float, 1> fs_term_1, fs_term_2;
  FA<float, 1> baseflow_vel1, baseflow_vel2, baseflow_vel3;
  // The local-flow solutions the conditions read (nmot x ntot): the normal
  // derivatives of the unit-velocity and unit-displacement problems on the
  // hull (FS_MODE_VEL_COEF, FS_MODE_DISP_COEF), and their flow velocity,
  // 3 x nmot x ntot.
  FA<float, 2> potnm1, potnm2;
  FA<float, 3> local_flow_vel, local_flow_disp;

  // The B-spline filters of the free-surface sheets (B_FILTER), one per
  // free-surface sheet in sheet order, as the set-up's filter list names
  // them: the unit each filter file is read on (0: no filter) and the file.
  FA<int32_t, 1> filter_sheet_flag;      // sheets of FILE_SSG
  FA<std::string, 1> filter_sheet_file;  // sheets of FILE_SSG, 200 characters each
  // With MEM_FILTER the matrix preparation reads the filters once and they
  // are kept for the run; otherwise the free-surface steps read each one
  // around its use.
  std::vector<geometry::bspline_filter_2d> bspline_filters;

  // The motion integrator's flags of the pass.
  MotionIntegratorFlags motion_integrator;

  // The steering's propeller sources, which the body and free-surface
  // conditions add (null: none). The solver's set-up points it at its
  // steering state after sizing; a test or benchmark without propellers
  // leaves it null.
  const PROPELLER_DATA* propellers = nullptr;

  // The conditions' and the filter's per-thread work and the conditions'
  // right-hand sides (free_surface_scratch).
  OwnedScratch<FreeSurfaceScratch> scratch{nullptr, nullptr};

  // The histories of a symmetry part: part 0's, the antisymmetric ones
  // otherwise.
  PartHistories& hist_of(int32_t part) { return part == 0 ? hist[0] : hist[1]; }
  const PartHistories& hist_of(int32_t part) const { return part == 0 ? hist[0] : hist[1]; }
};

}  // namespace tavik::solve
