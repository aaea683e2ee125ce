#include "solve/stage_solves_and_pressures.hpp"

#include "solve/bvp/boundary_value.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/pressures/pressures_forces.hpp"

namespace tavik::solve {

bool solves_and_pressures_in_one_region(const input::TavikInp& inp, RunState& run, int32_t IT,
                                        const std::function<void()>& between) {
  // The calling thread's; the region's threads reach them through these names.
  static thread_local BodyConditionAndSolves own_solves;
  static thread_local LinearPressureStage own_pressures;
  BodyConditionAndSolves& solves = own_solves;
  LinearPressureStage& pressures = own_pressures;
  const int32_t team = kinematics_and_pressures_fit(inp) ? solves.prepare(inp, run) : 0;
  if (team < 2) return false;
  between();
  const StoredSolution stored{
      [](const void* context, int32_t part) {
        return static_cast<const BodyConditionAndSolves*>(context)->stored(part);
      },
      &solves};
  const bool together = prepare_kinematics_and_pressures(inp, run, IT, pressures, stored);
#pragma omp parallel num_threads(team)
  {
    solves.run();
    if (together) pressures.run();
  }
  solves.finish();
  if (together)
    pressures.finish();
  else
    body_kinematics_and_pressures(inp, run, IT);
  return true;
}

void solves_and_pressures_of_stage(const input::TavikInp& inp, RunState& run, int32_t IT,
                                   const std::function<void()>& between) {
  if (inp.INFINVS < 0 && solves_and_pressures_in_one_region(inp, run, IT, between)) return;
  BODYBC_MIXBVP_BOTH(inp, run);
  between();
  body_kinematics_and_pressures(inp, run, IT);
}

}  // namespace tavik::solve
