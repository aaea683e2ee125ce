#include "solve/waves/stokes/stokes3_wave.hpp"

#include <algorithm>
#include <cmath>

#include "input/input_files.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/waves/wave_file_errors.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {
namespace {

constexpr float pi = 3.1415927f;
constexpr float two_pi = 6.2831855f;

float limited_z(float z) {
  return input::solver_input_scalars.WAVE_Z ? std::min(z, 0.0f) : z;
}

float phase_at(const STOKES3_WAVE_DATA& stokes3_wave_data, float x, float y, float t) {
  const STOKES3_WAVE_DATA& d = stokes3_wave_data;
  return d.k * (x * d.cos_beta + y * d.sin_beta) - d.omega * t;
}

constexpr const char* routine = "get_waves_stokes3";

}  // namespace

float stokes3_wave_number(float omega, float amp) {
  const float w2 = omega * omega;
  float k = w2;
  if (amp != 0.0f) {
    const float s = std::sqrt(81.0f * amp * amp * w2 * w2 + 12.0f) - 9.0f * amp * w2;
    const float c = (std::cbrt(2.0f / (3.0f * s)) - std::cbrt(s / 18.0f)) / amp;
    if (std::isfinite(c) && c > 0.0f) k = c;
  }
  // The closed form loses digits to cancellation at small steepness; the
  // cubic is monotone in k, so Newton's method from there converges.
  double kd = k;
  const double a2 = static_cast<double>(amp) * amp, wd = static_cast<double>(w2);
  for (int i = 0; i < 4; ++i) kd -= (a2 * kd * kd * kd + kd - wd) / (3.0 * a2 * kd * kd + 1.0);
  return static_cast<float>(kd);
}

void get_waves_stokes3(STOKES3_WAVE_DATA& stokes3_wave_data, const Stokes3Input& in) {
  STOKES3_WAVE_DATA d;
  const int32_t out = in.listing_unit;
  if (rt::equal_padded(in.IWAVE_FILE, "0")) {
    d.beta = in.beta1, d.amp = in.amp1, d.omega = in.omega1;
    d.cos_beta = std::cos(d.beta), d.sin_beta = std::sin(d.beta);
  } else {
    const std::string file = wave_file_name(in.IWAVE_FILE);
    input::OPEN_INPUT_FILES(out, in.file_unit, file, "formatted");
    float T = 0, A = 0, beta = 0;
    const rt::IoStatus s = rt::read_list(in.file_unit, T, A, beta);
    (void)rt::close_unit(in.file_unit);  // an input file: its close status is not needed
    if (!s.ok())
      wave_stop_in_file(
          out, routine,
          "Not able to read the period, amplitude and heading of the wave file " + file +
              (s.end_of_file() ? std::string(": the file ends early") : ": " + s.message));
    if (!std::isfinite(T) || !std::isfinite(A) || !std::isfinite(beta) || !(T > 0))
      wave_stop_in_file(out, routine,
                        "The period, amplitude or heading of the wave file " + file +
                            " is not a finite number, or the period is not positive.");
    if (in.MODE > 0) beta = 90.0f;
    d.beta = beta;
    d.cos_beta = std::cos(beta * pi / 180.0f), d.sin_beta = std::sin(beta * pi / 180.0f);
    d.omega = two_pi / T * std::sqrt(in.ALENGTH / in.GRAV);
    d.amp = in.MODE >= 4 && in.MODE <= 6 ? A * pi / 180.0f : A / in.ALENGTH;
  }
  d.k = stokes3_wave_number(d.omega, d.amp);
  stokes3_wave_data = d;
}

void inc_ramp_stokes3(STOKES3_WAVE_DATA& stokes3_wave_data, int32_t ramp_switch, float t,
                      float ramp_duration) {
  STOKES3_WAVE_DATA& d = stokes3_wave_data;
  if (ramp_switch == 1 && t < ramp_duration)
    d.amp_ramped = d.amp * (1.0f - std::cos(pi * t / ramp_duration)) * 0.5f;
  else
    d.amp_ramped = d.amp;
}

