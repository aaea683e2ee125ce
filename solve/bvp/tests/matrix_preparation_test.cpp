// The steps of the matrix preparation on a small half box with a free
// surface beside it: the m-terms of a uniform stream (Ogilvie and Tuck), the
// free-surface beach, the nearest free-surface panels, and the run-length
// rule and file of the constant memory flow.

#include "solve/bvp/matrix_preparation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "geometry/tests/solver_model.hpp"
#include "input/journal_records.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/units.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/constant_memory_flow.hpp"
#include "solve/bvp/forward_speed.hpp"
#include "solve/free_surface/free_surface_damping.hpp"
#include "solve/state/array_sizing.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using geometry::test::lin;
using geometry::test::Sheet;
using testing::any_line_has;
using testing::CapturedUnit;
using testing::stop_status;
using testing::TempWorkdir;

// Half box x in [-2, 2], y in [0, 1], z in [-1, 0] (bottom, side, bow), and a
// free-surface patch (MP = 1) of 10 x 4 panels on x in [-4.1, 3.9], y in [1, 3]
// (no hull centroid lies midway between two of its panel centres).
std::vector<Sheet> box_with_free_surface() {
  auto sheets = geometry::test::half_box_sheets();
  sheets.back() = {10, 4, 3, 1, [](double s, double t, double& x, double& y, double& z) {
                     x = lin(-4.1, 3.9, s), y = lin(1, 3, t), z = 0;
                   }};
  return sheets;
}

struct Prelim : ::testing::Test {
  bvp::BvpState bvp_state;    // the test's own boundary-value state
  bvp::OffbodyState offbody;  // the test's own off-body points and memory-flow sums
  TempWorkdir work{"prelim"};
  CapturedUnit debug_log{123, "debug.log"};
  CapturedUnit listing{6, "listing"};
  geometry::test::SolverModel m;
  RunState run;  // the test's own run: a half body
  int32_t ntot = 0, nsheet = 0;

  void SetUp() override {
    geometry::test::write_sheet_file("box.ssg", 1, box_with_free_surface());
    geometry::test::read_solver_model("box.ssg", m);
    nsheet = m.file.nsheet;
    ntot = static_cast<int32_t>(m.file.npositions);
    run.dims.isym = 1;
    bvp_state = bvp::BvpState{};
    for (auto* a : {&bvp_state.fs_term_1, &bvp_state.fs_term_2, &bvp_state.baseflow_1,
                    &bvp_state.baseflow_vel1, &bvp_state.baseflow_vel2, &bvp_state.baseflow_vel3,
                    &bvp_state.baseflow_5, &bvp_state.baseflow_6, &bvp_state.base_factor,
                    &bvp_state.steady_dyn})
      a->allocate(ntot);
    bvp_state.mterm.allocate(6, ntot);
    bvp_state.mterm_modes_2.allocate(6, ntot);
    bvp_state.fs_patch.allocate(ntot);
    offbody = bvp::OffbodyState{};
  }

  // The first panel number of sheet k.
  int32_t first_panel(int32_t k) const {
    int32_t p = 1;
    for (int32_t s = 1; s < k; ++s) p += m.pa.NP(s);
    return p;
  }
};

// A uniform stream U along x past a body: the m-terms are (0, 0, 0, 0, U n3,
// -U n2) (Ogilvie and Tuck, 1969), for the uniform-stream option and for a
// base-flow option whose base flow is zero, where the curvature terms of the
// constant relative flow vanish.
TEST_F(Prelim, UniformStreamMtermsOfOgilvieAndTuck) {
  const float U = 0.3f;
  SPEED(m.pa, bvp_state, U, 0.0f, 0.0f, ntot);
  for (const int32_t IFSBC : {0, 1}) {
    SCOPED_TRACE(IFSBC);
    BfspeedOptions o;
    o.IFSBC = IFSBC, o.ntot = ntot, o.nsheet = nsheet, o.isym = 1, o.SPEEDX = U;
    o.IKAPPA = {1, 1, 1};
    o.FMTERMS = 2.0f;
    BFSPEED(m.pa, bvp_state, offbody.arrays, o);
    int32_t real = 0;
    for (int32_t i = 1; i <= ntot; ++i) {
      const float n2 = m.pa.mode_normal(2, i), n3 = m.pa.mode_normal(3, i);
      const bool is_real = m.pa.indom(i) != 0;
      real += is_real;
      const float expected[6] = {0, 0, 0, 0, is_real ? U * n3 : 0.0f, is_real ? -U * n2 : 0.0f};
      for (int32_t j = 1; j <= 6; ++j) {
        ASSERT_EQ(bvp_state.mterm(j, i), expected[j - 1]) << "panel " << i << " mode " << j;
        ASSERT_EQ(bvp_state.mterm_modes_2(j, i), IFSBC == 0 ? expected[j - 1] : 0.0f)
            << "panel " << i << " mode " << j;
      }
      ASSERT_EQ(bvp_state.steady_dyn(i), 0.0f);
    }
    EXPECT_GT(real, 0);
  }
}

