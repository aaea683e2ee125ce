#include "solve/stage_solves_and_pressures.hpp"

#include <atomic>

#include "platform/threads.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/bvp_scratch.hpp"
#include "solve/bvp/history_aging.hpp"
#include "solve/free_surface/free_surface_scratch.hpp"
#include "solve/pressures/pressure_scratch.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/pressures/pressures_forces.hpp"
#include "solve/state/array_sizing.hpp"

namespace tavik::solve {

namespace {

// The stage's solution as the solves of the region store it, for the
// pressure step that waits for it.
StoredSolution stored_solution(const BodyConditionAndSolves& solves) {
  return {[](const void* context, int32_t part) {
            return static_cast<const BodyConditionAndSolves*>(context)->stored(part);
          },
          &solves};
}

// Work of a parallel region in a fixed number of pieces, taken by
// whichever threads come (the pieces, not the threads, fix the work each
// does), complete once every piece is done.
struct StagePieces {
  int32_t pieces = 0;
  alignas(64) std::atomic<int32_t> next{0};
  alignas(64) std::atomic<int32_t> done{0};

  // run(piece, pieces) for the pieces left; the thread that completes the
  // last wakes the waiters.
  template <class Run>
  void take(Run&& run) {
    for (int32_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
      run(c, pieces);
      if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces) platform::notify_waiters();
    }
  }
  bool complete() const { return done.load(std::memory_order_acquire) >= pieces; }
};

// The pieces of such work: twice the largest team a step takes, so that
// the threads awake share them, few enough that their counting costs
// nothing.
constexpr int32_t stage_pieces = 16;

bool has_free_surface_sheet(const RunState& run, const geometry::PANEL_ARRAYS& pa) {
  for (int32_t s = 1; s <= run.nsheet; ++s)
    if (pa.KP(s) == 3) return true;
  return false;
}

}  // namespace

void run_stage(const input::TavikInp& inp, const RunState& run, bvp::BvpState& bvp_state,
               PressureModels models, const StageTrace& trace) {
  const geometry::PANEL_ARRAYS& pa = *models.panels;
  bvp::OffbodyState& offbody = models.offbody;
  const bool free_surface = has_free_surface_sheet(run, pa);
  if (free_surface) trace("Enter KINFSC...");
  // A half body with a free surface whose solves and pressure step nothing
  // stands between (no off-body points, no output points): the whole stage
  // in one region where it fits (it clears the pass's accumulators too).
  if (free_surface && run.dims.isym == 1 && offbody.dims.noff < 1 && offbody.dims.nout < 1 &&
      whole_stage_in_one_region(inp, run, bvp_state, models, 2,
                                {[&] { trace("Enter DYNFSC..."); },
                                 [&] {
                                   trace("Enter BODYBC...");
                                   trace("Enter MIXBVP...");
                                 },
                                 [&] {
                                   trace("Enter WVPR...");
                                   trace("Enter PRESSURES...");
                                 }}))
    return;
  // Else call after call. The boundary-value problem: the free-surface
  // conditions, the body condition and the mixed solves, the off-body values.
  clear_pass_accumulators(models.pressures);
  if (free_surface)
    free_surface_conditions(inp, run, pa, models.motions, bvp_state,
                            [&] { trace("Enter DYNFSC..."); });
  trace("Enter BODYBC...");
  trace("Enter MIXBVP...");
  // Such a half body with the solution operator: its solves and pressure
  // step in one region where that applies.
  if (run.dims.isym == 1 && offbody.dims.noff < 1 && offbody.dims.nout < 1 && inp.INFINVS < 0 &&
      solves_and_pressures_in_one_region(inp, run, bvp_state, models, 2, [&] {
        trace("Enter WVPR...");
        trace("Enter PRESSURES...");
      }))
    return;
  stage_solves(inp, run, pa, models.motions, bvp_state, offbody);
  // The pressure step: the body kinematics, and with output points theirs,
  // the pressures, then the output points' incident wave and pressures.
  trace("Enter WVPR...");
  if (offbody.dims.nout >= 1) {
    if (inp.SPLINES)
      WVPR(inp, run, pa, bvp_state, models.pressures, 2);
    else
      WVPR_DENSE(inp, run, pa, bvp_state, models.pressures, 2);
    trace("Enter WVPROFF...");
    WVPROFF(inp, run, bvp_state, offbody, 2);
    trace("Enter PRESSURES...");
    PRESSURES(inp, run, bvp_state, models, 2);
    OUTPOINT_INCIDENT(inp, run, offbody, 2, models.motions);
    OUTPOINT_PRESSURE(inp, run, offbody, 2, models.motions);
  } else {
    // Nothing between them: the pressure library takes the kinematics and
    // the pressure step together.
    trace("Enter PRESSURES...");
    body_kinematics_and_pressures(inp, run, bvp_state, models, 2);
  }
}

