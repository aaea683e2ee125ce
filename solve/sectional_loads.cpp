#include "solve/sectional_loads.hpp"

#include <algorithm>
#include <cmath>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "geometry/debug_log.hpp"
#include "geometry/transforms/transforms.hpp"
#include "input/input_conversion.hpp"
#include "input/tavik_inp.hpp"
#include "solve/array_sizing.hpp"
#include "solve/auxiliary_forces.hpp"
#include "solve/faux_interpolation.hpp"
#include "solve/input_interpretation.hpp"
#include "solve/mass_modes.hpp"
#include "solve/motions.hpp"
#include "solve/panel_model.hpp"
#include "solve/pressures.hpp"
#include "solve/regulation.hpp"
#include "solve/forces.hpp"
#include "solve/waterline.hpp"

namespace tavik::solve {

const std::array<const char*, load_component_count + 1> load_component_suffix = {
    "",
    "_inertia.ld",
    "_gravity.ld",
    "_ftowing.ld",
    "_rudder.ld",
    "_viscous.ld",
    "_phit.ld",
    "_regsys.ld",
    "_fpress.ld",
    "_mooring.ld",
    "_prop.ld",
    "_flex.ld",
    "_faux.ld",
    "_local_flow_added_mass.ld",
    "_froudek.ld",
    "_greenwater.ld",
    "_pvel.ld",
    "_hstat.ld",
    "_local_flow_damping.ld",
    "_local_flow_stiffness.ld",
    "_memory_flow.ld",
    "_memory_flow_sym.ld",
    "_memory_flow_asym.ld",
    "_radscat.ld",
    "_slam.ld",
    "_pla_slam.ld",
    "_totslam.ld",
    "_geoprs.ld",
    "_geoadms.ld",
    "_totgeoprs.ld",
    "_fcpltm.ld",
    "_bsflow.ld",
    "_manoeuvre.ld",
    "_Morison.ld",
    "_Mor_stru_acc.ld",
    "_Mor_fluid_acc.ld",
    "_Mor_rel_vel.ld",
    "_Mor_buoyancy.ld",
    "_Mor_froudek.ld",
    "_wline.ld",
    "_fdll.ld",
};

namespace {

// Load component numbers.
enum Component : int {
  inertia = 1, gravity = 2, towing = 3, rudder = 4, viscous = 5, phit = 6, regsys = 7, fpress = 8,
  mooring = 9, propeller = 10, flexible = 11, auxiliary = 12, local_added_mass = 13, froude_krylov = 14,
  greenwater = 15, pvel = 16, hydrostatic = 17, local_damping = 18, local_stiffness = 19, memory_flow = 20,
  memory_flow_sym = 21, memory_flow_asym = 22, radiation_scattering = 23, slam = 24, pla_slam = 25,
  totslam = 26, geoprs = 27, geoadms = 28, totgeoprs = 29, fcpltm = 30, bsflow = 31, morison = 33,
  waterline = 39, library = 40
};

// The loads of one cut while it is formed, component 0 unused.
using CutLoads = std::array<std::array<float, 6>, load_component_count + 1>;

// The point a cut's loads are taken about.
struct CutFrame {
  float xc, yc, zc, zs;
};

// The 6-vector of the load (F, M) at P about the cut: the moment of the force
// about the cut point, its vertical lever arm in M1 measured from zs.
inline void transfer(const float F[3], const float M[3], const float P[3], const CutFrame& c, float out[6]) {
  out[0] = F[0], out[1] = F[1], out[2] = F[2];
  out[3] = M[0] + (P[1] - c.yc) * F[2] - (P[2] - c.zs) * F[1];
  out[4] = M[1] + (P[2] - c.zc) * F[0] - (P[0] - c.xc) * F[2];
  out[5] = M[2] + (P[0] - c.xc) * F[1] - (P[1] - c.yc) * F[0];
}

inline void subtract(std::array<float, 6>& into, const float g[6], float p) {
  for (int l = 0; l < 6; ++l) into[static_cast<size_t>(l)] -= p * g[l];
}

inline bool in_box(const float* mapped, const float* box) {
  return box[0] < mapped[0] && mapped[0] <= box[1] && box[2] < mapped[1] && mapped[1] <= box[3] &&
         box[4] < mapped[2] && mapped[2] <= box[5];
}

// The point in the hull input frame, in the arithmetic of to_global_coords
// with its rotation R formed once (so the body points fall in the boxes
// exactly as IN_LOAD_BOX places a point).
inline void to_hull_frame(const float* P, const float R[3][3], const LoadBoxPlacement& pl, float* out) {
  float p[3] = {P[0], P[1], P[2]};
  if (pl.order) p[0] += pl.x0, p[1] += pl.y0, p[2] += pl.z0;
  for (int i = 0; i < 3; ++i) out[i] = R[0][i] * p[0] + R[1][i] * p[1] + R[2][i] * p[2];
  if (!pl.order) out[0] += pl.x0, out[1] += pl.y0, out[2] += pl.z0;
}

inline float at_or_zero(const float* a, int64_t i) { return a ? a[i - 1] : 0.0f; }

// Pressure (fifth value) and, for the slamming record, the fourth value of
// pressure component j of point i.
inline const float* record(const LoadPressures& p, int32_t npan, int32_t i, int32_t j) {
  return p.components ? p.components + 5 * ((static_cast<int64_t>(i) - 1) + static_cast<int64_t>(npan) * (j - 1))
                      : nullptr;
}
inline float component_pressure(const LoadPressures& p, int32_t npan, int32_t i, int32_t j) {
  const float* r = record(p, npan, i, j);
  return r ? r[4] : 0.0f;
}

// Subtracts every entry of the list that lies in the box from the component.
void point_loads(const PointLoadList& list, const float* box, const LoadBoxPlacement& placement,
                 const CutFrame& c, std::array<float, 6>& into) {
  for (int32_t e = 1; e <= list.count; ++e) {
    const float* P = list.positions + 3 * static_cast<int64_t>(e - 1);
    if (!IN_LOAD_BOX(P[0], P[1], P[2], box, placement)) continue;
    const float* v = list.values + (e - 1) * list.entry_stride;
    const float F[3] = {v[0], v[list.value_stride], v[2 * list.value_stride]};
    float M[3] = {0, 0, 0};
    if (list.nvalues >= 6)
      for (int k = 0; k < 3; ++k) M[k] = v[(3 + k) * list.value_stride];
    float g[6];
    transfer(F, M, P, c, g);
    subtract(into, g, 1.0f);
  }
}

// Components 1 and 2: inertia and gravity of the part.
void inertia_and_gravity(const SectionalLoadInputs& in, const LoadCutGroup& group, int32_t cut, CutLoads& L) {
  const LoadMotion& m = in.motion;
  const int32_t ILIN = in.options.ILIN;
  float e[3];
  if (ILIN != 0) {
    for (int k = 0; k < 3; ++k) e[k] = m.rot_earth_to_body[static_cast<size_t>(6 + k)];
  } else {
    e[0] = -m.x[4], e[1] = m.x[3], e[2] = 1.0f;
  }
  if (in.options.LOUTGLO) {
    const int64_t g = group.offset + cut;  // global cut index
    const GlobalCutMatrices& G = in.global;
    const float* Ms = G.section_mass + G.ld_mass * G.ld_mass * (g - 1);
    const float* N = G.load_transform + 36 * (g - 1);
    const float* S = G.shear_transform + 36 * (g - 1);
    float v[6], a[6];
    for (int k = 0; k < 6; ++k) v[k] = m.v[k], a[k] = m.a[k];
    input::transform_load6(ILIN, Ms, G.ld_mass, v, a, N, S, L[inertia].data());
    const float zero[6] = {0, 0, 0, 0, 0, 0};
    const float up[6] = {e[0], e[1], e[2], 0, 0, 0};
    input::transform_load6(ILIN, Ms, G.ld_mass, zero, up, N, S, L[gravity].data());
    return;
  }
  const int64_t ld = 6 * static_cast<int64_t>(m.ndof);
  const float* Mc = group.mass + ld * (cut - 1);
  auto mc = [&](int l, int k) { return Mc[(l - 1) + 6 * (k - 1)]; };
  for (int l = 1; l <= 6; ++l) {
    float s = 0;
    for (int k = 1; k <= m.ndof; ++k) s += m.a[k - 1] * mc(l, k);
    L[inertia][static_cast<size_t>(l - 1)] = s;
    L[gravity][static_cast<size_t>(l - 1)] = e[0] * mc(l, 1) + e[1] * mc(l, 2) + e[2] * mc(l, 3);
  }
  if (ILIN > 0) {
    const float w[3] = {m.v[3], m.v[4], m.v[5]};
    const float r[3] = {mc(2, 6), mc(3, 4), mc(1, 5)};
    float Iw[3];
    for (int i = 0; i < 3; ++i) Iw[i] = mc(4 + i, 4) * w[0] + mc(4 + i, 5) * w[1] + mc(4 + i, 6) * w[2];
    float wr[3], wwr[3], wIw[3];
    loads_cross_product(wr, w, r);
    loads_cross_product(wwr, w, wr);
    loads_cross_product(wIw, w, Iw);
    for (int i = 0; i < 3; ++i) {
      L[inertia][static_cast<size_t>(i)] += wwr[i];
      L[inertia][static_cast<size_t>(3 + i)] += wIw[i];
    }
  }
}

// Component 11: damping and stiffness of the flexible modes.
void flexible_terms(const LoadMotion& m, const LoadCutGroup& group, int32_t cut, CutLoads& L) {
  const int64_t ld = 6 * static_cast<int64_t>(m.ndof);
  const float* Cd = group.damping + ld * (cut - 1);
  const float* Cs = group.stiffness + ld * (cut - 1);
  for (int l = 0; l < 6; ++l) {
    float s = 0;
    for (int k = 0; k < m.ndof; ++k) s += m.v[k] * Cd[l + 6 * k] + m.x[k] * Cs[l + 6 * k];
    L[flexible][static_cast<size_t>(l)] = s;
  }
}

// Adds the loads of one body point (its record: the load of a unit pressure
// u, then the subtracted pressure of each slot, the viscous roll moment
// last) for slots s0 .. s1 - 1 into sums, load l of slot s at l nslot + s
// (so that the slots of one load are summed side by side).
template <class T>
inline void add_point_loads(const float* __restrict rec, int32_t nslot, int32_t s0, int32_t s1, T* __restrict sums) {
  const float* w = rec + 6;
  const int32_t pressures = std::min(s1, nslot - 1);
  for (int l = 0; l < 6; ++l) {
    const float u = rec[l];
    T* out = sums + static_cast<ptrdiff_t>(l) * nslot;
    for (int32_t s = s0; s < pressures; ++s) out[s] += w[s] * u;
  }
  if (s1 == nslot) sums[3 * nslot + nslot - 1] += w[nslot - 1];
}

// Steps 2, 3 and 7: the point loads of the body points in the box, summed
// about the body origin slot by slot (by the cut's plan) and then taken to
// the cut.
void body_point_loads(const LoadPointFrame& frame, const LoadCutPlan& plan, const float* box, const CutFrame& c,
                      CutLoads& L) {
  const size_t width = 6 * static_cast<size_t>(frame.nslot);
  std::array<double, 6 * max_load_slots> sum{};
  if (plan.axis >= 0 && plan.last > plan.first) {
    const LoadAxisIndex& ax = frame.axes[static_cast<size_t>(plan.axis)];
    const double* hi = ax.prefix.data() + width * static_cast<size_t>(plan.last_mark);
    const double* lo = ax.prefix.data() + width * static_cast<size_t>(plan.first_mark);
    for (size_t k = 0; k < width; ++k) sum[k] = hi[k] - lo[k];
  } else {
    const size_t npan = frame.mapped.size() / 3, record = 6 + static_cast<size_t>(frame.nslot);
    for (size_t i = 0; i < npan; ++i) {
      if (!in_box(frame.mapped.data() + 3 * i, box)) continue;
      add_point_loads(frame.loads.data() + record * i, frame.nslot, 0, frame.nslot, sum.data());
    }
  }
  for (int32_t s = 0; s < frame.nslot; ++s) {
    float F[6];
    for (int l = 0; l < 6; ++l) F[l] = static_cast<float>(sum[static_cast<size_t>(l * frame.nslot + s)]);
    std::array<float, 6>& out = L[static_cast<size_t>(frame.slot_component[static_cast<size_t>(s)])];
    out[0] += F[0], out[1] += F[1], out[2] += F[2];
    out[3] += F[3] - (c.yc * F[2] - c.zs * F[1]);
    out[4] += F[4] - (c.zc * F[0] - c.xc * F[2]);
    out[5] += F[5] - (c.xc * F[1] - c.yc * F[0]);
  }
}

// The points in order along each axis, made again only when the mapped
// points changed.
void order_points(const LoadPointFrame& f) {
  if (f.ordered && !f.moved) return;
  const size_t npan = f.mapped.size() / 3;
  for (size_t a = 0; a < 3; ++a) {
    LoadAxisIndex& ax = f.axes[a];
    ax.order.resize(npan);
    for (size_t i = 0; i < npan; ++i) ax.order[i] = static_cast<int32_t>(i);
    std::stable_sort(ax.order.begin(), ax.order.end(),
                     [&](int32_t p, int32_t q) { return f.mapped[3 * static_cast<size_t>(p) + a] < f.mapped[3 * static_cast<size_t>(q) + a]; });
    ax.key.resize(npan);
    for (size_t j = 0; j < npan; ++j) ax.key[j] = f.mapped[3 * static_cast<size_t>(ax.order[j]) + a];
  }
  f.ordered = true;
}

// The prefix sums of the step's loads along one axis at the group's marks,
// in one pass over the points in order; the columns are independent, so
// threads share them and every sum keeps its serial order.
void sum_along(const LoadPointFrame& f, size_t a, int32_t threads) {
  LoadAxisIndex& ax = f.axes[a];
  const size_t width = 6 * static_cast<size_t>(f.nslot), nmark = ax.marks.size();
  ax.prefix.assign(nmark * width, 0.0);
  double* const P = ax.prefix.data();
  const float* const V = f.loads.data();
  const int32_t* const order = ax.order.data();
  const int32_t* const marks = ax.marks.data();
  const size_t record = 6 + static_cast<size_t>(f.nslot);
  const int32_t nt = std::clamp(threads, 1, f.nslot);
#pragma omp parallel num_threads(nt) if (nt > 1)
  {
    // Contiguous blocks of slots, one to a thread.
    int32_t t = 0, n = 1;
#ifdef _OPENMP
    t = omp_get_thread_num(), n = omp_get_num_threads();
#endif
    const int32_t s0 = f.nslot * t / n, s1 = f.nslot * (t + 1) / n;
    // The thread's sums: slots s0 .. s1 - 1 of each load l.
    const auto each = [&](auto&& fn) {
      for (size_t l = 0; l < 6; ++l)
        for (size_t k = l * static_cast<size_t>(f.nslot) + static_cast<size_t>(s0);
             k < l * static_cast<size_t>(f.nslot) + static_cast<size_t>(s1); ++k)
          fn(k);
    };
    // Runs of at most 32 points are summed in single precision and their
    // sums added in double precision (at every mark and every 32 points).
    std::array<double, 6 * max_load_slots> run{};
    std::array<float, 6 * max_load_slots> part{};
    constexpr int32_t run_length = 32;
    size_t m = 0;
    int32_t in_part = 0;
    for (int32_t j = 0; m < nmark; ++j) {
      if (in_part == run_length || (marks[m] == j && in_part > 0)) {
        each([&](size_t k) { run[k] += part[k], part[k] = 0.0f; });
        in_part = 0;
      }
      while (m < nmark && marks[m] == j) {
        each([&](size_t k) { P[m * width + k] = run[k]; });
        ++m;
      }
      if (m >= nmark) break;
      add_point_loads(V + record * static_cast<size_t>(order[j]), f.nslot, s0, s1, part.data());
      ++in_part;
    }
  }
}

// How each cut of the group is summed: a box that leaves out points along
// one axis alone (or none) is a difference of that axis's prefix sums; one
// that bounds them along more axes tests every point.
void plan_cuts(const LoadPointFrame& f, const LoadCutGroup& g, int32_t threads) {
  order_points(f);
  const int32_t npan = static_cast<int32_t>(f.mapped.size() / 3);
  f.plans.resize(static_cast<size_t>(std::max(g.ncut, 0)));
  for (int32_t cut = 1; cut <= g.ncut; ++cut) {
    const float* box = g.boxes + 6 * static_cast<int64_t>(cut - 1);
    LoadCutPlan plan;
    int32_t bounded = 0, empty = -1;
    for (size_t a = 0; a < 3; ++a) {
      // Points with box_low < key <= box_high, as the box test takes them
      // (a bound beyond every point, as the open sides of most boxes are,
      // needs no search).
      const auto count_up_to = [&key = f.axes[a].key, npan](float bound) {
        if (npan == 0 || bound < key.front()) return 0;
        if (bound >= key.back()) return npan;
        return static_cast<int32_t>(std::upper_bound(key.begin(), key.end(), bound) - key.begin());
      };
      const int32_t first = count_up_to(box[2 * a]), last = count_up_to(box[2 * a + 1]);
      if (first >= last && empty < 0) empty = static_cast<int32_t>(a);
      if (first == 0 && last == npan) continue;
      ++bounded;
      plan.axis = static_cast<int32_t>(a), plan.first = first, plan.last = std::max(first, last);
    }
    if (empty >= 0) {
      plan = LoadCutPlan{empty, 0, 0};
    } else if (bounded == 0) {
      plan = LoadCutPlan{0, 0, npan};
    } else if (bounded > 1) {
      plan = LoadCutPlan{};
    }
    f.plans[static_cast<size_t>(cut - 1)] = plan;
  }
  // The marks of each axis: the bounds of its cuts, in increasing order.
  for (LoadAxisIndex& ax : f.axes) ax.marks.clear();
  for (const LoadCutPlan& p : f.plans)
    if (p.axis >= 0 && p.last > p.first) {
      std::vector<int32_t>& m = f.axes[static_cast<size_t>(p.axis)].marks;
      m.push_back(p.first), m.push_back(p.last);
    }
  for (size_t a = 0; a < 3; ++a) {
    std::vector<int32_t>& m = f.axes[a].marks;
    if (m.empty()) continue;
    std::sort(m.begin(), m.end());
    m.erase(std::unique(m.begin(), m.end()), m.end());
    sum_along(f, a, threads);
  }
  for (LoadCutPlan& p : f.plans) {
    if (p.axis < 0 || p.last <= p.first) continue;
    const std::vector<int32_t>& m = f.axes[static_cast<size_t>(p.axis)].marks;
    p.first_mark = static_cast<int32_t>(std::lower_bound(m.begin(), m.end(), p.first) - m.begin());
    p.last_mark = static_cast<int32_t>(std::lower_bound(m.begin(), m.end(), p.last) - m.begin());
  }
}

// Every component of one cut, and its total.
void cut_loads(const SectionalLoadInputs& in, const LoadPointFrame& frame, const LoadCutGroup& group,
               int32_t cut, CutLoads& L) {
  for (auto& v : L) v.fill(0.0f);
  const float* C = group.points + 3 * static_cast<int64_t>(cut - 1);
  const float* box = group.boxes + 6 * static_cast<int64_t>(cut - 1);
  const CutFrame c{C[0], C[1], C[2], group.zshear[cut - 1]};
  const SectionalLoadOptions& o = in.options;
  const LoadBoxPlacement& pl = in.placement;
  body_point_loads(frame, frame.plans[static_cast<size_t>(cut - 1)], box, c, L);
  inertia_and_gravity(in, group, cut, L);
  flexible_terms(in.motion, group, cut, L);
  // Towing force at the motion reference point.
  const std::array<float, 3>& r = in.motion_reference;
  const bool towed = std::any_of(in.towing.begin(), in.towing.end(), [](float f) { return f != 0.0f; });
  if (towed && IN_LOAD_BOX(r[0], r[1], r[2], box, pl)) {
    float g[6];
    transfer(in.towing.data(), in.towing.data() + 3, r.data(), c, g);
    subtract(L[towing], g, 1.0f);
  }
  point_loads(in.rudders, box, pl, c, L[rudder]);
  if (o.ILIN == 0 && o.waterline_file) waterline_force_in_cut(C, c.zs, box, pl, L[waterline].data());
  point_loads(in.foils, box, pl, c, L[regsys]);
  point_loads(in.mooring, box, pl, c, L[mooring]);
  point_loads(in.propellers, box, pl, c, L[propeller]);
  point_loads(in.auxiliary, box, pl, c, L[auxiliary]);
  if (o.USE_DLL) point_loads(in.library, box, pl, c, L[library]);
  for (int l = 0; l < 6; ++l) {
    auto& C6 = L;
    const size_t s = static_cast<size_t>(l);
    C6[memory_flow][s] = C6[memory_flow_sym][s] + C6[memory_flow_asym][s];
    C6[radiation_scattering][s] = C6[local_added_mass][s] + C6[local_damping][s] + C6[local_stiffness][s] +
                                  C6[memory_flow][s];
    C6[geoadms][s] = C6[totgeoprs][s] - C6[geoprs][s];
    C6[totslam][s] = C6[slam][s] - C6[pla_slam][s];
  }
  // The total: components 3 and 6, the pressure breakdowns and the Morison
  // parts are not part of it (component 8 holds the whole pressure).
  for (int l = 0; l < 6; ++l) {
    const size_t s = static_cast<size_t>(l);
    float t = 0;
    for (int j : {inertia, gravity, rudder, viscous, regsys, fpress, propeller, flexible, auxiliary}) t += L[static_cast<size_t>(j)][s];
    if (o.LOAD_MOOR) t += L[mooring][s];
    t += L[waterline][s] + L[morison][s];
    if (o.USE_DLL && in.library.count > 0) t += L[library][s];
    L[0][s] = t;
  }
}

}  // namespace

void loads_cross_product(float out[3], const float a[3], const float b[3]) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

void map_load_points(const SectionalLoadInputs& in, LoadPointFrame& frame, int32_t threads) {
  const LoadBodyPoints& b = in.points;
  const LoadPressures& p = in.pressures;
  const SectionalLoadOptions& o = in.options;
  const LoadBoxPlacement& pl = in.placement;
  const int32_t npan = std::max(b.npan, 0);
  const bool nonlinear = o.ILIN == 3;
  // The load components the body points feed in this run.
  std::vector<int> slots = {hydrostatic, fpress, froude_krylov, local_added_mass, local_damping, local_stiffness,
                            memory_flow_sym, memory_flow_asym, bsflow, phit, pvel};
  // The quadratic cross term is formed for the quadratic Bernoulli pressure only.
  if (o.IBERNOULLI == 1) slots.push_back(fcpltm);
  if (nonlinear) slots.insert(slots.end(), {slam, pla_slam});
  if (nonlinear && o.GEOPRESS) slots.insert(slots.end(), {geoprs, totgeoprs});
  if (nonlinear && o.INCLUDE_GREENWATER) slots.push_back(greenwater);
  slots.push_back(viscous);  // last: a roll moment, not a pressure
  frame.nslot = static_cast<int32_t>(slots.size());
  for (size_t s = 0; s < slots.size(); ++s) frame.slot_component[s] = slots[s];
  const size_t width = 6 + slots.size();
  const bool same_count = frame.mapped.size() == 3 * static_cast<size_t>(npan);
  if (!same_count) frame.mapped.assign(3 * static_cast<size_t>(npan), 0.0f);
  bool moved = !same_count;
  frame.loads.resize(width * static_cast<size_t>(npan));
  // The rotation of the hull input frame, once for all points.
  float R[3][3];
  geometry::frame_rotation(pl.a1, pl.a2, pl.a3, R);
  float S = 0;
  for (int32_t i = 1; i <= npan; ++i) S += b.area[i - 1] * std::abs(b.normal[b.ld_normal * (i - 1) + 3]);
  // Each point by itself: the points share the threads.
#pragma omp parallel for num_threads(std::max(threads, 1)) schedule(static) if (threads > 1 && npan >= 256) \
    reduction(|| : moved)
  for (int32_t i = 1; i <= npan; ++i) {
    const float* P = b.coords + 3 * static_cast<int64_t>(i - 1);
    float* m = frame.mapped.data() + 3 * static_cast<size_t>(i - 1);
    float q[3];
    to_hull_frame(P, R, pl, q);
    if (q[0] != m[0] || q[1] != m[1] || q[2] != m[2]) moved = true;
    m[0] = q[0], m[1] = q[1], m[2] = q[2];
    // The load of a unit pressure: A (n, P x n) about the body origin.
    const float* n = b.normal + b.ld_normal * (i - 1);
    const float A = b.area[i - 1];
    const float F[3] = {A * n[0], A * n[1], A * n[2]};
    const float u[6] = {F[0], F[1], F[2], P[1] * F[2] - P[2] * F[1], P[2] * F[0] - P[0] * F[2],
                        P[0] * F[1] - P[1] * F[0]};
    const bool wet = i <= b.nwet;
    const float total = p.panel_total ? p.panel_total[b.panel[i - 1] - 1] : 0.0f;
    float* v = frame.loads.data() + width * static_cast<size_t>(i - 1);
    for (int l = 0; l < 6; ++l) v[l] = u[l];
    for (size_t s = 0; s < slots.size(); ++s) {
      float& out = v[6 + s];
      out = 0.0f;
      const int c = slots[s];
      if (c == viscous) {
        // The viscous roll moment, spread over the points by their roll lever.
        if (S != 0.0f) out = -in.viscous_roll * A * std::abs(n[3]) / S;
        continue;
      }
      if (!wet && !nonlinear) continue;  // a linear run integrates the wet points only
      float pressure = 0;
      switch (c) {
        case hydrostatic: pressure = at_or_zero(p.hydrostatic, i); break;
        case fpress: pressure = total; break;
        case froude_krylov: pressure = at_or_zero(p.froude_krylov, i); break;
        case local_added_mass: pressure = wet ? component_pressure(p, npan, i, 1) : 0.0f; break;
        case local_damping: pressure = wet ? component_pressure(p, npan, i, 2) : 0.0f; break;
        case local_stiffness: pressure = wet ? component_pressure(p, npan, i, 3) : 0.0f; break;
        case memory_flow_sym: pressure = wet ? component_pressure(p, npan, i, 4) : 0.0f; break;
        case memory_flow_asym: pressure = wet ? component_pressure(p, npan, i, 5) : 0.0f; break;
        case bsflow: pressure = wet ? component_pressure(p, npan, i, 7) : 0.0f; break;
        case phit: pressure = wet ? component_pressure(p, npan, i, 13) : 0.0f; break;
        case pvel: pressure = wet ? component_pressure(p, npan, i, 14) : 0.0f; break;
        case fcpltm: pressure = component_pressure(p, npan, i, 12); break;
        // Slamming: the pressure without its acceleration part is subtracted,
        // the acceleration part (fourth value) added.
        case slam: pressure = component_pressure(p, npan, i, 9); break;
        case pla_slam: {
          const float* r = record(p, npan, i, 9);
          pressure = r ? -r[3] : 0.0f;
          break;
        }
        // Each wetted-geometry component holds the pressure of the force of
        // its name: the geometry pressure the second value, the total
        // geometry pressure the first.
        case geoprs: pressure = wet ? 0.0f : at_or_zero(p.geo_second, i - b.nwet); break;
        case totgeoprs: pressure = wet ? 0.0f : at_or_zero(p.geo_first, i - b.nwet); break;
        case greenwater: pressure = wet ? 0.0f : at_or_zero(p.greenwater, i); break;
        default: break;
      }
      out = -pressure;
    }
  }
  frame.moved = moved;
}

void LOADS(const SectionalLoadInputs& in, const LoadPointFrame& frame, const LoadCutGroup& group,
           LoadCutResults results, int32_t threads) {
  const int32_t n = group.ncut;
  plan_cuts(frame, group, threads);
  std::vector<float> m2(in.options.debug_line ? 13 * static_cast<size_t>(std::max(n, 0)) : 0);
#pragma omp parallel for num_threads(std::max(threads, 1)) schedule(static) if (threads > 1)
  for (int32_t cut = 1; cut <= n; ++cut) {
    CutLoads L;
    cut_loads(in, frame, group, cut, L);
    for (int l = 0; l < 6; ++l) results.total[l + 6 * (cut - 1)] = L[0][static_cast<size_t>(l)];
    for (int j = 1; j <= load_component_count; ++j)
      for (int l = 0; l < 6; ++l)
        results.components[l + 6 * ((cut - 1) + static_cast<int64_t>(n) * (j - 1))] =
            L[static_cast<size_t>(j)][static_cast<size_t>(l)];
    if (!m2.empty()) {
      size_t k = 13 * static_cast<size_t>(cut - 1);
      for (int j : {1, 2, 3, 4, 5, 7, 8, 10, 11, 12, 33, 40}) m2[k++] = L[static_cast<size_t>(j)][4];
      m2[k] = L[0][4];
    }
  }
  for (int32_t cut = 1; cut <= n && !m2.empty(); ++cut) {
    const float* v = m2.data() + 13 * (cut - 1);
    geometry::write_debug_log("loads:", std::span<const float>(v, 13));
  }
}

// ---- the program's call ------------------------------------------------------

namespace {

// Level 4 of a 0:4 x nmot history as a plain vector.
std::vector<float> current_level(const rt::FArray<float, 2>& h, int32_t ndof) {
  std::vector<float> v(static_cast<size_t>(ndof), 0.0f);
  if (h.size() == 0) return v;
  for (int32_t k = 1; k <= ndof && k <= h.extent(2); ++k) v[static_cast<size_t>(k - 1)] = h(4, k);
  return v;
}

template <class A>
const float* view_of(const A& a, int64_t needed) {
  return needed > 0 && static_cast<int64_t>(a.size()) >= needed ? a.data() : nullptr;
}

}  // namespace

void LOADS(const input::TavikInp& inp, RunState& run, int32_t group) {
  SectionalLoadState& st = sectional_load_state;
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  SolverPanelArrays& sp = solver_panel_arrays;
  const input::SolverInputScalars& sc = input::solver_input_scalars;
  const int32_t ndof = solver_dims.nmot;
  const std::vector<float> x = current_level(sp.SDIS, ndof);
  const std::vector<float> v = current_level(sp.body_vel_hist, ndof);
  const std::vector<float> a = current_level(sp.body_acc_hist, ndof);

  SectionalLoadInputs in;
  SectionalLoadOptions& o = in.options;
  o.ILIN = inp.ILIN;
  o.IBERNOULLI = inp.IBERNOULLI;
  o.LOUTGLO = inp.LOUTGLO;
  o.LOAD_MOOR = inp.LOAD_MOOR;
  o.INCLUDE_GREENWATER = inp.INCLUDE_GREENWATER;
  o.GEOPRESS = inp.GEOPRESS;
  o.USE_DLL = inp.USE_DLL;
  o.waterline_file = interpreted_input.waterline_unit > 0;
  o.debug_line = sc.DEBUGLOG && sc.NSTEP_OUTPUT > 0 && run.mstep % sc.NSTEP_OUTPUT == 0;

  LoadBodyPoints& b = in.points;
  b.npan = std::min<int32_t>(solver_dims.npan, static_cast<int32_t>(pa.body_area.size()));
  b.nwet = std::min(b.npan, run.panel_counts.nbody);
  b.coords = pa.body_xct.data();
  b.normal = pa.body_nvec.data();
  b.ld_normal = pa.body_nvec.extent(1);
  b.area = pa.body_area.data();
  b.panel = pa.body_pan.data();
  LoadPressures& p = in.pressures;
  p.components = view_of(pressure::pressure_components(), 5 * static_cast<int64_t>(b.npan) * 15);
  int32_t panels = 0;
  for (int32_t i = 1; i <= b.npan; ++i) panels = std::max(panels, b.panel[i - 1]);
  p.panel_total = view_of(pressure::panel_total_pressure(), panels);
  p.hydrostatic = view_of(pressure::point_hydrostatic_pressure(), b.npan);
  p.froude_krylov = view_of(pressure::point_froude_krylov_pressure(), b.npan);
  p.greenwater = view_of(pressure::point_greenwater_pressure(), b.npan);

  in.motion.ndof = ndof;
  in.motion.x = x.data(), in.motion.v = v.data(), in.motion.a = a.data();
  in.motion.rot_earth_to_body = motion_state.euler.m.rot_earth_to_body;

  const input::LoadCutData& lc = input::load_cut_data;
  in.global.section_mass = lc.cut_section_mass.data();
  in.global.ld_mass = lc.cut_section_mass.size() ? lc.cut_section_mass.extent(1) : 6;
  in.global.load_transform = lc.cut_load_transform.data();
  in.global.shear_transform = lc.cut_shear_transform.data();

  const LoadingFrame f = loading_frame(run);
  in.placement = LoadBoxPlacement{f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first};
  in.motion_reference = {sc.XMTN, sc.YMTN, sc.ZMTN};
  in.viscous_roll = sp.FV.size() >= 4 ? sp.FV(4) : 0.0f;

  if (inp.USE_DLL && inp.NPOSDLL > 0 && sp.FDLL.size() > 0) {
    in.library = PointLoadList{inp.NPOSDLL, interpreted_input.dll_points.data(), sp.FDLL.data(),
                               sp.FDLL.extent(1), 1, 6};
  }
  // Rudders and jets: the forces of the latest PILOT call at the entries' points.
  FA<float, 2>& Frud = forces::Frud();
  if (inp.IRUD > 0 && Frud.size() > 0) {
    st.rudder_points.resize(3 * static_cast<size_t>(inp.IRUD));
    for (int32_t r = 1; r <= inp.IRUD; ++r) {
      float* q = st.rudder_points.data() + 3 * (r - 1);
      q[0] = inp.RUD_XR(r), q[1] = inp.RUD_YR(r), q[2] = inp.RUD_ZR(r);
    }
    in.rudders = PointLoadList{inp.IRUD, st.rudder_points.data(), Frud.data(), 1, Frud.extent(1), 3};
  }
  // Regulation systems: the foil force list of the step (force, then moment).
  const FoilForces& foils = foil_forces;
  if (run.NRS >= 1 && foils.count > 0 && foils.force.extent(1) >= 6)
    in.foils = PointLoadList{foils.count, foils.position.data(), foils.force.data(), foils.force.extent(1), 1, 6};
  // Propellers: the thrust of each (its column of FPROP) at its point.
  FA<float, 2>& Fp = forces::FPROP();
  if (inp.NPROP > 0 && Fp.size() > 0 && Fp.extent(1) >= 3 && Fp.extent(2) >= inp.NPROP) {
    st.propeller_points.resize(3 * static_cast<size_t>(inp.NPROP));
    for (int32_t j = 1; j <= inp.NPROP; ++j) {
      float* q = st.propeller_points.data() + 3 * (j - 1);
      q[0] = inp.XPROP(j), q[1] = inp.YPROP(j), q[2] = inp.ZPROP(j);
    }
    in.propellers = PointLoadList{inp.NPROP, st.propeller_points.data(), Fp.data(), Fp.extent(1), 1, 3};
  }
  // The four mooring lines at their points (line first in the run's table).
  FA<float, 2>& FM = forces::FMOORING();
  if (run.spring_data_count > 0 && FM.size() >= 4 * static_cast<size_t>(FM.extent(1))) {
    for (int j = 1; j <= 4; ++j)
      for (int c = 1; c <= 3; ++c) st.mooring_points[static_cast<size_t>(3 * (j - 1) + c - 1)] = line_at(run.spring_data, j, c);
    in.mooring = PointLoadList{4, st.mooring_points.data(), FM.data(), FM.extent(1), 1, 3};
  }
  const AUXILIARY_FORCES& af = auxiliary_forces;
  if (af.nfaux >= 1 && af.nfaux_steps >= 1) {
    // The series at the step's time, once for the three groups of a step,
    // through the one interpolation the force model and the writer use.
    if (st.mapped_step != run.mstep || st.auxiliary.empty()) {
      st.auxiliary.assign(6 * static_cast<size_t>(af.nfaux), 0.0f);
      const FauxWeights w = faux_weights(af.faux_time, af.nfaux_steps, run.time, st.faux_interval);
      for (int32_t j = 1; j <= af.nfaux; ++j) faux_record(af.faux, j, w, st.auxiliary.data() + 6 * (j - 1));
    }
    in.auxiliary = PointLoadList{af.nfaux, af.faux_positions.data(), st.auxiliary.data(), 6, 1, 6};
  }
  if (st.mapped_step != run.mstep) {
    map_load_points(in, st.frame, run.omp_threads);
    st.mapped_step = run.mstep;
  }

  const int32_t k = group - 1;
  const int32_t n[3] = {inp.NLOAD1, inp.NLOAD2, inp.NLOAD3};
  const rt::FArray<float, 2>* points[3] = {&inp.XLOAD1, &inp.XLOAD2, &inp.XLOAD3};
  const rt::FArray<float, 2>* boxes[3] = {&inp.BOXLOAD1, &inp.BOXLOAD2, &inp.BOXLOAD3};
  const rt::FArray<float, 1>* heights[3] = {&inp.ZSHEAR1, &inp.ZSHEAR2, &inp.ZSHEAR3};
  auto& cuts = sp.load_cuts[k];
  LoadCutGroup g;
  g.ncut = n[k];
  g.offset = k == 0 ? 0 : (k == 1 ? n[0] : n[0] + n[1]);
  g.points = points[k]->data();
  g.boxes = boxes[k]->data();
  g.zshear = heights[k]->data();
  // The group's cut matrices of the mass and mode data, in solver units;
  // the sizing's arrays (zero) when the run gave none.
  const BodyMatrices& bm = body_matrices;
  const size_t d = static_cast<size_t>(k);
  const int64_t need = 6 * static_cast<int64_t>(ndof) * g.ncut;
  auto pick = [&](const rt::FArray<float, 3>& own, const rt::FArray<float, 3>& sized) {
    return static_cast<int64_t>(own.size()) == need ? own.data() : sized.data();
  };
  g.mass = pick(bm.cut_mass[d], cuts.cut_modes_a);
  g.damping = pick(bm.cut_damping[d], cuts.cut_modes_b);
  g.stiffness = pick(bm.cut_stiffness[d], cuts.cut_modes_c);
  LOADS(in, st.frame, g, LoadCutResults{cuts.cut_loads.data(), cuts.cut_loads_parts.data()}, run.omp_threads);
}

}  // namespace tavik::solve
