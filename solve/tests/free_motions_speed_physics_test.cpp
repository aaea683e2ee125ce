// Whole runs mesh -> set-up -> solve of the Wigley example (L 100 m, B 10 m,
// T 6.25 m, parabolic sections and waterlines, k_yy 0.25 L, G 3 m below the
// waterline) free in heave and pitch (surge held) under way in regular head
// seas of 1 m, with the presets for forward speed (IFSBC 1, IFSCOND taken
// as 1, SPLINES T, ISCHEME 1), about 60 steps an encounter period and the
// motions at the centre of gravity (XMTN, YMTN, ZMTN). Heave is given per
// wave amplitude A, pitch per wave slope k A.
//
// Model tests. Journee (1992, "Experiments and calculations on four Wigley
// hullforms", Delft University of Technology, Ship Hydromechanics
// Laboratory, Report 909) measured heave and pitch of Wigley I (L/B 10,
// B/T 1.6, the example's proportions) at Fn 0.2, 0.3 and 0.4 in head seas.
// Its form is not the example's (its waterlines carry the factor
// 1 + 0.2 xi^2, and further terms follow), so a comparison
// would mesh that form (a plan file for tavik_mesh) rather than lean on the
// parabolic hull. No tabulated values of these tests, nor of other Wigley
// motion tests, could be found in the reference searches made for this
// check (the report's own tables are not at hand), so the runs are held to
// the independent truths that do not need them: the long-wave limits, and
// the resonance where the hydrostatics and the added mass place it.
//
// Measured (heave / A, pitch / k A; 40 x 10 hull grid, the example's free
// surface, TSTEP about Te / 60, 0.12 s at Fn 0.4 in 6 L; the hull m-terms
// as cell means, the former central differences with copied edge rows in
// brackets where the cell means were not run):
//   lambda/L        0.75    1.0     1.25    1.5     1.75    2       4       6
//   Fn 0.2 heave    0.316   0.673   0.758   .       .       .       0.993   (1.001)
//          pitch    0.324   1.537   1.325   .       .       .       1.048   (1.054)
//   Fn 0.3 heave    .       1.101   1.327   1.037   (1.030) .       (1.033) 1.029
//          pitch    .       0.873   2.719   1.878   (1.477) .       (1.089) 1.068
//   Fn 0.4 heave    .       .       (1.916) (1.707) (1.182) (1.172) .       (1.069)
//          pitch    .       .       (1.432) (3.584) (2.434) (1.796) .       (1.108)
// With the hull m-terms as loops round the panels themselves (the cells
// stopped half a panel short of the stem, stern and keel): at Fn 0.2 and
// lambda/L 0.75, 1.0, 1.25, 4 heave 0.314, 0.669, 0.760, 0.993 and pitch
// 0.324, 1.533, 1.323, 1.046; at Fn 0.3 and lambda/L 1.0, 1.25, 1.5, 6 heave
// 1.093, 1.312, 1.040, 1.028 and pitch 0.876, 2.705, 1.866, 1.064, within
// 1.2 % of the table's (the rest of this comment was measured with the
// cells). With the base flow's curvature next to the waterline fitted to
// the real panels only (the ghost ring's points left out), at Fn 0.3 and
// lambda/L 1.0, 1.25, 1.5 heave 1.099, 1.292, 1.042 and pitch 0.885, 2.716,
// 1.868, within 1.6 % of the loops' figures.
// The former rule gave at Fn 0.2 0.311, 0.590, 0.741, 0.995 in heave and
// 0.327, 1.508, 1.302, 1.030 in pitch, at Fn 0.3 1.059, 1.121, 1.006, 1.031
// and 0.900, 2.624, 1.827, 1.054 (strip theory at Fn 0.3, lambda/L 1.25:
// 1.418 and 1.685).
// Of the waves run, pitch peaks in the one met at 1.17 to 1.18 rad/s at
// every speed (its natural frequency). At Fn 0.3, lambda/L 1.25 it is 6.1
// times the static response to the restrained hull's pitch moment there
// (0.444 C55 k A). At
// rest the hull's pitch is 3.2, 3.9 and 4.5 times the static response to
// its moment at 1.09, 1.17 and 1.24 rad/s (lambda/L 0.52, 0.45, 0.40), still
// rising: of the same order, so the peak under way is the long wave's large
// moment met at resonance rather than a loss of damping. Whether the peaks
// hold against the model tests is open until their numbers are at hand.
// With the uniform stream as the base flow (IFSBC 0) heave is 2.10 and
// pitch 2.97 at Fn 0.3, lambda/L 1.25, with the hull m-terms of IFSBC 2
// 1.27 and 2.70 (both with the former curvature m-terms).
//
// Convergence at Fn 0.3, lambda/L 1.25 (heave / A, pitch / k A; the former
// m-terms in brackets, and at lambda/L 1.5 with the former m-terms):
//                                            lambda/L 1.25                 lambda/L 1.5
//   TSTEP Te / 30                            1.298  2.681 (1.096  2.585)   .      .
//   TSTEP Te / 60 (0.09 s, 0.10 s)           1.327  2.719 (1.121  2.624)   1.006  1.827
//   TSTEP Te / 120                           1.336  2.730 (1.128  2.635)   1.011  1.830
//   free surface of examples/wigley_fine     1.371  2.644 (1.162  2.555)   1.006  1.840
//     (53 steps of 0.028 L behind the hull in place of 0.03 to 0.1 L)
//   hull 60 x 15 (NBX, NBZ; the free surface follows)  1.328  2.743 (1.153  2.658)  1.017  1.839
// The step converges at second order (the differences fall by 3.4 at the
// halving, 3.2 and 3.3 with the former m-terms): 60 steps a period are
// within 0.9 % of the limit. The free-surface grid moves heave by 3 % and
// pitch by 3 % at the peak; the hull grid, 3 % and 1 % with the former
// m-terms, now 0.1 % and 0.9 %.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/series_fit.hpp"
#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

