// The end of a time step and the restart file: the level moves and the time
// filter against hand-computed values, the NaN stop, and a SAVE read back by
// READ_RESTART bit for bit (negative zeros and subnormals included).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "input/tavik_inp.hpp"
#include "platform/fp_env.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/tests/bvp_fixture.hpp"
#include "solve/input_interpretation.hpp"
#include "solve/output/restart_file.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/steering/steering_state.hpp"
#include "solve/tavik_solve.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;

// The steering, deck-water, slamming, pressure-step and motion states a
// restart saves beside the run state: the test's own.
struct ContinuedModels {
  SteeringState steering;
  GreenwaterState greenwater;
  slamming::SlammingState slamming;
  PressuresState pressures;
  bvp::OffbodyState offbody;
  MotionsState motions;
  ForcesState forces;
  ContinuedStates states() {
    return {steering, greenwater, slamming, pressures, offbody, motions, forces};
  }
};

// The state arrays of a run of ntot coefficients and 6 modes, as the sizing
// allocates them (isym = 1: both parts).
// The free surface's histories that the end of a step ages, both symmetry
// parts.
std::vector<rt::FArray<float, 2>*> aged_free_surface_histories(bvp::BvpState& bvp_state) {
  std::vector<rt::FArray<float, 2>*> h;
  for (auto& p : bvp_state.hist)
    for (auto* a : {&p.potential, &p.potential_coef, &p.normal_velocity, &p.normal_velocity_coef,
                    &p.fs_wave, &p.fs_wave_coef, &p.fsc_contrib})
      h.push_back(a);
  return h;
}

void allocate_state(RunState& run, bvp::BvpState& bvp_state, MotionsState& motions, int32_t ntot,
                    int32_t isym) {
  run.dims = SOLVER_DIMS{};
  run.dims.isym = isym;
  run.dims.nunk = (isym == 1 ? 2 : 1) * ntot;
  run.ntot_asym = isym != 0 ? ntot : 1;
  // The BVP and motion histories as the boundary-value tests size them.
  testing_fs::allocate_step_state(run.dims, run.mode_lists, bvp_state, motions, ntot, isym);
  motions = MotionsState{};
  size_motion_histories(motions, 6, 6);
}

// The newest level of every entry of a history of `levels` levels (level
// index fastest) set to the level before.
void settle_last_level(float* h, size_t levels, size_t size) {
  for (size_t e = 0; e + levels <= size; e += levels) h[e + levels - 1] = h[e + levels - 2];
}

RunState state_of(int32_t ntot) {
  RunState run;
  run.ntot = ntot;
  run.ntot_asym = 1;
  run.nstep = 10;
  input::preset_tavik_inp(*run.inp);
  return run;
}

