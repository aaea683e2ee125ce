// Input interpretation: every converted quantity times its unit gives back
// the input, the mass data read back from a matrix made by the
// parallel-axis theorem, the flexible-body interpretation equal to the
// rigid one at ALENGTH = 1, the run length of encounter periods, the
// option rules and the stops with their lines.

#include "solve/input_interpretation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "input/input_conversion.hpp"
#include "input/read_tavik_inp.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/text.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/body/load_box.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/tavik_solve.hpp"
#include "support/transforms/transforms.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;

constexpr float g = 9.80665f, rho = 1025.0f;
constexpr float deg = 3.1415927f / 180.0f;

// The rigid-body mass matrix about the origin of a body of mass m, centre of
// gravity c and radii of gyration r about c (parallel-axis theorem), over
// the density as the mass file's reader keeps it.
void set_mass_file_matrix(float m, const float c[3], const float r[3]) {
  input::release_load_cut_data();
  input::load_cut_data = input::LoadCutData{};
  rt::FArray<float, 2>& M = input::load_cut_data.body_mass_matrix;
  const float x = c[0], y = c[1], z = c[2];
  const float S[3][3] = {{0, -z, y}, {z, 0, -x}, {-y, x, 0}};
  for (int i = 1; i <= 3; ++i) {
    M(i, i) = m;
    for (int j = 1; j <= 3; ++j) {
      M(i, 3 + j) = -m * S[i - 1][j - 1];
      M(3 + i, j) = m * S[i - 1][j - 1];
    }
  }
  M(4, 4) = m * (r[0] * r[0] + y * y + z * z);
  M(5, 5) = m * (r[1] * r[1] + x * x + z * z);
  M(6, 6) = m * (r[2] * r[2] + x * x + y * y);
  M(4, 6) = M(6, 4) = -m * x * z;
  M(5, 6) = M(6, 5) = -m * y * z;
  M(4, 5) = M(5, 4) = -m * x * y;
  for (float& v : M) v /= rho;
}

// A fresh run of nmot modes with a mass file and the frame of the sheet file.
struct Interpretation {
  RunState run;
  BodyState body;
  MotionsState motions;  // the auxiliary forces the interpretation loads
  input::TavikInp& inp = *run.inp;
  explicit Interpretation(int32_t nmot = 6, float L = 4.0f) {
    run.dims = SOLVER_DIMS{};
    run.dims.nmot = nmot;
    body.mass_matrix.allocate(nmot, nmot);
    input::solver_input_scalars = input::SolverInputScalars{};
    input::shared_input_arrays.ADD_DAMP2.fill(0.0f);
    input::preset_tavik_inp(inp);
    inp.ALENGTH = L, inp.GRAV = g, inp.DENSITY = rho;
    inp.MODE = -1, inp.LOUTGLO = true;
    inp.TSTEP = 0.1f, inp.TMAX = 10.0f;
    inp.SHIPPAR = rt::fixed("ship", 200);
    const float c[3] = {50, 0, -3}, r[3] = {3.5f, 25, 25};
    set_mass_file_matrix(2.0e6f, c, r);
  }
  ~Interpretation() { input::release_load_cut_data(); }
};

// Relative agreement to a few float roundings of the conversions.
void expect_close(float got, float want, const std::string& what) {
  EXPECT_NEAR(got, want, 4e-7f * std::max(1.0f, std::fabs(want))) << what;
}

