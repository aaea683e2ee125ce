#include "solve/free_surface/free_surface_conditions.hpp"

#include <gtest/gtest.h>
#include <lapacke.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <bit>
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
#include "solve/body/panel_motion.hpp"
#include "solve/bvp/body_condition.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/influence_solve.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/bvp/mixed_solves.hpp"
#include "solve/bvp/tests/bvp_fixture.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/free_surface/free_surface_smoothing.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/prescribed_motion.hpp"
#include "solve/motions/rotavo.hpp"
#include "solve/motions/tests/rotavo_data_sets.hpp"
#include "solve/output/output_files.hpp"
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

// The kinematic condition at rest is d(zeta)/dt = d(phi)/dz: forward Euler
// adds dt w to the last elevation, the two-level scheme 2 dt w to the one
// before; the collocation solve returns the entry values exactly (to float
// rounding of values of size 1).
TEST_F(StepFixture, KinematicStepAdvancesTheElevationByTheVerticalVelocity) {
  for (bool splines : {true, false}) {
    for (int32_t scheme : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << "SPLINES " << splines << " ISCHEME " << scheme);
      operators(splines);
      run.inp->ISCHEME = scheme;
      auto w = [](float x, float y) { return 0.3f + x * x - 0.5f * y; };
      each_real_fs([&](int64_t p, float x, float y) {
        bvp_state.hist_of(0).normal_velocity(bvp::lev3(3), p) = w(x, y);
        bvp_state.hist_of(0).fs_wave(bvp::lev3(3), p) = 0.0f;
        bvp_state.hist_of(0).fs_wave(bvp::lev3(2), p) = 0.125f;
      });
      KINFSC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
      each_real_fs([&](int64_t p, float x, float y) {
        const float expect = scheme == 1 ? 0.05f * w(x, y) : 0.125f + 0.1f * w(x, y);
        EXPECT_NEAR(bvp_state.hist_of(0).fs_wave(bvp::lev3(4), p), expect, 1e-6f) << p;
      });
    }
  }
}

// A half body steps its antisymmetric part with its own right-hand side and
// solve on the same factors: each part's elevation follows its own vertical
// velocity.
TEST_F(StepFixture, HalfBodyStepsBothPartsOnTheirOwnData) {
  allocate_step_state(run.dims, run.mode_lists, bvp_state, solver.motions, ntot, 1);
  run.ntot_asym = ntot;
  operators(true);
  each_real_fs([&](int64_t p, float x, float) {
    bvp_state.hist_of(0).normal_velocity(bvp::lev3(3), p) = 1.0f + x;
    bvp_state.hist_of(1).normal_velocity(bvp::lev3(3), p) = 2.0f - x;
  });
  KINFSC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
  each_real_fs([&](int64_t p, float x, float) {
    EXPECT_NEAR(bvp_state.hist_of(0).fs_wave(bvp::lev3(4), p), 0.05f * (1.0f + x), 1e-6f) << p;
    EXPECT_NEAR(bvp_state.hist_of(1).fs_wave(bvp::lev3(4), p), 0.05f * (2.0f - x), 1e-6f) << p;
  });
}

// Both conditions of a half body on one thread and on teams of four (the
// right-hand sides in chunks of equations taken as the threads come, each
// part solved and stored by one thread), on a surface of several chunks:
// the same level-4 values and coefficients of both parts, bit for bit, and
// each part's own law at every entry.
TEST_F(StepFixture, HalfBodyConditionsStoreBothPartsOnEveryTeamSize) {
  ntot =
      build_flat_model(solver.body.panels, run.dims, bvp_state,
                       {{2, 3, 2, h, -0.2f}, {3, 13, 11, h, 0.0f}});  // 195 free-surface equations
  run.ntot = ntot;
  allocate_step_state(run.dims, run.mode_lists, bvp_state, solver.motions, ntot, 1);
  run.ntot_asym = ntot;
  operators(true);
  std::vector<float> first[8];
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const ::tavik::testing::TeamsForEveryLoop teams;
    platform::set_loop_threads(threads);
    each_real_fs([&](int64_t p, float x, float y) {
      bvp_state.hist_of(0).normal_velocity(bvp::lev3(3), p) = 1.0f + x;
      bvp_state.hist_of(1).normal_velocity(bvp::lev3(3), p) = 2.0f - x;
      bvp_state.hist_of(0).potential(3, p) = 1.0f - x * y;
      bvp_state.hist_of(1).potential(3, p) = 0.5f * y;
    });
    KINFSC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
    DYNFSC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
    std::vector<float> got[8];
    for (int part = 0; part < 2; ++part)
      for (int64_t p = 1; p <= ntot; ++p) {
        got[4 * part].push_back(bvp_state.hist_of(part).fs_wave(bvp::lev3(4), p));
        got[4 * part + 1].push_back(bvp_state.hist_of(part).fs_wave_coef(bvp::lev3(4), p));
        got[4 * part + 2].push_back(bvp_state.hist_of(part).potential(4, p));
        got[4 * part + 3].push_back(bvp_state.hist_of(part).potential_coef(bvp::lev3(4), p));
      }
    each_real_fs([&](int64_t p, float x, float y) {
      const float z0 = 0.05f * (1.0f + x), z1 = 0.05f * (2.0f - x);
      EXPECT_NEAR(bvp_state.hist_of(0).fs_wave(bvp::lev3(4), p), z0, 1e-6f) << p;
      EXPECT_NEAR(bvp_state.hist_of(1).fs_wave(bvp::lev3(4), p), z1, 1e-6f) << p;
      EXPECT_NEAR(bvp_state.hist_of(0).potential(4, p), 1.0f - x * y - 0.05f * z0, 1e-6f) << p;
      EXPECT_NEAR(bvp_state.hist_of(1).potential(4, p), 0.5f * y - 0.05f * z1, 1e-6f) << p;
    });
    for (int k = 0; k < 8; ++k) {
      if (threads == 1)
        first[k] = got[k];
      else
        EXPECT_EQ(got[k], first[k]) << "field " << k;
    }
  }
  platform::set_loop_threads(1);
}

