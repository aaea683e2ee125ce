// The force-series writers: record layouts and scaling, the line split of
// located forces and point forces, a failed write naming its file, and the
// added-resistance integral against the conservation of momentum of a
// uniform stream and the full-body form of a mirrored half body.

#include "solve/output/force_series.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/units.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/tests/rigid_body_arrays.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::CapturedUnit;
using testing::TempWorkdir;

constexpr int32_t unit = 140;

// The numbers of a record line read back.
std::vector<double> numbers(const std::string& line) {
  std::vector<double> v;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t used = 0;
    try {
      v.push_back(std::stod(line.substr(pos), &used));
    } catch (...) {
      break;
    }
    pos += used;
  }
  return v;
}

// A force (0, 0, 1) about the reference point (1, 0, 0) / L gives the pitch
// moment Fz Px = L^3; the flexible modes' columns are 0; the moment carried
// to the reference point is M0 L^4 + F x P.
TEST(ForceRecord, ScalesAndCarriesTheMomentToTheReferencePoint) {
  TempWorkdir wd("force_record");
  const float L = 100.0f;
  struct Case {
    std::array<float, 6> f;
    Vec3f ref;
    int32_t ndof;
    std::vector<double> expected;  // f1..f(ndof), wav
  };
  const Case cases[] = {
      {{0, 0, 1, 0, 0, 0}, {1.0f / L, 0, 0}, 12, {0, 0, 1e6, 0, 1e6, 0, 0, 0, 0, 0, 0, 0, 25.0}},
      {{1, 2, 0, 1, 0, 0}, {0, 0, 0.1f}, 6, {1e6, 2e6, 0, 1.2e8, -1e7, 0, 25.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ndof);
    CapturedUnit out(unit, "f.frc");
    write_force_record(unit, 1.5f, c.f, 0.25f, c.ref, c.ndof, L);
    const auto lines = out.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 14u * (c.ndof + 2));
    EXPECT_EQ(lines[0].substr(0, 14), "      1.500000");
    const auto v = numbers(lines[0]);
    ASSERT_EQ(v.size(), c.expected.size() + 1);
    for (size_t k = 0; k < c.expected.size(); ++k)
      // The record's F14.6 / E14.6 fields keep 6 decimals or 7 digits: 1e-6 of the larger of 1
      // and the value.
      EXPECT_NEAR(v[k + 1], c.expected[k], 1e-6 * std::max(1.0, std::fabs(c.expected[k])))
          << "column " << k + 1;
  }
}

