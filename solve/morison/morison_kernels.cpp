// Element kernels of the Morison model: local axes, loads in body axes with
// their moments about the body origin, the element added-mass matrix and the
// spring mechanics of anchors and tendons.

#include <cmath>

#include "input/numerical_utils.hpp"
#include "solve/morison/morison_model.hpp"
#include "support/results/results_state.hpp"

namespace tavik::solve {

using morison_detail::mul3;
using morison_detail::rigid_blocks;
using morison_detail::skew;

void cross_product_matrix(const float v[3], float S[9]) {
  skew(v, S);
}

void tendon_stiffness(float T, float K, const float P1[3], const float P2[3], float M[36]) {
  const float dx[3]{P2[0] - P1[0], P2[1] - P1[1], P2[2] - P1[2]};
  const float L = std::sqrt(dx[0] * dx[0] + dx[1] * dx[1] + dx[2] * dx[2]);
  const float d[3]{dx[0] / L, dx[1] / L, dx[2] / L};
  float K3[9];
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == j) {
        const float s = std::sin(std::acos(d[i]));
        K3[i + 3 * j] = s * s * T / L + d[i] * d[i] * K;
      } else {
        K3[i + 3 * j] = d[i] * d[j] * (K - T / L);
      }
    }
  const float F[3]{T * d[0], T * d[1], T * d[2]};
  float SF[9], SP[9], E[9];
  skew(F, SF);
  skew(P2, SP);
  mul3(SF, SP, E);
  rigid_blocks(K3, P2, E, M);
}

void anchor_spring(const float P[3], float T, float psi, float chi, float KH, float KV, float F[6],
                   float M[36]) {
  const float eps = support::R1MACH(3);
  float cchi = std::cos(chi), cpsi = std::cos(psi);
  if (std::fabs(cchi) < eps) cchi = 0;
  if (std::fabs(cpsi) < eps) cpsi = 0;
  const float schi = std::sin(chi), spsi = std::sin(psi);
  F[0] = T * cpsi * cchi, F[1] = T * cpsi * schi, F[2] = -T * spsi;
  input::cross_product(P, F, F + 3);
  const float K3[9]{
      KH * cchi * cchi, KH * cchi * schi, 0, KH * cchi * schi, KH * schi * schi, 0, 0, 0, KV};
  float SF[9], SP[9], E[9];
  skew(F, SF);
  skew(P, SP);
  mul3(SF, SP, E);
  for (float& e : E) e = -e;
  rigid_blocks(K3, P, E, M);
}

void anchor_load(const input::TavikInp& inp, const float x[6], int32_t i, int32_t mooring_switch,
                 const float Q[9], float out[6]) {
  const MORISON_DATA& mor = morison_data;
  const float P[3]{mor.anc_point(1, i), mor.anc_point(2, i), mor.anc_point(3, i)};
  float F[6], M[36];
  anchor_spring(P, inp.ANC_PRETEN(i), inp.ANC_IN(i), inp.ANC_X(i), inp.ANC_KH(i), inp.ANC_KV(i), F,
                M);
  for (int r = 0; r < 6; ++r) {
    float s = F[r];
    for (int c = 0; c < 6; ++c) s -= M[r + 6 * c] * x[c];
    out[r] = s;
  }
  if (mooring_switch != 0) return;
  for (int part = 0; part < 2; ++part) {
    const float v[3]{out[3 * part], out[3 * part + 1], out[3 * part + 2]};
    for (int r = 0; r < 3; ++r) out[3 * part + r] = Q[r] * v[0] + Q[r + 3] * v[1] + Q[r + 6] * v[2];
  }
}

}  // namespace tavik::solve
