#include "solve/bvp/output_point_fields.hpp"

#include <algorithm>

namespace tavik::solve {
namespace {

// Value and derivatives of f from a seven-point cloud at base l: centre, x,
// y and z pairs; spacings from the pairs given (level 2 of a column takes
// the level-1 spacings in x and y).
struct Quantities {
  float v, dx, dy, dz;
};

float coord(const OutputPointTables& t, int32_t i, int c) {
  return (*t.field_xyz)(c, i);
}

Quantities cloud(const OutputPointTables& t, std::span<const float> f, int32_t l, int32_t lx) {
  const auto F = [&](int32_t i) { return f[i - 1]; };
  return {F(l), (F(l + 2) - F(l + 1)) / (coord(t, lx + 2, 1) - coord(t, lx + 1, 1)),
          (F(l + 4) - F(l + 3)) / (coord(t, lx + 4, 2) - coord(t, lx + 3, 2)),
          (F(l + 6) - F(l + 5)) / (coord(t, l + 6, 3) - coord(t, l + 5, 3))};
}

}  // namespace

float cell_interp_bilinear(const float F[4], float xi, float eta) {
  return (F[0] * (1 - eta) + F[3] * eta) * (1 - xi) + (F[1] * (1 - eta) + F[2] * eta) * xi;
}

float cell_interp_symmetric(const float F[4], float xi, float eta, int32_t kind, float g) {
  float d, e;
  if (kind == 2) {
    const float c = eta * eta - 2 * g * eta, h = 2 * g - 1;
    d = F[1] + c * (F[1] - F[2]) / h;
    e = F[0] + c * (F[0] - F[3]) / h;
  } else if (kind == 3) {
    const float s = eta - g, l = s * s - g * g, m = (1 - 2 * g) * g * (1 - g);
    d = s * (l * (F[1] + g * (F[2] - F[1])) / m - F[1] / g);
    e = s * (l * (F[0] + g * (F[3] - F[0])) / m - F[0] / g);
  } else {
    return 0.0f;
  }
  return e * (1 - xi) + d * xi;
}

float quadratic_in_z(float d0, float e1, float e2, float a, float b, float z) {
  const float F = a * (b - a) * b;
  return d0 + z * (-(e2 * a * a + (b * b - a * a) * d0 - e1 * b * b) / F) +
         z * z * (((b - a) * d0 + e2 * a - b * e1) / F);
}

void field_at_output_points(const OutputPointTables& t, const FieldValues& in, int32_t npoints,
                            int32_t isym, int32_t part, const FieldAtPoints& out) {
  // Kinds of the symmetric forms per quantity: value, d/dx, d/dy, d/dz.
  const int32_t sym_kind[4] = {part == 0 ? 2 : 3, part == 0 ? 2 : 3, part == 0 ? 3 : 2,
                               part == 0 ? 2 : 3};
  for (int32_t i = 1; i <= npoints; ++i) {
    const int32_t kind = (*t.kind)(i);
    int32_t r = (*t.index)(i);
    if (kind == 1) {
      const Quantities c = cloud(t, in.f, r, r);
      out.value[i - 1] = c.v, out.dfdx[i - 1] = c.dx, out.dfdy[i - 1] = c.dy,
                    out.dfdz[i - 1] = c.dz;
      continue;
    }
    if (kind != 2 && kind != 3) continue;
    if (t.record != nullptr) r = (*t.record)(i);
    float F[4][4];  // [quantity][corner]
    for (int k = 0; k < 4; ++k) {
      if (kind == 2) {
        const int32_t n = (*t.corners)(k + 1, r);
        F[0][k] = in.q[n - 1];
        for (int d = 1; d <= 3; ++d) F[d][k] = (*in.G)(d, n);
        continue;
      }
      const int32_t c = (*t.columns)(k + 1, r), n = (*t.column_node)(c), l = (*t.column_base)(c);
      const float surface[4] = {in.q[n - 1], (*in.G)(1, n), (*in.G)(2, n), (*in.G)(3, n)};
      const Quantities q1 = cloud(t, in.f, l, l), q2 = cloud(t, in.f, l + 7, l);
      const float l1[4] = {q1.v, q1.dx, q1.dy, q1.dz}, l2[4] = {q2.v, q2.dx, q2.dy, q2.dz};
      const float z1 = coord(t, l, 3), z2 = coord(t, l + 7, 3), zi = (*t.point)(3, i);
      for (int d = 0; d < 4; ++d) F[d][k] = quadratic_in_z(surface[d], l1[d], l2[d], z1, z2, zi);
    }
    const float xi = (*t.local)(1, r), eta = (*t.local)(2, r);
    const bool symmetric = isym == 1 && (*t.on_plane)(r) == 1;
    float v[4];
    for (int d = 0; d < 4; ++d)
      v[d] = symmetric ? cell_interp_symmetric(F[d], xi, eta, sym_kind[d], (*t.plane_eta)(r))
                       : cell_interp_bilinear(F[d], xi, eta);
    out.value[i - 1] = v[0], out.dfdx[i - 1] = v[1], out.dfdy[i - 1] = v[2], out.dfdz[i - 1] = v[3];
  }
}

void BFSPEEDOFF(int32_t IFSBC, float SPEEDX, float SPEEDY, int32_t isym, int32_t IBERNOULLI,
                int32_t n, const OutputPointSteadyFlow& s) {
  if (IFSBC <= 0) {
    for (auto a : {s.first, s.u, s.v, s.w}) std::fill(a.begin(), a.end(), 0.0f);
    return;
  }
  if (n < 1) return;
  auto& V = *s.outpoint_velocity;
  auto& T = *s.outpoint_steady_term;
  const int64_t c4v = V.lbound(1) + 3, c4t = T.lbound(1) + 3;
  for (int32_t i = 1; i <= n; ++i) {
    s.first[i - 1] *= SPEEDX;
    const float u = s.u[i - 1] *= SPEEDX, v = s.v[i - 1] *= SPEEDX, w = s.w[i - 1] *= SPEEDX;
    const float Q = SPEEDX * u + SPEEDY * v - 0.5f * (u * u + v * v + w * w);
    s.B[i - 1] = -Q;
    if (IBERNOULLI != 3) continue;
    V(c4v, 1, i) = u, V(c4v, 2, i) = v, V(c4v, 3, i) = w;
    T(c4t, i) = Q;
    if (isym > 0) {
      V(c4v, 1, n + i) = u, V(c4v, 2, n + i) = -v, V(c4v, 3, n + i) = w;
      T(c4t, n + i) = Q;
    }
  }
}

void memory_flow_bernoulli_terms(float SPEEDX, float SPEEDY, int32_t isym, int32_t n,
                                 std::span<const float> mu, std::span<const float> mv,
                                 std::span<const float> mw, const OutputPointSteadyFlow& s) {
  auto& V = *s.outpoint_velocity;
  auto& T = *s.outpoint_steady_term;
  const int64_t c5v = V.lbound(1) + 4, c5t = T.lbound(1) + 4;
  for (int32_t i = 1; i <= n; ++i) {
    const float u = mu[i - 1], v = mv[i - 1], w = mw[i - 1];
    V(c5v, 1, i) = u, V(c5v, 2, i) = v, V(c5v, 3, i) = w;
    const float Z = SPEEDX * u + SPEEDY * v - 0.5f * (u * u + v * v + w * w);
    T(c5t, i) = Z;
    s.outpoint_steady_total[i - 1] = T(c5t - 1, i) + Z;
    if (isym > 0) {
      V(c5v, 1, n + i) = u, V(c5v, 2, n + i) = -v, V(c5v, 3, n + i) = w;
      T(c5t, n + i) = Z;
    }
  }
}

}  // namespace tavik::solve
