#pragma once
// The units of the run's output files: every step that writes a series or
// reads a prescribed-motion file finds its unit here (0 = not open).

#include <array>
#include <cstdint>

namespace tavik::solve {

// The units of the run's output files (0 = not open) and the detail panel,
// owned by the run (RunState::output_units): the motions and the pressures
// read them as well as the output.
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
  int32_t rudder = 75;      // FILERUD (unit 75): 75 until FILES finds no rudder file (then 0)
  int32_t strip_force = 0;  // "strip_force"
  int32_t drift_force = 0;  // FILEDRF
  int32_t offbody_kinematics = 0;       // FILEFRC stem + ".off" (NOFFUDF > 0)
  int32_t wave_added_drift = 0;         // FILEFRC + "_wadd" (INFWADD = 1)
  int32_t aux_force = 0;                // FILEFRC + "_faux" (prescribed auxiliary forces)
  int32_t dll_force = 0;                // FILEFRC + "_fdll" (the user force library)
  int32_t panel_stream = 0;             // FILE_PANDAT
  int32_t waterline_stream = 0;         // FILE_WLDAT
  std::array<int32_t, 7> animation{};   // the "byu" text result files ("totwave.vec" on 60)
  int32_t rigid_transform = 0;          // "<animation>_rigidmt.tra" (unit 27)
  std::array<int32_t, 3> prescribed{};  // prescribed motion, velocity, acceleration
  int32_t low_frequency = 0;            // FILEPMOT_LF
  // DETFRC: the force component files, kind k on entry k - 1.
  std::array<int32_t, 40> force_components{};
  // DETFRC with a forced oscillation (MODE > 0): the rate-pressure forces
  // and the m-term integrals of the hull ("_rate_pressure.frc",
  // "_mterm_rate.frc").
  int32_t rate_pressure = 0, mterm_rate = 0;
};

}  // namespace tavik::solve
