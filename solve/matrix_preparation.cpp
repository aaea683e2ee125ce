#include "solve/matrix_preparation.hpp"

#include "solve/array_sizing.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

void PRELIM(const input::TavikInp& inp, RunState& run) {
  run.part_selector = 0;
  run.cmf_start_step = 0;
  if (offbody_dims.nout > 0 || offbody_dims.noff > 0)
    support::stop_not_provided(run.units.listing, "PRELIM: the off-body and output points");
  if (inp.B_FILTER) support::stop_not_provided(run.units.listing, "PRELIM: the B-spline filter (B_FILTER)");
}

void OUTPUT_BFvelocities(const input::TavikInp&, RunState&) {}

}  // namespace tavik::solve
