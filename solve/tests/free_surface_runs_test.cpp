// Whole runs mesh -> set-up -> solve of the bundled hulls with the free
// surface stepped: the calm water of a fixed hull stays exactly at rest with
// either operator set, the fixed Wigley hull in head seas reaches the
// harmonic state of linear diffraction, the local-flow matrices of the
// ship-parameter file meet the physics of the box barge and of a floating
// hemisphere, and the wave of a hull at forward speed stays bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "setup/tests/sheet_meshes.hpp"
#include "solve/tests/ship_parameter_file.hpp"
#include "testing/meshed_hulls.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace fs = std::filesystem;
using ::tavik::testing::last_line;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

// Meshes and sets up the hull in the working folder, with setup.inp members
// added; writes solve.inp with members added.
void prepare(const std::string& hull, const std::string& setup_extra,
             const std::string& solve_extra) {
  const fs::path dir = testing::meshed_hull(hull, setup_extra, TAVIK_EXAMPLES, TAVIK_TEST_CACHE,
                                            TAVIK_MESH_EXE, TAVIK_SETUP_EXE);
  ASSERT_FALSE(dir.empty()) << "meshing or setting up " << hull << " failed";
  testing::copy_meshed_hull(dir);
  std::string text = read_all("solve.inp");
  text.insert(text.rfind('/'), solve_extra + "\n");
  write_file("solve.inp", text);
}

// The reals of the unformatted record r (1-based) of a file.
std::vector<float> record_values(const std::string& file, size_t r) {
  std::ifstream in(file, std::ios::binary);
  int32_t n = 0;
  for (size_t k = 1; in.read(reinterpret_cast<char*>(&n), 4); ++k) {
    std::vector<float> v(static_cast<size_t>(n) / 4);
    in.read(reinterpret_cast<char*>(v.data()), n);
    in.read(reinterpret_cast<char*>(&n), 4);
    if (k == r) return v;
  }
  return {};
}

// Calm water and a fixed hull: every potential, normal velocity and
// elevation of the restart file stays exactly zero after the steps, with the
// sparse (SPLINES true) and the banded (SPLINES false) operators.
TEST(FreeSurfaceRuns, CalmWaterFixedHullStaysExactlyAtRestWithEitherOperatorSet) {
  for (const char* hull : {"box_barge", "wigley"})
    for (const char* splines : {"T", "F"}) {
      SCOPED_TRACE(::testing::Message() << hull << " SPLINES = " << splines);
      TempWorkdir wd(std::string("fs_calm_") + hull);
      prepare(hull, "", std::string("  SPLINES = ") + splines);
      ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
      EXPECT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
      const std::string restart = std::string(hull) + ".par.restar";
      for (size_t r = 2; r <= 5; ++r) {
        const std::vector<float> v = record_values(restart, r);
        ASSERT_FALSE(v.empty()) << "record " << r;
        for (float x : v) ASSERT_EQ(std::memcmp(&x, "\0\0\0\0", 4), 0) << "record " << r;
      }
    }
}

