#include "fourier/series_analysis.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "fourier/record_analysis.hpp"
#include "fourier/series_window.hpp"
#include "input/input_files.hpp"
#include "runtime/io_item.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::fourier {

namespace {

void listing_header(int32_t dataset, const std::string& name) {
  (void)rt::write_list(print_unit);
  (void)rt::write_list(print_unit, "=========================================");
  (void)rt::write_list(print_unit, "Analysis for dataset no. ", dataset);
  (void)rt::write_list(print_unit, "File: ", name);
}

void report_unreadable(const std::string& name, int32_t& error_flag) {
  (void)rt::write_list(print_unit, "ERROR: Error reading:" + name);
  error_flag = 1;
}

// Reads the window of the series open on unit; false after an unreadable
// series (reported, error flag 1). A series not longer than its window
// stops the run.
bool read_window(int32_t unit, const std::string& name, const SeriesLayout& L, int32_t dataset,
                 const char* routine, SeriesWindow& w, int32_t& error_flag) {
  const WindowRead r = read_series_window(unit, L, dataset, routine, w);
  if (r != WindowRead::unreadable && w.steps >= 2)
    check_series_end(fourier_datasets.at(static_cast<size_t>(dataset - 1)), name, w.last_time,
                     w.dt);
  if (r == WindowRead::too_short) {
    (void)rt::write_list(print_unit, "Required number of time-steps is  ", w.required);
    (void)rt::write_list(print_unit, "Actual number of time-steps is  ", w.steps);
    (void)rt::write_list(print_unit, "ERROR: Time record too short!");
    (void)rt::close_unit(unit);
    support::exit_program(1);
  }
  if (r == WindowRead::unreadable) report_unreadable(name, error_flag);
  return r == WindowRead::ok;
}

bool results_fit(const SeriesResults& r, int32_t C, const FourierDataset& d,
                 int32_t period_offset) {
  return static_cast<int64_t>(r.means.size()) >= C && r.rao.extent(1) >= C &&
         (d.ncomp == 0 || r.rao.extent(2) >= period_offset + d.ncomp);
}

// Opens the series; false after "Error opening:" (error flag 1).
bool open_series(int32_t unit, const std::string& name, int32_t& error_flag) {
  if (input::open_existing_for_reading(unit, name).ok()) return true;
  (void)rt::write_list(print_unit, "ERROR: Error opening:" + name);
  error_flag = 1;
  return false;
}

// The fit of the window and the results of the dataset's wave components.
void fit_and_store(int32_t dataset, const SeriesWindow& w, int32_t stride, SeriesResults r,
                   int32_t period_offset, bool means_given, int32_t& error_flag) {
  const FourierDataset& d = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  const int32_t fit_error =
      fit_series_window(dataset, w, stride, means_given, [&](int32_t c) { return r.means(c); });
  if (fit_error != 0) {
    error_flag = fit_error;
    return;
  }
  const rt::FArray<float, 2>& coef = fourier_arrays.coef_6dof;
  const int32_t K = 2 * d.nfit + 1;
  for (int32_t c = 1; c <= static_cast<int32_t>(w.x.extent(1)); ++c) {
    for (int32_t X = 1; X <= d.ncomp; ++X)
      r.rao(c, period_offset + X) = component_transfer_function(
          d, X, coef(d.coef_offset + X, c), coef(d.nfit + d.coef_offset + X, c));
    if (!means_given) r.means(c) += coef(K, c);
  }
  fourier_arrays.coef_6dof.deallocate();
}

// The common course of the analyses: listing head, open, window, fit.
void analyse_series(int32_t unit, const std::string& file_name, const SeriesLayout& L,
                    SeriesResults r, int32_t period_offset, int32_t dataset, bool means_given,
                    const char* routine, int32_t& error_flag) {
  const std::string name(rt::trim_right(file_name));
  listing_header(dataset, name);
  error_flag = 0;
  const FourierDataset& d = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  if (L.channels() < 1) return;  // the run has no point of the quantity
  if (!results_fit(r, L.channels(), d, period_offset)) {
    (void)rt::write_list(print_unit, "ERROR: The result arrays do not hold the", L.channels(),
                         "channels of " + name);
    error_flag = 1;
    return;
  }
  if (!open_series(unit, name, error_flag)) return;
  SeriesWindow w;
  const bool read = read_window(unit, name, L, dataset, routine, w, error_flag);
  (void)rt::close_unit(unit);
  if (!read) return;
  fit_and_store(dataset, w, L.stride, r, period_offset, means_given, error_flag);
}

struct Motion {
  float heave = 0.0f, roll = 0.0f, pitch = 0.0f;  // [m], [deg], [deg]
};

// Motion samples 1..S+1 from step first, every stride-th: exactly as many as
// the pressure window holds. False after an unreadable or short series.
bool read_motion_samples(const std::string& name, int32_t first, int32_t stride, int32_t samples,
                         std::vector<Motion>& m, int32_t& error_flag) {
  if (!open_series(pressure_motion_unit, name, error_flag)) return false;
  std::string head;
  bool ok = true;
  for (int32_t i = 0; i < 3 && ok; ++i) ok = rt::read_text_record(pressure_motion_unit, head).ok();
  float t = 0.0f;
  std::array<float, 6> z{};
  auto read_record = [&] {
    const std::array<rt::InItem, 2> items{rt::make_in_item(t),
                                          rt::InItem{rt::ItemType::Real32, z.data(), z.size()}};
    return rt::read_list_directed(pressure_motion_unit, items).ok() && rt::all_finite(items);
  };
  for (int32_t i = 1; i < first && ok; ++i) ok = read_record();
  m.clear();
  for (int32_t k = 0; k < samples && ok; ++k) {
    for (int32_t i = 1; i < (k == 0 ? 1 : stride) && ok; ++i) ok = read_record();
    if (ok) ok = read_record();
    if (ok) m.push_back({z[2], z[3], z[4]});
  }
  (void)rt::close_unit(pressure_motion_unit);
  if (!ok) report_unreadable(name, error_flag);
  return ok;
}

// Raises every pressure sample by rho g times its point's displaced height.
void remove_hydrostatics(SeriesWindow& w, const std::vector<Motion>& m,
                         const rt::FArray<float, 2>& xyz, int32_t ILIN, float rho, float g) {
  const float deg = fourier_scalars.pi / 180.0f;
  const float rg = rho * g;
  for (int32_t k = 1; k <= static_cast<int32_t>(m.size()); ++k) {
    const Motion& z = m[static_cast<size_t>(k - 1)];
    for (int32_t c = 1; c <= static_cast<int32_t>(w.x.extent(1)); ++c) {
      const float x = xyz(1, c), y = xyz(2, c), zc = xyz(3, c);
      const float height =
          ILIN != 0 ? zc + z.heave + y * std::sin(z.roll * deg) - x * std::sin(z.pitch * deg)
                    : zc + z.heave + (y * z.roll - x * z.pitch) * deg;
      w.x(c, k) += rg * height;
    }
  }
}

}  // namespace