// IFSBC 3: the velocity-coefficient vectors of every mode but surge, sway and
// yaw, one ".jou4" record each (three for six modes), and the base velocity
// at the run's speed; a file that ends early stops naming the mode.
TEST_F(Prelim, VelocityCoefficientsOfOption3) {
  bvp_state.ifsbc3_modes.allocate(3, ntot, 6);
  bvp_state.ifsbc3_vec3.allocate(3, ntot);
  for (auto* a : {&bvp_state.kappa_vec_1, &bvp_state.kappa_vec_2, &bvp_state.kappa_vec_3})
    a->allocate(ntot);
  for (int32_t i = 1; i <= ntot; ++i)
    bvp_state.baseflow_vel1(i) = 1.0f, bvp_state.baseflow_vel2(i) = -2.0f,
    bvp_state.baseflow_vel3(i) = 0.5f;
  for (const int32_t records : {3, 2}) {
    SCOPED_TRACE(records);
    rt::OpenSpec spec;
    spec.file = "x.jou4";
    spec.status = rt::FileStatus::Replace;
    spec.form = rt::Form::Unformatted;
    ASSERT_TRUE(rt::open_unit(14, spec).ok());
    for (const int32_t mode : std::vector<int32_t>{3, 4, 5}) {
      if (mode - 2 > records) break;
      std::vector<float> r(3 * static_cast<size_t>(ntot));
      for (size_t k = 0; k < r.size(); ++k)
        r[k] = static_cast<float>(1000 * mode) + static_cast<float>(k);
      ASSERT_TRUE(input::write_influence_row(14, r).ok());
    }
    ASSERT_TRUE(rt::rewind_unit(14).ok());
    BfspeedOptions o;
    o.IFSBC = 3, o.ntot = ntot, o.nsheet = nsheet, o.isym = 1, o.SPEEDX = 2.0f,
    o.jou4_name = "x.jou4";
    const int status = stop_status([&] { BFSPEED(m.pa, bvp_state, offbody.arrays, o); });
    (void)rt::close_unit(14);
    if (records == 2) {
      EXPECT_EQ(status, support::error_stop_status);
      EXPECT_TRUE(any_line_has(listing.lines(),
                               "Journal file x.jou4, record of mode 5: the file ends early"));
      continue;
    }
    ASSERT_EQ(status, testing::no_stop);
    for (int32_t j = 1; j <= 6; ++j)
      for (int32_t i = 1; i <= ntot; ++i)
        for (int32_t k = 1; k <= 3; ++k) {
          const bool read = j >= 3 && j <= 5;
          const float expected = read ? static_cast<float>(1000 * j + 3 * (i - 1) + (k - 1)) : 0.0f;
          ASSERT_EQ(bvp_state.ifsbc3_modes(k, i, j), expected) << k << ", " << i << ", " << j;
        }
    for (int32_t i = 1; i <= ntot; ++i) {
      ASSERT_EQ(bvp_state.ifsbc3_vec3(1, i), 2.0f);
      ASSERT_EQ(bvp_state.ifsbc3_vec3(2, i), -4.0f);
      ASSERT_EQ(bvp_state.kappa_vec_3(i), 1.0f);
    }
  }
}

