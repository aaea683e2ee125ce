#include "geometry/sheet_mterms.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/vec3.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {
namespace {

using V = Vec3<float>;

template <class... A>
[[noreturn]] void mterm_error(int32_t unit, const A&... lines) {
  (void)rt::write_list(unit, "ERROR: Error detected in MJTERM_KAPPA:");
  ((void)lines(unit), ...);
  support::error_stop();
}

// Derivative along one grid direction with unit parameter spacing: central
// inside the worked range, one-sided second order at its ends.
V derivative(auto f, int32_t i, int32_t first, int32_t last) {
  if (i == first) return 0.5f * ((-3.0f) * f(i) + 4.0f * f(i + 1) - f(i + 2));
  if (i == last) return 0.5f * (f(i - 2) - 4.0f * f(i - 1) + 3.0f * f(i));
  return 0.5f * (f(i + 1) - f(i - 1));
}

}  // namespace

void mjterm_kappa_sheet(int32_t unit, int32_t nu, int32_t nv, const float* xpos, const float* wrel,
                        float* mterm, int32_t ibound) {
  if (ibound != 0 && ibound != 1)
    mterm_error(
        unit, [](int32_t u) { return rt::write_list(u, "ibound should be 0 or 1"); },
        [&](int32_t u) { return rt::write_list(u, "ibound = ", ibound); });
  const int32_t k0 = ibound + 1, k1 = nu - ibound, j0 = ibound + 1, j1 = nv - ibound;
  if (k1 - k0 < 3 || j1 - j0 < 3)
    mterm_error(
        unit,
        [](int32_t u) {
          return rt::write_list(u, "Two few panels on sheet in order to use Finite Diff.");
        },
        [&](int32_t u) { return rt::write_list(u, "nu = ", nu); },
        [&](int32_t u) { return rt::write_list(u, "nv = ", nv); });
  auto at = [&](const float* a, int32_t k, int32_t j) {
    const float* p = a + 3 * ((k - 1) + int64_t{nu} * (j - 1));
    return V{p[0], p[1], p[2]};
  };
  for (int32_t j = j0; j <= j1; ++j)
    for (int32_t k = k0; k <= k1; ++k) {
      const auto along_u = [&](const float* a) {
        return derivative([&](int32_t i) { return at(a, i, j); }, k, k0, k1);
      };
      const auto along_v = [&](const float* a) {
        return derivative([&](int32_t i) { return at(a, k, i); }, j, j0, j1);
      };
      const V dxdu = along_u(xpos), dxdv = along_v(xpos);
      const V Wu = along_u(wrel), Wv = along_v(wrel);
      const V N = cross(dxdu, dxdv);
      const float J = std::sqrt(dot(N, N));
      if (J < 2.3509887e-38f) {
        const V x = at(xpos, k, j);
        mterm_error(
            unit,
            [](int32_t u) { return rt::write_list(u, "Singular parameterization detected."); },
            [&](int32_t u) { return rt::write_list(u, "xpos(i,j),i,j = ", x.x, x.y, x.z, k, j); },
            [&](int32_t u) { return rt::write_list(u, "dxdu = ", dxdu.x, dxdu.y, dxdu.z); },
            [&](int32_t u) { return rt::write_list(u, "dxdv = ", dxdv.x, dxdv.y, dxdv.z); });
      }
      const V num = cross(dxdv, Wu) + cross(Wv, dxdu);
      // 1/J refined by one Newton step for the first two components.
      const float r0 = 1.0f / J, r = 2.0f * r0 - J * r0 * r0;
      float* m = mterm + 3 * ((k - 1) + int64_t{nu} * (j - 1));
      m[0] = num.x * r;
      m[1] = num.y * r;
      m[2] = num.z / J;
    }
}

void MJTERM_KAPPA(int32_t unit, rt::FArray<float, 2>& mterm, const MtermInputs& in) {
  int64_t total = 0;
  for (int32_t s = 1; s <= in.nsheet; ++s) total += int64_t{(*in.NP1)(s)} * (*in.NP2)(s);
  std::fill(mterm.data(), mterm.data() + 3 * total, 0.0f);
  std::vector<float> wrel;
  int64_t g0 = 0;
  for (int32_t s = 1; s <= in.nsheet; ++s) {
    const int32_t nu = (*in.NP1)(s), nv = (*in.NP2)(s);
    const int64_t n = int64_t{nu} * nv;
    if ((*in.KP)(s) == 2) {
      wrel.assign(3 * n, 0.0f);
      for (int64_t i = 0; i < n; ++i) {
        const int64_t g = g0 + i + 1;
        wrel[3 * i] = (*in.Ux)(g) - (*in.u)(g);
        wrel[3 * i + 1] = (*in.Uy)(g) - (*in.v)(g);
        wrel[3 * i + 2] = -(*in.w)(g);
      }
      mjterm_kappa_sheet(unit, nu, nv, &(*in.xct)(1, g0 + 1), wrel.data(), &mterm(1, g0 + 1), 1);
      std::vector<float>().swap(wrel);  // one sheet's flow at a time
    }
    g0 += n;
  }
}

void KAPPA_EDGE(rt::FArray<float, 2>& mterm, int32_t nsheet, const rt::FArray<int32_t, 1>& KP,
                const rt::FArray<int32_t, 1>& NP1, const rt::FArray<int32_t, 1>& NP2) {
  int64_t g0 = 0;
  for (int32_t s = 1; s <= nsheet; ++s) {
    const int32_t n1 = NP1(s), n2 = NP2(s);
    if (KP(s) == 2) {
      auto copy = [&](int32_t kt, int32_t jt, int32_t kf, int32_t jf) {
        const int64_t to = g0 + int64_t{jt - 1} * n1 + kt, from = g0 + int64_t{jf - 1} * n1 + kf;
        for (int c = 1; c <= 3; ++c) mterm(c, to) = mterm(c, from);
      };
      if (n1 > 4)
        for (int32_t k = 3; k <= n1 - 2; ++k) copy(k, 2, k, 3);
      if (n2 > 4)
        for (int32_t j = 3; j <= n2 - 2; ++j) copy(n1 - 1, j, n1 - 2, j);
      if (n1 > 4)
        for (int32_t k = 3; k <= n1 - 2; ++k) copy(k, n2 - 1, k, n2 - 2);
      if (n2 > 4)
        for (int32_t j = 3; j <= n2 - 2; ++j) copy(2, j, 3, j);
      copy(2, 2, 3, 3);
      copy(n1 - 1, 2, n1 - 2, 3);
      copy(2, n2 - 1, 3, n2 - 2);
      copy(n1 - 1, n2 - 1, n1 - 2, n2 - 2);
    }
    g0 += int64_t{n1} * n2;
  }
}

}  // namespace tavik::geometry
