/*
 * Screens the run's options, then passes the solver's sizes and the shared panel_arrays and
 * panel_motion on to the panel kinematics; the other entry points either stop the run or return at
 * once.
 */
#include "solve/pressures_forces.hpp"

#include "geometry/panel_arrays.hpp"
#include "solve/array_sizing.hpp"
#include "solve/panel_model.hpp"
#include "solve/panel_motion.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

void CALC_DXCT_VEL_DVEL(const input::TavikInp& inp, RunState& run) {
  // Both conditions must hold: nmot = 8 with SPEEDX = SPEEDY = 0 passes, while nmot = 6 passes at
  // any speed.
  if (solver_dims.nmot > 6 && (inp.SPEEDX != 0.0f || inp.SPEEDY != 0.0f))
    support::stop_not_provided(run.units.listing,
                               "CALC_DXCT_VEL_DVEL: the mode motions of a flexible body at forward speed");
  if (inp.ILIN == 3)
    support::stop_not_provided(run.units.listing,
                               "CALC_DXCT_VEL_DVEL: the body-exact kinematics (ILIN = 3)");
  const PanelMotionSizes sizes{solver_dims.nmot, solver_dims.npan, run.nsheet, solver_dims.nnodes, inp.ILIN,
                               run.units.listing};
  // Picks the overload taking sizes and arrays, so this is no recursion.
  CALC_DXCT_VEL_DVEL(sizes, panel_arrays, panel_motion);
}

void REGSIN(const input::TavikInp&, RunState& run) {
  support::stop_not_provided(run.units.listing, "REGSIN: the regulation systems (FILE_REG)");
}

// These read neither argument, so unlike REGSIN they return whatever the options are.
void WVPR(const input::TavikInp&, RunState&) {}
void WVPR_DENSE(const input::TavikInp&, RunState&) {}
void WVPROFF(const input::TavikInp&, RunState&) {}
void PRESSURES(const input::TavikInp&, RunState&) {}
void OUTPOINT_INCIDENT(const input::TavikInp&, RunState&) {}
void OUTPOINT_PRESSURE(const input::TavikInp&, RunState&) {}
void FORCE(const input::TavikInp&, RunState&) {}
void REGS_UPDATE(const input::TavikInp&, RunState&) {}

}  // namespace tavik::solve
