#pragma once
// The third-order Stokes wave, wave kind 4: one regular long-crested wave in
// deep water whose elevation carries the second and third harmonics and
// whose wave number follows the amplitude-dependent dispersion relation
// w^2 = k (1 + (k A)^2) (g = 1); its potential and kinematics are those of
// the first-order wave of that wave number. Non-dimensional units, single
// precision. The evaluations only read the model (safe in parallel loops);
// the ramp writes it and runs on one thread before them.

#include <cstdint>
#include <string>

namespace tavik::solve {
struct IWAVE_REC;
}

namespace tavik::waves {

struct STOKES3_WAVE_DATA {
  float k = 0;                       // wave number
  float omega = 0;                   // circular frequency
  float amp = 0;                     // first-harmonic amplitude A (radians for a forced rotation)
  float amp_ramped = 0;              // A times the ramp factor; 0 until the first ramp
  float cos_beta = 1, sin_beta = 0;  // heading, direction of propagation
  float beta = 0;                    // heading as received (radians) or read (degrees)
};
// The data of the record's kind-4 model object (select_wave_model(rec, 4)).
STOKES3_WAVE_DATA& stokes3_wave_data(const solve::IWAVE_REC& rec);

struct Stokes3Input {
  float beta1 = 0, amp1 = 0, omega1 = 0;  // first namelist component, converted
  float GRAV = 9.81f;                     // [m/s^2]
  float ALENGTH = 1.0f;                   // [m]
  float SPEEDX = 0;                       // received, not used
  std::string IWAVE_FILE = "0";           // period [s], amplitude [m], heading [deg]
  int32_t file_unit = 74, listing_unit = 6;
  int32_t MODE = 0;
};

// From the first namelist component, or from IWAVE_FILE scaled to the
// solver's units as the namelist path is (amplitude over ALENGTH, or
// radians for MODE 4 to 6; frequency times sqrt(ALENGTH/GRAV)).
void get_waves_stokes3(STOKES3_WAVE_DATA& stokes3_wave_data, const Stokes3Input& in);

// The real root of A^2 k^3 + k = w^2: the closed form, refined by Newton
// steps so that it satisfies the cubic to float rounding at any steepness;
// k = w^2 for A = 0.
float stokes3_wave_number(float omega, float amp);

void inc_ramp_stokes3(STOKES3_WAVE_DATA& stokes3_wave_data, int32_t ramp_switch, float t,
                      float ramp_duration);
int32_t inc_prelim_stokes3();
bool inc_present_stokes3();
float inc_potential_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float point[3],
                            float t);
float inc_elevation_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float point[3],
                            float t);
void inc_elev_grad_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, float x, float y, float t,
                           float& eta, float grad[2], float vel[3]);
void inc_velocity_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float point[3], float t,
                          float vel[3]);
void inc_acceleration_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float point[3],
                              float t, float acc[3]);
void inc_dphidt_velocity_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float point[3],
                                 float t, float& dphidt, float vel[3]);
float inc_dphidt_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float point[3], float t);

}  // namespace tavik::waves
