#pragma once
// The solver's time series as the programs that read its results take them:
// every series the switches select opened, its header checked and its first
// record read, all lined up at the common start time, and then read forward
// to each snapshot time, keeping the record nearest to it. One forward pass
// per series; two records of each in memory.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/farray.hpp"

namespace tavik::support {

// One series read forward record by record: the record last read and the
// record kept for the current snapshot, each with its time [s].
struct SeriesRecord {
  float time = 0.0f;
  std::vector<float> values;
};
struct SeriesBuffers {
  SeriesRecord current;
  SeriesRecord picked;
};

// The points of an auxiliary or external-library force series.
struct ForcePointTable {
  int32_t count = 0;
  rt::FArray<float, 2> positions;  // (3, count) [m]
  rt::FArray<int32_t, 1> nodes;    // node number of each point
};

// File units of the series.
namespace series_unit {
inline constexpr int32_t motion = 10;
inline constexpr int32_t velocity = 11;
inline constexpr int32_t acceleration = 12;
inline constexpr int32_t pressure = 21;
inline constexpr int32_t morison = 23;
inline constexpr int32_t aux_force = 24;
inline constexpr int32_t dll_force = 26;
inline constexpr int32_t point_force = 30;
}  // namespace series_unit

// The series of one solver run that a program reads, their buffers and the
// state of the picking.
struct SolverSeries {
  // Which series take part. The Morison element series and the auxiliary and
  // external-library force series are picked only with via_morison (their
  // loads pass the Morison model).
  bool motion_on = false, pressure_on = false, point_force_on = false;
  bool aux_force_on = false, dll_force_on = false;
  bool morison_on = false;     // the Morison element series is read
  bool via_morison = false;    // MOR_TOPSEL set
  bool align_morison = false;  // the Morison series is lined up with the others too

  // Files (trimmed names); the Morison series is pressure_file + "Morison".
  std::string motion_file, pressure_file, point_force_file, aux_force_file, dll_force_file;
  int32_t IFORM = 0;         // point-force layout: 0 one line per point
  int32_t npanel = 0;        // pressures a record
  int32_t npoint_force = 0;  // force points a record
  int32_t n_mor_elem = 0;    // Morison segment lines a record
  int32_t n_mor_node = 0;    // Morison node (pressure-area) lines a record
  // Called with each file's name before it is opened: the program's own
  // report of a missing input file (which stops the run).
  std::function<void(std::string_view)> require_file;
  int32_t listing_unit = 6;  // where a picked value that is no number is reported

  // Buffers (values of one record each).
  SeriesBuffers motion, velocity, acceleration;  // 6 values each
  SeriesBuffers pressure;                        // npanel values
  SeriesBuffers point_force;                     // 3 x npoint_force values
  SeriesBuffers morison_elements;      // per segment: load 1 (3), wet fraction, load 2 (3)
  SeriesBuffers morison_nodes;         // per node: load 1 (3), load 2 (3)
  SeriesBuffers aux_force, dll_force;  // 6 values per point
  ForcePointTable aux_points, dll_points;

  // Picking state.
  float series_start = 0.0f;            // time of the last record read [s]
  float time_tolerance = 0.0001f;       // half the record spacing of the pressures [s]
  float same_time_tolerance = 1.0e-6f;  // a snapshot this near its record takes it unread [s]
};

// Opens every selected series, reads its header and first record, sets
// series_start to the latest first time and advances every series (the
// Morison series only with align_morison) to it; time_tolerance becomes half
// the spacing of the first two pressure records.
//   [out] status 0, or the code of the first failure (-1001 ... -3001, -99)
void open_solver_series(SolverSeries& s, int32_t& status);

// Reads every selected series (the pressures only with_pressures) forward
// from its own current record to snap_time and keeps in its picked record
// the nearer of the two records around it, the earlier on a tie.
//   [out] code 0; -4001 motions, -4002 pressures, -4003 point forces, -4004
//         Morison, -4005 auxiliary, -4006 external forces (the series ended
//         first; later series are not advanced); -3503 a picked record holds
//         a value that is no finite number (after its ERROR line naming
//         snapshot isnap); -3001 the picked records lie on times more than
//         time_tolerance apart
void pick_solver_records(SolverSeries& s, float snap_time, int32_t isnap, bool with_pressures,
                         int32_t& code);

}  // namespace tavik::support
