// The panel search of the load transfer: M element sides of one mesh of a
// box hull (100 m x 20 m x 10 m draft, bottom, sides and ends) matched to
// the N panels of another mesh of the same hull, through the k-d tree of
// the panel centroids (built once per mapping, its build included) and
// through the literal scan of every candidate in every pass. The tree's
// results are checked against the scan's wherever the scan runs.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "stru/panel_search.hpp"
#include "stru/stru_state.hpp"

namespace {

using tavik::stru::hydro_panel_arrays;
using V = std::array<float, 3>;

struct Quad {
  std::array<V, 4> c;
};

// The wetted box cut into cells of about h.
std::vector<Quad> hull_mesh(double h) {
  std::vector<Quad> q;
  auto face = [&](V O, V U, V W, double lu, double lw) {
    const int nu = std::max(1, int(std::lround(lu / h))),
              nw = std::max(1, int(std::lround(lw / h)));
    const double du = lu / nu, dw = lw / nw;
    auto at = [&](double a, double b) {
      return V{float(O[0] + a * U[0] + b * W[0]), float(O[1] + a * U[1] + b * W[1]),
               float(O[2] + a * U[2] + b * W[2])};
    };
    for (int j = 0; j < nw; ++j)
      for (int i = 0; i < nu; ++i)
        q.push_back({{at(i * du, j * dw), at((i + 1) * du, j * dw), at((i + 1) * du, (j + 1) * dw),
                      at(i * du, (j + 1) * dw)}});
  };
  face({0, -10, -10}, {0, 1, 0}, {1, 0, 0}, 20, 100);
  face({0, 10, -10}, {0, 0, 1}, {1, 0, 0}, 10, 100);
  face({0, -10, -10}, {1, 0, 0}, {0, 0, 1}, 100, 10);
  face({100, -10, -10}, {0, 1, 0}, {0, 0, 1}, 20, 10);
  face({0, -10, -10}, {0, 0, 1}, {0, 1, 0}, 10, 20);
  return q;
}

constexpr double wetted_area = 100 * 20 + 2 * 100 * 10 + 2 * 20 * 10;

V normal_of(const Quad& q) {
  const V a{q.c[1][0] - q.c[0][0], q.c[1][1] - q.c[0][1], q.c[1][2] - q.c[0][2]};
  const V b{q.c[2][0] - q.c[1][0], q.c[2][1] - q.c[1][1], q.c[2][2] - q.c[1][2]};
  V n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const float l = std::hypot(n[0], n[1], n[2]);
  for (float& x : n) x /= l;
  return n;
}

V centre_of(const Quad& q) {
  V m{0, 0, 0};
  for (const V& p : q.c)
    for (size_t i = 0; i < 3; ++i) m[i] += 0.25f * p[i];
  return m;
}

int32_t set_panels(int64_t n) {
  const std::vector<Quad> panels = hull_mesh(std::sqrt(wetted_area / double(n)));
  const int32_t N = static_cast<int32_t>(panels.size());
  auto& h = hydro_panel_arrays;
  h.PANEL_CENTRE.allocate(3, N);
  h.PANEL_NORMAL.allocate(3, N);
  h.PANEL_CORNER.allocate(3, 4, N);
  h.PANEL_AREA.allocate(N);
  for (int32_t p = 1; p <= N; ++p) {
    const Quad& q = panels[size_t(p - 1)];
    const V c = centre_of(q), n = normal_of(q);
    for (int i = 1; i <= 3; ++i) {
      h.PANEL_CENTRE(i, p) = c[size_t(i - 1)];
      h.PANEL_NORMAL(i, p) = n[size_t(i - 1)];
      for (int j = 1; j <= 4; ++j) h.PANEL_CORNER(i, j, p) = q.c[size_t(j - 1)][size_t(i - 1)];
    }
    const V a{q.c[1][0] - q.c[0][0], q.c[1][1] - q.c[0][1], q.c[1][2] - q.c[0][2]};
    const V b{q.c[3][0] - q.c[0][0], q.c[3][1] - q.c[0][1], q.c[3][2] - q.c[0][2]};
    h.PANEL_AREA(p) = std::hypot(a[0], a[1], a[2]) * std::hypot(b[0], b[1], b[2]);
  }
  tavik::stru::stru_input_state.NPANEL = N;
  return N;
}

// The sides: another mesh, its cells 3 % larger so that its centres fall
// anywhere in the panels.
std::vector<Quad> sides(int64_t m) {
  return hull_mesh(1.03 * std::sqrt(wetted_area / double(m)));
}

const std::array<int32_t, 4> codes{1, 2, 3, 4};

void BM_mapping_tree(benchmark::State& state) {
  const int32_t N = set_panels(state.range(0));
  const std::vector<Quad> s = sides(state.range(0));
  std::vector<V> centre, normal;
  for (const Quad& q : s) centre.push_back(centre_of(q)), normal.push_back(normal_of(q));
  std::vector<int32_t> found(s.size());
  for (auto _ : state) {
    tavik::stru::build_panel_index(N, 1, codes);
    for (size_t k = 0; k < s.size(); ++k) {
      int32_t ip = 0, na = 0, ng = 0, nr = 0;
      tavik::stru::FNDPAN(N, 1, codes, normal[k][0], normal[k][1], normal[k][2], 0, centre[k][0],
                          centre[k][1], centre[k][2], 50.0f, 40.0f, ip, na, ng, nr);
      found[k] = ip;
    }
    benchmark::DoNotOptimize(found.data());
  }
  if (state.range(0) <= 10000) {
    // The literal scan's answer for every side, and the counters.
    int mismatches = 0;
    for (size_t k = 0; k < s.size(); ++k) {
      const auto want =
          tavik::stru::FNDPAN_scan(N, 1, codes, normal[k], 0, centre[k], 50.0f, 40.0f);
      int32_t ip = 0, na = 0, ng = 0, nr = 0;
      tavik::stru::FNDPAN(N, 1, codes, normal[k][0], normal[k][1], normal[k][2], 0, centre[k][0],
                          centre[k][1], centre[k][2], 50.0f, 40.0f, ip, na, ng, nr);
      if (ip != want.IPANEL || na != want.NAREA || ng != want.NANGLE || nr != want.NREVERSED)
        ++mismatches;
    }
    state.counters["mismatches"] = mismatches;
    if (mismatches != 0) state.SkipWithError("the tree and the literal scan disagree");
  }
  tavik::stru::release_panel_index();
  state.counters["panels"] = N;
  state.counters["sides"] = double(s.size());
}

void BM_mapping_literal_scan(benchmark::State& state) {
  const int32_t N = set_panels(state.range(0));
  const std::vector<Quad> s = sides(state.range(0));
  std::vector<int32_t> found(s.size());
  tavik::stru::release_panel_index();
  for (auto _ : state) {
    for (size_t k = 0; k < s.size(); ++k)
      found[k] =
          tavik::stru::FNDPAN_scan(N, 1, codes, normal_of(s[k]), 0, centre_of(s[k]), 50.0f, 40.0f)
              .IPANEL;
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["panels"] = N;
  state.counters["sides"] = double(s.size());
}

}  // namespace

BENCHMARK(BM_mapping_tree)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_mapping_literal_scan)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