TEST(InputInterpretation, EveryConvertedQuantityTimesItsUnitGivesBackTheInput) {
  TempWorkdir wd("interp_units");
  CapturedUnit listing(6, "listing.txt");
  Interpretation t;
  input::TavikInp& inp = t.inp;
  auto& sc = input::solver_input_scalars;
  const float L = inp.ALENGTH, time = std::sqrt(g / L), speed = std::sqrt(g * L);
  struct Quantity {
    const char* name;
    float* value;
    float input;
    float unit;  // solver value x unit = input value
  };
  inp.NOMEGA = 1, inp.PERIOD(1) = 8.0f, inp.AMPLTD(1) = 1.5f;
  inp.NPRESS = 1;
  inp.NREL = 1;
  auto& Q = input::shared_input_arrays.ADD_DAMP2;
  const std::vector<Quantity> table = {
      {"TSTEP", &inp.TSTEP, 0.1f, 1 / time},
      {"TMAX", &inp.TMAX, 10.0f, 1 / time},
      {"TPRESCRIBE", &inp.TPRESCRIBE, 3.0f, 1 / time},
      {"TPROP", &inp.TPROP, 2.0f, 1 / time},
      {"T_NATURAL(2)", &inp.T_NATURAL(2), 12.0f, 1 / time},
      {"TDPRS1", &inp.TDPRS1, 5.0f, 1 / time},
      {"SPEEDX", &inp.SPEEDX, 3.0f, speed},
      {"UVRSLAM", &inp.UVRSLAM, 2.0f, speed},
      {"VISCOSITY", &inp.VISCOSITY, 1.14e-6f, speed * L},
      {"SEA_DEPTH", &sc.SEA_DEPTH, 40.0f, L},
      {"SDIS0(1)", &inp.SDIS0(1), 0.5f, L},
      {"SDIS0(4)", &inp.SDIS0(4), 2.0f, 1 / deg},
      {"SVEL0(2)", &inp.SVEL0(2), 0.3f, speed},
      {"SVEL0(5)", &inp.SVEL0(5), 0.7f, time / deg},
      {"XREL(1)", &inp.XREL(1), 12.0f, L},
      {"PRS_SLAM_MAX", &inp.PRS_SLAM_MAX, 2.0e5f, g * rho * L},
      {"DAMP_FS(3)", &inp.DAMP_FS(3), 0.2f, time},
      {"ADD_DAMP(1,1)", &inp.ADD_DAMP(1, 1), 5.0e4f, rho * L * L * L * time},
      {"ADD_DAMP(4,5)", &inp.ADD_DAMP(4, 5), 7.0e6f, rho * std::pow(L, 5.0f) * time},
      {"ADD_REST(1,4)", &inp.ADD_REST(1, 4), 3.0e5f, rho * g * L * L * L},
      {"ADD_REST(5,5)", &inp.ADD_REST(5, 5), 9.0e8f, rho * g * std::pow(L, 4.0f)},
      // Force component 1 per velocity 4 and velocity 4: W / (V V) = rho L^4.
      {"ADD_DAMP2(1,4,4)", &Q(1, 4, 4), 8.0e3f, rho * std::pow(L, 4.0f)},
      // Moment 5 per velocities 1 and 6: rho g L^4 / (sqrt(g L) sqrt(g/L)).
      {"ADD_DAMP2(5,1,6)", &Q(5, 1, 6), 6.0e3f, rho * std::pow(L, 4.0f)},
      {"AMPLTD(1)", &inp.AMPLTD(1), 1.5f, L},
  };
  for (const Quantity& q : table) *q.value = q.input;
  ASSERT_EQ(stop_status([&] { INSLV_NEW(inp, t.run, t.body, t.motions); }), testing::no_stop);
  for (const Quantity& q : table) expect_close(*q.value * q.unit, q.input, q.name);
  // The wave component: frequency times sqrt(g/L) is 2 pi / T, the wave
  // number over L solves the dispersion relation at 40 m.
  const float omega = 2 * 3.1415927f / 8.0f, k = t.run.wave_k(1) / L;
  expect_close(t.run.wave_omega(1) * time, omega, "wave_omega");
  expect_close(g * k * std::tanh(k * 40.0f), omega * omega, "dispersion");
}

