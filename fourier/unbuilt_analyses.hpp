#pragma once
// The analyses and tables of the Fourier program that this build does not
// have yet, at the place where the driver calls them. An analysis chosen by
// the runs' input stops the run with the not-provided line; the motion table
// of a run writes nothing yet; the two result files every run writes are
// opened.

#include <array>
#include <cstdint>
#include <string>

#include "fourier/fourier_records.hpp"

namespace tavik::fourier {

// Opens <input>.fmout (unit first_result_unit) and <input>.mean (unit
// mean_file_unit), the result files of every run.
void open_result_files(const std::string& run_name);

// The mean values of every quantity in use from the speed's calm-sea run.
void analyse_calm_sea(int32_t ispeed, int32_t entry_offset, int32_t calm_flag);

// The sectional loads of one run.
void analyse_global_loads(int32_t dataset, int32_t entry_offset, int32_t calm_flag,
                          int32_t& status);

// A point series in the solver's titled layout.
void analysis(int32_t unit, const std::string& file_name, int32_t values_per_point,
              int32_t header_records, int32_t points, rt::FArray<float, 1>& mean,
              rt::FArray<complex_f, 2>& result, int32_t entry_offset, int32_t dataset,
              int32_t calm_flag, int32_t& status);

// A point series in the plain-column layout.
void analysis_ld(int32_t unit, const std::string& file_name, int32_t columns,
                 int32_t layout_parameter, rt::FArray<float, 1>& mean,
                 rt::FArray<complex_f, 2>& result, int32_t entry_offset, int32_t dataset,
                 int32_t calm_flag, int32_t& status);

// Pressures in the plain-column layout with the hydrostatic part removed.
void analysis_ld_pressure(int32_t unit, const std::string& pressure_file,
                          const std::string& motion_file, int32_t count, int32_t value1,
                          rt::FArray<float, 1>& mean, rt::FArray<complex_f, 2>& result,
                          int32_t entry_offset, int32_t dataset, int32_t panel_switch,
                          int32_t calm_flag, float density, float gravity, int32_t& status);

// The motion and force tables of one run in <input>.fmout.
void print_motion_amplitudes(int32_t unit, int32_t ispeed, float heading,
                             const std::array<int32_t, 6>& mode_start, int32_t ncomp,
                             int32_t nentries, int32_t entry_offset, float xmtn, float ymtn,
                             float zmtn, int32_t run_kind, int32_t MODE, float GRAV);

// The collected diffraction pressures of a speed.
void print_diffraction_pressures(float density, float gravity, float alength);

}  // namespace tavik::fourier
