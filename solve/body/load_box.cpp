#include "solve/body/load_box.hpp"

#include "support/transforms/transforms.hpp"

namespace tavik::solve {

bool IN_LOAD_BOX(float x, float y, float z, const float box[6], const LoadBoxPlacement& p) {
  support::to_global_coords(x, y, z, p.x0, p.y0, p.z0, p.a1, p.a2, p.a3, p.order);
  return box[0] < x && x <= box[1] && box[2] < y && y <= box[3] && box[4] < z && z <= box[5];
}

}  // namespace tavik::solve
