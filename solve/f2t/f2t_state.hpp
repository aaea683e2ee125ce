#pragma once
// The state of the frequency-to-time run (module MODF2T): the prescribed
// motions and their files, the loading condition, the drift (low-frequency)
// motion tables, the Fourier coefficients of the motions, the output window
// and the incident elevation of its steps. One run per process; tests reset
// it by assigning a fresh value.

#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/farray.hpp"

namespace tavik::f2t {

using cfloat = std::complex<float>;

struct MODF2T {
  // Prescribed motions.
  int32_t mot_format = 0;     // 0 none, 1 Rotavo, 2 Vrem, 3 general format
  int32_t nmot = 0;           // motion steps (made even by motion_rao_fft)
  float dt_mot = 0;           // time step of the motions [s]
  float tmot_end = 0;         // last time of the motion files [s]
  float tmot_first = 0;       // first time of the last motion series read [s]
  rt::FArray<float, 1> tmot;  // (nmot) step times [s]
  rt::FArray<double, 2> xmot, vmot,
      amot;  // (6, nmot) body-origin motions [m, rad], rates, accelerations
  std::array<std::string, 3> mot_names;  // files of the general format (motion, _vel, _acc) or Vrem

  // Drift motions.
  int32_t lf_mode = 0;   // 0 none, 1 applied at every step, 2 mean only
  int32_t iu_lfmot = 0;  // unit of the drift series
  int32_t nlfmot = 0;    // records of the drift series
  float tlf_end = 0;     // last time of the drift series [s]
  float dt_lfmot = 0;    // record step of the Rotavo drift set [s]
  float lf_start = 0;    // first time of the drift series [s]
  bool lf_from_rotavo = false;
  std::string lf_name;                  // the drift file, for the messages
  rt::FArray<float, 1> lf_time;         // (nlfmot) [s]
  rt::FArray<float, 2> lf_motion;       // (3, nlfmot) surge, sway [m], yaw [rad]
  rt::FArray<float, 2> lfmot_at_steps;  // (3, nmot) drift at the motion steps, 0 outside the window

  // Loading condition: origin of the global system in the input system, angles (radians after
  // reading).
  float lc_dx = 0, lc_dy = 0, lc_dz = 0;
  float lc_heel = 0, lc_trim = 0, lc_rotz = 0;
  bool lc_rotfirst = false;
  int32_t lc_nsheet = 0;

  // Units; 0: not open.
  int32_t iu_mot = 0, iu_mot_vel = 0, iu_mot_acc = 0;
  std::array<int32_t, 3> iu_rotavo_mot{0, 0, 0};
  int32_t iu_motout = 0, iu_motout_vel = 0, iu_motout_acc = 0, iu_motout_drift = 0;
  int32_t iu_frc = 0, iu_faux = 0;

  // Fourier coefficients of the motions and the output window.
  int32_t nfreq_mot = 0;                               // nmot/2 + 1
  rt::FArray<float, 1> freq_mot;                       // (nfreq_mot) [rad/s]
  rt::FArray<cfloat, 2> xmot_rao, vmot_rao, amot_rao;  // (nfreq_mot, 6)
  int32_t iprescribe_start = 0, iprescribe_end = 0;    // window steps (indices of tmot)
  std::vector<float> wavi;  // incident elevation at window step k: wavi[k - start] [m / ALENGTH]

  // Panel model of the frequency-domain pressures (GDF and PNL files).
  int32_t iu_gdf = 0, iu_pnl = 0;    // units of the two files, left open after reading
  std::string gdf_title;             // first line of the GDF file
  float gdf_ulen = 1.0f;             // length scale of the panel model [m]
  float gdf_grav = 1.0f;             // gravity of the panel model [m/s^2]
  int32_t gdf_isx = 0, gdf_isy = 0;  // 1: x = 0 (y = 0) is a plane of symmetry
  int32_t gdf_npan = 0;              // panels listed in the GDF file
  int32_t ndipole = 0;               // >= 1: a dipole-index list follows the corners
  int32_t npantot = 0;               // panels with their mirror images
  rt::FArray<float, 3> XV;           // (3, 4, npantot) corner points [GDF units, then m]
  rt::FArray<int32_t, 1> idipole;    // (npantot) > 0: dipole element
  rt::FArray<float, 2> XCT;          // (3, npantot) centroids [PNL units, then m]
  rt::FArray<float, 1> pnl_area;     // (npantot) areas [PNL units squared, then m^2]
  rt::FArray<float, 2> pnl_normal;   // (3, npantot) unit normals
  rt::FArray<float, 2> pnl_rxn;      // (3, npantot) moment normals r x n [m]
  rt::FArray<float, 2> xct_moved;    // (3, npantot) centroids moved with the current step [m]

  // Outputs of the pressure transfer.
  int32_t iu_hs_frc = 0, iu_diff_frc = 0, iu_radi_frc = 0;  // HS.frc, Diff.frc, Radi.frc; 0 closed
  rt::FArray<int32_t, 1> ipress_panel;  // (NPRESS) panel of each selected pressure point

  // Rotation of the body for the current step, column by column.
  std::array<float, 9> rmat{}, rmat_t{}, rmat_ry_rx{};

  // Complex pressure transfer functions: diffraction per unit wave amplitude
  // PD(panel, frequency rank, heading rank) [Pa/m], radiation per unit motion
  // amplitude PR(panel, mode, frequency rank) [Pa/m, Pa/rad].
  rt::FArray<cfloat, 3> PD, PR;
  // Total panel pressure (npantot, nmot) [Pa]; unallocated until the pressures are imported.
  rt::FArray<float, 2> ptot;
};

inline MODF2T modf2t;

}  // namespace tavik::f2t