// The combined components of a rigid body at level 4 with diagonal
// matrices (mass 2, local-flow added mass 3, damping 5, stiffness 7) and
// mode k accelerating at k: inertia -M a (and the nonlinear term G - M a),
// total pressure without the added-mass reaction P - A a, the forced
// oscillation's radiation force FM - K d - D v - A a (linear body motion),
// the mooring lines and the body's damping and restoring summed.
TEST(ForceComponents, CombineTheTermVectorsOfTheForceModel) {
  SOLVER_DIMS dims;
  test::allocate_rigid_body_arrays(dims);
  PressureVectors vectors;
  for (auto* v :
       {&vectors.fpress, &vectors.FHS, &vectors.FK, &vectors.FM, &vectors.FM_OSC, &vectors.flocal_1,
        &vectors.flocal_2, &vectors.flocal_3, &vectors.fgeo, &vectors.fgrw})
    v->allocate(6);
  size_pressure_vectors(vectors, 6, 1);
  MotionsState motions;
  size_mode_forces(motions, 6, 6);
  size_motion_histories(motions, 6, 6);
  input::TavikInp inp;
  input::preset_tavik_inp(inp);
  ForcesState forces;
  size_forces_state(forces, 6, inp, dims);
  const rt::FArray<float, 1> no_regulation(6);
  BodyState body;
  size_mode_matrices(body, 6, 6, input::shared_input_arrays.ADD_DAMP2);
  for (int32_t k = 1; k <= 6; ++k) {
    const float f = static_cast<float>(k);
    body.mass_matrix(k, k) = 2, motions.mode_force_a(k, k) = 3, motions.mode_force_c(k, k) = 5,
                        motions.mode_force_d(k, k) = 7;
    motions.body_acc_hist(4, k) = f, motions.SVEL(4, k) = 1, motions.SDIS(4, k) = 1;
    forces.FINERT(k) = 10 * f, vectors.fpress(k) = 100 * f, vectors.FM(k) = 1000,
    vectors.FM_OSC(k) = -f;
    forces.FMOORING(k, 1) = f, forces.FMOORING(k, 4) = 0.5f;
    forces.FHULLB(k) = 0.25f, forces.FHULLC(k) = 0.125f;
  }
  struct Case {
    int32_t kind, ILIN;
    bool d3;
    float (*expected)(float k);
  };
  const Case cases[] = {
      {1, 0, false, [](float k) { return -2 * k; }},
      {1, 3, false, [](float k) { return 10 * k - 2 * k; }},
      {8, 0, false, [](float k) { return 100 * k - 3 * k; }},
      {9, 0, false, [](float k) { return k + 0.5f; }},
      {11, 0, false, [](float) { return 0.375f; }},
      {23, 0, false, [](float k) { return -k; }},
      {23, 0, true, [](float k) { return 1000 - 7 - 5 - 3 * k; }},
  };
  const std::vector<float> waterline(6, 0.0f);
  std::vector<float> out(6);
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + ", ILIN " + std::to_string(c.ILIN));
    inp.ILIN = c.ILIN, inp.D3_OSCILLATION_MOMENTS = c.d3;
    force_component(inp, MORISON_DATA{}, vectors, forces, no_regulation, body, motions, dims.nmot,
                    c.kind, 4, waterline, out);
    for (int32_t k = 1; k <= 6; ++k)
      EXPECT_EQ(out[static_cast<size_t>(k - 1)], c.expected(static_cast<float>(k))) << k;
  }
}

// Four points fit on the first line, after the time; the fifth point and the
// elevation go to a line of 14 blanks; no point gives time and elevation.
TEST(LocatedForces, SplitAfterTheFourthPoint) {
  TempWorkdir wd("located_forces");
  const float L = 2.0f, rho_g = 10.0f;
  for (int32_t m : {0, 4, 5}) {
    SCOPED_TRACE(m);
    std::vector<float> values;
    for (int32_t p = 0; p < m; ++p)
      for (int c = 0; c < 6; ++c) values.push_back(static_cast<float>(p + 1));
    CapturedUnit out(unit, "f.faux");
    write_located_forces(unit, 3.0f, values, m, 0.5f, rho_g, L, "force file");
    const auto lines = out.lines();
    ASSERT_EQ(lines.size(), m > 4 ? 2u : 1u);
    const auto first = numbers(lines[0]);
    ASSERT_EQ(first.size(), 1u + 6u * std::min(m, 4) + (m <= 4 ? 1u : 0u));
    if (m >= 1) {
      // Products of float factors: ~8 float epsilons of values ~100 (1e-5), of 400 (1e-4); the
      // point forces 1e-3 of the rho g L^3 scale 1e7 and below.
      EXPECT_NEAR(first[1], 1 * rho_g * 8.0, 1e-5);   // force times rho g L^3
      EXPECT_NEAR(first[4], 1 * rho_g * 16.0, 1e-5);  // moment times rho g L^4
    }
    EXPECT_NEAR(first.back(), m <= 4 ? 1.0 : 4 * rho_g * 16.0, 1e-5);
    if (m > 4) {
      EXPECT_EQ(lines[1].substr(0, 14), std::string(14, ' '));
      const auto second = numbers(lines[1]);
      ASSERT_EQ(second.size(), 7u);
      EXPECT_NEAR(second[0], 5 * rho_g * 8.0, 1e-4);
      EXPECT_NEAR(second.back(), 1.0, 1e-6);  // the elevation times L
    }
  }
}