TEST(EndOfStep, LevelsMoveAndTheFreeSurfaceIsFiltered) {
  SolverState solver;  // the test's own solver state
  bvp::BvpState& bvp_state = solver.bvp;
  TempWorkdir wd("end_of_step");
  CapturedUnit progress(500, "time.info");
  RunState run = state_of(2);
  allocate_state(run, bvp_state, solver.motions, 2, 1);
  size_mode_forces(solver.motions, 6, 6);
  size_mode_matrices(solver.body, 6, 6, input::shared_input_arrays.ADD_DAMP2);
  for (int j = 1; j <= 2; ++j) {
    // Filter with c = 0.2 on (1, 2, 4): level 0 = 2 + 0.2 (5 - 4) = 2.2, level 1 = 4.
    bvp_state.hist[0].fs_wave(0, j) = 1, bvp_state.hist[0].fs_wave(1, j) = 2,
                                 bvp_state.hist[0].fs_wave(2, j) = 4;
    bvp_state.hist[1].fs_wave_coef(0, j) = 1, bvp_state.hist[1].fs_wave_coef(1, j) = 2,
                                      bvp_state.hist[1].fs_wave_coef(2, j) = 4;
    for (int l = 0; l <= 2; ++l)
      bvp_state.hist[0].normal_velocity(l, j) = static_cast<float>(10 * j + l);
    for (int l = 0; l <= 4; ++l)
      bvp_state.hist[0].potential(l, j) = static_cast<float>(100 * j + l);
    bvp_state.hist[0].fsc_contrib(1, j) = 1, bvp_state.hist[0].fsc_contrib(2, j) = 2;
  }
  for (int l = 0; l <= 4; ++l) solver.motions.SDIS(l, 3) = static_cast<float>(l);
  run.mstep = 7;
  end_of_step(*run.inp, run, solver);
  for (int j = 1; j <= 2; ++j) {
    SCOPED_TRACE(j);
    EXPECT_FLOAT_EQ(bvp_state.hist[0].fs_wave(0, j), 2.2f);
    EXPECT_EQ(bvp_state.hist[0].fs_wave(1, j), 4.0f);
    EXPECT_FLOAT_EQ(bvp_state.hist[1].fs_wave_coef(0, j), 2.2f);
    EXPECT_EQ(bvp_state.hist[0].normal_velocity(0, j), 10.0f * j + 1);
    EXPECT_EQ(bvp_state.hist[0].normal_velocity(1, j), 10.0f * j + 2);
    EXPECT_EQ(bvp_state.hist[0].normal_velocity(2, j), 10.0f * j + 2);
    for (int l = 0; l <= 3; ++l) EXPECT_EQ(bvp_state.hist[0].potential(l, j), 100.0f * j + l + 1);
    EXPECT_EQ(bvp_state.hist[0].potential(4, j), 100.0f * j + 4);
    EXPECT_EQ(bvp_state.hist[0].fsc_contrib(1, j), 2.0f);
  }
  for (int l = 0; l <= 3; ++l) EXPECT_EQ(solver.motions.SDIS(l, 3), static_cast<float>(l + 1));
  EXPECT_EQ(solver.motions.SDIS(4, 3), 4.0f);
}

// The free-surface histories of both parts aged on a team of four, each
// thread a share of every history's columns (37 entries: shares of unequal
// length), are bit for bit those aged on one thread.
TEST(EndOfStep, HistoriesAgedOnATeamAreTheSerialOnes) {
  SolverState solver;  // the test's own solver state
  bvp::BvpState& bvp_state = solver.bvp;
  TempWorkdir wd("end_of_step_team");
  CapturedUnit progress(500, "time.info");
  const ::tavik::testing::TeamsForEveryLoop teams;
  const auto histories = [&bvp_state] { return aged_free_surface_histories(bvp_state); };
  std::vector<std::vector<float>> aged[2];
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    RunState run = state_of(37);
    allocate_state(run, bvp_state, solver.motions, 37, 1);
    size_mode_forces(solver.motions, 6, 6);
    size_mode_matrices(solver.body, 6, 6, input::shared_input_arrays.ADD_DAMP2);
    run.mstep = 7;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (rt::FArray<float, 2>* h : histories())
      for (size_t k = 0; k < h->size(); ++k) h->data()[k] = u(rng);
    for (auto* f : {&bvp_state.hist[0].flow_vector, &bvp_state.hist[1].flow_vector})
      for (size_t k = 0; k < f->size(); ++k) f->data()[k] = u(rng);
    platform::set_loop_threads(threads);
    end_of_step(*run.inp, run, solver);
    platform::set_loop_threads(1);
    std::vector<std::vector<float>>& a = aged[threads == 1 ? 0 : 1];
    for (rt::FArray<float, 2>* h : histories()) a.emplace_back(h->data(), h->data() + h->size());
    for (auto* f : {&bvp_state.hist[0].flow_vector, &bvp_state.hist[1].flow_vector})
      a.emplace_back(f->data(), f->data() + f->size());
  }
  ASSERT_EQ(aged[0].size(), aged[1].size());
  for (size_t h = 0; h < aged[0].size(); ++h) EXPECT_EQ(aged[0][h], aged[1][h]) << "history " << h;
  // The filtered level moved: the serial ageing is not the identity.
  EXPECT_NE(aged[0][4][0], 0.0f);
}

