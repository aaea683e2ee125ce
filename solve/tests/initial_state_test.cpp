#include "solve/bvp/initial_state.hpp"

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
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/influence_solve.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/bvp/tests/bvp_fixture.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/free_surface/free_surface_smoothing.hpp"
#include "solve/motions/initial_motion_state.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/prescribed_motion.hpp"
#include "solve/motions/rotavo.hpp"
#include "solve/motions/tests/rotavo_data_sets.hpp"
#include "solve/output/output_files.hpp"
#include "solve/state/run_waves.hpp"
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

// A calm-water start of a fixed hull: the state is exactly zero, the first
// solve included, and level 4 of the displacement holds the start position.
TEST_F(StepFixture, InitialStateOfAFixedHullInCalmWater) {
  for (int32_t k = 1; k <= 6; ++k) run.inp->SDIS0(k) = 0.01f * static_cast<float>(k);
  run.inp->MODE = -1;
  INIT(*run.inp, run, solver.body.panels, bvp_state, solver.body, solver.motions, solver.offbody);
  for (int32_t k = 1; k <= 6; ++k) {
    EXPECT_FLOAT_EQ(solver.motions.SDIS(3, k),
                    0.01f * k + 0.0f);  // motion reference point at the origin
    EXPECT_EQ(solver.motions.SDIS(4, k), solver.motions.SDIS(3, k));
    EXPECT_EQ(solver.motions.body_vel_hist(3, k), 0.0f);
  }
  for (int64_t p = 1; p <= ntot; ++p) {
    for (int32_t l = 0; l <= 4; ++l) ASSERT_EQ(bvp_state.hist_of(0).potential(l, p), 0.0f);
    ASSERT_EQ(bvp_state.hist_of(0).normal_velocity(bvp::lev3(3), p), 0.0f);
  }
}

// A forced motion starts from its own law x(t) = sum a cos(w t - e) at t = 0:
// x = sum a cos e and v = sum a w sin e (two components, amplitudes 0.1 and
// 0.05, for pitch and for heave, which the origin transfer must not reset).
TEST_F(StepFixture, ForcedMotionStartsFromItsLaw) {
  run.inp->NOMEGA = 2;
  const float a[2] = {0.1f, 0.05f}, w[2] = {0.8f, 1.3f}, e[2] = {0.0f, 0.6f};
  for (int c = 1; c <= 2; ++c) {
    run.wave_ampltd0(c) = a[c - 1];
    run.wave_omega(c) = w[c - 1];
    run.inp->PHASE(c) = e[c - 1];
  }
  for (int32_t mode : {5, 3}) {
    SCOPED_TRACE(mode);
    run.inp->MODE = mode;
    INIT(*run.inp, run, solver.body.panels, bvp_state, solver.body, solver.motions, solver.offbody);
    EXPECT_FLOAT_EQ(solver.motions.SDIS(3, mode), a[0] * std::cos(e[0]) + a[1] * std::cos(e[1]));
    EXPECT_FLOAT_EQ(solver.motions.body_vel_hist(3, mode),
                    a[0] * w[0] * std::sin(e[0]) + a[1] * w[1] * std::sin(e[1]));
  }
}