// Two rudders and the roll couple: IFORM 0 writes a line per point (four),
// IFORM 1 the forces of four points on one line. The couple is the viscous
// roll moment over the beam, dimensional like the rudder forces.
TEST(PointForces, WriteTheRuddersAndTheRollCouple) {
  TempWorkdir wd("point_forces");
  rt::FArray<float, 2> X(3, 2), R(100, 6);
  R.fill(0.0f);
  X(1, 1) = -0.5f, X(2, 1) = 0.01f, X(3, 1) = -0.05f;
  X(1, 2) = -0.5f, X(2, 2) = -0.01f, X(3, 2) = -0.05f;
  R(1, 2) = 1e-6f, R(2, 2) = -1e-6f;
  PointForceInput p;
  p.t = 2.0f, p.rho_g = 1025.0f * 9.81f, p.L = 100.0f;
  p.rudder_points = &X, p.rudder_forces = &R, p.IRUD = 2;
  p.roll_moment = 2e-7f, p.beam = 0.2f;
  const double F = p.rho_g * 1e6;  // rho g L^3
  for (int32_t form : {0, 1}) {
    SCOPED_TRACE(form);
    p.IFORM = form;
    CapturedUnit out(unit, "f.pf");
    write_point_forces(unit, p);
    const auto lines = out.lines();
    if (form == 0) {
      ASSERT_EQ(lines.size(), 4u);
      const auto r1 = numbers(lines[0]), c1 = numbers(lines[2]), c2 = numbers(lines[3]);
      ASSERT_EQ(r1.size(), 7u);
      EXPECT_NEAR(r1[1], -50.0, 1e-3);
      EXPECT_NEAR(r1[5], F * 1e-6, 1e-3 * F * 1e-6);
      EXPECT_NEAR(c1[2], 10.0, 1e-3);  // half the 20 m beam
      EXPECT_NEAR(c1[6], F * 1e-6, 1e-3 * F * 1e-6);
      EXPECT_NEAR(c2[6], -F * 1e-6, 1e-3 * F * 1e-6);
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(numbers(lines[0]).size(), 13u);
    }
  }
}

// A write that meets a full disk stops the run with the file's name and the
// system's reason (the
// records are buffered: the failure comes within a few buffers' worth).
TEST(ForceRecord, FailedWriteNamesTheFile) {
  TempWorkdir wd("force_record_full");
  CapturedUnit listing(6, "listing.txt");
  rt::WriteFailure full;
  full.after_bytes = 100;
  full.file_suffix = ".frc";
  rt::inject_write_failure(full);
  rt::OpenSpec spec;
  spec.file = "full.frc";
  spec.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(unit, spec).ok());
  const std::array<float, 6> f{};
  const int32_t status = testing::stop_status([&] {
    for (int i = 0; i < 100000; ++i) write_force_record(unit, 0.0f, f, 0.0f, {0, 0, 0}, 6, 1.0f);
  });
  rt::inject_write_failure({});
  (void)rt::close_unit(unit);
  EXPECT_EQ(status, 2);
  const auto lines = listing.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(testing::any_line_has(lines, " ERROR: Not able to write into force file full.frc."));
  // ... and the system's reason after it.
  EXPECT_NE(lines.back().find("full.frc"), std::string::npos);
  EXPECT_NE(lines.back().find("No space left on device"), std::string::npos);
}

// The control surface of a cube |x|, |y|, |z| <= 1 in a uniform disturbance
// stream: the momentum flux through a closed surface vanishes (each face
// weight its area). A stream through the plane face x = 1 alone gives
// Fx = (K - V^2) A = -V^2 A / 2.
TEST(AddedResistance, ConservesTheMomentumOfAUniformStream) {
  std::vector<Vec3f> V, n;
  std::vector<float> w, x, y;
  const Vec3f stream{0.3f, -0.2f, 0.1f};
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f})
      for (int i = 0; i < 4; ++i) {  // four quarter faces
        Vec3f normal{0, 0, 0}, at{0, 0, 0};
        normal[static_cast<size_t>(axis)] = side;
        at[static_cast<size_t>(axis)] = side;
        at[static_cast<size_t>((axis + 1) % 3)] = (i % 2 == 0 ? -0.5f : 0.5f);
        at[static_cast<size_t>((axis + 2) % 3)] = (i < 2 ? -0.5f : 0.5f);
        V.push_back(stream), n.push_back(normal), w.push_back(1.0f), x.push_back(at[0]),
            y.push_back(at[1]);
      }
  AddedResistancePoints p;
  p.NA = static_cast<int32_t>(V.size());
  p.V = V, p.n = n, p.w = w, p.x = x, p.y = y;
  const AddedResistance r = added_resistance_forces(p, 0.2f, 0.0f);
  // Sums of 24 terms of order 0.1 in single precision.
  EXPECT_NEAR(r.Fx, 0.0f, 1e-6f);
  EXPECT_NEAR(r.Fy, 0.0f, 1e-6f);
  // Float products and sums of order-1 panel pressures and normals: ~8 float epsilons of 1; the
  // sums of halves ~8 float epsilons of 0.01.
  EXPECT_NEAR(r.Mz, 0.0f, 1e-6f);
  p.NA = 4;  // the first four quarter faces: the face x = -1, normal -x
  const AddedResistance face = added_resistance_forces(p, 0.2f, 0.0f);
  const float v2 = 0.3f * 0.3f + 0.2f * 0.2f + 0.1f * 0.1f;
  EXPECT_NEAR(face.Fx, -(0.5f * v2 - 0.3f * 0.3f) * 4.0f, 1e-6f);
}

