// The Morison model against truths that do not come from it: Morison's
// equation on fixed vertical cylinders in deep-water Airy waves integrated in
// closed form (Morison et al. 1950; linear wave kinematics u = A w e^{kz}
// cos psi, du/dt = A w^2 e^{kz} sin psi with eta = A cos psi), the pressure
// of linear theory on a pressure area, Archimedes on a horizontal member in
// calm water, the parallel-axis theorem for the added mass, and stiffness
// matrices against finite-difference Jacobians of exact spring forces. The
// beam model is a finite-element card file written card by card.

#include "solve/morison/morison_model.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "platform/system_info.hpp"
#include "platform/threads.hpp"
#include "runtime/format.hpp"
#include "runtime/units.hpp"
#include "solve/morison/tests/morison_cards.hpp"
#include "solve/waves/airy/airy_wave.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/toolkit/tests/toolkit_test_support.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using support::toolkit_testing::log_unit;
using support::toolkit_testing::ToolkitTest;

// ---- the beam model: a card file of the test's own ------------------------------

using morison_cards::FeBeam;
using morison_cards::FeNode;

constexpr double L_ref = 10.0;  // ALENGTH [m]

// Three vertical cylinders (one submerged, two piercing), one horizontal
// member, and the nodes of a pressure area, a tendon and an anchor.
const std::vector<FeNode> nodes{{101, 0, 0, -30},     {102, 0, 0, -5},     {103, 20, 0, -30},
                                {104, 20, 0, 5},      {105, -15, 5, -30},  {106, -15, 5, 5},
                                {107, -10, -10, -10}, {108, 10, -10, -10}, {109, 0, 10, -8},
                                {110, 5, -5, -2},     {111, -5, -5, -2},   {112, -5, -25, -2}};
const std::vector<FeBeam> beams{{1, 2, 1, 1}, {3, 4, 2, 1}, {5, 6, 1, 1}, {7, 8, 3, 2}};

std::string model_file(const std::vector<FeBeam>& bs, bool with_unit_vectors = true) {
  return morison_cards::beam_model(nodes, bs, with_unit_vectors);
}

// Sections: D for Keulegan-Carpenter numbers 2 pi A / D of about 5 and 30 at
// A = 1 m, and the horizontal member's.
constexpr double A_wave = 1.0;  // [m]
const double D_kc5 = 2 * M_PI * A_wave / 5, D_kc30 = 2 * M_PI * A_wave / 30, D_horizontal = 1.0;
constexpr double CD = 1.0, CA = 1.0;  // C_M = 1 + C_A = 2
constexpr int nsub_kc5 = 24, nsub_kc30 = 40;

void fill_input(input::TavikInp& inp) {
  inp.MOR_PATH = rt::fixed("", 200);
  inp.MOR_TOPSEL = 1;
  inp.M2D_NSECT = 3;
  const double D[3]{D_kc5, D_kc30, D_horizontal};
  const int nsub[3]{nsub_kc5, nsub_kc30, 4};
  for (int s = 1; s <= 3; ++s) {
    inp.M2D_SREF(s) = s, inp.M2D_NSUB(s) = nsub[s - 1],
    inp.M2D_DIAM(s) = static_cast<float>(D[s - 1]);
    inp.M2D_CD_KSI(s) = inp.M2D_CD_ETA(s) = static_cast<float>(CD);
    inp.M2D_CA_KSI(s) = inp.M2D_CA_ETA(s) = static_cast<float>(CA);
  }
  inp.PAE_NELEM = 1;
  inp.PAE_NODE_NO(1) = 109, inp.PAE_X(1) = 0, inp.PAE_Y(1) = 10, inp.PAE_Z(1) = -7,
  inp.PAE_DIAM(1) = 2;
  inp.TLP_NELEM = 1;
  inp.TLP_NOD(1) = 110, inp.TLP_LENGTH(1) = 50, inp.TLP_OFFSETX(1) = 3, inp.TLP_OFFSETY(1) = 4;
  inp.TLP_PRETEN(1) = 2.0e6f, inp.TLP_K(1) = 1.0e7f;
  inp.ANC_NELEM = 1;
  inp.ANC_FNOD(1) = 111, inp.ANC_WNOD(1) = 112, inp.ANC_IN(1) = 30, inp.ANC_X(1) = 90;
  inp.ANC_PRETEN(1) = 1.0e6f, inp.ANC_KH(1) = 5.0e5f, inp.ANC_KV(1) = 2.0e5f;
}

constexpr float rho = 1025.0f, grav = 9.81f;

// A short-crested deep-water Airy sea of ncomp components (directions and
// phases spread, total amplitude about 0.1), evaluated at time t.
IWAVE_REC short_crested_sea(int32_t ncomp, float t) {
  using namespace waves;
  IWAVE_REC rec;
  tavik::waves::select_wave_model(rec, 3);
  AIRY_WAVE_DATA& d = airy_wave_data(rec);
  airy_allocate(d, ncomp, false);
  for (int32_t i = 1; i <= ncomp; ++i) {
    const float w = 0.7f + 0.05f * float(i);
    d.amp(i) = 0.1f / std::sqrt(float(ncomp)), d.omega(i) = w, d.wave_k(i) = w * w;
    d.phase(i) = 0.37f * float(i), d.beta(i) = 0.2f * float(i);
    d.cos_beta(i) = std::cos(d.beta(i)), d.sin_beta(i) = std::sin(d.beta(i));
  }
  airy_set_coefficients(d);
  airy_ramp_off(d);
  iwave_update(t, rec);
  return rec;
}

