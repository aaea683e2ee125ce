#pragma once
// The stream-function regular wave (kind 7): its state in the solver's
// non-dimensional units (lengths over ALENGTH, g = 1), its two set-up routes
// (generated from the first wave component, or read from a coefficient file
// in metres and seconds) and its kinematics, multiplied by the start-up ramp.
// Phase theta = k (x cos b + y sin b - c t); potential
// phi = -sum_j B_j cosh(j k (z + d)) sin(j theta); eta = sum_j e_j cos((j-1) theta).

#include <cstdint>
#include <string>
#include <vector>

namespace tavik::solve {
struct IWAVE_REC;
}

namespace tavik::waves {

struct StreamSolution;

struct IWAVE_STREAM {
  float wave_number = 0, phase_speed = 0, period = 0, height = 0, depth = 0, wave_length = 0;
  float density = 0, gravity = 0;
  int32_t npsi = 0, neta = 0;
  std::vector<float> psicofs;  // 0..npsi-1; entry 0 is not read by the kinematics
  std::vector<float> etacofs;  // stored from index 0: etacofs[j] multiplies cos(j theta)
  float heading = 0, sin_heading = 0, cos_heading = 0;
  float stream_ramp = 0;
  // Bernoulli constant of the ramped wave (per unit density, g = 1): the
  // pressure C - dphi/dt - |v|^2/2 - z vanishes on its surface. Set by the ramp.
  float bernoulli = 0;
};
// The data of the record's kind-7 model object (select_wave_model(rec, 7)).
IWAVE_STREAM& iwave_stream(const solve::IWAVE_REC& rec);

// Generated route: heading (rad), amplitude and circular frequency of the
// first component (non-dimensional), the run's constants and the order.
// The double-precision solution of the set-up goes to solution (for
// write_stream_coef); the form without it keeps it only while it sets up.
void get_stream_wave_new(IWAVE_STREAM& iwave_stream, float heading, float amplitude, float omega,
                         int32_t listing, float GRAV, float ALENGTH, float DENSITY, int32_t NORDER,
                         StreamSolution& solution);
void get_stream_wave_new(IWAVE_STREAM& iwave_stream, float heading, float amplitude, float omega,
                         int32_t listing, float GRAV, float ALENGTH, float DENSITY, int32_t NORDER);
// File route: heading in degrees; reads a coefficient file in metres and seconds.
void get_stream_wave(IWAVE_STREAM& iwave_stream, float heading_deg, int32_t listing,
                     const std::string& file, float GRAV, float ALENGTH);
// Writes the generated wave (its set-up's solution) as a coefficient file in
// metres and seconds.
void write_stream_coef(const IWAVE_STREAM& iwave_stream, const StreamSolution& solution,
                       const std::string& file, int32_t listing, float GRAV, float ALENGTH,
                       float DENSITY);

bool inc_present_stream();
int32_t inc_prelim_stream();
void inc_ramp_stream(IWAVE_STREAM& iwave_stream, int32_t ramp_switch, float t, float ramp_duration);
float inc_elevation_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t);
void inc_elev_grad_stream(const IWAVE_STREAM& iwave_stream, float x, float y, float t,
                          float& elevation, float gradient[2], float velocity[3]);
void inc_velocity_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t,
                         float velocity[3]);
void inc_velocity_dz_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t,
                            float result[3]);
float inc_dwdz_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t);
void inc_acceleration_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t,
                             float acceleration[3]);
void inc_dphidt_velocity_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t,
                                float& dphidt, float velocity[3]);
float inc_dynfs_term_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t);
float inc_potential_stream(const IWAVE_STREAM& iwave_stream, const float point[3], float t);
void inc_point_kinematics_stream(IWAVE_STREAM& iwave_stream, float x, float y, float z, float t,
                                 float& elevation, float acceleration[3], float velocity[3],
                                 float& dphidt);

}  // namespace tavik::waves

namespace tavik::waves {

// The check run of kind -7: the wave set up by its route, sampled at the
// motion reference point (non-dimensional) every 0.25 s for about five
// periods into "tavikStream.dat", the listing and the motion file (unit 0:
// none); a generated wave is also written to "tavikStream_coef.dat". Ends the
// program with status 0.
struct StreamCheckRun {
  bool from_file = false;
  std::string file;   // coefficient file of the file route
  float heading = 0;  // degrees on the file route, radians on the generated one
  float amplitude = 0, omega = 0;
  float GRAV = 0, ALENGTH = 0, DENSITY = 0;
  int32_t NORDER = 0;
  float x = 0, y = 0, z = 0;  // reference point
  int32_t listing_unit = 6, check_unit = 0, motion_unit = 0;
};
[[noreturn]] void check_stream_wave_run(const StreamCheckRun& run);

}  // namespace tavik::waves
