#include "solve/motions/motions_state.hpp"

#include "solve/state/array_sizing.hpp"
#include "solve/state/shift_levels.hpp"

namespace tavik::solve {

void size_mode_forces(MotionsState& state, int32_t listing, int32_t nmot,
                      const SizingLimits& limits) {
  SizingAllocator alloc(listing, "ERROR: Detected in SET_ARRAYDIM:", limits);
  for (auto* a : {&state.mode_force_a, &state.mode_force_c, &state.mode_force_d})
    alloc(*a, nmot, nmot);
}

void size_motion_histories(MotionsState& state, int32_t listing, int32_t nmot,
                           const SizingLimits& limits) {
  SizingAllocator alloc(listing, "ERROR: Detected in SET_ARRAYDIM:", limits);
  const rt::Bounds L4{0, 4};
  for (auto* h : {&state.SDIS, &state.SVEL, &state.sdis_integral_hist, &state.force_hist,
                  &state.SACC, &state.body_vel_hist, &state.body_acc_hist})
    alloc(*h, L4, nmot);
  alloc(state.morison_added_mass_hist, L4, 6, 6);
}

void age_motion_histories(MotionsState& state) {
  for (auto* h : {&state.SDIS, &state.SVEL, &state.sdis_integral_hist, &state.force_hist,
                  &state.SACC, &state.body_vel_hist, &state.body_acc_hist})
    shift_levels(*h);
  shift_levels(state.morison_added_mass_hist);
  for (auto* h : {&state.x0ssg, &state.y0ssg, &state.origin_aux}) shift_levels(h->data(), 5, 1);
}

void start_body_pose(MotionsState& state, const std::array<float, 9>& R, float surge_start) {
  state.integrator.euler.m.rot_body_to_earth = R;
  state.x0ssg.fill(0.0f);
  state.y0ssg.fill(0.0f);
  state.origin_aux[3] = state.origin_aux[4] = surge_start;
}

}  // namespace tavik::solve