class MorisonModel : public ToolkitTest {
 protected:
  MorisonModel() : inp(std::make_unique<input::TavikInp>()) {
    auto& sc = input::solver_input_scalars;
    sc.MORISONABSTOL = 0.001f, sc.MORISONMINITER = 20, sc.DEBUGLOG = false, sc.SEA_DEPTH = -1.0f,
    sc.WAVE_Z = false;
    fill_input(*inp);
  }
  ~MorisonModel() override { free_morison_model(mor); }

  // Builds the model from the card file; the stop status (testing::no_stop when it returns).
  int32_t build(const std::string& fem) {
    testing::write_file("T1.FEM", fem);
    return testing::stop_status(
        [&] { init_morison_model(log_unit, 18, {}, grav, rho, float(L_ref), *inp, mor); });
  }
  std::unique_ptr<input::TavikInp> inp;
  MORISON_DATA mor;  // the model of the test
};

// ---- build -------------------------------------------------------------------------

TEST_F(MorisonModel, BuildsElementsFractionsVolumeAndConvertsTheInputOnce) {
  ASSERT_EQ(build(model_file(beams)), testing::no_stop) << log_text();
  const MORISON_DATA& m = mor;
  EXPECT_EQ(m.mor_nnode, 12);
  EXPECT_EQ(m.mor_nelem, 2 * nsub_kc5 + nsub_kc30 + 4);
  EXPECT_EQ(m.mor_beam_type, 0);
  EXPECT_EQ(m.mor_nbnode, 8);
  EXPECT_FLOAT_EQ(inp->M2D_DIAM(2), float(D_kc30 / L_ref));
  EXPECT_FLOAT_EQ(inp->ANC_X(1), 3.1415927f / 2);
  // The pressure area's point 1 m above its node, scaled like the node: its
  // direction is straight up.
  EXPECT_NEAR(m.pae_normal(3, 1), 1.0f, 1e-6f);
  EXPECT_NEAR(m.pae_normal(2, 1), 0.0f, 1e-6f);
  // The volume below z = 0 at rest: sum of pi D^2 / 4 times the wetted
  // length, over ALENGTH^3.
  const double wet_volume = M_PI / 4 *
                            (D_kc5 * D_kc5 * 25 + D_kc30 * D_kc30 * 30 + D_kc5 * D_kc5 * 30 +
                             D_horizontal * D_horizontal * 20);
  EXPECT_NEAR(m.mor_volume, wet_volume / std::pow(L_ref, 3),
              4e-6 * m.mor_volume);  // float sums over the elements: ~32 float epsilons
  EXPECT_TRUE(log_has("The initial displacement from Morison model is")) << log_text();
  // The piercing beam of 35 m in 40 elements of 0.875 m: 34 wet, one cut at
  // 2/7 of its length, five dry; wetted middles on the wet side.
  int wet = 0, dry = 0, cut = 0;
  for (int32_t e = 1; e <= m.mor_nelem; ++e) {
    if (m.mor_elem_beam(1, e) != 2) continue;
    const float f = m.mor_wet_fraction(e);
    if (f == 1.0f)
      ++wet;
    else if (f == 0.0f)
      ++dry;
    else {
      ++cut;
      EXPECT_NEAR(f, 2.0f / 7.0f,
                  1e-5f);  // the float cut of an element: ~80 float epsilons of 0.29
      EXPECT_LT(m.mor_wet_mid_body(3, e), 0.0f);
    }
  }
  EXPECT_EQ(wet, 34);
  EXPECT_EQ(cut, 1);
  EXPECT_EQ(dry, 5);
  // Tendon: bottom point below the top by sqrt(L^2 - offsets^2).
  EXPECT_NEAR(m.tlp_anchor(3, 1), float((-2 - std::sqrt(2500.0 - 25.0)) / L_ref), 1e-5f);
}

