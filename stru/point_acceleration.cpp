// Rigid-body point accelerations.

#include "input/numerical_utils.hpp"
#include "stru/tank_data.hpp"

namespace tavik::stru {

void PACCFD(int32_t, const float P[3], const float AMP[12], float OMEGA, float G, float OUT[6]) {
  const TransferSharedState& b = transfer_shared_state;
  const float r[3] = {P[0] - b.BODY_REF_POINT[0], P[1] - b.BODY_REF_POINT[1],
                      P[2] - b.BODY_REF_POINT[2]};
  const float gamma[3] = {-G * b.BODY_ZAXIS[0], -G * b.BODY_ZAXIS[1], -G * b.BODY_ZAXIS[2]};
  const float w2 = OMEGA * OMEGA;
  for (int part = 0; part < 2; ++part) {
    const float* xi = AMP + 6 * part;
    const float* theta = xi + 3;
    float tr[3], tg[3];
    input::cross_product(theta, r, tr);
    input::cross_product(theta, gamma, tg);
    for (int k = 0; k < 3; ++k) OUT[3 * part + k] = -w2 * (xi[k] + tr[k]) + tg[k];
  }
}

void PACCTD(bool LIN, const float R[3], const float VEL[6], const float ACC[6], float OUT[3]) {
  float ar[3];
  input::cross_product(ACC + 3, R, ar);
  for (int k = 0; k < 3; ++k) OUT[k] = ACC[k] + ar[k];
  if (LIN) return;
  float wr[3], inner[3], outer[3];
  input::cross_product(VEL + 3, R, wr);
  for (int k = 0; k < 3; ++k) inner[k] = VEL[k] + wr[k];
  input::cross_product(VEL + 3, inner, outer);
  for (int k = 0; k < 3; ++k) OUT[k] += outer[k];
}

}  // namespace tavik::stru