// The box barge (L 100 m, B 20 m, T 10 m) at rest, journals of the half
// model. Its heave added mass lies between 0.55 rho V (end effects of a
// short box) and the two-dimensional value of its section (strip theory, no
// end losses): the double body is a square of side 2a, a = B/2 = T, whose
// added mass in unbounded fluid is 4.754 rho a^2 (Sedov; C_A = 1.51 on
// rho pi a^2), half of it 2.377 rho a^2 = 1.19 rho B T per metre. Green's reciprocity makes RLA
// symmetric to the discretisation error; at zero speed without base flow the
// damping and restoring parts vanish; no symmetric mode couples with an
// antisymmetric one; the LU factors, the inverse and the complete solution
// operator of the journals give one answer.
TEST(FreeSurfaceRuns, LocalFlowOfTheBoxBargeMeetsItsPhysics) {
  std::vector<std::vector<double>> rla[3];
  const char* forms[3] = {"  INFINVS = 1", "  INFINVS = 0", "  INFINVS = -1"};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(forms[k]);
    TempWorkdir wd(std::string("fs_local_") + std::to_string(k));
    prepare("box_barge", forms[k], forms[k]);
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
    rla[k] = matrix_block("box_barge.par", "RLA:", 6);
    ASSERT_EQ(rla[k].size(), 6u);
    const auto rlb = matrix_block("box_barge.par", "RLB:", 6),
               rlc = matrix_block("box_barge.par", "RLC:", 6);
    const double rho = 1025, L = 100, B = 20, T = 10, V = L * B * T;
    const double a33 = rla[k][2][2];
    EXPECT_GT(a33, 0.55 * rho * V);
    EXPECT_LT(a33, 1.19 * rho * B * T * L);
    // Symmetric to 5 % of the larger of the pair (panel discretisation), or
    // to 1e-5 of the pair's diagonal scale for a coupling the box does not
    // have (roll-yaw, heave-pitch: discretisation noise around zero).
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < i; ++j) {
        const double scale = std::max(std::fabs(rla[k][i][j]), std::fabs(rla[k][j][i]));
        const double diagonal = std::sqrt(std::fabs(rla[k][i][i] * rla[k][j][j]));
        EXPECT_NEAR(rla[k][i][j], rla[k][j][i], 0.05 * scale + 1e-5 * diagonal)
            << i + 1 << "," << j + 1;
        const bool sym_i = i % 2 == 0, sym_j = j % 2 == 0;  // modes 1, 3, 5 symmetric
        if (sym_i != sym_j) {
          EXPECT_EQ(rla[k][i][j], 0.0) << i + 1 << "," << j + 1;
        }
      }
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(rlb[static_cast<size_t>(i)][static_cast<size_t>(j)], 0.0);
        EXPECT_EQ(rlc[static_cast<size_t>(i)][static_cast<size_t>(j)], 0.0);
      }
  }
  // The three stored forms: within the three printed digits.
  for (int k = 1; k < 3; ++k)
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(rla[0][i][j], rla[k][i][j], 2e-3 * std::fabs(rla[0][2][2]))
            << forms[k] << " " << i + 1 << "," << j + 1;
}

// The potential (level 3, the last completed step) of every entry of the
// modelled half from the restart file.
std::vector<float> last_potentials(const std::string& restart) {
  const std::vector<float> v = record_values(restart, 2);
  std::vector<float> phi;
  for (size_t i = 3; i < v.size(); i += 4) phi.push_back(v[i]);
  return phi;
}

// The fixed Wigley hull (L = 100 m) in regular Airy head seas of wave length
// L (deep water, T = 8.005 s, amplitude 1 m), 8 periods from rest: the run
// finishes, the potentials stay finite, and they have reached the linear
// time-harmonic state of a body held in waves: half a period later the
// diffraction potential has turned its sign, phi(t + T/2) = -phi(t), and it
// is of the order of the incident wave's g A / omega (A / omega in the
// solver's units, 0.00399).
TEST(FreeSurfaceRuns, WigleyInAiryHeadSeasReachesItsHarmonicState) {
  const double T = std::sqrt(2 * M_PI * 100.0 / 9.80665);
  const double A_over_omega = (1.0 / 100.0) / (2 * M_PI / T * std::sqrt(100.0 / 9.80665));
  std::vector<float> phi[2];
  const double periods[2] = {7.5, 8.0};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(::testing::Message() << periods[k] << " periods");
    TempWorkdir wd(std::string("fs_airy_") + std::to_string(k));
    std::ostringstream extra;
    extra.precision(8);
    extra << "  IWAVE_MODEL = 3\n  NOMEGA = 1\n  PERIOD(1) = " << T
          << "\n  AMPLTD(1) = 1.0\n  BETA(1) = 180.0\n  PHASE(1) = 0.0\n  TSTEP = 0.4\n  TMAX = "
          << periods[k] * T;
    prepare("wigley", "", extra.str());
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
    ASSERT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
    phi[k] = last_potentials("wigley.par.restar");
    ASSERT_FALSE(phi[k].empty());
    float largest = 0;
    for (float x : phi[k]) {
      ASSERT_TRUE(std::isfinite(x));
      largest = std::max(largest, std::fabs(x));
    }
    // Diffraction of a slender hull: a fraction of the incident potential,
    // never a multiple of it (measured 0.35).
    EXPECT_GT(largest, 0.1 * A_over_omega);
    EXPECT_LT(largest, 2.0 * A_over_omega);
  }
  ASSERT_EQ(phi[0].size(), phi[1].size());
  float largest = 0, change = 0;
  for (size_t i = 0; i < phi[0].size(); ++i) {
    largest = std::max(largest, std::fabs(phi[1][i]));
    change = std::max(change, std::fabs(phi[1][i] + phi[0][i]));
  }
  // The start from rest leaves a transient on the free surface that the
  // beach has not fully taken after 7 periods (measured 8 % of the largest
  // potential at 20 steps a period): 20 % bounds it, a growing or
  // non-harmonic answer misses it by far.
  EXPECT_LT(change, 0.2f * largest);
}

