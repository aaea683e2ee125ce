// The slamming step outside its animation window: 10 sections of 200 hull
// panels each (strips of 20 along x at one y, or each panel at its own y),
// section tables of 100 contour points, at a stage that writes no section
// outputs; beside one cblas_sgemv of the Wigley example's
// N = 1932 matrix on one thread (the slamming step runs on the main thread).

#include <benchmark/benchmark.h>
#include <cblas.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/sgemv_anchor.hpp"
#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "solve/slamming/slam_animation.hpp"
#include "solve/slamming/slamming_step.hpp"

namespace tavik::solve::slamming {
namespace {

constexpr int32_t sections = 10, per_section = 200, contour = 100;

// Section s spans x from s - 1 to s; its table holds Cs and Psi at 4 rows.
void write_tables(const std::filesystem::path& dir) {
  for (int32_t s = 1; s <= sections; ++s) {
    char name[32];
    std::snprintf(name, sizeof name, "2dbem%03d.cs", s);
    std::ofstream f(dir / name);
    f << s - 0.5 << " " << s - 1 << " " << s
      << "  0 -1 1  -0.5 -0.6 0\n-1 1\nhull.ssg\nhull_dry.geo\n4 " << contour << " -0.5 1.5\n";
    for (int i = 1; i <= 4; ++i) {
      const double h = 0.5 * (i - 1);
      f << i << " " << h << " 0 " << h << "\n";
      for (int k = 1; k <= contour; ++k)
        f << k << " 3.0 0.1 " << -1 + 2.0 * (k - 0.5) / contour << " -0.5 0.02\n";
    }
  }
}

struct Fixture {
  std::filesystem::path dir;
  int32_t N = sections * per_section;
  rt::FArray<float, 2> points{3, N}, gen_normals{6, N}, node_xyz{3, 4 * N};
  rt::FArray<float, 1> values{N}, x0{rt::Bounds{0, 4}}, y0{rt::Bounds{0, 4}}, p{N};
  rt::FArray<int32_t, 1> node_index{N}, point_index{N};
  rt::FArray<int32_t, 2> corners{4, N};
  rt::FArray<float, 2> disp{rt::Bounds{0, 4}, 6}, vel{rt::Bounds{0, 4}, 6},
      acc{rt::Bounds{0, 4}, 6}, pm{6, N};
  IWAVE_REC wave;
  SlamStepOptions opt;
  SlamStepMotion motion;
  HullPanels hull;
  geometry::PANEL_ARRAYS panels;  // no sheets (opt.nsheet 0): no nearest nodes to find
  SlammingState slam;

