#pragma once
// Sums over the Airy wave components at one point, several components at a
// time with vector sine, cosine and exponential functions (SLEEF, 1.0-ULP):
// eight at a time where the processor has AVX2 and FMA, four at a time
// otherwise. The component data are held padded to a multiple of eight with
// components of zero weight, so there is no remainder loop.

#include <cstdint>
#include <vector>

namespace tavik::waves {

// The quantities a sum forms; a call asks for any combination.
enum AiryQuantity : unsigned {
  airy_elevation = 1u,     // eta = sum A_r cos(ps)
  airy_dphidt = 2u,        // -sum A_r cos(ps) Ed
  airy_velocity = 4u,      // R sum (vel_fac_x cos Ec, vel_fac_y cos Ec, vel_fac_z sin Es)
  airy_acceleration = 8u,  // R sum (acc_fac_x sin Ec, acc_fac_y sin Ec, -acc_fac_z cos Es)
  airy_surface = 16u,      // at z = 0: gradient and velocity with the factor coth(kh)
};

// The padded component data of the sums (structure of arrays, npad entries).
struct AiryLanes {
  int32_t n = 0, npad = 0;
  bool finite = false;  // finite depth
  float ramp = 1;       // ramp factor R
  std::vector<float> k, cos_beta, sin_beta, omega, phase, amp_ramped;
  std::vector<float> vel_x, vel_y, vel_z, acc_x, acc_y, acc_z, grad_x, grad_y;
  std::vector<float> two_kh;            // 2 k h (finite depth)
  std::vector<float> inv_1mq, inv_1pq;  // 1/(1 - exp(-2kh)), 1/(1 + exp(-2kh)); 1 in deep water
  std::vector<float> coth_kh;           // (1 + q)/(1 - q); 1 in deep water
};

struct AirySums {
  float eta = 0, dphidt = 0;
  float vel[3] = {0, 0, 0}, acc[3] = {0, 0, 0}, grad[2] = {0, 0};
};

// The sums of the quantities `what` at (x, y, z) (z already limited by
// WAVE_Z) and time t. Reads the lanes only: safe inside parallel loops.
void airy_sums(unsigned what, const AiryLanes& lanes, float t, float x, float y, float z,
               AirySums& out);

// The instruction-set variants (the dispatcher above picks one once).
void airy_sums_4wide(unsigned what, const AiryLanes& lanes, float t, float x, float y, float z,
                     AirySums& out);
void airy_sums_8wide(unsigned what, const AiryLanes& lanes, float t, float x, float y, float z,
                     AirySums& out);
// True when the 8-wide variant runs on this processor.
bool airy_sums_use_8wide();

// The sums at up to eight points, by quantity.
struct AiryPointSums {
  alignas(32) float eta[8], dphidt[8], vel[3][8], acc[3][8], grad[2][8];
};

// The same sums at airy_point_block() points at once (x, y, z: that many
// values each, z limited by WAVE_Z), one component after the other: the
// faster form for lists of fewer components than a vector holds. Supported
// combinations: elevation, velocity | acceleration, elevation | surface,
// elevation | d(phi)/dt | velocity, d(phi)/dt | velocity; any other forms all
// but the surface quantities.
int32_t airy_point_block();
void airy_point_sums(unsigned what, const AiryLanes& lanes, float t, const float* x, const float* y,
                     const float* z, AiryPointSums& out);
void airy_point_sums_4wide(unsigned what, const AiryLanes& lanes, float t, const float* x,
                           const float* y, const float* z, AiryPointSums& out);
void airy_point_sums_8wide(unsigned what, const AiryLanes& lanes, float t, const float* x,
                           const float* y, const float* z, AiryPointSums& out);

}  // namespace tavik::waves
