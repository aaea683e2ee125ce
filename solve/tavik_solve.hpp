#pragma once
// TAVIK_SOLVE, the main routine of tavik_solve: a time-domain simulation of
// the panel model in seven phases, one named call per step:
//   1 start-up: floating-point halts, progress file, run name, listing,
//     input file, namelist echo, wave-component arrays;
//   2 input: the namelist TAVIK_INP, read and checked;
//   3 run modes: frequency-to-time and Morison-only runs, thread counts;
//   4 set-up: debug.log, array sizing, sheet grids, connectivity, panel
//     types, input interpretation, output files, waves, hydrostatics,
//     matrices, free-surface operators, printouts, local flow, initial
//     conditions;
//   5 initial state: restart or the initial step at time 0;
//   6 time loop: passes of motion, incident wave, boundary-value problem,
//     pressures and forces; history shift, NaN check, restart saving;
//   7 end of run: last restart save, releases, "FINISHED: SUCCESS".

#include "solve/solver_state.hpp"
#include "solve/state/run_state.hpp"
#include "solve/state/step_counts.hpp"

namespace tavik::solve {

// The whole run.
void TAVIK_SOLVE();

// Phases and steps that tests and the benchmark call one by one.
// Time step run.mstep: its passes, its output and the end of the step.
void time_step(RunState& run, SolverState& solver);
// History shift, constant memory-flow sums, NaN check, restart saving and
// the progress lap.
void end_of_step(const input::TavikInp& inp, RunState& run, SolverState& solver);

// The NaN test of the newest rigid-body displacements and forces: the
// first NaN ends the run after "ERROR: NaN encountered, execution stopped".
void check_for_nan(RunState& run, const MotionsState& motions);

}  // namespace tavik::solve
