/*
 * Steps a time series forward through the caller's callbacks, holding the previous record as
 * picked until the next one shows which of the two lies nearer.
 */
#include "support/results/nearest_record.hpp"

#include <cmath>

namespace tavik::support {

bool pick_nearest_record(const NearestRecordSteps& s, float X, float Y, float tolerance,
                         float same_time) {
  float a = std::fabs(Y - X);
  int64_t n = 1;
  for (;;) {
    if (a < same_time) {
      s.keep_current();
      return true;
    }
    s.current_to_picked();
    if (!s.read_step()) return false;
    const float Q = s.current_time();
    const float diff = Q - Y;
    bool done = diff > tolerance || std::fabs(diff) <= tolerance;
    // Reaching the step bound counts as arriving: the nearer of the last two records is still
    // chosen.
    if (!done && ++n > max_search_steps) done = true;
    if (done) {
      // The strict comparison keeps the earlier record on a tie: for Y = 2.5 between records at 2
      // and 3 both distances are 0.5 and the one at 2 stays picked.
      if (std::fabs(Y - Q) < a) s.keep_current();
      return true;
    }
    a = std::fabs(Y - Q);
  }
}

}  // namespace tavik::support
