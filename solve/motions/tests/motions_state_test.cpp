// The motions' own state: the local-flow mode matrices sized by the motions'
// code with the sizing's memory check, two instances in one process that
// keep their own auxiliary-force tables (the solver's and a second reader's),
// and the body's pose that each instance owns.

#include "solve/motions/motions_state.hpp"

#include <gtest/gtest.h>

#include <string>

#include "input/tavik_inp.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/body/euler_angles.hpp"
#include "solve/motions/auxiliary_forces.hpp"
#include "solve/state/array_sizing.hpp"
#include "support/run/exit_program.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::CapturedUnit;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

TEST(MotionsState, ModeMatricesSizedZeroAndRefusedOverTheMemoryLimit) {
  TempWorkdir wd("motions_state_sizing");
  MotionsState m;
  m.mode_force_a.allocate(2, 2);
  m.mode_force_a.fill(3.0f);
  size_mode_forces(m, 6, 8);
  for (const auto* a : {&m.mode_force_a, &m.mode_force_c, &m.mode_force_d}) {
    ASSERT_EQ(a->extent(1), 8);
    ASSERT_EQ(a->extent(2), 8);
    for (size_t e = 0; e < a->size(); ++e) EXPECT_EQ(a->data()[e], 0.0f);
  }
  // 8 x 8 floats are 256 bytes: a limit below that stops the run with the
  // sizing's listing records.
  CapturedUnit listing(6, "listing.txt");
  EXPECT_EQ(stop_status([&] { size_mode_forces(m, 6, 8, SizingLimits{255}); }),
            support::error_stop_status);
  const auto lines = listing.lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 3], " ERROR: Detected in SET_ARRAYDIM:");
  EXPECT_EQ(lines[lines.size() - 2], " Can't Allocate required memory");
}

// The histories: five levels (0:4) per mode, the Morison added mass 6 x 6
// per level; the ageing moves every level one older and keeps the newest.
TEST(MotionsState, HistoriesSizedByModeAndAgedByOneLevel) {
  MotionsState m;
  size_motion_histories(m, 6, 8);
  for (const auto* h : {&m.sdis_integral_hist, &m.force_hist}) {
    ASSERT_EQ(h->lbound(1), 0);
    ASSERT_EQ(h->ubound(1), 4);
    ASSERT_EQ(h->extent(2), 8);
  }
  ASSERT_EQ(m.morison_added_mass_hist.extent(1), 5);
  ASSERT_EQ(m.morison_added_mass_hist.extent(3), 6);
  for (int l = 0; l <= 4; ++l) {
    m.force_hist(l, 8) = static_cast<float>(l);
    m.sdis_integral_hist(l, 1) = 10.0f + static_cast<float>(l);
    m.morison_added_mass_hist(l, 6, 6) = 20.0f + static_cast<float>(l);
  }
  age_motion_histories(m);
  for (int l = 0; l <= 4; ++l) {
    SCOPED_TRACE(l);
    const float next = static_cast<float>(l < 4 ? l + 1 : 4);
    EXPECT_EQ(m.force_hist(l, 8), next);
    EXPECT_EQ(m.sdis_integral_hist(l, 1), 10.0f + next);
    EXPECT_EQ(m.morison_added_mass_hist(l, 6, 6), 20.0f + next);
  }
  // 5 x 8 floats are 160 bytes: a lower limit stops the run with the
  // sizing's records.
  TempWorkdir wd("motions_state_histories");
  CapturedUnit listing(6, "listing.txt");
  EXPECT_EQ(stop_status([&] { size_motion_histories(m, 6, 8, SizingLimits{159}); }),
            support::error_stop_status);
  const auto lines = listing.lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 3], " ERROR: Detected in SET_ARRAYDIM:");
}

