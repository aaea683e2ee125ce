#pragma once
// Result output of the solver: restoring terms, the records of a step, the
// geometry files and the animation file. Every output file of these writers
// is refused where the output files are opened (FILES), so this build has
// none of their records to write.

#include "geometry/panel_arrays.hpp"
#include "solve/body/body_state.hpp"
#include "solve/body/restoring.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/forces/forces_state.hpp"
#include "solve/greenwater/greenwater_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/output/offbody_series.hpp"
#include "solve/output/output_state.hpp"
#include "solve/output/point_panels.hpp"
#include "solve/output/side_profiles.hpp"
#include "solve/output/vtf/vtf_writer.hpp"
#include "solve/pressures/pressures_state.hpp"
#include "solve/slamming/slamming_step.hpp"
#include "solve/state/run_state.hpp"
#include "solve/steering/steering_state.hpp"

namespace tavik::solve {

// The records of one step at the given history level (3 for step 0, 4 in the loop);
// the body's waterline takes the step's elevations.
// forces and steering give the force components of the latest evaluation.
void OUTPUT(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
            const bvp::OffbodyState& offbody, const PressuresState& pressures,
            const ForcesState& forces, const SteeringState& steering, BodyState& body,
            const geometry::PANEL_ARRAYS& pa, OutputState& output, const MORISON_DATA& morison,
            const GreenwaterState& greenwater, slamming::SlammingState& slamming,
            const MotionsState& motions, int32_t level);
// Whether the run keeps the body's waterline segments (for the waterline
// stream FILE_WLDAT or the drift forces FILEDRF).
bool step_waterline_kept(const RunState& run);
// The elevations of the waterline segments at history level it, from the
// free-surface node fields of the moving frame, as OUTPUT takes them: the
// sectional loads of an output step read them before OUTPUT runs.
void update_output_waterline(const input::TavikInp& inp, const RunState& run,
                             const bvp::BvpState& bvp_state, const PressuresState& pressures,
                             const MotionsState& motions, const geometry::PANEL_ARRAYS& pa,
                             BodyState& body, int32_t it);
void OUTGEO(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
            const MORISON_DATA& morison);
void vtf_global_loads(const input::TavikInp& inp, const RunState& run, OutputState& output);

}  // namespace tavik::solve