// The mass data read back from the matrix: the centre of gravity in the
// computational frame, the radii about it. A frame turned by 90 degrees
// about z swaps the roll and pitch radii and turns the centre of gravity.
TEST(InputInterpretation, MassDataReadBackByTheParallelAxisTheorem) {
  TempWorkdir wd("interp_mass");
  CapturedUnit listing(6, "listing.txt");
  struct Case {
    float dx, rotz;
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{0.125f, 0.0f}, Case{0.125f, 3.1415927f / 2}}) {
    SCOPED_TRACE("dx " + std::to_string(c.dx) + " rotz " + std::to_string(c.rotz));
    Interpretation t;
    t.run.sheet_model.DX = c.dx;
    t.run.sheet_model.ROTZ = c.rotz;
    ASSERT_EQ(stop_status([&] { INSLV_NEW(t.inp, t.run, t.body, t.motions); }), testing::no_stop);
    const float L = 4.0f;
    expect_close(t.run.interpreted.body_mass, 2.0e6f / (rho * L * L * L), "mass");
    // The centre of gravity (50, 0, -3) m moved into the frame.
    float x = 50 / L, y = 0, z = -3 / L;
    support::to_local_coords(x, y, z, c.dx, 0, 0, 0, 0, c.rotz, false);
    EXPECT_NEAR(t.inp.XCG, x, 1e-5f);  // float frame move: ~8 float epsilons of order 10
    EXPECT_NEAR(t.inp.YCG, y, 1e-5f);  // float frame move: ~8 float epsilons of order 10
    EXPECT_NEAR(t.inp.ZCG, z, 1e-5f);  // float frame move: ~8 float epsilons of order 10
    const bool turned = c.rotz != 0.0f;
    const auto& r = t.run.interpreted.gyration_radii;
    // Radii of about 6 from squares of about 40 made from moments of about
    // 200: a few float roundings of the largest term.
    EXPECT_NEAR(r[0], (turned ? 25.0f : 3.5f) / L, 2e-4f);
    EXPECT_NEAR(r[1], (turned ? 3.5f : 25.0f) / L, 2e-4f);
    EXPECT_NEAR(r[2], 25.0f / L, 2e-4f);
    for (int k = 3; k < 6; ++k)
      EXPECT_NEAR(r[static_cast<size_t>(k)], 0.0f, 2e-2f)
          << k;  // roots of cancelled float differences: sqrt(16 eps 200)
    EXPECT_EQ(t.body.mass_matrix(1, 1), t.run.interpreted.body_mass);
  }
}