  // uneven: every panel at its own y (no two panels of a strip along x share
  // their query), as on a hull whose sections change along the box.
  // animated: the run's animation window open over every step.
  explicit Fixture(bool uneven = false, bool animated = false) {
    dir =
        std::filesystem::temp_directory_path() / ("tavik_slam_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    write_tables(dir);
    // 20 x 10 bottom panels of 0.05 x 0.2 per section.
    for (int32_t i = 1; i <= N; ++i) {
      const int32_t s = (i - 1) / per_section, k = (i - 1) % per_section;
      const float x = s + 0.025f + 0.05f * (k % 20),
                  y = -0.9f + 0.2f * (k / 20) + (uneven ? 0.002f * (k % 20) : 0.0f);
      points(1, i) = x, points(2, i) = y, points(3, i) = -0.5f;
      values(i) = 0.01f;
      gen_normals(3, i) = 1.0f;
      node_index(i) = point_index(i) = i;
      const float cx[] = {-0.025f, 0.025f, 0.025f, -0.025f}, cy[] = {-0.1f, -0.1f, 0.1f, 0.1f};
      for (int32_t c = 1; c <= 4; ++c) {
        corners(c, i) = 4 * (i - 1) + c;
        node_xyz(1, 4 * (i - 1) + c) = x + cx[c - 1];
        node_xyz(2, 4 * (i - 1) + c) = y + cy[c - 1];
        node_xyz(3, 4 * (i - 1) + c) = -0.5f;
      }
    }
    hull = {&points, &gen_normals, &values, &node_xyz, &node_index, &point_index, &corners, N};
    opt.TSTEP = 0.05f;
    opt.nstep = 1000;
    opt.MODE = 3;
    opt.PRS_SLAM_MAX = 1e6f;
    opt.TSLAMVIEW1 = opt.TSLAMVIEW2 = -1.0f;  // outside the window
    if (animated) opt.TSLAMVIEW1 = 0.0f, opt.TSLAMVIEW2 = 1e6f;
    opt.FILE_SLAM = "2dbem001.cs";
    opt.FILE_SSG = "hull.ssg";
    opt.FILE_DRYGEO = "hull_dry.geo";
    opt.position_log_unit = 77;
    rt::OpenSpec spec;
    spec.file = "slam_earth_pos1.dat";
    spec.status = rt::FileStatus::Replace;
    (void)rt::open_unit(77, spec);
    motion.disp = &disp, motion.vel = &vel, motion.acc = &acc, motion.x0 = &x0, motion.y0 = &y0;
    motion.rot = motion.rot_rate = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    motion.wave = &wave;
    disp(4, 3) = -0.1f;  // the bottom 0.6 deep, entering
    vel(4, 3) = -0.5f;
    acc(4, 3) = 0.2f;
    opt.step = 1;
    opt.t = 0.05;
    GET_SLAMMING(opt, motion, panels, hull, p, pm, slam);  // set-up and the first step's files
    opt.nstage = 2;  // the calls below write no section outputs
  }
  ~Fixture() {
    (void)rt::close_all();
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_SlammingStepOutsideTheWindow(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    GET_SLAMMING(f.opt, f.motion, f.panels, f.hull, f.p, f.pm, f.slam);
    benchmark::DoNotOptimize(f.p.data());
  }
}
BENCHMARK(BM_SlammingStepOutsideTheWindow)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SlammingStepOutsideTheWindowUnevenPanels(benchmark::State& state) {
  Fixture f(true);
  for (auto _ : state) {
    GET_SLAMMING(f.opt, f.motion, f.panels, f.hull, f.p, f.pm, f.slam);
    benchmark::DoNotOptimize(f.p.data());
  }
}
BENCHMARK(BM_SlammingStepOutsideTheWindowUnevenPanels)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// One update of the slamming animation (every section wet): the six panel
// rows, the two surfaces, each section's contour points and values, the
// body's transformation.
void BM_SlammingAnimationUpdate(benchmark::State& state) {
  Fixture f(false, true);
  SlammingStepState& st = f.slam.step;
  for (auto _ : state) {
    VTF_SLAM_UPDATE(0, st.vtf_unit, st.vtf_scratch_unit, f.opt.t, f.opt.GRAV, f.N, f.acc, 4, 6,
                    f.motion.rot, f.disp, f.x0, f.y0, 0.0f, 0.0f, f.slam.data, st.vtf_counters);
    state.PauseTiming();  // the files stay small
    if (!rt::is_open(st.vtf_unit)) state.SkipWithError("the animation file is not open");
    (void)rt::rewind_unit(st.vtf_unit);
    (void)rt::rewind_unit(st.vtf_scratch_unit);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SlammingAnimationUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The yardstick of the update: the runtime's list-directed writing of the
// same numbers to a file unit, a record for each line of the update (one
// number, or a node's three).
void BM_ListDirectedNumbersOfTheUpdate(benchmark::State& state) {
  Fixture f(false, true);
  constexpr int32_t unit = 78;
  rt::OpenSpec spec;
  spec.file = "list_directed.tmp";
  spec.status = rt::FileStatus::Replace;
  (void)rt::open_unit(unit, spec);
  const SLAMMING_DATA& d = f.slam.data;
  for (auto _ : state) {
    for (int r = 0; r < 6; ++r)
      for (int32_t i = 1; i <= f.N; ++i) (void)rt::write_list(unit, f.p(i));
    for (int surface = 0; surface < 2; ++surface)
      for (const slam_section& s : d.slamsec)
        for (int k = 0; k < 4; ++k)
          (void)rt::write_list(unit, s.snap.centre[0], s.snap.y(1), s.snap.zlow);
    for (const slam_section& s : d.slamsec) {
      for (int32_t k = 1; k <= s.snap.np; ++k) (void)rt::write_list(unit, k);
      for (int32_t k = 1; k <= s.snap.np; ++k)
        (void)rt::write_list(unit, float(s.snap.centre[0]), float(s.snap.y(k)), float(s.snap.z(k)));
      for (int32_t k = 1; k <= s.snap.np; ++k) (void)rt::write_list(unit, s.snap.cs(k));
      for (int32_t k = 1; k <= s.snap.np; ++k) (void)rt::write_list(unit, s.snap.psi(k));
    }
    for (int k = 0; k < 4; ++k)
      (void)rt::write_list(unit, f.disp(4, 1), f.disp(4, 2), f.disp(4, 3));
    state.PauseTiming();
    (void)rt::rewind_unit(unit);
    state.ResumeTiming();
  }
  (void)rt::close_unit(unit);
}
BENCHMARK(BM_ListDirectedNumbersOfTheUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();

using tavik::bench::BM_Sgemv;
BENCHMARK(BM_Sgemv)->Args({1932, 1})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace tavik::solve::slamming

BENCHMARK_MAIN();
