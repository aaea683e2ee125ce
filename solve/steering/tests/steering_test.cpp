#include "solve/steering/steering.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::CapturedUnit;
using testing::read_lines;
using testing::stop_status;
using testing::TempWorkdir;

constexpr float eps = std::numeric_limits<float>::epsilon();

// One steering input table of its own, entries 1 .. 100.
struct Table {
  rt::FArray<float, 1> CL{100}, AR{100}, XR{100}, YR{100}, ZR{100}, K1{100}, K2{100}, K3{100},
      K4{100}, K5{100}, DRMAX{100}, RATEMAX{100}, DEADBAND{100}, U{100}, ANGLE0{100};
  RudderTable view() {
    return RudderTable{&CL,    &AR,      &XR,       &YR, &ZR,    {&K1, &K2, &K3, &K4, &K5},
                       &DRMAX, &RATEMAX, &DEADBAND, &U,  &ANGLE0};
  }
};

struct Steering : ::testing::Test {
  TempWorkdir work{"steering"};
  CapturedUnit debug_log{123, "debug.log"};
  CapturedUnit listing{6, "listing"};
  Table t;
  PilotSettings s;
  PILOT_ARRAYS pa;
  RudderState st;
  rt::FArray<float, 1> angle{100};
  rt::FArray<float, 2> sdis{rt::Bounds{0, 4}, 6}, vel{rt::Bounds{0, 4}, 6},
      bvel{rt::Bounds{0, 4}, 6}, sint{rt::Bounds{0, 4}, 6};
  rt::FArray<float, 2> Frud{100, 6};
  PilotMotion motion{&sdis, &vel, &bvel, &sint, 0, 0, 4};
  void SetUp() override {
    s.IRUD = 1;
    s.TSTEP = 0.1f;
    s.TPILOT = 0.1f;
    t.CL(1) = 2.0f, t.AR(1) = 0.5f, t.XR(1) = -0.5f, t.ZR(1) = -0.1f, t.U(1) = 1.0f;
  }
  PilotStability init() { return INIT_PILOT(s, t.view(), PilotBodyMatrices{}, pa, st, angle); }
  void pilot(float time, int32_t first_stage) {
    PILOT(s, t.view(), motion, time, first_stage, pa, st, angle, Frud);
  }
};

// One rudder's linearised side force: Q = CL AR U^2 / 2 per unit inflow
// angle, sway damping Q/U, with the lever arms of the rudder point in the
// roll and yaw rows; a zero inflow speed becomes 1.2 times the ship speed.
TEST_F(Steering, RudderMatricesAndTheDefaultInflowSpeed) {
  t.U(1) = 0.0f;
  s.SPEEDX = 2.5f;
  init();
  const float U = 3.0f, Q = 0.5f * 2.0f * 0.5f * U * U;
  EXPECT_EQ(t.U(1), U);
  EXPECT_FLOAT_EQ(pa.bpilot(2, 2), Q / U);
  EXPECT_FLOAT_EQ(pa.bpilot(6, 2), -0.5f * Q / U);
  EXPECT_FLOAT_EQ(pa.bpilot(4, 2), 0.1f * Q / U);
  EXPECT_FLOAT_EQ(pa.cpilot(2, 6), -Q);  // -Q (K1 + 1) with K1 = 0
  EXPECT_EQ(pa.bpilot(2, 6), -Q * (0.0f + 0.5f / U));
}

// With the rudder giving no matrix (negative inflow speed) the sway and yaw
// are two uncoupled oscillators: periods 2 pi sqrt(M22/C22), 2 pi sqrt(M66/C66).
// A singular sway-yaw mass makes the check report an unstable autopilot.
TEST_F(Steering, StabilityOfTheSwayYawLoop) {
  t.U(1) = -1.0f;
  std::vector<float> M(36, 0.0f), C(36, 0.0f);
  M[1 + 6 * 1] = 1.0f, M[5 + 6 * 5] = 4.0f;
  C[1 + 6 * 1] = 4.0f, C[5 + 6 * 5] = 9.0f;
  const PilotStability ok = INIT_PILOT(
      s, t.view(), PilotBodyMatrices{M.data(), nullptr, nullptr, C.data()}, pa, st, angle);
  ASSERT_TRUE(ok.stable);
  const float p1 = std::max(ok.period_1, ok.period_2), p2 = std::min(ok.period_1, ok.period_2);
  EXPECT_NEAR(p1, 2 * 3.1415927f * std::sqrt(4.0f / 9.0f), 16 * eps * p1);
  EXPECT_NEAR(p2, 2 * 3.1415927f * 0.5f, 16 * eps * p2);
  M[5 + 6 * 5] = 0.0f;
  const PilotStability singular = INIT_PILOT(
      s, t.view(), PilotBodyMatrices{M.data(), nullptr, nullptr, C.data()}, pa, st, angle);
  EXPECT_FALSE(singular.stable);
  EXPECT_TRUE(testing::any_line_has(debug_log.lines(),
                                    "Auto-pilot coefficients will give unstable results!"));
}

