#include "solve/bvp/body_condition.hpp"

#include <gtest/gtest.h>
#include <lapacke.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/connectivity.hpp"
#include "geometry/panel_arrays.hpp"
#include "input/input_files.hpp"
#include "platform/threads.hpp"
#include "runtime/text.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/influence_solve.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/bvp/tests/bvp_fixture.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/free_surface/free_surface_smoothing.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/prescribed_motion.hpp"
#include "solve/motions/rotavo.hpp"
#include "solve/motions/tests/rotavo_data_sets.hpp"
#include "solve/output/output_files.hpp"
#include "solve/steering/propellers.hpp"
#include "solve/tests/step_fixture.hpp"
#include "solve/waves/airy/airy_wave.hpp"
#include "solve/waves/airy/component_waves.hpp"
#include "solve/waves/extreme/extreme_wave.hpp"
#include "solve/waves/fields/hosm_wave.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/stream/stream_wave.hpp"
#include "solve/waves/waves_at_panels.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using testing_fs::allocate_step_state;
using testing_fs::build_flat_model;
using testing_step::h;
using testing_step::StepFixture;

// The body condition: the frame term U n_x (IFSBC = -1) at every active hull
// entry, nothing at inactive ones (their coefficient copy still made), and
// only the base term on a sheet that carries no incident wave (MP = 0).
TEST_F(StepFixture, BodyConditionIsTheFrameTermAtActiveHullEntries) {
  const float U = 0.3f;
  for (int64_t p = 1; p <= ntot; ++p) {
    bvp_state.fs_term_1(p) = U;
    solver.body.panels.mode_normal(1, p) = 0.6f;
    bvp_state.bvp_sol[0](p) = static_cast<float>(p);
  }
  run.inp->IFSBC = -1;
  BODYBC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
  for (int64_t p = 1; p <= hull; ++p) {
    const float expect = solver.body.panels.indom(p) != 0 ? U * 0.6f : 0.0f;
    EXPECT_FLOAT_EQ(bvp_state.hist_of(0).normal_velocity(bvp::lev3(4), p), expect) << p;
    EXPECT_FLOAT_EQ(bvp_state.bvp_known[0](p), expect) << p;
    EXPECT_EQ(bvp_state.hist_of(0).normal_velocity_coef(bvp::lev3(4), p), static_cast<float>(p));
  }
  for (int64_t p = hull + 1; p <= ntot; ++p)
    EXPECT_EQ(bvp_state.hist_of(0).normal_velocity(bvp::lev3(4), p), 0.0f);
  run.inp->IFSBC = 4;  // constant memory flow: no frame term
  BODYBC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
  for (int64_t p = 1; p <= hull; ++p)
    EXPECT_EQ(bvp_state.hist_of(0).normal_velocity(bvp::lev3(4), p), 0.0f);
}