TEST_F(MorisonModel, InputThatWouldReadNodeZeroOrDivideByZeroIsAnError) {
  struct Case {
    const char* what;
    std::function<void(input::TavikInp&)> change;
    std::vector<FeBeam> beams;
    bool unit_vectors;
    const char* message;
  };
  const std::vector<FeBeam> no_transno{{1, 2, 1, 0}};
  const std::vector<FeBeam> no_geono{{1, 2, 0, 1}};
  const Case cases[] = {
      {"pressure area on no model node", [](input::TavikInp& i) { i.PAE_NODE_NO(1) = 999; }, beams,
       true, "Node reference no. not found for pressure area element 1 (PAE_NODE_NO = 999)!"},
      {"pressure area repeating a node",
       [](input::TavikInp& i) {
         i.PAE_NELEM = 2, i.PAE_NODE_NO(2) = 109, i.PAE_Z(2) = -7, i.PAE_Y(2) = 10,
         i.PAE_DIAM(2) = 1;
       },
       beams, true, "Pressure area element 2 (PAE_NODE_NO = 109) repeats the node of element 1!"},
      {"no sub-elements", [](input::TavikInp& i) { i.M2D_NSUB(2) = 0; }, beams, true,
       "Section 2 (M2D_SREF = 2) must have M2D_NSUB of at least 1!"},
      {"tendon offset beyond its length", [](input::TavikInp& i) { i.TLP_OFFSETX(1) = 60; }, beams,
       true, "The offset of tendon 1 is not shorter than its length!"},
      {"beam without transformation number", [](input::TavikInp&) {}, no_transno, true,
       "Beam element 1 has no transformation number (TRANSNO)!"},
      {"beam without unit-vector record", [](input::TavikInp&) {}, beams, false,
       "Beam element 1: no GUNIVEC record for its transformation number 1!"},
      {"beam without geometry number", [](input::TavikInp&) {}, no_geono, true,
       "Beam element 1 has no geometry number (GEONO)!"},
      {"empty model",
       [](input::TavikInp& i) { i.M2D_NSECT = i.PAE_NELEM = i.ANC_NELEM = i.TLP_NELEM = 0; }, beams,
       true, "No Anchor or TLP element defined! Blank Morison element."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::toolkit_testing::reset_toolkit_state();
    free_morison_model(mor);
    *inp = input::TavikInp{};
    fill_input(*inp);
    c.change(*inp);
    EXPECT_EQ(build(model_file(c.beams, c.unit_vectors)), support::error_stop_status);
    EXPECT_TRUE(log_has(c.message)) << log_text();
    EXPECT_TRUE(log_has("ERROR: Detected in initialization of Morison model:"));
  }
}

// ---- loads of an evaluation --------------------------------------------------------

// Deep water, one component of non-dimensional frequency 1 (k = 1: a wave
// length of 2 pi ALENGTH), amplitude A, heading along x.
IWAVE_REC airy_wave(double A) {
  using namespace waves;
  IWAVE_REC rec;
  tavik::waves::select_wave_model(rec, 3);
  AIRY_WAVE_DATA& d = airy_wave_data(rec);
  airy_allocate(d, 1, false);
  d.amp(1) = float(A), d.omega(1) = 1, d.wave_k(1) = 1, d.phase(1) = 0.3f, d.beta(1) = 0;
  d.cos_beta(1) = 1, d.sin_beta(1) = 0;
  airy_set_coefficients(d);
  airy_ramp_off(d);
  return rec;
}

struct BeamLoad {
  double Fx = 0, wet_length = 0;
};
BeamLoad beam_load(const MORISON_DATA& m, int32_t beam) {
  BeamLoad b;
  for (int32_t e = 1; e <= m.mor_nelem; ++e) {
    if (m.mor_elem_beam(1, e) != beam) continue;
    b.Fx += m.mor_load_total(1, e);
    const int32_t k = m.mor_elem_beam(1, e);
    const double len = std::abs(m.mor_node_body(3, m.mor_beam_nodes(2, k)) -
                                m.mor_node_body(3, m.mor_beam_nodes(1, k)));
    b.wet_length += std::abs(m.mor_wet_fraction(e)) * len / (beam == 2 ? nsub_kc30 : nsub_kc5);
  }
  return b;
}

TEST_F(MorisonModel, VerticalCylindersInAiryWavesFollowMorisonsEquationInClosedForm) {
  ASSERT_EQ(build(model_file(beams)), testing::no_stop) << log_text();
  const double A = A_wave / L_ref, k = 1, w = 1;
  IWAVE_REC rec = airy_wave(A);
  struct Cylinder {
    int beam;
    double x, D, z1, z2;  // non-dimensional; z2 > 0: piercing, cut at eta
  };
  const Cylinder cyl[] = {{1, 0, D_kc5 / L_ref, -3, -0.5},
                          {2, 2, D_kc30 / L_ref, -3, 0.5},
                          {3, -1.5, D_kc5 / L_ref, -3, 0.5}};
  for (const Cylinder& c : cyl) {
    SCOPED_TRACE(::testing::Message() << "beam " << c.beam << ", KC " << 2 * M_PI * A / c.D);
    double amplitude = 0;
    std::vector<std::array<double, 3>> rows;  // computed, closed form, wetted-length error
    for (int n = 0; n < 24; ++n) {
      const float t = float(2 * M_PI * n / 24);
      waves::iwave_update(t, rec);
      MorisonMotion mo;
      mo.time = t;
      MORISONFORCES(*inp, mo, rec, 1, mor);
      const double psi = k * c.x - w * t + 0.3, eta = A * std::cos(psi);
      ASSERT_NEAR(waves::iwave_elevation(std::array<float, 3>{float(c.x), 0, 0}.data(), t, rec),
                  eta, 1e-6);
      const double top = c.z2 > 0 ? eta : c.z2;
      const double I1 = (std::exp(k * top) - std::exp(k * c.z1)) / k;
      const double I2 = (std::exp(2 * k * top) - std::exp(2 * k * c.z1)) / (2 * k);
      const double Fx =
          (1 + CA) * M_PI * c.D * c.D / 4 * A * w * w * std::sin(psi) * I1 +
          0.5 * CD * c.D * A * A * w * w * std::cos(psi) * std::abs(std::cos(psi)) * I2;
      const BeamLoad b = beam_load(mor, c.beam);
      rows.push_back({b.Fx, Fx, b.wet_length - (top - c.z1)});
      amplitude = std::max(amplitude, std::abs(Fx));
    }
    for (size_t n = 0; n < rows.size(); ++n) {
      SCOPED_TRACE(::testing::Message() << "phase step " << n);
      // The midpoint rule over 24 to 40 sub-elements misses e^(kz)'s integral by (k h)^2 / 24 ~
      // 5e-4, the wet length's cut at the surface a little more: 0.5% of the force amplitude.
      EXPECT_NEAR(rows[n][0], rows[n][1], 0.005 * amplitude);
      // The wetted length follows eta within the crossing search's tolerance.
      EXPECT_NEAR(rows[n][2], 0.0, 1.01 * input::solver_input_scalars.MORISONABSTOL);
    }
  }
}

TEST_F(MorisonModel, PressureAreaCarriesHydrostaticAndLinearDynamicPressure) {
  ASSERT_EQ(build(model_file(beams)), testing::no_stop) << log_text();
  const double A = A_wave / L_ref, d = 0.8, area = M_PI / 4 * 0.2 * 0.2;
  IWAVE_REC rec = airy_wave(A);
  for (float t : {0.0f, 1.1f, 2.5f, 4.0f}) {
    waves::iwave_update(t, rec);
    MorisonMotion mo;
    mo.time = t;
    MORISONFORCES(*inp, mo, rec, 1, mor);
    const double psi = 0 - t + 0.3;  // the node lies at x = 0
    const double p = d + A * std::exp(-d) * std::cos(psi);
    EXPECT_NEAR(mor.pae_force(3, 1), p * area, 3e-6 * d * area)
        << "t = " << t;  // ~24 float epsilons of the hydrostatic part
    EXPECT_NEAR(mor.pae_force(1, 1), 0.0,
                1e-9);  // a vertical face: only rounding of a zero normal
  }
}

TEST_F(MorisonModel, CalmWaterGivesBuoyancySpringsAndTheSameTotalsOnOneAndEightThreads) {
  ASSERT_EQ(build(model_file(beams)), testing::no_stop) << log_text();
  const IWAVE_REC calm;
  MorisonMotion mo;
  mo.time = 1.0f;
  platform::set_loop_threads(1);
  MORISONFORCES(*inp, mo, calm, 1, mor);
  const Load6 one = mor.mor_load_rhs;
  platform::set_loop_threads(8);
  MORISONFORCES(*inp, mo, calm, 1, mor);
  EXPECT_EQ(mor.mor_load_rhs, one);
  platform::start_threads();
  const MORISON_DATA& m = mor;
  // Archimedes on the horizontal member: V along its local z (up).
  double Fz = 0, Fx = 0;
  for (int32_t e = 1; e <= m.mor_nelem; ++e)
    if (m.mor_elem_beam(1, e) == 4) Fz += m.mor_load_buoy(3, e), Fx += m.mor_load_buoy(1, e);
  EXPECT_NEAR(Fz, M_PI / 4 * 0.1 * 0.1 * 2.0, 1e-7);  // ~8 float epsilons of 0.016
  EXPECT_EQ(Fx, 0.0);
  // The vertical members carry no buoyancy across their axes.
  EXPECT_EQ(m.mor_sum_drag, Load6{});
  // The tendon at its start: the pretension towards its bottom point.
  const float F = grav * rho * float(L_ref * L_ref * L_ref), T = 2.0e6f / F;
  const double Lt = 5.0, dx[3]{-0.3, -0.4, -std::sqrt(25.0 - 0.25)};
  for (int c = 1; c <= 3; ++c)
    EXPECT_NEAR(m.tlp_force_body(c, 1), T * dx[c - 1] / Lt,
                1e-6 * T);  // ~8 float epsilons relative
  // The anchor: pretension along (cos psi cos chi, cos psi sin chi, -sin psi), chi = 90 deg exactly
  // 0 in x.
  const float Ta = 1.0e6f / F;
  EXPECT_EQ(m.anc_force(1, 1), 0.0f);
  EXPECT_NEAR(m.anc_force(2, 1), Ta * std::cos(M_PI / 6), 1e-6 * Ta);  // ~8 float epsilons relative
  EXPECT_NEAR(m.anc_force(3, 1), -Ta * 0.5, 1e-6 * Ta);                // ~8 float epsilons relative
}

// At rest the mean-orientation evaluation is the instantaneous one: the same
// totals, and the nodes stay where the build put them.
TEST_F(MorisonModel, SerialEvaluationOfABodyAtRestGivesTheSameLoads) {
  ASSERT_EQ(build(model_file(beams)), testing::no_stop) << log_text();
  IWAVE_REC rec = airy_wave(A_wave / L_ref);
  waves::iwave_update(2.3f, rec);
  MorisonMotion mo;
  mo.time = 2.3f;
  MORISONFORCES(*inp, mo, rec, 0, mor);
  const Load6 parallel = mor.mor_load_rhs;
  const rt::FArray<float, 2> nodes = mor.mor_node_body;
  morison_forces_serial(*inp, mo, rec, mor);
  for (size_t c = 0; c < 6; ++c)
    EXPECT_NEAR(mor.mor_load_rhs[c], parallel[c],
                1e-6f * (1e-3f + std::abs(parallel[c])));  // float sums in another order
  for (int32_t i = 1; i <= mor.mor_nnode; ++i)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(mor.mor_node_global(c, i), nodes(c, i));
}

// The wave at every wetted middle, however the loop gathers the elements,
// is the wave model's own value at that point, and eight threads give the
// one-thread tables and totals bit for bit: a short component list (summed
// at eight points at once) and a long one. The 92 elements leave a part
// block at the end.
TEST_F(MorisonModel, WaveKinematicsAreThePointValuesAndThreadsChangeNoBit) {
  ASSERT_EQ(build(model_file(beams)), testing::no_stop) << log_text();
  ASSERT_EQ(mor.mor_nelem % 8, 4);
  for (int32_t ncomp : {1, 3, 12}) {
    SCOPED_TRACE(::testing::Message() << ncomp << " components");
    using namespace waves;
    const float t = 1.7f;
    const IWAVE_REC rec = short_crested_sea(ncomp, t);
    MorisonMotion mo;
    mo.time = t;
    mo.v = {0.02f, -0.01f, 0.01f, 0.01f, 0.02f, -0.01f};
    platform::set_loop_threads(8);
    MORISONFORCES(*inp, mo, rec, 1, mor);
    const MORISON_DATA eight = mor;
    platform::set_loop_threads(1);
    MORISONFORCES(*inp, mo, rec, 1, mor);
    platform::start_threads();
    const MORISON_DATA& m = mor;
    EXPECT_EQ(m.mor_load_rhs, eight.mor_load_rhs);
    EXPECT_EQ(m.mor_load_hydro, eight.mor_load_hydro);
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(m.mor_addmass_total(i, j), eight.mor_addmass_total(i, j));
    int32_t wet = 0;
    for (int32_t e = 1; e <= m.mor_nelem; ++e) {
      SCOPED_TRACE(::testing::Message() << "element " << e);
      EXPECT_EQ(m.mor_wet_fraction(e), eight.mor_wet_fraction(e));
      for (int c = 1; c <= 6; ++c) EXPECT_EQ(m.mor_load_drag(c, e), eight.mor_load_drag(c, e));
      if (m.mor_wet_fraction(e) == 0.0f) continue;
      ++wet;
      const float G[3]{m.mor_wet_mid_global(1, e), m.mor_wet_mid_global(2, e),
                       m.mor_wet_mid_global(3, e)};
      float u[3]{}, a[3]{};
      iwave_vel_acc(G, t, u, a, rec);
      // The vector sums add the components in another order: a few roundings
      // of the amplitude A w^2 (at most 0.1 here).
      for (int c = 1; c <= 3; ++c) {
        EXPECT_NEAR(m.mor_water_vel(c, e), u[c - 1], 1e-7);
        EXPECT_NEAR(m.mor_water_acc(c, e), a[c - 1],
                    1e-7);  // ~8 float epsilons of the order-0.01 acceleration
      }
    }
    EXPECT_GT(wet, 40);
    EXPECT_LT(wet, m.mor_nelem);
  }
}

// Each element's rows of the different tables belong together, however the
// loop computes and stores the elements: its loads in body axes are its
// local forces turned with its own axes about its own wetted middle, its
// added-mass matrix is its local added masses moved there, its totals are
// the sums of its parts, its structure velocity is the rigid-body velocity
// at its middle, and a dry element's loads are zero. Blocks of eight wet
// elements, of wet and dry ones and the part block at the end all occur.
TEST_F(MorisonModel, EachElementsRowsBelongTogether) {
  ASSERT_EQ(build(model_file(beams)), testing::no_stop) << log_text();
  IWAVE_REC rec = airy_wave(A_wave / L_ref);
  const float t = 2.3f;
  waves::iwave_update(t, rec);
  MorisonMotion mo;
  mo.time = t;
  mo.v = {0.02f, -0.01f, 0.01f, 0.01f, 0.02f, -0.01f};
  mo.a = {0.01f, 0.03f, -0.02f, 0.005f, -0.01f, 0.02f};
  MORISONFORCES(*inp, mo, rec, 1, mor);
  const MORISON_DATA& m = mor;
  int32_t wet = 0, dry = 0;
  for (int32_t e = 1; e <= m.mor_nelem; ++e) {
    SCOPED_TRACE(::testing::Message() << "element " << e);
    const rt::FArray<float, 2>* loads[5]{&m.mor_load_addmass, &m.mor_load_inertia, &m.mor_load_drag,
                                         &m.mor_load_buoy, &m.mor_load_buoy_body};
    if (m.mor_wet_fraction(e) == 0.0f) {
      ++dry;
      for (const auto* table : loads)
        for (int c = 1; c <= 6; ++c) EXPECT_EQ((*table)(c, e), 0.0f);
      continue;
    }
    ++wet;
    const int32_t b = m.mor_elem_beam(1, e);
    float dP[3], ex[3], ez[3], r[3];
    for (int c = 1; c <= 3; ++c)
      dP[c - 1] =
          m.mor_node_body(c, m.mor_beam_nodes(2, b)) - m.mor_node_body(c, m.mor_beam_nodes(1, b)),
             ez[c - 1] = m.mor_beam_zaxis(c, b), r[c - 1] = m.mor_wet_mid_body(c, e);
    const float len = std::sqrt(dP[0] * dP[0] + dP[1] * dP[1] + dP[2] * dP[2]);
    for (int c = 0; c < 3; ++c) ex[c] = dP[c] / len;
    const rt::FArray<float, 2>* locals[5]{&m.mor_f_addmass_local, &m.mor_f_inertia_local,
                                          &m.mor_f_drag_local, &m.mor_f_buoy_local,
                                          &m.mor_f_buoy_body_local};
    for (int p = 0; p < 5; ++p) {
      const float a[3]{0, (*locals[p])(2, e), (*locals[p])(3, e)};
      float L[6];
      morison_load_to_body(a, r, ex, ez, L);
      for (int c = 1; c <= 6; ++c) EXPECT_EQ((*loads[p])(c, e), L[c - 1]) << "part " << p;
    }
    for (int c = 2; c <= 3; ++c)
      EXPECT_EQ(m.mor_f_sum_local(c, e), m.mor_f_addmass_local(c, e) + m.mor_f_inertia_local(c, e) +
                                             m.mor_f_drag_local(c, e));
    for (int c = 1; c <= 3; ++c)
      EXPECT_EQ(m.mor_load_total(c, e), m.mor_load_addmass(c, e) + m.mor_load_inertia(c, e) +
                                            m.mor_load_drag(c, e) + m.mor_load_buoy(c, e));
    const float am[3]{0, m.mor_addmass_local(2, e), m.mor_addmass_local(3, e)};
    float M[36];
    morison_addmass_6x6(am, r, ex, ez, M);
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) EXPECT_EQ(m.mor_addmass_6x6(i, j, e), M[i - 1 + 6 * (j - 1)]);
    const float w[3]{mo.v[3], mo.v[4], mo.v[5]};
    float wr[3];
    input::cross_product(w, r, wr);
    for (int c = 1; c <= 3; ++c)
      EXPECT_EQ(m.mor_struct_vel(c, e), mo.v[static_cast<size_t>(c - 1)] + wr[c - 1] + 0.0f);
  }
  EXPECT_GT(wet, 40);
  EXPECT_GT(dry, 4);
}

