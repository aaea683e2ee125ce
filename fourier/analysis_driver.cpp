/*
 * Runs one dataset's analyses in turn and ends the program at the first that fails.
 * analyse_dataset does the body series first, then walks the table of point quantities, each gated
 * by its count in fourier_scalars. The analyses report through a status, and a value other than 0
 * leads to stop_failed_analysis, which does not return.
 */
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
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

// One point quantity: its count, arrays and success line.
struct SeriesQuantity {
  // quantity tells analyse_point_quantity what to fit and count decides whether it is called, so
  // the two must belong to the same kind of point.
  PointQuantity quantity;
  int32_t FourierScalars::*count;
  std::string_view completed;
  std::string_view name;  // in the stop after a failure
};

// In the driver's order.
constexpr SeriesQuantity series_quantities[] = {
    {PointQuantity::relative_motions, &FourierScalars::common_nrelmot,
     "Analysis of rel. motions completed", "relative motions"},
    {PointQuantity::wave_elevations, &FourierScalars::common_nwelev,
     "Analysis of wel. motions completed", "wave elevations"},
    {PointQuantity::fluid_kinematics, &FourierScalars::common_noffbody,
     "Analysis of fluid kinematics completed", "fluid kinematics"},
    {PointQuantity::selected_pressures, &FourierScalars::common_npress,
     "Analysis of pressures completed", "selected pressures"},
    {PointQuantity::load_pressures, &FourierScalars::npanels, "Load transfer analysis completed",
     "panel pressures"},
    {PointQuantity::point_forces, &FourierScalars::common_nptforce,
     "Analysis of point forces completed", "point forces"},
    {PointQuantity::dll_forces, &FourierScalars::common_ndllforce,
     "Analysis of external dll forces completed", "external dll forces"},
};

}  // namespace

// The dataset number counts from 1; at() throws for one out of range instead of naming a wrong
// run.
void stop_failed_analysis(int32_t dataset, std::string_view quantity) {
  const FourierDataset& d = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  (void)rt::write_list(print_unit, "ERROR: The analysis of " + std::string(quantity) +
                                       " of dataset " + std::to_string(dataset) + " (" +
                                       std::string(rt::trim_right(d.run_name)) +
                                       ") failed; the run stops.");
  support::error_stop();
}

void analyse_body_series(int32_t dataset, int32_t entry_offset, bool means_given) {
  const FourierScalars& s = fourier_scalars;
  // One status serves the three analyses: a value other than 0 never gets past the check after its
  // call, so none of them starts with an earlier failure pending.
  int32_t status = 0;
  if (s.do_motion_means) {
    analyse_motion_means(dataset, entry_offset, means_given, status);
    if (status != 0) stop_failed_analysis(dataset, "the motions");
  }
  if (s.do_rigid_motions) {
    analyse_rigid_motions(dataset, entry_offset, means_given, status);
    if (status != 0) stop_failed_analysis(dataset, "the forces");
  }
  if (s.common_ncuts > 0) {
    analyse_global_loads(dataset, entry_offset, means_given, status);
    if (status != 0) stop_failed_analysis(dataset, "the sectional loads");
  }
}

void analyse_dataset(int32_t, int32_t dataset, int32_t entry_offset, int32_t calm_flag) {
  const FourierScalars& s = fourier_scalars;
  // Any value but -1 is passed on as no means given.
  const bool means_given = calm_flag == -1;
  analyse_body_series(dataset, entry_offset, means_given);
  int32_t status = 0;
  for (const SeriesQuantity& q : series_quantities) {
    // With a count of 0 allocate_analysis_arrays makes no arrays for the quantity, so its analysis
    // must not be entered.
    if (s.*q.count <= 0) continue;
    analyse_point_quantity(q.quantity, dataset, entry_offset, means_given, s.HS_REMOVED, status);
    if (status != 0) stop_failed_analysis(dataset, "the " + std::string(q.name));
    (void)rt::write_list(print_unit, " ");
    (void)rt::write_list(print_unit, q.completed);
  }
}

}  // namespace tavik::fourier