// The steering's propeller sources, handed to the boundary-value state, add
// to the body condition the normal velocity of a pulsating source,
// v . n = q cos(omega t + delta) (s - P) . n / (4 pi r^3), half at the entry
// and half at its mirror image (x, -y, z) with the mirrored normal (the
// symmetric part), less; the antisymmetric part takes the difference.
// Without the sources handed over the term is absent.
TEST_F(StepFixture, PropellerSourcesEnterTheBodyCondition) {
  PROPELLER_DATA props;  // the test's own steering sources
  props.prop_src = {prop_src_rec{{-0.3f, 0.02f, -0.25f}, 0.05f, 4, 90, 0.4f, 2.0f, 1}};
  props.nprop_src = 1;
  run.time = 0.7f;
  run.inp->IFSBC = -1;
  for (int64_t p = 1; p <= hull; ++p)
    solver.body.panels.mode_normal(1, p) = 0.6f, solver.body.panels.mode_normal(2, p) = 0.2f,
                                      solver.body.panels.mode_normal(3, p) = -0.77f;
  BODYBC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
  const auto& vn = bvp_state.hist_of(0).normal_velocity;
  std::vector<float> base(static_cast<size_t>(hull));
  for (int64_t p = 1; p <= hull; ++p) base[static_cast<size_t>(p - 1)] = vn(bvp::lev3(4), p);
  bvp_state.propellers = &props;
  BODYBC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
  const prop_src_rec& s = props.prop_src[0];
  const double f = s.q * std::cos(static_cast<double>(s.omega) * run.time + s.delta) / (4 * M_PI);
  // The source's normal velocity at (x, y, z) for the normal (nx, ny, nz), in double.
  const auto source = [&](double x, double y, double z, double nx, double ny, double nz) {
    const double a = s.pos[0] - x, b = s.pos[1] - y, c = s.pos[2] - z;
    const double r = std::sqrt(a * a + b * b + c * c);
    return f * (a * nx + b * ny + c * nz) / (r * r * r);
  };
  int32_t active = 0;
  for (int64_t p = 1; p <= hull; ++p) {
    SCOPED_TRACE(p);
    const float b0 = base[static_cast<size_t>(p - 1)];
    if (solver.body.panels.indom(p) == 0) {
      EXPECT_EQ(vn(bvp::lev3(4), p), b0);
      continue;
    }
    ++active;
    const double x = solver.body.panels.xct(1, p), y = solver.body.panels.xct(2, p),
                 z = solver.body.panels.xct(3, p);
    const double direct = source(x, y, z, 0.6, 0.2, -0.77),
                 mirror = source(x, -y, z, 0.6, -0.2, -0.77);
    // The float kernel and the subtraction of the base: a few float epsilons of the terms' size.
    const double scale = std::fabs(direct) + std::fabs(mirror) + std::fabs(b0);
    EXPECT_NEAR(vn(bvp::lev3(4), p) - b0, -0.5 * (direct + mirror), 8 * FLT_EPSILON * scale);
    EXPECT_NEAR(BODYBC_ASYM(*run.inp, run, solver.body.panels, solver.motions, bvp_state, p, 0, 4),
                -0.5 * (direct - mirror), 8 * FLT_EPSILON * scale);
  }
  EXPECT_GT(active, 0);
}

// The body condition with many wave components shares the hull entries
// over the threads; every entry is the same number as in a serial run.
TEST(BodyCondition, ThreadsGiveTheSerialRunsNumbers) {
  geometry::PANEL_ARRAYS panels;  // the test's own panel model
  bvp::BvpState bvp_state;        // the test's own boundary-value state
  MotionsState motions;           // the test's own motions
  const ::tavik::testing::TeamsForEveryLoop teams;
  RunState run;
  const int32_t ntot = testing_fs::body_condition_case(panels, run, bvp_state, motions, 20);
  std::vector<float> serial;
  for (int32_t threads : {1, 4}) {
    platform::set_loop_threads(threads);
    BODYBC(*run.inp, run, panels, motions, bvp_state);
    std::vector<float> v(bvp_state.bvp_known[0].data(), bvp_state.bvp_known[0].data() + ntot);
    if (threads == 1)
      serial = v;
    else
      EXPECT_EQ(v, serial);
  }
  platform::set_loop_threads(1);
  // The entries are the incident normal velocity with its sign turned.
  const int64_t p = 5 * 22 + 7;
  const WaveComponents w = run_components(*run.inp, run);
  EXPECT_EQ(serial[static_cast<size_t>(p - 1)],
            0.0f - INCVNS(0, panels.xct(1, p), panels.xct(2, p), panels.xct(3, p), 0.0f, w, 0.6f,
                          0.0f, -0.8f));
  input::solver_input_scalars = input::SolverInputScalars{};
}

