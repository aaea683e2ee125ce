/*
 * Creates and frees the members of fourier_arrays that hold one heading's results. The result
 * arrays are made at every heading, while the means and the drift forces are made at heading 1 and
 * freed at the last, so a speed's headings have to run from 1 to nheadings with a release after
 * each. The switches and counts in fourier_scalars select the groups both times and must stay the
 * same in between. For the forces, the kind of the speed's first wave run also decides which
 * results exist.
 */
#include "fourier/analysis_arrays.hpp"

#include <algorithm>
#include <new>
#include <string_view>

#include "fourier/dataset_sorting.hpp"
#include "fourier/fourier_records.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

// A mean array of a point quantity and its result array (channels per point).
struct PointQuantity {
  int32_t FourierScalars::*count;
  int32_t channels;
  rt::FArray<float, 1> FourierArrays::*mean;
  rt::FArray<complex_f, 2> FourierArrays::*res;
  std::string_view message;  // memory exhaustion
};

// In the order of allocation: relative motions, wave elevations, off-body
// kinematics, pressure points, panel pressures, point forces, library forces.
constexpr PointQuantity point_quantities[] = {
    {&FourierScalars::common_nrelmot, 1, &FourierArrays::relmot_mean, &FourierArrays::relmot_res,
     "ERROR: Insuff. memory for allocation of rel. motion data"},
    {&FourierScalars::common_nwelev, 2, &FourierArrays::welev_mean, &FourierArrays::welev_res,
     "ERROR: Insuff. memory for allocation of wave elevation motion data"},
    {&FourierScalars::common_noffbody, 4, &FourierArrays::offbody_mean, &FourierArrays::offbody_res,
     "ERROR: Insuff. memory for allocation of fluid kinematics analysis data"},
    {&FourierScalars::common_npress, 1, &FourierArrays::prpoint_mean, &FourierArrays::prpoint_res,
     "ERROR: Insuff. memory for allocation of pressure data"},
    {&FourierScalars::npanels, 1, &FourierArrays::panel_mean, &FourierArrays::panel_res,
     "ERROR: Insuff. memory for allocation of pressure data"},
    {&FourierScalars::common_nptforce, 3, &FourierArrays::ptforce_mean, &FourierArrays::ptforce_res,
     "ERROR: Insuff. memory for allocation of point force data"},
    {&FourierScalars::common_ndllforce, 6, &FourierArrays::dllforce_mean,
     &FourierArrays::dllforce_res, "ERROR: Insuff. memory for allocation of external dll data"},
};

// The first wave run stands for the whole speed, so the speed needs at least one. Both the speed
// and the run number count from 1, hence the two subtractions.
int32_t first_wave_run_kind(int32_t ispeed) {
  const SpeedGroup& g = speed_groups[static_cast<size_t>(ispeed - 1)];
  return fourier_datasets[static_cast<size_t>(g.wave_runs[0] - 1)].run_kind;
}

bool last_heading(int32_t iheading) {
  return iheading == fourier_scalars.nheadings;
}

// A group's allocations; memory exhaustion ends the run with the group's line.
template <class F>
void guarded(std::string_view message, F&& allocate) {
  // Only exhausted memory is caught; another exception passes through. Members made before the
  // failure are not undone, since the run ends here.
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    (void)rt::write_list(print_unit, message);
    support::error_stop();
  }
}

template <class A>
void release(A& a) {
  // Passes over members that were never made, such as the drift forces when wadd_switch is not 1,
  // so callers need not repeat every condition of the allocation.
  if (a.allocated()) a.deallocate();
}

}  // namespace

// Adds up ncomp over the wave runs of each heading and keeps the largest sum. With runs of 10 and
// 5 entries at one heading and one of 12 at another the result is max(15, 12) = 15; with no
// matching run it is 0.
int32_t largest_heading_entries(int32_t ispeed) {
  const SpeedGroup& g = speed_groups[static_cast<size_t>(ispeed - 1)];
  int32_t largest = 0;
  for (int32_t h = 1; h <= fourier_scalars.nheadings; ++h) {
    int32_t n = 0;
    for (int32_t k = 0; k < g.nwave; ++k) {
      const FourierDataset& d =
          fourier_datasets[static_cast<size_t>(g.wave_runs[static_cast<size_t>(k)] - 1)];
      if (same_heading(fourier_arrays.headings(h), d.wave_headings[0])) n += d.ncomp;
    }
    largest = std::max(largest, n);
  }
  return largest;
}