using testing::last_line;
using testing::run;
using testing::TempWorkdir;

constexpr double g = 9.80665, L = 100.0, B = 10.0, T = 6.25, rho = 1025.0;
constexpr double mass = 2.847e6, kyy = 25.0, KG = 3.25;
constexpr double pi = std::numbers::pi;

struct Wave {
  double fn, lambda_over_L;
  double k() const { return 2 * pi / (lambda_over_L * L); }
  double omega() const { return std::sqrt(g * k()); }
  double speed() const { return fn * std::sqrt(g * L); }
  double encounter() const { return omega() + k() * speed(); }
};

// Heave per A and pitch per k A at the encounter frequency over the last
// five encounter periods and over the five before.
struct Motions {
  HarmonicFit heave, pitch, heave_early, pitch_early;
};

// The free hull in a head wave of 1 m, ramped up over 10 s, for 16
// encounter periods after the ramp at the given steps a period.
Motions free_run(const Wave& w, double steps_per_period, const std::string& name) {
  const double Te = 2 * pi / w.encounter(), tstep = Te / steps_per_period;
  std::ostringstream s;
  s.precision(8);
  s << "  MODE = 0\n  MFFB = 0, 0, 1, 0, 1, 0\n  FILEMOT = '" << name << ".mot'\n"
    << "  XMTN = 50.0\n  YMTN = 0.0\n  ZMTN = 3.25\n  IWAVE_MODEL = 3\n  SEA_DEPTH = -1.0\n"
    << "  NOMEGA = 1\n  PERIOD(1) = " << 2 * pi / w.omega() << "\n  AMPLTD(1) = 1.0\n"
    << "  BETA(1) = 180.0\n  PHASE(1) = 0.0\n  ISMOOTH = 1\n  RAMP_LENGTH = 10.0\n"
    << "  SPEEDX = " << w.speed() << "\n  TSTEP = " << tstep << "\n  TMAX = " << 10 + 16 * Te
    << "\n  NTHRDS = 1024\n";
  write_input("wigley", name, s.str());
  Motions m;
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + name}), 0) << last_line(name + ".LIS");
  EXPECT_EQ(last_line(name + ".LIS"), " FINISHED: SUCCESS");
  const auto rows = series_rows(name + ".mot");
  if (rows.empty()) return m;
  const double t1 = rows.back()[0] + 0.5 * tstep, we = w.encounter();
  m.heave = fit_harmonic(rows, 3, we, t1 - 5 * Te, t1);
  m.heave_early = fit_harmonic(rows, 3, we, t1 - 10 * Te, t1 - 5 * Te);
  m.pitch = fit_harmonic(rows, 5, we, t1 - 5 * Te, t1);
  m.pitch_early = fit_harmonic(rows, 5, we, t1 - 10 * Te, t1 - 5 * Te);
  const double slope = w.k() * 180 / pi;  // pitch is written in degrees
  for (HarmonicFit* p : {&m.pitch, &m.pitch_early}) p->amplitude /= slope;
  std::cout << "Fn " << w.fn << ", lambda/L " << w.lambda_over_L << ": heave / A "
            << m.heave.amplitude << " (five periods before " << m.heave_early.amplitude
            << "), pitch / kA " << m.pitch.amplitude << " (" << m.pitch_early.amplitude << ")\n";
  return m;
}

