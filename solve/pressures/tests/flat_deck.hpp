#pragma once
// A level deck for the green-water tests and benchmarks.

#include "solve/greenwater/deck_setup.hpp"

namespace tavik::solve {

// A level deck of nx by ny panels over [x0, x1] x [-b/2, b/2] at height z,
// corners counter-clockwise seen from above, normals down into the body;
// entry n + 1 a hull panel of the side; one free-surface point aft.
inline DeckModel flat_deck(int nx, int ny, float x0, float x1, float b, float z) {
  DeckModel m;
  const int n = nx * ny;
  m.n_body = n + 1;
  m.corners.allocate(12, n + 1);
  m.normal.allocate(3, n + 1);
  m.centroid.allocate(3, n + 1);
  const float dx = (x1 - x0) / static_cast<float>(nx), dy = b / static_cast<float>(ny);
  int k = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      ++k;
      const float xa = x0 + static_cast<float>(i) * dx, xb = xa + dx;
      const float ya = -b / 2 + static_cast<float>(j) * dy, yb = ya + dy;
      const float cx[4] = {xa, xb, xb, xa}, cy[4] = {ya, ya, yb, yb};
      for (int q = 0; q < 4; ++q) {
        m.corners(q + 1, k) = cx[q], m.corners(4 + q + 1, k) = cy[q], m.corners(8 + q + 1, k) = z;
      }
      m.normal(3, k) = -1.0f;
      m.centroid(1, k) = (xa + xb) / 2, m.centroid(2, k) = (ya + yb) / 2, m.centroid(3, k) = z;
    }
  // A side panel (normal along y): never a deck panel.
  m.normal(2, n + 1) = 1.0f;
  for (int q = 1; q <= 4; ++q) m.corners(q, n + 1) = x0;
  m.fs_point.allocate(3, 1);
  m.fs_real.allocate(1);
  m.fs_point(1, 1) = x0 - 0.1f, m.fs_real(1) = 1;
  return m;
}

}  // namespace tavik::solve