void allocate_analysis_arrays(int32_t ispeed, int32_t iheading, int32_t nentries,
                              int32_t calm_flag) {
  const FourierScalars& s = fourier_scalars;
  FourierArrays& a = fourier_arrays;
  const bool first = iheading == 1;
  // Applied at every heading, so with calm_flag 0 the means start again from zero instead of
  // carrying over from the heading before; with -1 the fills are skipped.
  const bool clear_means = calm_flag == 0;
  const int32_t n = nentries;
  if (s.do_rigid_motions)
    guarded("ERROR: Insuff. memory for allocation of force arrays", [&] {
      if (first) {
        a.force_mean.allocate(6);
        // Made only once per speed, so it needs room for the fullest heading and not just for this
        // heading's n.
        if (s.wadd_switch == 1) a.drift_force.allocate(largest_heading_entries(ispeed), 6);
      }
      if (clear_means) {
        a.force_mean.fill(0.0f);
        a.drift_force.fill(0.0f);
      }
      // Kind 1 takes the coefficient arrays and kind 2 the exciting forces; a free body (3)
      // matches neither branch and gets no force results here.
      const int32_t kind = first_wave_run_kind(ispeed);
      if (kind == 1) {
        a.rad_force_a.allocate(6, n);
        a.rad_force_b.allocate(6, n);
        a.added_mass.allocate(6, n, 6);
        a.damping.allocate(6, n, 6);
      } else if (kind == 2) {
        a.exc_force.allocate(6, n);
      }
    });
  if (s.do_motion_means)
    guarded("ERROR: Insuff. memory for allocation of motion data", [&] {
      if (first) {
        a.mean_disp.allocate(6);
        a.mean_vel.allocate(6);
        a.mean_acc.allocate(6);
      }
      a.motion_rao.allocate(6, n);
      a.disp_rao.allocate(6, n);
      a.vel_rao.allocate(6, n);
      a.acc_rao.allocate(6, n);
      if (clear_means) a.mean_disp.fill(0.0f);
    });
  if (s.common_ncuts > 0)
    allocate_global_load_arrays(fourier_datasets[0].ILOUT, s.common_ncuts, n, iheading, calm_flag);
  for (const PointQuantity& q : point_quantities) {
    const int32_t count = s.*q.count;
    if (count <= 0) continue;
    guarded(q.message, [&] {
      rt::FArray<float, 1>& mean = a.*q.mean;
      // One row per channel of each point and one column per entry: 3 wave elevation points with 2
      // channels and n = 10 give 6 by 10, beside a mean array of 6.
      if (first) mean.allocate(q.channels * count);
      (a.*q.res).allocate(q.channels * count, n);
      if (clear_means) mean.fill(0.0f);
    });
  }
}

void allocate_global_load_arrays(const std::array<int32_t, 5>& ILOUT, int32_t ncuts,
                                 int32_t nentries, int32_t iheading, int32_t calm_flag) {
  FourierArrays& a = fourier_arrays;
  const bool first = iheading == 1;
  guarded("ERROR: Insuff. memory for allocation of global load data", [&] {
    if (first) a.gload_mean.allocate(3, 6, ncuts);
    a.gload_res.allocate(3, 6, ncuts, nentries);
    if (calm_flag == 0) a.gload_mean.fill(0.0f);
    for (size_t p = 0; p < 5; ++p) {
      if (ILOUT[p] <= 0) continue;
      if (first) a.gload_part_mean[p].allocate(3, 6, ncuts);
      a.gload_part_res[p].allocate(3, 6, ncuts, nentries);
      if (calm_flag == 0) a.gload_part_mean[p].fill(0.0f);
    }
  });
}

void release_analysis_arrays(int32_t ispeed, int32_t iheading) {
  const FourierScalars& s = fourier_scalars;
  FourierArrays& a = fourier_arrays;
  const bool last = last_heading(iheading);
  if (s.do_rigid_motions) release_force_arrays(ispeed, last);
  if (s.do_motion_means) release_motion_arrays(last);
  if (s.common_ncuts > 0) {
    // The results go at every heading because the next one allocates them again with its own
    // number of entries.
    release(a.gload_res);
    for (auto& r : a.gload_part_res) release(r);
    if (last) {
      release(a.gload_mean);
      for (auto& m : a.gload_part_mean) release(m);
    }
  }
  for (const PointQuantity& q : point_quantities) {
    if (s.*q.count <= 0) continue;
    release(a.*q.res);
    if (last) release(a.*q.mean);
  }
}

void release_force_arrays(int32_t ispeed, bool means) {
  FourierArrays& a = fourier_arrays;
  if (means) {
    release(a.force_mean);
    release(a.drift_force);
  }
  const int32_t kind = first_wave_run_kind(ispeed);
  if (kind == 1) {
    release(a.rad_force_a);
    release(a.rad_force_b);
    release(a.added_mass);
    release(a.damping);
  } else if (kind == 2) {
    release(a.exc_force);
  }
}

void release_motion_arrays(bool means) {
  FourierArrays& a = fourier_arrays;
  for (auto* r : {&a.motion_rao, &a.disp_rao, &a.vel_rao, &a.acc_rao}) release(*r);
  if (means)
    for (auto* m : {&a.mean_disp, &a.mean_vel, &a.mean_acc}) release(*m);
}

// The flags are not consulted: release itself passes over the parts that were never made.
void release_global_load_arrays(const std::array<int32_t, 5>&) {
  FourierArrays& a = fourier_arrays;
  release(a.gload_mean);
  release(a.gload_res);
  for (auto& m : a.gload_part_mean) release(m);
  for (auto& r : a.gload_part_res) release(r);
}

}  // namespace tavik::fourier
