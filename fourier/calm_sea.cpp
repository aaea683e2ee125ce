/*
 * Applies the body analyses and then the point analyses in use to a speed's calm-sea dataset,
 * stopping the program at the first failure. The point quantities follow the same order as in
 * analysis_driver.cpp, but no completion lines are printed here.
 */
#include "fourier/calm_sea.hpp"

#include "fourier/analysis_driver.hpp"
#include "fourier/fourier_records.hpp"
#include "fourier/series_analysis.hpp"

namespace tavik::fourier {

void analyse_calm_sea(int32_t D, int32_t period_offset, bool means_given) {
  const FourierScalars& s = fourier_scalars;
  analyse_body_series(D, period_offset, means_given);
  int32_t error_status = 0;
  // Each count is copied from fourier_scalars when the list is built, after the body analyses, and
  // is not read again during the loop.
  struct Point {
    int32_t count;
    PointQuantity quantity;
    const char* name;
  };
  // The calm run's pressures are analysed as its series hold them.
  const Point points[] = {
      {s.common_nrelmot, PointQuantity::relative_motions, "the relative motions"},
      {s.common_nwelev, PointQuantity::wave_elevations, "the wave elevations"},
      {s.common_noffbody, PointQuantity::fluid_kinematics, "the fluid kinematics"},
      {s.common_npress, PointQuantity::selected_pressures, "the selected pressures"},
      {s.npanels, PointQuantity::load_pressures, "the panel pressures"},
      {s.common_nptforce, PointQuantity::point_forces, "the point forces"},
      {s.common_ndllforce, PointQuantity::dll_forces, "the external dll forces"},
  };
  for (const Point& p : points) {
    if (p.count <= 0) continue;
    analyse_point_quantity(p.quantity, D, period_offset, means_given, false, error_status);
    if (error_status != 0) stop_failed_analysis(D, p.name);
  }
}

}  // namespace tavik::fourier