// The element loop in AVX2 vectors and in the portable SSE2 form give the
// same tables and totals bit for bit (a short and a long component list).
TEST_F(MorisonModel, WideAndPortableLanesGiveTheSameValuesBitForBit) {
  if (!platform::cpu_has_avx2_fma()) GTEST_SKIP() << "the processor has no AVX2";
  ASSERT_EQ(build(model_file(beams)), testing::no_stop) << log_text();
  for (int32_t ncomp : {1, 12}) {
    SCOPED_TRACE(::testing::Message() << ncomp << " components");
    using namespace waves;
    const float t = 1.7f;
    const IWAVE_REC rec = short_crested_sea(ncomp, t);
    MorisonMotion mo;
    mo.time = t;
    mo.v = {0.02f, -0.01f, 0.01f, 0.01f, 0.02f, -0.01f};
    mo.a = {0.01f, 0.03f, -0.02f, 0.005f, -0.01f, 0.02f};
    const bool was = set_morison_wide_lanes(true);
    MORISONFORCES(*inp, mo, rec, 1, mor);
    const MORISON_DATA wide = mor;
    set_morison_wide_lanes(false);
    MORISONFORCES(*inp, mo, rec, 1, mor);
    set_morison_wide_lanes(was);
    const MORISON_DATA& m = mor;
    EXPECT_EQ(m.mor_load_rhs, wide.mor_load_rhs);
    const rt::FArray<float, 2> MORISON_DATA::*tables[]{
        &MORISON_DATA::mor_wet_mid_body, &MORISON_DATA::mor_water_vel,
        &MORISON_DATA::mor_struct_acc,   &MORISON_DATA::mor_addmass_local,
        &MORISON_DATA::mor_f_drag_local, &MORISON_DATA::mor_f_sum_local,
        &MORISON_DATA::mor_load_inertia, &MORISON_DATA::mor_load_buoy_body,
        &MORISON_DATA::mor_load_total};
    for (const auto table : tables) {
      const auto &a = m.*table, &b = wide.*table;
      ASSERT_EQ(a.size(), b.size());
      for (size_t k = 0; k < a.size(); ++k) ASSERT_EQ(a.data()[k], b.data()[k]) << "value " << k;
    }
    for (size_t k = 0; k < m.mor_addmass_6x6.size(); ++k)
      ASSERT_EQ(m.mor_addmass_6x6.data()[k], wide.mor_addmass_6x6.data()[k]) << "value " << k;
  }
}