// The beach: a circular grid with no beach width gets no damping (instead of
// dividing by E^3 = 0) and a WARNING; a rectangular grid damps towards its
// outer edges only, the plane of symmetry of a half body included only for a
// full model; a patch damping replaces the beach.
TEST_F(Prelim, BeachOfTheFreeSurfaceByGridType) {
  rt::FArray<float, 1> damp(100);
  float xmax = 2.0f, xmin = -2.0f;
  BeachOptions o;
  o.nsheet = nsheet, o.isym = 1, o.DAMP_FS = &damp;
  const auto& fs = bvp_state.fs_patch;
  const int32_t f0 = first_panel(4);
  auto free_surface_panels = [&](auto&& check) {
    for (int32_t p = f0; p < f0 + m.pa.NP(4); ++p)
      if (m.pa.indom(p) != 0) check(p, m.pa.xct(1, p), m.pa.xct(2, p));
  };

  o.grid_type = 'o', o.BEACH_WIDTH = 0.0f;
  FSPATCH_INFO(m.pa, bvp_state, o, xmax, xmin);
  free_surface_panels([&](int32_t p, float, float) { ASSERT_EQ(fs(p), 0.0f) << p; });

  // Beach width 0.5 of the 2-unit clearance: E = 1, the zone |x -+ xmax| < 1.
  o.grid_type = 'r', o.BEACH_WIDTH = 0.5f;
  for (const int32_t isym : {1, 0}) {
    SCOPED_TRACE(isym);
    o.isym = isym;
    FSPATCH_INFO(m.pa, bvp_state, o, xmax, xmin);
    for (int32_t p = 1; p < f0; ++p) ASSERT_EQ(fs(p), 0.0f) << "hull panel " << p;
    float inner_edge = 0.0f;  // damping of the panels next to y = ymin, mid-length
    free_surface_panels([&](int32_t p, float x, float y) {
      ASSERT_TRUE(std::isfinite(fs(p))) << p;
      ASSERT_GE(fs(p), 0.0f) << p;
      if (std::fabs(x) < 1.0f && y < 1.3f) inner_edge = std::max(inner_edge, fs(p));
    });
    if (isym == 1)
      EXPECT_EQ(inner_edge, 0.0f);
    else
      EXPECT_GT(inner_edge, 0.0f);
  }

  damp(1) = 0.5f;
  FSPATCH_INFO(m.pa, bvp_state, o, xmax, xmin);
  free_surface_panels([&](int32_t p, float, float) { ASSERT_EQ(fs(p), 0.5f) << p; });

  o.grid_type = 'x';
  EXPECT_EQ(stop_status([&] { FSPATCH_INFO(m.pa, bvp_state, o, xmax, xmin); }),
            support::error_stop_status);
  const auto lines = listing.lines();
  EXPECT_TRUE(any_line_has(
      lines, "WARNING: Detected in Prelim: the beach of the circular free surface has no width"));
  EXPECT_TRUE(any_line_has(
      lines,
      "No free surface damping has been given on a free surface patch with an index of   1"));
  EXPECT_TRUE(any_line_has(debug_log.lines(), "Unknonw type of grid"));
}

// On the regular free-surface grid the nearest panel centre of a point is the
// cell the point falls in: column floor((x + 4.1) / 0.8), row floor((|y| - 1) / 0.5)
// of the 10 x 4 panels, clamped to the grid.
TEST_F(Prelim, NearestFreeSurfacePanelIsTheGridCellOfThePoint) {
  const int32_t npan = m.counts.nbody;
  ASSERT_GT(npan, 0);
  rt::FArray<int32_t, 1> nearest(npan);
  find_nearest_fs_panels(m.pa, 1, ntot, npan, nearest);
  const int32_t f0 = first_panel(4), NP1 = m.pa.NP1(4);
  for (int32_t k = 1; k <= npan; ++k) {
    const float x = m.pa.body_xct(1, k), y = std::fabs(m.pa.body_xct(2, k));
    const int32_t col = std::clamp(static_cast<int32_t>(std::floor((x + 4.1f) / 0.8f)), 0, 9);
    const int32_t row = std::clamp(static_cast<int32_t>(std::floor((y - 1.0f) / 0.5f)), 0, 3);
    // Ghost ring: the real panel (col, row) is at column col + 2, row row + 2.
    ASSERT_EQ(nearest(k), f0 + (row + 1) * NP1 + col + 1)
        << "geometry panel " << k << " at " << x << ", " << y;
  }
  // Without a panel in z = 0 every entry is 0.
  for (int32_t p = f0; p < f0 + m.pa.NP(4); ++p) m.pa.xct(3, p) = -1.0f;
  find_nearest_fs_panels(m.pa, 1, ntot, npan, nearest);
  for (int32_t k = 1; k <= npan; ++k) ASSERT_EQ(nearest(k), 0);
}

