// The component waves (kind 1), the constant-frequency wave (kind 2), the
// third-order Stokes wave (kind 4) and the extreme wave of a coefficient
// file (kind 6) against independent truths: linear wave theory in closed
// form in double precision (the direct term-by-term Airy sum), the landed
// Airy model with the same components, time derivatives by central
// differences, the third-order dispersion relation A^2 k^3 + k = w^2, and a
// coefficient file written here for a linear deep-water wave, which frames
// spaced dt apart reproduce within the linear-interpolation bound
// (w dt)^2 / 8 of the amplitude.

#include <gtest/gtest.h>
#include <omp.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/units.hpp"
#include "solve/waves/airy/airy_wave.hpp"
#include "solve/waves/airy/component_waves.hpp"
#include "solve/waves/airy/constant_frequency_input.hpp"
#include "solve/waves/airy/constant_frequency_wave.hpp"
#include "solve/waves/extreme/extreme_wave.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/stokes/stokes3_wave.hpp"
#include "solve/waves/tests/linear_wave_reference.hpp"
#include "solve/waves/tests/wave_tolerances.hpp"
#include "testing/test_support.hpp"

namespace tavik::waves {
namespace {

using tolerance::kFloatDegrees;
using tolerance::kFloatPhase;

using solve::reference::Component;
using solve::reference::linear_wave;
using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;
constexpr double eps = std::numeric_limits<float>::epsilon();

void depth(float h, bool wave_z = false) {
  input::solver_input_scalars.SEA_DEPTH = h;
  input::solver_input_scalars.WAVE_Z = wave_z;
}

solve::IWAVE_REC rec_of(int32_t kind) {
  solve::IWAVE_REC r;
  waves::select_wave_model(r, kind);
  return r;
}

// The call stops the run with the status and the line in the listing; the
// wave-input unit it leaves open is released.
void expect_stop(const std::function<void()>& f, const std::string& line, int status = 2) {
  CapturedUnit listing(6, "stop_listing");
  EXPECT_EQ(stop_status(f), status);
  (void)rt::close_unit(74);
  EXPECT_TRUE(any_line_has(listing.lines(), line)) << line;
}

// ---- kind 2 ---------------------------------------------------------------------

// Headings of n components each, w_j = w1 + (j - 1) dw, k = w^2, with
// amplitudes and phases drawn at random; returns the components as the
// model holds them.
std::vector<Component> set_up_cw(IWAVE_CONST_OMEGA& d,
                                 const std::vector<std::pair<double, int32_t>>& headings, float w1,
                                 float dw) {
  int32_t nmax = 0;
  for (const auto& h : headings) nmax = std::max(nmax, h.second);
  cw_allocate(d, nmax, static_cast<int32_t>(headings.size()));
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> A(0.001f, 0.02f), E(-3.0f, 3.0f);
  std::vector<Component> cs;
  for (size_t i = 0; i < headings.size(); ++i) {
    const int32_t h = static_cast<int32_t>(i) + 1, n = headings[i].second;
    const float b = static_cast<float>(headings[i].first * M_PI / 180);
    d.cosb_cw(h) = std::cos(b), d.sinb_cw(h) = std::sin(b);
    cw_set_heading_constants(d, h, w1, n >= 2 ? dw : 0.0f, n);
    for (int32_t j = 1; j <= n; ++j) {
      d.amp_cw(j, h) = A(gen), d.phase_cw(j, h) = E(gen);
      const double w = static_cast<float>(j - 1) * dw + w1;
      // The heading as the model holds it: atan2 of its sine and cosine.
      cs.push_back({d.amp_cw(j, h), w, w * w,
                    std::atan2(double(d.sinb_cw(h)), double(d.cosb_cw(h))), d.phase_cw(j, h)});
    }
  }
  inc_ramp_cw(d, 0, 0.0f, 1.0f);
  return cs;
}

TEST(ConstantFrequencyWave, EqualsTheDirectAirySum) {
  depth(-1);
  const solve::IWAVE_REC rec = rec_of(2);
  IWAVE_CONST_OMEGA& d = const_omega_wave_data(rec);
  for (const int32_t n : {2, 3, 64, 512}) {
    const float w1 = 0.4f, dw = 1.2f / static_cast<float>(n);
    const auto cs = set_up_cw(d, {{0.0, n}, {30.0, n}, {135.0, n}}, w1, dw);
    double sa = 0, saw = 0, saw2 = 0, sak = 0;
    double kmax = 0;
    for (const auto& c : cs)
      sa += c.A, saw += c.A * c.w, saw2 += c.A * c.w * c.w, sak += c.A * c.k,
          kmax = std::max(kmax, c.k);
    for (const float t : {0.0f, 3.7f}) {
      PREP_WAVES_TIME_CW(d, t);
      for (const auto& p : std::vector<std::array<float, 3>>{
               {0.f, 0.f, 0.f}, {1.5f, -0.7f, -0.2f}, {-2.f, 1.f, -1.f}}) {
        SCOPED_TRACE("n = " + std::to_string(n) + ", t = " + std::to_string(t) +
                     ", x = " + std::to_string(p[0]));
        const auto r = linear_wave(cs, -1, p[0], p[1], p[2], t);
        const auto s = linear_wave(cs, -1, p[0], p[1], 0.0, t);
        // Float rounding of every term and of the recurrence, which grows
        // with n and with the phase k x carried by the exponentials.
        const double f = 8 * eps * n * (1 + kmax * (std::abs(p[0]) + std::abs(p[1])) + kmax * 3.7);
        EXPECT_NEAR(inc_elevation_cw(d, p.data()), s.eta, f * sa);
        EXPECT_NEAR(iwave_potential(p.data(), t, rec), r.phi, f * sa);
        float phit = 0, v[3], a[3], g[2], eta = 0, v0[3];
        inc_dphidt_velocity_cw(d, p.data(), phit, v);
        EXPECT_NEAR(phit, r.phi_t, f * sa);
        EXPECT_NEAR(v[0], r.u, f * saw);
        EXPECT_NEAR(v[1], r.v, f * saw);
        EXPECT_NEAR(v[2], r.w, f * saw);
        iwave_velocity(v, p.data(), t, rec);
        EXPECT_NEAR(v[0], r.u, f * saw);
        EXPECT_NEAR(v[2], r.w, f * saw);
        iwave_acceleration(a, p.data(), t, rec);
        EXPECT_NEAR(a[0], r.ax, f * saw2);
        EXPECT_NEAR(a[1], r.ay, f * saw2);
        EXPECT_NEAR(a[2], r.az, f * saw2);
        inc_elev_grad_cw(d, p[0], p[1], eta, g, v0);
        EXPECT_NEAR(eta, s.eta, f * sa);
        EXPECT_NEAR(g[0], s.gx, f * sak);
        EXPECT_NEAR(g[1], s.gy, f * sak);
        EXPECT_NEAR(v0[2], s.w, f * saw);
      }
    }
  }
}

TEST(ConstantFrequencyWave, OneComponentEmptyHeadingRampAndWaveZ) {
  IWAVE_CONST_OMEGA d;
  depth(-1, true);
  // A heading of one component is its single Airy term; an empty heading adds nothing.
  const auto cs = set_up_cw(d, {{20.0, 1}, {80.0, 0}}, 0.8f, 0.0f);
  ASSERT_TRUE(inc_present_cw(d));
  PREP_WAVES_TIME_CW(d, 1.3f);
  const float p[3] = {0.6f, 0.2f, 0.5f};  // above z = 0: WAVE_Z takes z = 0
  const auto r = linear_wave(cs, -1, p[0], p[1], 0.0, 1.3);
  float phit, v[3];
  inc_dphidt_velocity_cw(d, p, phit, v);
  EXPECT_NEAR(inc_elevation_cw(d, p), r.eta, 8 * eps * cs[0].A);
  EXPECT_NEAR(phit, r.phi_t, 8 * eps * cs[0].A);
  EXPECT_NEAR(v[2], r.w, 8 * eps * cs[0].A);
  // Ramp on at t = 0: no wave; at the end of the ramp the full wave.
  inc_ramp_cw(d, 1, 0.0f, 5.0f);
  PREP_WAVES_TIME_CW(d, 0.0f);
  EXPECT_EQ(inc_elevation_cw(d, p), 0.0f);
  inc_ramp_cw(d, 1, 5.0f, 5.0f);
  EXPECT_EQ(d.amp_ramped_cw(1, 1), d.amp_cw(1, 1));
  // Only empty headings: no wave present.
  set_up_cw(d, {{0.0, 0}}, 0.8f, 0.0f);
  EXPECT_FALSE(inc_present_cw(d));
  PREP_WAVES_TIME_CW(d, 1.0f);
  EXPECT_EQ(inc_elevation_cw(d, p), 0.0f);
}

TEST(ConstantFrequencyWave, BlockFormEqualsTheOnePointFormBitForBit) {
  IWAVE_CONST_OMEGA d;
  depth(-1, true);
  set_up_cw(d, {{10.0, 64}, {100.0, 3}}, 0.45f, 0.015f);
  PREP_WAVES_TIME_CW(d, 2.2f);
  float x[cw_block], y[cw_block], z[cw_block];
  for (int l = 0; l < cw_block; ++l)
    x[l] = 0.3f * l - 1.0f, y[l] = 0.1f * l, z[l] = 0.05f - 0.07f * l;
  CwPointSums b;
  cw_dphidt_velocity_block(d, x, y, z, b);
  for (int l = 0; l < cw_block; ++l) {
    const float p[3] = {x[l], y[l], z[l]};
    float dphidt, v[3];
    inc_dphidt_velocity_cw(d, p, dphidt, v);
    EXPECT_EQ(b.dphidt[l], dphidt);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(b.vel[c][l], v[c]);
  }
  cw_elev_grad_block(d, x, y, b);
  for (int l = 0; l < cw_block; ++l) {
    float e, g[2], v[3];
    inc_elev_grad_cw(d, x[l], y[l], e, g, v);
    EXPECT_EQ(b.eta[l], e);
    EXPECT_EQ(b.grad[0][l], g[0]);
    EXPECT_EQ(b.grad[1][l], g[1]);
    EXPECT_EQ(b.vel[2][l], v[2]);
  }
  cw_elevation_block(d, x, y, b);
  for (int l = 0; l < cw_block; ++l) {
    const float p[3] = {x[l], y[l], 0.0f};
    EXPECT_EQ(b.eta[l], inc_elevation_cw(d, p));
  }
}

// The headings are shared among the threads and their sums added in one
// order: on four threads every evaluation gives the same bits, whichever
// thread ends first.
TEST(ConstantFrequencyWave, SeveralHeadingsOnSeveralThreadsGiveTheSameBitsEveryTime) {
  depth(-1);
  const solve::IWAVE_REC rec = rec_of(2);
  IWAVE_CONST_OMEGA& d = const_omega_wave_data(rec);
  set_up_cw(d,
            {{0.0, 32},
             {20.0, 32},
             {45.0, 32},
             {90.0, 32},
             {135.0, 32},
             {160.0, 32},
             {200.0, 32},
             {300.0, 32}},
            0.4f, 0.02f);
  PREP_WAVES_TIME_CW(d, 1.7f);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(4);
  const float p[3] = {1.5f, -0.7f, -0.2f};
  float v1[3], a1[3];
  iwave_velocity(v1, p, 1.7f, rec);
  iwave_acceleration(a1, p, 1.7f, rec);
  for (int again = 0; again < 200; ++again) {
    float v[3], a[3];
    iwave_velocity(v, p, 1.7f, rec);
    iwave_acceleration(a, p, 1.7f, rec);
    ASSERT_TRUE(std::memcmp(v, v1, sizeof v) == 0 && std::memcmp(a, a1, sizeof a) == 0)
        << "evaluation " << again;
  }
  omp_set_num_threads(threads);
}

CwInput cw_input(const std::string& file, float L = 100.0f) {
  CwInput in;
  in.IWAVE_FILE = file;
  in.GRAV = 9.81f, in.ALENGTH = L;
  return in;
}

TEST(ConstantFrequencyInput, ComponentFileForms) {
  TempWorkdir wd("cw_forms");
  CapturedUnit listing(6, "listing");
  depth(-1);
  IWAVE_CONST_OMEGA d;
  const float c = std::sqrt(100.0f / 9.81f);
  // Component list with marker: headings 30, 30, 0, 0 make two headings of two.
  write_file("v2.dat", "V2\n1 0 1 0\n4\n10.0 1.0 30 0\n5.0 2.0 30 90\n10.0 1.0 0 0\n5.0 0.5 0 0\n");
  get_waves_cw(d, cw_input("v2.dat"));
  ASSERT_EQ(d.nhead_cw, 2);
  EXPECT_EQ(d.ncomp_cw(1), 2);
  EXPECT_NEAR(d.omega1_cw(1), 2 * M_PI / 10 * c, 4 * eps);
  EXPECT_NEAR(d.domega_cw(2), (2 * M_PI / 5 - 2 * M_PI / 10) * c, 8 * eps);
  EXPECT_FLOAT_EQ(d.amp_cw(2, 1), 0.02f);
  EXPECT_NEAR(d.phase_cw(2, 1), M_PI / 2, 4 * eps);
  EXPECT_NEAR(d.cosb_cw(1), std::cos(M_PI / 6), 4 * eps);
  EXPECT_TRUE(any_line_has(listing.lines(), "WAVE INFORMATION"));
  // Frequency range: two headings of three components, 0.5 to 1.5 rad/s.
  write_file("v3.dat", " v3 \n3 2\n0.5 1.5\n0\n1 0\n1 0\n1 0\n90\n2 0\n2 0\n2 0\n");
  get_waves_cw(d, cw_input("v3.dat"));
  ASSERT_EQ(d.nhead_cw, 2);
  EXPECT_NEAR(d.domega_cw(2), 0.5 * c, 8 * eps);
  EXPECT_NEAR(d.sinb_cw(2), 1.0, 4 * eps);
  // Period range: one heading of four components and one of two.
  write_file("v4.dat", "V4\n2\n0\n5 10\n4\n1 0\n1 0\n1 0\n1 0\n45\n8 8\n2\n1 0\n1 0\n");
  get_waves_cw(d, cw_input("v4.dat"));
  ASSERT_EQ(d.nhead_cw, 2);
  EXPECT_EQ(d.ncomp_cw(1), 4);
  EXPECT_NEAR(d.omega1_cw(1), 2 * M_PI / 10 * c, 4 * eps);
  EXPECT_NEAR(d.domega_cw(1), (2 * M_PI / 5 - 2 * M_PI / 10) / 3 * c, 8 * eps);
  EXPECT_EQ(d.domega_cw(2), 0.0f);
  // Count first, without marker.
  write_file("v0.dat", "2\n10.0 1.0 0 0\n5.0 1.0 0 0\n");
  get_waves_cw(d, cw_input("v0.dat"));
  EXPECT_EQ(d.nhead_cw, 1);
  EXPECT_EQ(d.ncomp_cw(1), 2);
}

TEST(ConstantFrequencyInput, FaultsStopNamingTheFile) {
  TempWorkdir wd("cw_faults");
  depth(-1);
  IWAVE_CONST_OMEGA d;
  struct Case {
    const char* text;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"", "Not able to read the first record of the file bad.dat"},
      {"V2\n1 0 1 0\nx\n", "the number of wave components (record 3) of the file bad.dat"},
      {"V2 more\n", "requires V2 (or v2) at the first line:"},
      {"V2\n1 0 1 0\n0\n",
       "ERROR: Calm sea can not be simulated with user specified wave components."},
      {"V2\n1 0 1 0\n3\n10 1 0 0\n5 1 0 0\n",
       "ERROR: The input numbers of wave component is not consistent."},
      {"3\n10 1 0 0\n8 1 0 0\n5 1 0 0\n",
       "ERROR: The input frequency interval is expected to be the same."},
      {"V4\n1\n0\n-5 10\n2\n1 0\n1 0\n", "Error: The given period should not be negative."},
      {"V4\n1\n0\n5 10\n3\n1 0\n1 0\n",
       "ERROR: The input numbers of wave component is not consistent."},
      {"V3\n2 1\n1.5 0.5\n0\n1 0\n1 0\n",
       "Error: The given maximum frequency should be larger than the minimum."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write_file("bad.dat", c.text);
    expect_stop([&] { get_waves_cw(d, cw_input("bad.dat")); }, c.line);
  }
  expect_stop([&] { get_waves_cw(d, cw_input("0")); },
              "Error: This wave model only supports input through a file.");
}

// A record of 400 samples of 0.5 s (T = 200 s) heading 30 degrees holding
// A = 1 m on bin 20 (10 s) and A = 0.5 m at phase 45 degrees on bin 25
// (8 s): the analysis gives 200 components on the step 2 pi/T, those two
// with their amplitudes and phases, the others nought.
TEST(ConstantFrequencyInput, ElevationRecord) {
  TempWorkdir wd("cw_record");
  CapturedUnit listing(6, "listing");
  depth(-1);
  std::string rec = "0 0 0\n30.0\n0.0 0.0\n0\n";
  for (int i = 0; i < 400; ++i) {
    const double t = 0.5 * i;
    rec +=
        std::to_string(t) + " " +
        std::to_string(std::cos(2 * M_PI / 10 * t) + 0.5 * std::cos(M_PI / 4 - 2 * M_PI / 8 * t)) +
        "\n";
  }
  write_file("rec.dat", rec);
  CwInput in = cw_input("0");
  in.IWAVELEV_FILE = "rec.dat";
  IWAVE_CONST_OMEGA d;
  get_waves_cw(d, in);
  const double c = std::sqrt(100.0 / 9.81);
  ASSERT_EQ(d.nhead_cw, 1);
  ASSERT_EQ(d.ncomp_cw(1), 200);
  EXPECT_NEAR(d.omega1_cw(1), 2 * M_PI / 200 * c, 4 * eps);
  EXPECT_NEAR(d.domega_cw(1), 2 * M_PI / 200 * c, 8 * eps);
  EXPECT_EQ(d.heading_cw(1), 30.0f);
  EXPECT_NEAR(d.cosb_cw(1), std::cos(M_PI / 6), 4 * eps);
  // Six decimals in the record: amplitudes within 1e-6 m.
  for (int j = 1; j <= 200; ++j) {
    const double a = j == 20 ? 1.0 : j == 25 ? 0.5 : 0.0;
    EXPECT_NEAR(d.amp_cw(j, 1) * 100.0, a, 2e-6) << "component " << j;
  }
  EXPECT_NEAR(std::remainder(d.phase_cw(20, 1), 2 * M_PI), 0.0, kFloatPhase);
  EXPECT_NEAR(d.phase_cw(25, 1), M_PI / 4, kFloatPhase);
  EXPECT_TRUE(any_line_has(listing.lines(), "WAVE INFORMATION"));
  // The marine simulator's record (samples only) without its heading file
  // takes the run's first heading, 30 degrees.
  write_file("vrem.dat", rec.substr(rec.find("0.000000 ")));
  CwInput vrem = cw_input("0");
  vrem.IWAVELEVVREM_FILE = "vrem.dat";
  vrem.first_heading = static_cast<float>(M_PI / 6);
  get_waves_cw(d, vrem);
  ASSERT_EQ(d.ncomp_cw(1), 200);
  EXPECT_NEAR(d.heading_cw(1), 30.0, kFloatDegrees);
  EXPECT_NEAR(d.amp_cw(25, 1) * 100.0, 0.5, 2e-6);
  EXPECT_NEAR(d.phase_cw(25, 1), M_PI / 4, kFloatPhase);
  // Forced motion refuses a record before reading it.
  in.MODE = 1;
  expect_stop([&] { get_waves_cw(d, in); },
              "Error: It is not allowed to run forced motion with user given wave elevations.");
}

TEST(ConstantFrequencyInput, SeaFile) {
  TempWorkdir wd("cw_sea");
  depth(-1);
  IWAVE_CONST_OMEGA d;
  CwInput in = cw_input("0");
  in.IROTAVOSEA_FILE = "waves.SEA";
  write_file("waves.SEA",
             "funit  rad/s\ndunit  deg\ndconv  cart\ncomponents\n0.5 1.0 90 0.0\n1.0 1.0 90 0.0\n");
  get_waves_cw(d, in);
  ASSERT_EQ(d.ncomp_cw(1), 2);
  EXPECT_NEAR(d.heading_cw(1), 1.5 * M_PI, 8 * eps);  // cartesian 90 degrees: 270
  EXPECT_NEAR(d.domega_cw(1), 0.5 * std::sqrt(100 / 9.81), 8 * eps);
  EXPECT_NEAR(d.phase_cw(2, 1), 2 * M_PI, 8 * eps);
  // A keyword record between the component records is refused, naming the record.
  write_file("waves.SEA",
             "funit  rad/s\ndunit  deg\ndconv  cart\ncomponents\n0.5 1.0 90 0.0\nphase x\n1.0 1.0 "
             "90 0.0\n");
  expect_stop([&] { get_waves_cw(d, in); }, "record 6 of the SEA file waves.SEA");
  // This wave is long-crested: every component runs in the first one's direction.
  write_file("waves.SEA",
             "funit  rad/s\ndunit  deg\ndconv  cart\ncomponents\n0.5 1.0 90 0.0\n1.0 1.0 80 0.0\n");
  expect_stop([&] { get_waves_cw(d, in); },
              "ERROR: Only long crested wave is supported if iwave_model=2");
  write_file("waves.SEA", "funit  Hz\ndconv  cart\ncomponents\n0.5 1.0 90 0.0\n");
  expect_stop([&] { get_waves_cw(d, in); }, " Error: dunit can not be found in SEA file.", 6);
}

// ---- kind 1 ---------------------------------------------------------------------

struct NamelistComponents {
  rt::FArray<float, 1> beta, amp, omega, omega_e, phase, k;
};

// Components at depth h (h < 0: deep), with k of the dispersion relation.
NamelistComponents components(const std::vector<Component>& cs) {
  NamelistComponents n;
  for (auto* a : {&n.beta, &n.amp, &n.omega, &n.omega_e, &n.phase, &n.k})
    a->allocate(static_cast<int32_t>(cs.size()));
  for (size_t j = 0; j < cs.size(); ++j) {
    const int32_t i = static_cast<int32_t>(j) + 1;
    n.beta(i) = static_cast<float>(cs[j].beta), n.amp(i) = static_cast<float>(cs[j].A);
    n.omega(i) = static_cast<float>(cs[j].w), n.omega_e(i) = n.omega(i) + 0.3f;
    n.phase(i) = static_cast<float>(cs[j].eps), n.k(i) = static_cast<float>(cs[j].k);
  }
  return n;
}

void set_up_incpl(INCPL_WAVE_DATA& d, const NamelistComponents& n) {
  IncplInput in;
  in.NOMEGA = static_cast<int32_t>(n.amp.size());
  in.beta = &n.beta, in.amp = &n.amp, in.omega = &n.omega, in.omega_e = &n.omega_e;
  in.phase = &n.phase, in.wave_k = &n.k;
  get_waves_incpl(d, in);
  inc_ramp_incpl(d, 0, 0.0f, 1.0f);
}

void set_up_airy(AIRY_WAVE_DATA& d, const NamelistComponents& n, bool finite) {
  const int32_t m = static_cast<int32_t>(n.amp.size());
  airy_allocate(d, m, finite);
  for (int32_t i = 1; i <= m; ++i) {
    d.amp(i) = n.amp(i), d.omega(i) = n.omega(i), d.wave_k(i) = n.k(i), d.phase(i) = n.phase(i);
    d.beta(i) = n.beta(i), d.cos_beta(i) = std::cos(n.beta(i)), d.sin_beta(i) = std::sin(n.beta(i));
  }
  airy_set_coefficients(d);
  airy_ramp_off(d);
}

TEST(ComponentWaves, EqualKindThreeAndTheAccelerationIsTheTimeDerivative) {
  for (const double h : {-1.0, 0.8, 3.0}) {
    SCOPED_TRACE("depth " + std::to_string(h));
    depth(static_cast<float>(h));
    std::vector<Component> cs;
    for (const auto& [A, w, b, e] : std::vector<std::array<double, 4>>{
             {0.01, 0.9, 0.0, 0.3}, {0.02, 1.3, 40.0, -1.0}, {0.005, 2.1, 200.0, 2.0}}) {
      const double k = solve::reference::dispersion_root(w, h);
      cs.push_back(
          {A, double(float(w)), double(float(k)), double(float(b * M_PI / 180)), double(float(e))});
    }
    const NamelistComponents n = components(cs);
    solve::IWAVE_REC k1 = rec_of(1), k3 = rec_of(3);
    const INCPL_WAVE_DATA& incpl = incpl_wave_data(k1);
    set_up_incpl(incpl_wave_data(k1), n);
    set_up_airy(airy_wave_data(k3), n, h > 0);
    for (const float t : {0.0f, 2.5f}) {
      iwave_update(t, k3);
      const float p[3] = {0.7f, -0.4f, -0.3f};
      const double s = 8 * eps * (1 + 3 * 2.5 + 5);  // float rounding of each phase and sum
      // The components' sums of A, A omega and A omega^2 (0.035 m, 0.046 m/s, 0.064 m/s^2) bound
      // the scales of elevation and phi_t, velocity and acceleration below.
      EXPECT_NEAR(iwave_elevation(p, t, k1), iwave_elevation(p, t, k3), s * 0.035);
      float d1, v1[3], d3, v3[3];
      iwave_dphidt_velocity(p, t, d1, v1, k1);
      iwave_dphidt_velocity(p, t, d3, v3, k3);
      EXPECT_NEAR(d1, d3, s * 0.035);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(v1[c], v3[c], s * 0.06);
      float a1[3], a3[3];
      iwave_acceleration(a1, p, t, k1);
      iwave_acceleration(a3, p, t, k3);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(a1[c], a3[c], s * 0.1);
      // du/dt by central differences: truncation dt^2 w^3 A / 6, rounding eps |u| / dt.
      const float dt = 0.01f;
      float up[3], um[3];
      inc_velocity_incpl(incpl, p, t + dt, up);
      inc_velocity_incpl(incpl, p, t - dt, um);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(a1[c], (up[c] - um[c]) / (2 * dt), 2e-4);
      // The free-surface velocity is the velocity at z = 0.
      float eta, vs[3], v0[3];
      const float p0[3] = {p[0], p[1], 0.0f};
      inc_fs_velocity_incpl(incpl, p[0], p[1], t, eta, vs);
      inc_velocity_incpl(incpl, p0, t, v0);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(vs[c], v0[c]);
    }
    EXPECT_EQ(iwave_potential(nullptr, 0.0f, k1), 1.0e30f);
    EXPECT_EQ(iwave_dynfs_term(nullptr, 0.0f, k1), 0.0f);
  }
}

TEST(ComponentWaves, FileScaledAsTheNamelistAndRamp) {
  TempWorkdir wd("incpl_file");

  const float L = 50.0f, g = 9.81f, h = 0.4f;  // 20 m over L
  depth(h);
  write_file("c.dat", "2\n8.0 1.5 30 90\n12.0 0.5 -45 0\n");
  IncplInput in;
  in.IWAVE_FILE = "c.dat", in.GRAV = g, in.ALENGTH = L;
  INCPL_WAVE_DATA d;
  get_waves_incpl(d, in);
  ASSERT_EQ(d.ncomp_incpl, 2);
  const double w = 2 * M_PI / 8, wn = w * std::sqrt(L / g);
  EXPECT_NEAR(d.omega_incpl(1), wn, 4 * eps * wn);
  EXPECT_FLOAT_EQ(d.amp_incpl(1), 1.5f / L);
  EXPECT_NEAR(d.beta_incpl(2), -M_PI / 4, 4 * eps);
  // k L of w^2 = g k tanh(k h L): w^2 = k tanh(k h) in the solver's units.
  const double kn = solve::reference::dispersion_root(wn, h);
  EXPECT_NEAR(d.wavenum_incpl(1), kn, 1e-5 * kn);
  // Ramp at t = 0: nothing; after the ramp: the amplitudes.
  inc_ramp_incpl(d, 1, 0.0f, 3.0f);
  const float p[3] = {0.1f, 0.2f, -0.1f};
  EXPECT_EQ(inc_elevation_incpl(d, p, 0.0f), 0.0f);
  inc_ramp_incpl(d, 1, 3.0f, 3.0f);
  EXPECT_EQ(d.amp_ramped_incpl(2), d.amp_incpl(2));
  write_file("c.dat", "2\n8.0 1.5 30 90\n");
  expect_stop([&] { get_waves_incpl(d, in); },
              "component record 2 of the wave component file c.dat");
}

// ---- kind 4 ---------------------------------------------------------------------

TEST(Stokes3Wave, WaveNumberSatisfiesTheCubicAndTendsToTheLinearRoot) {
  for (const float w : {0.5f, 1.0f, 2.5f})
    for (const float A : {0.0f, 1e-7f, 1e-4f, 0.01f, 0.05f, 0.2f, 1.0f}) {
      SCOPED_TRACE("w = " + std::to_string(w) + ", A = " + std::to_string(A));
      const double k = stokes3_wave_number(w, A);
      const double res = double(A) * A * k * k * k + k - double(w) * w;
      // The float root is within half an ulp of the exact one; the cubic's
      // slope 3 A^2 k^2 + 1 scales that.
      EXPECT_LE(std::abs(res), 2 * eps * k * (3 * double(A) * A * k * k + 1));
      // Small kA: k = w^2 (1 - (A w^2)^2 + ...).
      const double w2 = double(w) * w;
      if (A * w2 < 0.01) {
        EXPECT_NEAR(k / w2, 1 - std::pow(A * w2, 2), 3 * std::pow(A * w2, 4) + 4 * eps);
      }
    }
}

TEST(Stokes3Wave, KinematicsHarmonicsAndFile) {
  TempWorkdir wd("stokes3");

  depth(-1);
  Stokes3Input in;
  in.beta1 = 0.5f, in.amp1 = 0.02f, in.omega1 = 1.1f;
  solve::IWAVE_REC rec = rec_of(4);
  STOKES3_WAVE_DATA& stokes3_wave_data = waves::stokes3_wave_data(rec);
  get_waves_stokes3(stokes3_wave_data, in);
  const STOKES3_WAVE_DATA& d = stokes3_wave_data;
  const float p[3] = {0.3f, -0.6f, -0.25f};
  EXPECT_EQ(iwave_elevation(p, 1.0f, rec), 0.0f);  // before the first ramp
  iwave_ramp(0, 0.0f, 1.0f, rec);
  const double k = d.k, A = d.amp, w = d.omega;
  for (const float t : {0.0f, 0.9f, 4.0f}) {
    const double th = k * (p[0] * std::cos(0.5) + p[1] * std::sin(0.5)) - w * t;
    const double eta = A * std::cos(th) + 0.5 * k * A * A * std::cos(2 * th) +
                       0.375 * k * k * A * A * A * std::cos(3 * th);
    EXPECT_NEAR(iwave_elevation(p, t, rec), eta, 8 * eps * A * (1 + std::abs(th)));
    // The gradient is the slope of the elevation (central differences in x).
    float e, g[2], v0[3];
    inc_elev_grad_stokes3(stokes3_wave_data, p[0], p[1], t, e, g, v0);
    const float hx = 1e-2f, pp[3] = {p[0] + hx, p[1], 0}, pm[3] = {p[0] - hx, p[1], 0};
    // Central differences over hx: rounding eps A / hx ~ 2.4e-7 and truncation hx^2 k^3 A / 6 ~
    // 6e-7 m/m for A = 0.02 m, k = 1.21 rad/m (measured at most 4.9e-7). 2e-6 stays below the
    // third harmonic's slope 9/8 k^3 A^3 = 1.6e-5, so a gradient without it fails.
    EXPECT_NEAR(g[0], (iwave_elevation(pp, t, rec) - iwave_elevation(pm, t, rec)) / (2 * hx), 2e-6);
    // Acceleration = du/dt; d(phi)/dt = -A e^{kz} cos th.
    float a[3], up[3], um[3], v[3], phit;
    const float dt = 1e-2f;
    iwave_acceleration(a, p, t, rec);
    inc_velocity_stokes3(stokes3_wave_data, p, t + dt, up);
    inc_velocity_stokes3(stokes3_wave_data, p, t - dt, um);
    // Central differences over dt: truncation dt^2 omega^4 A / 6 ~ 5e-7 and rounding eps |u| /
    // dt ~ 3e-7 m/s^2.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], (up[c] - um[c]) / (2 * dt), 1e-5);
    iwave_dphidt_velocity(p, t, phit, v, rec);
    EXPECT_NEAR(phit, -A * std::exp(k * p[2]) * std::cos(th), 8 * eps * A * (1 + std::abs(th)));
  }
  // Small steepness: the first-order wave.
  in.amp1 = 1e-5f;
  get_waves_stokes3(stokes3_wave_data, in);
  iwave_ramp(0, 0.0f, 1.0f, rec);
  EXPECT_NEAR(d.k, 1.1f * 1.1f, 4 * eps * 1.21);
  // The file: T [s], A [m], heading [deg], scaled as the namelist path.
  write_file("s3.dat", "8.0 2.0 30.0\n");
  in.IWAVE_FILE = "s3.dat", in.ALENGTH = 100.0f, in.GRAV = 9.81f;
  get_waves_stokes3(stokes3_wave_data, in);
  EXPECT_FLOAT_EQ(d.amp, 0.02f);
  EXPECT_NEAR(d.omega, 2 * M_PI / 8 * std::sqrt(100 / 9.81), 8 * eps);
  EXPECT_NEAR(d.cos_beta, std::cos(M_PI / 6), 4 * eps);
  // Zero amplitude: the linear root.
  write_file("s3.dat", "8.0 0.0 30.0\n");
  get_waves_stokes3(stokes3_wave_data, in);
  EXPECT_FLOAT_EQ(d.k, d.omega * d.omega);
  write_file("s3.dat", "8.0\n");
  expect_stop([&] { get_waves_stokes3(stokes3_wave_data, in); }, "of the wave file s3.dat");
}

// ---- kind 6 ---------------------------------------------------------------------

void put(std::ofstream& f, float v) {
  uint32_t u = std::bit_cast<uint32_t>(v);
  unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                        static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  f.write(reinterpret_cast<const char*>(b), 4);
}
void put_int(std::ofstream& f, int32_t v) {
  put(f, std::bit_cast<float>(v));
}

struct Linear {
  double a, w, e;  // amplitude [m], frequency [rad/s], phase [rad]
};

// The coefficient file of linear deep-water components, frames t0 + i dt
// for i < frames, in metres and seconds: E = a e^{i(w t - e)},
// P = i (g/w) E, D = -g E, k = w^2 / g.
void write_coefficients(const std::string& name, const std::vector<Linear>& cs, double g, double t0,
                        double dt, int frames, int32_t N = -1) {
  std::ofstream f(name, std::ios::binary);
  put_int(f, N < 0 ? static_cast<int32_t>(cs.size()) : N);
  for (const Linear& c : cs) put(f, static_cast<float>(c.w * c.w / g));
  for (int i = 0; i < frames; ++i) {
    const double t = t0 + i * dt;
    put(f, static_cast<float>(t));
    for (int q = 0; q < 3; ++q)
      for (const Linear& c : cs) {
        const double er = c.a * std::cos(c.w * t - c.e), ei = c.a * std::sin(c.w * t - c.e);
        double r = er, im = ei;
        if (q == 0) r = -g / c.w * ei, im = g / c.w * er;
        if (q == 1) r = -g * er, im = -g * ei;
        put(f, static_cast<float>(r));
        put(f, static_cast<float>(im));
      }
  }
}

TEST(ExtremeWave, LinearFramesReproduceTheAiryWave) {
  TempWorkdir wd("xtr");
  CapturedUnit listing(6, "listing");
  const double g = 9.81, L = 20.0, dt = 0.25;
  const std::vector<Linear> cs = {{0.5, 0.9, 0.3}, {0.2, 1.6, -1.2}};
  write_coefficients("x.bin", cs, g, 0.0, dt, 200);
  const float beta = 0.4f;
  solve::IWAVE_REC rec = rec_of(6);
  get_waves_xtr(extreme_wave_data(rec), beta, "x.bin", 74, 6, static_cast<float>(g),
                static_cast<float>(L));
  const float p0[3] = {0.1f, 0.1f, 0.0f};
  EXPECT_EQ(iwave_elevation(p0, 0.0f, rec), 0.0f);  // before the first update
  // The same components in the solver's units for the reference (phase e
  // enters as -e: E = a e^{i(wt - e)} gives eta = a cos(k X - w t + e)).
  std::vector<Component> ref;
  double bound = 0, bound_w = 0, bound_w2 = 0;
  for (const Linear& c : cs) {
    const double wn = c.w * std::sqrt(L / g), kn = wn * wn;
    ref.push_back({c.a / L, wn, kn, double(beta), c.e});
    // Linear interpolation between frames: (w dt)^2 / 8 of the amplitude.
    bound += c.a / L * (std::pow(c.w * dt, 2) / 8 + 64 * eps);
    bound_w += c.a / L * wn * (std::pow(c.w * dt, 2) / 8 + 64 * eps);
    bound_w2 += c.a / L * wn * wn * (std::pow(c.w * dt, 2) / 8 + 64 * eps);
  }
  const float ts = static_cast<float>(std::sqrt(g / L));
  for (const double t_s : {0.0, 3.1, 17.77, 41.0}) {
    const float t = static_cast<float>(t_s) * ts;
    iwave_update(t, rec);
    iwave_ramp(0, t, 1.0f, rec);
    for (const auto& p : std::vector<std::array<float, 3>>{{0.f, 0.f, 0.f}, {1.2f, -0.5f, -0.3f}}) {
      SCOPED_TRACE("t = " + std::to_string(t_s) + " s, x = " + std::to_string(p[0]));
      const auto r = linear_wave(ref, -1, p[0], p[1], p[2], t);
      const auto s = linear_wave(ref, -1, p[0], p[1], 0.0, t);
      EXPECT_NEAR(iwave_elevation(p.data(), t, rec), s.eta, bound);
      EXPECT_NEAR(iwave_potential(p.data(), t, rec), r.phi, bound * 2);
      float phit, v[3], a[3];
      iwave_dphidt_velocity(p.data(), t, phit, v, rec);
      EXPECT_NEAR(phit, r.phi_t, bound);
      EXPECT_NEAR(v[0], r.u, bound_w);
      EXPECT_NEAR(v[1], r.v, bound_w);
      EXPECT_NEAR(v[2], r.w, bound_w);
      iwave_acceleration(a, p.data(), t, rec);
      EXPECT_NEAR(a[2], r.az, bound_w2);
      EXPECT_NEAR(iwave_dynfs_term(p.data(), t, rec), r.phi_t + s.eta, 2 * bound);
      float e, gr[2], v0[3];
      iwave_elev_grad(p[0], p[1], e, gr, v0, t, rec);
      EXPECT_NEAR(gr[0], s.gx, bound_w2);
      EXPECT_NEAR(v0[2], s.w, bound_w);
    }
  }
  (void)rt::close_unit(74);
}

TEST(ExtremeWave, FaultsOfTheFileStopNamingIt) {
  TempWorkdir wd("xtr_faults");
  const std::vector<Linear> cs = {{0.5, 0.9, 0.3}};
  const solve::IWAVE_REC rec = rec_of(6);
  EXTREME_WAVE_DATA& d = extreme_wave_data(rec);
  const auto set_up = [&] { get_waves_xtr(d, 0.0f, "x.bin", 74, 6, 9.81f, 1.0f); };
  write_coefficients("x.bin", cs, 9.81, 0.0, 1.0, 1);
  expect_stop(set_up, "fewer than two complete frames");
  write_coefficients("x.bin", cs, 9.81, 0.0, 0.0, 3);
  expect_stop(set_up, "do not increase");
  write_coefficients("x.bin", cs, 9.81, 0.0, 1.0, 3, 0);
  expect_stop(set_up, "N = 0 of the FFT coefficient file x.bin");
  expect_stop([&] { get_waves_xtr(d, 0.0f, "0", 74, 6, 9.81f, 1.0f); },
              "ERROR: file of FFT coefficient for extreme wave not specified");
  // A time before the first frame; past the last frame: the end of the file.
  write_coefficients("x.bin", cs, 9.81, 1.0, 1.0, 3);
  const float s = std::sqrt(9.81f);
  set_up();
  expect_stop([&] { iwave_update_xtr(d, 0.5f * s); },
              "lies before the first frame of the FFT coefficient file x.bin");
  set_up();
  iwave_update_xtr(d, 2.5f * s);  // reads the third frame
  EXPECT_EQ(d.frames_read, 3);
  expect_stop([&] { iwave_update_xtr(d, 3.5f * s); },
              "Error detected in iwave_update_xtr, end of coef. file x.bin");
}

// Each record owns its wave field: a second record of the kind, or the
// record's kind chosen anew, starts without the first one's frames; a record
// moves with its field and is never copied; asking a record of another kind
// for the field stops the run.
TEST(ExtremeWave, EachRecordOwnsItsField) {
  static_assert(!std::is_copy_constructible_v<solve::IWAVE_REC>);
  static_assert(std::is_nothrow_move_constructible_v<solve::IWAVE_REC>);
  TempWorkdir wd("xtr_owned");
  CapturedUnit listing(6, "listing");
  write_coefficients("x.bin", {{0.5, 0.9, 0.3}}, 9.81, 0.0, 1.0, 3);
  solve::IWAVE_REC a = rec_of(6);
  solve::IWAVE_REC b = rec_of(6);
  get_waves_xtr(extreme_wave_data(a), 0.0f, "x.bin", 74, 6, 9.81f, 1.0f);
  iwave_update(0.5f, a);
  const float p[3] = {0.1f, 0.0f, 0.0f};
  const float eta = iwave_elevation(p, 0.5f, a);
  EXPECT_NE(eta, 0.0f);
  EXPECT_EQ(extreme_wave_data(b).unit, 0);
  EXPECT_EQ(iwave_elevation(p, 0.5f, b), 0.0f);
  iwave_update(0.5f, b);  // no file: nothing to read
  const solve::IWAVE_REC moved = std::move(a);
  EXPECT_EQ(iwave_elevation(p, 0.5f, moved), eta);
  (void)rt::close_unit(74);
  solve::IWAVE_REC again = rec_of(6);
  select_wave_model(again, 6);
  EXPECT_EQ(extreme_wave_data(again).N, 0);
  EXPECT_EQ(stop_status([] { (void)extreme_wave_data(rec_of(3)); }), 2);
}

// The run's own components' amplitudes, whatever the family: each pass ramps
// the full ones by the half cosine (1 - cos(pi t / T)) / 2 while the switch
// is 1 and t < T, and gives the full ones bit for bit otherwise; the full
// amplitudes passed in stay as they are (the input is not the ramp's store),
// and each record's model keeps its own.
TEST(ComponentAmplitudes, RampedByTheModelTheFullOnesUntouched) {
  const std::vector<float> full = {1.0f, 0.5f, 0.25f};
  solve::IWAVE_REC calm = rec_of(0), airy = rec_of(3);
  EXPECT_TRUE(iwave_component_amplitudes(calm).empty());
  iwave_set_component_amplitudes(full, calm);
  iwave_set_component_amplitudes(full, airy);
  const float T = 10.0f;
  const struct {
    int32_t ramp_switch;
    float t;
    double factor;  // the half cosine in double precision
  } cases[] = {{1, 0.0f, 0.0},  {1, 2.5f, (1.0 - std::cos(M_PI * 0.25)) / 2.0},
               {1, 5.0f, 0.5},  {1, 9.99f, (1.0 - std::cos(M_PI * 0.999)) / 2.0},
               {1, 10.0f, 1.0}, {1, 25.0f, 1.0},
               {0, 2.5f, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "switch " << c.ramp_switch << ", t = " << c.t);
    iwave_ramp_components(full, c.ramp_switch, c.t, T, airy);
    const std::span<const float> a = iwave_component_amplitudes(airy);
    ASSERT_EQ(a.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i) {
      if (c.factor == 1.0)
        EXPECT_EQ(a[i], full[i]);  // no ramp: the full amplitude itself
      else  // float cosine and product: a few float epsilons of the amplitude
        EXPECT_NEAR(a[i], c.factor * full[i], 4.0 * std::numeric_limits<float>::epsilon());
    }
  }
  EXPECT_EQ(full, (std::vector<float>{1.0f, 0.5f, 0.25f}));
  const std::span<const float> kept = iwave_component_amplitudes(calm);
  EXPECT_EQ(std::vector<float>(kept.begin(), kept.end()), full);
}

}  // namespace
}  // namespace tavik::waves