// The dynamic condition at rest is d(phi)/dt = -zeta (g = 1): the new
// potential is the last one minus dt times the new elevation.
TEST_F(StepFixture, DynamicStepTakesTheNewElevationOffThePotential) {
  for (bool splines : {true, false}) {
    SCOPED_TRACE(splines);
    operators(splines);
    auto phi = [](float x, float y) { return 1.0f - x * y; };
    auto zeta = [](float x, float) { return 0.2f * x; };
    each_real_fs([&](int64_t p, float x, float y) {
      bvp_state.hist_of(0).potential(3, p) = phi(x, y);
      bvp_state.hist_of(0).fs_wave(bvp::lev3(4), p) = zeta(x, y);
    });
    if (splines)
      DYNFSC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
    else
      DYNFSC_BAND(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
    each_real_fs([&](int64_t p, float x, float y) {
      EXPECT_NEAR(bvp_state.hist_of(0).potential(4, p), phi(x, y) - 0.05f * zeta(x, y), 1e-6f) << p;
    });
    for (int64_t p = 1; p <= hull; ++p)
      EXPECT_EQ(bvp_state.hist_of(0).potential(4, p), 0.0f);  // hull values untouched
  }
}

// A transom panel of the free surface with an incident wave: the dynamic
// condition prescribes, on the panel's transom edge, the hull potential at
// the transom point, interpolated between the two hull edge midpoints with
// the weight the set-up stored. With phi = 2x + y on the hull (exact in its
// spline) that is 2 x_T + y_T at the transom point.
TEST_F(StepFixture, TransomEdgeTakesTheHullPotentialAtTheTransomPoint) {
  geometry::PANEL_ARRAYS& pa = solver.body.panels;
  const int64_t P = hull + 8 + 3;       // free surface, column 3 of the first real row
  const int32_t C = 5 + 2, D = 10 + 2;  // hull panels (2,2) and (2,3): y = 0.05 and 0.15
  const int32_t rec[6] = {1, 2, C, D, 1, 1};
  for (int k = 0; k < 6; ++k) pa.kutta_table(k + 1, P) = rec[k];
  run.inp->SPEEDX = 0.5f;
  run.inp->NOMEGA = 1;  // the run's own components: an incident wave is present
  SETFSC(*run.inp, run, solver.body.panels, bvp_state);
  // Edge 2 of P faces a ghost panel (corners 0): y_b = 0, w = |0 - 0.05| / 0.1.
  EXPECT_FLOAT_EQ(bvp_state.transom.transom_t(P), 0.5f);
  EXPECT_FLOAT_EQ(bvp_state.transom.transom_x(P), 0.1f);
  EXPECT_FLOAT_EQ(bvp_state.transom.transom_z(P), -0.2f);
  for (int64_t q = 1; q <= hull; ++q) {
    const int32_t c = static_cast<int32_t>((q - 1) % 5 + 1),
                  r = static_cast<int32_t>((q - 1) / 5 + 1);
    const float x = h * static_cast<float>(c - 1) - h / 2,
                y = h * static_cast<float>(r - 1) - h / 2;
    for (int32_t l = 2; l <= 3; ++l)
      bvp_state.hist_of(0).potential_coef(bvp::lev3(l), q) = (2 * x + y) / 64;
  }
  DYNFSC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
  float edge_value = 0;
  for (int m = 1; m <= 9; ++m)
    edge_value += edge_value_weights[1][m - 1] *
                  bvp_state.hist_of(0).potential_coef(bvp::lev3(4), pa.neighbour_stencil(m, P));
  const float yT = 0.5f * 0.05f + 0.5f * 0.15f;
  EXPECT_NEAR(edge_value, 2 * bvp_state.transom.transom_x(P) + yT, 1e-6f);
}

// The same two deep-water waves as the run's own components (kind 0) and as
// the Airy wave model (kind 3) give one body condition, one kinematic
// right-hand side with the incident slope in the base flow (IFSCOND = 1) and
// the quadratic slope term, one incident convective term of the dynamic
// condition and one quadratic term (ILIN_SURF = 3), in both parts of a half
// body, and so do the component waves (kind 1) through the panel kernels: the
// component kernels and the record filled by the incident wave at the
// panels are two evaluations of one linear wave. Tolerance: a few float
// epsilons of the velocity scale omega A (0.0015).
TEST_F(StepFixture, WaveModelAndOwnComponentsGiveOneBoundaryCondition) {
  testing_fs::mirror_entries(solver.body.panels, run, run.dims, ntot);
  allocate_step_state(run.dims, run.mode_lists, bvp_state, solver.motions, ntot, 1);
  run.ntot_asym = ntot;
  input::solver_input_scalars.SEA_DEPTH = -1;
  for (int64_t p = 1; p <= ntot; ++p) {
    solver.body.panels.mode_normal(1, p) = 0.6f, solver.body.panels.mode_normal(2, p) = 0.48f;
    solver.body.panels.mode_normal(3, p) =
        solver.body.panels.KP(1) == 2 && p <= hull ? -0.64f : 1.0f;
    bvp_state.baseflow_vel1(p) = 0.3f,
    bvp_state.baseflow_vel2(p) = -0.1f * solver.body.panels.xct(2, p);
  }
  input::TavikInp& inp = *run.inp;
  inp.MODE = -1, inp.IFSCOND = 1, inp.ILIN_SURF = 3;
  inp.NOMEGA = 2;
  const float omega[2] = {1.5f, 2.2f}, amp[2] = {0.001f, 0.0004f}, phase[2] = {0.3f, 1.0f},
              beta[2] = {2.6f, 0.5f};
  for (int32_t c = 1; c <= 2; ++c) {
    run.wave_omega(c) = omega[c - 1], run.wave_k(c) = omega[c - 1] * omega[c - 1];
    inp.AMPLTD(c) = amp[c - 1], inp.PHASE(c) = phase[c - 1], inp.BETA(c) = beta[c - 1];
  }
  run.time = 0.7f;
  operators(true);
  struct Result {
    std::vector<float> body[2], conv[2], quad[2], kin[2];
  };
  const auto evaluate = [&]() {
    Result r;
    DYNFSC(inp, run, solver.body.panels, solver.motions, bvp_state);
    BODYBC(inp, run, solver.body.panels, solver.motions, bvp_state);
    for (int part = 0; part < 2; ++part) {
      r.kin[part].resize(static_cast<size_t>(run.dims.nfstot));
      KINFSC_RHS(inp, run, solver.body.panels, solver.motions, bvp_state, part, r.kin[part]);
      r.body[part].assign(bvp_state.bvp_known[part].data(),
                          bvp_state.bvp_known[part].data() + hull);
      for (int64_t p = hull + 1; p <= ntot; ++p) {
        if (solver.body.panels.indom(p) != 1) continue;
        r.conv[part].push_back(bvp_state.hist_of(part).fsc_contrib(bvp::levc(4), p));
        r.quad[part].push_back(
            DYNFSC_QUAD(inp, run, solver.body.panels, solver.motions, bvp_state, part, p));
      }
    }
    return r;
  };
  const Result own = evaluate();
  IWAVE_REC& rec = run.iwave_rec;
  tavik::waves::select_wave_model(rec, 3), rec.nrow_pan = 2 * ntot, rec.ncoll_half = ntot;
  auto& a = waves::airy_wave_data(rec);
  waves::airy_allocate(a, 2, false);
  for (int32_t c = 1; c <= 2; ++c) {
    a.omega(c) = omega[c - 1], a.wave_k(c) = omega[c - 1] * omega[c - 1], a.amp(c) = amp[c - 1];
    a.phase(c) = phase[c - 1], a.beta(c) = beta[c - 1];
    a.cos_beta(c) = std::cos(beta[c - 1]), a.sin_beta(c) = std::sin(beta[c - 1]);
  }
  waves::airy_set_coefficients(a);
  rec.pan_eta.resize_fill(0.0f, 2 * ntot);
  rec.pan_grad.resize_fill(0.0f, 2, 2 * ntot);
  rec.row_dphidt.resize_fill(0.0f, 2 * ntot);
  rec.row_vel.resize_fill(0.0f, 3, 2 * ntot);
  inp.NOMEGA = 0;  // the record alone carries the waves
  waves::IWAVE_AT_PANS(panel_wave_inputs(inp, run, solver.body.panels, solver.motions.SDIS,
                                         solver.motions.pose(), 4, solver.body.panel_positions),
                       rec);
  const Result airy = evaluate();
  // The component waves (kind 1) with the same waves, through the panel
  // kernels: the elevation gradient from its split parts at the mirror rows.
  rt::FArray<float, 1> b1(2), a1(2), w1(2), we1(2), e1(2), k1(2);
  for (int32_t c = 1; c <= 2; ++c) {
    b1(c) = beta[c - 1], a1(c) = amp[c - 1], w1(c) = omega[c - 1], we1(c) = omega[c - 1];
    e1(c) = phase[c - 1], k1(c) = omega[c - 1] * omega[c - 1];
  }
  waves::IncplInput ci;
  ci.NOMEGA = 2, ci.beta = &b1, ci.amp = &a1, ci.omega = &w1, ci.omega_e = &we1, ci.phase = &e1;
  ci.wave_k = &k1;
  tavik::waves::select_wave_model(rec, 1);
  waves::get_waves_incpl(waves::incpl_wave_data(rec), ci);
  rec.pan_eta.fill(0.0f), rec.row_dphidt.fill(0.0f), rec.pan_grad.fill(0.0f),
      rec.row_vel.fill(0.0f);
  waves::iwave_ramp(0, run.time, 1.0f, rec);
  waves::IWAVE_AT_PANS(panel_wave_inputs(inp, run, solver.body.panels, solver.motions.SDIS,
                                         solver.motions.pose(), 4, solver.body.panel_positions),
                       rec);
  const Result incpl = evaluate();
  const float tol = 4e-7f;
  for (const Result* m : {&airy, &incpl}) {
    const Result& model = *m;
    SCOPED_TRACE(m == &airy ? "kind 3" : "kind 1");
    for (int part = 0; part < 2; ++part) {
      SCOPED_TRACE(part == 0 ? "symmetric part" : "antisymmetric part");
      ASSERT_EQ(own.conv[part].size(), model.conv[part].size());
      float largest = 0;
      for (int64_t i = 0; i < hull; ++i) {
        EXPECT_NEAR(own.body[part][static_cast<size_t>(i)],
                    model.body[part][static_cast<size_t>(i)], tol)
            << i + 1;
        largest = std::max(largest, std::fabs(own.body[part][static_cast<size_t>(i)]));
      }
      EXPECT_GT(largest, 1e-4f);  // the waves reach the hull
      float conv = 0;
      for (size_t k = 0; k < own.conv[part].size(); ++k) {
        conv = std::max(conv, std::fabs(own.conv[part][k]));
        EXPECT_NEAR(own.conv[part][k], model.conv[part][k], tol) << k;
        EXPECT_NEAR(own.quad[part][k], model.quad[part][k], tol * 1e-2f) << k;
      }
      EXPECT_GT(conv, 1e-5f);
      float kin = 0;
      for (size_t k = 0; k < own.kin[part].size(); ++k) {
        kin = std::max(kin, std::fabs(own.kin[part][k]));
        EXPECT_NEAR(own.kin[part][k], model.kin[part][k], tol * inp.TSTEP) << k;
      }
      EXPECT_GT(kin, 1e-7f);
    }
  }
  run.iwave_rec = IWAVE_REC{};
  input::solver_input_scalars = input::SolverInputScalars{};
}

// The extreme wave of a coefficient file (kind 6) takes its velocity on the
// displaced free surface itself: the quadratic term of the dynamic condition
// with ILIN_SURF = 5 is -|v|^2 / 2 of the model's velocity at the entry's
// incident elevation plus its new elevation (to float rounding of |v|^2).
TEST_F(StepFixture, ExtremeWaveVelocityOnTheDisplacedSurface) {
  {
    std::ofstream f("x.bin", std::ios::binary);
    const auto put = [&](float v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    const int32_t n = 2;
    f.write(reinterpret_cast<const char*>(&n), 4);
    put(0.8f), put(-1.3f);  // wave numbers; the second runs the other way
    for (const float t : {0.0f, 1.0f}) {
      put(t);
      for (int q = 0; q < 12; ++q)
        put(0.01f * static_cast<float>((q * 5 + 3) % 7) - 0.03f + 0.005f * t);
    }
  }
  IWAVE_REC& rec = run.iwave_rec;
  tavik::waves::select_wave_model(rec, 6), rec.nrow_pan = ntot, rec.ncoll_half = ntot;
  waves::get_waves_xtr(waves::extreme_wave_data(rec), 0.3f, "x.bin", 74, 6, 1.0f, 1.0f);
  rec.pan_eta.resize_fill(0.0f, ntot);
  run.time = 0.4f;
  waves::iwave_update(run.time, rec);
  input::TavikInp& inp = *run.inp;
  inp.MODE = -1, inp.ILIN_SURF = 5;
  each_real_fs([&](int64_t p, float x, float y) {
    const float at[3] = {x, y, 0.0f};
    rec.pan_eta(static_cast<int32_t>(p)) = waves::iwave_elevation(at, run.time, rec);
    bvp_state.hist_of(0).fs_wave(bvp::lev3(4), p) = 0.02f * static_cast<float>(p % 5) - 0.04f;
  });
  int checked = 0;
  each_real_fs([&](int64_t p, float x, float y) {
    const float z =
        bvp_state.hist_of(0).fs_wave(bvp::lev3(4), p) + rec.pan_eta(static_cast<int32_t>(p));
    const float at[3] = {x, y, z};
    float v[3];
    waves::inc_velocity_xtr(waves::extreme_wave_data(rec), at, v);
    const float q = -0.5f * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_NEAR(DYNFSC_QUAD_SURF(inp, run, solver.body.panels, solver.motions, bvp_state, 0, p), q,
                4 * std::numeric_limits<float>::epsilon() * std::fabs(q))
        << p;
    ++checked;
  });
  EXPECT_GT(checked, 0);
  (void)rt::close_unit(74);
  run.iwave_rec = IWAVE_REC{};
}

// The HOSM field (kind 8) is taken on the displaced free surface as the
// extreme wave is: the quadratic term of the dynamic condition with
// ILIN_SURF = 5 is -|v|^2 / 2 of the field's velocity at the entry's
// incident elevation plus its new elevation.
TEST_F(StepFixture, HosmFieldVelocityOnTheDisplacedSurface) {
  const std::string script =
      std::string(TAVIK_EXAMPLES) + "/../solve/waves/swd/tests/data/write_swd.py";
  if (std::system(("python3 '" + script +
                   "' h.hosm --layout hosm --nx 6 --ny 0 --depth -1 "
                   "--dk 0.5 --dt 0.05 --nsteps 20 --grav 1 --wave 1:0.02:0.3 --wave 3:0.01:1")
                      .c_str()) != 0)
    GTEST_SKIP() << "python3 is not available";
  waves::HosmWaveInput in;
  in.beta1 = 0.3f;
  in.IWAVE_FILE = "h.hosm";
  in.GRAV = 1.0f, in.ALENGTH = 1.0f;
  IWAVE_REC& rec = run.iwave_rec;
  tavik::waves::select_wave_model(rec, 8), rec.nrow_pan = ntot, rec.ncoll_half = ntot;
  waves::get_waves_hosm(waves::hosm_wave_model(rec), in);
  rec.pan_eta.resize_fill(0.0f, ntot);
  run.time = 0.4f;
  waves::iwave_update(run.time, rec);
  input::TavikInp& inp = *run.inp;
  inp.MODE = -1, inp.ILIN_SURF = 5;
  each_real_fs([&](int64_t p, float x, float y) {
    const float at[3] = {x, y, 0.0f};
    rec.pan_eta(static_cast<int32_t>(p)) = waves::iwave_elevation(at, run.time, rec);
    bvp_state.hist_of(0).fs_wave(bvp::lev3(4), p) = 0.02f * static_cast<float>(p % 5) - 0.04f;
  });
  int checked = 0;
  each_real_fs([&](int64_t p, float x, float y) {
    const float z =
        bvp_state.hist_of(0).fs_wave(bvp::lev3(4), p) + rec.pan_eta(static_cast<int32_t>(p));
    const float at[3] = {x, y, z};
    float v[3];
    waves::inc_velocity_hosm(waves::hosm_wave_model(rec), at, v);
    const float q = -0.5f * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_NEAR(DYNFSC_QUAD_SURF(inp, run, solver.body.panels, solver.motions, bvp_state, 0, p), q,
                4 * std::numeric_limits<float>::epsilon() * std::fabs(q))
        << p;
    ++checked;
  });
  EXPECT_GT(checked, 0);
  run.iwave_rec = IWAVE_REC{};
}

// The right-hand sides of both free-surface conditions with many wave
// components share each sheet's entries over the threads; every row, and the
// stored incident convective term, is the same number as in a serial run.
TEST(FreeSurfaceConditions, ThreadsGiveTheSerialRunsNumbers) {
  geometry::PANEL_ARRAYS panels;  // the test's own panel model
  bvp::BvpState bvp_state;        // the test's own boundary-value state
  MotionsState motions;           // the test's own motions
  const ::tavik::testing::TeamsForEveryLoop teams;
  RunState run;
  testing_fs::free_surface_condition_case(panels, run, bvp_state, motions, 24);
  const size_t nfs = static_cast<size_t>(run.dims.nfstot);
  std::vector<float> serial[4];
  for (int32_t threads : {1, 4}) {
    platform::set_loop_threads(threads);
    for (int part = 0; part < 2; ++part) {
      std::vector<float> kin(nfs), dyn(nfs);
      KINFSC_RHS(*run.inp, run, panels, motions, bvp_state, part, kin);
      DYNFSC_RHS(*run.inp, run, panels, motions, bvp_state, part, false, dyn);
      if (threads == 1) {
        serial[2 * part] = kin, serial[2 * part + 1] = dyn;
        float largest = 0;
        for (float x : kin) largest = std::max(largest, std::fabs(x));
        EXPECT_GT(largest, 0.0f);
      } else {
        EXPECT_EQ(kin, serial[2 * part]) << "part " << part;
        EXPECT_EQ(dyn, serial[2 * part + 1]) << "part " << part;
      }
    }
  }
  platform::set_loop_threads(1);
  input::solver_input_scalars = input::SolverInputScalars{};
}

// A free-surface sheet after a hull sheet: its filter acts on its own block
// of coefficients, the hull block before it stays as it was.
TEST(SheetFilter, ActsOnTheSheetsOwnBlock) {
  geometry::bspline_filter_2d f;
  f.ityp = 1;
  f.n = f.nval = 4;
  f.f.allocate(4, 4);
  for (int i = 1; i <= 4; ++i) f.f(i, i) = 2.0f;
  std::vector<float> coef = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  apply_sheet_filter(6, f, 3, 4, coef);
  const std::vector<float> expect = {1, 2, 3, 8, 10, 12, 14, 8, 9};
  EXPECT_EQ(coef, expect);
}

// A filter step with the B-spline filter of a free-surface sheet that follows
// a hull sheet: the new elevation coefficients of that sheet are projected
// onto the coarse splines, so the filter leaves them as they are (F is a
// projection, F F = F), while the unfiltered step's coefficients are not such
// a fixed point; the hull block stays zero. The filter is read from its file
// around the use (MEM_FILTER false) or once and kept (true): one answer.
TEST_F(StepFixture, FilterStepProjectsTheFreeSurfaceSheetsOwnCoefficients) {
  operators(true);
  const int32_t n1 = solver.body.panels.NP1(2), n2 = solver.body.panels.NP2(2),
                nfs = solver.body.panels.NP(2);
  geometry::bspline_filter_2d F;
  geometry::create_bspline_filter_2D(6, 2, 2, n1, n2, -1.0f, F);
  const int32_t unit = input::get_free_unit();
  geometry::write_bspline_filter_2D(6, unit, "fs.jou05", F);
  bvp_state.filter_sheet_flag.allocate(2);
  bvp_state.filter_sheet_file.allocate(2);
  bvp_state.filter_sheet_flag(1) = unit;
  bvp_state.filter_sheet_file(1) = rt::fixed("fs.jou05", 200);
  const auto step = [&](bool filter, bool memory) {
    run.inp->B_FILTER = filter, run.inp->MEM_FILTER = memory;
    run.filter_step_flag = 1;
    bvp_state.bspline_filters.assign(1, F);
    each_real_fs([&](int64_t p, float x, float y) {
      bvp_state.hist_of(0).normal_velocity(bvp::lev3(3), p) =
          0.3f + x * x * y - 0.5f * y + std::sin(7 * x);
    });
    KINFSC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
    std::vector<float> c(static_cast<size_t>(ntot));
    for (int64_t i = 1; i <= ntot; ++i)
      c[static_cast<size_t>(i - 1)] = bvp_state.hist_of(0).fs_wave_coef(bvp::lev3(4), i);
    return c;
  };
  const auto projected = [&](std::vector<float> c) {
    geometry::apply_bspline_filter_2D(6, F, nfs,
                                      std::span<float>(c).subspan(static_cast<size_t>(hull)));
    return c;
  };
  const std::vector<float> raw = step(false, false), read = step(true, false),
                           kept = step(true, true);
  EXPECT_EQ(read, kept);
  float scale = 0, raw_change = 0;
  const std::vector<float> again = projected(read), raw_again = projected(raw);
  for (size_t i = 0; i < read.size(); ++i) {
    scale = std::max(scale, std::fabs(read[i]));
    raw_change = std::max(raw_change, std::fabs(raw_again[i] - raw[i]));
  }
  for (size_t i = 0; i < read.size(); ++i) {
    if (static_cast<int64_t>(i) < hull) {
      EXPECT_EQ(read[i], 0.0f) << i + 1;
    }
    // A float projection applied once more: a few epsilons of the field.
    EXPECT_NEAR(again[i], read[i], 1e-5f * scale) << i + 1;
  }
  EXPECT_GT(raw_change, 1e-3f * scale);
  bvp_state.bspline_filters.clear();
}

// The free-surface sheet's spline coefficients of level 3 of a field f: the
// coefficient of each entry (ghost ring included) is f at its cell centre
// over 64, which reproduces a linear field exactly.
template <class F>
void fs_coefficients(int64_t hull, int32_t n1, int32_t n2, float side, FA<float, 2>& coef, F&& f) {
  for (int32_t r = 1; r <= n2; ++r)
    for (int32_t c = 1; c <= n1; ++c) {
      const float x = side * static_cast<float>(c - 1) - side / 2,
                  y = side * static_cast<float>(r - 1) - side / 2;
      coef(bvp::lev3(3), hull + static_cast<int64_t>(r - 1) * n1 + c) = f(x, y) / 64;
    }
}

// The convected elevation of the kinematic condition is the rate at which
// the elevation changes at a point fixed to the moving grid: d/dt of
// zeta(x_e) along x_e' = (u - y r, v + x r). On a flat free surface it
// vanishes in a steady uniform stream; for a linear field it is exact
// (forward Euler over dt, so the right-hand side is dt times the rate); it is
// off without CONVECT_SSG or in a linear run.
TEST_F(StepFixture, ConvectedElevationIsTheRateSeenFromTheMovingGrid) {
  input::TavikInp& inp = *run.inp;
  inp.ISCHEME = 1;
  struct Case {
    int32_t ILIN, CONVECT_SSG;
    float a, b, u, v, r;  // zeta = a x + b y; surge, sway velocity and yaw rate
  };
  const std::vector<float> none;
  for (const Case& c :
       {Case{1, 1, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f}, Case{1, 1, 0.2f, -0.1f, 0.3f, 0.05f, 0.0f},
        Case{3, 1, 0.2f, -0.1f, 0.3f, 0.05f, 0.4f}, Case{3, 0, 0.2f, -0.1f, 0.3f, 0.05f, 0.4f},
        Case{0, 1, 0.2f, -0.1f, 0.3f, 0.05f, 0.4f}}) {
    SCOPED_TRACE(::testing::Message() << "ILIN " << c.ILIN << " CONVECT_SSG " << c.CONVECT_SSG
                                      << " zeta " << c.a << " x + " << c.b << " y, r " << c.r);
    inp.ILIN = c.ILIN, inp.CONVECT_SSG = c.CONVECT_SSG;
    solver.motions.body_vel_hist(4, 1) = c.u, solver.motions.body_vel_hist(4, 2) = c.v,
                                    solver.motions.body_vel_hist(4, 6) = c.r;
    fs_coefficients(hull, 8, 7, h, bvp_state.hist_of(0).fs_wave_coef,
                    [&](float x, float y) { return c.a * x + c.b * y; });
    std::vector<float> rhs(static_cast<size_t>(run.dims.nfstot));
    KINFSC_RHS(inp, run, solver.body.panels, solver.motions, bvp_state, 0, rhs);
    const bool on = c.ILIN >= 1 && c.CONVECT_SSG == 1;
    each_real_fs([&](int64_t p, float x, float y) {
      const float rate = on ? (c.u - y * c.r) * c.a + (c.v + x * c.r) * c.b : 0.0f;
      EXPECT_NEAR(rhs[static_cast<size_t>(p - hull - 1)], inp.TSTEP * rate, 4e-8f) << p;
    });
  }
}

// The convective term of the dynamic condition is the rate at which the
// potential changes at a point fixed to the moving body, beyond its rate in
// the earth frame: grad(phi) . (u1 - omega y, u2 + omega x). Checked against
// that rate taken by moving the point along the body's motion over a short
// time in the potential of a plane progressive deep-water wave (central
// difference in double, 1e-9 of the rate), the disturbance velocity being
// the wave's own gradient; two-level scheme, whole body: the right-hand side
// is dt times the term.
TEST_F(StepFixture, DynamicConvectionIsThePotentialsRateSeenFromTheBody) {
  input::TavikInp& inp = *run.inp;
  inp.ILIN = 3, inp.CONVECT_SSG = 1, inp.ISCHEME = 2;
  const double k = 2.0, w = std::sqrt(k), A = 0.01, beta = 0.5;  // g = 1
  const auto phi = [&](double x, double y, double t) {
    return A / w * std::sin(k * (x * std::cos(beta) + y * std::sin(beta)) - w * t);
  };
  const double u1 = 0.3, u2 = -0.05, om = 0.4;
  solver.motions.body_vel_hist(4, 1) = static_cast<float>(u1),
                                  solver.motions.body_vel_hist(4, 2) = static_cast<float>(u2);
  solver.motions.body_vel_hist(4, 6) = static_cast<float>(om);
  auto& G = bvp_state.hist_of(0).flow_vector;
  each_real_fs([&](int64_t p, float x, float y) {
    const double th = k * (x * std::cos(beta) + y * std::sin(beta));
    G(3, 1, p) = static_cast<float>(A / w * k * std::cos(beta) * std::cos(th));
    G(3, 2, p) = static_cast<float>(A / w * k * std::sin(beta) * std::cos(th));
  });
  std::vector<float> rhs(static_cast<size_t>(run.dims.nfstot));
  DYNFSC_RHS(inp, run, solver.body.panels, solver.motions, bvp_state, 0, true, rhs);
  each_real_fs([&](int64_t p, float x, float y) {
    // The body point after time s: turned by om s about the origin and carried by (u1, u2) s.
    const auto moved = [&](double s) {
      const double c = std::cos(om * s), sn = std::sin(om * s);
      return phi(c * x - sn * y + u1 * s, sn * x + c * y + u2 * s, s);
    };
    const double e = 1e-4;
    const double along = (moved(e) - moved(-e)) / (2 * e),
                 earth = (phi(x, y, e) - phi(x, y, -e)) / (2 * e);
    EXPECT_NEAR(rhs[static_cast<size_t>(p - hull - 1)], inp.TSTEP * (along - earth), 2e-9) << p;
  });
}

// A plane progressive wave A cos(k x) seen from a grid moving at U against
// it: the convected elevation is the rate -k U A sin(k x), the shift kU of
// the encounter frequency omega + kU. The spline's slope is the central
// difference of the cell-centre coefficients, whose error k^2 h^2 / 6 of the
// rate falls by four when the panels halve (observed order within 0.1 of 2).
TEST(ConvectedElevation, PlaneWaveConvectsAtTheEncounterShiftToSecondOrder) {
  geometry::PANEL_ARRAYS panels;  // the test's own panel model
  bvp::BvpState bvp_state;        // the test's own boundary-value state
  MotionsState motions;           // the test's own motions
  const float k = 2.0f, A = 0.01f, U = 0.3f, length = 1.2f;
  std::vector<double> errors;
  for (int32_t n : {12, 24}) {
    const float side = length / static_cast<float>(n);
    SCOPED_TRACE(::testing::Message() << n << " panels along the wave");
    RunState run;
    const int32_t ntot = build_flat_model(panels, run.dims, bvp_state,
                                          {{2, 2, 3, side, -0.2f}, {3, n, 4, side, 0.0f}});
    allocate_step_state(run.dims, run.mode_lists, bvp_state, motions, ntot, 0);
    run.nsheet = 2, run.ntot = ntot;
    input::preset_tavik_inp(*run.inp);
    input::TavikInp& inp = *run.inp;
    inp.TSTEP = 0.05f, inp.ISCHEME = 1, inp.ILIN = 1, inp.CONVECT_SSG = 1;
    motions.body_vel_hist(4, 1) = U;
    const int64_t hull = panels.NP(1);
    fs_coefficients(hull, n + 2, 6, side, bvp_state.hist_of(0).fs_wave_coef,
                    [&](float x, float) { return A * std::cos(k * x); });
    std::vector<float> rhs(static_cast<size_t>(run.dims.nfstot));
    KINFSC_RHS(inp, run, panels, motions, bvp_state, 0, rhs);
    double worst = 0;
    for (int64_t p = hull + 1; p <= ntot; ++p) {
      if (panels.indom(p) != 1) continue;
      const double x = panels.xct(1, p);
      const double rate = -k * U * A * std::sin(k * x);
      worst = std::max(worst, std::fabs(rhs[static_cast<size_t>(p - hull - 1)] / inp.TSTEP - rate));
    }
    EXPECT_LT(worst, k * k * side * side / 6 * k * U * A * 1.05);
    errors.push_back(worst);
  }
  EXPECT_NEAR(std::log2(errors[0] / errors[1]), 2.0, 0.1);
}

// A half body's convected elevation: the whole field zeta = a x + c + b y
// splits into the even part a x + c and the odd part b y; the two passes'
// terms add up to the whole field's rate (u - y r) zeta_x + (v + x r) zeta_y
// at the entry and differ by it at the mirror image (x, -y).
TEST_F(StepFixture, HalfBodyConvectedElevationSplitsByTheMirrorRule) {
  allocate_step_state(run.dims, run.mode_lists, bvp_state, solver.motions, ntot, 1);
  run.ntot_asym = ntot;
  input::TavikInp& inp = *run.inp;
  inp.ISCHEME = 1, inp.ILIN = 1, inp.CONVECT_SSG = 1;
  const float a = 0.2f, b = -0.1f, c = 0.05f, u = 0.3f, v = 0.05f, r = 0.4f;
  solver.motions.body_vel_hist(4, 1) = u, solver.motions.body_vel_hist(4, 2) = v,
                                  solver.motions.body_vel_hist(4, 6) = r;
  fs_coefficients(hull, 8, 7, h, bvp_state.hist_of(0).fs_wave_coef,
                  [&](float x, float) { return a * x + c; });
  fs_coefficients(hull, 8, 7, h, bvp_state.hist_of(1).fs_wave_coef,
                  [&](float, float y) { return b * y; });
  std::vector<float> sym(static_cast<size_t>(run.dims.nfstot)), anti(sym.size());
  KINFSC_RHS(inp, run, solver.body.panels, solver.motions, bvp_state, 0, sym);
  KINFSC_RHS(inp, run, solver.body.panels, solver.motions, bvp_state, 1, anti);
  const auto rate = [&](float x, float y) { return (u - y * r) * a + (v + x * r) * b; };
  each_real_fs([&](int64_t p, float x, float y) {
    const size_t e = static_cast<size_t>(p - hull - 1);
    EXPECT_NEAR(sym[e] + anti[e], inp.TSTEP * rate(x, y), 4e-8f) << p;
    EXPECT_NEAR(sym[e] - anti[e], inp.TSTEP * rate(x, -y), 4e-8f) << p;
  });
}

// The free-surface sheet's first row of panels rests on the symmetry plane
// y = 0 of a half body. Where the ghost rings honour the sheet connectivity
// (INFBND = 0) the mirror image is the partner across the plane, and the
// ghost row continues each part by its parity: the symmetric spline is
// level across the plane (its y slope vanishes there), the antisymmetric one
// changes sign through it (it vanishes there), with either operator set.
// With INFBND = 1 every ring ties to its inward neighbour, as the seam of a
// whole hull then does: both parts are level there.
TEST_F(StepFixture, GhostRowOnTheSymmetryPlaneKeepsEachPartsParity) {
  allocate_step_state(run.dims, run.mode_lists, bvp_state, solver.motions, ntot, 1);
  run.ntot_asym = ntot;
  const geometry::PANEL_ARRAYS& pa = solver.body.panels;
  geometry::FIND_CONNECTIVITY(6, 1, run.nsheet, pa.indom, pa.NP1, pa.NP2, pa.KP, pa.panel_corners);
  for (int32_t infbnd : {0, 1})
    for (bool splines : {true, false}) {
      SCOPED_TRACE(::testing::Message()
                   << (splines ? "sparse" : "banded") << " operators, INFBND " << infbnd);
      run.inp->INFBND = infbnd;
      operators(splines);
      each_real_fs([&](int64_t p, float x, float y) {
        bvp_state.hist_of(0).normal_velocity(bvp::lev3(3), p) = 1.0f + x + y * y;
        bvp_state.hist_of(1).normal_velocity(bvp::lev3(3), p) = y * (1.0f + x);
      });
      KINFSC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
      int32_t on_plane = 0;
      each_real_fs([&](int64_t p, float, float y) {
        if (std::fabs(y - h / 2) > 1e-6f) return;
        ++on_plane;
        // At the midpoint of the panel's edge on the plane (edge 2).
        float value = 0, slope = 0, odd_slope = 0;
        for (int m = 1; m <= 9; ++m) {
          const int64_t q = pa.neighbour_stencil(m, p);
          value +=
              edge_value_weights[1][m - 1] * bvp_state.hist_of(1).fs_wave_coef(bvp::lev3(4), q);
          odd_slope +=
              edge_dv_weights[1][m - 1] * bvp_state.hist_of(1).fs_wave_coef(bvp::lev3(4), q);
          slope += edge_dv_weights[1][m - 1] * bvp_state.hist_of(0).fs_wave_coef(bvp::lev3(4), q);
        }
        // Elevations up to 0.08 from float solves (the banded one pivots):
        // a few 1e-6 of them, 2e-7 (an inward tie of the odd part leaves
        // 2e-3 on the plane).
        EXPECT_NEAR(slope, 0.0f, 2e-7f) << p;
        if (infbnd == 0)
          EXPECT_NEAR(value, 0.0f, 2e-7f) << p;
        else
          EXPECT_NEAR(odd_slope, 0.0f, 2e-7f) << p;
        EXPECT_GT(std::fabs(bvp_state.hist_of(1).fs_wave(bvp::lev3(4), p)), 1e-4f) << p;
      });
      EXPECT_EQ(on_plane, 6);
      release_sparse_handles(bvp_state.sparse_handles);
    }
  geometry::free_pancon();
}

// A stream-function wave (kind 7: H 6 m, T 10 s, 15 m deep, heading 30
// degrees, reference length 100 m) in the step's incident-wave record at the
// model's entries and, for a half body, their mirror images (rows i + n), its
// velocity and slope turned by the yaw psi into body axes as the panel step
// turns them. The entries of a yawed body (the body-exact run) are turned
// with it about the origin.
void stream_wave_record(const geometry::PANEL_ARRAYS& pa, RunState& run, int32_t ntot, bool half,
                        float psi) {
  input::solver_input_scalars.SEA_DEPTH = 0.15f;
  IWAVE_REC& rec = run.iwave_rec;
  rec = IWAVE_REC{};
  tavik::waves::select_wave_model(rec, 7), rec.ncoll_half = ntot,
                                           rec.nrow_pan = half ? 2 * ntot : ntot;
  waves::get_stream_wave_new(waves::iwave_stream(rec), 0.5235988f, 0.03f,
                             0.6283185f * std::sqrt(100.0f / 9.80665f), 6, 9.80665f, 100.0f,
                             1025.0f, 12);
  waves::inc_ramp_stream(waves::iwave_stream(rec), 0, 0.0f, 1.0f);
  rec.pan_eta.resize_fill(0.0f, rec.nrow_pan);
  rec.pan_grad.allocate(2, rec.nrow_pan);
  rec.row_vel.allocate(3, rec.nrow_pan);
  for (int32_t p = 1; p <= ntot; ++p)
    for (int32_t m = 0; m < (half ? 2 : 1); ++m) {
      const int32_t r = p + m * ntot;
      const float x = pa.xct(1, p), y = m == 0 ? pa.xct(2, p) : -pa.xct(2, p);
      const float X = std::cos(psi) * x - std::sin(psi) * y,
                  Y = std::sin(psi) * x + std::cos(psi) * y;
      float grad[2], vel[3];
      waves::inc_elev_grad_stream(waves::iwave_stream(run.iwave_rec), X, Y, run.time,
                                  rec.pan_eta(r), grad, vel);
      ROTXY(grad, psi);
      ROTXY(vel, psi);
      rec.pan_grad(1, r) = grad[0], rec.pan_grad(2, r) = grad[1];
      for (int k = 0; k < 3; ++k) rec.row_vel(k + 1, r) = vel[k];
    }
}

// d/dz of the stream wave's velocity at (x, y, 0) by central differences
// (double on float evaluations 1e-3 apart: within 1e-5 of its size).
std::array<double, 3> stream_velocity_dz(const IWAVE_REC& rec, float x, float y) {
  const float e = 1e-3f, up[3] = {x, y, e}, down[3] = {x, y, -e};
  float a[3], b[3];
  waves::inc_velocity_stream(waves::iwave_stream(rec), up, 0.3f, a);
  waves::inc_velocity_stream(waves::iwave_stream(rec), down, 0.3f, b);
  return {(a[0] - b[0]) / (2.0 * e), (a[1] - b[1]) / (2.0 * e), (a[2] - b[2]) / (2.0 * e)};
}

// The incident-velocity form of the kinematic condition (ILIN_SURF = 6) is
// the condition linearised about the still-water level in the incident wave:
// the disturbance elevation zeta carried by the frame velocity less the base
// flow and the incident velocity, and stretched by the vertical change of the
// incident velocity along the incident slope,
//   T = zeta (w_z - eta_x u_z - eta_y v_z) + zeta_x (F_x - u - B_x) + zeta_y (F_y - v - B_y),
// the derivative taken from the wave's velocity by differences. A linear
// elevation zeta = c + a x + b y (exact in the spline) in a frame and base
// flow; a whole body, in the body-nonlinear mode with a yaw (everything in
// body axes, so the slope-derivative product is the earth one), and a half
// body whose passes add up to T at the entry and differ by T at the mirror
// image (the field, the base flow's y part and the record row there). The
// convected-elevation term of the linear form is not added (CONVECT_SSG = 1
// with a surge velocity). Forward Euler: rhs = zeta_3 + dt T.
TEST_F(StepFixture, IncidentVelocityFormOfTheKinematicCondition) {
  input::TavikInp& inp = *run.inp;
  struct Case {
    bool half;
    int32_t ILIN;
    float psi;
  };
  const float c0 = 0.01f, a = 0.05f, b = -0.03f, Fx = 0.2f, Bx = 0.04f, By = 0.03f;
  for (const Case& c : {Case{false, 0, 0.0f}, Case{false, 3, 0.3f}, Case{true, 0, 0.0f}}) {
    SCOPED_TRACE(::testing::Message() << (c.half ? "half body" : "whole body") << ", ILIN "
                                      << c.ILIN << ", yaw " << c.psi);
    allocate_step_state(run.dims, run.mode_lists, bvp_state, solver.motions, ntot, c.half ? 1 : 0);
    run.ntot_asym = ntot;
    run.time = 0.3f;
    inp.MODE = -1, inp.ISCHEME = 1, inp.ILIN = c.ILIN, inp.CONVECT_SSG = 1, inp.ILIN_SURF = 6;
    solver.motions.body_vel_hist(4, 1) = 0.1f;
    solver.motions.SDIS(4, 6) = c.psi;
    for (int64_t p = 1; p <= ntot; ++p) {
      bvp_state.fs_term_1(p) = Fx, bvp_state.baseflow_vel1(p) = Bx, bvp_state.baseflow_vel2(p) = By;
    }
    stream_wave_record(solver.body.panels, run, ntot, c.half, c.psi);
    const auto zeta = [&](float x, float y) { return c0 + a * x + b * y; };
    const auto even = [&](float x, float) { return c0 + a * x; };
    const auto odd = [&](float, float y) { return b * y; };
    const auto set = [&](int32_t part, auto&& f) {
      fs_coefficients(hull, 8, 7, h, bvp_state.hist_of(part).fs_wave_coef, f);
      each_real_fs([&](int64_t p, float x, float y) {
        bvp_state.hist_of(part).fs_wave(bvp::lev3(3), p) = f(x, y);
      });
    };
    if (c.half)
      set(0, even), set(1, odd);
    else
      set(0, zeta);
    std::vector<float> rhs[2];
    for (int32_t part = 0; part < (c.half ? 2 : 1); ++part) {
      rhs[part].resize(static_cast<size_t>(run.dims.nfstot));
      KINFSC_RHS(inp, run, solver.body.panels, solver.motions, bvp_state, part, rhs[part]);
    }
    const IWAVE_REC& rec = run.iwave_rec;
    // T at the point (x, y) of record row r, in body axes turned by psi.
    const auto expected = [&](float x, float y, int32_t r, float by) {
      // The entry where the yawed body has placed it.
      const auto d = stream_velocity_dz(run.iwave_rec, std::cos(c.psi) * x - std::sin(c.psi) * y,
                                        std::sin(c.psi) * x + std::cos(c.psi) * y);
      const double cp = std::cos(c.psi), sp = std::sin(c.psi);
      const double dx = cp * d[0] + sp * d[1], dy = cp * d[1] - sp * d[0];
      return zeta(x, y) * (d[2] - (rec.pan_grad(1, r) * dx + rec.pan_grad(2, r) * dy)) +
             a * (Fx - rec.row_vel(1, r) - Bx) + b * (0.0 - rec.row_vel(2, r) - by);
    };
    each_real_fs([&](int64_t p, float x, float y) {
      const size_t e = static_cast<size_t>(p - hull - 1);
      const int32_t r = static_cast<int32_t>(p);
      // 5e-5 of the term: the differences of float velocities (2e-5 of the
      // derivative) and the float right-hand side taken back from
      // zeta_3 + dt T (7e-8 absolute).
      const auto tol = [](double T) { return 5e-5 * std::fabs(T) + 1e-7; };
      if (!c.half) {
        const double T = expected(x, y, r, By);
        EXPECT_NEAR((rhs[0][e] - zeta(x, y)) / inp.TSTEP, T, tol(T)) << p;
        return;
      }
      const double s = (rhs[0][e] - even(x, y)) / inp.TSTEP,
                   q = (rhs[1][e] - odd(x, y)) / inp.TSTEP;
      const double Tp = expected(x, y, r, By), Tm = expected(x, -y, r + ntot, -By);
      EXPECT_NEAR(s + q, Tp, tol(Tp)) << p;
      EXPECT_NEAR(s - q, Tm, tol(Tm)) << p;
    });
  }
  run.iwave_rec = IWAVE_REC{};
}

// The incident-velocity form of the dynamic condition continues the
// incident wave's d(phi)/dt + |v|^2/2 from the still-water level to the
// disturbance elevation: -zeta K dt with K = d/dz (d(phi)/dt + |v|^2/2),
// taken here from the wave by differences (the model forms it as v.v_z +
// a_z). zeta is the new level with forward Euler and the mean of the last and
// new levels with the two-level scheme; a half body's passes add up to the
// entry's term and differ by the mirror image's. The banded variant has no
// such term. With the potential and the base flow at rest the right-hand
// side is -dt zeta (1 + K).
TEST_F(StepFixture, IncidentVelocityFormOfTheDynamicCondition) {
  input::TavikInp& inp = *run.inp;
  struct Case {
    bool half, banded;
    int32_t ISCHEME;
  };
  const auto K = [&](float x, float y) {
    const float e = 1e-3f;
    double f[2];
    for (int s = 0; s < 2; ++s) {
      const float p[3] = {x, y, s == 0 ? e : -e};
      float dphidt, v[3];
      waves::inc_dphidt_velocity_stream(waves::iwave_stream(run.iwave_rec), p, 0.3f, dphidt, v);
      f[s] = dphidt + 0.5 * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
    return (f[0] - f[1]) / (2.0 * e);
  };
  const auto z3 = [](float x, float y) { return 0.01f + 0.05f * x - 0.03f * y; };
  const auto z4 = [](float x, float y) { return 0.012f - 0.02f * x + 0.04f * y; };
  for (const Case& c :
       {Case{false, false, 1}, Case{false, false, 2}, Case{true, false, 1}, Case{false, true, 1}}) {
    SCOPED_TRACE(::testing::Message() << (c.half ? "half body" : "whole body")
                                      << (c.banded ? ", banded" : "") << ", ISCHEME " << c.ISCHEME);
    allocate_step_state(run.dims, run.mode_lists, bvp_state, solver.motions, ntot, c.half ? 1 : 0);
    run.ntot_asym = ntot;
    run.time = 0.3f;
    inp.MODE = -1, inp.ISCHEME = c.ISCHEME, inp.ILIN = 0, inp.ILIN_SURF = 6;
    stream_wave_record(solver.body.panels, run, ntot, c.half, 0.0f);
    each_real_fs([&](int64_t p, float x, float y) {
      // A half body: the even part at x and the odd part along y.
      bvp_state.hist_of(0).fs_wave(bvp::lev3(3), p) = c.half ? z3(x, 0) : z3(x, y);
      bvp_state.hist_of(0).fs_wave(bvp::lev3(4), p) = c.half ? z4(x, 0) : z4(x, y);
      if (c.half) {
        bvp_state.hist_of(1).fs_wave(bvp::lev3(3), p) = z3(x, y) - z3(x, 0);
        bvp_state.hist_of(1).fs_wave(bvp::lev3(4), p) = z4(x, y) - z4(x, 0);
      }
    });
    std::vector<float> rhs[2];
    for (int32_t part = 0; part < (c.half ? 2 : 1); ++part) {
      rhs[part].resize(static_cast<size_t>(run.dims.nfstot));
      DYNFSC_RHS(inp, run, solver.body.panels, solver.motions, bvp_state, part, c.banded,
                 rhs[part]);
    }
    const float dt = inp.TSTEP;
    const auto zeta = [&](float x, float y) {
      return c.ISCHEME == 1 ? z4(x, y) : (z3(x, y) + z4(x, y)) / 2;
    };
    const auto full = [&](float x, float y) {
      return -dt * zeta(x, y) * (1 + (c.banded ? 0.0 : K(x, y)));
    };
    each_real_fs([&](int64_t p, float x, float y) {
      const size_t e = static_cast<size_t>(p - hull - 1);
      const double tol = 2e-5 * dt * 0.02;  // the differences' rounding of K times zeta
      if (!c.half) {
        EXPECT_NEAR(rhs[0][e], full(x, y), tol) << p;
        return;
      }
      EXPECT_NEAR(rhs[0][e] + rhs[1][e], full(x, y), tol) << p;
      EXPECT_NEAR(rhs[0][e] - rhs[1][e], full(x, -y), tol) << p;
    });
  }
  run.iwave_rec = IWAVE_REC{};
}

// A wave whose model gives no vertical derivative of its velocity (the Airy
// wave, kind 3) stops both free-surface conditions of the incident-velocity
// form, as the HOSM field (kind 8) stops the forms 4 and 5, before any term.
TEST_F(StepFixture, FormsWithoutTheModelsTermsStop) {
  input::TavikInp& inp = *run.inp;
  struct Case {
    int32_t kind, ILIN_SURF;
    const char* line;
  };
  for (const Case& c : {Case{3, 6,
                             "ERROR: The incident-velocity form of the free-surface conditions "
                             "(ILIN_SURF = 6) of wave kind 3 is "
                             "not provided by this build."},
                        Case{8, 6,
                             "ERROR: The incident-velocity form of the free-surface conditions "
                             "(ILIN_SURF = 6) of wave kind 8 is "
                             "not provided by this build."}}) {
    SCOPED_TRACE(c.line);
    CapturedUnit listing{6, "forms.LIS"};
    tavik::waves::select_wave_model(run.iwave_rec, c.kind), inp.ILIN_SURF = c.ILIN_SURF;
    EXPECT_EQ(stop_status([&] { KINFSC(inp, run, solver.body.panels, solver.motions, bvp_state); }),
              support::error_stop_status);
    EXPECT_TRUE(any_line_has(listing.lines(), c.line));
    if (c.ILIN_SURF == 6) {
      EXPECT_EQ(
          stop_status([&] { DYNFSC(inp, run, solver.body.panels, solver.motions, bvp_state); }),
          support::error_stop_status);
    }
  }
  run.iwave_rec = IWAVE_REC{};
}

// The stream-function wave (kind 7) takes its velocity on the displaced free
// surface itself: the quadratic term of the dynamic condition with
// ILIN_SURF = 5 is -|v|^2 / 2 of its velocity at the incident elevation plus
// the new elevation, and the surface correction of the kinematic condition
// (ILIN_SURF = 4) the change of w - u.grad(eta) from the incident surface to
// the displaced one (no convection: the last elevation is level).
TEST_F(StepFixture, StreamWaveVelocityOnTheDisplacedSurface) {
  input::TavikInp& inp = *run.inp;
  run.time = 0.3f;
  inp.MODE = -1, inp.ISCHEME = 1;
  stream_wave_record(solver.body.panels, run, ntot, false, 0.0f);
  const IWAVE_REC& rec = run.iwave_rec;
  each_real_fs([&](int64_t p, float, float) {
    bvp_state.hist_of(0).fs_wave(bvp::lev3(4), p) = 0.02f * static_cast<float>(p % 5) - 0.04f;
  });
  inp.ILIN_SURF = 4;
  std::vector<float> rhs(static_cast<size_t>(run.dims.nfstot));
  KINFSC_RHS(inp, run, solver.body.panels, solver.motions, bvp_state, 0, rhs);
  inp.ILIN_SURF = 5;
  each_real_fs([&](int64_t p, float x, float y) {
    const int32_t r = static_cast<int32_t>(p);
    const float eta = rec.pan_eta(r), z = bvp_state.hist_of(0).fs_wave(bvp::lev3(4), p);
    const float on[3] = {x, y, eta + z}, at[3] = {x, y, eta};
    float v[3], v1[3];
    waves::inc_velocity_stream(waves::iwave_stream(run.iwave_rec), on, run.time, v);
    waves::inc_velocity_stream(waves::iwave_stream(run.iwave_rec), at, run.time, v1);
    const float q = -0.5f * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_NEAR(DYNFSC_QUAD_SURF(inp, run, solver.body.panels, solver.motions, bvp_state, 0, p), q,
                4 * std::numeric_limits<float>::epsilon() * std::fabs(q))
        << p;
    const float gx = rec.pan_grad(1, r), gy = rec.pan_grad(2, r);
    const float E = (v[2] - (v[0] * gx + v[1] * gy)) - (v1[2] - (v1[0] * gx + v1[1] * gy));
    EXPECT_NEAR(rhs[static_cast<size_t>(p - hull - 1)], inp.TSTEP * E, 1e-8f) << p;
  });
  run.iwave_rec = IWAVE_REC{};
}

// The free-surface conditions of a stage as two chains, one per part, in one
// region give the bits of KINFSC, the elevation filter, DYNFSC and the
// potential filter in turn, on one thread and on teams of three and eight,
// from a state of noise at every level of both parts (convection, motion
// coupling and both schemes in play): half bodies whose dynamic condition
// reads its own part's new elevation (no incident wave) or both parts' (the
// stream wave's residual and quadratic term, ILIN_SURF 3, and the
// incident-velocity form, ILIN_SURF 6: the chains wait for each other), and
// whole bodies.
TEST_F(StepFixture, StageChainsGiveTheBitsOfTheFourStepsInTurn) {
  input::TavikInp& inp = *run.inp;
  struct Case {
    int32_t isym, ILIN_SURF, ISCHEME;
    bool wave;         // the stream wave, else none
    int32_t np1, np2;  // the free-surface sheet's grid
  };
  // The solves' follow-ups in one piece of grid lines a step (13 x 11, 195
  // free-surface equations), and in several (41 x 23) that the threads share.
  for (const Case c :
       {Case{1, 0, 1, false, 13, 11}, Case{1, 0, 2, false, 13, 11}, Case{1, 3, 2, true, 13, 11},
        Case{1, 6, 1, true, 13, 11}, Case{0, 0, 2, false, 13, 11}, Case{0, 6, 2, true, 13, 11},
        Case{1, 0, 2, false, 41, 23}, Case{1, 3, 2, true, 41, 23}}) {
    SCOPED_TRACE(::testing::Message()
                 << "isym " << c.isym << " ILIN_SURF " << c.ILIN_SURF << " ISCHEME " << c.ISCHEME
                 << " wave " << c.wave << " grid " << c.np1 << " x " << c.np2);
    ntot = build_flat_model(solver.body.panels, run.dims, bvp_state,
                            {{2, 3, 2, h, -0.2f}, {3, c.np1, c.np2, h, 0.0f}});
    run.ntot = ntot;
    run.time = 0.3f;
    allocate_step_state(run.dims, run.mode_lists, bvp_state, solver.motions, ntot, c.isym);
    run.ntot_asym = c.isym == 1 ? ntot : 0;
    inp.ISCHEME = c.ISCHEME, inp.ILIN_SURF = c.ILIN_SURF, inp.MODE = c.wave ? -1 : 0;
    if (c.wave)
      stream_wave_record(solver.body.panels, run, ntot, c.isym == 1, 0.0f);
    else
      run.iwave_rec = IWAVE_REC{};
    operators(true);
    const int32_t parts = c.isym == 1 ? 2 : 1;
    const auto fill = [](auto& a, unsigned seed, float scale) {
      std::mt19937 gen(seed);
      std::normal_distribution<float> noise;
      for (size_t k = 0; k < a.size(); ++k) a.data()[k] = scale * noise(gen);
    };
    const auto seed_state = [&] {
      for (int32_t part = 0; part < parts; ++part) {
        const unsigned o = 10u * static_cast<unsigned>(part);
        fill(bvp_state.hist_of(part).fs_wave, 1 + o, 0.01f);
        fill(bvp_state.hist_of(part).fs_wave_coef, 2 + o, 0.001f);
        fill(bvp_state.hist_of(part).potential, 3 + o, 0.01f);
        fill(bvp_state.hist_of(part).potential_coef, 4 + o, 0.001f);
        fill(bvp_state.hist_of(part).normal_velocity, 5 + o, 0.01f);
        fill(bvp_state.hist_of(part).fsc_contrib, 6 + o, 0.01f);
        fill(bvp_state.hist_of(part).flow_vector, 7 + o, 0.01f);
      }
      fill(bvp_state.fs_term_1, 31, 0.3f);
      fill(bvp_state.fs_term_2, 32, 0.1f);
      fill(bvp_state.potnm1, 33, 0.1f);
      fill(bvp_state.potnm2, 34, 0.1f);
      fill(solver.motions.body_vel_hist, 35, 0.01f);
      fill(solver.motions.SDIS, 36, 0.01f);
    };
    // The new level of every field of the stage, as bits.
    const auto outcome = [&] {
      std::vector<uint32_t> bits;
      const auto take = [&](const rt::FArray<float, 2>& a, int64_t l) {
        for (int64_t i = 1; i <= ntot; ++i) bits.push_back(std::bit_cast<uint32_t>(a(l, i)));
      };
      for (int32_t part = 0; part < parts; ++part) {
        take(bvp_state.hist_of(part).fs_wave, bvp::lev3(4));
        take(bvp_state.hist_of(part).fs_wave_coef, bvp::lev3(4));
        take(bvp_state.hist_of(part).potential, 4);
        take(bvp_state.hist_of(part).potential_coef, bvp::lev3(4));
        take(bvp_state.hist_of(part).fsc_contrib, bvp::levc(4));
        // The last solve's coefficients and entry values, as the mixed problem reads them.
        for (const rt::FArray<float, 1>* a : {&bvp_state.bvp_sol[part], &bvp_state.bvp_known[part]})
          for (int64_t i = 1; i <= ntot; ++i) bits.push_back(std::bit_cast<uint32_t>((*a)(i)));
      }
      return bits;
    };
    const ::tavik::testing::TeamsForEveryLoop teams;
    platform::set_loop_threads(1);
    seed_state();
    KINFSC(inp, run, solver.body.panels, solver.motions, bvp_state);
    filter_free_surface(inp, run, solver.body.panels, bvp_state, FreeSurfaceField::elevation);
    DYNFSC(inp, run, solver.body.panels, solver.motions, bvp_state);
    filter_free_surface(inp, run, solver.body.panels, bvp_state, FreeSurfaceField::potential);
    const std::vector<uint32_t> want = outcome();
    for (uint32_t b : want) ASSERT_TRUE(std::isfinite(std::bit_cast<float>(b)));
    ASSERT_TRUE(free_surface_stage_chained(inp, run));
    for (int32_t threads : {1, 3, 8}) {
      SCOPED_TRACE(threads);
      platform::set_loop_threads(threads);
      seed_state();
      int32_t between = 0;
      free_surface_conditions(inp, run, solver.body.panels, solver.motions, bvp_state,
                              [&] { ++between; });
      EXPECT_EQ(between, 1);
      EXPECT_TRUE(outcome() == want);
    }
    platform::set_loop_threads(1);
  }
  run.iwave_rec = IWAVE_REC{};
}

}  // namespace
}  // namespace tavik::solve