// A model that was never built has no items: an evaluation gives zero
// loads and touches no table.
TEST(MorisonUnbuilt, EvaluationOfNoModelGivesZeroLoads) {
  MORISON_DATA mor;
  const auto inp = std::make_unique<input::TavikInp>();
  MorisonMotion mo;
  mo.time = 1.0f;
  MORISONFORCES(*inp, mo, IWAVE_REC{}, 1, mor);
  morison_forces_serial(*inp, mo, IWAVE_REC{}, mor);
  EXPECT_EQ(mor.mor_load_rhs, Load6{});
  EXPECT_EQ(mor.mor_load_static, Load6{});
}

// ---- sectional loads ---------------------------------------------------------------

TEST_F(MorisonModel, SectionalLoadsOfABoxAroundEverythingAreMinusTheTotal) {
  ASSERT_EQ(build(model_file(beams)), testing::no_stop) << log_text();
  IWAVE_REC rec = airy_wave(A_wave / L_ref);
  waves::iwave_update(0.7f, rec);
  MorisonMotion mo;
  mo.time = 0.7f;
  MORISONFORCES(*inp, mo, rec, 1, mor);
  const float ref[3]{0, 0, 0};
  const LoadBoxPlacement at_rest;
  const float all[6]{-100, 100, -100, 100, -100, 100};
  float S[36];
  morison_section_loads(*inp, mor, ref, 0.0f, all, S, at_rest);
  const Load6& total = mor.mor_load_rhs;  // no added-mass reaction: the body is at rest
  for (int c = 0; c < 6; ++c)
    EXPECT_NEAR(S[c], -total[size_t(c)], 2e-5 * (1e-4 + std::abs(total[size_t(c)])))
        << c;  // float sums over the sections
  // Group 1 is the sum of groups 2 to 6; complementary boxes add up.
  for (int c = 0; c < 6; ++c) {
    float parts = 0;
    for (int g = 2; g <= 6; ++g) parts += S[6 * (g - 1) + c];
    EXPECT_NEAR(S[c], parts, 1e-6f * (1e-3f + std::abs(S[c])));  // float sums in another order
  }
  const float fore[6]{0.5f, 100, -100, 100, -100, 100}, aft[6]{-100, 0.5f, -100, 100, -100, 100};
  float Sf[36], Sa[36];
  morison_section_loads(*inp, mor, ref, 0.0f, fore, Sf, at_rest);
  morison_section_loads(*inp, mor, ref, 0.0f, aft, Sa, at_rest);
  for (int c = 0; c < 36; ++c)
    EXPECT_NEAR(Sf[c] + Sa[c], S[c],
                1e-6f * (1e-3f + std::abs(S[c])));  // float sums in another order
}