// Steady at the encounter frequency alone: the harmonic explains all but
// 1e-3 of each motion's variance, and the amplitude of the last five
// periods is that of the five before within 1 % (no slow growth; measured
// at most 0.6 %, the start-up's transient dying out, not growing).
void expect_steady(const Motions& m) {
  EXPECT_GT(m.heave.explained, 0.999);
  EXPECT_GT(m.pitch.explained, 0.999);
  EXPECT_NEAR(m.heave.amplitude / m.heave_early.amplitude, 1.0, 0.01);
  EXPECT_NEAR(m.pitch.amplitude / m.pitch_early.amplitude, 1.0, 0.01);
}

// In waves much longer than the hull it rides the wave: heave -> A and
// pitch -> k A. The runs' distance from the limit is of the order of
// (omega_e / omega_n)^2, the dynamic amplification less the Froude-Krylov
// loss along the hull: 0.12 in heave and in pitch at Fn 0.3 in a wave
// of 6 L, mostly cancelling. The model tests' scatter about the limit,
// 0.1 of it, is the tolerance. Fn 0.3 in 6 L (omega_e U / g = 0.40) and
// Fn 0.2 in 4 L (0.31): both clear of omega_e U / g = 1/4, where the
// waves the hull makes keep pace with it and the start-up's transient
// lingers (Fn 0.2 in 6 L, at 0.246, still moved pitch by 2 % between the
// windows). Measured heave 0.995 and pitch 1.030 at Fn 0.2, 1.031 and
// 1.054 at Fn 0.3. At Fn 0.4 in 6 L (omega_e 0.45 rad/s, TSTEP 0.12 s
// within the grid's limit of 0.13 s) pitch is 1.108: the limit is farther
// off at the higher encounter frequency, and a longer wave costs more
// steps than CI affords.
TEST(FreeMotionsAtSpeed, LongWavesCarryTheHullWithThem) {
  TempWorkdir wd("free_motions_long_waves");
  mesh_example("wigley");
  for (const Wave& w : {Wave{0.2, 4.0}, Wave{0.3, 6.0}}) {
    SCOPED_TRACE(::testing::Message() << "Fn " << w.fn << ", lambda/L " << w.lambda_over_L);
    const Motions m = free_run(w, 60, "long" + std::to_string(static_cast<int>(w.fn * 10)));
    expect_steady(m);
    EXPECT_NEAR(m.heave.amplitude, 1.0, 0.1);
    EXPECT_NEAR(m.pitch.amplitude, 1.0, 0.1);
  }
}

// The heave added mass a33 of a section of half-beam b and draft T with
// the area coefficient 2/3 of the parabolic section, at infinite frequency,
// by Lewis's conformal map: b = M (1 + a1 + a3), T = M (1 - a1 + a3),
// a33 = rho pi / 2 M^2 ((1 + a1)^2 + 3 a3^2).
double lewis_heave_added_mass(double b) {
  if (b <= 0) return 0;
  const double H = b / T, sigma = 2.0 / 3.0, r = (H - 1) / (H + 1);
  const double c1 = (3 + 4 * sigma / pi) + (1 - 4 * sigma / pi) * r * r;
  const double a3 = (-c1 + 3 + std::sqrt(9 - 2 * c1)) / c1, a1 = r * (1 + a3);
  const double M = b / (1 + a1 + a3);
  return rho * pi / 2 * M * M * ((1 + a1) * (1 + a1) + 3 * a3 * a3);
}

