#pragma once
// One stage of a pass, from the free-surface conditions to the pressure step
// (run_stage), in the time step's order: the boundary-value problem's part
// (the kinematic and dynamic conditions where the model has a free surface,
// the body condition and the mixed solves, the off-body values), then the
// pressure step's (the body kinematics, those of the output points, the
// pressures, and at the output points their incident wave and pressures).
//
// Two fused forms are kept, where bench/stage_region_bench shows their gain
// (medians of 12 interleaved repetitions on the Wigley stage, 4 threads, a
// machine at a load of 70 to 77 on 15 cores). A half body whose solves and
// pressure step nothing stands between (no off-body points, no output
// points) takes:
// - with a free surface, the whole stage in one region
//   (whole_stage_in_one_region), the free-surface conditions chained, with
//   either stored form: regions of their own cost the solves and the
//   pressure step a wake of the sleeping team each (BM_WholeStage against
//   BM_WholeStageInTurn: 0.86 of the time with the solution operator, 0.92
//   with the LU factors);
// - else, with the solution operator in a linear run, its solves and
//   pressure step in one region (solves_and_pressures_in_one_region): the
//   threads go from the solves and stores to the pressure step's pieces
//   without a barrier, the kinematics of a part as soon as its solution is
//   stored (BM_StageOneRegion against BM_StageInTurn: 0.89). The LU factors
//   keep the pressure step in a region of its own: there the one region
//   gained nothing beyond the noise (0.98).
// Every form gives the results of the calls in turn. The regions' pieces
// and buffers are the calling thread's slots of the libraries' scratch
// (BvpScratch, FreeSurfaceScratch, PressureScratch).

#include <cstdint>
#include <functional>
#include <string_view>

#include "input/tavik_inp.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The trace of each call of the stage as it is reached ("Enter KINFSC...",
// "Enter DYNFSC...", "Enter BODYBC...", "Enter MIXBVP...", "Enter WVPR...",
// "Enter WVPROFF...", "Enter PRESSURES...").
using StageTrace = std::function<void(std::string_view)>;

// The stage of the pass (time level IT = 2 of the pressure step), after the
// pass's motion and incident wave; clears the pass's accumulators of the
// pressure step first. In the step's last pass the one region may age the
// boundary-value histories (bvp_state.histories_aged tells the step's end).
void run_stage(const input::TavikInp& inp, const RunState& run, bvp::BvpState& bvp_state,
               PressureModels models, const StageTrace& trace);

// The forms run_stage chooses between, for their tests and benchmarks.

// A half body's solves and pressure step in one region with the solution
// operator, where the region applies (a linear run with splines, no
// slamming, a team of at least two, the solves of BodyConditionAndSolves):
// between() is called after the solves are prepared and before the
// pressure step's set-up (the traces of the calls between); false, with
// nothing done, where it does not.
bool solves_and_pressures_in_one_region(const input::TavikInp& inp, const RunState& run,
                                        bvp::BvpState& bvp_state, PressureModels models, int32_t IT,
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
// inverse. Clears the pass's accumulators of the pressure step.
bool whole_stage_in_one_region(const input::TavikInp& inp, const RunState& run,
                               bvp::BvpState& bvp_state, PressureModels models, int32_t IT,
                               const StageTraces& traces);

}  // namespace tavik::solve
