#pragma once
// Harmonic analysis of the solver's point series: relative motions, wave
// elevations, fluid kinematics at off-body points, pressures at selected
// points and on the load-transfer panels, point forces and external-library
// forces. Each series is fitted over the last analysis window of the record
// at the dataset's analysis frequencies and turned into transfer functions
// per unit wave amplitude at its wave components, and means.

#include <cstdint>
#include <string>

#include "fourier/fourier_records.hpp"
#include "runtime/farray.hpp"

namespace tavik::fourier {

// Units of the series being analysed and of the motion series read beside a
// pressure series (each open only within one analysis).
inline constexpr int32_t point_series_unit = 20;
inline constexpr int32_t pressure_motion_unit = 11;

// Where the results of one series go: a mean per channel and a transfer
// function per channel and frequency entry of the heading.
struct SeriesResults {
  rt::FArray<float, 1>& means;
  rt::FArray<complex_f, 2>& rao;
};

// A series written a line per point and step: after H head lines, per step
// L lines, each the time, `coordinates` values that are passed over (the
// point's position) and the point's M values; channel (j - 1) M + i is value
// i of line j. The window is the last required_steps + 1 steps.
//   [in] unit, file_name, M, H, L, coordinates, period_offset, dataset
//        (1-based), means_given (results.means imposed and left unchanged)
//   [out] error_flag: 0; 1 the file cannot be opened or read; the fit's code
// A record not longer than the window stops the run (status 1).
void analysis(int32_t unit, const std::string& file_name, int32_t M, int32_t H, int32_t L,
              int32_t coordinates, SeriesResults results, int32_t period_offset, int32_t dataset,
              bool means_given, int32_t& error_flag);

// A series written a record per step: after H head lines, per step the time
// and the C channel values. Every NFILTER-th step of the window is fitted.
void analysis_ld(int32_t unit, const std::string& file_name, int32_t C, int32_t H,
                 SeriesResults results, int32_t period_offset, int32_t dataset, bool means_given,
                 int32_t& error_flag);

// Pressure series of a forced-oscillation run without its hydrostatic part:
// analysis_ld of the pressures, each sample raised by rho g times the height
// of its point displaced by the heave, roll and pitch of the run's motion
// series (sample k of the pressures beside step k of the motions for the
// selected points, mode 0, and step k + 1 for the load-transfer panels,
// mode 1, whose pressure series starts a step later).
//   [in] motion_file: the run's motion series (three head lines, then t and
//        the six rigid-body motions, angles in degrees)
//   [in] mode 0: the points are pres_points of dataset 1; 1: panel_centroids
//   [in] rho [kg/m^3], g [m/s^2]
void analysis_ld_pressure(int32_t unit, const std::string& pressure_file,
                          const std::string& motion_file, int32_t C, int32_t H,
                          SeriesResults results, int32_t period_offset, int32_t dataset,
                          int32_t mode, bool means_given, float rho, float g, int32_t& error_flag);

// The point quantities of a run, in the order the driver analyses them.
enum class PointQuantity {
  relative_motions,
  wave_elevations,
  fluid_kinematics,
  selected_pressures,
  load_pressures,
  point_forces,
  dll_forces
};

// Analyses one point quantity of the dataset from its series in the layout
// the solver wrote it (the dataset's IFORM; the load-transfer pressures and
// the library forces have one layout), into the quantity's result arrays of
// fourier_arrays. With remove_hydrostatics (HS_REMOVED in a wave run's
// analysis) the selected pressures of a record-per-step run and the
// load-transfer pressures go through analysis_ld_pressure.
void analyse_point_quantity(PointQuantity q, int32_t dataset, int32_t period_offset,
                            bool means_given, bool remove_hydrostatics, int32_t& error_flag);

}  // namespace tavik::fourier