// A free body in the body-nonlinear mode starts yawed (SDIS0(6) = 0.3 rad):
// its first body condition sees the incident velocity at the entry turned
// with the body by the start yaw of level 3 (and carried by its start
// surge and sway), turned into body axes, the position the first wave
// evaluation takes too (level 4 is still 0 for a body that is not held
// fixed).
TEST_F(StepFixture, FirstBodyConditionSeesTheStartYaw) {
  input::TavikInp& inp = *run.inp;
  inp.MODE = 0, inp.ILIN = 3, inp.NOMEGA = 1;
  run.free_motion_flag = 1;
  run.wave_omega(1) = 1.2f, run.wave_k(1) = 1.44f;
  inp.AMPLTD(1) = 0.01f, inp.PHASE(1) = 0.4f, inp.BETA(1) = 0.7f;
  inp.SDIS0(6) = 0.3f;
  input::solver_input_scalars.SEA_DEPTH = -1;
  for (int64_t p = 1; p <= hull; ++p)
    solver.body.panels.mode_normal(1, p) = 0.6f, solver.body.panels.mode_normal(3, p) = -0.8f;
  INIT(inp, run, solver.body.panels, bvp_state, solver.body, solver.motions, solver.offbody);
  const int64_t p = 5 + 2;  // an active hull entry
  ASSERT_EQ(solver.body.panels.indom(p), 1);
  float r[2], w;
  const float x = solver.body.panels.xct(1, p), y = solver.body.panels.xct(2, p);
  const float X = std::cos(0.3f) * x - std::sin(0.3f) * y + solver.motions.SDIS(3, 1) +
                  solver.motions.pose().x0ssg[3];
  const float Y = std::sin(0.3f) * x + std::cos(0.3f) * y + solver.motions.SDIS(3, 2) +
                  solver.motions.pose().y0ssg[3];
  INCVELS(0, X, Y, std::min(solver.body.panels.xct(3, p), 0.0f), 0.0f, run_components(inp, run),
          r[0], r[1], w);
  ROTXY(r, 0.3f);
  EXPECT_FLOAT_EQ(bvp_state.hist_of(0).normal_velocity(bvp::lev3(3), p), -(0.6f * r[0] - 0.8f * w));
  EXPECT_EQ(solver.motions.SDIS(4, 6), 0.0f);
  input::solver_input_scalars = input::SolverInputScalars{};
}

// The start of a prescribed motion from the general-format files (L = 100 m):
// the first records, in metres, degrees and their rates, give level 3 of the
// motion state carried from the motion reference point r to the body origin
// (x - r x angles, the same for the velocities with the rates), once they
// agree with SDIS0 and SVEL0 in the solver's units; a roll of 2 degrees
// passes against an input roll of 2 degrees, a first displacement 2e-5 off
// stops with the error block, 1e-5 off passes; the Vrem file's one record
// serves alike.
TEST_F(StepFixture, PrescribedStartTakesTheFirstRecordsAtTheBodyOrigin) {
  CapturedUnit listing{6, "start.LIS"};
  input::TavikInp& inp = *run.inp;
  const float L = 100.0f, g = 9.80665f, deg = 0.7853982f / 45.0f, vel = std::sqrt(g * L);
  inp.ALENGTH = L, inp.GRAV = g, inp.MODE = -1, inp.TPRESCRIBE = 5.0f;
  input::solver_input_scalars.XMTN = 0.1f, input::solver_input_scalars.YMTN = 0.02f;
  input::solver_input_scalars.ZMTN = -0.05f;
  // Degrees of freedom: surge 1 m, heave -0.5 m, roll 2 deg, pitch 1 deg, yaw 0.5 deg;
  // rates 0.2 m/s surge, 0.3 deg/s roll.
  const float d[6] = {1.0f, 0.0f, -0.5f, 2.0f, 1.0f, 0.5f}, v[6] = {0.2f, 0, 0, 0.3f, 0, 0};
  const auto solver_units = [&](int k, bool velocity) {
    const float x = velocity ? v[k] : d[k];
    if (k < 3) return velocity ? x / vel : x / L;
    return velocity ? x * deg * std::sqrt(L / g) : x * deg;
  };
  struct Case {
    const char* form;
    float offset;  // added to SDIS0(1), non-dimensional
    int32_t status;
  };
  for (const Case& c :
       {Case{"general", 0.0f, testing::no_stop}, Case{"general", 1e-5f * 0.9f, testing::no_stop},
        Case{"general", 2e-5f, support::error_stop_status}, Case{"vrem", 0.0f, testing::no_stop}}) {
    SCOPED_TRACE(::testing::Message() << c.form << " offset " << c.offset);
    const bool vrem = std::string(c.form) == "vrem";
    std::ostringstream dl, vl;
    dl << "0.0";
    vl << "0.0";
    for (int k = 0; k < 6; ++k) dl << " " << d[k], vl << " " << v[k];
    if (vrem) {
      ::tavik::testing::write_file("run.vrem", dl.str() + vl.str().substr(3) + " 0 0 0 0 0 0\n");
    } else {
      ::tavik::testing::write_file("run.mot", dl.str() + " 9.0\n");
      ::tavik::testing::write_file("run.mot_vel", vl.str() + " 9.0\n");
    }
    inp.FILEPMOT = rt::fixed(vrem ? "0" : "run.mot", 200);
    inp.FILEPMOT_VREM = rt::fixed(vrem ? "run.vrem" : "0", 200);
    auto& units = run.output_units.prescribed;
    units = {150, 151, 0};
    ASSERT_TRUE(input::open_existing_for_reading(150, vrem ? "run.vrem" : "run.mot").ok());
    if (!vrem) {
      ASSERT_TRUE(input::open_existing_for_reading(151, "run.mot_vel").ok());
    }
    for (int k = 1; k <= 6; ++k) {
      inp.SDIS0(k) = solver_units(k - 1, false);
      inp.SVEL0(k) = solver_units(k - 1, true);
    }
    inp.SDIS0(1) += c.offset;
    const float sdis0_1 = inp.SDIS0(1);
    EXPECT_EQ(stop_status([&] {
                INIT(inp, run, solver.body.panels, bvp_state, solver.body, solver.motions,
                     solver.offbody);
              }),
              c.status);
    (void)rt::close_unit(150);
    (void)rt::close_unit(151);
    if (c.status != testing::no_stop) {
      (void)rt::flush_unit(6);
      const auto lines = ::tavik::testing::read_lines("start.LIS");
      EXPECT_TRUE(any_line_has(
          lines, "ERROR: Inconsistent input related to: sdis0/svel0/prescribed motion files."));
      EXPECT_TRUE(any_line_has(lines, "dm    = "));
      continue;
    }
    // Velocities: the file's rates carried to the origin: u - (r x w).
    const float X = 0.1f, Y = 0.02f, Z = -0.05f;
    const float p = solver_units(3, true);
    EXPECT_NEAR(solver.motions.body_vel_hist(3, 1), solver_units(0, true), 1e-7f);
    EXPECT_NEAR(solver.motions.body_vel_hist(3, 2), Z * p, 1e-7f);
    EXPECT_NEAR(solver.motions.body_vel_hist(3, 3), -Y * p, 1e-7f);
    EXPECT_NEAR(solver.motions.body_vel_hist(3, 4), p, 1e-7f);
    for (int k = 4; k <= 6; ++k)
      EXPECT_NEAR(solver.motions.SDIS(3, k), solver_units(k - 1, false), 1e-7f) << k;
    // The origin: SDIS0 moved by the rotation about r (small angles, ILIN = 0).
    const float a = solver_units(3, false), b = solver_units(4, false), cc = solver_units(5, false);
    EXPECT_NEAR(solver.motions.SDIS(3, 1), sdis0_1 - Z * b + Y * cc, 1e-7f);
    EXPECT_NEAR(solver.motions.SDIS(3, 3), solver_units(2, false) + X * b - Y * a, 1e-7f);
  }
  input::solver_input_scalars = input::SolverInputScalars{};
  run.output_units = OutputFileUnits{};
}

