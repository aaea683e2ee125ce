#pragma once
// The pressure step's per-thread work, a member of its state
// (PressuresState::scratch): the buffers of the body kinematics and of the
// pressure step, one slot per thread of the largest team (the pieces a
// thread prepares stay in its slot while a region's threads run them). Made
// and sized by pressure_scratch(state, run).

#include <cstdint>

#include "solve/pressures/body_kinematics.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/run_state.hpp"
#include "solve/state/thread_scratch.hpp"

namespace tavik::solve {

struct PressureThreadScratch {
  KinematicsBuffers kinematics;
  PressureStepBuffers step;
  // The pressure step of a stage region this thread starts.
  LinearPressureStage stage;
};

struct PressureScratch {
  explicit PressureScratch(int32_t slots) : threads(slots) {}
  PerThread<PressureThreadScratch> threads;
};

// The state's pressure-step scratch, made on the first call with a slot for
// each thread of the largest team the run's count allows (outside every
// parallel region: the program's set-up, or a test's first call).
PressureScratch& pressure_scratch(PressuresState& state, const RunState& run);
// The calling thread's slot of it.
inline PressureThreadScratch& pressure_thread_scratch(PressuresState& state, const RunState& run) {
  return pressure_scratch(state, run).threads.mine();
}

}  // namespace tavik::solve
