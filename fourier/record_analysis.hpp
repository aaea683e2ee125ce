#pragma once
// Harmonic analysis of a solver series of six rigid-body components and the
// incoming-wave elevation (motions, their velocity and acceleration
// companions, forces, the added-resistance record).

#include <array>
#include <cstdint>
#include <string>

#include "fourier/fourier_records.hpp"

namespace tavik::fourier {

// Unit of the series being analysed (open only within one analysis).
inline constexpr int32_t series_unit = 18;
// The analyses read at most this many time steps of a series.
inline constexpr int32_t max_series_records = 10'000'000;

// Fits the last required_length of the dataset's series (every NFILTER-th
// record) at its analysis frequencies, building that list on the dataset's
// first analysis, and prints the fitted incoming wave beside the run's
// input. The coefficients are left in fourier_arrays.coef_6dof
// ((2 nfit + 1) x 7; column 7 the wave elevation), for the caller to take and
// release.
//   [in] dataset (1-based), file_name, header_lines (the solver writes 3)
//   [in] means_given, means: imposed means of components 1..6
//   [out] error_flag: 0; 1 file missing, a record unreadable or the fit failed
// A record shorter than the required window stops the run (status 1).
void analysis_6dof(int32_t dataset, const std::string& file_name, int32_t header_lines,
                   bool means_given, const std::array<float, 6>& means, int32_t& error_flag);

// A series whose last record lies more than one and a half record intervals
// dt before the end of its run (TMAX) was cut short (a run that stopped, a
// copy of part of a file): its last window would lie elsewhere in the run,
// in the ramp of the waves. Stops the run naming the file (status 2). Not
// checked for a run whose length the solver took from its waves (TMAX <= 0).
void check_series_end(const FourierDataset& d, const std::string& name, float last_time, float dt);

// The number of time steps of the dataset's analysis window in a series of
// time step dt: the integer part of required_length / dt + 1 (the record
// limit when dt is no step).
int32_t required_window_steps(const FourierDataset& d, float dt);

// The dataset's analysis-frequency list, built on its first analysis: one
// component gives (w1, min(1.5 w1, omega_max)); more give the components
// between a low guard (with coef_offset 1) and a high one.
void build_analysis_frequencies(FourierDataset& d, float omega_min, float omega_max);

// The transfer function per unit wave amplitude of wave component k from
// the cosine and sine coefficients a, b at its frequency:
// ((a - i s b) / A) e^(-i phi), s the sign its encounter frequency had.
complex_f component_transfer_function(const FourierDataset& d, int32_t k, float a, float b);

}  // namespace tavik::fourier
