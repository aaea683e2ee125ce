#include "solve/bvp/bvp_state.hpp"

namespace tavik::solve::bvp {

void size_bvp_state(BvpState& state, int32_t listing, const input::TavikInp& inp,
                    const SOLVER_DIMS& d, const SizingCounts& counts, const SizingLimits& limits) {
  const int64_t ntot = counts.ntot, nmot = d.nmot;
  const bool half = d.isym == 1;
  const int64_t nt_a = half ? ntot : 1;  // last extent of the antisymmetric arrays
  const rt::Bounds L4{0, 4}, L2{0, 2}, L12{1, 2};
  SizingAllocator alloc(listing, "ERROR: Detected in SET_ARRAYDIM:", limits);
  BvpState& m = state;
  m = BvpState{};

  // Banded free-surface operators.
  alloc(m.ipiv_bmat, d.nfstot);
  alloc(m.ipiv_bmat2, d.nfstot);
  alloc(m.ipiv_cmat, d.nfstot);
  alloc(m.BMAT, d.ldbmat, d.nfstot);
  alloc(m.BMAT2, d.ldbmat, d.nfstot);
  alloc(m.CMAT, d.ldcmat, d.nfstot);
  // Influence matrix of the symmetric part and its solve vectors.
  alloc(m.system_matrix[0], ntot, ntot);
  alloc(m.bvp_known[0], ntot);
  alloc(m.bvp_sol[0], ntot);
  // Coefficient marks, free-surface coefficient and index vectors.
  alloc(m.coef_marks6, 6, ntot);
  for (auto* v : {&m.fsc_coef_1, &m.fsc_coef_2, &m.fsc_coef_3, &m.fsc_coef_4, &m.fsc_coef_5})
    alloc(*v, ntot);
  alloc(m.fsc_index, ntot);
  // Coefficient terms, m-terms and local-flow results.
  for (auto* v :
       {&m.baseflow_1, &m.baseflow_5, &m.baseflow_6, &m.base_factor, &m.kappa_vec_1, &m.kappa_vec_2,
        &m.kappa_vec_3, &m.steady_dyn, &m.wl_term_1, &m.wl_term_2, &m.pres_coef_1, &m.pres_coef_2})
    alloc(*v, ntot);
  alloc(m.coef_number_a, ntot);
  alloc(m.coef_number_b, ntot);
  alloc(m.neighbour_index, 4, ntot);
  alloc(m.neighbour_data_b, 4, ntot);
  alloc(m.neighbour_data_c, 4, ntot);
  alloc(m.output_coef2, 2 * ntot);
  for (auto* v : {&m.baseflow_vel1, &m.baseflow_vel2, &m.baseflow_vel3, &m.fs_term_1, &m.fs_term_2})
    alloc(*v, ntot);
  for (auto* v : {&m.mterm, &m.mterm_modes_2, &m.mterm_rhs, &m.mterm_modes_4, &m.potloc1, &m.potnm1,
                  &m.potloc2, &m.potnm2, &m.PLA, &m.PLB, &m.PLC})
    alloc(*v, nmot, ntot);
  alloc(m.veldif, 3, ntot);
  alloc(m.local_flow_vel, 3, nmot, ntot);
  alloc(m.local_flow_disp, 3, nmot, ntot);
  if (inp.IFSBC == 3) {
    alloc(m.ifsbc3_modes, 3, ntot, nmot);
    alloc(m.ifsbc3_vec3, 3, ntot);
  }
  // Patch vector, stencils and sheet block data.
  alloc(m.fs_patch, ntot);
  alloc(m.fd_index_i, 3, ntot);
  alloc(m.fd_weight_i, 3, ntot);
  alloc(m.fd_index_j, 3, ntot);
  alloc(m.fd_weight_j, 3, ntot);
  alloc(m.fd_marks, 2, 2, ntot);
  alloc(m.panel_grad_fd, 3, 3, ntot);
  // Pivots and m-terms matrix of the symmetric part, under their conditions.
  const bool pivots = inp.INFINVS > 0;
  const bool mterms = inp.INFINVS >= 0 || inp.IFSBC == 2;
  if (pivots) alloc(m.pivots[0], ntot);
  if (mterms) alloc(m.RHSMAT[0], ntot, ntot);
  // State histories.
  alloc(m.hist[0].potential, L4, ntot);
  alloc(m.hist[0].potential_coef, L2, ntot);
  alloc(m.hist[0].normal_velocity, L2, ntot);
  alloc(m.hist[0].fs_wave_coef, L2, ntot);
  alloc(m.hist[0].normal_velocity_coef, L2, ntot);
  alloc(m.hist[0].fsc_contrib, L12, ntot);
  alloc(m.hist[0].flow_vector, L4, 3, ntot);
  alloc(m.motion_hist_fs, L4, nmot);
  alloc(m.hist[0].fs_wave, L2, ntot);
  // Antisymmetric set: full for a half body, else dummies of last extent 1.
  alloc(m.system_matrix[1], nt_a, nt_a);
  if (half ? pivots : true) alloc(m.pivots[1], nt_a);
  if (half ? mterms : true) alloc(m.RHSMAT[1], nt_a, nt_a);
  alloc(m.bvp_known[1], nt_a);
  alloc(m.bvp_sol[1], nt_a);
  alloc(m.hist[1].potential, L4, nt_a);
  for (auto* v : {&m.hist[1].potential_coef, &m.hist[1].normal_velocity,
                  &m.hist[1].normal_velocity_coef, &m.hist[1].fs_wave_coef})
    alloc(*v, L2, nt_a);
  alloc(m.hist[1].fsc_contrib, L12, nt_a);
  alloc(m.hist[1].fs_wave, L2, nt_a);
  alloc(m.hist[1].flow_vector, L4, 3, nt_a);
  // Filter group.
  if (inp.B_FILTER) {
    alloc(m.filter_sheet_flag, counts.nsheet_ssg);
    alloc(m.filter_sheet_file, counts.nsheet_ssg);
    m.filter_sheet_file.fill(std::string(200, ' '));
  }
}

}  // namespace tavik::solve::bvp
