#pragma once
// The body's motion at one time level as the geometry services read it: the
// displacement of every mode (1-3 translations, 4-6 rotations [rad], then
// the flexible-mode amplitudes) and the rotation matrix of the step.

#include <cstdint>

namespace tavik::geometry {

struct BodyMotion {
  int32_t nmodes = 6;          // 6 rigid-body modes plus the flexible modes
  const float* eta = nullptr;  // displacement of mode j at eta[(j - 1) * eta_stride]
  int64_t eta_stride = 1;      // a row of the motion history: its number of rows
  const float* R = nullptr;    // 3 x 3 rotation of the step, column-major
  float mode(int32_t j) const { return eta[(j - 1) * eta_stride]; }
  float rot(int i, int j) const { return R[(i - 1) + 3 * (j - 1)]; }  // R(i, j)
};

}  // namespace tavik::geometry