void analysis(int32_t unit, const std::string& file_name, int32_t M, int32_t H, int32_t L,
              int32_t coordinates, SeriesResults results, int32_t period_offset, int32_t dataset,
              bool means_given, int32_t& error_flag) {
  const SeriesLayout layout{H, std::max(L, 0), coordinates, M, 1};
  analyse_series(unit, file_name, layout, results, period_offset, dataset, means_given, "analysis",
                 error_flag);
}

void analysis_ld(int32_t unit, const std::string& file_name, int32_t C, int32_t H,
                 SeriesResults results, int32_t period_offset, int32_t dataset, bool means_given,
                 int32_t& error_flag) {
  const SeriesLayout layout{H, 0, 0, C, std::max(fourier_scalars.NFILTER, 1)};
  analyse_series(unit, file_name, layout, results, period_offset, dataset, means_given,
                 "analysis_ld", error_flag);
}

void analysis_ld_pressure(int32_t unit, const std::string& pressure_file,
                          const std::string& motion_file, int32_t C, int32_t H,
                          SeriesResults results, int32_t period_offset, int32_t dataset,
                          int32_t mode, bool means_given, float rho, float g, int32_t& error_flag) {
  const std::string name(rt::trim_right(pressure_file));
  listing_header(dataset, name);
  error_flag = 0;
  const FourierDataset& d = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  const SeriesLayout layout{H, 0, 0, C, std::max(fourier_scalars.NFILTER, 1)};
  if (C < 1) return;
  const rt::FArray<float, 2>& xyz =
      mode == 0 ? fourier_datasets.front().pres_points : fourier_arrays.panel_centroids;
  if (!results_fit(results, C, d, period_offset) || xyz.extent(1) < 3 || xyz.extent(2) < C) {
    (void)rt::write_list(print_unit, "ERROR: No point or result array for the", C,
                         "pressures of " + name);
    error_flag = 1;
    return;
  }
  if (!open_series(unit, name, error_flag)) return;
  SeriesWindow w;
  const bool read = read_window(unit, name, layout, dataset, "analysis_ld", w, error_flag);
  (void)rt::close_unit(unit);
  if (!read) return;
  // The panel pressures start a step after the motions.
  std::vector<Motion> m;
  if (!read_motion_samples(std::string(rt::trim_right(motion_file)), w.first_step + mode,
                           layout.stride, static_cast<int32_t>(w.t.size()), m, error_flag))
    return;
  remove_hydrostatics(w, m, xyz, d.ILIN, rho, g);
  fit_and_store(dataset, w, layout.stride, results, period_offset, means_given, error_flag);
}