// Two own-format force files (one location, forces only) loaded into two
// states: each keeps its records, whatever the other loaded after it.
TEST(MotionsState, TwoInstancesKeepTheirOwnAuxiliaryForces) {
  TempWorkdir wd("motions_state_aux");
  CapturedUnit listing(6, "listing.txt");
  write_file("a.dat", "1 0\n 1.0 0.0 0.0\n 0 0 1\n 0.0 1e5 0 0 0 0 0\n 1.0 1e5 0 0 0 0 0\n");
  write_file("b.dat", "1 0\n 2.0 0.0 0.0\n 0 0 1\n 0.0 3e5 0 0 0 0 0\n 1.0 3e5 0 0 0 0 0\n");
  input::TavikInp inp;
  input::preset_tavik_inp(inp);
  inp.ALENGTH = 1.0f, inp.GRAV = 1.0f, inp.DENSITY = 1.0f;
  MotionsState a, b;
  for (auto [name, state] : {std::pair{"a.dat", &a}, std::pair{"b.dat", &b}}) {
    inp.FILE_FAUX = rt::fixed(name, 200);
    ASSERT_EQ(stop_status([&] {
                load_auxiliary_forces(inp, {6, {}, false}, state->auxiliary_forces, state->rotavo);
              }),
              testing::no_stop)
        << name;
  }
  EXPECT_EQ(a.auxiliary_forces.faux(1, 1, 2), 1e5f);
  EXPECT_EQ(b.auxiliary_forces.faux(1, 1, 2), 3e5f);
  EXPECT_EQ(a.auxiliary_forces.faux_positions(1, 1), 1.0f);
  EXPECT_EQ(b.auxiliary_forces.faux_positions(1, 1), 2.0f);
  for (const MotionsState* s : {&a, &b})
    if (s->auxiliary_forces.unit != 0) (void)rt::close_unit(s->auxiliary_forces.unit);
}

// Two states started at different poses keep their own: the start rotation
// and surge distance, a track at the earth origin; the Euler-angle step of one
// is what its pose shows (the rotation is held once), and the ageing moves
// each track one level older and keeps the newest.
TEST(MotionsState, TwoInstancesKeepTheirOwnPose) {
  MotionsState a, b;
  size_motion_histories(a, 6, 6);
  size_motion_histories(b, 6, 6);
  const std::array<float, 9> Ra{0, 1, 0, -1, 0, 0, 0, 0, 1}, Rb{1, 0, 0, 0, 1, 0, 0, 0, 1};
  a.x0ssg.fill(7.0f);
  start_body_pose(a, Ra, 0.5f);
  start_body_pose(b, Rb, -0.25f);
  EXPECT_EQ(a.pose().EUL, Ra);
  EXPECT_EQ(b.pose().EUL, Rb);
  EXPECT_EQ(a.pose().x0ssg, (std::array<float, 5>{}));
  EXPECT_EQ(a.pose().origin_aux[3], 0.5f);
  EXPECT_EQ(b.pose().origin_aux[4], -0.25f);

  // Yaw of a quarter turn at level 4 of a, body-exact: R = Rz(pi/2).
  a.SDIS(4, 6) = 1.5707964f;
  set_euler_level(EulerInputs{6, 3, 0.0f, 0}, 4, a.SDIS, a.SVEL, &a.body_vel_hist,
                  a.integrator.euler);
  const BodyPose pa = a.pose();
  EXPECT_EQ(&pa.EUL, &a.integrator.euler.m.rot_body_to_earth);
  EXPECT_NEAR(at(pa.EUL, 1, 2), -1.0f, 1e-7f);
  EXPECT_NEAR(at(pa.EUL, 2, 1), 1.0f, 1e-7f);
  EXPECT_EQ(b.pose().EUL, Rb);

  for (int l = 0; l <= 4; ++l) {
    a.x0ssg[static_cast<size_t>(l)] = static_cast<float>(l);
    b.y0ssg[static_cast<size_t>(l)] = 10.0f + static_cast<float>(l);
  }
  age_motion_histories(a);
  for (int l = 0; l <= 4; ++l) {
    SCOPED_TRACE(l);
    const float next = static_cast<float>(l < 4 ? l + 1 : 4);
    EXPECT_EQ(a.pose().x0ssg[static_cast<size_t>(l)], next);
    EXPECT_EQ(b.pose().y0ssg[static_cast<size_t>(l)], 10.0f + static_cast<float>(l));
  }
}

}  // namespace
}  // namespace tavik::solve