// With ALENGTH = 1 the flexible-body interpretation converts every quantity
// both convert to the same value.
TEST(InputInterpretation, FlexibleBodyAgreesWithTheRigidOneAtUnitLength) {
  TempWorkdir wd("interp_flex");
  CapturedUnit listing(6, "listing.txt");
  CapturedUnit debug(123, "debug.log");
  auto prepare = [](input::TavikInp& inp) {
    inp.NOMEGA = 2, inp.PERIOD(1) = 8.0f, inp.PERIOD(2) = 11.0f, inp.BETA(1) = 30.0f,
    inp.AMPLTD(1) = 1.5f;
    inp.SPEEDX = 2.0f, inp.TMAX = 0.0f, inp.NO_OF_CYCLES = 2, inp.TIMWP1 = 5.0f;
    inp.XCG = 50, inp.XREL(1) = 12, inp.NREL = 1, inp.SDIS0(4) = 2, inp.SVEL0(1) = 0.5f,
    inp.SVEL0(6) = 1.0f;
    inp.NAUXI = 1, inp.XAUXI(1) = 8, inp.ZAUXI(1) = -2;
    inp.NPRESS = 1, inp.XPRESS(1) = 3, inp.TDPRS1 = 4;
    inp.ADD_DAMP(2, 2) = 100, inp.ADD_REST(3, 5) = 70, inp.T_NATURAL(3) = 9, inp.DAMPCOF(3) = 5;
    inp.VISCOSITY = 1e-6f, inp.PRS_SLAM_MAX = 1e5f, inp.X_GRN = 7;
    input::solver_input_scalars.SEA_DEPTH = 30.0f;
  };
  struct Values {
    std::vector<float> v;
  };
  auto values = [](RunState& run) {
    const input::TavikInp& i = *run.inp;
    const auto& sc = input::solver_input_scalars;
    return std::vector<float>{i.TSTEP,           i.TMAX,
                              i.SPEEDX,          i.XCG,
                              i.XREL(1),         i.SDIS0(4),
                              i.SVEL0(1),        i.SVEL0(6),
                              i.XAUXI(1),        i.ZAUXI(1),
                              i.XPRESS(1),       i.TDPRS1,
                              i.ADD_DAMP(2, 2),  i.ADD_DAMP(3, 3),
                              i.ADD_REST(3, 5),  i.T_NATURAL(3),
                              i.VISCOSITY,       i.PRS_SLAM_MAX,
                              i.X_GRN,           sc.SEA_DEPTH,
                              run.wave_omega(1), run.wave_omega_e(2),
                              run.wave_k(1),     i.AMPLTD(1),
                              i.BETA(1),         static_cast<float>(run.nwp_first)};
  };
  Interpretation rigid(6, 1.0f);
  prepare(rigid.inp);
  ASSERT_EQ(stop_status([&] { INSLV_NEW(rigid.inp, rigid.run, rigid.body, rigid.motions); }),
            testing::no_stop);
  const std::vector<float> a = values(rigid.run);
  Interpretation flexible(8, 1.0f);
  prepare(flexible.inp);
  ASSERT_EQ(
      stop_status([&] { INSLV(flexible.inp, flexible.run, flexible.body, flexible.motions); }),
      testing::no_stop);
  const std::vector<float> b = values(flexible.run);
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) EXPECT_FLOAT_EQ(a[k], b[k]) << "value " << k;
  // The flexible body logs its last line in every run.
  EXPECT_TRUE(any_line_has(debug.lines(), "Input read successfully"));
}

// The flexible body takes every length in units of ALENGTH, as the rigid
// one does: the centre of gravity and the auxiliary-force point over L, the
// time step over sqrt(L/g), the mass over rho L^3, and the flexible mode's
// start-up, a length of amplitude, over L and its velocity over sqrt(g L).
TEST(InputInterpretation, FlexibleBodyTakesLengthsInTheReferenceLength) {
  TempWorkdir wd("interp_flex_units");
  for (const float L : {1.0f, 2.0f, 100.0f}) {
    SCOPED_TRACE(L);
    CapturedUnit listing(6, "listing.txt");
    CapturedUnit debug(123, "debug.log");
    Interpretation t(7, L);
    t.inp.NAUXI = 1, t.inp.XAUXI(1) = 8.0f;
    t.inp.SDIS0(7) = 0.5f, t.inp.SVEL0(7) = 0.2f;
    ASSERT_EQ(stop_status([&] { INSLV(t.inp, t.run, t.body, t.motions); }), testing::no_stop);
    expect_close(t.inp.XCG * L, 50.0f, "XCG");
    expect_close(t.inp.XAUXI(1) * L, 8.0f, "XAUXI");
    expect_close(t.inp.TSTEP, 0.1f * std::sqrt(g / L), "TSTEP");
    expect_close(t.run.interpreted.body_mass, t.inp.MASS / (rho * L * L * L), "body mass");
    expect_close(t.inp.SDIS0(7) * L, 0.5f, "SDIS0(7)");
    expect_close(t.inp.SVEL0(7) * std::sqrt(g * L), 0.2f, "SVEL0(7)");
  }
}