TEST(TimeStep, TracesOnlyInOutputStepsWithDebugLog) {
  SolverState solver;  // the test's own solver state
  bvp::BvpState& bvp_state = solver.bvp;
  // With DEBUGLOG on and NSTEP_OUTPUT = 2: entry traces and "mstep=" in the
  // even steps only, the motion records in every step (five levels, three
  // records each).
  TempWorkdir wd("traces");
  CapturedUnit progress(500, "time.info");
  CapturedUnit listing(6, "listing.txt");
  CapturedUnit debug(123, "debug.log");
  RunState run = state_of(4);
  allocate_state(run, bvp_state, solver.motions, 4, 1);
  size_mode_forces(solver.motions, 6, 6);
  size_pressures_state(solver.pressures, 6, *run.inp, run.dims);
  size_regulation_forces(solver.steering, 6, 6);
  size_forces_state(solver.forces, 6, *run.inp, run.dims);
  size_mode_matrices(solver.body, 6, 6, input::shared_input_arrays.ADD_DAMP2);
  run.inp->MODE = -1;
  run.inp->TSTEP = 0.1f;
  input::solver_input_scalars.DEBUGLOG = true;
  input::solver_input_scalars.NSTEP_OUTPUT = 2;
  for (run.mstep = 1; run.mstep <= 2; ++run.mstep) time_step(run, solver);
  input::solver_input_scalars = input::SolverInputScalars{};
  const auto lines = debug.lines();
  auto count = [&](const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(text, 0) == 0;
    return n;
  };
  EXPECT_EQ(count(" mstep="), 1);
  EXPECT_EQ(count(" Enter MOTION..."), 1);
  EXPECT_EQ(count(" Enter BODYBC..."), 1);
  EXPECT_EQ(count(" Enter MIXBVP..."), 1);
  EXPECT_EQ(count(" Enter OUTPUT..."), 1);
  EXPECT_EQ(count(" Enter IWAVE_AT_PANS..."), 0);  // calm water
  EXPECT_EQ(count("SDIS    "), 10);
  EXPECT_EQ(count("SACC    "), 10);
}

