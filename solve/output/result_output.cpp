#include "solve/output/result_output.hpp"

#include "solve/output_files.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

void OUTPUT(const input::TavikInp&, RunState& run, int32_t) {
  if (time_series_open())
    support::stop_not_provided(run.units.listing,
                               "OUTPUT: The writing of the time series into the files FILES opened");
}

void OUTGEO(const input::TavikInp&, RunState& run) {
  support::stop_not_provided(run.units.listing, "OUTGEO: the geometry files (FILEPR)");
}

void write_offbody_kinematics(const input::TavikInp&, RunState& run) {
  support::stop_not_provided(run.units.listing, "write_offbody_kinematics: the off-body kinematics (NOFFUDF)");
}

void WRITE_POINT_PANELS(const input::TavikInp&, RunState& run) {
  support::stop_not_provided(run.units.listing, "WRITE_POINT_PANELS: the auxiliary-force points");
}

void side_wave_profile(const input::TavikInp&, RunState& run, int32_t, float) {
  support::stop_not_provided(run.units.listing, "side_wave_profile: the side wave profiles (SPACING)");
}

void vtf_global_loads(const input::TavikInp&, RunState&) {}

}  // namespace tavik::solve