bool solves_and_pressures_in_one_region(const input::TavikInp& inp, const RunState& run,
                                        bvp::BvpState& bvp_state, PressureModels models, int32_t IT,
                                        const std::function<void()>& between) {
  // The calling thread's; the region's threads reach them through these names.
  BodyConditionAndSolves& solves = bvp_thread_scratch(bvp_state, run).stage;
  LinearPressureStage& pressures = pressure_thread_scratch(models.pressures, run).stage;
  const int32_t team = kinematics_and_pressures_fit(inp, run.dims)
                           ? solves.prepare(inp, run, *models.panels, models.motions, bvp_state)
                           : 0;
  if (team < 2) return false;
  between();
  const StoredSolution stored = stored_solution(solves);
  const bool together =
      prepare_kinematics_and_pressures(inp, run, bvp_state, models, IT, pressures, stored);
#pragma omp parallel num_threads(team)
  {
    solves.run();
    if (together) pressures.run();
  }
  solves.finish();
  if (together)
    pressures.finish();
  else
    body_kinematics_and_pressures(inp, run, bvp_state, models, IT);
  return true;
}

bool whole_stage_in_one_region(const input::TavikInp& inp, const RunState& run,
                               bvp::BvpState& bvp_state, PressureModels models, int32_t IT,
                               const StageTraces& traces) {
  if (inp.INFINVS == 0 || !free_surface_stage_chained(inp, run)) return false;
  // Aged in the region only where its last pass takes the pressure step too.
  bvp_state.histories_aged = false;
  // The calling thread's; the region's threads reach them through these names.
  BvpThreadScratch& bvp = bvp_thread_scratch(bvp_state, run);
  FreeSurfaceChains& chains = free_surface_thread_scratch(bvp_state, run).chains;
  BodyConditionAndSolves& solves = bvp.stage;
  LinearPressureStage& pressures = pressure_thread_scratch(models.pressures, run).stage;
  traces.dynamic();
  const int32_t chains_team = chains.prepare(inp, run, *models.panels, models.motions, bvp_state);
  traces.solves();
  // One region where the solves take the team the loops take (the loops'
  // count of the run's input is kept for the conditions).
  const int32_t team = solves.prepare(inp, run, *models.panels, models.motions, bvp_state);
  if (team < 2 || team != chains_team) {
    // The conditions in their own region, then the solves and the pressure
    // step call after call.
    clear_pass_accumulators(models.pressures);
#pragma omp parallel num_threads(chains_team)
    chains.run();
    chains.finish();
    if (inp.INFINVS < 0 &&
        solves_and_pressures_in_one_region(inp, run, bvp_state, models, IT, traces.pressures))
      return true;
    BODYBC_MIXBVP_BOTH(inp, run, *models.panels, models.motions, bvp_state);
    traces.pressures();
    body_kinematics_and_pressures(inp, run, bvp_state, models, IT);
    return true;
  }
  // In a linear run the pressure step follows in the region.
  const bool pressures_too = kinematics_and_pressures_fit(inp, run.dims);
  if (pressures_too) traces.pressures();
  const StoredSolution stored = stored_solution(solves);
  const bool together = pressures_too && prepare_kinematics_and_pressures(
                                             inp, run, bvp_state, models, IT, pressures, stored);
  // The last pass of the step ages the boundary-value histories in the
  // region, once the pressure step (which reads the older levels) is
  // complete; what follows in the step reads only the newest levels.
  const bool age = together && run.ipass == run.npass;
  // The region's hand-offs wait for work, never for a thread: the
  // accumulators' clears and the aging are pieces that whichever threads
  // run take as they come, complete when all pieces are done, so that a
  // thread the kernel has taken off its core (or that wakes late) and
  // holds no piece delays nobody. A piece's work is the same whichever
  // thread takes it.
  StagePieces clears, aging;
  clears.pieces = stage_pieces;
  aging.pieces = age ? stage_pieces : 0;
#pragma omp parallel num_threads(team)
  {
    // The accumulators' clears, behind every thread before any passes the
    // conditions (the pressure step adds into every piece).
    clears.take([&](int32_t c, int32_t n) { clear_pass_accumulators(models.pressures, c, n); });
    chains.run();
    // The one hand-off between the conditions and the solves. The body
    // condition and the solves read both parts' new free surface, which
    // complete() publishes once both dynamic chains are over (the threads
    // still leaving the chains write nothing the solves or the pressure step
    // read); the pressure step adds into the accumulators, whose clears
    // the count of cleared pieces publishes. Nothing else written before
    // this point is read after it.
    platform::wait_until([&] { return clears.complete() && chains.complete(); });
    if (!chains.failed()) {
      solves.run();
      if (together) pressures.run();
      if (age) {
        // The pressure step's pieces complete: every read of the older
        // levels, and the solves' stores of the newest (which the pressure
        // step waited for), are behind. A thread still leaving the solves
        // or the pressure step reads only their counters.
        platform::wait_until([&] { return pressures.complete(); });
        aging.take([&](int32_t c, int32_t n) { bvp::age_bvp_histories(bvp_state, run, c, n); });
      }
    }
  }
  chains.finish();
  solves.finish();
  if (together) {
    pressures.finish();
    bvp_state.histories_aged = age;
    return true;
  }
  if (!pressures_too) traces.pressures();
  body_kinematics_and_pressures(inp, run, bvp_state, models, IT);
  return true;
}

}  // namespace tavik::solve
