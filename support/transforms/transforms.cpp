#include "support/transforms/transforms.hpp"

#include <cmath>

#include "runtime/text.hpp"

namespace tavik::support {

void rotate_xy(float& x, float& y, float xc, float yc, float a) {
  const float dx = x - xc;
  const float dy = y - yc;
  const float c = std::cos(a);
  const float s = std::sin(a);
  x = dx * c + dy * s;
  y = -dx * s + dy * c;
}

void frame_rotation(float a1, float a2, float a3, float R[3][3]) {
  const float c1 = std::cos(a1), s1 = std::sin(a1);
  const float c2 = std::cos(a2), s2 = std::sin(a2);
  const float c3 = std::cos(a3), s3 = std::sin(a3);
  R[0][0] = c2 * c3;
  R[0][1] = s1 * s2 * c3 - c1 * s3;
  R[0][2] = c1 * s2 * c3 + s1 * s3;
  R[1][0] = c2 * s3;
  R[1][1] = s1 * s2 * s3 + c1 * c3;
  R[1][2] = c1 * s2 * s3 - s1 * c3;
  R[2][0] = -s2;
  R[2][1] = s1 * c2;
  R[2][2] = c1 * c2;
}

void to_local_coords(float& x, float& y, float& z, float x0, float y0, float z0, float a1, float a2,
                     float a3, bool rotate_first) {
  float R[3][3];
  frame_rotation(a1, a2, a3, R);
  float p[3] = {x, y, z};
  if (!rotate_first) {
    p[0] -= x0;
    p[1] -= y0;
    p[2] -= z0;
  }
  float q[3];
  for (int i = 0; i < 3; ++i) q[i] = R[i][0] * p[0] + R[i][1] * p[1] + R[i][2] * p[2];
  if (rotate_first) {
    q[0] -= x0;
    q[1] -= y0;
    q[2] -= z0;
  }
  x = q[0];
  y = q[1];
  z = q[2];
}

void to_global_coords(float& x, float& y, float& z, float x0, float y0, float z0, float a1,
                      float a2, float a3, bool rotate_first) {
  float R[3][3];
  frame_rotation(a1, a2, a3, R);
  float p[3] = {x, y, z};
  if (rotate_first) {
    p[0] += x0;
    p[1] += y0;
    p[2] += z0;
  }
  float q[3];
  for (int i = 0; i < 3; ++i) q[i] = R[0][i] * p[0] + R[1][i] * p[1] + R[2][i] * p[2];
  if (!rotate_first) {
    q[0] += x0;
    q[1] += y0;
    q[2] += z0;
  }
  x = q[0];
  y = q[1];
  z = q[2];
}

void reorder_matrix_record(const float* M, float* T, int32_t& status) {
  // Column-major 6 x 6: element (i, j), 0-based, at i + 6 j.
  auto at = [](int i, int j) { return i + 6 * j; };
  for (int bi = 0; bi < 6; bi += 3)
    for (int bj = 0; bj < 6; bj += 3)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) T[at(bi + i, bj + j)] = M[at(bi + j, bj + i)];

  float sum = 0.0f;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      float mt = 0.0f;
      for (int k = 0; k < 6; ++k) mt += M[at(i, k)] * T[at(k, j)];
      const float d = mt - (i == j ? 1.0f : 0.0f);
      sum += d * d;
    }
  const float e = std::sqrt(sum) / 36.0f;
  if (e > 0.01f)
    status = -1;
  else if (e < 1.0e-6f)
    status = 0;
  else
    status = 1;
}

std::string get_version_text() {
  return rt::fixed("7.2-08", 10);
}

}  // namespace tavik::support