// The threads of this process, by their task ids.
std::vector<std::string> process_threads() {
  std::vector<std::string> ids;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
    ids.push_back(e.path().filename());
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A loop of a step between two regions of the whole team (the maths
// library's products, the other loops) keeps the OpenMP runtime's workers: a
// smaller team would make the runtime end its surplus workers and the next
// whole team start new ones, every stage of every step.
TEST(BodyCondition, StepLoopsKeepTheRuntimesWorkers) {
  geometry::PANEL_ARRAYS panels;  // the test's own panel model
  bvp::BvpState bvp_state;        // the test's own boundary-value state
  MotionsState motions;           // the test's own motions
#ifndef _OPENMP
  GTEST_SKIP() << "built without OpenMP";
#else
  RunState run;
  testing_fs::body_condition_case(panels, run, bvp_state, motions,
                                  20);  // 18 x 18 active hull entries
  platform::set_loop_threads(8);
  const auto whole_team = [] {
    int32_t members = 0;
#pragma omp parallel reduction(+ : members)
    members += 1;
    return members;
  };
  ASSERT_EQ(whole_team(), 8);
  const std::vector<std::string> workers = process_threads();
  for (int k = 0; k < 3; ++k) {
    BODYBC(*run.inp, run, panels, motions, bvp_state);
    EXPECT_EQ(whole_team(), 8);
  }
  EXPECT_EQ(process_threads(), workers);
  platform::set_loop_threads(1);
  input::solver_input_scalars = input::SolverInputScalars{};
#endif
}

// Normal velocity of the component set against the closed form of a deep-
// and finite-water Airy wave, and the half-body split: the symmetric and
// antisymmetric parts add up to the full value at +y and differ by it at -y
// (the mirror point with the mirrored normal).
TEST(IncidentNormalVelocity, ClosedFormAndTheHalfBodySplit) {
  const float om[2] = {0.9f, 1.4f}, k[2] = {0.81f, 1.96f}, A[2] = {0.02f, 0.01f},
              e[2] = {0.3f, -1.1f}, be[2] = {0.4f, 2.5f};
  WaveComponents w;
  w.count = 2;
  w.omega = om, w.k = k, w.amplitude = A, w.phase = e, w.beta = be;
  const float x = 0.3f, y = 0.2f, z = -0.15f, t = 1.7f, nx = 0.48f, ny = -0.6f, nz = 0.64f;
  input::SolverInputScalars& sc = input::solver_input_scalars;
  for (float depth : {-1.0f, 0.7f}) {
    SCOPED_TRACE(depth);
    sc.SEA_DEPTH = depth, sc.WAVE_Z = false;
    double full = 0;
    for (int c = 0; c < 2; ++c) {
      const double th = k[c] * (x * std::cos(be[c]) + y * std::sin(be[c])) - om[c] * t + e[c];
      const double Fh =
          depth < 0 ? std::exp(k[c] * z) : std::cosh(k[c] * (z + depth)) / std::sinh(k[c] * depth);
      const double Fv =
          depth < 0 ? std::exp(k[c] * z) : std::sinh(k[c] * (z + depth)) / std::sinh(k[c] * depth);
      full += om[c] * A[c] *
              (Fh * (nx * std::cos(be[c]) + ny * std::sin(be[c])) * std::cos(th) +
               Fv * nz * std::sin(th));
    }
    // Float sums of terms of size 1e-2: 1e-7 absolute.
    EXPECT_NEAR(INCVNS(0, x, y, z, t, w, nx, ny, nz), full, 1e-7);
    const float s = INCVNS(1, x, y, z, t, w, nx, ny, nz);
    const float a = INCVNA(x, y, z, t, w, nx, ny, nz);
    EXPECT_NEAR(s + a, full, 1e-7);
    EXPECT_NEAR(s - a, INCVNS(0, x, -y, z, t, w, nx, -ny, nz), 1e-7);
  }
  // WAVE_Z: a point above the still water takes the kinematics of z = 0.
  sc.SEA_DEPTH = -1;
  const float at_zero = INCVNS(0, x, y, 0.0f, t, w, nx, ny, nz);
  sc.WAVE_Z = true;
  EXPECT_EQ(INCVNS(0, x, y, 0.3f, t, w, nx, ny, nz), at_zero);
  w.count = 0;
  EXPECT_EQ(INCVNS(0, x, y, z, t, w, nx, ny, nz), 0.0f);
  sc = input::SolverInputScalars{};
}

}  // namespace
}  // namespace tavik::solve