// ---- files ---------------------------------------------------------------------------

TEST_F(MorisonModel, GeometryFileGivesElementLengthsInMetresAndTwoRecordsPerAnchor) {
  ASSERT_EQ(build(model_file(beams)), testing::no_stop) << log_text();
  testing::open_output(40, "m_geoMorison");
  write_morison_geometry(*inp, mor, 40, float(L_ref));
  (void)rt::close_unit(40);
  const auto lines = testing::read_lines("m_geoMorison");
  const int32_t ne = mor.mor_nelem;
  ASSERT_EQ(lines.size(), size_t(1 + ne + 1 + 2 + 1));
  std::istringstream head(lines[0]);
  int a = 0, b = 0, c = 0;
  head >> a >> b >> c;
  EXPECT_EQ(a, ne);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, 0);
  std::istringstream second_beam(lines[1 + nsub_kc5]);
  int beam = 0, m = 0, n = 0;
  double len = 0;
  second_beam >> beam >> m >> n >> len;
  EXPECT_EQ(beam, 2);
  EXPECT_EQ(m, nsub_kc30);
  EXPECT_EQ(n, 1);
  EXPECT_NEAR(len, 35.0 / nsub_kc30, 1e-5);  // the record's digits of 0.875
  // An anchor whose second node is missing still gets its two result records.
  mor.anc_node_w(1) = 0;
  testing::open_output(41, "mMorison");
  write_morison_results(mor, rho, grav, float(L_ref), 41, 1.0f);
  (void)rt::close_unit(41);
  EXPECT_EQ(testing::read_lines("mMorison").size(), size_t(1 + ne + 1 + 2 + 1));
}

