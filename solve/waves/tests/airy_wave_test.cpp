// The Airy wave model against linear wave theory in closed form (Dean and
// Dalrymple, ch. 3-4, with g = 1): the single-precision sums agree with the
// double-precision closed forms within a few float epsilons times (1 + |theta|)
// of each quantity's amplitude scale, at finite, shallow and infinite depth;
// the computed fields satisfy the field equations by central differences;
// components superpose; a point moving at the phase speed sees one elevation.

#include "solve/waves/airy/airy_wave.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "input/tavik_inp.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/tests/linear_wave_reference.hpp"
#include "solve/waves/wave_number.hpp"

namespace tavik::waves {
namespace {

using solve::reference::Component;
constexpr double eps = std::numeric_limits<float>::epsilon();

// Components of non-dimensional frequency w at depth h (h < 0: deep water),
// with k from the dispersion relation w^2 = k tanh(kh).
Component component(double A, double w, double h, double beta_deg, double eps_deg) {
  float k = 0;
  int32_t status = 0;
  if (h > 0)
    wave_number_sp(static_cast<float>(w), k, 1.0f, static_cast<float>(h), 1e-5f, status);
  else
    k = static_cast<float>(w * w);
  return {A, w, k, beta_deg * M_PI / 180, eps_deg * M_PI / 180};
}

// The Airy data of the tests, filled by set_up.
AIRY_WAVE_DATA airy;

// Fills the model with the components (values rounded to float) at depth h.
std::vector<Component> set_up(std::vector<Component> cs, double h, bool wave_z = false) {
  input::solver_input_scalars.SEA_DEPTH = static_cast<float>(h);
  input::solver_input_scalars.WAVE_Z = wave_z;
  airy = AIRY_WAVE_DATA{};
  AIRY_WAVE_DATA& d = airy;
  airy_allocate(d, static_cast<int32_t>(cs.size()), h > 0);
  for (size_t j = 0; j < cs.size(); ++j) {
    const int32_t i = static_cast<int32_t>(j) + 1;
    d.amp(i) = static_cast<float>(cs[j].A);
    d.omega(i) = static_cast<float>(cs[j].w);
    d.wave_k(i) = static_cast<float>(cs[j].k);
    d.phase(i) = static_cast<float>(cs[j].eps);
    d.beta(i) = static_cast<float>(cs[j].beta);
    d.cos_beta(i) = std::cos(d.beta(i));
    d.sin_beta(i) = std::sin(d.beta(i));
    // The reference takes the values the model holds.
    cs[j] = {d.amp(i), d.omega(i), d.wave_k(i), d.beta(i), d.phase(i)};
  }
  airy_set_coefficients(airy);
  airy_ramp_off(airy);
  return cs;
}

struct Evaluated {
  float eta, phi, dphidt, vel[3], acc[3], surf_eta, grad[2], surf_vel[3];
};

Evaluated evaluate(float t, float x, float y, float z) {
  Evaluated e{};
  const float p[3] = {x, y, z};
  iwave_update_airy(airy, t);
  e.eta = inc_elevation_airy(airy, p, t);
  e.phi = inc_potential_airy(airy, p);
  e.dphidt = inc_dphidt_airy(airy, p, t);
  float v2[3];
  float dp2 = 0;
  inc_dphidt_velocity_airy(airy, p, t, dp2, v2);
  inc_vel_acc_airy(airy, p, t, e.vel, e.acc);
  EXPECT_EQ(dp2, e.dphidt);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(v2[c], e.vel[c]);
  inc_elev_grad_airy(airy, x, y, t, e.surf_eta, e.grad, e.surf_vel);
  return e;
}

struct Case {
  const char* name;
  double h;
  std::vector<Component> components;
  double x, y, z, t;
};

std::vector<Case> depth_cases() {
  return {
      {"deep",
       -1.0,
       {component(0.01, 3.0, -1, 0, 0), component(0.004, 4.5, -1, 30, 40)},
       0.7,
       -0.2,
       -0.05,
       1.3},
      {"finite kh ~ 1",
       0.12,
       {component(0.01, 2.5, 0.12, 180, 10), component(0.003, 3.5, 0.12, -45, 0)},
       0.3,
       0.4,
       -0.06,
       2.1},
      {"shallow kh ~ 0.2", 0.02, {component(0.001, 0.4, 0.02, 60, 90)}, 1.5, 0.2, -0.015, 3.0},
      {"finite kh ~ 40", 2.0, {component(0.01, 4.5, 2.0, 10, 0)}, 0.1, 0.05, -0.1, 0.4},
  };
}

// Each quantity within 16 float epsilons times (1 + |theta|) of its amplitude
// scale, summed over the components: the float phase carries |theta| eps.
TEST(AiryWave, KinematicsMatchLinearWaveTheoryAtEveryDepth) {
  for (const Case& c : depth_cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<Component> cs = set_up(c.components, c.h);
    const auto ref = solve::reference::linear_wave(cs, c.h, c.x, c.y, c.z, c.t);
    const auto surf = solve::reference::linear_wave(cs, c.h, c.x, c.y, 0.0, c.t);
    double s_eta = 0, s_vel = 0, s_acc = 0, s_grad = 0, s_phi = 0, s_surf = 0;
    for (const Component& q : cs) {
      double ch = 0, sh = 0, ch0 = 0, sh0 = 0;
      solve::reference::depth_factors(q.k, c.z, c.h, ch, sh);
      solve::reference::depth_factors(q.k, 0.0, c.h, ch0, sh0);
      const double th =
          std::abs(q.k * (c.x * std::cos(q.beta) + c.y * std::sin(q.beta)) - q.w * c.t + q.eps);
      const double f = 16 * eps * (1 + th);
      s_eta += f * q.A;
      s_vel += f * q.A * q.w * ch;
      s_acc += f * q.A * q.w * q.w * ch;
      s_grad += f * q.A * q.k;
      s_phi += f * q.A * q.w / q.k * ch;
      s_surf += f * q.A * q.w * ch0;
    }
    const Evaluated e = evaluate(static_cast<float>(c.t), static_cast<float>(c.x),
                                 static_cast<float>(c.y), static_cast<float>(c.z));
    EXPECT_NEAR(e.eta, ref.eta, s_eta);
    EXPECT_NEAR(e.phi, ref.phi, s_phi);
    EXPECT_NEAR(e.dphidt, ref.phi_t, s_acc + s_eta);
    EXPECT_NEAR(e.vel[0], ref.u, s_vel);
    EXPECT_NEAR(e.vel[1], ref.v, s_vel);
    EXPECT_NEAR(e.vel[2], ref.w, s_vel);
    EXPECT_NEAR(e.acc[0], ref.ax, s_acc);
    EXPECT_NEAR(e.acc[1], ref.ay, s_acc);
    EXPECT_NEAR(e.acc[2], ref.az, s_acc);
    EXPECT_NEAR(e.surf_eta, surf.eta, s_eta);
    EXPECT_NEAR(e.grad[0], surf.gx, s_grad);
    EXPECT_NEAR(e.grad[1], surf.gy, s_grad);
    EXPECT_NEAR(e.surf_vel[0], surf.u, s_surf);
    EXPECT_NEAR(e.surf_vel[1], surf.v, s_surf);
    EXPECT_NEAR(e.surf_vel[2], surf.w, s_surf);
  }
}

// Central differences of the computed fields with k delta = 0.01: truncation
// (k delta)^2 / 6 of the derivative plus float noise 8 eps / (k delta) of it.
TEST(AiryWave, FieldsSatisfyTheFieldEquations) {
  for (const Case& c : depth_cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<Component> cs = set_up(c.components, c.h);
    double kmax = 0, scale = 0;
    for (const Component& q : cs) kmax = std::max(kmax, q.k);
    const float d = static_cast<float>(0.01 / kmax);
    const float x = static_cast<float>(c.x), y = static_cast<float>(c.y),
                z = static_cast<float>(c.z);
    const float t = static_cast<float>(c.t);
    auto vel = [&](float px, float py, float pz, float pt, int comp) {
      float v[3];
      const float p[3] = {px, py, pz};
      inc_velocity_airy(airy, p, pt, v);
      return v[comp];
    };
    auto phi = [&](float px, float py, float pz) {
      const float p[3] = {px, py, pz};
      iwave_update_airy(airy, t);
      return inc_potential_airy(airy, p);
    };
    const float p0[3] = {x, y, z};
    float v0[3], a0[3];
    inc_vel_acc_airy(airy, p0, t, v0, a0);
    for (int k = 0; k < 3; ++k)
      scale = std::max({scale, std::abs(double(a0[k])), std::abs(double(v0[k])) * kmax});
    for (const Component& q : cs) scale = std::max(scale, q.A * q.w * q.k);
    const double tol = (1e-4 / 6 + 8 * eps / 0.01) * scale * 4;
    // Continuity: du/dx + dv/dy + dw/dz = 0.
    const double div = (vel(x + d, y, z, t, 0) - vel(x - d, y, z, t, 0) + vel(x, y + d, z, t, 1) -
                        vel(x, y - d, z, t, 1) + vel(x, y, z + d, t, 2) - vel(x, y, z - d, t, 2)) /
                       (2.0 * d);
    EXPECT_NEAR(div, 0.0, 3 * tol);
    // u = grad phi, with the potential's own scale A w / k.
    const double tol_phi = tol / kmax;
    EXPECT_NEAR((phi(x + d, y, z) - phi(x - d, y, z)) / (2.0 * d), v0[0], 3 * tol_phi * kmax);
    EXPECT_NEAR((phi(x, y + d, z) - phi(x, y - d, z)) / (2.0 * d), v0[1], 3 * tol_phi * kmax);
    EXPECT_NEAR((phi(x, y, z + d) - phi(x, y, z - d)) / (2.0 * d), v0[2], 3 * tol_phi * kmax);
    // The acceleration is du/dt, with dt = delta / phase speed.
    const float dt = static_cast<float>(d * cs[0].w / cs[0].k);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR((vel(x, y, z, t + dt, k) - vel(x, y, z, t - dt, k)) / (2.0 * dt), a0[k], 3 * tol);
    // At z = 0: w = d eta/dt and d(phi)/dt + eta = 0; at the bottom w = 0.
    const float s0[3] = {x, y, 0.0f};
    float w0[3];
    inc_velocity_airy(airy, s0, t, w0);
    const double deta_dt =
        (inc_elevation_airy(airy, s0, t + dt) - inc_elevation_airy(airy, s0, t - dt)) / (2.0 * dt);
    EXPECT_NEAR(deta_dt, w0[2], 3 * tol);
    EXPECT_NEAR(inc_dphidt_airy(airy, s0, t) + inc_elevation_airy(airy, s0, t), 0.0,
                16 * eps * scale / kmax);
    if (c.h > 0) {
      const float b[3] = {x, y, static_cast<float>(-c.h)};
      float wb[3];
      inc_velocity_airy(airy, b, t, wb);
      EXPECT_NEAR(wb[2], 0.0, 16 * eps * scale / kmax);
    }
  }
}

TEST(AiryWave, TwoComponentsTogetherAreTheSumOfEachAlone) {
  const auto both = depth_cases()[1];
  const float p[3] = {0.3f, 0.4f, -0.06f};
  const float t = 2.1f;
  auto values = [&](std::vector<Component> cs) {
    set_up(cs, both.h);
    const Evaluated e = evaluate(t, p[0], p[1], p[2]);
    return std::vector<float>{e.eta,    e.phi,    e.dphidt, e.vel[0],  e.vel[1], e.vel[2],
                              e.acc[0], e.acc[1], e.acc[2], e.grad[0], e.grad[1]};
  };
  const auto sum = values(both.components);
  const auto a = values({both.components[0]});
  const auto b = values({both.components[1]});
  for (size_t i = 0; i < sum.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(sum[i], a[i] + b[i], 8 * eps * (std::abs(a[i]) + std::abs(b[i]) + 1e-6));
  }
}

TEST(AiryWave, PointAtThePhaseSpeedSeesOneElevationAndCrestVelocityPointsAlongTheHeading) {
  const Component c = component(0.02, 2.0, 0.3, 35, 0);
  const std::vector<Component> cs = set_up({c}, 0.3);
  const double cp = cs[0].w / cs[0].k, b = cs[0].beta;
  const float first = inc_elevation_airy(airy, std::array<float, 3>{0.1f, 0.2f, 0}.data(), 0.0f);
  for (float t : {0.5f, 1.0f, 2.0f}) {
    const float p[3] = {static_cast<float>(0.1 + cp * t * std::cos(b)),
                        static_cast<float>(0.2 + cp * t * std::sin(b)), 0.0f};
    EXPECT_NEAR(inc_elevation_airy(airy, p, t), first, 16 * eps * 0.02 * (1 + cs[0].w * t));
  }
  // Under a crest (theta = 0 at the origin, t = 0) u points along (cos b, sin b).
  const float o[3] = {0, 0, -0.01f};
  float v[3];
  inc_velocity_airy(airy, o, 0.0f, v);
  EXPECT_NEAR(std::atan2(v[1], v[0]), b,
              1e-6);  // float heading and velocity: ~8 float epsilons of 1 rad
  EXPECT_GT(v[0], 0.0f);
}

TEST(AiryWave, RampWaveZAndNoComponents) {
  // One deep-water component A = w = k = 1 at the origin: eta 1, u 1,
  // d(phi)/dt -1, a_z -1, gradient 0.
  set_up({{1, 1, 1, 0, 0}}, -1);
  const float o[3] = {0, 0, 0};
  const Evaluated e = evaluate(0, 0, 0, 0);
  EXPECT_FLOAT_EQ(e.eta, 1);
  EXPECT_FLOAT_EQ(e.vel[0], 1);
  EXPECT_FLOAT_EQ(e.dphidt, -1);
  EXPECT_FLOAT_EQ(e.acc[2], -1);
  EXPECT_NEAR(e.grad[0], 0, 1e-7);  // cos(pi / 2) in float: 1 float epsilon
  EXPECT_NEAR(e.phi, 0, 1e-7);      // cos(pi / 2) in float: 1 float epsilon

  const struct {
    int32_t ramp_switch;
    float t, R;
  } ramps[] = {{1, 0.0f, 0.0f},  {1, 5.0f, 0.5f}, {1, 10.0f, 1.0f},
               {1, 12.0f, 1.0f}, {0, 0.0f, 1.0f}, {2, 3.0f, 1.0f}};
  for (const auto& r : ramps) {
    SCOPED_TRACE(r.t);
    inc_ramp_airy(airy, r.ramp_switch, r.t, 10.0f);
    EXPECT_NEAR(airy.ramp_factor, r.R, 1e-7);  // one float rounding of the order-1 ramp
    EXPECT_NEAR(inc_elevation_airy(airy, o, 0), r.R,
                1e-7);  // one float rounding of the order-1 ramp
    float v[3];
    inc_velocity_airy(airy, o, 0, v);
    EXPECT_NEAR(v[0], r.R, 1e-7);  // one float rounding of the order-1 ramp
  }

  // WAVE_Z: a point above z = 0 takes the kinematics of z = 0; without it the
  // exponential continues above the still-water level.
  const float above[3] = {0, 0, 0.1f};
  float v[3];
  set_up({{1, 1, 1, 0, 0}}, -1, true);
  inc_velocity_airy(airy, above, 0, v);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  set_up({{1, 1, 1, 0, 0}}, -1, false);
  inc_velocity_airy(airy, above, 0, v);
  EXPECT_NEAR(v[0], std::exp(0.1), 4 * eps);

  set_up({}, -1);
  EXPECT_FALSE(inc_present_airy(airy));
  const Evaluated z = evaluate(1, 0.2f, 0.1f, -0.1f);
  for (float q : {z.eta, z.phi, z.dphidt, z.vel[0], z.vel[2], z.acc[2], z.grad[0], z.surf_vel[0]})
    EXPECT_EQ(q, 0.0f);
}

// Deep water and a finite depth with kh > 20 agree to rounding; the finite
// potential stays finite where cosh and sinh of kh overflow a float (kh > 89).
TEST(AiryWave, LargeDepthAgreesWithDeepWaterAndStaysFinite) {
  for (const double h : {25.0, 200.0}) {
    SCOPED_TRACE(h);
    const Component c{0.01, 1.0, 1.0, 0.3, 0.2};
    set_up({c}, -1);
    const Evaluated deep = evaluate(0.7f, 0.3f, 0.1f, -0.2f);
    set_up({c}, h);
    const Evaluated fin = evaluate(0.7f, 0.3f, 0.1f, -0.2f);
    for (auto [a, b] :
         {std::pair{deep.phi, fin.phi}, std::pair{deep.dphidt, fin.dphidt},
          std::pair{deep.vel[0], fin.vel[0]}, std::pair{deep.vel[2], fin.vel[2]},
          std::pair{deep.acc[2], fin.acc[2]}, std::pair{deep.surf_vel[0], fin.surf_vel[0]}}) {
      EXPECT_TRUE(std::isfinite(b));
      EXPECT_NEAR(a, b, 8 * eps * 0.01);
    }
  }
}

// The eight-wide and four-wide sums agree to rounding; the dispatcher takes
// the wider one where the processor has it.
TEST(AiryWave, VectorWidthsAgree) {
  std::vector<Component> cs;
  for (int j = 0; j < 13; ++j)
    cs.push_back(component(0.01 / (j + 1), 1.0 + 0.3 * j, 0.5, 17.0 * j, 11.0 * j));
  cs = set_up(cs, 0.5);
  if (!airy_sums_use_8wide()) GTEST_SKIP() << "no AVX2 on this processor";
  AirySums a, b;
  const unsigned all = airy_elevation | airy_dphidt | airy_velocity | airy_acceleration;
  airy_sums_4wide(all, airy.lanes, 1.1f, 0.2f, 0.3f, -0.1f, a);
  airy_sums_8wide(all, airy.lanes, 1.1f, 0.2f, 0.3f, -0.1f, b);
  EXPECT_NEAR(a.eta, b.eta, 16 * eps * 0.04);
  EXPECT_NEAR(a.dphidt, b.dphidt, 16 * eps * 0.1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(a.vel[k], b.vel[k], 16 * eps * 0.1);
    EXPECT_NEAR(a.acc[k], b.acc[k], 16 * eps * 0.5);
  }
}

}  // namespace
}  // namespace tavik::waves
