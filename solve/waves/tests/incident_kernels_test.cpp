// The incident-wave kernels over a component list against linear wave theory
// in closed form (Dean and Dalrymple, ch. 3-4, g = 1), and the symmetry
// identities of a half body: the symmetric part is half the value at (x, y)
// plus (or, for v, minus) half the value at (x, -y), the two parts add up to
// the full value, head seas have no antisymmetric part; Bernoulli's pressure
// -phi_t - |u|^2/2 is 1 - w^2/2 under a crest at the origin.

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <vector>

#include "input/tavik_inp.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/tests/linear_wave_reference.hpp"

namespace tavik::solve {
namespace {

constexpr double eps = std::numeric_limits<float>::epsilon();

struct Set {
  std::vector<float> omega, k, amp, phase, beta;
  WaveComponents view() const {
    return {static_cast<int32_t>(omega.size()), omega, k, amp, phase, beta};
  }
  std::vector<reference::Component> reference() const {
    std::vector<reference::Component> r;
    for (size_t i = 0; i < omega.size(); ++i)
      r.push_back({amp[i], omega[i], k[i], beta[i], phase[i]});
    return r;
  }
};

// Two components at depth h (h < 0 deep).
Set two_components(double h) {
  Set s;
  for (auto [w, A, b, e] : {std::tuple{2.0, 0.01, 0.5, 0.3}, std::tuple{3.1, 0.004, 2.2, 1.1}}) {
    const double k = reference::dispersion_root(w, h);
    s.omega.push_back(float(w)), s.k.push_back(float(k)), s.amp.push_back(float(A));
    s.phase.push_back(float(e)), s.beta.push_back(float(b));
  }
  return s;
}

TEST(IncidentKernels, FullValuesMatchLinearWaveTheory) {
  for (const double h : {-1.0, 0.3, 0.05}) {
    SCOPED_TRACE(h);
    input::solver_input_scalars.SEA_DEPTH = float(h);
    input::solver_input_scalars.WAVE_Z = false;
    const Set s = two_components(h);
    const WaveComponents c = s.view();
    const float x = 0.4f, y = -0.3f, z = -0.04f, t = 1.7f;
    const auto r = reference::linear_wave(s.reference(), h, x, y, z, t);
    // Scale: the sum of the components' amplitudes of each quantity, times
    // 32 float epsilons for phases of a few radians.
    double su = 0, sa = 0, se = 0;
    for (size_t i = 0; i < 2; ++i) {
      double ch = 0, sh = 0;
      reference::depth_factors(s.k[i], z, h, ch, sh);
      se += s.amp[i], su += s.amp[i] * s.omega[i] * ch,
          sa += s.amp[i] * s.omega[i] * s.omega[i] * ch;
    }
    const double f = 32 * eps;
    EXPECT_NEAR(INCETA(x, y, c, t), r.eta, f * se);
    float u, v, w, eta, phi_t;
    INCVELS(0, x, y, z, t, c, u, v, w);
    EXPECT_NEAR(u, r.u, f * su);
    EXPECT_NEAR(v, r.v, f * su);
    EXPECT_NEAR(w, r.w, f * su);
    INCVELPT(x, y, z, t, c, eta, u, v, w);
    EXPECT_NEAR(eta, r.eta, f * se);
    EXPECT_NEAR(w, r.w, f * su);
    float ax, ay, az;
    INCACC(x, y, z, t, c, ax, ay, az);
    EXPECT_NEAR(ax, r.ax, f * sa);
    EXPECT_NEAR(ay, r.ay, f * sa);
    EXPECT_NEAR(az, r.az, f * sa);
    INCPL(0, x, y, z, t, c, phi_t, u, v, w);
    EXPECT_NEAR(phi_t, r.phi_t, f * (sa + se));
    EXPECT_NEAR(u, r.u, f * su);
    const float p[3] = {x, y, z};
    float q[3];
    INCKINPT(p, t, phi_t, q, c);
    EXPECT_NEAR(phi_t, r.phi_t, f * (sa + se));
    EXPECT_NEAR(q[1], r.v, f * su);
    std::vector<float> pts = {x, y, z};
    std::vector<float> G1(1), G2(1), G3(1), G4(1);
    GRADETA(0, 1, pts, t, c, G1, G2, G3, G4);
    EXPECT_NEAR(G1[0], r.gx, f * 0.2);  // 0.2 bounds the slopes' scale, sum A k (0.008 deep water)
    EXPECT_NEAR(G2[0], r.gy, f * 0.2);  // 0.2 bounds the slopes' scale, sum A k (0.008 deep water)
    EXPECT_EQ(G3[0], 0.0f);
  }
}

TEST(IncidentKernels, SymmetricAndAntisymmetricPartsOfAHalfBody) {
  for (const double h : {-1.0, 0.3}) {
    SCOPED_TRACE(h);
    input::solver_input_scalars.SEA_DEPTH = float(h);
    const Set s = two_components(h);
    const WaveComponents c = s.view();
    const float x = 0.4f, y = 0.3f, z = -0.04f, t = 1.7f;
    const double tol = 32 * eps * 0.1;
    // Full values at the point and its mirror image.
    float u1, v1, w1, u2, v2, w2, p1, p2;
    INCPL(0, x, y, z, t, c, p1, u1, v1, w1);
    INCPL(0, x, -y, z, t, c, p2, u2, v2, w2);
    float ps, us, vs, ws, pa, ua, va, wa;
    INCPL(1, x, y, z, t, c, ps, us, vs, ws);
    INCPLA(x, y, z, t, c, pa, ua, va, wa);
    EXPECT_NEAR(ps, (p1 + p2) / 2, tol);
    EXPECT_NEAR(us, (u1 + u2) / 2, tol);
    EXPECT_NEAR(vs, (v1 - v2) / 2, tol);
    EXPECT_NEAR(ws, (w1 + w2) / 2, tol);
    EXPECT_NEAR(pa, (p1 - p2) / 2, tol);
    EXPECT_NEAR(ua, (u1 - u2) / 2, tol);
    EXPECT_NEAR(va, (v1 + v2) / 2, tol);
    EXPECT_NEAR(wa, (w1 - w2) / 2, tol);
    float vel_s[3], vel_a[3];
    INCVELS(1, x, y, z, t, c, vel_s[0], vel_s[1], vel_s[2]);
    INCVELA(x, y, z, t, c, vel_a[0], vel_a[1], vel_a[2]);
    EXPECT_NEAR(vel_s[0] + vel_a[0], u1, tol);
    EXPECT_NEAR(vel_s[1] + vel_a[1], v1, tol);
    EXPECT_NEAR(vel_s[2] + vel_a[2], w1, tol);
    float es, ea;
    INCETAS(1, x, y, t, c, es);
    INCETAA(x, y, t, c, ea);
    EXPECT_NEAR(es, (INCETA(x, y, c, t) + INCETA(x, -y, c, t)) / 2, tol);
    EXPECT_NEAR(es + ea, INCETA(x, y, c, t), tol);
    // GRADETA: the parts of the gradient add up to the full gradient, and the
    // symmetric part of d eta/dy is half the difference with the mirror point.
    std::vector<float> pts = {x, y, z, x, -y, z};
    std::vector<float> F1(2), F2(2), F3(2), F4(2), G1(2), G2(2), G3(2), G4(2);
    GRADETA(0, 2, pts, t, c, F1, F2, F3, F4);
    GRADETA(1, 2, pts, t, c, G1, G2, G3, G4);
    EXPECT_NEAR(G1[0] + G3[0], F1[0], tol);
    EXPECT_NEAR(G2[0] + G4[0], F2[0], tol);
    EXPECT_NEAR(G1[0], (F1[0] + F1[1]) / 2, tol);
    EXPECT_NEAR(G2[0], (F2[0] - F2[1]) / 2, tol);
    // The mirror entry's gradient, as evaluated there, is (G1 - G3, G4 - G2).
    EXPECT_NEAR(G1[0] - G3[0], F1[1], tol);
    EXPECT_NEAR(G4[0] - G2[0], F2[1], tol);
  }
  // Head seas are symmetric about y = 0: no antisymmetric part.
  input::solver_input_scalars.SEA_DEPTH = -1;
  Set head = two_components(-1);
  head.beta = {0.0f, float(M_PI)};
  float pa, ua, va, wa, ea;
  INCPLA(0.3f, 0.2f, -0.1f, 0.9f, head.view(), pa, ua, va, wa);
  INCETAA(0.3f, 0.2f, 0.9f, head.view(), ea);
  for (float q : {pa, ua, va, wa, ea})
    EXPECT_NEAR(q, 0.0f, 1e-9);  // zero but for float pi's sine (8.7e-8) in small terms
}

TEST(IncidentKernels, BernoulliWaveZRotationAndNoComponents) {
  input::solver_input_scalars.SEA_DEPTH = -1;
  input::solver_input_scalars.WAVE_Z = false;
  // One deep-water component A = 1, k = w^2 at the origin, t = 0: phi_t = -1,
  // u = w, so p = 1 - w^2/2.
  const float w = 0.8f;
  Set one{{w}, {w * w}, {1.0f}, {0.0f}, {0.0f}};
  float p = 0;
  INCPRESPT(0, 0, 0, 0, one.view(), p);
  EXPECT_NEAR(p, 1.0 - w * w / 2.0, 4 * eps);
  float ax, ay, az;
  INCACC(0, 0, 0, 0, one.view(), ax, ay, az);
  EXPECT_NEAR(ax, 0.0f, 1e-7);  // sin of float 0 terms: below one float epsilon
  EXPECT_FLOAT_EQ(az, -w * w);

  float u0, v0, w0, u1, v1, w1;
  input::solver_input_scalars.WAVE_Z = true;
  INCVELS(0, 0, 0, 0.1f, 0, one.view(), u1, v1, w1);
  INCVELS(0, 0, 0, 0.0f, 0, one.view(), u0, v0, w0);
  EXPECT_EQ(u1, u0);
  input::solver_input_scalars.WAVE_Z = false;
  INCVELS(0, 0, 0, 0.1f, 0, one.view(), u1, v1, w1);
  EXPECT_GT(u1, u0);

  float r[2] = {1, 0};
  ROTXY(r, float(M_PI / 2));
  EXPECT_NEAR(r[0], 0.0f, 1e-7);  // cos(float pi / 2) = -4.4e-8
  EXPECT_FLOAT_EQ(r[1], -1.0f);

  const WaveComponents none{};
  float phi_t = 1, u = 1, v = 1, ww = 1, eta = 1;
  INCPL(1, 0.1f, 0.2f, -0.3f, 1.0f, none, phi_t, u, v, ww);
  INCETAS(0, 0.1f, 0.2f, 1.0f, none, eta);
  INCPRESPT(0.1f, 0.2f, -0.3f, 1.0f, none, p);
  for (float q : {phi_t, u, v, ww, eta, p, INCETA(0.1f, 0.2f, none, 1.0f)}) EXPECT_EQ(q, 0.0f);
}

// A long finite-depth list is summed on several threads: the same sums as
// one thread, to rounding.
TEST(IncidentKernels, ParallelSumOfALongListAgreesWithTheSerialSum) {
  input::solver_input_scalars.SEA_DEPTH = 0.5f;
  Set s;
  for (int i = 0; i < parallel_component_count + 37; ++i) {
    const double w = 1.0 + 0.01 * i;
    const double k = reference::dispersion_root(w, 0.5);
    s.omega.push_back(float(w)), s.k.push_back(float(k)), s.amp.push_back(1e-4f);
    s.phase.push_back(float(0.37 * i)), s.beta.push_back(float(0.11 * i));
  }
  float p1, u1, v1, w1, p2, u2, v2, w2;
  INCPL(1, 0.2f, 0.1f, -0.05f, 0.8f, s.view(), p1, u1, v1, w1);
  // The serial sum: the same list in chunks below the parallel length.
  p2 = u2 = v2 = w2 = 0;
  const int32_t n = static_cast<int32_t>(s.omega.size());
  for (int32_t first = 0; first < n; first += 100) {
    const int32_t len = std::min(100, n - first);
    auto part = [&](const std::vector<float>& a) {
      return std::span<const float>(a).subspan(first, len);
    };
    const WaveComponents c{len, part(s.omega), part(s.k), part(s.amp), part(s.phase), part(s.beta)};
    float p, u, v, w;
    INCPL(1, 0.2f, 0.1f, -0.05f, 0.8f, c, p, u, v, w);
    p2 += p, u2 += u, v2 += v, w2 += w;
  }
  const double tol = 64 * eps * n * 1e-4 * 3;
  EXPECT_NEAR(p1, p2, tol);
  EXPECT_NEAR(u1, u2, tol);
  EXPECT_NEAR(v1, v2, tol);
  EXPECT_NEAR(w1, w2, tol);
  // The threads' sums are added in one order: on four threads every
  // evaluation gives the same bits, whichever thread ends first.
  const int threads = omp_get_max_threads();
  omp_set_num_threads(4);
  float q1, r1, s1, t1;
  INCPL(1, 0.2f, 0.1f, -0.05f, 0.8f, s.view(), q1, r1, s1, t1);
  for (int again = 0; again < 200; ++again) {
    float q, r, ss, t;
    INCPL(1, 0.2f, 0.1f, -0.05f, 0.8f, s.view(), q, r, ss, t);
    ASSERT_TRUE(q == q1 && r == r1 && ss == s1 && t == t1) << "evaluation " << again;
  }
  omp_set_num_threads(threads);
}

}  // namespace
}  // namespace tavik::solve
