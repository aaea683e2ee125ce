/*
 * Fills the body condition of one time level and supplies the per-entry formulas behind it. BODYBC
 * builds a BodyConditionEntries object and threads walk the hull sheets, calling its entry method,
 * which calls back into BODYBC_SYM and BODYBC_ASYM here for active entries. Those two add up the
 * steady-flow, propeller and incident-wave terms, the wave term coming either from the step's wave
 * record or from the component sums. The formulas only read the run, motion and solver state; the
 * writes happen in the entry method, at that entry's own slots.
 */
#include "solve/bvp/body_condition.hpp"

#include <omp.h>

#include <algorithm>

#include "geometry/panel_arrays.hpp"
#include "input/solver_input.hpp"
#include "platform/threads.hpp"
#include "solve/bvp/body_condition_entries.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/free_surface/condition_common.hpp"
#include "solve/motions/motions.hpp"
#include "solve/steering/propellers.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/mirror_parts.hpp"

namespace tavik::solve {

namespace {
using namespace bvp_common;
}  // namespace

float INCVNS(int32_t isym, float x, float y, float z, float t, const WaveComponents& w, float nx,
             float ny, float nz) {
  if (w.count <= 0) return 0.0f;
  float u, v, wz;
  INCVELS(isym, x, y, z, t, w, u, v, wz);
  return u * nx + v * ny + wz * nz;
}

float INCVNA(float x, float y, float z, float t, const WaveComponents& w, float nx, float ny,
             float nz) {
  if (w.count <= 0) return 0.0f;
  float u, v, wz;
  INCVELA(x, y, z, t, w, u, v, wz);
  return u * nx + v * ny + wz * nz;
}

namespace {

// The incident wave's normal velocity at hull entry i, the whole value or
// the part of a half body (part 0 symmetric, 1 antisymmetric), at level L.
float incident_normal_velocity(const input::TavikInp& inp, const RunState& run,
                               const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                               int64_t i, int32_t part, int32_t L) {
  const int32_t isym = run.dims.isym;
  const float N[3] = {pa.mode_normal(1, i), pa.mode_normal(2, i), pa.mode_normal(3, i)};
  const IWAVE_REC& rec = run.iwave_rec;
  if (!waves::iwave_calm(rec)) {
    // The wave model's velocity of the step (turned by the yaw already in
    // the body-nonlinear mode).
    const int32_t r = static_cast<int32_t>(i);
    // Any nonzero isym splits the record by part; with isym 0 the part is ignored and the full dot
    // product below is used. L plays no role in this branch.
    if (isym != 0) return part == 0 ? waves::SYM_DOTN(r, N, rec) : waves::ANTI_DOTN(r, N, rec);
    return rec.row_vel(1, r) * N[0] + rec.row_vel(2, r) * N[1] + rec.row_vel(3, r) * N[2];
  }
  // With a calm record the components are summed directly. L selects the motion level that places
  // the entry, while the wave phase is taken at run.time.
  const WaveComponents w = run_components(inp, run);
  if (inp.ILIN != 3) {
    float p[3];
    earth_position(run, pa, motions, i, false, L, p);
    return part == 0 ? INCVNS(isym, p[0], p[1], p[2], run.time, w, N[0], N[1], N[2])
                     : INCVNA(p[0], p[1], p[2], run.time, w, N[0], N[1], N[2]);
  }
  // Body-nonlinear mode: the velocity at the entry below the still-water
  // level, turned into the yawed axes, at the entry and at its mirror image.
  const float psi = motions.SDIS(L, 6);
  const auto h_at = [&](bool mirror) {
    float p[3], u, v, wz;
    earth_position(run, pa, motions, i, mirror, L, p);
    INCVELS(0, p[0], p[1], std::min(p[2], 0.0f), run.time, w, u, v, wz);
    turn(u, v, psi);
    // The normal at the mirror image is (N[0], -N[1], N[2]), so flipping v lets both points share
    // N. With N = (0, 1, 0) and v = 2 at the image, the result is -2.
    return u * N[0] + (mirror ? -v : v) * N[1] + wz * N[2];
  };
  const float h = h_at(false);
  // Unless isym is 1, the value at the entry itself is returned for either part, and the second
  // wave evaluation is saved.
  if (isym != 1) return h;
  return mirror_part(run.dims.isym, part, h, h_at(true));
}

}  // namespace

namespace {

// The normal velocity of the propellers' pulsating sources at body entry i
// (the symmetric or antisymmetric half); 0 without sources.
float propeller_normal_velocity(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                                const bvp::BvpState& bvp_state, int64_t i, int32_t part) {
  // The pointer is tested first because it may be null; the count is read only after that.
  if (!bvp_state.propellers || prop_count(*bvp_state.propellers) <= 0) return 0.0f;
  const PROPELLER_DATA& d = *bvp_state.propellers;
  const Vec3f P{pa.xct(1, i), pa.xct(2, i), pa.xct(3, i)};
  const Vec3f n{pa.mode_normal(1, i), pa.mode_normal(2, i), pa.mode_normal(3, i)};
  return part == 0 ? prop_source_sym(d, P, n, run.time) : prop_source_asym(d, P, n, run.time);
}

}  // namespace

float BODYBC_SYM(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                 const MotionsState& motions, const bvp::BvpState& bvp_state, int64_t i,
                 int32_t sheet_mp, int32_t L) {
  const float U = bvp_state.fs_term_1(i);
  float b = 0;
  if (inp.MSTEADY == 1 && inp.IFSBC == 1)
    b = (1 - bvp_state.base_factor(i)) * U * pa.mode_normal(1, i);
  else if (inp.IFSBC == -1)
    b = U * pa.mode_normal(1, i);
  b -= propeller_normal_velocity(run, pa, bvp_state, i, 0);
  // A sheet with switch 0 keeps the steady and propeller terms but gets no incident wave. With a
  // steady term of 3.75, a propeller velocity of 0.5 and a wave velocity of 1.25, it gets 3.25,
  // and another sheet gets 2.0.
  if (sheet_mp == 0) return b;
  if (incident_on(inp, run)) b -= incident_normal_velocity(inp, run, pa, motions, i, 0, L);
  return b;
}

float BODYBC_ASYM(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                  const MotionsState& motions, const bvp::BvpState& bvp_state, int64_t i,
                  int32_t sheet_mp, int32_t L) {
  const float p = propeller_normal_velocity(run, pa, bvp_state, i, 1);
  // There is no steady term in this part. With p = 0 this gives -0.0f, which the entry method
  // turns into +0 by adding 0.0f.
  if (sheet_mp == 0) return -p;
  return (incident_on(inp, run) ? -incident_normal_velocity(inp, run, pa, motions, i, 1, L)
                                : 0.0f) -
         p;
}

namespace {

void body_condition(const input::TavikInp& inp, const RunState& run,
                    const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                    bvp::BvpState& bvp_state, int32_t L) {
  const BodyConditionEntries entries(inp, run, pa, motions, bvp_state, L);
#pragma omp parallel num_threads(platform::loop_team(entries.hull(), hull_condition_ns))
  {
    // Declared inside the region, so each thread keeps its own offset and meets the same
    // worksharing loops in the same order, as OpenMP requires.
    int64_t o = 0;
    for (int32_t s = 1; s <= run.nsheet; ++s) {
      if (pa.KP(s) == 2) {
        // Threads may run on to the next sheet without waiting, since sheets cover disjoint
        // entries; the end of the parallel region joins them.
        const int32_t mp = pa.MP(s);
#pragma omp for schedule(static) nowait
        for (int64_t i = o + 1; i <= o + pa.NP(s); ++i) entries.entry(i, mp);
      }
      // Skipped sheets advance the offset too, because entries are numbered over all sheets. After
      // a sheet of 100 entries, a hull sheet of 50 covers 101 to 150.
      o += pa.NP(s);
    }
  }
}

}  // namespace

void BODYBC(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
            const MotionsState& motions, bvp::BvpState& bvp_state) {
  body_condition(inp, run, pa, motions, bvp_state, 4);
}

}  // namespace tavik::solve
