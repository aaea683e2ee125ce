#pragma once
// GET_SLAMMING: at every evaluation of the panel pressures, each section's
// water level, immersion and relative motion, and from its 2-D water-entry
// table the slamming pressure on the hull panels of its box; on the last
// stage of a step the section outputs and the advance of the histories.

#include <array>
#include <cstdint>
#include <string>

#include "geometry/panel_arrays.hpp"
#include "runtime/farray.hpp"
#include "solve/slamming/section_outputs.hpp"
#include "solve/slamming/slam_animation.hpp"
#include "solve/slamming/slam_boxes.hpp"
#include "solve/slamming/slam_data.hpp"
#include "solve/slamming/wave_copy.hpp"
#include "solve/waves/iwave_rec.hpp"

namespace tavik::solve::slamming {

// Options and the step's place in the run.
struct SlamStepOptions {
  int32_t ndof = 6;
  int32_t msg_unit = 6;           // the listing
  int32_t L = 4;                  // time level of the histories
  double t = 0;                   // time of this evaluation [solver units]
  float TSTEP = 0;                // time step [solver units]
  int32_t stage = 1, nstage = 1;  // stage of the time integrator and stages per step
  int32_t step = 0, nstep = 0;    // current and last step of the time loop
  float GRAV = 9.80665f;          // [m/s^2], output conversions
  float DENSITY = 1025.0f;        // [kg/m^3], the 2-D force output
  float SPEEDX = 0, UVRSLAM = 0;
  float PRS_SLAM_MAX = 0;                // limit of the slamming pressure [head]
  float TSLAMVIEW1 = 0, TSLAMVIEW2 = 0;  // window of the slamming animation
  bool SLAMPULS = false;
  int32_t MODE = 0;
  int32_t REL_V_MODEL = 0;
  bool DEBUGLOG = false;
  int32_t position_log_unit = 0;  // "slam_earth_pos1.dat"
  int32_t nsheet = 0;
  float REFSPEEDX = 0, REFSPEEDY = 0;  // moving reference frame of the animation
  std::string FILE_SLAM, FILE_SSG, FILE_DRYGEO;
};

// The body motion and the waves the step reads.
struct SlamStepMotion {
  const rt::FArray<float, 2>* disp = nullptr;  // (0:4, ndof)
  const rt::FArray<float, 2>* vel = nullptr;
  const rt::FArray<float, 2>* acc = nullptr;
  const rt::FArray<float, 1>* x0 = nullptr;  // (0:4) travelling frame origin
  const rt::FArray<float, 1>* y0 = nullptr;
  std::array<float, 9> rot{}, rot_rate{};  // by columns
  const IWAVE_REC* wave = nullptr;
  int32_t NOMEGA = 0;
  const float *we = nullptr, *omega = nullptr, *beta = nullptr, *amp = nullptr, *phase = nullptr,
              *wavenum = nullptr;
  // Perturbation field of the panel points (3, points), third value the
  // perturbation elevation; for the water-level correction (REL_V_MODEL = 1).
  const rt::FArray<float, 2>* perturbation = nullptr;
  // The body's mode shapes (none: the flexible modes move no point).
  const ModeShapes* shapes = nullptr;
};

// What the step keeps beside the sections.
struct SlammingStepState {
  slam_wave_set slam_wave;
  int32_t vtf_last_step = 0;
  int32_t vtf_unit = 0, vtf_scratch_unit = 0;  // "slamming.vtf" and "vtf_scratch.dat"
  bool vtf_open = false;                       // until the index blocks close it
  SlamVtfCounters vtf_counters;                // block and step numbers of the animation
  SectionOutputUnits section_units;            // the per-section result files
  // The perturbation field of the panel points as the result output step
  // last filled it (3, points); null until then.
  const rt::FArray<float, 2>* level_field = nullptr;
};

// The slamming model's state for the run: the sections and their histories,
// and what the step keeps beside them.
struct SlammingState {
  SLAMMING_DATA data;
  SlammingStepState step;
};

// [in] pa: the body's panel model, whose nearest nodes to the sections'
// boxes the set-up finds.
// [out] p_slam (npan) and p_slam_mode (ndof, npan), cleared at every call.
void GET_SLAMMING(const SlamStepOptions& opt, const SlamStepMotion& motion,
                  const geometry::PANEL_ARRAYS& pa, const HullPanels& hull,
                  rt::FArray<float, 1>& p_slam, rt::FArray<float, 2>& p_slam_mode,
                  SlammingState& state);

// Panel means of the snapshot's Cs and Psi (pulse values) on the panels below
// the snapshot's water line.
void panels_cs_psi(double h, bem2d_snapshot& snap, slam_panel_set& pan);
void panels_pulse(double h, bem2d_snapshot& snap, slam_panel_set& pan);

}  // namespace tavik::solve::slamming