int32_t inc_prelim_stokes3() {
  return 0;
}

bool inc_present_stokes3() {
  return true;
}

float inc_potential_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float p[3], float t) {
  const STOKES3_WAVE_DATA& d = stokes3_wave_data;
  return d.amp_ramped / d.omega * std::exp(d.k * limited_z(p[2])) *
         std::sin(phase_at(stokes3_wave_data, p[0], p[1], t));
}

float inc_elevation_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float p[3], float t) {
  float eta, grad[2], vel[3];
  inc_elev_grad_stokes3(stokes3_wave_data, p[0], p[1], t, eta, grad, vel);
  return eta;
}

void inc_elev_grad_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, float x, float y, float t,
                           float& eta, float grad[2], float vel[3]) {
  const STOKES3_WAVE_DATA& d = stokes3_wave_data;
  const float th = phase_at(stokes3_wave_data, x, y, t), A = d.amp_ramped, k = d.k;
  const float c1 = std::cos(th), s1 = std::sin(th);
  // The second and third harmonics by angle addition.
  const float c2 = c1 * c1 - s1 * s1, s2 = 2.0f * s1 * c1;
  const float c3 = c2 * c1 - s2 * s1, s3 = s2 * c1 + c2 * s1;
  eta = A * c1 + 0.5f * k * A * A * c2 + 0.375f * k * k * A * A * A * c3;
  const float S = A * s1 + k * A * A * s2 + 1.125f * k * k * A * A * A * s3;
  grad[0] = -k * d.cos_beta * S;
  grad[1] = -k * d.sin_beta * S;
  const float q = k * A / d.omega;
  vel[0] = q * d.cos_beta * c1;
  vel[1] = q * d.sin_beta * c1;
  vel[2] = q * s1;
}

void inc_velocity_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float p[3], float t,
                          float vel[3]) {
  const STOKES3_WAVE_DATA& d = stokes3_wave_data;
  const float th = phase_at(stokes3_wave_data, p[0], p[1], t);
  const float q = d.k * d.amp_ramped / d.omega * std::exp(d.k * limited_z(p[2]));
  const float c = std::cos(th);
  vel[0] = q * d.cos_beta * c;
  vel[1] = q * d.sin_beta * c;
  vel[2] = q * std::sin(th);
}

void inc_acceleration_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float p[3], float t,
                              float acc[3]) {
  const STOKES3_WAVE_DATA& d = stokes3_wave_data;
  const float th = phase_at(stokes3_wave_data, p[0], p[1], t);
  const float q = d.k * d.amp_ramped * std::exp(d.k * limited_z(p[2]));
  const float s = std::sin(th);
  acc[0] = q * d.cos_beta * s;
  acc[1] = q * d.sin_beta * s;
  acc[2] = -q * std::cos(th);
}

float inc_dphidt_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float p[3], float t) {
  const STOKES3_WAVE_DATA& d = stokes3_wave_data;
  return -d.amp_ramped * std::exp(d.k * limited_z(p[2])) *
         std::cos(phase_at(stokes3_wave_data, p[0], p[1], t));
}

void inc_dphidt_velocity_stokes3(const STOKES3_WAVE_DATA& stokes3_wave_data, const float p[3],
                                 float t, float& dphidt, float vel[3]) {
  // One phase, one exponential and one sine-cosine pair for both.
  const STOKES3_WAVE_DATA& d = stokes3_wave_data;
  const float th = phase_at(stokes3_wave_data, p[0], p[1], t);
  const float E = std::exp(d.k * limited_z(p[2]));
  const float c = std::cos(th), s = std::sin(th);
  dphidt = -d.amp_ramped * E * c;
  const float q = d.k * d.amp_ramped / d.omega * E;
  vel[0] = q * d.cos_beta * c;
  vel[1] = q * d.sin_beta * c;
  vel[2] = q * s;
}

}  // namespace tavik::waves