// The free Wigley hull in head seas, both symmetry parts of its half model
// stepped (four passes a step at the start, then two), with the sparse and
// with the banded free-surface operators: one thread or four, the motions
// and every history of the restart file are the same numbers, bit for bit
// (every loop of a step computes each entry by itself, the two parts' solves
// side by side each in their own workspace).
TEST(FreeSurfaceRuns, WigleyFreeInWavesGivesOneAnswerOnAnyThreadCount) {
  // The maths library's count held at four in both runs: with one loop
  // thread it would keep the whole count, and a product split over another
  // number of threads rounds otherwise.
  const testing::ScopedEnv blas("OPENBLAS_NUM_THREADS", "4");
  for (const char* splines : {"T", "F"}) {
    std::string files[2];
    for (int k = 0; k < 2; ++k) {
      const int threads = k == 0 ? 1 : 4;
      SCOPED_TRACE(::testing::Message() << "SPLINES = " << splines << ", NTHRDS = " << threads);
      TempWorkdir wd(std::string("fs_threads_") + splines + std::to_string(threads));
      prepare(
          "wigley", "",
          std::string(
              "  MODE = 0\n  FILEMOT = 'threads.mot'\n  IWAVE_MODEL = 3\n  NOMEGA = 1\n"
              "  PERIOD(1) = 8.0\n  AMPLTD(1) = 1.0\n  BETA(1) = 180.0\n  T_NATURAL(1) = 100.0\n"
              "  CDAMP1 = 0.5\n  TSTEP = 0.4\n  TMAX = 4.0\n  SPLINES = ") +
              splines + "\n  NTHRDS = " + std::to_string(threads));
      ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0) << last_line("solve.LIS");
      ASSERT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
      files[k] = read_all("threads.mot") + read_all("wigley.par.restar");
      ASSERT_GT(files[k].size(), 1000u);
    }
    EXPECT_TRUE(files[0] == files[1]) << "SPLINES = " << splines;
  }
}

// The same run with the complete solution operators of the journals (each
// solve one product of the transposed operator): with the maths library's
// count held, the loops' count changes no bit of the motions or the
// histories.
TEST(FreeSurfaceRuns, WigleyOperatorRunGivesOneAnswerOnAnyThreadCount) {
  const testing::ScopedEnv blas("OPENBLAS_NUM_THREADS", "4");
  const int counts[3] = {1, 3, 4};
  std::string files[3];
  for (int k = 0; k < 3; ++k) {
    const int threads = counts[k];
    SCOPED_TRACE(::testing::Message() << "NTHRDS = " << threads);
    TempWorkdir wd(std::string("fs_operator_threads_") + std::to_string(k));
    prepare("wigley", "  INFINVS = -1",
            std::string(
                "  INFINVS = -1\n  MODE = 0\n  FILEMOT = 'threads.mot'\n  IWAVE_MODEL = 3\n  "
                "NOMEGA = 1\n"
                "  PERIOD(1) = 8.0\n  AMPLTD(1) = 1.0\n  BETA(1) = 180.0\n  T_NATURAL(1) = 100.0\n"
                "  CDAMP1 = 0.5\n  TSTEP = 0.4\n  TMAX = 4.0\n  NTHRDS = ") +
                std::to_string(threads));
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0) << last_line("solve.LIS");
    ASSERT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
    files[k] = read_all("threads.mot") + read_all("wigley.par.restar");
    ASSERT_GT(files[k].size(), 1000u);
  }
  EXPECT_TRUE(files[1] == files[0]);
  EXPECT_TRUE(files[2] == files[0]);
}