// TMAX = 0: the run lasts NO_OF_CYCLES encounter periods; the steps of a
// 10 s wave met at zero speed, 3 periods, 0.1 s steps: 300.
TEST(InputInterpretation, OpenRunLengthIsTheEncounterPeriods) {
  TempWorkdir wd("interp_tmax");
  CapturedUnit listing(6, "listing.txt");
  Interpretation t;
  t.inp.NOMEGA = 1, t.inp.PERIOD(1) = 10.0f, t.inp.TMAX = 0.0f, t.inp.NO_OF_CYCLES = 3;
  ASSERT_EQ(stop_status([&] { INSLV_NEW(t.inp, t.run, t.body, t.motions); }), testing::no_stop);
  EXPECT_EQ(step_count(t.inp.TSTEP, t.inp.TMAX), 300);
}

// Option rules that change the input in place.
TEST(InputInterpretation, OptionRules) {
  TempWorkdir wd("interp_rules");
  CapturedUnit listing(6, "listing.txt");
  Interpretation t;
  input::TavikInp& inp = t.inp;
  inp.ILIN = 3, inp.IPRS2 = 2;
  inp.DAMPCOF(1) = 1.0f, inp.DAMPCOF(2) = 1.0001f;
  inp.NPRESS = 0, inp.FILEPRESS = rt::fixed("p.dat", 200);
  inp.X_GRN = 20.0f;
  inp.MODE = 4, inp.NOMEGA = 1, inp.PERIOD(1) = 6.0f, inp.AMPLTD(1) = 2.0f, inp.BETA(1) = 30.0f;
  input::solver_input_scalars.XMTN = 8.0f;
  inp.ILOUT.fill(1), inp.IFOUT.fill(1);
  inp.IFSBC = 0;
  t.run.sheet_model.DX = 0.5f;
  ASSERT_EQ(stop_status([&] { INSLV_NEW(inp, t.run, t.body, t.motions); }), testing::no_stop);
  EXPECT_EQ(inp.IPRS2, 1);
  EXPECT_EQ(inp.DAMPCOF(1), 1.0f);
  EXPECT_EQ(inp.DAMPCOF(2), 0.0f);
  EXPECT_GT(inp.ADD_DAMP(2, 2), 0.0f);
  EXPECT_EQ(std::string(rt::trim_right(inp.FILEPRESS)), "0");
  EXPECT_FLOAT_EQ(inp.X_GRN, 20.0f / 4 - 0.5f);  // shifted by dx, not rotated
  // A forced rotation: heading 90 degrees, amplitude in radians and not
  // divided by the reference length.
  EXPECT_FLOAT_EQ(inp.BETA(1), 90 * deg);
  EXPECT_FLOAT_EQ(inp.AMPLTD(1), 2 * deg);
  EXPECT_FLOAT_EQ(t.run.interpreted.motion_ref[0], 2.0f);  // over L, before the frame move
  EXPECT_FLOAT_EQ(input::solver_input_scalars.XMTN, 1.5f);
  for (int k : {4, 5, 9, 10, 11, 24, 31, 32, 33, 38, 39, 40}) EXPECT_EQ(inp.IFOUT(k), 0) << k;
  for (int k : {1, 2, 3, 6, 23}) EXPECT_EQ(inp.IFOUT(k), 1) << k;
  EXPECT_EQ(inp.ILOUT(32), 1);  // the manoeuvring switch is the result files' only
  EXPECT_EQ(std::string(rt::trim_right(t.run.restart_name)), "ship.restar");
  EXPECT_FLOAT_EQ(t.body.animation_frame.anim_transform[12], -0.5f);
}

