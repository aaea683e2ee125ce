#pragma once
// Wave kind 9: the incident waves of a spectral-wave-data file, evaluated by
// the run's wave-field object, which the kind-9 model object of the run's
// wave record holds (swd_wave_model). The glue converts between the
// solver's non-dimensional units and the object's metres and seconds and
// applies the start-up ramp.
//
// Concurrency: the evaluations only read the object and its model data and
// run from the parallel panel loops; the update and the ramp run before them
// on one thread.

#include <cstdint>
#include <memory>
#include <string>

#include "solve/waves/airy/airy_sums.hpp"
#include "solve/waves/swd/spectral_wave_data.hpp"

namespace tavik::solve {
struct IWAVE_REC;
}

namespace tavik::waves {

struct SwdWaveModel {
  std::unique_ptr<swd::SPECTRAL_WAVE_DATA> field;
  float ramp = 1.0f;
  double L = 1.0, time_scale = 1.0;
  double potential_scale = 1.0, dphidt_scale = 1.0, velocity_scale = 1.0;
  double acceleration_scale = 1.0, elevation_scale = 1.0, pressure_scale = 1.0;
  int32_t listing_unit = 6;
  std::string solver_name;
  // The field's surface over which its Bernoulli constant is averaged: one
  // length of the file's periodic domain along its x and y axes (solver
  // units; 0 where the field has no period, the one point then taken at the
  // earth origin), the axes' directions in the earth frame and the points
  // taken along each.
  float surface_axis[2] = {1.0f, 0.0f};
  double surface_length[2] = {0.0, 0.0};
  int32_t surface_points[2] = {1, 1};
  float bernoulli = 0.0f;  // the wave's Bernoulli constant C(t), per unit density, g = 1
};

// The wave field of the record's kind-9 model (select_wave_model(rec, 9)).
SwdWaveModel& swd_wave_model(const solve::IWAVE_REC& rec);

struct SwdWaveInput {
  float beta1 = 0;  // heading of the first namelist component [rad]
  std::string IWAVE_FILE;
  int32_t listing_unit = 6;
  float GRAV = 9.81f, ALENGTH = 1.0f, DENSITY = 1025.0f;
  float SEA_DEPTH = -1.0f;                   // over ALENGTH when positive
  float X0_SWD = 0, Y0_SWD = 0, T0_SWD = 0;  // non-dimensional
  int32_t NSUMX_SWD = -1, NSUMY_SWD = -1, IMPL_SWD = 0, IPOL_SWD = 0, NORDER_SWD = 0;
  bool DC_BIAS_SWD = false;
  float duration = 0;  // required simulation length [s]
};

// Creates the object, checks it against the run, writes the metadata block;
// the file's expansion order. Every refusal is an ERROR stop.
int32_t get_waves_swd(SwdWaveModel& model, const SwdWaveInput& in);

// The kinematics check run (kind -9): the set-up, then the kinematics at
// the motion reference point over the run's steps to "tavikSWD.dat",
// "SWDWAVE.txt" and the listing; ends the program.
struct SwdCheckRun {
  SwdWaveInput wave;
  float TSTEP = 0;  // non-dimensional
  int32_t nstep = 0;
  float SPEEDX = 0;         // non-dimensional forward speed
  int32_t motion_unit = 0;  // 0: no motion file
};
[[noreturn]] void check_waves_swd(const SwdCheckRun& run);

void iwave_update_swd(SwdWaveModel& model, float t);
void inc_ramp_swd(SwdWaveModel& model, int32_t ramp_switch, float t, float ramp_duration);
inline int32_t inc_prelim_swd() {
  return 0;
}
inline bool inc_present_swd() {
  return true;
}
float inc_potential_swd(const SwdWaveModel& model, const float point[3]);
float inc_elevation_swd(const SwdWaveModel& model, const float point[3]);
void inc_elev_grad_swd(const SwdWaveModel& model, float x, float y, float& eta, float grad[2],
                       float vel[3]);
void inc_velocity_swd(const SwdWaveModel& model, const float point[3], float vel[3]);
void inc_velocity_dz_swd(const SwdWaveModel& model, const float point[3], float dvel_dz[3]);
void inc_acceleration_swd(const SwdWaveModel& model, const float point[3], float acc[3]);
void inc_dphidt_velocity_swd(const SwdWaveModel& model, const float point[3], float& dphidt,
                             float vel[3]);
float inc_dynfs_term_swd(const SwdWaveModel& model, const float point[3]);
void inc_vel_acc_swd(const SwdWaveModel& model, const float point[3], float vel[3], float acc[3]);
// The elevation gradient at (x, y); d(phi)/dt at a point; the elevation,
// local acceleration, d(phi)/dt and velocity at a point; the local
// acceleration and d(phi)/dt at z = 0 with the results of
// inc_elev_grad_swd. For the debugging and post-processing of a wave file.
void inc_elevation_gradient_swd(const SwdWaveModel& model, float x, float y, float grad[2]);
float inc_dphidt_swd(const SwdWaveModel& model, const float point[3]);
void inc_point_kinematics_swd(const SwdWaveModel& model, float x, float y, float z, float& eta,
                              float acc[3], float& dphidt, float vel[3]);
void inc_surface_kinematics_swd(const SwdWaveModel& model, float x, float y, float acc[3],
                                float& dphidt, float& eta, float grad[2], float vel[3]);
void inc_elev_vel_acc_swd(const SwdWaveModel& model, const float point[3], float& eta, float vel[3],
                          float acc[3]);

// The panel loops' quantities `what` (airy_elevation, airy_dphidt,
// airy_velocity; airy_surface: the elevation gradient and the velocity at
// z = 0) at n <= 8 points in one batch evaluation, ramped, in solver units:
// the values of the one-point routines above, bit for bit.
void swd_at_points(const SwdWaveModel& model, unsigned what, int32_t n, const float* x,
                   const float* y, const float* z, AiryPointSums& out);

}  // namespace tavik::waves