TEST(EndOfStep, NanInARigidBodyModeStopsTheRun) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  struct Case {
    int mode;
    float value;
    bool stops;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {{3, nan, true}, {6, nan, true}, {1, inf, false}, {3, -inf, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TempWorkdir wd("nan");
    CapturedUnit listing(6, "listing.txt");
    RunState run = state_of(2);
    MotionsState motions;
    allocate_state(run, bvp_state, motions, 2, 0);
    motions.force_hist(4, c.mode) = c.value;
    const int32_t status = stop_status([&] { check_for_nan(run, motions); });
    EXPECT_EQ(status, c.stops ? support::error_stop_status : testing::no_stop);
    EXPECT_EQ(any_line_has(listing.lines(), "ERROR: NaN encountered, execution stopped"), c.stops);
  }
}

TEST(RestartFile, SaveThenReadRestoresEveryBit) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  auto models = std::make_unique<ContinuedModels>();
  TempWorkdir wd("restart");
  CapturedUnit listing(6, "listing.txt");
  for (int isym : {0, 1}) {
    SCOPED_TRACE(isym);
    RunState run = state_of(7);
    allocate_state(run, bvp_state, models->motions, 7, isym);
    FA<float, 1>& kept_pressures = models->pressures.pressure_state;
    kept_pressures.allocate(run.dims.nunk);
    run.restart_name = rt::fixed("ship.restar", 200);
    std::mt19937 gen(42 + isym);
    std::uniform_int_distribution<uint32_t> bits;
    std::vector<rt::FArray<float, 2>*> arrays;
    auto fill = [&](float* p, size_t n) {
      for (size_t i = 0; i < n; ++i) {
        uint32_t b = bits(gen);
        if (i % 5 == 1) b = 0x80000000u;                      // -0
        if (i % 5 == 2) b = (b & 0x807FFFFFu) | 1u;           // subnormal
        if ((b & 0x7F800000u) == 0x7F800000u) b ^= 1u << 23;  // no Inf or NaN patterns
        p[i] = std::bit_cast<float>(b);
      }
    };
    for (auto* a :
         {&bvp_state.hist[0].potential, &bvp_state.hist[0].potential_coef,
          &bvp_state.hist[0].normal_velocity, &bvp_state.hist[0].normal_velocity_coef,
          &bvp_state.hist[0].fs_wave, &bvp_state.hist[0].fs_wave_coef,
          &bvp_state.hist[0].fsc_contrib, &models->motions.SDIS, &models->motions.SVEL,
          &models->motions.sdis_integral_hist, &models->motions.force_hist,
          &models->motions.body_vel_hist, &models->motions.SACC, &models->motions.body_acc_hist})
      arrays.push_back(a);
    // The antisymmetric part is in the file of a half body only.
    if (isym == 1)
      for (auto* a : {&bvp_state.hist[1].potential, &bvp_state.hist[1].potential_coef,
                      &bvp_state.hist[1].normal_velocity, &bvp_state.hist[1].normal_velocity_coef,
                      &bvp_state.hist[1].fs_wave, &bvp_state.hist[1].fs_wave_coef,
                      &bvp_state.hist[1].fsc_contrib})
        arrays.push_back(a);
    for (auto* a : arrays) fill(a->data(), a->size());
    // At the end of a step the newest level equals the one before, which is
    // the state SAVE keeps and READ_RESTART completes.
    for (auto* a : arrays)
      settle_last_level(a->data(), static_cast<size_t>(a->extent(1)), a->size());
    fill(kept_pressures.data(), kept_pressures.size());
    std::array<float, 5>& x0ssg = models->motions.x0ssg;
    fill(x0ssg.data(), 5);
    x0ssg[4] = x0ssg[3];
    fill(models->forces.mooring_lines.B.data(), 12);
    std::vector<std::vector<uint32_t>> saved;
    auto snapshot = [&] {
      std::vector<std::vector<uint32_t>> out;
      for (auto* a : arrays) {
        std::vector<uint32_t> v(a->size());
        std::memcpy(v.data(), a->data(), 4 * v.size());
        out.push_back(v);
      }
      std::vector<uint32_t> p(kept_pressures.size());
      std::memcpy(p.data(), kept_pressures.data(), 4 * p.size());
      out.push_back(p);
      std::vector<uint32_t> x(5);
      std::memcpy(x.data(), x0ssg.data(), 20);
      out.push_back(x);
      return out;
    };
    saved = snapshot();
    SAVE(*run.inp, run, bvp_state, models->states(), 123);
    for (auto* a : arrays) a->fill(0.0f);
    kept_pressures.fill(0.0f);
    x0ssg.fill(0.0f);
    // As INSLV_NEW: open the file and read the step number, then the rest.
    rt::OpenSpec open_spec;
    open_spec.file = "ship.restar";
    open_spec.status = rt::FileStatus::Old;
    open_spec.form = rt::Form::Unformatted;
    ASSERT_TRUE(rt::open_unit(26, open_spec).ok());
    int32_t step = 0;
    ASSERT_TRUE(rt::read_unf(26, step).ok());
    EXPECT_EQ(step, 123);
    ASSERT_EQ(stop_status([&] { READ_RESTART(*run.inp, run, bvp_state, models->states()); }),
              testing::no_stop);
    EXPECT_EQ(snapshot(), saved);
  }
}

// Unformatted sequential records of a file: the data lengths between the
// 4-byte markers (each trailing marker checked against its leading one).
std::vector<int32_t> record_lengths(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<int32_t> out;
  int32_t n = 0, tail = 0;
  while (in.read(reinterpret_cast<char*>(&n), 4)) {
    in.seekg(n, std::ios::cur);
    in.read(reinterpret_cast<char*>(&tail), 4);
    EXPECT_EQ(tail, n);
    out.push_back(n);
  }
  return out;
}