// Each step of a run may take another team (the team the machine's load and
// the steps' times choose, here a fixed list of every size from 1 to 8 in a
// scrambled order): the Wigley hull free in head seas at zero speed and held
// fixed in calm water at Fn 0.3, with the solution operators and with the LU
// factors, writes the same bits as on one thread (its motion and force
// series and its restart file, which holds every history of the step).
TEST(FreeSurfaceRuns, WigleyRunsGiveTheSameBitsWhateverTheTeamOfEachStep) {
  const std::string waves =
      "  MODE = 0\n  IWAVE_MODEL = 3\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 1.0\n"
      "  BETA(1) = 180.0\n  T_NATURAL(1) = 100.0\n  CDAMP1 = 0.5\n  TSTEP = 0.4\n";
  const std::string forward =
      "  SPLINES = T\n  SPEEDX = 9.394671\n  SPACING = 0.01\n"
      "  Y_DIS = 0.02\n  TSTEP = 0.2\n";
  struct Case {
    const char* name;
    const char* infinvs;
    const std::string* run;
  };
  const Case cases[] = {{"Fn 0, operator", "  INFINVS = -1", &waves},
                        {"Fn 0, factors", "  INFINVS = 1", &waves},
                        {"Fn 0.3, operator", "  INFINVS = -1", &forward},
                        {"Fn 0.3, factors", "  INFINVS = 1", &forward}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string files[2];
    for (int k = 0; k < 2; ++k) {
      TempWorkdir wd(std::string("fs_step_teams_") + std::to_string(k));
      const testing::ScopedEnv threads("OMP_NUM_THREADS", k == 0 ? "1" : "8");
      const testing::ScopedEnv teams("TAVIK_TEST_STEP_TEAMS", k == 0 ? "" : "8,3,1,5,2,7,4,6");
      prepare("wigley", c.infinvs,
              std::string(c.infinvs) + "\n" + *c.run +
                  "  FILEMOT = 'teams.mot'\n  FILEFRC = 'teams.frc'\n  NTHRDS = 1024\n"
                  "  TMAX = 4.8\n");
      ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0) << last_line("solve.LIS");
      ASSERT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
      files[k] = read_all("teams.mot") + read_all("teams.frc") + read_all("wigley.par.restar");
      ASSERT_GT(files[k].size(), 1000u);
    }
    EXPECT_TRUE(files[1] == files[0]);
  }
}

// The set-up's B-spline filter of the Wigley free surface (H1 = H2 = 2) in
// the filter steps of a run in waves: held in memory or read from its
// journal around every use, one answer, and the run finishes.
TEST(FreeSurfaceRuns, WigleyFilterStepsHeldInMemoryOrReadAgainAgree) {
  std::vector<float> phi[2];
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "MEM_FILTER T" : "MEM_FILTER F");
    TempWorkdir wd(std::string("fs_filter_") + std::to_string(k));
    prepare(
        "wigley", "  B_FILTER = T\n  H1 = 2\n  H2 = 2",
        std::string("  IWAVE_MODEL = 3\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 1.0\n  "
                    "BETA(1) = 180.0\n"
                    "  B_FILTER = T\n  KFILTER = 2\n  TSTEP = 0.4\n  TMAX = 8.0\n  MEM_FILTER = ") +
            (k == 0 ? "T" : "F"));
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
    ASSERT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
    phi[k] = last_potentials("wigley.par.restar");
  }
  ASSERT_FALSE(phi[0].empty());
  EXPECT_EQ(phi[0], phi[1]);
}

// The fixed Wigley hull (L 100 m, B 10 m) at Fn 0.3 in calm water, 300
// steps of 0.1 s (the hull runs 2.8 lengths), with the sparse spline
// operators and with the banded difference operators, meshed and set up
// once: the wave it makes stays finite and bounded with either. Thin-ship
// theory gives a disturbance potential of the order of U B (sources of
// strength U dS/dx along the hull), 0.03 in the solver's units (U = 0.3,
// B = 0.1); the steady elevation is bounded by the stagnation height
// U^2 / 2g (Fn^2 / 2 = 0.045 L), which a crest or trough of the linearised
// wave reaches at most at the bow: twice it, Fn^2, leaves room for the
// start-up transient. An unstable free surface passes both bounds by orders
// of magnitude long before the last step (the banded set grew to 10^4 L). The
// two discretisations of one wave agree within a factor of 2 in their
// largest potential and elevation (measured 0.0034 against 0.0043 and 0.024
// against 0.026).
TEST(FreeSurfaceRuns, WigleyAtForwardSpeedStaysBoundedWithEitherOperatorSet) {
  const double Fn = 0.3, U = Fn * std::sqrt(9.80665 * 100.0);
  const std::string speed = "\n  SPEEDX = " + std::to_string(U) + "\n  TMAX = 30.0";
  TempWorkdir wd("fs_speed");
  prepare("wigley", "", speed);
  // The largest magnitude of the potentials (record 2) and of the
  // elevations (record 6) of the restart file.
  auto largest = [](size_t record) {
    const std::vector<float> v = record_values("wigley.par.restar", record);
    EXPECT_FALSE(v.empty());
    float m = 0;
    for (float x : v) {
      EXPECT_TRUE(std::isfinite(x));
      m = std::max(m, std::fabs(x));
    }
    return m;
  };
  float phi[2], zeta[2];
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "SPLINES = T" : "SPLINES = F");
    std::string text = read_all("solve.inp");
    const size_t at = text.find("  SPLINES = ");
    if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
    text.insert(text.rfind('/'), std::string("  SPLINES = ") + (k == 0 ? "T" : "F") + "\n");
    write_file("solve.inp", text);
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
    ASSERT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
    phi[k] = largest(2);
    zeta[k] = largest(6);
    EXPECT_LT(phi[k], 0.03f);
    EXPECT_GT(phi[k], 0.0f);  // the hull does make a wave
    EXPECT_LT(zeta[k], Fn * Fn);
  }
  EXPECT_NEAR(std::log2(phi[1] / phi[0]), 0.0, 1.0);
  EXPECT_NEAR(std::log2(zeta[1] / zeta[0]), 0.0, 1.0);
}

