// The incident wave at the panel entries and output points of a small half
// body: each sheet kind gets its quantities, evaluated at each entry's own
// (mirrored) position; switched-off entries keep their values; the mirror
// rows split through SYM_VEC2 and ANTI_VEC2 equal the symmetric and
// antisymmetric gradients of the component kernel GRADETA (an independent
// sum of the same components); one thread and four give the same bits; the
// heading rotation turns the horizontal vectors.

#include "solve/waves/waves_at_panels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

#include "input/tavik_inp.hpp"
#include "solve/waves/airy/airy_wave.hpp"
#include "solve/waves/airy/component_waves.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/mirror_parts.hpp"
#include "solve/waves/tests/linear_wave_reference.hpp"

namespace tavik::waves {
namespace {

constexpr float eps = std::numeric_limits<float>::epsilon();

// Two finite-depth components (h = 0.4) of the solver's units.
struct Components {
  std::vector<float> omega{1.5f, 2.2f}, k, amp{0.01f, 0.004f}, phase{0.3f, 1.0f}, beta{0.6f, 2.5f};
  Components() {
    for (float w : omega) k.push_back(float(solve::reference::dispersion_root(w, 0.4)));
  }
  solve::WaveComponents view() const { return {2, omega, k, amp, phase, beta}; }
};

// The components into the record's Airy model.
void set_up_airy(const Components& c, const solve::IWAVE_REC& rec) {
  input::solver_input_scalars.SEA_DEPTH = 0.4f;
  input::solver_input_scalars.WAVE_Z = false;
  auto& d = airy_wave_data(rec);
  airy_allocate(d, 2, true);
  for (int32_t i = 1; i <= 2; ++i) {
    d.omega(i) = c.omega[i - 1], d.wave_k(i) = c.k[i - 1], d.amp(i) = c.amp[i - 1],
    d.phase(i) = c.phase[i - 1];
    d.beta(i) = c.beta[i - 1], d.cos_beta(i) = std::cos(d.beta(i)),
    d.sin_beta(i) = std::sin(d.beta(i));
  }
  airy_set_coefficients(d);
}

// Three sheets of 3 x 3 entries (free surface, another kind, hull), the
// centre entry of each active, and their mirror images.
struct HalfBody {
  static constexpr int32_t n = 27;
  rt::FArray<int32_t, 1> KP{3}, NP{3}, indom{2 * n};
  rt::FArray<float, 2> xyz{3, 2 * n}, sdis{5, 6};
  solve::IWAVE_REC rec;
  HalfBody() {
    sdis.allocate(rt::Bounds{0, 4}, 6);
    KP(1) = 3, KP(2) = 1, KP(3) = 2;
    NP(1) = NP(2) = NP(3) = 9;
    for (int32_t p = 1; p <= n; ++p) {
      indom(p) = indom(p + n) = (p - 1) % 9 == 4 || p % 9 == 2 ? 1 : 0;
      const float x = 0.05f * p, y = 0.02f + 0.01f * (p % 5),
                  z = p > 18 ? -0.03f * (p % 4) - 0.01f : 0.0f;
      xyz(1, p) = xyz(1, p + n) = x;
      xyz(2, p) = y, xyz(2, p + n) = -y;
      xyz(3, p) = xyz(3, p + n) = z;
    }
    tavik::waves::select_wave_model(rec, 3), rec.nrow_pan = 2 * n, rec.ncoll_half = n,
                                             rec.n_outpt = 2;
    rec.pan_eta.resize_fill(7.0f, 2 * n);
    rec.pan_grad.resize_fill(7.0f, 2, 2 * n);
    rec.row_dphidt.resize_fill(7.0f, 2 * n + 4);
    rec.row_vel.resize_fill(7.0f, 3, 2 * n + 4);
  }
  PanelWaveInputs inputs(int32_t threads) const {
    PanelWaveInputs in;
    in.nunk = 2 * n, in.ntot = n, in.isym = 1, in.nsheet = 3;
    in.KP = &KP, in.NP = &NP, in.indom = &indom, in.xct = &xyz, in.position = &xyz, in.SDIS = &sdis;
    in.t = 0.9f, in.threads = threads;
    return in;
  }
};

TEST(WavesAtPanels, EachSheetKindGetsItsQuantitiesAtItsEntriesAndMirrors) {
  const Components c;
  HalfBody b;
  set_up_airy(c, b.rec);
  const AIRY_WAVE_DATA& d = airy_wave_data(b.rec);
  IWAVE_AT_PANS(b.inputs(1), b.rec);
  const float t = 0.9f;
  for (int32_t p = 1; p <= 2 * HalfBody::n; ++p) {
    SCOPED_TRACE(p);
    const int32_t sheet = ((p - 1) % HalfBody::n) / 9 + 1;
    const float* x = &b.xyz(1, p);
    if (b.indom(p) == 0) {
      EXPECT_EQ(b.rec.pan_eta(p), 7.0f);
      EXPECT_EQ(b.rec.row_dphidt(p), 7.0f);
      EXPECT_EQ(b.rec.row_vel(1, p), 7.0f);
      continue;
    }
    float dp, v[3], eta, g[2], sv[3];
    inc_dphidt_velocity_airy(d, x, t, dp, v);
    inc_elev_grad_airy(d, x[0], x[1], t, eta, g, sv);
    // Several entries are summed at once for this short list: the same
    // sums to float rounding of the amplitude scale.
    const float tol = 8 * eps * 0.05f;
    if (b.KP(sheet) == 3) {
      EXPECT_NEAR(b.rec.pan_eta(p), eta, tol);
      EXPECT_NEAR(b.rec.pan_grad(2, p), g[1], tol);
      EXPECT_NEAR(b.rec.row_vel(1, p), sv[0], tol);
      EXPECT_EQ(b.rec.row_dphidt(p), 7.0f);  // not written at the free surface
    } else {
      EXPECT_NEAR(b.rec.row_dphidt(p), dp, tol);
      EXPECT_NEAR(b.rec.row_vel(3, p), v[2], tol);
      if (b.KP(sheet) == 2)
        EXPECT_EQ(b.rec.pan_eta(p), 7.0f);
      else
        EXPECT_NEAR(b.rec.pan_eta(p), inc_elevation_airy(d, x, t), tol);
    }
  }
  // The free-surface entries' gradients split by symmetry equal GRADETA's
  // parts of the same components, within float rounding of k A.
  std::vector<float> pts;
  for (int32_t p = 1; p <= 9; ++p)
    for (int k = 1; k <= 3; ++k) pts.push_back(b.xyz(k, p));
  std::vector<float> G1(9), G2(9), G3(9), G4(9);
  solve::GRADETA(1, 9, pts, t, c.view(), G1, G2, G3, G4);
  for (int32_t p = 1; p <= 9; ++p) {
    if (b.indom(p) == 0) continue;
    const Vec2 s = SYM_VEC2(p, b.rec), a = ANTI_VEC2(p, b.rec);
    const float tol = 16 * eps * 0.05f;
    EXPECT_NEAR(s[0], G1[p - 1], tol);
    EXPECT_NEAR(s[1], G2[p - 1], tol);
    EXPECT_NEAR(a[0], G3[p - 1], tol);
    EXPECT_NEAR(a[1], G4[p - 1], tol);
  }

  // One thread and four: the same bits.
  HalfBody four;
  set_up_airy(c, four.rec);
  IWAVE_AT_PANS(four.inputs(4), four.rec);
  for (size_t i = 0; i < b.rec.row_vel.size(); ++i)
    EXPECT_EQ(b.rec.row_vel.data()[i], four.rec.row_vel.data()[i]);
  for (size_t i = 0; i < b.rec.pan_grad.size(); ++i)
    EXPECT_EQ(b.rec.pan_grad.data()[i], four.rec.pan_grad.data()[i]);
}

TEST(WavesAtPanels, LinearFreeSurfaceZerosHeadingRotationAndCalmWater) {
  const Components c;
  HalfBody lin;
  set_up_airy(c, lin.rec);
  PanelWaveInputs in = lin.inputs(1);
  in.skip_inc_fsdat = true;
  IWAVE_AT_PANS(in, lin.rec);
  EXPECT_EQ(lin.rec.pan_eta(5), 0.0f);
  EXPECT_EQ(lin.rec.pan_grad(1, 5), 0.0f);
  EXPECT_EQ(lin.rec.row_vel(3, 5), 0.0f);
  EXPECT_EQ(lin.rec.row_dphidt(5), 7.0f);

  // ILIN = 3 with the yaw psi: (u, v) turn into the heading's axes; the hull
  // sheet is skipped (no listed entries), the others are evaluated.
  HalfBody straight, turned;
  set_up_airy(c, straight.rec), set_up_airy(c, turned.rec);
  IWAVE_AT_PANS(straight.inputs(1), straight.rec);
  in = turned.inputs(1);
  in.ILIN = 3;
  const float psi = 0.4f;
  turned.sdis(4, 6) = psi;
  IWAVE_AT_PANS(in, turned.rec);
  const int32_t p = 14;  // centre of the second sheet
  const float u = straight.rec.row_vel(1, p), v = straight.rec.row_vel(2, p);
  EXPECT_NEAR(turned.rec.row_vel(1, p), std::cos(psi) * u + std::sin(psi) * v, 4 * eps * 0.1f);
  EXPECT_NEAR(turned.rec.row_vel(2, p), std::cos(psi) * v - std::sin(psi) * u, 4 * eps * 0.1f);
  EXPECT_EQ(turned.rec.row_vel(3, p), straight.rec.row_vel(3, p));
  EXPECT_EQ(turned.rec.row_dphidt(23), 7.0f);  // hull sheet not evaluated

  HalfBody calm;
  tavik::waves::select_wave_model(calm.rec, 0);
  IWAVE_AT_PANS(calm.inputs(1), calm.rec);
  EXPECT_EQ(calm.rec.pan_eta(5), 7.0f);
}

TEST(WavesAtPanels, OutputPointsAndTheirMirrorsFollowTheTravellingFrame) {
  const Components c;
  HalfBody b;
  set_up_airy(c, b.rec);
  const AIRY_WAVE_DATA& d = airy_wave_data(b.rec);
  rt::FArray<float, 2> pts(3, 2);
  pts(1, 1) = 0.1f, pts(2, 1) = 0.05f, pts(3, 1) = -0.02f;
  pts(1, 2) = -0.3f, pts(2, 2) = 0.2f, pts(3, 2) = -0.1f;
  PointWaveInputs in;
  in.nunk = 2 * HalfBody::n, in.isym = 1, in.points = &pts, in.m = 2, in.SDIS = &b.sdis;
  in.XPATH = 0.25f, in.t = 0.9f;
  iwave_update_points(in, b.rec);
  for (int32_t j = 1; j <= 2; ++j)
    for (const float side : {1.0f, -1.0f}) {
      const float P[3] = {pts(1, j) + 0.25f, side * pts(2, j), pts(3, j)};
      float dp, v[3];
      inc_dphidt_velocity_airy(d, P, 0.9f, dp, v);
      const int32_t r = in.nunk + j + (side < 0 ? 2 : 0);
      EXPECT_EQ(b.rec.row_dphidt(r), dp);
      EXPECT_EQ(b.rec.row_vel(2, r), v[1]);
    }
  // The symmetric plus antisymmetric part of a point is its full value.
  const Vec3 s = SYM_VEC3_OFF(2, b.rec), a = ANTI_VEC3_OFF(2, b.rec), f = VEC3_AT_OFF(2, b.rec);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[k] + a[k], f[k], 4 * eps * 0.05f);
  EXPECT_NEAR(SYM_SCAL_OFF(2, b.rec) + ANTI_SCAL_OFF(2, b.rec), SCAL_AT_OFF(2, b.rec),
              4 * eps * 0.05f);
}

// The model objects' defaults for kinds without a routine of their own, and
// calm water only for kind 0 (a check kind such as -3 is not calm).
// What each kind's model object answers to the callers that choose their route
// by it: the ranges of kinds the solver's callers tested before the models
// answered (velocity off the still-water level 6 to 9, the vertical velocity
// derivative 7 and 9, the surface residual 5 to 9, the FFT sea 10, the short
// Airy list only for kind 3).
TEST(WaveDispatch, EachKindsModelAnswersItsCapabilities) {
  Components c;
  for (int32_t kind = -10; kind <= 11; ++kind) {
    SCOPED_TRACE(kind);
    solve::IWAVE_REC rec;
    select_wave_model(rec, kind);
    if (kind == 3) set_up_airy(c, rec);  // a short Airy list
    const WaveModel& m = *rec.model;
    EXPECT_EQ(rec.kind, kind);
    EXPECT_EQ(typeid(m), typeid(*make_wave_model(kind)));
    EXPECT_EQ(m.calm(), kind == 0);
    EXPECT_EQ(m.velocity_off_level(), kind >= 6 && kind <= 9);
    EXPECT_EQ(m.gives_velocity_dz(), kind == 7 || kind == 9);
    EXPECT_EQ(m.surface_residual(), kind >= 5 && kind <= 9);
    EXPECT_EQ(m.synthesised_sea(), kind == 10);
    EXPECT_EQ(m.airy_point_sums(), kind == 3);
  }
  // A record's model until one is chosen: calm water.
  EXPECT_TRUE(solve::IWAVE_REC{}.model->calm());
}

TEST(WaveDispatch, KindsWithoutARoutineGetTheirRowsDefault) {
  const Components c;
  const float p[3] = {0.1f, 0.2f, -0.1f};
  for (const int32_t kind : {0, 10, -3, 11}) {
    SCOPED_TRACE(kind);
    solve::IWAVE_REC rec;
    tavik::waves::select_wave_model(rec, kind);
    float vel[3] = {5, 5, 5}, acc[3] = {5, 5, 5}, dp = 5, eta = 5, grad[2] = {5, 5};
    iwave_velocity(vel, p, 0.3f, rec);
    iwave_acceleration(acc, p, 0.3f, rec);
    EXPECT_EQ(vel[0], 0.0f);
    EXPECT_EQ(acc[2], 0.0f);
    iwave_dphidt_velocity(p, 0.3f, dp, vel, rec);
    iwave_elev_grad(p[0], p[1], eta, grad, vel, 0.3f, rec);
    EXPECT_EQ(dp, 5.0f);  // untouched
    EXPECT_EQ(eta, 5.0f);
    EXPECT_EQ(iwave_potential(p, 0.3f, rec), kind == 1 || kind == 7 ? 1.0e30f : 0.0f);
    EXPECT_EQ(iwave_elevation_pans(p, 0.3f, rec), 0.0f);
    EXPECT_EQ(iwave_dynfs_term(p, 0.3f, rec), 0.0f);
    EXPECT_FALSE(iwave_present(rec));
    EXPECT_EQ(iwave_calm(rec), kind == 0);
  }
  // Kind 1 has no potential, no panel elevation, no elevation gradient and
  // no free-surface term of its own; without components it is not present.
  solve::IWAVE_REC incpl;
  tavik::waves::select_wave_model(incpl, 1);
  float eta1 = 5, grad1[2] = {5, 5}, vel1[3] = {5, 5, 5};
  iwave_elev_grad(p[0], p[1], eta1, grad1, vel1, 0.3f, incpl);
  EXPECT_EQ(eta1, 5.0f);
  EXPECT_EQ(grad1[0], 5.0f);
  EXPECT_EQ(iwave_potential(p, 0.3f, incpl), 1.0e30f);
  EXPECT_EQ(iwave_elevation_pans(p, 0.3f, incpl), 0.0f);
  EXPECT_EQ(iwave_dynfs_term(p, 0.3f, incpl), 0.0f);
  EXPECT_FALSE(iwave_present(incpl));
  solve::IWAVE_REC airy;
  tavik::waves::select_wave_model(airy, 3);
  set_up_airy(c, airy);
  const AIRY_WAVE_DATA& d = airy_wave_data(airy);
  EXPECT_TRUE(iwave_present(airy));
  EXPECT_EQ(iwave_elevation(p, 0.3f, airy), inc_elevation_airy(d, p, 0.3f));
  float eta, vel[3], acc[3];
  iwave_elev_vel_acc(p, 0.3f, airy, eta, vel, acc);
  float v2[3], a2[3];
  inc_vel_acc_airy(d, p, 0.3f, v2, a2);
  EXPECT_NEAR(vel[2], v2[2], 4 * eps * 0.05f);
  EXPECT_NEAR(acc[0], a2[0], 4 * eps * 0.1f);
}

}  // namespace
}  // namespace tavik::waves
