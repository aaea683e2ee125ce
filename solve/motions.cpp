#include "solve/motions.hpp"

#include "solve/array_sizing.hpp"
#include "solve/output_files.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

void MOTION(const input::TavikInp&, RunState& run) {
  const OutputFileUnits& u = output_file_units;
  if (u.prescribed[0] != 0 || u.low_frequency != 0)
    support::stop_not_provided(run.units.listing,
                               "MOTION: The motion taken from the prescribed-motion files (FILEPMOT, FILEPMOT_VREM, "
                               "FILEPMOT_LF)");
}

void SETEUL(const input::TavikInp&, RunState& run, int32_t level) {
  const auto& SDIS = solver_panel_arrays.SDIS;
  if (SDIS(level, 4) != 0.0f || SDIS(level, 5) != 0.0f || SDIS(level, 6) != 0.0f)
    support::stop_not_provided(run.units.listing, "SETEUL: the rotation of a turned body (SDIS(4 to 6))");
  run.EUL = {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

void SETEUL2(const input::TavikInp& inp, RunState& run, int32_t level) { SETEUL(inp, run, level); }

void free_force_dll(const input::TavikInp&, RunState&) {}

}  // namespace tavik::solve
