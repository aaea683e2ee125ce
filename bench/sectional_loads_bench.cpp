// Sectional loads of one step: three groups of 99 cuts each (transverse,
// longitudinal and horizontal) over the 1932 points of a Wigley hull
// (L = 1, B = 0.1, T = 0.0625, both sides), every pressure and point-load
// source filled. The argument is the number of threads the cuts run on; the
// points are mapped into the hull input frame once for the step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <vector>

#include "solve/forces/sectional_loads.hpp"

namespace {

using namespace tavik::solve;

// Stands for "no limit" on the sides of a cut box that are left open.
constexpr float big = std::numeric_limits<float>::max();

struct WigleyStep {
  static constexpr int nx = 46, nz = 21;
  int32_t npan = 2 * nx * nz;
  std::vector<float> coords, normal, area, panel_total, hydrostatic, froude_krylov, records;
  std::vector<int32_t> panel;
  std::array<float, 6> x{0.01f, 0, 0.02f, 0.01f, 0.005f, 0}, v{0.1f, 0, 0.2f, 0.1f, 0.05f, 0},
      a{0.1f, 0.02f, 0.3f, 0.01f, 0.02f, 0.01f};
  std::vector<float> cut_points[3], boxes[3], zshear[3], mass, parts[3], total[3];
  SectionalLoadInputs in;

  WigleyStep() {
    const float L = 1, B = 0.1f, T = 0.0625f;
    coords.reserve(3 * static_cast<size_t>(npan));
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < nx; ++i)
        for (int k = 0; k < nz; ++k) {
          // Points sit at cell centres, so none falls on the ends, keel or waterline: with nx =
          // 46, xi runs from about -0.489 to 0.489.
          const float xi = -0.5f + (i + 0.5f) / nx, z = -T + (k + 0.5f) * T / nz;
          const float s = side == 0 ? 1.0f : -1.0f;
          const float f = 1 - 4 * xi * xi, g = 1 - (z / T) * (z / T);
          const float y = s * 0.5f * B * f * g;
          coords.insert(coords.end(), {xi, y, z});
          // Into the hull: minus the gradient of s y - (B/2) f g.
          const float n[3] = {-4 * B * xi * g, -s, -B * f * z / (T * T)};
          // The y component is 1 or -1 before scaling, so m is at least 1 and the divisions below
          // cannot fail; m is also the ratio of hull surface to its projection on the x-z plane,
          // which turns the flat cell into the panel area.
          const float m = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
          normal.insert(normal.end(),
                        {n[0] / m, n[1] / m, n[2] / m, y * n[2] / m - z * n[1] / m, 0, 0});
          area.push_back(m * (L / nx) * (T / nz));
          hydrostatic.push_back(-z);
          froude_krylov.push_back(0.01f * xi);
          panel_total.push_back(-z + 0.01f * xi);
          // The size is read before the push, so panel numbers start at 1 and end at 1932.
          panel.push_back(static_cast<int32_t>(panel.size()) + 1);
        }
    records.assign(5 * static_cast<size_t>(npan) * 15, 0.001f);
    in.points =
        LoadBodyPoints{npan, npan, coords.data(), normal.data(), 6, area.data(), panel.data()};
    // These are raw addresses into the vectors, taken only after filling, since a later push_back
    // could reallocate the storage.
    in.pressures.panel_total = panel_total.data();
    in.pressures.hydrostatic = hydrostatic.data();
    in.pressures.froude_krylov = froude_krylov.data();
    in.pressures.components = records.data();
    in.options.IBERNOULLI = 1;
    // These arrays live inside the object itself, so a copied or moved step would still point at
    // the old one.
    in.motion.x = x.data(), in.motion.v = v.data(), in.motion.a = a.data();
    in.viscous_roll = 0.001f;
    mass.assign(36 * 99, 0.001f);
    for (int k = 0; k < 3; ++k) {
      for (int c = 0; c < 99; ++c) {
        // t runs from 0.01 to 0.99, keeping each cut strictly inside the hull's extent; c = 49
        // gives t = 0.5 and p = {0, 0, -0.03125}.
        const float t = (c + 1) / 100.0f;
        const float p[3] = {-0.5f + t, -0.05f + 0.1f * t, -T + T * t};
        cut_points[k].insert(cut_points[k].end(),
                             {k == 0 ? p[0] : 0, k == 1 ? p[1] : 0, k == 2 ? p[2] : 0});
        std::array<float, 6> box{-big, big, -big, big, -big, big};
        // Only the lower bound along the cut's own axis is closed: for k = 2 and c = 49, box[4]
        // becomes -0.03125 and the other five sides stay open.
        box[static_cast<size_t>(2 * k)] = p[k];
        boxes[k].insert(boxes[k].end(), box.begin(), box.end());
        zshear[k].push_back(k == 2 ? p[2] : 0);
      }
      parts[k].assign(6 * 99 * 40, 0);
      total[k].assign(6 * 99, 0);
    }
  }
  // The group borrows this object's arrays, so the step must outlive it; offsets are 0, 99 and
  // 198.
  LoadCutGroup group(int k) const {
    LoadCutGroup g;
    g.ncut = 99;
    g.offset = 99 * k;
    g.points = cut_points[k].data(), g.boxes = boxes[k].data(), g.zshear = zshear[k].data();
    g.mass = g.damping = g.stiffness = mass.data();
    return g;
  }
};

void BM_Loads(benchmark::State& state) {
  WigleyStep w;
  LoadPointFrame frame;
  const auto threads = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    // Mapped inside the timed loop, before the three groups that share the frame, so its cost
    // counts once per step.
    map_load_points(w.in, frame, threads);
    for (int k = 0; k < 3; ++k)
      LOADS(w.in, frame, w.group(k), LoadCutResults{w.total[k].data(), w.parts[k].data()}, threads);
    benchmark::DoNotOptimize(w.total[0].data());
  }
  state.counters["cuts"] = 297;
  state.counters["points"] = w.npan;
}
// Wall time is what shows the gain from threads; the default CPU time covers the main thread only.
BENCHMARK(BM_Loads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
