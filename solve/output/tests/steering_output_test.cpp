// The node fields of an output step: a free-surface node's incident
// elevation is that of the wave at the node's earth position, whatever the
// speed of the frame the panel model moves with.
#include "solve/output/steering_output.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/panel_arrays.hpp"
#include "solve/state/tests/rigid_body_arrays.hpp"

namespace tavik::solve {
namespace {

// One free-surface node at (x, y) of a frame that the run's origin x0
// carries, with a body surged by s1 and yawed by psi: the Airy wave
// A cos(k (X cos b + Y sin b) - w t) is read at X = x0 + s1 + x cos psi
// - y sin psi, for a frame speed REFSPEEDX equal to SPEEDX or not.
TEST(NodeFields, IncidentElevationAtTheNodesEarthPosition) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  RunState run;
  test::allocate_rigid_body_arrays(run.dims);
  geometry::PANEL_ARRAYS pa;  // the test's own panel model: one free-surface node
  for (auto* a : {&pa.NP1, &pa.NP2, &pa.NP, &pa.KP, &pa.MP}) a->allocate(1);
  pa.NP1(1) = pa.NP2(1) = 2, pa.NP(1) = 1, pa.KP(1) = 3, pa.MP(1) = 1;
  pa.sheet_nodes.allocate(3, 1);
  const float x = 0.3f, y = 0.2f;
  pa.sheet_nodes(1, 1) = x, pa.sheet_nodes(2, 1) = y;
  input::TavikInp inp;
  inp.NOMEGA = 1, inp.AMPLTD(1) = 0.01f, inp.PHASE(1) = 0.0f, inp.BETA(1) = 0.4f;
  inp.SPEEDX = 0.2f, inp.MODE = 0, inp.ILIN = 0;
  run.nsheet = 1;
  run.wave_omega(1) = 2.0f, run.wave_k(1) = 4.0f;
  run.time = 3.0f;
  const int32_t it = 4;
  const float s1 = 0.01f, psi = 0.02f, x0 = 0.61f;
  MotionsState motions;  // no yaw integral
  size_motion_histories(motions, 6, 6);
  motions.SDIS(it, 1) = s1, motions.SDIS(it, 6) = psi;
  motions.x0ssg[it] = x0;
  const float X = x0 + s1 + x * std::cos(psi) - y * std::sin(psi),
              Y = x * std::sin(psi) + y * std::cos(psi);
  const float eta =
      0.01f * std::cos(4.0f * (X * std::cos(0.4f) + Y * std::sin(0.4f)) - 2.0f * run.time);
  for (float ref : {0.2f, 0.0f, 0.35f}) {
    inp.REFSPEEDX = ref;
    OutptNodeFields f;
    outpt_elevation_sym(inp, run, pa, bvp_state, motions, it, rotation_by_columns(0, 0, psi), f);
    EXPECT_NEAR(f.incident(3, 1), eta, 2e-6f)
        << "REFSPEEDX " << ref;  // float phase of a moving frame: ~16 float epsilons
  }
}

}  // namespace
}  // namespace tavik::solve