// A half body with rudders, a Morison model, spring data, output and
// off-body points: every record in the order, under the conditions and with
// the lengths of the restart layout (record lengths worked out from the
// counts by hand), and every stored level read back bit for bit.
TEST(RestartFile, EveryOptionalRecordInTheWritersLayoutAndBack) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  auto models = std::make_unique<ContinuedModels>();
  TempWorkdir wd("restart_all");
  CapturedUnit listing(6, "listing.txt");
  const int32_t ns = 4, no = 2, nb = 1, nh = 3, nrud = 2;
  RunState run = state_of(ns);
  allocate_state(run, bvp_state, models->motions, ns, 1);
  models->pressures.pressure_state.allocate(run.dims.nunk);
  run.restart_name = rt::fixed("ship.restar", 200);
  run.inp->IRUD = nrud;
  run.inp->MOR_TOPSEL = 1;
  models->forces.mooring_lines.count = 1;
  models->offbody.dims.nout = no, models->offbody.dims.noff = nb;
  OFFBODY_ARRAYS& o = models->offbody.arrays;
  o = OFFBODY_ARRAYS{};
  const rt::Bounds L4{0, 4}, L2{0, 2};
  for (auto* a : {&o.outpt_scalar3_hist, &o.outpt_scalar3_hist_asym}) a->allocate(L2, no);
  for (auto* a : {&o.outpt_vector_hist, &o.outpt_vector_hist_asym}) a->allocate(L4, 3, no);
  for (auto* a : {&o.outpt_scalar5_hist, &o.outpt_scalar5_hist_asym}) a->allocate(L4, no);
  for (auto* a : {&o.offbody_scalar5_hist, &o.offbody_scalar5_hist_asym}) a->allocate(L4, nb);
  PILOT_ARRAYS& p = models->steering.pilot_arrays;
  p = PILOT_ARRAYS{};
  for (auto* a : {&p.yaw_history, &p.sway_history, &p.sway_vel_history, &p.yaw_rate_history})
    a->allocate(nh);
  p.history_count = 2;

  // Distinct values everywhere; the newest level equal to the one before.
  float next = 1.0f;
  std::vector<std::pair<float*, size_t>> all;  // (data, size) of every restored array
  auto fill = [&](float* d, size_t n, size_t levels) {
    for (size_t i = 0; i < n; ++i) d[i] = next++;
    if (levels > 1) settle_last_level(d, levels, n);
    all.push_back({d, n});
  };
  std::vector<rt::FArray<float, 2>*> aged = aged_free_surface_histories(bvp_state);
  aged.insert(aged.end(),
              {&models->motions.SDIS, &models->motions.SVEL, &models->motions.sdis_integral_hist,
               &models->motions.force_hist, &models->motions.body_vel_hist, &models->motions.SACC,
               &models->motions.body_acc_hist, &o.outpt_scalar3_hist, &o.outpt_scalar3_hist_asym,
               &o.outpt_scalar5_hist, &o.outpt_scalar5_hist_asym, &o.offbody_scalar5_hist,
               &o.offbody_scalar5_hist_asym});
  for (auto* a : aged) fill(a->data(), a->size(), static_cast<size_t>(a->extent(1)));
  for (auto* a :
       {&models->motions.morison_added_mass_hist, &o.outpt_vector_hist, &o.outpt_vector_hist_asym})
    fill(a->data(), a->size(), 5);
  for (auto* v : {&models->motions.x0ssg, &models->motions.y0ssg, &models->motions.origin_aux})
    fill(v->data(), 5, 5);
  for (auto* v : {&models->forces.mooring_lines.K, &models->forces.mooring_lines.B,
                  &models->forces.mooring_lines.position})
    fill(v->data(), 12, 1);
  fill(models->pressures.pressure_state.data(), models->pressures.pressure_state.size(), 1);
  fill(models->steering.rudder_angle.data(), nrud, 1);
  for (auto* a : {&p.yaw_history, &p.sway_history, &p.sway_vel_history, &p.yaw_rate_history})
    fill(a->data(), a->size(), 1);
  std::vector<std::vector<float>> saved;
  for (const auto& [d, n] : all) saved.emplace_back(d, d + n);

  SAVE(*run.inp, run, bvp_state, models->states(), 300);
  std::vector<int32_t> expect = {4};
  for (int part = 0; part < 2; ++part)
    for (int32_t k : {4 * ns, 2 * ns, 2 * ns, 2 * ns, 2 * ns, 2 * ns, ns}) expect.push_back(4 * k);
  for (int m = 0; m < 7; ++m) expect.push_back(4 * 4 * 6);
  for (int m = 0; m < 3; ++m) expect.push_back(4 * 4);
  for (int m = 0; m < 2; ++m) expect.push_back(4 * 12);
  expect.push_back(4 * 2 * ns);                          // pressures of both halves
  expect.push_back(4 + 4 * nrud);                        // fill count and rudder angles
  expect.push_back(4 * 4 * nh);                          // the four autopilot histories
  for (int k = 0; k < 4; ++k) expect.push_back(4 * 36);  // Morison added mass, one level each
  expect.push_back(4 * 12);                              // spring data
  for (int part = 0; part < 2; ++part) {
    expect.push_back(4 * 2 * no);
    for (int i = 0; i < no; ++i) expect.push_back(4 * 12);
    expect.push_back(4 * 4 * no);
    expect.push_back(4 * 4 * nb);
  }
  // The layout's records, then the continuation state's head record (its
  // text in 32 characters and the item count) and its items.
  const auto layout_then_continuation = [&] {
    const std::vector<int32_t> lengths = record_lengths("ship.restar");
    ASSERT_GT(lengths.size(), expect.size());
    EXPECT_EQ(std::vector<int32_t>(lengths.begin(), lengths.begin() + std::ssize(expect)), expect);
    EXPECT_EQ(lengths[expect.size()], 32 + 4);
  };
  layout_then_continuation();
  const std::vector<int32_t> first_save = record_lengths("ship.restar");
  // A second save replaces the first: the file keeps the length of one.
  SAVE(*run.inp, run, bvp_state, models->states(), 400);
  layout_then_continuation();
  EXPECT_EQ(record_lengths("ship.restar"), first_save);

  for (const auto& [d, n] : all) std::fill(d, d + n, 0.0f);
  p.history_count = 0;
  run.inp->ISTART = 1;
  run.inp->SHIPPAR = rt::fixed("ship", 200);
  ASSERT_EQ(stop_status([&] { open_restart_file(*run.inp, run); }), testing::no_stop);
  EXPECT_EQ(run.first_step, 400);
  ASSERT_EQ(stop_status([&] { READ_RESTART(*run.inp, run, bvp_state, models->states()); }),
            testing::no_stop);
  EXPECT_FALSE(rt::is_open(run.units.restart));
  EXPECT_EQ(p.history_count, 2);
  for (size_t k = 0; k < all.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(std::vector<float>(all[k].first, all[k].first + all[k].second), saved[k]);
  }

  // The same file read by a run without rudders: where it expects the first
  // Morison record it finds the autopilot's, and it stops naming it.
  run.inp->IRUD = 0;
  ASSERT_EQ(stop_status([&] { open_restart_file(*run.inp, run); }), testing::no_stop);
  EXPECT_EQ(stop_status([&] { READ_RESTART(*run.inp, run, bvp_state, models->states()); }),
            support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(),
                           "File ship.restar, record 29: it holds 12 bytes, this run expects 144"));
}

