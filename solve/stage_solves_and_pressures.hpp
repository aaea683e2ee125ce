#pragma once
// The middle of a half body's stage when nothing stands between its solves
// and its pressure step (no off-body points, no output points): the body
// condition and both symmetry parts' mixed solves (BODYBC_MIXBVP_BOTH), then
// the body kinematics and the pressure step (body_kinematics_and_pressures).
// With the solution operator in a linear run they share one parallel region
// (BodyConditionAndSolves, LinearPressureStage): the threads go from the
// solves and stores to the pressure step's pieces without a barrier, the
// kinematics of a part as soon as its solution is stored. The LU factors'
// stage keeps the pressure step in a region of its own: there the one
// region gained nothing beyond the noise (bench/stage_region_bench; the
// pressure pieces would run beside the other half's substitution). The
// whole stage, the free-surface conditions before them, takes one region
// with either stored form: there a region of its own would cost the
// pressure step a wake of the sleeping team (the LU factors' Wigley step
// about 0.9 of its time with it). The same results as the calls in turn.
// The regions' pieces are the calling thread's slots of the run's scratch
// (BvpScratch, PressureScratch).

#include <cstdint>
#include <functional>

#include "input/tavik_inp.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// between() is called after the solves are prepared (or done) and before
// the pressure step's set-up: the traces of the calls between.
void solves_and_pressures_of_stage(const input::TavikInp& inp, RunState& run, int32_t IT,
                                   const std::function<void()>& between);
// The stage in one region with either stored form, where the region
// applies (a linear run with splines, no slamming, a team of at least two,
// the solves of BodyConditionAndSolves); false, with nothing done, where it
// does not.
bool solves_and_pressures_in_one_region(const input::TavikInp& inp, RunState& run, int32_t IT,
                                        const std::function<void()>& between);
// The traces of a stage's calls, in their order: before the dynamic
// condition, before the body condition and the solves, before the pressure
// step.
struct StageTraces {
  std::function<void()> dynamic, solves, pressures;
};
// The whole stage of such a half body: the chained free-surface conditions
// (where free_surface_stage_chained holds), the body condition and both
// parts' solves in one parallel region where the solves and the loops take
// one team, the solves once every thread has left the conditions (they
// read both parts' new free surface), and in a linear run the pressure step
// in it too (else each in a region of its own); false, with nothing done,
// where the conditions are not chained or the stored form is an explicit
// inverse. The same results as the calls in turn.
bool whole_stage_in_one_region(const input::TavikInp& inp, RunState& run, int32_t IT,
                               const StageTraces& traces);

}  // namespace tavik::solve