// The load cuts' boxes and the box test see the hull in one frame: in a
// frame moved, heeled and trimmed, a hull point just beyond an x-, y- or
// z-cut (forward, to port, above) is in the cut's box and one just short of
// it is not, with LOUTGLO T and F, for the default boxes and for boxes given
// with huge open sides.
TEST(InputInterpretation, LoadCutBoxesAndTheBoxTestShareTheHullFrame) {
  TempWorkdir wd("interp_cut_boxes");
  CapturedUnit listing(6, "listing.txt");
  CapturedUnit debug(123, "debug.log");  // the mass data without a mass file log their step
  for (const bool loutglo : {false, true})
    for (const bool user : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << "LOUTGLO " << loutglo << (user ? ", user boxes" : ", default boxes"));
      Interpretation t;
      input::TavikInp& inp = t.inp;
      const float L = inp.ALENGTH;
      inp.LOUTGLO = loutglo;
      t.run.sheet_model.DX = 0.5f, t.run.sheet_model.DY = 0.05f, t.run.sheet_model.DZ = 0.25f;
      t.run.sheet_model.HEEL = 1 * deg, t.run.sheet_model.TRIM = 2 * deg;
      inp.NLOAD1 = 1, inp.XLOAD1(1, 1) = 2.0f, inp.XLOAD1(3, 1) = 1.0f;
      inp.NLOAD2 = 1, inp.XLOAD2(1, 1) = 2.0f, inp.XLOAD2(2, 1) = 0.4f;
      inp.NLOAD3 = 1, inp.XLOAD3(1, 1) = 2.0f, inp.XLOAD3(3, 1) = 0.5f;
      if (user) {
        const float big = 1e30f;
        const float x[6] = {2.0f, big, -big, big, -big, big},
                    y[6] = {-big, big, 0.4f, big, -big, big},
                    z[6] = {-big, big, -big, big, 0.5f, big};
        for (int k = 1; k <= 6; ++k)
          inp.BOXLOAD1(k, 1) = x[k - 1], inp.BOXLOAD2(k, 1) = y[k - 1],
                          inp.BOXLOAD3(k, 1) = z[k - 1];
      }
      input::apply_load_cut_defaults(inp);
      if (loutglo)
        input::load_cut_data.cut_section_mass.allocate(6, 6,
                                                       3);  // as the mass file's reader leaves it
      ASSERT_EQ(stop_status([&] { INSLV_NEW(inp, t.run, t.body, t.motions); }), testing::no_stop);
      const geometry::SheetFileModel& m = t.run.sheet_model;
      const LoadBoxPlacement placement{m.DX, m.DY, m.DZ, m.HEEL, m.TRIM, m.ROTZ, m.ROTATE_FIRST};
      // A hull point given in metres of the input, moved into the body
      // frame as the panel model is.
      auto in_box = [&](const rt::FArray<float, 2>& boxes, float x, float z, float y = 0.1f) {
        float p[3] = {x / L, y / L, z / L};
        support::to_local_coords(p[0], p[1], p[2], m.DX, m.DY, m.DZ, m.HEEL, m.TRIM, m.ROTZ,
                                 m.ROTATE_FIRST);
        const float box[6] = {boxes(1, 1), boxes(2, 1), boxes(3, 1),
                              boxes(4, 1), boxes(5, 1), boxes(6, 1)};
        return IN_LOAD_BOX(p[0], p[1], p[2], box, placement);
      };
      EXPECT_TRUE(in_box(inp.BOXLOAD1, 2.01f, 0.3f));
      EXPECT_FALSE(in_box(inp.BOXLOAD1, 1.99f, 0.3f));
      EXPECT_TRUE(in_box(inp.BOXLOAD3, 1.0f, 0.51f));
      EXPECT_FALSE(in_box(inp.BOXLOAD3, 1.0f, 0.49f));
      EXPECT_TRUE(in_box(inp.BOXLOAD2, 1.0f, 0.3f, 0.41f));
      EXPECT_FALSE(in_box(inp.BOXLOAD2, 1.0f, 0.3f, 0.39f));
    }
}