// ---- element kernels -----------------------------------------------------------------

// The 6 x 6 stiffness is minus the Jacobian of the load (force, moment about
// the body origin, which moves with the body) with respect to the rigid
// displacement (surge, sway, heave, small rotations), by central differences
// in double precision.
void expect_jacobian(const std::function<std::array<double, 6>(const double x[6])>& load,
                     const float M[36], double scale) {
  const double h = 1e-5;
  for (int j = 0; j < 6; ++j) {
    double xp[6]{}, xm[6]{};
    xp[j] = h, xm[j] = -h;
    const auto fp = load(xp), fm = load(xm);
    for (int i = 0; i < 6; ++i)
      // Central differences in double over h: the float loads' rounding over h and truncation
      // h^2, 1e-5 of the stiffness scale.
      EXPECT_NEAR(M[i + 6 * j], -(fp[size_t(i)] - fm[size_t(i)]) / (2 * h), 1e-5 * scale)
          << "(" << i + 1 << ", " << j + 1 << ")";
  }
}

// The point P displaced rigidly by x: P + t + theta x P.
std::array<double, 3> moved(const double P[3], const double x[6]) {
  return {P[0] + x[0] + x[4] * P[2] - x[5] * P[1], P[1] + x[1] + x[5] * P[0] - x[3] * P[2],
          P[2] + x[2] + x[3] * P[1] - x[4] * P[0]};
}
// The load F at the displaced point, its moment about the displaced body origin.
std::array<double, 6> with_moment(const double P[3], const double x[6],
                                  const std::array<double, 3>& F) {
  const double rot[6]{0, 0, 0, x[3], x[4], x[5]};
  const auto r = moved(P, rot);
  return {F[0],
          F[1],
          F[2],
          r[1] * F[2] - r[2] * F[1],
          r[2] * F[0] - r[0] * F[2],
          r[0] * F[1] - r[1] * F[0]};
}

