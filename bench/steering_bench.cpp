// The regulation systems and the adaptive rudder beside the products of a
// Wigley step.
//
// BM_TenFins: the flow and lift of ten fins on the hull (fins_flow).
// BM_TwoFoils: one REGS evaluation with a system of two controlled foils
// (model 711, dynamic controller and actuator, roll response) in a linear
// run. BM_AdaptiveRudder: one update of the adaptive rudder from 50 fit
// rows (200 local fits and their 400 trace lines on debug.log). BM_Sgemv:
// one cblas_sgemv of the Wigley example's N = 1932 matrix, the unit both
// are measured in (the foils at most 0.05 of it, the update within 15).

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/sgemv_anchor.hpp"
#include "platform/threads.hpp"
#include "runtime/units.hpp"
#include "solve/steering/autopilot.hpp"
#include "solve/steering/regulation.hpp"

namespace {

using namespace tavik;
using namespace tavik::solve;

void BM_TwoFoils(benchmark::State& state) {
  REGULATION_SYSTEMS rs;
  rs.NRS = 1, rs.MODEL(1) = 711, rs.MEMBER(1) = 2, rs.NRP(1) = 42;
  for (int32_t j = 1; j <= 2; ++j) {
    auto p = [&](int32_t k) -> float& { return rs.PAR(1, j, k); };
    p(1) = 3, p(2) = 4e-4f, p(3) = 0.3f, p(4) = j == 1 ? 0.05f : -0.05f, p(5) = -0.03f, p(8) = 1,
    p(9) = 3;
    p(13) = 1, p(14) = 0.1f, p(15) = 0.01f, p(16) = 1, p(17) = 0.7f, p(18) = 1, p(19) = 1,
    p(20) = 1, p(42) = 1;
  }
  rt::FArray<float, 2> sdis{rt::Bounds{0, 4}, 6}, vel{rt::Bounds{0, 4}, 6},
      acc{rt::Bounds{0, 4}, 6};
  rt::FArray<float, 1> Fregs{6};
  sdis(4, 4) = 0.05f;
  RegulationState st;
  st.IT = 2, st.level = 4, st.SPEEDX = 0.2f, st.sdis = &sdis, st.body_vel = &vel;
  st.foil.acc = &acc, st.foil.TSTEP = 0.03f;
  for (auto _ : state) {
    REGS(st, rs, Fregs);
    benchmark::DoNotOptimize(Fregs.data());
  }
}
BENCHMARK(BM_TwoFoils)->Unit(benchmark::kNanosecond)->UseRealTime();

void BM_TenFins(benchmark::State& state) {
  const int32_t n = 10;
  rt::FArray<float, 1> bx{n}, by{n}, bz{n}, sa{n}, sb{n};
  rt::FArray<float, 2> xct{3, n}, sdis{rt::Bounds{0, 4}, 6}, vel{rt::Bounds{0, 4}, 6};
  rt::FArray<float, 3> lv{3, 6, n}, ld{3, 6, n}, ms{rt::Bounds{0, 4}, 3, n};
  for (int32_t j = 1; j <= n; ++j) {
    xct(1, j) = -0.4f + 0.01f * static_cast<float>(j), xct(2, j) = 0.06f, xct(3, j) = -0.05f;
    sa(j) = 0.2f, bx(j) = 0.01f, lv(1, 2, j) = 0.1f, ms(4, 3, j) = 0.001f;
  }
  vel(4, 4) = 0.01f;
  FinFlowContext c;
  c.bx = &bx, c.by = &by, c.bz = &bz, c.sa = &sa, c.sb = &sb, c.xct = &xct, c.sdis = &sdis,
  c.vel = &vel;
  c.local_vel = &lv, c.local_disp = &ld, c.memory_s = &ms;
  c.mode_symmetry = {1, 2, 1, 2, 1, 2};
  const std::array<float, 9> T{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<float> F;
  std::vector<float> W(97);
  std::vector<std::string> labels(97);
  for (auto _ : state) {
    for (int32_t j = 1; j <= n; ++j)
      fins_flow(c, 3, j, j % 2, 3.0f, 4e-4f, {0.01f, 0.5f, 0.2f, 0}, T, F, W.data(), labels.data());
    benchmark::DoNotOptimize(F.data());
  }
}
BENCHMARK(BM_TenFins)->Unit(benchmark::kNanosecond)->UseRealTime();

void BM_AdaptiveRudder(benchmark::State& state) {
  rt::OpenSpec spec;
  spec.file = "/dev/null";
  (void)rt::open_unit(123, spec);
  MOTION_FIT_DATA lmot;
  lmot.nexp = 50;
  lmot.exp.resize(50);
  for (int i = 0; i < 50; ++i) {
    FIT_ROW& r = lmot.exp[static_cast<size_t>(i)];
    const float s = static_cast<float>(i);
    r.rudder = 0.05f * std::sin(0.7f * s), r.yaw_pos = 0.02f * std::cos(0.3f * s),
    r.yaw_vel = 0.01f * std::sin(1.1f * s);
    r.yaw_acc = 0.002f * r.rudder - 0.1f * r.yaw_vel,
    r.drift_acc = 0.001f * r.rudder + 0.01f * r.yaw_pos;
  }
  lmot.cur = lmot.exp.back();
  lmot.cur.t_start = 0, lmot.cur.t_end = 1;
  const RudderAdaption a{0.05f, 0.5f, 0.1f, 10.0f};
  float delta = 0.01f;
  RudderUpdateFile file{124};
  for (auto _ : state) {
    float d = delta;
    update_rudder(file, 6, lmot, d, a);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_AdaptiveRudder)->Unit(benchmark::kMicrosecond)->UseRealTime();

using tavik::bench::BM_Sgemv;
BENCHMARK(BM_Sgemv)->Args({1932, 1})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