// A floating hemisphere of radius a = 1 m (half model), held fixed, with a
// free-surface sheet of rings from its waterline out to 8 a. At infinite
// frequency the free surface is a surface of zero potential, and the heave
// potential of a sphere in unbounded fluid, odd in z, meets it: the heaving
// hemisphere is half of a sphere translating in unbounded fluid, whose added
// mass is 1/2 rho V_sphere, so A33 = 1/2 rho V with V = (2/3) pi a^3. Three
// meshes, every panel side halved from the first to the last: the error
// falls at each refinement (measured 2.6, 1.4, 0.7 %), at the second order
// of the flat panels (observed 1.9: the ship-parameter file prints four
// digits, 0.1 % of A33, so the order is known to +-0.1), and the finest mesh
// is within 1 % (the sheet ends at 8 a cost 0.1 %).
TEST(FreeSurfaceRuns, HeaveAddedMassOfAFloatingHemisphereIsHalfItsDisplacedMass) {
  const double a = 1.0, rho = 1025, exact = 0.5 * rho * 2.0 / 3.0 * M_PI * a * a * a;
  const double outer = 8.0 * a;
  std::vector<double> errors;
  for (int n : {10, 14, 20}) {
    SCOPED_TRACE(::testing::Message() << n << " panels round the half waterline");
    TempWorkdir wd("fs_hemisphere_" + std::to_string(n));
    // Rings outward, the half waterline round: the first direction radial
    // so that the sheet's normal points up, the first ring the hull's
    // waterline point for point; radii in geometric progression.
    setup::test::Sheet sea;
    sea.I = 3 * n / 4, sea.J = n, sea.KP = 3, sea.MP = 0;
    sea.point = [=](int p, int q, double x[3]) {
      const double r = a * std::pow(outer / a, static_cast<double>(p) / (3 * n / 4)),
                   phi = M_PI * q / n;
      x[0] = r * std::cos(phi), x[1] = r * std::sin(phi), x[2] = 0;
    };
    setup::test::write_ssg("hemi.ssg", 1, {setup::test::hemisphere_sheet(a, n, n / 2, true), sea},
                           "hemisphere");
    write_file("setup.inp",
               "&TAVIK_INP\n  ALENGTH = 1.0\n  FILE_SSG = 'hemi.ssg'\n  FILEJOU = 'hemi'\n/\n");
    ASSERT_EQ(run({TAVIK_SETUP_EXE, "/INPUT=setup"}), 0);
    write_file(
        "solve.inp",
        "&TAVIK_INP\n  ALENGTH = 1.0\n  GRAV = 9.80665\n  DENSITY = 1025.0\n  FILE_SSG = "
        "'hemi.ssg'\n"
        "  FILEJOU = 'hemi'\n  SHIPPAR = 'hemi.par'\n  FILEMOT = '0'\n  MODE = -1\n  ILIN = 0\n"
        "  LOUTGLO = F\n  MASS = 2146.75\n  ZCG = -0.375\n  RGYR_X = 0.5\n  RGYR_Y = 0.5\n"
        "  RGYR_Z = 0.5\n  TSTEP = 0.1\n  TMAX = 0.1\n/\n");
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
    const auto rla = matrix_block("hemi.par", "RLA:", 6);
    ASSERT_EQ(rla.size(), 6u);
    errors.push_back(std::fabs(rla[2][2] - exact));
    EXPECT_EQ(rla[2][1], 0.0);  // heave does not couple with the antisymmetric sway
  }
  EXPECT_GT(errors[0], errors[1]);
  EXPECT_GT(errors[1], errors[2]);
  EXPECT_NEAR(std::log2(errors[0] / errors[2]), 2.0, 0.5);
  EXPECT_LT(errors[2], 0.01 * exact);
}

}  // namespace
}  // namespace tavik::solve