// The natural frequencies of heave and pitch from the hydrostatics of the
// closed form (waterplane 2/3 L B, its moment of inertia B L^3 / 30, the
// centre of buoyancy 3/8 T below the waterline) and the strip sum of the
// sections' added mass along the hull.
struct NaturalFrequencies {
  double heave, pitch;
};
NaturalFrequencies natural_frequencies() {
  const int n = 400;
  double A33 = 0, A55 = 0;
  for (int i = 0; i < n; ++i) {
    const double xi = -1 + (i + 0.5) * 2.0 / n, x = xi * L / 2;
    const double a = lewis_heave_added_mass(B / 2 * (1 - xi * xi)) * L / n;
    A33 += a, A55 += a * x * x;
  }
  const double volume = 4.0 / 9.0 * L * B * T, KB = T - 3.0 / 8.0 * T;
  const double C33 = rho * g * 2.0 / 3.0 * L * B;
  const double C55 = rho * g * (B * L * L * L / 30 + volume * (KB - KG));
  const NaturalFrequencies f{std::sqrt(C33 / (mass + A33)),
                             std::sqrt(C55 / (mass * kyy * kyy + A55))};
  std::cout << "Strip added mass: A33 / m " << A33 / mass << ", A55 / I55 "
            << A55 / (mass * kyy * kyy) << "; natural frequencies heave " << f.heave
            << " rad/s, pitch " << f.pitch << " rad/s\n";
  return f;
}

// The pitch resonance. Pitch is lightly damped, so its response peaks at
// the encounter frequency nearest its natural frequency sqrt(C55 / (I55 +
// A55)): with the strip added mass (A55 0.37 I55, A33 0.65 m) 1.18 rad/s in
// pitch and 1.19 rad/s in heave. The hull meets waves of 0.75, 1.0 and
// 1.25 L at Fn 0.2 at 1.431, 1.178 and 1.017 rad/s, and waves of 1.0, 1.25
// and 1.5 L at Fn 0.3 at 1.375, 1.174 and 1.034 rad/s. The natural
// frequency lies in the middle one's cell (the midpoints to its
// neighbours: 1.10 to 1.30 rad/s at Fn 0.2, 1.10 to 1.27 at Fn 0.3), which
// holds for a pitch added mass from 0.45 to 1.5 of the strip value: the infinite-frequency
// strip value errs by the three-dimensional ends and the frequency by less
// than that. So pitch peaks at the middle wave, steady there (the lightly
// damped mode the most sensitive to a slow growth). Measured at Fn 0.2
// 0.327, 1.508, 1.302 and at Fn 0.3 0.900, 2.624, 1.827. Heave, more
// heavily damped, follows its exciting force (per C33 A at Fn 0.3 0.21,
// 0.35 at lambda/L 1.0, 1.25) past its resonance: at Fn 0.3 it peaks at
// the middle wave too (1.059, 1.121, 1.006), at Fn 0.2 it still rises
// (0.311, 0.590, 0.741), so its peak's place is no test of the resonance.
void expect_pitch_resonance_in_the_middle(double fn, const std::vector<double>& lambdas_over_L,
                                          const std::string& tag) {
  const NaturalFrequencies f = natural_frequencies();
  std::vector<Wave> waves;
  for (const double l : lambdas_over_L) waves.push_back({fn, l});
  ASSERT_EQ(waves.size(), 3u);
  EXPECT_GT(f.pitch, (waves[1].encounter() + waves[2].encounter()) / 2);
  EXPECT_LT(f.pitch, (waves[0].encounter() + waves[1].encounter()) / 2);
  std::vector<Motions> m;
  for (const Wave& w : waves) {
    SCOPED_TRACE(::testing::Message() << "Fn " << fn << ", lambda/L " << w.lambda_over_L);
    m.push_back(free_run(w, 60, tag + std::to_string(static_cast<int>(w.lambda_over_L * 100))));
    expect_steady(m.back());
  }
  EXPECT_GT(m[1].pitch.amplitude, m[0].pitch.amplitude);
  EXPECT_GT(m[1].pitch.amplitude, m[2].pitch.amplitude);
}

TEST(FreeMotionsAtSpeed, PitchResonanceAtFn02SitsWhereHydrostaticsAndAddedMassPlaceIt) {
  TempWorkdir wd("free_motions_resonance_fn02");
  mesh_example("wigley");
  expect_pitch_resonance_in_the_middle(0.2, {0.75, 1.0, 1.25}, "fn2_");
}

TEST(FreeMotionsAtSpeed, PitchResonanceAtFn03SitsWhereHydrostaticsAndAddedMassPlaceIt) {
  TempWorkdir wd("free_motions_resonance_fn03");
  mesh_example("wigley");
  expect_pitch_resonance_in_the_middle(0.3, {1.0, 1.25, 1.5}, "fn3_");
}

}  // namespace
}  // namespace tavik::solve::test
