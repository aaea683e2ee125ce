#include "support/toolkit/rigid_body_transform.hpp"

#include <array>
#include <cmath>

#include "support/toolkit/matrix_routines.hpp"

namespace tavik::support {

namespace {
using Mat6 = std::array<float, 36>;
inline float& at6(float* a, int32_t i, int32_t j) {
  return a[(i - 1) + (j - 1) * 6];
}
}  // namespace

void GEOTMX(const float* P, float* T, int32_t& IFLAG) {
  const float c = std::cos(P[4]);
  const float s = std::sin(P[4]);
  const float R[3][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}};
  const float x = P[0], y = P[1], z = P[2];
  const float S[3][3] = {{0.0f, -z, y}, {z, 0.0f, -x}, {-y, x, 0.0f}};

  Mat6 rotation{};  // diag(R, R)
  Mat6 shift{};     // [[I, -S(r)], [0, I]]
  MXUNIT(shift.data(), 6, 6);
  for (int32_t i = 1; i <= 3; ++i)
    for (int32_t j = 1; j <= 3; ++j) {
      at6(rotation.data(), i, j) = R[i - 1][j - 1];
      at6(rotation.data(), i + 3, j + 3) = R[i - 1][j - 1];
      at6(shift.data(), i, j + 3) = -S[i - 1][j - 1];
    }
  MXMULT(rotation.data(), shift.data(), T, 6, 6, 6);
  IFLAG = 0;
}

void GEOT6M(const float* P, float* M6, int32_t& IFLAG) {
  Mat6 t{};
  GEOTMX(P, t.data(), IFLAG);
  // The inverse record: the point -R r, the angles negated.
  float inverse_record[6];
  for (int32_t i = 1; i <= 3; ++i) {
    float sum = 0.0f;
    for (int32_t j = 1; j <= 3; ++j) sum += at6(t.data(), i, j) * P[j - 1];
    inverse_record[i - 1] = -sum;
  }
  inverse_record[3] = -P[3];
  inverse_record[4] = -P[4];
  inverse_record[5] = -P[5];
  Mat6 tinv{};
  GEOTMX(inverse_record, tinv.data(), IFLAG);
  Mat6 tinv_t{};
  for (int32_t i = 1; i <= 6; ++i)
    for (int32_t j = 1; j <= 6; ++j) at6(tinv_t.data(), i, j) = at6(tinv.data(), j, i);
  Mat6 left{};
  MXMULT(tinv_t.data(), M6, left.data(), 6, 6, 6);
  MXMULT(left.data(), tinv.data(), M6, 6, 6, 6);
  IFLAG = 0;
}

}  // namespace tavik::support
