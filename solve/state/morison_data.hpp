#pragma once
// What the rest of the solver reads of the Morison model's data: whether
// the model is active and the element counts of its parts.

#include <cstdint>

namespace tavik::solve {

struct MORISON_DATA {
  int32_t nelem_2d = 0;   // two-dimensional Morison elements; > 0: the model is active
  int32_t PAE_NELEM = 0;  // pressure-area elements
  int32_t ANC_NELEM = 0;  // anchor springs
  int32_t TLP_NELEM = 0;  // tendons
  int32_t f2t_variant = 0;  // != 0: the frequency-to-time set-up; the Morison result file is opened only at 0
};
inline MORISON_DATA morison_data;

}  // namespace tavik::solve