void analyse_point_quantity(PointQuantity q, int32_t dataset, int32_t period_offset,
                            bool means_given, bool remove_hydrostatics, int32_t& error_flag) {
  const FourierDataset& d = fourier_datasets.at(static_cast<size_t>(dataset - 1));
  FourierArrays& f = fourier_arrays;
  const int32_t u = point_series_unit;
  if (q == PointQuantity::load_pressures) {
    // A record per step of every panel's pressure, after one head line.
    const int32_t panels = fourier_scalars.npanels;
    if (remove_hydrostatics)
      return analysis_ld_pressure(u, d.FILEPR, d.FILEMOT, panels, 1, {f.panel_mean, f.panel_res},
                                  period_offset, dataset, 1, means_given, d.DENSITY, d.GRAV,
                                  error_flag);
    return analysis_ld(u, d.FILEPR, panels, 1, {f.panel_mean, f.panel_res}, period_offset, dataset,
                       means_given, error_flag);
  }
  if (q == PointQuantity::dll_forces) {
    // Head: title, variables, zone, the point count, the points' positions
    // (100 values a line) and the nearest Morison element of each point, one
    // a line; then per step the time, six values per point and the wave
    // elevation, whatever IFORM.
    const int32_t position_lines = std::max(1, (3 * d.ndll_forces + 99) / 100);
    return analysis_ld(u, d.dll_force_file, 6 * d.ndll_forces, 4 + position_lines + d.ndll_forces,
                       {f.dllforce_mean, f.dllforce_res}, period_offset, dataset, means_given,
                       error_flag);
  }
  // The other series as the solver writes them: a line per point and step
  // (IFORM 0) of the time, the point's coordinates and its values after
  // three head lines; or a record per step (IFORM 1) of the time and every
  // point's values.
  struct PointSeries {
    const std::string& file;
    int32_t points;       // the run's own points
    int32_t values;       // channels per point
    int32_t coordinates;  // coordinates before the values on a point's line
    int32_t record_head;  // head lines of the record-per-step layout
    SeriesResults results;
  };
  const PointSeries s = [&]() -> PointSeries {
    switch (q) {
      case PointQuantity::relative_motions:  // x, y, zrel, then the point's elevations and motions
        return {d.FILEREL, d.nrel_points, 1, 2, 1, {f.relmot_mean, f.relmot_res}};
      case PointQuantity::wave_elevations:  // the incident and the total elevation
        return {d.FILEWEL, d.nwel_points, 2, 2, 1, {f.welev_mean, f.welev_res}};
      case PointQuantity::fluid_kinematics:  // three velocity components and the pressure
        return {d.offbody_file, d.noff_points, 4, 0, 3, {f.offbody_mean, f.offbody_res}};
      case PointQuantity::selected_pressures:
        return {d.FILEPRESS, d.npres_points, 1, 3, 1, {f.prpoint_mean, f.prpoint_res}};
      default:  // point forces: Fx, Fy, Fz
        return {d.FILEPF, d.nptforce_points, 3, 3, 1, {f.ptforce_mean, f.ptforce_res}};
    }
  }();
  if (d.IFORM == 0)
    return analysis(u, s.file, s.values, 3, s.points, s.coordinates, s.results, period_offset,
                    dataset, means_given, error_flag);
  if (q == PointQuantity::selected_pressures && remove_hydrostatics)
    return analysis_ld_pressure(u, s.file, d.FILEMOT, s.points, s.record_head, s.results,
                                period_offset, dataset, 0, means_given, d.DENSITY, d.GRAV,
                                error_flag);
  analysis_ld(u, s.file, s.values * s.points, s.record_head, s.results, period_offset, dataset,
              means_given, error_flag);
}

}  // namespace tavik::fourier
