// The physical bounds of a step's state: each quantity just inside and just
// beyond its bound, the allowance that grows with the time run and the
// speed of the moving reference, NaN and infinity, and the order of the
// report. Non-dimensional values: lengths per L, time per sqrt(L/g), forces
// per rho g L^3.

#include "solve/state/physical_bounds.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "solve/state/array_sizing.hpp"

namespace tavik::solve {
namespace {

// A sound state: the Wigley hull (V = 2778 m^3 of L = 100 m) in metre waves.
BoundedState sound() {
  BoundedState s;
  s.time = 30.0f;
  s.V = 2.778e-3f;
  s.displacement = {0.01f, 0.005f, 0.012f, 0.05f, 0.02f, 0.01f};
  s.force = {1e-5f, 1e-5f, 2.8e-3f, 1e-6f, 1e-4f, 1e-6f};  // heave: the buoyancy of a fixed hull
  s.elevation = 0.02f;
  s.elevation_entry = 17;
  return s;
}

TEST(PhysicalBounds, EachQuantityAtItsBound) {
  const float nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  const float right = 1.5707964f, F = 1000.0f * 2.778e-3f;
  struct Case {
    const char* name;
    std::function<void(BoundedState&)> change;
    const char* quantity;  // the start of the reported quantity; "" = within bounds
  };
  const Case cases[] = {
      {"sound", [](BoundedState&) {}, ""},
      {"elevation inside", [](BoundedState& s) { s.elevation = 0.99f; }, ""},
      {"elevation beyond", [](BoundedState& s) { s.elevation = 1.01f; },
       "the free-surface elevation at spline coefficient 17"},
      {"elevation NaN", [&](BoundedState& s) { s.elevation = nan; }, "the free-surface elevation"},
      {"no free surface", [](BoundedState& s) { s.elevation = 5.0f, s.elevation_entry = 0; }, ""},
      {"heave beyond", [](BoundedState& s) { s.displacement[2] = -1.01f; },
       "the heave of the centre of gravity"},
      {"heave not grown by time or speed",
       [](BoundedState& s) { s.displacement[2] = 1.01f, s.speed = 0.3f; },
       "the heave of the centre of gravity"},
      // At zero speed: 1 + 1 t, at t = 30 a bound of 31.
      {"surge drift inside", [](BoundedState& s) { s.displacement[0] = 30.5f; }, ""},
      {"surge beyond", [](BoundedState& s) { s.displacement[0] = 31.5f; },
       "the surge of the centre of gravity"},
      {"surge at the start", [](BoundedState& s) { s.time = 0.0f, s.displacement[0] = 1.01f; },
       "the surge of the centre of gravity"},
      // Fn 0.3: 1 + 1.3 t = 40.
      {"sway at speed inside", [](BoundedState& s) { s.speed = 0.3f, s.displacement[1] = -39.5f; },
       ""},
      {"sway at speed beyond", [](BoundedState& s) { s.speed = 0.3f, s.displacement[1] = -40.5f; },
       "the sway of the centre of gravity"},
      {"roll inside", [&](BoundedState& s) { s.displacement[3] = 0.99f * right; }, ""},
      {"roll beyond", [&](BoundedState& s) { s.displacement[3] = 1.01f * right; }, "the roll"},
      {"pitch beyond", [&](BoundedState& s) { s.displacement[4] = -1.01f * right; }, "the pitch"},
      {"pitch infinite", [&](BoundedState& s) { s.displacement[4] = inf; }, "the pitch"},
      {"yaw at the start",
       [&](BoundedState& s) { s.time = 0.0f, s.displacement[5] = 1.01f * right; }, "the yaw"},
      // A turning circle: pi/2 + (0.1 + 2) 30 = 64.6 rad.
      {"yaw of a turn inside",
       [](BoundedState& s) { s.turn_rate = 0.1f, s.displacement[5] = 64.0f; }, ""},
      {"yaw of a turn beyond",
       [](BoundedState& s) { s.turn_rate = -0.1f, s.displacement[5] = 65.0f; }, "the yaw"},
      {"surge force inside", [&](BoundedState& s) { s.force[0] = 0.99f * F; }, ""},
      {"surge force beyond", [&](BoundedState& s) { s.force[0] = -1.01f * F; }, "the surge force"},
      {"heave force infinite", [&](BoundedState& s) { s.force[2] = inf; }, "the heave force"},
      {"yaw moment beyond", [&](BoundedState& s) { s.force[5] = 1.01f * F; }, "the yaw moment"},
      {"force without a displaced volume", [&](BoundedState& s) { s.V = 0.0f, s.force[2] = 1e6f; },
       ""},
      // The first excess in the order of the list is the one reported.
      {"elevation before force",
       [&](BoundedState& s) { s.force[1] = 2.0f * F, s.elevation = 3.0f; },
       "the free-surface elevation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundedState s = sound();
    c.change(s);
    const auto excess = first_bound_excess(s);
    if (std::string(c.quantity).empty()) {
      EXPECT_FALSE(excess.has_value()) << excess->quantity;
      continue;
    }
    ASSERT_TRUE(excess.has_value());
    EXPECT_EQ(excess->quantity.rfind(c.quantity, 0), 0u) << excess->quantity;
    EXPECT_FALSE(std::fabs(excess->value) <= excess->bound)
        << excess->value << " within " << excess->bound;
  }
}

// A flexible body runs with ALENGTH = 1 m: a 100 m hull is L = 100 solver
// lengths, and its bounds are those of the same hull at ALENGTH = L in
// metres: a bow wave of 1.5 m is sound, 101 m of heave is not; the drift
// allowance grows by sqrt(g L) = 10 per unit time, the yaw by 2 sqrt(g L) / L.
// bounded_state takes L from the wetted hull's length.
TEST(PhysicalBounds, BoundsScaleWithTheShipLength) {
  const float L = 100.0f;
  struct Case {
    const char* name;
    std::function<void(BoundedState&)> change;
    const char* quantity;
  };
  const Case cases[] = {
      {"bow wave of 1.5 m", [](BoundedState& s) { s.elevation = 1.5f; }, ""},
      {"elevation beyond L", [&](BoundedState& s) { s.elevation = 1.01f * L; },
       "the free-surface elevation"},
      {"heave of 99 m", [&](BoundedState& s) { s.displacement[2] = 0.99f * L; }, ""},
      {"heave beyond L", [&](BoundedState& s) { s.displacement[2] = -1.01f * L; }, "the heave"},
      // At t = 3 and zero speed: L + 10 t = 130.
      {"surge inside", [](BoundedState& s) { s.time = 3.0f, s.displacement[0] = 129.0f; }, ""},
      {"surge beyond", [](BoundedState& s) { s.time = 3.0f, s.displacement[0] = 131.0f; },
       "the surge"},
      // pi/2 + 2 (10 / 100) 3 = 2.171 rad.
      {"yaw inside", [](BoundedState& s) { s.time = 3.0f, s.displacement[5] = 2.15f; }, ""},
      {"yaw beyond", [](BoundedState& s) { s.time = 3.0f, s.displacement[5] = 2.19f; }, "the yaw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundedState s;
    s.L = L;
    s.elevation_entry = 5;
    c.change(s);
    const auto excess = first_bound_excess(s);
    if (std::string(c.quantity).empty()) {
      EXPECT_FALSE(excess.has_value()) << excess->quantity;
      continue;
    }
    ASSERT_TRUE(excess.has_value());
    EXPECT_EQ(excess->quantity.rfind(c.quantity, 0), 0u) << excess->quantity;
  }
  RunState run;
  input::preset_tavik_inp(*run.inp);
  run.particulars.length = L;
  const rt::FArray<float, 2> none;
  const geometry::PANEL_ARRAYS pa;
  EXPECT_EQ(bounded_state(*run.inp, run, pa, none, none, none, none).L, L);
  run.particulars.length = 0.0f;  // no wetted hull
  EXPECT_EQ(bounded_state(*run.inp, run, pa, none, none, none, none).L, 1.0f);
}

// The state the bounds see, from the solver's arrays: the translations of
// the centre of gravity, not of the body origin, and the larger elevation
// of the two sides of a half body. The origin lies 10 L from the centre of
// gravity and the hull pitches by 0.3 rad about its centre of gravity: the
// origin heaves by 3 L (a rigid rotation), the centre of gravity not at all.
TEST(PhysicalBounds, StateOfTheStepAtTheCentreOfGravity) {
  const int32_t ntot = 3;
  const rt::Bounds L4{0, 4}, L2{0, 2};
  FA<float, 2> SDIS;  // the motions' displacement history
  SDIS.allocate(L4, 6);
  rt::FArray<float, 2> force_hist;  // the motions' force history, handed in
  force_hist.allocate(L4, 6);
  // The free-surface elevations are the boundary-value problem's, handed in.
  rt::FArray<float, 2> elevation, elevation_asym;
  elevation.allocate(L2, ntot);
  elevation_asym.allocate(L2, ntot);
  geometry::PANEL_ARRAYS pa;
  pa.xct.allocate(3, ntot);
  RunState run;
  run.dims.isym = 1;
  run.ntot = run.ntot_asym = ntot;
  run.time = 5.0f;
  run.particulars.V = 1e-3f;
  input::TavikInp& inp = *run.inp;
  input::preset_tavik_inp(inp);
  inp.XCG = 10.0f, inp.YCG = 0.0f, inp.ZCG = 0.0f;
  const float theta = 0.3f;
  SDIS(4, 3) = inp.XCG * theta;
  SDIS(4, 5) = theta;
  force_hist(4, 3) = 2e-4f;
  elevation(2, 2) = 0.3f, elevation_asym(2, 2) = -0.4f;  // 0.7 on one side
  elevation(2, 3) = -0.5f;
  pa.xct(1, 2) = 0.25f, pa.xct(2, 2) = 0.125f;

  const BoundedState s = bounded_state(inp, run, pa, SDIS, force_hist, elevation, elevation_asym);
  EXPECT_NEAR(s.displacement[2], 0.0f,
              1e-6f);  // 10 theta - XCG theta in float: ~8 float epsilons of 3 m
  EXPECT_EQ(s.displacement[4], theta);
  EXPECT_EQ(s.force[2], 2e-4f);
  EXPECT_FLOAT_EQ(s.elevation, 0.7f);
  EXPECT_EQ(s.elevation_entry, 2);
  EXPECT_EQ(s.elevation_at[0], 0.25f);
  EXPECT_EQ(s.elevation_at[1], 0.125f);
  EXPECT_FALSE(first_bound_excess(s).has_value());

  // A NaN anywhere on the free surface is reported, whatever the others hold.
  elevation_asym(2, 3) = std::numeric_limits<float>::quiet_NaN();
  const BoundedState n = bounded_state(inp, run, pa, SDIS, force_hist, elevation, elevation_asym);
  EXPECT_EQ(n.elevation_entry, 3);
  ASSERT_TRUE(first_bound_excess(n).has_value());
}

// The advice of a diverging run: "shorten TSTEP" only where the step may be
// the cause; a free-surface growth at a step within 0.8 of the limit found
// at start (or with no limit at this speed) points at the sheet instead.
TEST(PhysicalBounds, DivergenceAdviceFitsTheStepLimit) {
  struct Case {
    bool free_surface;
    double TSTEP, limit;
    bool shorten;
  };
  const double T = 3.193;                                        // sqrt(100 m / g) [s]
  for (const Case& c : {Case{true, 0.05 / T, 0.257 / T, false},  // well within the limit
                        Case{true, 0.80 / T, 1.0 / T, false},    // at 0.8 of it
                        Case{true, 0.81 / T, 1.0 / T, true},     // in the warning band
                        Case{true, 0.05 / T, 0.0, false},        // nothing limits the step
                        Case{true, 0.05 / T, -1.0, true},  // not assessed (banded, zero speed)
                        Case{false, 0.05 / T, 0.257 / T, true}}) {  // a motion or a force
    SCOPED_TRACE(testing::Message() << c.free_surface << " " << c.TSTEP << " " << c.limit);
    const std::vector<std::string> lines = divergence_advice(c.free_surface, c.TSTEP, c.limit, T);
    ASSERT_FALSE(lines.empty());
    const std::string all = lines.front() + lines.back();
    EXPECT_EQ(all.find("shorten TSTEP") != std::string::npos, c.shorten) << all;
    EXPECT_EQ(all.find("The step is not the cause") != std::string::npos, !c.shorten) << all;
    EXPECT_NE(lines.back().find("Execution stopped."), std::string::npos);
    if (!c.shorten && c.limit > 0) {
      EXPECT_NE(all.find("stability limit of "), std::string::npos);
    }
  }
  EXPECT_NE(divergence_advice(true, 0.05 / T, 0.257 / T, T)[0].find("TSTEP = 0.050 s"),
            std::string::npos);
  EXPECT_NE(divergence_advice(true, 0.05 / T, 0.257 / T, T)[0].find("limit of 0.257 s"),
            std::string::npos);
}

}  // namespace
}  // namespace tavik::solve
