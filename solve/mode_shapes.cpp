#include "solve/mode_shapes.hpp"

#include "support/run/exit_program.hpp"

namespace tavik::solve {

void SHAPE_AT_POINT(float result[3], int32_t j, float x, float y, float z) {
  switch (j) {
    case 1: result[0] = 1.0f; result[1] = 0.0f; result[2] = 0.0f; return;
    case 2: result[0] = 0.0f; result[1] = 1.0f; result[2] = 0.0f; return;
    case 3: result[0] = 0.0f; result[1] = 0.0f; result[2] = 1.0f; return;
    case 4: result[0] = 0.0f; result[1] = -z; result[2] = y; return;
    case 5: result[0] = z; result[1] = 0.0f; result[2] = -x; return;
    case 6: result[0] = -y; result[1] = x; result[2] = 0.0f; return;
    default:
      if (j < 1) return;
      support::stop_not_provided(6, "The flexible-mode shapes (modes 7 and up)");
  }
}

}  // namespace tavik::solve
