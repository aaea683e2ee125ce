#pragma once
// The body's pose as every step after the motions reads it: the rotation of
// the body from body axes to earth axes and the track of the travelling
// frame in the earth plane. The motions own the values (the rotation is the
// one their Euler-angle step forms, the track the one their integration
// advances); the steps that read them are handed this view.

#include <array>

namespace tavik::solve {

struct BodyPose {
  const std::array<float, 9>& EUL;  // rotation body to earth of the pass, by columns
  // Five-level histories (0 to 4, 4 the stage being built): the travelling
  // frame's origin in the earth plane and the time integral of the body-axis
  // surge velocity [L].
  const std::array<float, 5>& x0ssg;
  const std::array<float, 5>& y0ssg;
  const std::array<float, 5>& origin_aux;
};

}  // namespace tavik::solve
