#include "solve/waves/incident_wave.hpp"

#include "support/run/exit_program.hpp"

namespace tavik::waves {

bool iwave_calm(const solve::IWAVE_REC& iwave_rec) { return iwave_rec.kind == 0; }

void GET_WAVES(const input::TavikInp& inp, solve::RunState& run) {
  support::stop_not_provided(run.units.listing,
                             "GET_WAVES: the incident wave (IWAVE_MODEL = " + std::to_string(inp.IWAVE_MODEL) +
                                 ", NOMEGA = " + std::to_string(inp.NOMEGA) + ")");
}

}  // namespace tavik::waves