TEST(MorisonKernels, TendonAndAnchorStiffnessAreTheJacobiansOfTheirExactForces) {
  const double B[3]{0.3, -0.2, -6.0}, P[3]{0.7, 0.4, -1.0};
  const double T = 0.8, K = 5.0, L0 = std::sqrt(0.16 + 0.36 + 25.0);
  const float Bf[3]{float(B[0]), float(B[1]), float(B[2])},
      Pf[3]{float(P[0]), float(P[1]), float(P[2])};
  float M[36];
  tendon_stiffness(float(T), float(K), Bf, Pf, M);
  // Tension T + K (s - L0) towards the bottom point.
  expect_jacobian(
      [&](const double x[6]) {
        const auto r = moved(P, x);
        const double d[3]{B[0] - r[0], B[1] - r[1], B[2] - r[2]},
            s = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double tension = T + K * (s - L0);
        return with_moment(P, x, {tension * d[0] / s, tension * d[1] / s, tension * d[2] / s});
      },
      M, K * 10);
  // An anchor: a linear spring at P with pretension F0 = T (cos psi cos chi, cos psi sin chi, -sin
  // psi).
  const double psi = 0.6, chi = 2.1, KH = 3.0, KV = 1.5;
  float F[6];
  anchor_spring(Pf, float(T), float(psi), float(chi), float(KH), float(KV), F, M);
  const double F0[3]{T * std::cos(psi) * std::cos(chi), T * std::cos(psi) * std::sin(chi),
                     -T * std::sin(psi)};
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(F[c], F0[c], 1e-6);  // ~8 float epsilons of the order-1 tension
  expect_jacobian(
      [&](const double x[6]) {
        const auto r = moved(P, x);
        const double d[3]{r[0] - P[0], r[1] - P[1], r[2] - P[2]};
        const double c = std::cos(chi), s = std::sin(chi), dh = c * d[0] + s * d[1];
        return with_moment(P, x, {F0[0] - KH * c * dh, F0[1] - KH * s * dh, F0[2] - KV * d[2]});
      },
      M, KH * 10);
}

TEST(MorisonKernels, SpecialDirectionsAndAddedMassOfAMemberAlongZ) {
  // A vertical tendon: lateral stiffness T/L, axial K.
  const float bottom[3]{0, 0, -4}, top[3]{0, 0, 0};
  float M[36];
  tendon_stiffness(2.0f, 9.0f, bottom, top, M);
  EXPECT_NEAR(M[0], 0.5f, 1e-6f);   // ~8 float epsilons of order 1
  EXPECT_NEAR(M[7], 0.5f, 1e-6f);   // ~8 float epsilons of order 1
  EXPECT_NEAR(M[14], 9.0f, 1e-5f);  // ~8 float epsilons of 9
  // chi = pi/2 in single precision: the x force and every KH cos(chi) term are exactly 0.
  float F[6];
  const float P[3]{1, 2, -3};
  anchor_spring(P, 1.0f, 3.1415927f / 2, 3.1415927f / 2, 2.0f, 1.0f, F, M);
  EXPECT_EQ(F[0], 0.0f);
  EXPECT_EQ(F[1], 0.0f);
  EXPECT_EQ(F[2], -1.0f);
  EXPECT_EQ(M[0], 0.0f);
  EXPECT_EQ(M[6], 0.0f);
  // Added mass of a member along z with C_A rho V across it, at r: A11 = A22
  // = C_A V, A33 = 0, symmetric, moment blocks by the parallel-axis theorem.
  const float ex[3]{0, 0, 1}, ez[3]{1, 0, 0}, r[3]{0.5f, -0.25f, -2.0f}, am[3]{0, 3.0f, 3.0f};
  morison_addmass_6x6(am, r, ex, ez, M);
  EXPECT_FLOAT_EQ(M[0], 3.0f);
  EXPECT_FLOAT_EQ(M[7], 3.0f);
  EXPECT_FLOAT_EQ(M[14], 0.0f);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      EXPECT_NEAR(M[i + 6 * j], M[j + 6 * i], 1e-6f)
          << i << "," << j;  // float symmetry of order-1 terms
  // I_ii = sum over the directions e with mass of m ((r x e)_i)^2.
  EXPECT_NEAR(M[21], 3.0f * (r[2] * r[2]), 1e-5f);
  EXPECT_NEAR(M[28], 3.0f * (r[2] * r[2]), 1e-5f);
  EXPECT_NEAR(M[35], 3.0f * (r[0] * r[0] + r[1] * r[1]), 1e-5f);  // ~8 float epsilons of order 10
  // Local axes: ex -> (1, 0, 0), ez -> (0, 0, 1).
  float v[3]{0, 0, 1};
  morison_to_local(ex, ez, v);
  EXPECT_EQ(v[0], 1.0f);
  float w[3]{1, 0, 0};
  morison_to_local(ex, ez, w);
  EXPECT_EQ(w[2], 1.0f);
}

}  // namespace
}  // namespace tavik::solve