// The start state of a prescribed-motion file in the solver's units: an
// angular rate of 1 degree per second is pi/180 rad per s, times sqrt(L/g)
// per unit of the solver's time.
TEST(PrescribedStart, UnitsOfTheFirstRecord) {
  const float L = 100.0f, g = 9.80665f;
  std::vector<float> dm = {2.0f, 0, 0, 3.0f, 0, 0, 0.5f}, vm = {1.0f, 0, 0, 1.0f, 0, 0, 0.25f};
  prescribed_start_units(7, L, g, dm, vm);
  const double deg = 3.14159265358979 / 180;
  EXPECT_FLOAT_EQ(dm[0], 0.02f);
  EXPECT_FLOAT_EQ(dm[3], static_cast<float>(3 * deg));
  EXPECT_FLOAT_EQ(vm[0], static_cast<float>(1 / std::sqrt(g * L)));
  EXPECT_FLOAT_EQ(vm[3], static_cast<float>(deg * std::sqrt(L / g)));
  EXPECT_EQ(dm[6], 0.5f);  // flexible modes as read
  EXPECT_EQ(vm[6], 0.25f);
}

// The start from the wind-turbine program's data sets (L = 100 m, two
// positions per step, the first one's record used): radians as given, rates
// over sqrt(g L) and times sqrt(L/g), carried from the sets' motion location
// to the body origin; a first displacement 2e-5 off SDIS0 stops with the
// error block; both data files are rewound for the per-step reader.
TEST_F(StepFixture, RotavoStartTakesTheFirstRecordAtItsMotionLocation) {
  CapturedUnit listing{6, "start.LIS"};
  input::TavikInp& inp = *run.inp;
  const float L = 100.0f, g = 9.80665f, vel = std::sqrt(g * L), rate = std::sqrt(L / g);
  inp.ALENGTH = L, inp.GRAV = g, inp.MODE = -1, inp.TPRESCRIBE = 5.0f;
  inp.FILEPMOT = rt::fixed("0", 200), inp.FILEPMOT_VREM = rt::fixed("0", 200);
  inp.FILEPMOT_ROTAVO = rt::fixed("turbine", 200);
  const std::array<float, 3> r = {0.1f, 0.02f, -0.05f};  // the sets' motion location [solver units]
  // Surge 1 m, heave -0.5 m, roll 0.03, pitch 0.02, yaw 0.01 rad; the second
  // position and the second step carry other values.
  const std::vector<float> d = {1.0f, 0.0f, -0.5f, 0.03f, 0.02f, 0.01f},
                           v = {0.2f, 0, 0, 0.004f, 0, 0};
  const auto other = [](std::vector<float> x) {
    for (float& y : x) y += 7.0f;
    return x;
  };
  const auto steps = [&](const std::vector<float>& x) {
    std::vector<float> all = x;
    for (const auto& more : {other(x), other(x), other(x)})
      all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  testing_rotavo::write_floats("turbine.$78", steps(d));
  testing_rotavo::write_floats("turbine.$79", steps(v));
  for (float offset : {0.0f, 2e-5f}) {
    SCOPED_TRACE(::testing::Message() << "offset " << offset);
    solver.motions.rotavo = ROTAVOPRESCRIBED{};
    solver.motions.rotavo.motion.NDIMENS = 3;
    solver.motions.rotavo.motion.DIMENS[0] = 6, solver.motions.rotavo.motion.DIMENS[1] = 2;
    solver.motions.rotavo.motion.DIMENS[2] = 2;
    solver.motions.rotavo.motion_location = r;
    auto& units = solver.motions.prescribed.files.rotavo_units;
    units = {160, 161, 0};
    for (int k = 0; k < 2; ++k) {
      rt::OpenSpec spec;
      spec.file = k == 0 ? "turbine.$78" : "turbine.$79";
      spec.status = rt::FileStatus::Old, spec.form = rt::Form::Unformatted;
      spec.access = rt::Access::Stream, spec.action = rt::Action::Read;
      ASSERT_TRUE(rt::open_unit(units[static_cast<size_t>(k)], spec).ok());
    }
    for (int k = 1; k <= 6; ++k) {
      inp.SDIS0(k) = k <= 3 ? d[static_cast<size_t>(k - 1)] / L : d[static_cast<size_t>(k - 1)];
      inp.SVEL0(k) =
          k <= 3 ? v[static_cast<size_t>(k - 1)] / vel : v[static_cast<size_t>(k - 1)] * rate;
    }
    inp.SDIS0(1) += offset;
    const float sdis0_1 = inp.SDIS0(1);
    const int32_t status = stop_status([&] {
      INIT(inp, run, solver.body.panels, bvp_state, solver.body, solver.motions, solver.offbody);
    });
    if (offset > 0.0f) {
      EXPECT_EQ(status, support::error_stop_status);
      (void)rt::flush_unit(6);
      EXPECT_TRUE(any_line_has(
          ::tavik::testing::read_lines("start.LIS"),
          "ERROR: Inconsistent input related to: sdis0/svel0/prescribed motion files."));
    } else {
      ASSERT_EQ(status, testing::no_stop);
      const float p = v[3] * rate;
      EXPECT_NEAR(solver.motions.body_vel_hist(3, 1), v[0] / vel, 1e-7f);
      EXPECT_NEAR(solver.motions.body_vel_hist(3, 2), r[2] * p, 1e-7f);
      EXPECT_NEAR(solver.motions.body_vel_hist(3, 3), -r[1] * p, 1e-7f);
      EXPECT_NEAR(solver.motions.body_vel_hist(3, 4), p, 1e-7f);
      // The angles as given; the origin is SDIS0 moved about the input's
      // motion reference point, here the origin itself.
      for (int k = 4; k <= 6; ++k)
        EXPECT_EQ(solver.motions.SDIS(3, k), d[static_cast<size_t>(k - 1)]) << k;
      EXPECT_EQ(solver.motions.SDIS(3, 1), sdis0_1);
      EXPECT_EQ(solver.motions.SDIS(3, 3), d[2] / L);
      // Rewound: the next record read is the first one again.
      std::vector<float> first;
      ASSERT_TRUE(read_rotavo_motion_step(units[0], 2, 6, first));
      EXPECT_EQ(first, d);
    }
    (void)rt::close_unit(160);
    (void)rt::close_unit(161);
  }
  input::solver_input_scalars = input::SolverInputScalars{};
  solver.motions.rotavo = ROTAVOPRESCRIBED{};
  solver.motions.prescribed = PrescribedMotions{};
}

// The sheet grid's frame at the start of a free body yawed by psi alone:
// turning the earth-axis velocity back by psi gives the body-axis velocity
// (u, v); the pose has no horizontal offset, the start heave, roll and pitch;
// its heading follows IYAW_SSG: fixed (0), along the track (1: atan2(-v, u + U)
// body-nonlinear, -v/U linear, 0 at rest without speed), the body yaw (2).
TEST_F(StepFixture, StartFrameOfTheSheetGrid) {
  input::TavikInp& inp = *run.inp;
  inp.MODE = 0;
  const float u = 0.1f, v = 0.05f, psi = 0.3f, U = 0.2f;
  struct Case {
    int32_t ILIN, IYAW_SSG;
    float SPEEDX, u, v, heading;
  };
  for (const Case& c : {Case{3, 0, U, u, v, 0.0f}, Case{3, 1, U, u, v, std::atan2(-v, u + U)},
                        Case{1, 1, U, u, v, -v / U}, Case{3, 1, 0.0f, 0.0f, 0.0f, 0.0f},
                        Case{3, 2, U, u, v, psi}, Case{0, 2, U, u, v, 0.0f}}) {
    SCOPED_TRACE(::testing::Message()
                 << "ILIN " << c.ILIN << " IYAW_SSG " << c.IYAW_SSG << " U " << c.SPEEDX);
    inp.ILIN = c.ILIN, inp.IYAW_SSG = c.IYAW_SSG, inp.SPEEDX = c.SPEEDX;
    for (int k = 1; k <= 6; ++k) inp.SDIS0(k) = inp.SVEL0(k) = 0.0f;
    inp.SDIS0(3) = -0.01f, inp.SDIS0(6) = psi;
    inp.SVEL0(1) = c.u, inp.SVEL0(2) = c.v;
    INIT(inp, run, solver.body.panels, bvp_state, solver.body, solver.motions, solver.offbody);
    const EulerState& e = solver.motions.integrator.euler;
    if (c.ILIN > 0) {
      EXPECT_NEAR(e.frame_velocity(1), c.u, 1e-7f);
      EXPECT_NEAR(e.frame_velocity(2), c.v, 1e-7f);
    } else {
      EXPECT_EQ(e.frame_velocity(1),
                solver.motions.SVEL(3, 1));  // small angles: the earth-axis velocity
    }
    EXPECT_EQ(e.frame_motion(1), 0.0f);
    EXPECT_EQ(e.frame_motion(2), 0.0f);
    EXPECT_EQ(e.frame_motion(3), solver.motions.SDIS(3, 3));
    EXPECT_NEAR(e.frame_motion(6), c.heading, 1e-7f);
  }
  solver.motions.integrator = MotionState{};
}

// The start places the panel model where the body starts: with a heave,
// roll and pitch start and a motion reference point r off the origin, a
// body-nonlinear run puts every hull entry at r + s + R (x - r), R the
// rotation by the Euler angles (yaw, pitch, roll about z, y, x, formed here
// in double precision), s the start displacement; the free-surface entries
// keep their height and follow the body's horizontal displacement; the body
// list holds the hull entries' places. A linear run keeps the sheet
// positions. A free body holds its start in level 3 alone. Float rounding of
// positions of size 1: a few epsilons.
TEST_F(StepFixture, StartPlacesThePanelModelAtTheStartPosition) {
  input::TavikInp& inp = *run.inp;
  inp.MODE = 0;
  const double rx = 0.1, ry = 0.02, rz = -0.05;
  input::solver_input_scalars.XMTN = static_cast<float>(rx);
  input::solver_input_scalars.YMTN = static_cast<float>(ry);
  input::solver_input_scalars.ZMTN = static_cast<float>(rz);
  // The hull sheet's real entries form the body list.
  std::vector<int32_t> slots;
  for (int64_t g = 1; g <= hull; ++g)
    if (solver.body.panels.indom(g) == 1) slots.push_back(static_cast<int32_t>(g));
  const int32_t nbody = static_cast<int32_t>(slots.size());
  solver.body.panels.body_slot.allocate(nbody);
  for (int32_t j = 1; j <= nbody; ++j)
    solver.body.panels.body_slot(j) = slots[static_cast<size_t>(j - 1)];
  run.panel_counts.nbody = nbody;
  run.panel_counts.nslot = ntot;
  const int32_t npan = run.dims.npan;
  run.dims.npan = nbody;
  const double e[6] = {0.01, 0.0, -0.02, 0.03, 0.05, 0.0};  // surge, heave, roll, pitch [rad]
  for (int k = 1; k <= 6; ++k) inp.SDIS0(k) = static_cast<float>(e[k - 1]);
  const double cf = std::cos(e[3]), sf = std::sin(e[3]), ct = std::cos(e[4]), st = std::sin(e[4]);
  // Rz(0) Ry(theta) Rx(phi).
  const double R[3][3] = {{ct, sf * st, cf * st}, {0, cf, -sf}, {-st, sf * ct, cf * ct}};
  const auto placed = [&](int64_t g, int i) {
    const double x[3] = {solver.body.panels.xct(1, g) - rx, solver.body.panels.xct(2, g) - ry,
                         solver.body.panels.xct(3, g) - rz};
    const double r[3] = {rx, ry, rz};
    return r[i] + e[i] + R[i][0] * x[0] + R[i][1] * x[1] + R[i][2] * x[2];
  };
  for (int32_t ILIN : {3, 0}) {
    SCOPED_TRACE(::testing::Message() << "ILIN " << ILIN);
    inp.ILIN = ILIN;
    for (int k = 1; k <= 6; ++k) inp.SDIS0(k) = static_cast<float>(e[k - 1]);
    solver.offbody.arrays.panel_pos_prev.allocate(3, nbody);
    inp.GEOPRESS = true;
    INIT(inp, run, solver.body.panels, bvp_state, solver.body, solver.motions, solver.offbody);
    const FA<float, 2>& P = solver.body.panel_positions.coll_xyz;
    for (int32_t j = 1; j <= nbody; ++j) {
      const int64_t g = solver.body.panels.body_slot(j);
      for (int i = 0; i < 3; ++i) {
        const double expect = ILIN == 3 ? placed(g, i) : solver.body.panels.xct(i + 1, g);
        EXPECT_NEAR(P(i + 1, g), expect, 4e-7) << "entry " << j << " axis " << i;
        EXPECT_EQ(solver.body.panel_positions.panel_pos(i + 1, j), P(i + 1, g));
        EXPECT_EQ(solver.offbody.arrays.panel_pos_prev(i + 1, j), P(i + 1, g));
      }
    }
    // The horizontal displacement of the body origin: s + r - R r.
    const double dx = ILIN == 3 ? e[0] + rx - (R[0][0] * rx + R[0][1] * ry + R[0][2] * rz) : 0.0;
    const double dy = ILIN == 3 ? e[1] + ry - (R[1][0] * rx + R[1][1] * ry + R[1][2] * rz) : 0.0;
    each_real_fs([&](int64_t f, float x, float y) {
      EXPECT_NEAR(P(1, f), x + dx, 4e-7) << f;
      EXPECT_NEAR(P(2, f), y + dy, 4e-7) << f;
      EXPECT_EQ(P(3, f), solver.body.panels.xct(3, f)) << f;
    });
  }
  input::solver_input_scalars = input::SolverInputScalars{};
  run.dims.npan = npan;
}

// Without the geometry pressures the pressure output's start positions are
// not touched.
TEST_F(StepFixture, StartPositionsOfThePressureOutputOnlyWithGeometryPressures) {
  input::TavikInp& inp = *run.inp;
  inp.MODE = -1;
  inp.GEOPRESS = false;
  solver.offbody.arrays.panel_pos_prev.allocate(3, 3);
  solver.offbody.arrays.panel_pos_prev.fill(-1.0f);
  INIT(inp, run, solver.body.panels, bvp_state, solver.body, solver.motions, solver.offbody);
  for (float v : solver.offbody.arrays.panel_pos_prev) EXPECT_EQ(v, -1.0f);
}

}  // namespace
}  // namespace tavik::solve
