#pragma once
// The arrays of the free-surface operators, the local-flow problems and the
// per-step boundary-value problem, under the names those routines use. The
// storage is the array sizing's (solve/state/array_sizing.hpp); each accessor names
// the member it is, so the two names of one array stand side by side here.
//
// Levels: the five-level histories keep their index 0..4 (level 4 the step
// being computed, 3 the last completed one); the three-level histories hold
// levels 2..4 at index 0..2, and the free-surface condition contribution its
// levels 3..4 at index 1..2 (the restart file writes the lower ones).

#include <vector>

#include "geometry/bspline_filter.hpp"
#include "geometry/panel_arrays.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/panel_model.hpp"

namespace tavik::solve::bvp {

// Index of level L (2..4) of a three-level history; of level L (3..4) of the
// free-surface condition contribution.
constexpr int64_t lev3(int32_t L) {
  return L - 2;
}
constexpr int64_t levc(int32_t L) {
  return L - 2;
}

inline SolverPanelArrays& sp() {
  return solver_panel_arrays;
}
inline SOLVER_MATRICES& sm() {
  return solver_matrices;
}

// Local-flow results (ndof x ntot): potentials of the unit-velocity and
// unit-displacement problems on the hull, their normal derivatives, and the
// local-flow pressure per unit acceleration, velocity and displacement.
inline FA<float, 2>& potloc1() {
  return sp().local_modes_1;
}  // RL_PHI, unit velocity
inline FA<float, 2>& potnm1() {
  return sp().local_modes_2;
}  // FS_MODE_VEL_COEF
inline FA<float, 2>& potloc2() {
  return sp().local_modes_3;
}  // RL_PHI, unit displacement
inline FA<float, 2>& potnm2() {
  return sp().local_modes_4;
}  // FS_MODE_DISP_COEF
inline FA<float, 2>& PLA() {
  return sp().local_modes_5;
}
inline FA<float, 2>& PLB() {
  return sp().local_modes_6;
}
inline FA<float, 2>& PLC() {
  return sp().local_modes_7;
}
// Local-flow velocities (3 x ndof x ntot): RL_FS.
inline FA<float, 3>& v1loc() {
  return sp().local_flow_vel;
}
inline FA<float, 3>& v2loc() {
  return sp().local_flow_disp;
}
// Local-flow matrices (ndof x ndof): added mass, damping, restoring.
inline FA<float, 2>& RLA() {
  return sp().mode_force_a;
}
inline FA<float, 2>& RLB() {
  return sp().mode_force_c;
}
inline FA<float, 2>& RLC() {
  return sp().mode_force_d;
}
// m-terms and their right-hand sides (ndof x ntot): MJ_TERM.
inline FA<float, 2>& mterm() {
  return sp().mterm_modes_1;
}
inline FA<float, 2>& mterm_rhs() {
  return sp().mterm_modes_3;
}

// Forward-speed terms per panel: FRAME_VEL (steady_vel_x/y), BF_VEL
// (base_vel_x/y/z), STEADY_W (base_factor), STEADY_DYN.
inline FA<float, 1>& steady_vel_x() {
  return sp().fs_term_1;
}
inline FA<float, 1>& steady_vel_y() {
  return sp().fs_term_2;
}
inline FA<float, 1>& base_vel_x() {
  return sp().baseflow_vel1;
}
inline FA<float, 1>& base_vel_y() {
  return sp().baseflow_vel2;
}
inline FA<float, 1>& base_vel_z() {
  return sp().baseflow_vel3;
}
inline FA<float, 1>& base_factor() {
  return sp().baseflow_7;
}
inline FA<float, 1>& steady_dyn() {
  return sp().kappa_vec_4;
}

// Influence systems (ntot x ntot): RHSMAT/ARHS, A and their pivots, per
// symmetry part (0 symmetric, 1 antisymmetric).
// Layout: a matrix that is only multiplied with is stored transposed, its
// rows one after another, so that a product runs over contiguous rows:
// RHSMAT(part)(j, i) holds the right-hand-side operator's entry (i, j) (the
// journal's row i is stored column i), and so does system_matrix(part) for
// the inverse (INFINVS = 0) and the complete solution operator (INFINVS < 0).
// LU factors (INFINVS > 0) keep their column-major layout for the back
// substitution.
inline FA<float, 2>& RHSMAT(int32_t part) {
  return part == 0 ? sm().rmat : sm().rmata;
}
inline FA<float, 2>& system_matrix(int32_t part) {
  return part == 0 ? sm().A : sm().AA;
}
inline FA<int32_t, 1>& pivots(int32_t part) {
  return part == 0 ? sm().ipvta : sm().ipvtaa;
}
// Whether system_matrix(part) holds its LU factors in tiles (store_lu_tiles)
// rather than in columns.
inline bool& factor_tiles(int32_t part) {
  return part == 0 ? sm().A_tiles : sm().AA_tiles;
}
// BVP_KNOWN and BVP_SOL of a part.
inline FA<float, 1>& bvp_known(int32_t part) {
  return part == 0 ? sm().solve_vec_1 : sm().solve_vec_1_asym;
}
inline FA<float, 1>& bvp_sol(int32_t part) {
  return part == 0 ? sm().solve_vec_2 : sm().solve_vec_2_asym;
}

// State histories of a part (level first).
inline FA<float, 2>& PHI_HIST(int32_t part) {
  return part == 0 ? sp().potential_hist : sp().potential_hist_asym;
}
inline FA<float, 2>& PHI_COEF(int32_t part) {
  return part == 0 ? sp().potential_coef_hist : sp().potential_coef_hist_asym;
}
inline FA<float, 2>& PHIN_HIST(int32_t part) {
  return part == 0 ? sp().normal_velocity_hist : sp().normal_velocity_hist_asym;
}
inline FA<float, 2>& PHIN_COEF(int32_t part) {
  return part == 0 ? sp().normal_velocity_coef_hist : sp().normal_velocity_coef_hist_asym;
}
inline FA<float, 2>& ZETA_HIST(int32_t part) {
  return part == 0 ? sp().fs_wave_hist : sp().fs_wave_hist_asym;
}
inline FA<float, 2>& ZETA_COEF(int32_t part) {
  return part == 0 ? sp().fs_wave_coef_hist : sp().fs_wave_coef_hist_asym;
}
inline FA<float, 2>& INC_CONV(int32_t part) {
  return part == 0 ? sp().fsc_contrib_hist : sp().fsc_contrib_hist_asym;
}
// GRAD15 of a part: the disturbance velocity (x, y, z) at the five levels.
inline FA<float, 3>& GRAD15(int32_t part) {
  return part == 0 ? sp().flow_vector_hist : sp().flow_vector_hist_asym;
}

// Motion state (0:4 x ndof): DISP_HIST, VEL_HIST (body axes), EVEL_HIST
// (earth axes, Euler-angle rates), MOTION_DISP_FS.
inline FA<float, 2>& DISP_HIST() {
  return sp().SDIS;
}
inline FA<float, 2>& VEL_HIST() {
  return sp().body_vel_hist;
}
inline FA<float, 2>& EVEL_HIST() {
  return sp().SVEL;
}
inline FA<float, 2>& motion_disp_fs() {
  return sp().motion_hist_fs;
}

// The motion integrator's flag and stage counter, which choose the factor of
// the dynamic condition (the half-step operator in the middle stages of a
// Runge-Kutta step). The integrator sets them; until it does every pass
// solves with the full-step operator.
struct MotionIntegratorFlags {
  int32_t MOTION_FIRST = 1;
  int32_t MOTION_STAGE = 1;
};
inline MotionIntegratorFlags motion_integrator_flags;

// The B-spline filters of the free-surface sheets, one per free-surface sheet
// in sheet order (their units and files are filter_sheet_flag and
// filter_sheet_file of the panel arrays). With MEM_FILTER the matrix
// preparation reads them once and they are kept for the run; otherwise the
// free-surface steps read each one around its use.
struct BsplineFilterSolve {
  std::vector<geometry::bspline_filter_2d> records;
};
inline BsplineFilterSolve bspline_filter_solve;

}  // namespace tavik::solve::bvp
