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
#include "runtime/text.hpp"

namespace tavik::fourier {

namespace {

template <class A>
void release(A& a) {
  if (a.allocated()) a.deallocate();
}

// One point quantity: its count, series, arrays and success line.
struct SeriesQuantity {
  int32_t& count;
  const std::string& file;
  rt::FArray<float, 1>& mean;
  rt::FArray<complex_f, 2>& res;
  std::string_view completed;
};

void switch_off(SeriesQuantity& q) {
  q.count = 0;
  release(q.mean);
  release(q.res);
}

void report(SeriesQuantity& q, int32_t status) {
  if (status != 0) {
    switch_off(q);
    return;
  }
  (void)rt::write_list(print_unit, " ");
  (void)rt::write_list(print_unit, q.completed);
}

void motions(int32_t dataset, int32_t entry_offset, int32_t calm_flag) {
  FourierScalars& s = fourier_scalars;
  int32_t status = 0;
  analyse_motion_means(dataset, entry_offset, calm_flag == -1, status);
  if (status == 0) return;
  s.do_motion_means = false;
  release_motion_arrays(true);
}

void forces(int32_t ispeed, int32_t dataset, int32_t entry_offset, int32_t calm_flag) {
  FourierScalars& s = fourier_scalars;
  int32_t status = 0;
  analyse_rigid_motions(dataset, entry_offset, calm_flag == -1, status);
  if (status == 0) return;
  s.do_rigid_motions = false;
  release_force_arrays(ispeed, true);
}

}  // namespace

void analyse_dataset(int32_t ispeed, int32_t dataset, int32_t entry_offset, int32_t calm_flag) {
  FourierScalars& s = fourier_scalars;
  FourierArrays& a = fourier_arrays;
  const FourierDataset& d = fourier_datasets[static_cast<size_t>(dataset - 1)];

  if (s.do_motion_means) motions(dataset, entry_offset, calm_flag);
  if (s.do_rigid_motions) forces(ispeed, dataset, entry_offset, calm_flag);
  if (s.common_ncuts > 0) {
    int32_t status = 0;
    analyse_global_loads(dataset, entry_offset, calm_flag == -1, status);
    if (status != 0) {
      s.common_ncuts = 0;
      release_global_load_arrays(fourier_datasets[0].ILOUT);
    }
  }

  // The point quantities in their fixed order, each in the layout its
  // series has; the pressures without their hydrostatic part when asked.
  struct Point {
    SeriesQuantity q;
    PointQuantity quantity;
  };
  Point points[] = {
      {{s.common_nrelmot, d.FILEREL, a.relmot_mean, a.relmot_res,
        "Analysis of rel. motions completed"},
       PointQuantity::relative_motions},
      {{s.common_nwelev, d.FILEWEL, a.welev_mean, a.welev_res,
        "Analysis of wel. motions completed"},
       PointQuantity::wave_elevations},
      {{s.common_noffbody, d.offbody_file, a.offbody_mean, a.offbody_res,
        "Analysis of fluid kinematics completed"},
       PointQuantity::fluid_kinematics},
      {{s.common_npress, d.FILEPRESS, a.prpoint_mean, a.prpoint_res,
        "Analysis of pressures completed"},
       PointQuantity::selected_pressures},
      {{s.npanels, d.FILEPR, a.panel_mean, a.panel_res, "Load transfer analysis completed"},
       PointQuantity::load_pressures},
      {{s.common_nptforce, d.FILEPF, a.ptforce_mean, a.ptforce_res,
        "Analysis of point forces completed"},
       PointQuantity::point_forces},
      {{s.common_ndllforce, d.dll_force_file, a.dllforce_mean, a.dllforce_res,
        "Analysis of external dll forces completed"},
       PointQuantity::dll_forces},
  };
  for (Point& p : points) {
    if (p.q.count <= 0) continue;
    int32_t status = 0;
    analyse_point_quantity(p.quantity, dataset, entry_offset, calm_flag == -1, s.HS_REMOVED,
                           status);
    report(p.q, status);
  }
}

}  // namespace tavik::fourier
