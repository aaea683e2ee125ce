#include "solve/steering/fins.hpp"

namespace tavik::solve {

void regs_shift_states(rt::FArray<float, 3>& PAR, int32_t i, int32_t j) {
  for (int32_t k : {23, 25, 27, 29}) {
    PAR(i, j, k) = PAR(i, j, k + 1);
    PAR(i, j, k + 1) = 0.0f;
  }
  for (int32_t first : {31, 36}) {
    for (int32_t k = first; k < first + 4; ++k) PAR(i, j, k) = PAR(i, j, k + 1);
    PAR(i, j, first + 4) = 0.0f;
  }
}

}  // namespace tavik::solve