TEST(InputInterpretation, StopsWithTheirLines) {
  TempWorkdir wd("interp_stops");
  struct Case {
    std::function<void(input::TavikInp&)> set;
    std::string line;
  };
  const std::vector<Case> cases = {
      {[](input::TavikInp& i) { i.ILIN = 1; }, "ERROR: Invalid option for ILIN, ILIN = "},
      {[](input::TavikInp& i) { i.ISTART = 2; }, "ERROR: Invalid option for ISTART, ISTART = 2"},
      {[](input::TavikInp& i) { i.NOMEGA = 1001; }, "ERROR: MAXNOMEGA is too small; check config"},
      {[](input::TavikInp& i) { i.TSTEP = 0.0f; }, "ERROR: The time step TSTEP must be positive"},
      {[](input::TavikInp& i) { i.NOMEGA = 2, i.PERIOD(1) = 5.0f; },
       "ERROR: The wave period PERIOD(2) must be positive"},
      {[](input::TavikInp& i) { i.TIMWP1 = 11.0f; },
       "ERROR: The starting time of animation is longer than"},
      {[](input::TavikInp& i) { i.TMAX = 0.0f; }, "there are none (NOMEGA = 0); give TMAX."},
      {[](input::TavikInp& i) { i.NPRESS = 1001; },
       "ERROR: Too many points for pressure given        1001"},
      {[](input::TavikInp& i) { i.NWEL = 101; },
       "ERROR: Too many wave elevation points are given         101"},
      {[](input::TavikInp& i) { i.NACCEL = 101; },
       "ERROR: Too many points for acceleration given         101"},
      {[](input::TavikInp& i) { i.NREL = 101; },
       "ERROR: NREL = 101 exceeds the 100 places of XREL, YREL, ZREL"},
      {[](input::TavikInp& i) { i.FILE_FAUX_ROTAVO = rt::fixed("rot", 200); },
       "ERROR: error found in opening file for wind tower end results"},
      {[](input::TavikInp& i) {
         i.MODE = 0;
         set_mass_file_matrix(0.0f, std::array<float, 3>{}.data(), std::array<float, 3>{}.data());
       },
       "ERROR: Zero mass matrix due to improperly specified parameters with mass file and loutglo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CapturedUnit listing(6, "listing.txt");
    Interpretation t;
    c.set(t.inp);
    EXPECT_EQ(stop_status([&] { INSLV_NEW(t.inp, t.run, t.body, t.motions); }),
              support::error_stop_status);
    EXPECT_TRUE(any_line_has(listing.lines(), c.line));
  }
  // A zero mass passes when the motions are prescribed.
  CapturedUnit listing(6, "listing.txt");
  Interpretation t;
  t.inp.MODE = 3;
  set_mass_file_matrix(0.0f, std::array<float, 3>{}.data(), std::array<float, 3>{}.data());
  EXPECT_EQ(stop_status([&] { INSLV_NEW(t.inp, t.run, t.body, t.motions); }), testing::no_stop);
  EXPECT_EQ(t.inp.XCG, 0.0f);
}

// A roll-yaw product of inertia (MOM_XZ, the signed radius r4) enters the
// matrix built from the input's mass, centre of gravity and radii as
// M46 = M64 = m (r4 |r4| - xg zg); a matrix from a mass or mode file keeps
// its own, and the run says that MOM_XZ has no effect (the run goes on to
// read the file, which these cases do not hold).
TEST(InputInterpretation, RollYawProductEntersTheBuiltMatrixOnly) {
  TempWorkdir wd("interp_mom_xz");
  struct Case {
    bool loutglo;
    const char* file_mass;
    const char* file_mtx;
    const char* source;  // nullptr: the matrix is built
  };
  for (const Case& c : {Case{true, "0", "0", "the mass file (LOUTGLO = T)."},
                        Case{false, "ship.mass", "0", "the mass file (FILE_MASS)."},
                        Case{false, "0", "ship.mtx", "the mode file (FILE_MTX)."},
                        Case{false, "0", "0", nullptr}}) {
    SCOPED_TRACE(c.source ? c.source : "built");
    CapturedUnit listing(6, "listing.txt");
    CapturedUnit debug(123, "debug.log");  // the mass data without a mass file log their step
    Interpretation t;
    t.inp.LOUTGLO = c.loutglo;
    t.inp.FILE_MASS = rt::fixed(c.file_mass, 200);
    t.inp.FILE_MTX = rt::fixed(c.file_mtx, 200);
    t.inp.MASS = 2.0e6f, t.inp.XCG = 50.0f, t.inp.YCG = 0.0f, t.inp.ZCG = -3.0f;
    t.inp.MOM_XZ = -10.0f;
    t.run.mass_properties.allocate(100);
    t.run.mass_properties.fill(0.0f);
    t.run.mass_properties(1) = 3.5f, t.run.mass_properties(2) = 25.0f,
    t.run.mass_properties(3) = 25.0f;
    t.run.mass_properties(4) = t.inp.MOM_XZ;
    const int status = stop_status([&] { INSLV_NEW(t.inp, t.run, t.body, t.motions); });
    const std::string warning =
        "WARNING: The roll-yaw product of inertia (MOM_XZ) has no effect: the mass matrix comes "
        "from ";
    if (c.source != nullptr) {
      EXPECT_TRUE(any_line_has(listing.lines(), warning + c.source));
      continue;
    }
    ASSERT_EQ(status, testing::no_stop);
    EXPECT_FALSE(any_line_has(listing.lines(), warning));
    // Solver units: masses over rho L^3, lengths over L = 4 m.
    const float L = 4.0f, m = 2.0e6f / (rho * L * L * L);
    const float r4 = -10.0f / L, xg = t.inp.XCG, zg = t.inp.ZCG;
    const auto& M = t.body.mass_matrix;
    EXPECT_NEAR(M(4, 6), m * (r4 * std::fabs(r4) - xg * zg),
                1e-5f * m * 12.5f);  // ~80 float epsilons of the largest term
    EXPECT_EQ(M(6, 4), M(4, 6));
    EXPECT_NEAR(t.run.interpreted.gyration_radii[3], r4, 1e-5f);  // ~8 float epsilons of 2.5
  }
}

// The flexible body's ILIN and count stops go to debug.log and, mended, the
// listing; an absolute damping of a flexible mode is refused.
TEST(InputInterpretation, FlexibleBodyStopsReachTheListing) {
  TempWorkdir wd("interp_flex_stops");
  for (auto [member, line] :
       {std::pair<int, std::string>{1, "ERROR: Invalid option for ILIN, ILIN ="},
        std::pair<int, std::string>{2, "ERROR: Too many points for wave elevation given"},
        std::pair<int, std::string>{3, "ERROR: DAMPCOF(7) above 1 is an absolute damping"}}) {
    SCOPED_TRACE(line);
    CapturedUnit listing(6, "listing.txt");
    CapturedUnit debug(123, "debug.log");
    Interpretation t(7, 1.0f);
    if (member == 1)
      t.inp.ILIN = 2;
    else if (member == 2)
      t.inp.NWEL = 101;
    else
      t.inp.DAMPCOF(7) = 5.0f;
    EXPECT_EQ(stop_status([&] { INSLV(t.inp, t.run, t.body, t.motions); }),
              support::error_stop_status);
    EXPECT_TRUE(any_line_has(listing.lines(), line));
    if (member < 3) {
      EXPECT_TRUE(any_line_has(debug.lines(), line));
    }
  }
}

// Start-up: a body of other than six modes cannot take the turbine
// program's six-component records.
TEST(RotavoStartUp, PrescribedMotionsNeedSixModes) {
  MotionsState motions;
  TempWorkdir wd("rotavo_ndof");
  input::TavikInp inp;
  inp.MODE = -1;
  inp.FILEPMOT_ROTAVO = rt::fixed("run", 200);
  CapturedUnit listing(6, "listing");
  EXPECT_EQ(stop_status([&] { stop_options_of_later_builds(inp, 8, 6); }), 2);
  EXPECT_TRUE(any_line_has(listing.lines(), "need a rigid body of 6 modes; ndof ="));
}

}  // namespace
}  // namespace tavik::solve
