#pragma once
// The output files of a solver run (FILES): which files exist, under which
// names and units, and what their header lines say; the journal files of the
// set-up program and the constant-memory-flow file are opened here too, and
// the prescribed-motion files are read once to learn their time window. The
// data lines are written step by step by the result output.
//
// A unit variable holding 0 means that its file is not open. Result files
// that a restarted run continues are opened through INITFIL, which keeps
// their header and every complete group of lines; a header is written only
// into a newly opened file.

#include <array>
#include <cstdint>
#include <string>

#include "solve/output/frame_transforms.hpp"
#include "solve/run_state.hpp"

namespace tavik::solve {

// The units of the run's output files (0 = not open) and the detail panel.
struct OutputFileUnits {
  int32_t detail_unit = 0;        // "detail.pan"
  int32_t detail_real_panel = 0;  // k: running number of the panel among the real panels
  int32_t detail_panel = 0;       // j: its panel number
  int32_t origin_track = 0;       // FILE_XY0: the ship origin's track
  int32_t motion = 0, motion_vel = 0, motion_acc = 0;  // FILEMOT (unit 23), _vel, _acc
  int32_t relative = 0;                                // FILEREL (unit 25)
  int32_t deck_heights = 0;                            // FILEREL + "_greenwater" (unit 28)
  int32_t pressure = 0;                                // FILEPRESS (unit 72)
  int32_t pressure_detail = 0;                         // FILEPRESS + "2" (unit 81)
  int32_t pressure_deck = 0;                           // FILEPRESS_GRN (unit 79)
  int32_t acceleration = 0;                            // FILEACCEL (free unit)
  int32_t elevation = 0;                               // FILEWEL (unit 80)
  int32_t wave_force = 0;                              // FILEFRC (unit 50)
  int32_t panel_pressure = 0;                          // FILEPR (unit 70)
  int32_t morison = 0;                                 // FILEPR + "Morison" (unit 69)
  int32_t added_resistance = 0;                        // FILEAVD (unit 71)
  int32_t point_force = 0;                             // FILEPF (unit 76)
  int32_t strip_force = 0;                             // "strip_force"
  int32_t drift_force = 0;                             // FILEDRF
  int32_t offbody_kinematics = 0;                      // FILEFRC stem + ".off" (NOFFUDF > 0)
  int32_t wave_added_drift = 0;                        // FILEFRC + "_wadd" (INFWADD = 1)
  int32_t aux_force = 0;                // FILEFRC + "_faux" (prescribed auxiliary forces)
  int32_t dll_force = 0;                // FILEFRC + "_fdll" (the user force library)
  int32_t panel_stream = 0;             // FILE_PANDAT
  int32_t waterline_stream = 0;         // FILE_WLDAT
  std::array<int32_t, 7> animation{};   // the "byu" text result files ("totwave.vec" on 60)
  int32_t rigid_transform = 0;          // "<animation>_rigidmt.tra" (unit 27)
  std::array<int32_t, 3> prescribed{};  // prescribed motion, velocity, acceleration
  int32_t low_frequency = 0;            // FILEPMOT_LF
};
inline OutputFileUnits output_file_units;

// " variables=t,d1,d2,...,d<n>,wav" (letter 'd') or with ",f" (letter 'f'):
// one leading blank, no other blank, never cut.
std::string variables_line(char letter, int32_t n);

// The panel nearest to point among the real panels of the first nsheet body sheets
// (MP != 0, KP != 3): k its running number among the real panels of all
// sheets, j its panel number; of equal distances the first panel stays.
struct NearestPanel {
  int32_t k = 0, j = 0;
};
NearestPanel nearest_detail_panel(int32_t nsheet, const float point[3]);

// One list of positions in the layout of the auxiliary-force headers: x, y, z
// of each point times scale, 1PE14.6 each, 100 values to a line; no points
// give one empty line.
void write_position_record(int32_t unit, const float* xyz, int32_t npoints, float scale);

// Opens the prescribed-motion files of the general form (FILEPMOT, ".mot"
// appended when it has no such extension, with "_vel" and "_acc"), the Vrem
// form, the turbine program's motion sets (FILEPMOT_ROTAVO, their motion
// location moved into the loading-condition frame) and the low-frequency
// motions, reads each once to its end, narrows TPRESCRIBE_START and
// TPRESCRIBE (solver time) to the files' times and leaves every file at its
// first data line; messages go to listing_unit.
void prescribed_motion_files(input::TavikInp& inp, int32_t listing_unit, const LoadingFrame& frame = {});

// True when FILES opened a time series or animation file that the result
// output writes step by step.
bool time_series_open();

// Opens every output file of the run, reads the prescribed-motion files and
// starts the animation output.
void FILES(input::TavikInp& inp, RunState& run);

}  // namespace tavik::solve
