#include "fourier/calm_sea.hpp"

#include "fourier/force_analysis.hpp"
#include "fourier/fourier_records.hpp"
#include "fourier/load_analysis.hpp"
#include "fourier/motion_analysis.hpp"
#include "fourier/series_analysis.hpp"
#include "runtime/list_directed.hpp"

namespace tavik::fourier {

namespace {

void warn_if_failed(int32_t error_status, const char* quantity, int32_t& calm_sea_dataset) {
  if (error_status == 0) return;
  calm_sea_dataset = 0;
  (void)rt::write_list(print_unit, "WARNING: Analysis of calm sea run failed");
  (void)rt::write_list(print_unit, quantity);
}

}  // namespace

void analyse_calm_sea(int32_t& calm_sea_dataset, int32_t period_offset, bool means_given) {
  // Every analysis runs on the run the speed had on entry.
  const int32_t D = calm_sea_dataset;
  const FourierScalars& s = fourier_scalars;
  int32_t error_status = 0;
  if (s.do_motion_means) {
    analyse_motion_means(D, period_offset, means_given, error_status);
    warn_if_failed(error_status, "for motion", calm_sea_dataset);
  }
  if (s.do_rigid_motions) {
    analyse_rigid_motions(D, period_offset, means_given, error_status);
    warn_if_failed(error_status, "for total force", calm_sea_dataset);
  }
  if (s.common_ncuts > 0) {
    analyse_global_loads(D, period_offset, means_given, error_status);
    warn_if_failed(error_status, "for sectional loads", calm_sea_dataset);
  }
  struct Point {
    int32_t count;
    PointQuantity quantity;
    const char* line;
  };
  // The calm run's pressures are analysed as its series hold them.
  const Point points[] = {
      {s.common_nrelmot, PointQuantity::relative_motions, "for relative motions"},
      {s.common_nwelev, PointQuantity::wave_elevations, "for wave elevations"},
      {s.common_noffbody, PointQuantity::fluid_kinematics,
       "for fluid kinematics at offbody points"},
      {s.common_npress, PointQuantity::selected_pressures, "for selected pressures"},
      {s.npanels, PointQuantity::load_pressures, "for load transfer"},
      {s.common_nptforce, PointQuantity::point_forces, "for point forces"},
      {s.common_ndllforce, PointQuantity::dll_forces, "for external dll forces"},
  };
  for (const Point& p : points) {
    if (p.count <= 0) continue;
    analyse_point_quantity(p.quantity, D, period_offset, means_given, false, error_status);
    warn_if_failed(error_status, p.line, calm_sea_dataset);
  }
}

}  // namespace tavik::fourier
