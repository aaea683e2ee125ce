#include "setup/influence_rows.hpp"

#include <new>

#include "setup/setup_state.hpp"

namespace tavik::setup {
namespace {

using namespace spline_expansion;

struct SplineMap {
  float L1, L2, s, d;
};

// Nine weights of one panel from its six integrals I (densities 1, xi, eta,
// xi^2, eta^2, xi eta). The linear terms always use the skewed map
// u = (xi + s eta) / L1, v = eta / (d L2); the quadratic ones the skewed map
// or, with unskewed_quadratic, u' = xi / L1, v' = eta / L2.
void panel_weights(const float I[6], const SplineMap& m, bool unskewed_quadratic,
                   const SplineOrders& o, float w[9]) {
  const float Iu = (I[1] + m.s * I[2]) / m.L1;
  const float Iv = I[2] / (m.d * m.L2);
  float Iuu, Iuv, Ivv;
  if (unskewed_quadratic) {
    Iuu = I[3] / (m.L1 * m.L1);
    Iuv = I[5] / (m.L1 * m.L2);
    Ivv = I[4] / (m.L2 * m.L2);
  } else {
    Iuu = (I[3] + 2.0f * m.s * I[5] + m.s * m.s * I[4]) / (m.L1 * m.L1);
    Iuv = (I[5] + m.s * I[4]) / (m.L1 * m.d * m.L2);
    Ivv = I[4] / (m.d * m.d * m.L2 * m.L2);
  }
  for (int n = 0; n < 9; ++n) {
    float v = 0.0f;
    if (o.constant) v += w_const[n] * I[0];
    if (o.linear) v += w_u[n] * Iu + w_v[n] * Iv;
    if (o.quadratic) v += w_uu[n] * Iuu + w_uv[n] * Iuv + w_vv[n] * Ivv;
    w[n] = v;
  }
}

// Field point integrals into pmom (and pmoma for a half body): vquadr for
// the point and, for a half body, for its mirror point into crow as scratch.
void panel_integrals(int32_t isym, float x, float y, float z, int32_t N, InfluenceRows& r) {
  const FlatPanelView pv = flat_panel_view(setup_panel_arrays, N);
  vquadr(x, y, z, pv, r.work, r.pmom.data());
  if (isym != 1) return;
  vquadr(x, -y, z, pv, r.work, r.crow.data());
  float* a = r.pmom.data();
  float* b = r.crow.data();
  float* am = r.pmoma.data();
  const size_t n = 12 * static_cast<size_t>(N);
  for (size_t i = 0; i < n; ++i) {
    am[i] = a[i] - b[i];
    a[i] = a[i] + b[i];
  }
}

// Weights of every panel for the integrals in src (N x 12) into
// weights (18 per panel: nine source, nine dipole).
void all_weights(int32_t N, const rt::FArray<float, 2>& src, bool unskewed_quadratic,
                 const SplineOrders& o, std::vector<float>& weights) {
  const SetupPanelArrays& s = setup_panel_arrays;
  for (int32_t q = 1; q <= N; ++q) {
    if (s.ipanel(q) == 0) continue;
    const SplineMap m{s.plen1(q), s.plen2(q), s.pslope(q), s.pcos(q)};
    float Is[6], Id[6];
    for (int c = 0; c < 6; ++c) {
      Is[c] = src(q, c + 1);
      Id[c] = src(q, c + 7);
    }
    float* w = &weights[18 * static_cast<size_t>(q - 1)];
    panel_weights(Is, m, unskewed_quadratic, o, w);
    panel_weights(Id, m, unskewed_quadratic, o, w + 9);
  }
}

void gather(int32_t N, const std::vector<float>& weights, rt::FArray<float, 2>& row) {
  const SetupPanelArrays& s = setup_panel_arrays;
  for (int32_t l = 1; l <= N; ++l) {
    float src = 0.0f, dip = 0.0f;
    for (int n = 1; n <= 9; ++n) {
      const int32_t q = s.nbr9(n, l);
      if (q == 0 || s.ipanel(q) == 0) continue;
      // Seen from panel q, coefficient l sits at the opposite position.
      const float* w = &weights[18 * static_cast<size_t>(q - 1)];
      src += w[9 - n];
      dip += w[9 + 9 - n];
    }
    row(l, 1) = src;
    row(l, 7) = dip;
  }
}

void scatter(int32_t N, const std::vector<float>& weights, rt::FArray<float, 2>& row) {
  const SetupPanelArrays& s = setup_panel_arrays;
  for (int32_t l = 1; l <= N; ++l) row(l, 1) = row(l, 7) = 0.0f;
  for (int32_t k = 1; k <= N; ++k) {
    if (s.ipanel(k) == 0) continue;
    const float* w = &weights[18 * static_cast<size_t>(k - 1)];
    for (int n = 1; n <= 9; ++n) {
      const int32_t c = s.nbr9(n, k);
      if (c == 0) continue;
      row(c, 1) += w[n - 1];
      row(c, 7) += w[9 + n - 1];
    }
  }
}

}  // namespace

bool InfluenceRows::allocate(int32_t N, int32_t isym) {
  try {
    pmom.allocate(N, 12);
    crow.allocate(N, 12);
    if (isym == 1) {
      pmoma.allocate(N, 12);
      crowa.allocate(N, 12);
    }
    weights.assign(18 * static_cast<size_t>(N > 0 ? N : 0), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return work.reserve(N);
}

SplineOrders spline_orders(const rt::FArray<int32_t, 1>& ISPLINE) {
  const int64_t lo = ISPLINE.lbound(1);
  return SplineOrders{ISPLINE(lo) == 1, ISPLINE(lo + 1) == 1, ISPLINE(lo + 2) == 1};
}

void getic1g(int32_t /*lunit*/, int32_t isym, float x, float y, float z, int32_t /*nsheet*/,
             int32_t N, InfluenceRows& rows, const SplineOrders& orders) {
  panel_integrals(isym, x, y, z, N, rows);
  all_weights(N, rows.pmom, true, orders, rows.weights);
  gather(N, rows.weights, rows.crow);
  if (isym == 1) {
    all_weights(N, rows.pmoma, true, orders, rows.weights);
    gather(N, rows.weights, rows.crowa);
  }
}

void getic1s(int32_t /*lunit*/, int32_t isym, float x, float y, float z, int32_t /*nsheet*/,
             int32_t N, InfluenceRows& rows, const SplineOrders& orders) {
  panel_integrals(isym, x, y, z, N, rows);
  all_weights(N, rows.pmom, false, orders, rows.weights);
  scatter(N, rows.weights, rows.crow);
  if (isym == 1) {
    all_weights(N, rows.pmoma, false, orders, rows.weights);
    scatter(N, rows.weights, rows.crowa);
  }
}

}  // namespace tavik::setup
