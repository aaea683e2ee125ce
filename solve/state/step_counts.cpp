#include "solve/state/step_counts.hpp"

#include <cmath>
#include <string>

#include "runtime/text.hpp"

namespace tavik::solve {

namespace {

// A file name of the run input is given unless it is "0".
bool given(const std::string& name) {
  return !rt::equal_padded(name, "0");
}

}  // namespace

int32_t step_count(float TSTEP, float TMAX) {
  const float q = (0.1f * TSTEP + TMAX) / TSTEP;
  return static_cast<int32_t>(q);
}

int32_t first_step_rule(const input::TavikInp& inp) {
  const float q = inp.TPRESCRIBE_START / inp.TSTEP;
  const int32_t n = static_cast<int32_t>(std::round(q));  // halves away from zero
  const bool files = given(inp.FILEPMOT) || given(inp.FILEPMOT_VREM) || given(inp.FILEPMOT_ROTAVO);
  if (!files && !(inp.TPRESCRIBE_START > 0.0f && inp.MODE == -1)) return 0;
  return n == 0 ? 0 : n - 1;
}

}  // namespace tavik::solve
