#pragma once
// The series of the result output at user points, one record group per
// output step, dimensional: relative motions (FILEREL), wave elevations
// (FILEWEL), point pressures (FILEPRESS), point accelerations (FILEACCEL), the sensor listing
// (FILEAVD) and the binary panel data (FILE_PANDAT). Every text record starts with the time T t
// (F14.6) followed by 1P,E14.6 values; a record that holds more values than its first line
// continues on lines of 14 blanks and a fixed number of values. A failed write stops the run naming
// the file.

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/io_status.hpp"
#include "solve/greenwater/greenwater_data.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/output/outpt_kinematics.hpp"
#include "solve/pressures/pressures_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// One record: the time and the first `first` values on line 1, the rest
// `per_line` to a continuation line.
void write_point_record(int32_t unit, int32_t listing, float t, std::span<const float> values,
                        size_t first, size_t per_line);

// "ERROR: Not able to write into <file>." and the failure report (the file
// and the system's reason) on the listing and standard error, then the
// error stop.
[[noreturn]] void stop_point_series_write(int32_t unit, int32_t listing,
                                          const rt::IoStatus& status);

// FILEREL: z_k - zeta_k of every point (IFORM 1), or a line per point with its
// coordinates and the parts of the relative motion (IFORM 0). The relative
// motions are kept in values.rel_point_values as well.
void write_relative_motions(const input::TavikInp& inp, const RunState& run,
                            OutputPointValues& values, const MotionsState& motions, int32_t it,
                            const std::vector<RelativeMotionPoint>& points);

// FILEWEL: the incident and total elevation of every point.
void write_wave_elevations(const input::TavikInp& inp, const RunState& run,
                           const std::vector<ElevationPoint>& points);

// Matches the NPRESS pressure points to the body panels of pa (nearest
// collocation point), prints the matching, replaces XPRESS, YPRESS, ZPRESS
// by the placed collocation points and keeps the match in
// `points` (PressuresState::points) for the pressure step and the pressure
// series.
void match_selected_pressure_points(input::TavikInp& inp, const RunState& run,
                                    const geometry::PANEL_ARRAYS& pa, PressurePointDetail& points);

// FILEPRESS: the pressure of the panel matched to every pressure point, the
// hydrostatic part taken out when HS_INCLUDED is off; a line per point with
// its placed coordinates (IFORM 0) or a record per step (IFORM 1).
void write_point_pressures(const input::TavikInp& inp, const RunState& run,
                           const PressuresState& pressures);

// FILEPRESS_GRN: the step-mean pressure and the water depth of the deck cell
// of every deck pressure point; a line per point with the cell centre
// (IFORM 0) or a record per step of pressure and depth pairs (IFORM 1).
void write_deck_pressures(const input::TavikInp& inp, const RunState& run,
                          const GREENWATER_DATA& gw);

// FILEACCEL: the acceleration of every point, rigid and flexible modes.
void write_point_accelerations(const input::TavikInp& inp, const RunState& run,
                               const ModeShapes& shapes, const MotionsState& motions, int32_t it);

// FILEAVD: accelerations, velocities, displacements and gravity components
// of the sensor point (the input frame's origin), turned by the frame's trim.
void write_sensor_listing(const input::TavikInp& inp, const RunState& run,
                          const MotionsState& motions, int32_t it);

// The panel-data stream's state: the unit whose header has been written.
struct PanelDataState {
  int32_t header_unit = 0;
};

// FILE_PANDAT: the hull panels' geometry at the first write to an empty file,
// then per call the time and every hull panel's pressure and fluid velocity,
// as unformatted sequential records; pa is the body's panel model.
void write_panel_data(const input::TavikInp& inp, const RunState& run,
                      const geometry::PANEL_ARRAYS& pa, const PressuresState& pressures,
                      PanelDataState& st);

}  // namespace tavik::solve
