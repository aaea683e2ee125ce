#include "fourier/analysis_driver.hpp"

#include <string>
#include <string_view>

#include "fourier/analysis_arrays.hpp"
#include "fourier/force_analysis.hpp"
#include "fourier/fourier_records.hpp"
#include "fourier/load_analysis.hpp"
#include "fourier/motion_analysis.hpp"
#include "fourier/series_analysis.hpp"
#include "runtime/list_directed.hpp"

namespace tavik::fourier {

namespace {

template <class A>
void release(A& a) {
  if (a.allocated()) a.deallocate();
}

// One point quantity: its count, arrays and success line.
struct SeriesQuantity {
  PointQuantity quantity;
  int32_t FourierScalars::*count;
  rt::FArray<float, 1> FourierArrays::*mean;
  rt::FArray<complex_f, 2> FourierArrays::*res;
  std::string_view completed;
};

// In the driver's order.
constexpr SeriesQuantity series_quantities[] = {
    {PointQuantity::relative_motions, &FourierScalars::common_nrelmot, &FourierArrays::relmot_mean,
     &FourierArrays::relmot_res, "Analysis of rel. motions completed"},
    {PointQuantity::wave_elevations, &FourierScalars::common_nwelev, &FourierArrays::welev_mean,
     &FourierArrays::welev_res, "Analysis of wel. motions completed"},
    {PointQuantity::fluid_kinematics, &FourierScalars::common_noffbody,
     &FourierArrays::offbody_mean, &FourierArrays::offbody_res,
     "Analysis of fluid kinematics completed"},
    {PointQuantity::selected_pressures, &FourierScalars::common_npress,
     &FourierArrays::prpoint_mean, &FourierArrays::prpoint_res, "Analysis of pressures completed"},
    {PointQuantity::load_pressures, &FourierScalars::npanels, &FourierArrays::panel_mean,
     &FourierArrays::panel_res, "Load transfer analysis completed"},
    {PointQuantity::point_forces, &FourierScalars::common_nptforce, &FourierArrays::ptforce_mean,
     &FourierArrays::ptforce_res, "Analysis of point forces completed"},
    {PointQuantity::dll_forces, &FourierScalars::common_ndllforce, &FourierArrays::dllforce_mean,
     &FourierArrays::dllforce_res, "Analysis of external dll forces completed"},
};

void motions(int32_t dataset, int32_t entry_offset, bool means_given) {
  int32_t status = 0;
  analyse_motion_means(dataset, entry_offset, means_given, status);
  if (status == 0) return;
  fourier_scalars.do_motion_means = false;
  release_motion_arrays(true);
}

void forces(int32_t ispeed, int32_t dataset, int32_t entry_offset, bool means_given) {
  int32_t status = 0;
  analyse_rigid_motions(dataset, entry_offset, means_given, status);
  if (status == 0) return;
  fourier_scalars.do_rigid_motions = false;
  release_force_arrays(ispeed, true);
}

}  // namespace

void analyse_dataset(int32_t ispeed, int32_t dataset, int32_t entry_offset, int32_t calm_flag) {
  FourierScalars& s = fourier_scalars;
  FourierArrays& a = fourier_arrays;
  const bool means_given = calm_flag == -1;
  if (s.do_motion_means) motions(dataset, entry_offset, means_given);
  if (s.do_rigid_motions) forces(ispeed, dataset, entry_offset, means_given);
  if (s.common_ncuts > 0) {
    int32_t status = 0;
    analyse_global_loads(dataset, entry_offset, means_given, status);
    if (status != 0) {
      s.common_ncuts = 0;
      release_global_load_arrays(fourier_datasets[0].ILOUT);
    }
  }
  for (const SeriesQuantity& q : series_quantities) {
    if (s.*q.count <= 0) continue;
    int32_t status = 0;
    analyse_point_quantity(q.quantity, dataset, entry_offset, means_given, s.HS_REMOVED, status);
    if (status != 0) {
      // The analysis reported the cause; the quantity stays off.
      s.*q.count = 0;
      release(a.*q.mean);
      release(a.*q.res);
      continue;
    }
    (void)rt::write_list(print_unit, " ");
    (void)rt::write_list(print_unit, q.completed);
  }
}

}  // namespace tavik::fourier
