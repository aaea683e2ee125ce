#pragma once
// Wave kind 8: the incident waves of a higher-order spectral (HOSM) wave
// file, evaluated by the run's HOSM wave-field object, which the kind-8 model object of the
// run's wave record holds (hosm_wave_model). The glue
// converts between the solver's non-dimensional units and the object's
// metres and seconds and applies the start-up ramp.
//
// Concurrency: the evaluations only read the object and its model data and
// run from the parallel panel loops; the update and the ramp run before them
// on one thread.

#include <cstdint>
#include <memory>
#include <string>

#include "solve/waves/swd/hosm_swd.hpp"

namespace tavik::solve {
struct IWAVE_REC;
}

namespace tavik::waves {

struct HosmWaveModel {
  std::unique_ptr<swd::HOSM_SWD> field;
  float ramp = 1.0f;
  double L = 1.0;           // reference length ALENGTH [m]
  double time_scale = 1.0;  // sqrt(L / g) [s]
  double potential_scale = 1.0, dphidt_scale = 1.0, velocity_scale = 1.0;
  double acceleration_scale = 1.0, elevation_scale = 1.0, pressure_scale = 1.0;
};

// The wave field of the record's kind-8 model (select_wave_model(rec, 8)).
HosmWaveModel& hosm_wave_model(const solve::IWAVE_REC& rec);

struct HosmWaveInput {
  float beta1 = 0;                     // heading of the first namelist component [rad]
  int32_t NX_HOSM = -1, NY_HOSM = -1;  // components in use; negative: all
  float X0_HOSM = 0, Y0_HOSM = 0;      // origin of the solver's earth axes in the file's [m]
  float T0_HOSM = 0;                   // file time of solver time 0 [s]
  std::string IWAVE_FILE;
  int32_t listing_unit = 6;
  float GRAV = 9.81f, ALENGTH = 1.0f, DENSITY = 1025.0f;
  int32_t IMPL_HOSM = 0;
};

// Creates the object, writes the metadata block and sets the scale factors.
// A missing file name, and every refusal of the file, is an ERROR stop.
void get_waves_hosm(HosmWaveModel& model, const HosmWaveInput& in);

void iwave_update_hosm(HosmWaveModel& model, float t);
void inc_ramp_hosm(HosmWaveModel& model, int32_t ramp_switch, float t, float ramp_duration);
inline int32_t inc_prelim_hosm() {
  return 0;
}
inline bool inc_present_hosm() {
  return true;
}
float inc_potential_hosm(const HosmWaveModel& model, const float point[3]);
float inc_elevation_hosm(const HosmWaveModel& model, const float point[3]);
void inc_elev_grad_hosm(const HosmWaveModel& model, float x, float y, float& eta, float grad[2],
                        float vel[3]);
void inc_elevation_gradient_hosm(const HosmWaveModel& model, float x, float y, float grad[2]);
void inc_velocity_hosm(const HosmWaveModel& model, const float point[3], float vel[3]);
void inc_acceleration_hosm(const HosmWaveModel& model, const float point[3], float acc[3]);
float inc_dphidt_hosm(const HosmWaveModel& model, const float point[3]);
void inc_dphidt_velocity_hosm(const HosmWaveModel& model, const float point[3], float& dphidt,
                              float vel[3]);
float inc_dynfs_term_hosm(const HosmWaveModel& model, const float point[3]);
void inc_vel_acc_hosm(const HosmWaveModel& model, const float point[3], float vel[3], float acc[3]);
void inc_elev_vel_acc_hosm(const HosmWaveModel& model, const float point[3], float& eta,
                           float vel[3], float acc[3]);

}  // namespace tavik::waves
