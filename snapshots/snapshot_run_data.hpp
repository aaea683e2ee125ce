#pragma once
// The one record the snapshot program's routines share for the whole run:
// the snapshot settings, what is known of the solver run, the switches of the
// series that take part, the Morison table, the buffers of every series and
// the state of the picking; with the program's fixed file units and its
// identity.

#include <cstdint>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "support/results/run_files.hpp"
#include "support/results/solver_series.hpp"

namespace tavik::snapshots {

// Fixed file units of the program.
inline constexpr int32_t input_unit = 5;
inline constexpr int32_t print_unit = 6;
inline constexpr int32_t log_inp_unit = 7;          // "<run>.log_inp"
inline constexpr int32_t snapshot_input_unit = 10;  // the snapshot input file, before the series
inline constexpr int32_t run_file_unit = 11;        // run input, sheet file, par-file in turn
inline constexpr int32_t motion_unit = 10;
inline constexpr int32_t velocity_unit = 11;
inline constexpr int32_t acceleration_unit = 12;
inline constexpr int32_t panel_geometry_unit = 20;
inline constexpr int32_t pressure_unit = 21;
inline constexpr int32_t morison_geometry_unit = 22;
inline constexpr int32_t morison_unit = 23;
inline constexpr int32_t aux_force_unit = 24;
inline constexpr int32_t hs_output_unit = 25;
inline constexpr int32_t dll_force_unit = 26;
inline constexpr int32_t point_force_unit = 30;
inline constexpr int32_t qif_unit = 90;

inline constexpr size_t name_length = 200;  // FILE, PREFIX and the run's file names

// The program's single-precision pi: every angle conversion uses it.
inline constexpr float pi = 3.1415925f;

struct SnapshotIdentity {
  std::string name;     // "TAVIK_SNAPSHOTS" (20 characters)
  std::string title;    // 100
  std::string version;  // 10
  std::string text4;    // 10, blank
  std::string text5;    // 100, blank
  std::string date;     // build date DD-MON-YYYY (11)
};
SnapshotIdentity snapshots_ident();

using support::ForcePointTable;
using support::SeriesBuffers;
using support::SeriesRecord;

// The Morison element table of "<FILEPR>_geoMorison".
struct MorisonTable {
  int32_t n_mor_elem = 0;                // Morison elements (segments of the beam elements)
  int32_t n_mor_node = 0;                // Morison nodes
  int32_t mor_elem_kind = 0;             // 0 two-node beams, 1 three-node beams
  rt::FArray<int32_t, 1> beam_element;   // beam element number of each Morison element
  rt::FArray<int32_t, 1> segment_count;  // segments n of that beam element
  rt::FArray<int32_t, 1> segment_index;  // own position k (1 ... n) among them
  rt::FArray<float, 1> length;           // segment length [m]
  rt::FArray<int32_t, 1> node_number;    // node number of each Morison node
};

// The series of the solver run, their buffers and the picking state come
// with the shared series reader.
struct SnapshotRunData : support::SolverSeries {
  // Snapshot settings
  int32_t nsnap = 0;
  float SC_LEN = 1.0f;  // panel length unit per structural-model length unit
  float SC_MAS = 1.0f;  // panel mass unit per structural-model mass unit

  // The solver run
  std::string run_input_file;          // the run's input file with its extension
  input::TavikInp inp;                 // the members read_input_stru hands back
  std::string aux_force_series = "0";  // FILEFRC + "_faux", or "0"
  std::string dll_force_series = "0";  // FILEFRC + "_fdll", or "0"
  bool aux_only_via_morison = false;   // only prescribed auxiliary forces pass the Morison model
  bool MORISONLOADONLY = false;
  float XMTN = 0.0f, YMTN = 0.0f, ZMTN = 0.0f;  // motion reference point [m]
  int32_t mode_code = 1;                        // 3 free body (MODE 0), 2 for MODE 7, else 1

  // Point table (npoint_force points): the rudders, then the two
  // roll-couple points at +-B/2
  rt::FArray<float, 2> point_force_positions;  // (3, npoint_force) [m]

  // The sheet file's header: title, symmetry, number of sheets and the
  // placement of the mesh (loading condition) [m, deg].
  support::SheetFileHeader ssg;

  // Ship parameters of the par-file
  float par_length = 0;       // [m]
  float par_beam = 0;         // maximum waterline beam B [m]
  float par_volume = 0;       // [m^3]
  float par_area_1 = 0;       // [m^2]
  float par_point_1[3] = {};  // [m]
  float par_area_2 = 0;       // [m^2]
  float par_mass = 0;         // [kg]
  float par_point_2[3] = {};  // [m]

  bool morison_series_on() const { return inp.MOR_TOPSEL != 0 && !aux_only_via_morison; }

  MorisonTable morison;

  // Picking state
  int32_t isnap = 0;
  float snap_time = 0.0f;
  bool card_not_finite = false;  // a card failed for a value that is no finite number
};
inline SnapshotRunData snapshot_run_data;

}  // namespace tavik::snapshots