// A half body with the mirror images of its points gives what the whole
// body gives with the images as points of their own: at (x, -y), with the
// normal (nx, -ny, nz), the steady flow (Sx, -Sy) and the image's own
// disturbance velocity and elevation.
TEST(AddedResistance, MirroredHalfBodyEqualsTheWholeBody) {
  const std::vector<Vec3f> V{{0.1f, 0.2f, -0.05f}, {-0.3f, 0.1f, 0.2f}},
      Vm{{0.05f, -0.1f, 0.3f}, {0.2f, 0.2f, -0.1f}};
  const std::vector<Vec3f> n{{0.6f, 0.8f, 0.0f}, {0.0f, 0.6f, -0.8f}},
      nm{{0.6f, -0.8f, 0.0f}, {0.0f, -0.6f, -0.8f}};
  const std::vector<float> w{0.7f, 1.3f}, x{0.4f, -0.2f}, y{0.3f, 0.5f}, ym{-0.3f, -0.5f};
  using V2 = std::array<float, 2>;
  const std::vector<V2> Vw{{0.1f, -0.2f}}, Vwm{{0.3f, 0.05f}}, nw{{0.8f, 0.6f}}, nwm{{0.8f, -0.6f}};
  const std::vector<V2> S{{0.02f, 0.05f}}, Sm{{0.02f, -0.05f}};
  const std::vector<float> len{0.1f}, zeta{0.03f}, zetam{-0.02f}, xw{0.25f}, yw{0.1f}, ywm{-0.1f};
  AddedResistancePoints half;
  half.NA = 2, half.NW = 1, half.half_body = true;
  half.V = V, half.V_mirror = Vm, half.n = n, half.w = w, half.x = x, half.y = y;
  half.Vw = Vw, half.Vw_mirror = Vwm, half.nw = nw, half.S = S, half.length = len, half.zeta = zeta;
  half.zeta_mirror = zetam, half.xw = xw, half.yw = yw;
  const float U = 0.25f, W = 0.05f;
  const AddedResistance h = added_resistance_forces(half, U, W);

  AddedResistancePoints whole = half, image = half;
  whole.half_body = image.half_body = false;
  image.V = Vm, image.n = nm, image.y = ym;
  image.Vw = Vwm, image.nw = nwm, image.S = Sm, image.zeta = zetam, image.yw = ywm;
  const AddedResistance a = added_resistance_forces(whole, U, W);
  const AddedResistance b = added_resistance_forces(image, U, W);
  // The same products in another order: a few float epsilons of terms of
  // order 1e-2.
  EXPECT_NEAR(h.Fx, a.Fx + b.Fx, 1e-8f);
  EXPECT_NEAR(h.Fy, a.Fy + b.Fy, 1e-8f);
  EXPECT_NEAR(h.Mz, a.Mz + b.Mz, 1e-8f);
  EXPECT_GT(std::fabs(b.Fx) + std::fabs(b.Fy), 1e-4f);  // the images do count
}

}  // namespace
}  // namespace tavik::solve