// Storing run: tmin = max(8 pi SPEEDX, 100 TSTEP); the averaging starts at
// the truncated (TMAX + 0.1 TSTEP - tmin) / TSTEP.
TEST_F(Prelim, ConstantMemoryFlowRunLength) {
  struct Case {
    float SPEEDX, TSTEP, TMAX;
    int32_t status;  // no_stop or the error stop
    bool warning;
    int32_t start;
  };
  const Case cases[] = {
      {0.0f, 0.1f, 15.0f, testing::no_stop, true, 50},    // 150 steps: warned
      {0.0f, 0.1f, 20.0f, testing::no_stop, false, 100},  // 200 steps
      {0.0f, 0.1f, 10.0f, testing::no_stop, true, 0},     // exactly tmin: int(0.1) = 0
      {1.0f, 0.05f, 60.0f, testing::no_stop, false, 697},
      {0.0f, 0.1f, 9.0f, support::error_stop_status, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.TMAX);
    CapturedUnit out(7, "cmf_listing");
    CmfOptions o;
    o.listing = 7, o.TSTEP = c.TSTEP, o.TMAX = c.TMAX, o.SPEEDX = c.SPEEDX, o.ntot = ntot;
    int32_t start = -1;
    EXPECT_EQ(stop_status([&] { READ_CMF(o, offbody, start); }), c.status);
    EXPECT_EQ(start, c.start);
    const auto lines = out.lines();
    EXPECT_EQ(any_line_has(lines, "WARNING: time step duration might be "), c.warning);
    EXPECT_EQ(any_line_has(lines, "ERROR: time step duration is too small"),
              c.status != testing::no_stop);
  }
}

// A reading run gets back bit for bit what the end of a storing run wrote;
// a file that ends early stops naming its list.
TEST_F(Prelim, ConstantMemoryFlowFileReadsBackWhatTheRunWrote) {
  OFFBODY_ARRAYS& o = offbody.arrays;
  auto arrays = [&] {
    return std::vector<rt::FArray<float, 1>*>{&o.cmf_potential,      &o.cmf_normal_velocity,
                                              &o.cmf_potential_coef, &o.cmf_normal_velocity_coef,
                                              &o.cmf_fs_wave,        &o.cmf_fs_wave_coef};
  };
  auto allocate = [&] {
    for (auto* a : arrays()) a->allocate(ntot);
    o.cmf_flow_vector.allocate(3, ntot);
  };
  allocate();
  // Values of every binary exponent from 2^-20 to 2^20 with full mantissas.
  int32_t n = 0;
  auto value = [&n] {
    ++n;
    return std::ldexp(std::sin(0.37f * static_cast<float>(n)), n % 41 - 20);
  };
  for (auto* a : arrays())
    for (float& x : *a) x = value();
  for (float& x : o.cmf_flow_vector) x = value();
  const OFFBODY_ARRAYS written = o;

  auto inp = std::make_unique<input::TavikInp>();
  inp->FILE_CSTMF = rt::fixed("memory.cmf", 200);
  run.ntot = ntot;
  run.cmf_count = 1;
  rt::OpenSpec spec;
  spec.file = "memory.cmf";
  spec.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(run.units.cmf, spec).ok());
  write_constant_memory_flow(*inp, run, offbody);
  ASSERT_TRUE(rt::close_unit(run.units.cmf).ok());

  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole);
    if (!whole) {
      auto lines = testing::read_lines("memory.cmf");
      std::string text;
      for (size_t i = 0; i + 1 < lines.size(); ++i) text += lines[i] + "\n";
      testing::write_file("memory.cmf", text);
    }
    offbody.arrays = OFFBODY_ARRAYS{};
    allocate();
    spec.status = rt::FileStatus::Old;
    ASSERT_TRUE(rt::open_unit(20, spec).ok());
    CapturedUnit out(7, "cmf_listing");
    CmfOptions c;
    c.listing = 7, c.cmf_from_file = 1, c.unit = 20, c.name = "memory.cmf", c.ntot = ntot;
    int32_t start = 5;
    EXPECT_EQ(stop_status([&] { READ_CMF(c, offbody, start); }),
              whole ? testing::no_stop : support::error_stop_status);
    (void)rt::close_unit(20);
    EXPECT_EQ(start, 5);
    const auto lines = out.lines();
    if (whole) {
      for (size_t k = 0; k < 6; ++k)
        for (int32_t i = 1; i <= ntot; ++i)
          ASSERT_EQ(std::bit_cast<uint32_t>((*arrays()[k])(i)),
                    std::bit_cast<uint32_t>((*std::vector<const rt::FArray<float, 1>*>{
                        &written.cmf_potential, &written.cmf_normal_velocity,
                        &written.cmf_potential_coef, &written.cmf_normal_velocity_coef,
                        &written.cmf_fs_wave, &written.cmf_fs_wave_coef}[k])(i)))
              << "list " << k + 1 << " panel " << i;
      for (size_t i = 0; i < o.cmf_flow_vector.size(); ++i)
        ASSERT_EQ(o.cmf_flow_vector.data()[i], written.cmf_flow_vector.data()[i]);
      EXPECT_TRUE(any_line_has(lines, "Reading in constant memory flow data..."));
    } else {
      EXPECT_TRUE(
          any_line_has(lines, "Constant memory flow file memory.cmf, list 7 of 7 (velocity)"))
          << lines.back();
    }
  }
}