// The first record must be one step number: a missing file stops in the
// opening, an empty one at record 1.
TEST(RestartFile, FirstRecordIsTheStepNumber) {
  TempWorkdir wd("restart_first");
  CapturedUnit listing(6, "listing.txt");
  RunState run = state_of(3);
  run.inp->SHIPPAR = rt::fixed("ship", 200);
  run.inp->ISTART = 0;
  open_restart_file(*run.inp, run);
  EXPECT_EQ(std::string(rt::trim_right(run.restart_name)), "ship.restar");
  EXPECT_EQ(run.first_step, 0);
  run.inp->ISTART = 1;
  EXPECT_EQ(stop_status([&] { open_restart_file(*run.inp, run); }), support::error_stop_status);
  { std::ofstream("ship.restar", std::ios::binary); }
  (void)rt::close_unit(run.units.restart);
  EXPECT_EQ(stop_status([&] { open_restart_file(*run.inp, run); }), support::error_stop_status);
  const auto lines = listing.lines();
  EXPECT_TRUE(any_line_has(lines, "The following input file does not exist!!!"));
  EXPECT_TRUE(any_line_has(lines, "File ship.restar, record 1: the file is empty"));
}

TEST(RestartFile, RestartOfAnotherModelIsRefused) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  auto models = std::make_unique<ContinuedModels>();
  TempWorkdir wd("restart_other");
  CapturedUnit listing(6, "listing.txt");
  RunState run = state_of(7);
  allocate_state(run, bvp_state, models->motions, 7, 0);
  models->pressures.pressure_state.allocate(run.dims.nunk);
  run.restart_name = rt::fixed("ship.restar", 200);
  SAVE(*run.inp, run, bvp_state, models->states(), 5);
  allocate_state(run, bvp_state, models->motions, 8, 0);  // one coefficient more
  models->pressures.pressure_state.allocate(run.dims.nunk);
  rt::OpenSpec open_spec;
  open_spec.file = "ship.restar";
  open_spec.status = rt::FileStatus::Old;
  open_spec.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(26, open_spec).ok());
  int32_t step = 0;
  ASSERT_TRUE(rt::read_unf(26, step).ok());
  EXPECT_EQ(stop_status([&] { READ_RESTART(*run.inp, run, bvp_state, models->states()); }),
            support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "File ship.restar, record 2: it holds"));
}

