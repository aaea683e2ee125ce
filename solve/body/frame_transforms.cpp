#include "solve/body/frame_transforms.hpp"

#include <algorithm>
#include <cmath>

#include "solve/state/run_state.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::solve {

namespace {

void to_frame(float& x, float& y, float& z, const LoadingFrame& f) {
  support::to_local_coords(x, y, z, f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first);
}

}  // namespace

std::array<float, 16> make_anim_transform(const LoadingFrame& f) {
  float R[3][3];
  support::frame_rotation(f.heel, f.trim, f.rotz, R);
  std::array<float, 16> m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[static_cast<size_t>(4 * c + r)] = R[r][c];
  float t[3] = {f.dx, f.dy, f.dz};
  if (!f.rotate_first)
    support::to_local_coords(t[0], t[1], t[2], 0, 0, 0, f.heel, f.trim, f.rotz, false);
  for (int r = 0; r < 3; ++r) m[static_cast<size_t>(12 + r)] = -t[r];
  m[15] = 1.0f;
  return m;
}

void TRANSFORM_POINT(std::array<float, 3>& point, float& height, const std::array<float, 6>&,
                     const LoadingFrame& frame) {
  float x0 = point[0], y0 = point[1];
  to_frame(point[0], point[1], point[2], frame);
  to_frame(x0, y0, height, frame);
}

void TRANSFORM_POINT_PAIR(std::array<float, 3>& point, float& height, std::array<float, 6>& box,
                          const LoadingFrame& frame) {
  TRANSFORM_POINT(point, height, box, frame);
  const float largest = *std::max_element(box.begin(), box.end());
  std::array<bool, 6> open{};
  std::array<float, 6> work = box;
  for (int i = 0; i < 6; ++i) {
    open[i] = std::fabs(box[i] / largest) > 1e-6f;
    if (open[i]) work[i] = 0.0f;
  }
  float low[3] = {work[0], work[2], work[4]}, high[3] = {work[1], work[3], work[5]};
  to_frame(low[0], low[1], low[2], frame);
  to_frame(high[0], high[1], high[2], frame);
  for (int c = 0; c < 3; ++c) {
    if (!open[2 * c]) box[2 * c] = low[c];
    if (!open[2 * c + 1]) box[2 * c + 1] = high[c];
  }
}

LoadingFrame loading_frame(const RunState& run) {
  const geometry::SheetFileModel& m = run.sheet_model;
  return LoadingFrame{m.DX, m.DY, m.DZ, m.HEEL, m.TRIM, m.ROTZ, m.ROTATE_FIRST};
}

std::array<float, 3> rigid_displacement(const VtfBodyFrame& f, const float* x) {
  std::array<float, 3> d{};
  for (int r = 0; r < 3; ++r) {
    float Rx = 0.0f;
    for (int c = 0; c < 3; ++c) Rx += f.R[static_cast<size_t>(r + 3 * c)] * x[c];
    d[static_cast<size_t>(r)] =
        (f.s[static_cast<size_t>(r)] - f.q[static_cast<size_t>(r)]) + Rx - x[r];
  }
  return d;
}

}  // namespace tavik::solve
