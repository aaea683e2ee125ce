#include "solve/boundary_value.hpp"

namespace tavik::solve {

void INIT(const input::TavikInp&, RunState& run) {
  run.mstep = 0;
  run.time = 0.0f;
}

void KINFSC(const input::TavikInp&, RunState&) {}
void DYNFSC(const input::TavikInp&, RunState&) {}
void DYNFSC_BAND(const input::TavikInp&, RunState&) {}
void BODYBC(const input::TavikInp&, RunState&) {}
void MIXBVP(const input::TavikInp&, RunState&, int32_t) {}
void OFFBVP(const input::TavikInp&, RunState&, int32_t) {}

}  // namespace tavik::solve