// A save's sync and rename complete after SAVE returns: once the wait has
// passed, the restart file and its marks are in place, byte for byte what
// a save made at once writes, and no temporary is left. A sync that fails
// then is the SAVE error at the wait (status 2), naming the file and the
// reason, and the last good restart file stays.
TEST(RestartFile, ASaveIsInPlaceAfterTheWaitAndItsFailedSyncIsTheSaveError) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  auto models = std::make_unique<ContinuedModels>();
  TempWorkdir wd("restart_background");
  CapturedUnit listing(6, "listing.txt");
  RunState run = state_of(7);
  allocate_state(run, bvp_state, models->motions, 7, 0);
  models->pressures.pressure_state.allocate(run.dims.nunk);
  run.restart_name = rt::fixed("ship.restar", 200);
  const auto bytes = [](const char* name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  SAVE(*run.inp, run, bvp_state, models->states(), 100);  // outputs not held: in place at once
  const std::string at_once = bytes("ship.restar");
  ASSERT_FALSE(at_once.empty());
  rt::hold_outputs();
  ASSERT_EQ(stop_status([&] {
              SAVE(*run.inp, run, bvp_state, models->states(), 100);
              finish_restart_save(run);
            }),
            testing::no_stop);
  EXPECT_EQ(bytes("ship.restar"), at_once);
  EXPECT_NE(bytes("ship.restar.series").find("100"), std::string::npos);
  EXPECT_TRUE(rt::pending_outputs().empty());
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();  // no temporary

  rt::WriteFailure f;
  f.at_sync = true;
  f.error_number = EIO;
  f.file_suffix = ".restar";
  rt::inject_write_failure(f);
  EXPECT_EQ(stop_status([&] { SAVE(*run.inp, run, bvp_state, models->states(), 200); }),
            testing::no_stop);
  EXPECT_EQ(stop_status([&] { finish_restart_save(run); }), support::error_stop_status);
  rt::inject_write_failure({});
  rt::discard_outputs();
  const std::vector<std::string> lines = listing.lines();
  EXPECT_TRUE(any_line_has(lines, "ERROR: Not able to write into SAVE file."));
  EXPECT_TRUE(any_line_has(lines, "ERROR: Error detected in SAVE:"));
  EXPECT_TRUE(any_line_has(lines, "ship.restar': sync: Input/output error"));
  EXPECT_EQ(bytes("ship.restar"), at_once);
}

}  // namespace
}  // namespace tavik::solve
