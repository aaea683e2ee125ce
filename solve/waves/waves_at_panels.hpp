#pragma once
// The incident wave at every panel-model entry and at the output points,
// once per time step, into the result arrays of the run's wave record.
// Entries are numbered sheet after sheet (NP of them per sheet); entry i + n
// of a half body is the mirror image of entry i, evaluated at its own
// position. The wave model is advanced and ramped first, on the calling
// thread; the evaluations run in one parallel region per sheet.

#include <cstdint>
#include <span>

#include "runtime/farray.hpp"
#include "solve/waves/iwave_rec.hpp"

namespace tavik::waves {

struct PanelWaveInputs {
  int32_t nunk = 0;    // entries of the panel model (NCOLL_TOT), mirror half included
  int32_t ntot = 0;    // entries of the modelled half (NCOLL_HALF)
  int32_t isym = 0;    // 1: half body, entry i + ntot mirrors entry i
  int32_t nsheet = 0;  // sheets
  const rt::FArray<int32_t, 1>* KP = nullptr;      // (nsheet) 2 hull, 3 free surface, other
  const rt::FArray<int32_t, 1>* NP = nullptr;      // (nsheet) entries of the sheet
  const rt::FArray<int32_t, 1>* indom = nullptr;   // (nunk) 1: evaluated, 0: kept
  const rt::FArray<float, 2>* xct = nullptr;       // (3, nunk) body-fixed positions (z read)
  const rt::FArray<float, 2>* position = nullptr;  // (3, nunk) earth-fixed positions of the step
  std::span<const int32_t> ilin_list;              // entries of the body-nonlinear mode
  int32_t level = 4;                               // time level of SDIS
  int32_t ILIN = 0;                            // 0 linear; 3 body-nonlinear with heading rotation
  const rt::FArray<float, 2>* SDIS = nullptr;  // (0:4, modes) displacements; yaw (level, 6) [rad]
  float t = 0;                                 // time, non-dimensional
  int32_t ISMOOTH = 0;                         // ramp switch
  float ramp_duration = 0;                     // non-dimensional
  bool skip_inc_fsdat = false;                 // free-surface entries get zeros
  int32_t IFSCOND = 0, ILIN_SURF = 0;          // > 0: kind 1 stores the elevation gradient
  int32_t threads = 1;                         // threads of the parallel loops
};

// The run's model at every entry (calm water: nothing). The families of
// kinds 2 to 10 are advanced and ramped first. Kind 1 is neither advanced nor
// ramped here (the caller's iwave_ramp has ramped it) and evaluates through
// its own kernels: d(phi)/dt and velocity on hull sheets, elevation and the
// velocity at z = 0 elsewhere, and the elevation gradient of every entry of
// the modelled half (mirror entries from its split parts) when IFSCOND or
// ILIN_SURF asks for it. A body-exact run (ILIN = 3) turns the velocities
// and gradients into the axes of the body's heading.
void IWAVE_AT_PANS(const PanelWaveInputs& in, solve::IWAVE_REC& rec);

struct PointWaveInputs {
  int32_t nunk = 0;  // panel rows ahead of the point rows
  int32_t isym = 0;  // 1: a mirror row per point, m rows behind
  const rt::FArray<float, 2>* points =
      nullptr;    // (3, m) in the frame travelling with the mean forward motion
  int32_t m = 0;  // output points
  int32_t level = 4;
  int32_t ILIN = 0;
  const rt::FArray<float, 2>* SDIS = nullptr;  // surge (level, 1), sway (level, 2), yaw (level, 6)
  float XPATH = 0, YPATH = 0;                  // position of the travelling frame at the level
  float t = 0;
  int32_t ISMOOTH = 0;
  float ramp_duration = 0;
};

// d(phi)/dt and velocity at every output point (rows nunk + j) and its mirror
// image (rows nunk + m + j), after the model is advanced and ramped (kind 1:
// ramped by the caller; the FFT sea: advanced and ramped, its points not
// evaluated here).
void iwave_update_points(const PointWaveInputs& in, solve::IWAVE_REC& rec);

// The families' pieces of the batches: the body-exact run's turn of the
// panel rows into the heading's axes, and the output points' loop (the model
// advanced and ramped first where `advance`, the points evaluated where
// `evaluate`, the rows turned in the body-nonlinear modes).
void turn_to_heading(const PanelWaveInputs& in, solve::IWAVE_REC& rec);
void kinematics_at_points(WaveModel& model, const PointWaveInputs& in, solve::IWAVE_REC& rec,
                          bool advance, bool evaluate);

}  // namespace tavik::waves