TEST_F(Steering, FilterWindowAndBadCounts) {
  s.TPILOT = 0.14f;  // below 1.5 steps: one entry
  init();
  EXPECT_EQ(pa.istep_pilot, 1);
  s.TPILOT = 0.5f;
  init();
  EXPECT_EQ(pa.istep_pilot, 5);
  s.IJET = 2;
  EXPECT_EQ(stop_status([&] { init(); }), 2);
  EXPECT_TRUE(testing::any_line_has(listing.lines(), "IJET = 2 is more than IRUD = 1"));
}

// Zig-zag with a 0.35 rad angle: -0.35 until the yaw reaches 0.35, then
// +0.35 until it falls to -0.35, then -0.35 again.
TEST_F(Steering, ZigZagCommands) {
  s.MODE_PILOT = 1;
  t.DRMAX(1) = 0.35f;
  init();
  const std::pair<float, float> steps[] = {{0.0f, -0.35f}, {0.3f, -0.35f},   {0.36f, 0.35f},
                                           {0.0f, 0.35f},  {-0.36f, -0.35f}, {0.1f, -0.35f}};
  float time = 1.0f;
  for (auto [yaw, command] : steps) {
    sdis(4, 6) = yaw;
    pilot(time += 0.1f, 1);
    EXPECT_EQ(st.command(1), command) << yaw;
  }
}

// A fixed-angle command reached under the rate limit without overshoot;
// in a linear run the rudder's side force is Q (delta + alpha) with the
// moments of its point.
TEST_F(Steering, RateLimitedFixedAngleAndItsForce) {
  s.MODE_PILOT = 2;
  t.DRMAX(1) = 0.2f;
  t.RATEMAX(1) = 0.5f;
  init();
  float time = 1.0f;
  for (int k = 0; k < 40; ++k) {
    pilot(time += 0.1f, 1);
    EXPECT_LE(angle(1), 0.2f);
  }
  // Each move goes half the remaining way once the rate is below its limit.
  EXPECT_NEAR(angle(1), 0.2f, 4 * eps);
  const float P = 2.0f * 0.5f * 0.5f * 1.0f * angle(1);
  EXPECT_FLOAT_EQ(Frud(1, 2), P);
  EXPECT_FLOAT_EQ(Frud(1, 4), 0.1f * P);
  EXPECT_FLOAT_EQ(Frud(1, 6), -0.5f * P);
  EXPECT_EQ(Frud(1, 1), 0.0f);
}

// A jet at zero angle pushes along x with its momentum flux less the
// inflow: (Vj - U) A Vj / g.
TEST_F(Steering, JetThrust) {
  s.IJET = 1;
  s.SPEEDX = 1.0f;
  t.CL(1) = 3.0f, t.AR(1) = 0.2f;
  init();
  pilot(1.0f, 1);
  EXPECT_FLOAT_EQ(Frud(1, 1), (3.0f - 1.0f) * 0.2f * 3.0f);
  EXPECT_EQ(Frud(1, 2), 0.0f);
}

// Mode 4 takes the angles in degrees from the file at every evaluation; a
// file that cannot be read stops the run.
TEST_F(Steering, AnglesFromTheRudderAngleFile) {
  s.MODE_PILOT = 4;
  s.IRUD = 2;
  s.FILE_PILOT = "angles.dat";
  testing::write_file("angles.dat", "10.0, -5.0\n");
  init();
  pilot(1.0f, 0);
  EXPECT_FLOAT_EQ(angle(1), 10.0f * 3.1415927f / 180.0f);
  EXPECT_FLOAT_EQ(angle(2), -5.0f * 3.1415927f / 180.0f);
  testing::write_file("angles.dat", "x\n");
  EXPECT_EQ(stop_status([&] { pilot(1.1f, 0); }), 2);
  EXPECT_TRUE(testing::any_line_has(listing.lines(), "Not able to read rudder angles!"));
}

// Seven entries give 17 values: 16 on the first line, the last on a second
// line in fixed-point form.
TEST_F(Steering, RudderOutputRecord) {
  testing::open_output(75, "rudder.out");
  for (int k = 1; k <= 7; ++k) angle(k) = 0.01f * k, Frud(k, 2) = -12.34f / (1025 * 9.81f);
  WRITE_RUDDER_OUTPUT(75, 6, 9.81f, sdis, 7, 1025, 9.81f, 1.0f, angle, Frud);
  (void)rt::close_unit(75);
  const auto lines = read_lines("rudder.out");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 16u * 11);
  EXPECT_EQ(lines[0].substr(0, 11), "      3.132");
  EXPECT_EQ(lines[0].substr(44, 11), " -1.234E+01");
  EXPECT_EQ(lines[1], "    -12.340");
}

}  // namespace
}  // namespace tavik::solve