// A reading run with off-body points: the stored flow's potential at a
// seven-point cloud is linear, f = f0 + c . x, so its velocity at the output
// point is c (the cloud's central differences are exact for a linear field,
// to float rounding of values of size 1 over spacings of 0.1); with
// IBERNOULLI = 3 it is the fifth contribution of the point's steady flow,
// whose Bernoulli term U c1 + V c2 - |c|^2 / 2 joins the base flow's. A zero
// stored flow leaves the point's velocity zero and its steady total that of
// the base flow.
TEST_F(Prelim, ConstantMemoryFlowAtTheOffBodyPoints) {
  ASSERT_EQ(m.pa.KP(1), 2);
  ASSERT_GE(m.pa.NP(1), 7);
  const int32_t noff = 7;
  offbody.dims.noff = noff, offbody.dims.nout = 1;
  OFFBODY_ARRAYS& o = offbody.arrays;
  o.offbody_infl1.allocate(ntot, noff);
  o.offbody_infl2.allocate(ntot, noff);
  o.offbody_coord.allocate(3, noff);
  o.cmf_offbody_scalar.allocate(noff);
  for (auto* a : {&o.cmf_potential, &o.cmf_normal_velocity, &o.cmf_potential_coef,
                  &o.cmf_normal_velocity_coef, &o.cmf_fs_wave, &o.cmf_fs_wave_coef})
    a->allocate(ntot);
  o.cmf_flow_vector.allocate(3, ntot);
  o.outpt_int1.allocate(1), o.outpt_int2.allocate(1), o.outpt_int3.allocate(1);
  o.outpt_int1(1) = 1, o.outpt_int2(1) = 1;
  o.outpt_coord.allocate(3, 1);
  o.cmf_outpt_scalar_a.allocate(1), o.cmf_outpt_scalar_b.allocate(1);
  o.cmf_outpt_vector.allocate(3, 1);
  o.outpt_bf_velocity.allocate(rt::Bounds{0, 4}, 3, 1);
  o.outpt_bf_bernoulli_hist.allocate(rt::Bounds{0, 4}, 1);
  for (auto* a :
       {&o.outpt_bf_value, &o.outpt_bf_u, &o.outpt_bf_v, &o.outpt_bf_w, &o.outpt_bf_bernoulli})
    a->allocate(1);
  const float d = 0.1f, centre[3] = {0.5f, 0.3f, -0.8f};
  const int sides[7][2] = {{0, 0}, {1, -1}, {1, 1}, {2, -1},
                           {2, 1}, {3, -1}, {3, 1}};  // axis, side
  const float c[3] = {0.2f, -0.15f, 0.05f}, f0 = 0.4f;
  std::vector<float> f(noff);
  for (int32_t j = 1; j <= noff; ++j) {
    float x[3] = {centre[0], centre[1], centre[2]};
    if (sides[j - 1][0] > 0) x[sides[j - 1][0] - 1] += static_cast<float>(sides[j - 1][1]) * d;
    for (int k = 0; k < 3; ++k) o.offbody_coord(k + 1, j) = x[k];
    f[static_cast<size_t>(j - 1)] = f0 + c[0] * x[0] + c[1] * x[1] + c[2] * x[2];
    // Hull entry j carries the potential of field point j: 4 pi / (4 pi).
    o.offbody_infl1(j, j) = 12.566371f;
  }
  auto write_lists = [&](const std::vector<float>& hull_coefs) {
    std::ostringstream text;
    for (int list = 1; list <= 6; ++list) {
      for (int32_t i = 1; i <= ntot; ++i)
        text << (list == 3 && i <= noff ? hull_coefs[static_cast<size_t>(i - 1)] : 0.0f) << " ";
      text << "\n";
    }
    for (int32_t i = 1; i <= 3 * ntot; ++i) text << "0 ";
    text << "\n";
    testing::write_file("memory.cmf", text.str());
  };
  const float U = 0.3f, V = 0.1f, base_term = 0.7f;
  run.ntot = ntot, run.nsheet = nsheet;
  for (const bool zero : {false, true}) {
    SCOPED_TRACE(zero);
    write_lists(zero ? std::vector<float>(noff, 0.0f) : f);
    o.outpt_bf_bernoulli_hist(3, 1) = base_term;  // contribution 4: the base flow's
    o.cmf_outpt_vector.fill(0.0f);
    rt::OpenSpec spec;
    spec.file = "memory.cmf";
    spec.status = rt::FileStatus::Old;
    ASSERT_TRUE(rt::open_unit(20, spec).ok());
    CmfOptions opt;
    opt.listing = 6, opt.cmf_from_file = 1, opt.unit = 20, opt.name = "memory.cmf", opt.ntot = ntot;
    opt.SPEEDX = U, opt.SPEEDY = V, opt.IBERNOULLI = 3, opt.run = &run, opt.pa = &m.pa;
    int32_t start = 0;
    ASSERT_EQ(stop_status([&] { READ_CMF(opt, offbody, start); }), testing::no_stop);
    (void)rt::close_unit(20);
    const float want[3] = {zero ? 0.0f : c[0], zero ? 0.0f : c[1], zero ? 0.0f : c[2]};
    for (int k = 1; k <= 3; ++k) {
      EXPECT_NEAR(o.cmf_outpt_vector(k, 1), want[k - 1], 2e-5f) << "component " << k;
      EXPECT_EQ(o.outpt_bf_velocity(4, k, 1), o.cmf_outpt_vector(k, 1));
    }
    EXPECT_NEAR(o.cmf_offbody_scalar(1), zero ? 0.0f : f[0], 1e-6f);
    const float w0 = o.cmf_outpt_vector(1, 1), w1 = o.cmf_outpt_vector(2, 1),
                w2 = o.cmf_outpt_vector(3, 1);
    const float Z = U * w0 + V * w1 - 0.5f * (w0 * w0 + w1 * w1 + w2 * w2);
    EXPECT_FLOAT_EQ(o.cmf_outpt_scalar_b(1), base_term + Z);
    if (zero) {
      EXPECT_EQ(o.cmf_outpt_scalar_b(1), base_term);
    }
  }
}

TEST(ConstantMemoryFlow, NoStepSummedRemovesTheEmptyFile) {
  TempWorkdir wd("cmf");
  CapturedUnit listing(6, "listing.txt");
  RunState run;
  run.ntot = 3;
  input::preset_tavik_inp(*run.inp);
  run.inp->FILE_CSTMF = rt::fixed("flow.cmf", 200);
  testing::open_output(20, "flow.cmf");
  run.cmf_count = 0;
  bvp::OffbodyState offbody;  // a storing run: cmf_from_file 0
  ASSERT_EQ(stop_status([&] { write_constant_memory_flow(*run.inp, run, offbody); }),
            testing::no_stop);
  EXPECT_FALSE(std::filesystem::exists("flow.cmf"));
  EXPECT_TRUE(any_line_has(listing.lines(), "WARNING: no time step lies in the averaging window"));
}

}  // namespace
}  // namespace tavik::solve
