/*
 * Hands finished message lines to dhs_print, building the error line from the routine name and
 * flag first.
 */
#include "support/results/layer_messages.hpp"

#include <string>

#include "support/datafile/dhs_state.hpp"

namespace tavik::support {

void layer_line(std::string_view line) {
  dhs_print(line);
}

void layer_error_return(std::string_view routine, int32_t flag) {
  dhs_print(" *** ERROR RETURN FROM " + std::string(routine) + ", ERROR FLAG =" + I(flag, 6));
}

}  // namespace tavik::support
