#include "solve/waves/incident_wave.hpp"

#include <string>

#include "support/run/exit_program.hpp"

namespace tavik::waves {

bool iwave_calm(const solve::IWAVE_REC& iwave_rec) { return iwave_rec.kind == 0; }

int32_t iwave_prelim(int32_t, const rt::FArray<int32_t, 1>&, int32_t, int32_t, int32_t, const solve::IWAVE_REC&) {
  return 0;
}

namespace {

void wave_kinematics(float result[3], const solve::IWAVE_REC& iwave_rec, const char* what) {
  result[0] = result[1] = result[2] = 0.0f;
  if (iwave_rec.kind >= 1 && iwave_rec.kind <= 9)
    support::stop_not_provided(6, std::string(what) + " of the incident wave (IWAVE_MODEL = " +
                                      std::to_string(iwave_rec.kind) + ")");
}

}  // namespace

void iwave_velocity(float result[3], float, float, float, float, const solve::IWAVE_REC& iwave_rec) {
  wave_kinematics(result, iwave_rec, "The particle velocity");
}

void iwave_acceleration(float result[3], float, float, float, float,
                        const solve::IWAVE_REC& iwave_rec) {
  wave_kinematics(result, iwave_rec, "The particle acceleration");
}

void GET_WAVES(const input::TavikInp& inp, solve::RunState& run) {
  support::stop_not_provided(run.units.listing,
                             "GET_WAVES: the incident wave (IWAVE_MODEL = " + std::to_string(inp.IWAVE_MODEL) +
                                 ", NOMEGA = " + std::to_string(inp.NOMEGA) + ")");
}

}  // namespace tavik::waves
