#include "solve/body/index_sets.hpp"

#include <algorithm>
#include <vector>

namespace tavik::solve {

void nearest_nodes(const geometry::PANEL_ARRAYS& pa, int32_t nsheet, int32_t n, const float* x,
                   const float* y, const float* z, bool mirror, int32_t* node) {
  // The first node number and the node count of every sheet, and all nodes.
  std::vector<int32_t> first(static_cast<size_t>(std::max(nsheet, 0)) + 1, 0);
  int32_t total = 0;
  for (int32_t s = 1; s <= nsheet; ++s) {
    first[static_cast<size_t>(s - 1)] = total;
    total += (pa.NP1(s) - 1) * (pa.NP2(s) - 1);
  }
  const rt::FArray<float, 2>& c = pa.sheet_nodes;
#pragma omp parallel for schedule(static)
  for (int32_t p = 0; p < n; ++p) {
    const bool mirrored = mirror && y[p] < 0.0f;
    const float yp = mirrored ? -y[p] : y[p];
    float best = 1e6f;
    for (int32_t s = 1; s <= nsheet; ++s) {
      if (pa.KP(s) == 2 && pa.MP(s) == 1) continue;
      const int32_t count = (pa.NP1(s) - 1) * (pa.NP2(s) - 1);
      for (int32_t k = first[static_cast<size_t>(s - 1)] + 1;
           k <= first[static_cast<size_t>(s - 1)] + count; ++k) {
        const float dx = x[p] - c(1, k), dy = yp - c(2, k);
        float d2 = dx * dx + dy * dy;
        if (z) {
          const float dz = z[p] - c(3, k);
          d2 += dz * dz;
        }
        if (d2 < best) {
          best = d2;
          node[p] = mirrored ? k + total : k;
        }
      }
    }
  }
}

void INITINDXREL(const input::TavikInp& inp, const geometry::PANEL_ARRAYS& pa, int32_t nsheet,
                 int32_t isym, POINT_NODES& nodes) {
  const int32_t n = std::clamp(inp.NREL, 0, 100);
  nearest_nodes(pa, nsheet, n, inp.XREL.data(), inp.YREL.data(), nullptr, isym == 1,
                nodes.rel_node.data());
}

void INITINDXWEL(const input::TavikInp& inp, const geometry::PANEL_ARRAYS& pa, int32_t nsheet,
                 int32_t isym, POINT_NODES& nodes) {
  const int32_t n = std::clamp(inp.NWEL, 0, 100);
  nearest_nodes(pa, nsheet, n, inp.XWEL.data(), inp.YWEL.data(), nullptr, isym == 1,
                nodes.wel_node.data());
}

void INDXSLAMBOX(const geometry::PANEL_ARRAYS& pa, int32_t n, const float* x, const float* y,
                 const float* z, int32_t* slam_node, int32_t nsheet) {
  nearest_nodes(pa, nsheet, n, x, y, z, true, slam_node);
}

}  // namespace tavik::solve
